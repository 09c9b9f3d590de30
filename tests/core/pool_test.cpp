#include "core/pool.h"

#include <gtest/gtest.h>

namespace d2 {
namespace {

struct Shell {
  int value = 0;
};
struct Command {
  int value = 0;
};

TEST(PoolTest, NewObjectsWhileEmptyThenLastInFirstOut) {
  auto& pool = Pool<Shell>::Instance();
  PoolManager::ClearAll();
  Shell* a = pool.Acquire();
  Shell* b = pool.Acquire();
  EXPECT_NE(a, b);
  a->value = 7;
  pool.Release(a);
  pool.Release(b);
  EXPECT_EQ(pool.Acquire(), b);
  Shell* again = pool.Acquire();
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->value, 7) << "a recycled object keeps its previous fields";
  EXPECT_EQ(pool.Acquire() == a, false);
}

TEST(PoolTest, ClearAllForgetsReleasedObjectsOfEveryUsedType) {
  auto& shells = Pool<Shell>::Instance();
  auto& commands = Pool<Command>::Instance();
  PoolManager::ClearAll();
  Shell* s = shells.Acquire();
  shells.Release(s);
  commands.Release(commands.Acquire());
  ASSERT_EQ(shells.FreeCount(), 1u);
  ASSERT_EQ(commands.FreeCount(), 1u);
  PoolManager::ClearAll();
  EXPECT_EQ(shells.FreeCount(), 0u);
  EXPECT_EQ(commands.FreeCount(), 0u);
  EXPECT_EQ(shells.OwnedCount(), 0u) << "a match start frees what the last match made";
  shells.Acquire();
  EXPECT_EQ(shells.OwnedCount(), 1u);
}

TEST(PoolTest, PoolsOfDifferentTypesAreIndependent) {
  auto& shells = Pool<Shell>::Instance();
  auto& commands = Pool<Command>::Instance();
  PoolManager::ClearAll();
  shells.Release(shells.Acquire());
  EXPECT_EQ(commands.FreeCount(), 0u);
  EXPECT_EQ(&Pool<Shell>::Instance(), &shells);
}

}  // namespace
}  // namespace d2
