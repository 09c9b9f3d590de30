// The game's thread storage must stay small: the C library gives every
// thread a copy of it on the thread's own stack, and the audio library
// starts its mixing thread with a 64 KiB stack. A large table kept in thread
// storage once made that thread fail to start, and the game ran silent.

#include <gtest/gtest.h>
#include <pthread.h>

#include "core/grid.h"

namespace {

void* TouchTheGrid(void*) {
  d2::Grid::Clear();
  return d2::Grid::GetCell(d2::Vector(0, 0));
}

TEST(ThreadStorage, ThreadsWithA64KiBStackStartAndRunTheGrid) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 64 * 1024), 0);
  pthread_t thread;
  const int started = pthread_create(&thread, &attr, TouchTheGrid, nullptr);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(started, 0) << "a thread with a 64 KiB stack cannot start: the thread storage is too large";
  void* cell = nullptr;
  ASSERT_EQ(pthread_join(thread, &cell), 0);
  EXPECT_NE(cell, nullptr);
}

}  // namespace
