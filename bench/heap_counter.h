#pragma once
// Live heap bytes of the benchmark process, counted by the global operator new/delete in heap_counter.cpp.
#include <cstddef>

namespace kap::bench {

/// Bytes requested through operator new and not yet deleted.
std::size_t liveHeapBytes();

}  // namespace kap::bench
