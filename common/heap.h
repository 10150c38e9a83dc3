// How the process's heap grows (heap_posix.cc, heap_win32.cc).
#pragma once

namespace common {

/// Has all threads share one heap that grows in large steps: growing it a
/// few pages at a time costs a call to the system each time, and memory
/// that one thread gives back is used again by the others instead of fresh
/// pages. Both are costly on a virtual machine. Memory is only taken from
/// the system as it is used.
void useOneLargeHeap();

}  // namespace common
