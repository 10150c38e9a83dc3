#include <cstdlib>  // tells whether the C library is glibc

#include "common/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace common {

void growHeapInLargeSteps() {
#if defined(__GLIBC__)
  // The C library's heaps (one for the main thread, one for each thread
  // that allocates) then grow 16 MiB at a time, and keep as much when
  // memory is given back.
  mallopt(M_TOP_PAD, 16 << 20);
  // One heap for all threads: memory that one thread gives back is used
  // again by the others instead of fresh pages, and each fresh page costs
  // a fault.
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace common
