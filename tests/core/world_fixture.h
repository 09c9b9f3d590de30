#pragma once
// A clean world per test, and a body whose frame step the test supplies.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/physics.h"
#include "core/unit.h"

namespace d2 {

class Probe : public Unit {
 public:
  std::function<void(Probe&)> onUpdate;
  int updates = 0;
  int removes = 0;

  void Update() override {
    ++updates;
    if (onUpdate) onUpdate(*this);
  }
  void OnRemove() override { ++removes; }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Grid::Clear();
    Physics::Clear();
  }
  void TearDown() override {
    Grid::Clear();
    Physics::Clear();
  }

  // A square body of the given size and weight, registered with the world.
  Probe* Body(int x, int y, int size, int weight = 0, int rotation = 0, int mask = 1, bool physics = true) {
    bodies_.push_back(std::make_unique<Probe>());
    Probe* b = bodies_.back().get();
    b->Initialize(nextId_++, mask, Vector(x, y), rotation, size, size, physics);
    b->_weight = weight;
    return b;
  }

  std::vector<std::unique_ptr<Probe>> bodies_;
  int nextId_ = 1;
};

}  // namespace d2
