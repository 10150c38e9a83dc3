#include <cstdlib>  // tells whether the C library is glibc

#include "common/heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace common {

void useOneLargeHeap() {
#if defined(__GLIBC__)
  // The C library's heap then grows 16 MiB at a time, and keeps as much
  // when memory is given back. It is the main thread's for all threads:
  // by default each thread that allocates gets a heap of its own, and what
  // one thread gives back is never used by another.
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace common
