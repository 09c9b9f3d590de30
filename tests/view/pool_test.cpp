/*
 * Checks the free list behind plain pooled records. The list is static and outlives each test, so
 * the tests compare counts with earlier values and hand back what they took.
 */
#include "view/pool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Dispose counts its calls, which lets the tests see that Destroy clears a record exactly once per
// return.
struct Record : Pool<Record> {
  std::string text;
  int disposed = 0;
  void Dispose() override {
    text.clear();
    ++disposed;
  }
};

TEST(RecordPool, ReusesAReturnedRecordCleared) {
  Record* a = Pool<Record>::Instantiate();
  // The record may have been through earlier tests, so its count need not start at zero.
  const int disposed = a->disposed;
  a->text = "used";
  Pool<Record>::Destroy(a);
  EXPECT_EQ(a->disposed, disposed + 1);
  Record* b = Pool<Record>::Instantiate();
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->text, "");
  Pool<Record>::Destroy(b);
}

TEST(RecordPool, DestroyTwicePushesOnce) {
  Record* a = Pool<Record>::Instantiate();
  const std::size_t free = Pool<Record>::FreeCount();
  const int disposed = a->disposed;
  Pool<Record>::Destroy(a);
  Pool<Record>::Destroy(a);
  EXPECT_EQ(a->disposed, disposed + 1);
  EXPECT_EQ(Pool<Record>::FreeCount(), free + 1);
  // Had the record been pushed twice, both requests would return the same one.
  Record* x = Pool<Record>::Instantiate();
  Record* y = Pool<Record>::Instantiate();
  EXPECT_NE(x, y);
  Pool<Record>::Destroy(x);
  Pool<Record>::Destroy(y);
}

TEST(RecordPool, LastReturnedComesFirst) {
  Record* a = Pool<Record>::Instantiate();
  Record* b = Pool<Record>::Instantiate();
  Pool<Record>::Destroy(a);
  Pool<Record>::Destroy(b);
  EXPECT_EQ(Pool<Record>::Instantiate(), b);
  EXPECT_EQ(Pool<Record>::Instantiate(), a);
  Pool<Record>::Destroy(a);
  Pool<Record>::Destroy(b);
}

}  // namespace
