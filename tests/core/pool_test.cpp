/*
 * Checks how a pool hands out, takes back and forgets objects. The pools are shared by the whole
 * process, so each test starts with PoolManager::ClearAll to drop what an earlier test left
 * behind. Capacity can survive that call, whereas the owned and free counts return to zero.
 */
#include "core/pool.h"

#include <gtest/gtest.h>

namespace d2 {
namespace {

// The zero default lets a test tell a newly made object from a recycled one, which keeps its old
// value.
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
  // Both released objects are out again, so the free list is empty and a must not be handed out
  // twice.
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

TEST(PoolTest, AMatchStartMakesNewObjectsInTheMemoryOfTheLastMatch) {
  auto& shells = Pool<Shell>::Instance();
  PoolManager::ClearAll();
  // Earlier tests may have left room in this pool, so growth is measured from here, not from zero.
  const size_t before = shells.Capacity();
  Shell* a = shells.Acquire();
  Shell* b = shells.Acquire();
  a->value = 7;
  b->value = 8;
  // Only a goes back; b stays out, so the clear is tried on both kinds.
  shells.Release(a);
  const size_t grown = shells.Capacity();
  EXPECT_GE(grown, before);
  EXPECT_GE(grown, 2u);
  PoolManager::ClearAll();
  Shell* c = shells.Acquire();
  Shell* d = shells.Acquire();
  EXPECT_EQ(shells.Capacity(), grown) << "the next match allocates nothing for as many objects";
  EXPECT_EQ(c->value, 0) << "an object of a new match is new, not the released one";
  EXPECT_EQ(d->value, 0) << "nor the one still handed out";
  EXPECT_EQ(shells.OwnedCount(), 2u);
}

TEST(PoolTest, ReserveMakesRoomWithoutMakingObjects) {
  auto& commands = Pool<Command>::Instance();
  PoolManager::ClearAll();
  commands.Reserve(50);
  EXPECT_GE(commands.Capacity(), 50u);
  EXPECT_EQ(commands.OwnedCount(), 0u);
  EXPECT_EQ(commands.FreeCount(), 0u);
  const size_t capacity = commands.Capacity();
  // Fifty objects fit the reserved room exactly as asked, so the capacity must not change while
  // they are made.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(commands.Acquire()->value, 0);
  EXPECT_EQ(commands.Capacity(), capacity);
  EXPECT_EQ(commands.OwnedCount(), 50u);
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
