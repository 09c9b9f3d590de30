#include "pool.h"

namespace d2 {

thread_local std::vector<IPool*> PoolManager::_pools;

}  // namespace d2
