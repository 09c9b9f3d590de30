/*
 * Checks the callback type that ties an object to one of its member functions. Two delegates are
 * equal when both object and member match, which lets code remove a callback by building it again.
 * Invoke reports whether a call took place, and for engine components it first makes sure that the
 * target still exists.
 */
#include "messaging/delegate.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace {

struct Plain {
  int a = 0;
  int b = 0;
  void A() { ++a; }
  void B() { ++b; }
};

class Target : public engine::ComponentOf<Target> {
 public:
  int hits = 0;
  void Hit(int by) { hits += by; }
};

TEST(Delegate, EqualWhenSameMemberOfSameObject) {
  Plain x;
  Plain y;
  using D = Delegate<void()>;
  EXPECT_TRUE(D::Bind<&Plain::A>(&x) == D::Bind<&Plain::A>(&x));
  EXPECT_FALSE(D::Bind<&Plain::A>(&x) == D::Bind<&Plain::B>(&x));
  EXPECT_FALSE(D::Bind<&Plain::A>(&x) == D::Bind<&Plain::A>(&y));
  EXPECT_FALSE(D::Bind<&Plain::A>(&x) == D());
  EXPECT_TRUE(D() == D());
}

TEST(Delegate, InvokeCallsTheBoundMember) {
  Plain x;
  const auto d = Delegate<void()>::Bind<&Plain::B>(&x);
  EXPECT_TRUE(d.Invoke());
  EXPECT_TRUE(d.Invoke());
  EXPECT_EQ(x.b, 2);
  EXPECT_EQ(x.a, 0);
  // An empty delegate may be invoked; it does nothing and returns false.
  EXPECT_FALSE(Delegate<void()>().Invoke());
}

TEST(Delegate, DestroyedComponentIsNotCalled) {
  engine::Engine engine(engine::EngineConfig{BS_ASSET_DIR, ":memory:"});
  Target* target = engine::GameObject::Create("T")->AddComponent<Target>();
  const auto d = Delegate<void(int)>::Bind<&Target::Hit>(target);
  EXPECT_TRUE(d.Invoke(3));
  EXPECT_EQ(target->hits, 3);
  engine::GameObject::DestroyImmediate(&target->gameObject());
  EXPECT_FALSE(d.IsAlive());
  // Bound and alive are separate states: the delegate keeps its binding after the target is
  // destroyed, so IsBound alone does not mean that Invoke will call anything.
  EXPECT_TRUE(d.IsBound());
  EXPECT_FALSE(d.Invoke(3));
}

}  // namespace
