#include "common/heap.h"

namespace common {

// The Windows process heap is one for all threads and reserves address
// space in large steps already.
void useOneLargeHeap() {}

}  // namespace common
