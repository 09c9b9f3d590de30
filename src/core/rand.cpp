/*
 * Defines the shared value table, filled by an include, and each thread's cursor.
 */
#include "rand.h"

namespace d2 {

const int Rand::_values[1000] = {
#include "rand_values.inc"
};

thread_local int Rand::_index = -1;

}  // namespace d2
