#pragma once
// Heap bytes in use, counted by the replaced global operator new and delete of the benchmark
// program (heap_peak.cpp), and the highest count since the last reset.
#include <cstddef>

namespace tallix::bench {

size_t HeapInUse();
size_t HeapPeak();
// Starts a new peak from what is in use now.
void ResetHeapPeak();

}  // namespace tallix::bench
