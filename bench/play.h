#pragma once
// Play benchmarks (bench/play.cpp): registered beside the runtime's, reported after them.
namespace kap::bench {
void registerPlay();
/// Prints the play RESULT lines; the number of failed checks.
int printPlayResults();
}  // namespace kap::bench
