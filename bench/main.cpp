// Runtime benchmarks. Google Benchmark times each workload (manual time: the 600 frames only); after
// its own report this prints one RESULT line per workload and size, with the median run's figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/play.h"
#include "bench/workloads.h"

namespace kap::bench {
namespace {

// The figures of one workload at one size; these two together are the key that record() looks up.
struct Line {
    std::string workload;
    int size;
    bool perFrame;  // a frame workload; otherwise a creation measurement
    RunResult median;
    bool consistent;
};

// Filled while the benchmarks run and read by printResults() after them.
std::vector<Line>& lines() {
    static std::vector<Line> all;
    return all;
}

// A benchmark function can be called again for the same size, for example with repetitions
// switched on. The later result then replaces the earlier one in its place, so a size still gets a
// single RESULT line.
void record(const Line& line) {
    auto& all = lines();
    for (auto& l : all) {
        if (l.workload == line.workload && l.size == line.size) {
            l = line;
            return;
        }
    }
    all.push_back(line);
}

// The workload is a template argument, so each wrapper below is a plain function with the
// signature RegisterBenchmark accepts.
template <RunResult (*Run)(int)>
void measure(benchmark::State& state, const char* workload, bool perFrame) {
    const int size = int(state.range(0));
    std::vector<RunResult> runs;
    for (auto _ : state) {
        runs.push_back(Run(size));
        state.SetIterationTime(runs.back().seconds);
    }
    // Looks at all runs, not just the median: one run with wrong counts spoils the whole result.
    bool consistent = std::all_of(runs.begin(), runs.end(), [](const RunResult& r) { return r.consistent; });
    std::sort(runs.begin(), runs.end(), [](const RunResult& a, const RunResult& b) { return a.seconds < b.seconds; });
    // Sorted by time, the middle of nine runs is index 4. All figures come from that one run, so
    // time, deliveries and bytes belong together.
    const RunResult& m = runs[runs.size() / 2];
    if (perFrame) {
        // For 600 frames, 0.006 s gives 6,000,000 / 600 = 10,000 ns a frame.
        state.counters["ns_frame"] = m.seconds * 1e9 / kFrames;
        // A run without deliveries reports 0 instead of dividing by zero.
        state.counters["ns_msg"] = m.deliveries ? m.seconds * 1e9 / double(m.deliveries) : 0;
        state.counters["deliveries"] = double(m.deliveries);
    } else {
        state.counters["ns_item"] = m.seconds * 1e9 / size;
    }
    state.counters["bytes_item"] = m.bytesPerItem;
    // Marks the error in the library's own report. The line is recorded all the same, so that
    // printResults() can fail the process too.
    if (!consistent) state.SkipWithError("deliveries disagree with the handlers' own counts");
    record({workload, size, perFrame, m, consistent});
}

void W1(benchmark::State& s) { measure<runButtons>(s, "W1", true); }
void W2(benchmark::State& s) { measure<runScreens>(s, "W2", true); }
void W3(benchmark::State& s) { measure<runTimers>(s, "W3", true); }
void ButtonNew(benchmark::State& s) { measure<createButtons>(s, "ButtonNew", false); }

// Nine iterations, an odd number, leave a true middle run for the median.
void registerAll() {
    // Fixed iteration counts keep the whole binary well under a minute; the median run is reported.
    benchmark::RegisterBenchmark("W1_buttons", W1)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(9);
    benchmark::RegisterBenchmark("W2_screens", W2)->Arg(10)->Arg(100)->Arg(1000)->Iterations(9);
    benchmark::RegisterBenchmark("W3_timers", W3)->Arg(1000)->Arg(10000)->Iterations(9);
    benchmark::RegisterBenchmark("ButtonNew", ButtonNew)->Arg(1000)->Iterations(9);
}

// Prints inconsistent results as well, with the error on stderr so that the RESULT lines on stdout
// stay easy to parse. Returns 0 or 1, not the number of failures.
int printResults() {
    int failures = 0;
    std::printf("# check: W1 taps/accepted presses, W2 kills/sum of every screen's last value, W3 wake-ups,"
                " ButtonNew live objects\n");
    for (const Line& l : lines()) {
        const RunResult& m = l.median;
        if (l.perFrame) {
            std::printf("RESULT w=%s size=%d ns_frame=%.1f ns_msg=%.2f deliveries=%llu bytes_item=%.1f check=%s\n",
                        l.workload.c_str(), l.size, m.seconds * 1e9 / kFrames,
                        m.deliveries ? m.seconds * 1e9 / double(m.deliveries) : 0.0,
                        static_cast<unsigned long long>(m.deliveries), m.bytesPerItem, m.check.c_str());
        } else {
            std::printf("RESULT w=%s size=%d ns_item=%.1f bytes_item=%.1f check=%s\n", l.workload.c_str(), l.size,
                        m.seconds * 1e9 / l.size, m.bytesPerItem, m.check.c_str());
        }
        if (!l.consistent) {
            std::fprintf(stderr, "error: %s size=%d: deliveries disagree with the handlers' own counts\n",
                         l.workload.c_str(), l.size);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}

}  // namespace
}  // namespace kap::bench

int main(int argc, char** argv) {
    // Both sets must be registered before RunSpecifiedBenchmarks(), which runs only what it finds
    // registered.
    kap::bench::registerAll();
    kap::bench::registerPlay();
    benchmark::Initialize(&argc, argv);
    // Initialize() has removed the flags it knows; anything left over ends the program before a
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int failures = kap::bench::printResults();
    // The sum is formed before the ?: is applied, so the play results are printed even when the
    // first set failed, and a failure in either gives exit code 1.
    return failures + kap::bench::printPlayResults() ? 1 : 0;
}
