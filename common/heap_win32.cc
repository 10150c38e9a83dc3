#include "common/heap.h"

namespace common {

// The Windows heap reserves address space in large steps already.
void growHeapInLargeSteps() {}

}  // namespace common
