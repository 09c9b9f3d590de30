// For test programs that count heap allocations: linking counting_new.cpp
// replaces every form of operator new and delete in the program with ones
// that count each allocation. One program of its own per such test, since the
// replacement holds for everything linked into it.
#pragma once

namespace bs_test {

// Allocations made through operator new since the program started.
long CountedAllocations();

}  // namespace bs_test
