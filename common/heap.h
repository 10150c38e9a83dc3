// How the process's heap grows (heap_posix.cc, heap_win32.cc).
#pragma once

namespace common {

/// Has the heap grow in large steps: growing it a few pages at a time costs
/// a call to the system each time, and such calls are costly on a virtual
/// machine. Memory is only taken from the system as it is used.
void growHeapInLargeSteps();

}  // namespace common
