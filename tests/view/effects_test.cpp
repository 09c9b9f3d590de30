/*
 * Checks the short-lived effects: craters, pooled effects that release themselves, vehicle smoke
 * and the camera shake. The objects come from MyPool or a Create function, the clock is advanced
 * with engine_.Frame, and going back to the pool shows up as activeSelf turning false. Expected
 * times are simulated seconds measured from the object's own start, with room for a step or two
 * because changes land on 0.02 second steps. Several tests then take the same object again, since
 * a reused copy must not carry over the alpha, parent or pending release of its last use.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/particle_system.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "view/auto_release.h"
#include "view/bomb_crater_controller.h"
#include "view/brown_smoke.h"
#include "view/camera_shake.h"
#include "view/explosion_controller.h"
#include "view/my_pool.h"
#include "view/res.h"
#include "view/str.h"
#include "view_fixture.h"

namespace {

using engine::GameObject;
using view_testing::ViewTest;

// Runs fixed steps until the fixed clock reaches t.
void RunTo(engine::Engine& e, double t) {
  while (engine::Time::fixedTime() < t - 1e-6) e.Frame(0.02);
}

TEST_F(ViewTest, CraterLiesFiveMinutesThenFadesOverThreeSeconds) {
  // Big frames to get to t = 100 quickly: each runs its fixed steps.
  while (engine::Time::time() < 100.0f) engine_.Frame(0.3);
  // The coarse loop watches time(), so the fixed clock may still lag; RunTo adds the missing steps
  // and does nothing if there are none.
  RunTo(engine_, 100.0);
  GameObject* crater = BombCraterController::Create(glm::vec3(3, 2, -4));
  ASSERT_NE(crater, nullptr);
  auto* c = crater->GetComponent<BombCraterController>();
  // Copied now because the field is used twice: first it holds the creation time, and once the
  // five minutes are over it holds the start of the fade.
  const float made = c->_startTime;
  // The height of 2 is dropped, so the crater lies on the ground whatever the height of the blast.
  EXPECT_EQ(crater->transform().position(), glm::vec3(3, 0, -4));
  const float s = crater->transform().localScale().x;
  EXPECT_GE(s, 0.8f);
  EXPECT_LE(s, 1.5f);
  EXPECT_EQ(c->_spriteRenderer->color().a, 1.0f);

  while (engine::Time::time() < made + 299.0f) engine_.Frame(0.3);
  EXPECT_EQ(c->_spriteRenderer->color().a, 1.0f);
  RunTo(engine_, made + 300.0);
  // One further step, so that the step which notices the 300 seconds has certainly run before
  // _startTime is read again.
  engine_.Frame(0.02);
  const float fadeStart = c->_startTime;
  EXPECT_GE(fadeStart, made + 300.0f - 1e-3f);
  EXPECT_LE(fadeStart, made + 300.05f);
  RunTo(engine_, fadeStart + 1.5);
  // Halfway through the three seconds alpha is 1 - 1.5 / 3 = 0.5. One step changes it by about
  // 0.007, hence the tolerance of 0.01.
  EXPECT_NEAR(c->_spriteRenderer->color().a, 0.5f, 0.01f);
  EXPECT_TRUE(crater->activeSelf());
  RunTo(engine_, fadeStart + 3.0);
  EXPECT_TRUE(crater->activeSelf()) << "still fading at its third second";
  engine_.Frame(0.02);
  EXPECT_FALSE(crater->activeSelf());

  GameObject* again = BombCraterController::Create(glm::vec3(0, 0, 0));
  EXPECT_EQ(again, crater) << "craters come back from the pool";
  // The fade left this copy almost transparent, so taking it from the pool has to restore full
  // alpha.
  EXPECT_EQ(c->_spriteRenderer->color().a, 1.0f);
}

TEST_F(ViewTest, ExplosionLeavesACraterAtTheNextFixedStep) {
  GameObject* original = Res::GetTemplate(Str::CannonDebris);
  ASSERT_NE(original->GetComponent<ExplosionController>(), nullptr);
  MyPool::Instantiate(original, glm::vec3(5, 1, 6), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(ActiveCopies(Str::BombCrater), 0);
  engine_.Frame(0.02);
  ASSERT_EQ(ActiveCopies(Str::BombCrater), 1);
  // A second step would expose an explosion that spawns in every step instead of once.
  engine_.Frame(0.02);
  EXPECT_EQ(ActiveCopies(Str::BombCrater), 1) << "one crater per explosion";
  EXPECT_EQ(GameObject::FindObjectOfType<BombCraterController>()->transform().position(), glm::vec3(5, 0, 6));
}

// A pooled effect of each release rule.
class AutoReleaseTest : public ViewTest {
 protected:
  // Builds a template whose copies release themselves. A negative delay leaves the moment to the
  // effect: the end of its particles, or one second if it has none.
  GameObject* Effect(const char* path, float delay, bool particles) {
    GameObject* t = engine::Templates::Create(path);
    t->AddComponent<AutoRelease>()->_releaseDelay = delay;
    if (particles) {
      auto* ps = t->AddComponent<engine::ParticleSystem>();
      ps->looping = false;
      ps->duration = 0.2f;
      // Without a steady rate the burst is the only source, so the last particles die around 0.3
      // seconds, after the 0.2 second duration has ended.
      ps->rateOverTime = 0;
      ps->startLifetime = 0.3f;
      ps->bursts = {{0, 5}};
    }
    return t;
  }
};

TEST_F(AutoReleaseTest, ReturnsWhenParticlesEndOrAfterItsDelay) {
  GameObject* burst = MyPool::Instantiate(Effect("Prefabs/Effects/Burst", -1, true));
  GameObject* plain = MyPool::Instantiate(Effect("Prefabs/Effects/Plain", -1, false));
  GameObject* timed = MyPool::Instantiate(Effect("Prefabs/Effects/Timed", 2, true));
  // Set on the copy so that its particles never run out; only the two second delay can then end
  // it.
  timed->GetComponent<engine::ParticleSystem>()->looping = true;
  const double start = engine::Time::fixedTime();
  auto* ps = burst->GetComponent<engine::ParticleSystem>();
  double burstGone = -1;
  // Stops short of one second, because the effect without particles must still be seen active
  // after the loop.
  while (engine::Time::fixedTime() < start + 0.9) {
    engine_.Frame(0.02);
    // Keeps the first moment the burst is seen inactive; -1 means it is still showing.
    if (burstGone < 0 && !burst->activeSelf()) burstGone = engine::Time::fixedTime() - start;
  }
  EXPECT_GT(burstGone, 0.25) << "not before its particles end";
  EXPECT_LT(burstGone, 0.6);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_TRUE(plain->activeSelf());
  RunTo(engine_, start + 1.1);
  EXPECT_FALSE(plain->activeSelf()) << "no particle system: one second";
  RunTo(engine_, start + 1.9);
  EXPECT_TRUE(timed->activeSelf());
  EXPECT_TRUE(timed->GetComponent<engine::ParticleSystem>()->IsAlive());
  RunTo(engine_, start + 2.1);
  EXPECT_FALSE(timed->activeSelf()) << "its delay, even with particles still showing";
}

TEST_F(AutoReleaseTest, EarlyReleaseCancelsThePendingOne) {
  GameObject* original = Effect("Prefabs/Effects/Timed", 1, false);
  GameObject* a = MyPool::Instantiate(original);
  // The first use is due for release at 1.0. It is given back at 0.6 and taken again, so the
  // second use is due at 1.6; the checks fall at 1.2 and 1.7.
  Run(0.6);
  a->GetComponent<AutoRelease>()->Release();
  GameObject* b = MyPool::Instantiate(original);
  // Only if the same object comes back can a release left over from the first use hit the second.
  ASSERT_EQ(b, a);
  Run(0.6);
  EXPECT_TRUE(b->activeSelf()) << "the first use's release must not end the second";
  Run(0.5);
  EXPECT_FALSE(b->activeSelf());
}

TEST_F(AutoReleaseTest, AttachedEffectIsDetachedOnRelease) {
  GameObject* holder = GameObject::Create("Holder");
  GameObject* fx = MyPool::Instantiate(Effect("Prefabs/Effects/Plain", 0.1f, false));
  fx->transform().SetParent(&holder->transform());
  Run(0.2);
  // Still attached, the pooled copy would share the fate of a holder it no longer belongs to.
  EXPECT_EQ(fx->transform().parent(), nullptr);
  EXPECT_FALSE(fx->activeSelf());
}

TEST_F(ViewTest, SmokeDetachedBeforeItsVehicleGoesBackToThePool) {
  GameObject* vehicle = GameObject::Create("Vehicle");
  GameObject* smokeObject = BrownSmoke::Create(*vehicle);
  ASSERT_NE(smokeObject, nullptr);
  EXPECT_EQ(smokeObject->transform().localPosition(), glm::vec3(0, 0, -0.5f));
  // 200 degrees about x: pointing back and 20 degrees up.
  const glm::vec3 dir = smokeObject->transform().forward();
  // Turning (0, 0, 1) by 200 degrees about x gives y = -sin 200 = 0.342 and z = cos 200 = -0.940.
  EXPECT_NEAR(dir.z, -std::cos(glm::radians(20.0f)), 1e-4f);
  EXPECT_NEAR(dir.y, std::sin(glm::radians(20.0f)), 1e-4f);
  // Release comes before the vehicle is switched off; a smoke still parented to it would be
  // inactive through its parent.
  smokeObject->GetComponent<BrownSmoke>()->Release();
  vehicle->SetActive(false);
  GameObject* next = BrownSmoke::Create(*GameObject::Create("Other"));
  EXPECT_EQ(next, smokeObject);
  EXPECT_TRUE(next->activeInHierarchy());
}

TEST_F(ViewTest, CameraShakeSwingsAndTinyRestartsAFullShake) {
  // A rest position away from the origin shows that the swing is added to it and that it is
  // restored at the end.
  shake_->transform().SetLocalPosition({0, 0, -12});
  shake_->Shake();
  Run(0.2);
  EXPECT_LT(shake_->_shake, CameraShake::_numberOfShakes);
  EXPECT_LT(shake_->_shakeDistance, 0.8f);
  // Called while the full shake is still running: the tiny one replaces its count and distance
  // instead of adding to them.
  shake_->ShakeTiny();
  EXPECT_EQ(shake_->_shake, 2);
  EXPECT_EQ(shake_->_shakeDistance, 0.1f);
  float widest = 0;
  for (int i = 0; i < 8; ++i) {
    engine_.Frame(0.02);
    // The swing goes to both sides, so its size is compared. The steps may miss the exact peak,
    // which is why 0.08 is enough below.
    widest = std::max(widest, std::abs(shake_->transform().localPosition().x));
    EXPECT_EQ(shake_->transform().localPosition().y, 0.0f);
    EXPECT_EQ(shake_->transform().localPosition().z, -12.0f);
  }
  EXPECT_GT(widest, 0.08f);
  EXPECT_LE(widest, 0.1f);
  Run(0.2);
  EXPECT_EQ(shake_->_shake, 0);
  EXPECT_EQ(shake_->transform().localPosition(), glm::vec3(0, 0, -12));
  EXPECT_EQ(CameraShake::Instance(), shake_);
}

}  // namespace
