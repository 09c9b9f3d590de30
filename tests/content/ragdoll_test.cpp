#include "view/ragdoll_body.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/templates/unit_templates.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "view/my_pool.h"
#include "view/ragdoll_controller.h"
#include "view/res.h"
#include "view/str.h"

namespace {

using P = RagdollBody;

class RagdollTest : public ::testing::Test {
 protected:
  RagdollTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    content::RegisterTemplates();
    Res::_loaded = false;
    Res::Load();
    engine::GameObject::Create("MyPool")->AddComponent<MyPool>();
  }
  // A ragdoll thrown from a body standing at x as a vehicle view throws it.
  RagdollBody* Throw(const char* name, float x, int32_t unitId) {
    engine::GameObject* at = engine::GameObject::Create("At");
    at->transform().SetPosition({x, 0, 0});
    engine::GameObject* copy = RagDollController::Spawn(*at, unitId, name);
    return copy ? copy->GetComponent<RagdollBody>() : nullptr;
  }
  void Run(float seconds) {
    // The fixed clock sums steps in float: allow for its rounding, or a
    // step of 0.02 s may run two steps and the run outlasts the body.
    const float end = engine::Time::fixedTime() + seconds - 0.001f;
    while (engine::Time::fixedTime() < end) engine_.Frame(0.02);
  }

  engine::LogCapture log_;
  engine::Engine engine_;
};

float Angle(const glm::vec3& a, const glm::vec3& b) {
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

TEST_F(RagdollTest, AThrownBodyLandsAndLiesStillWithinItsLifeKeepingItsJoints) {
  for (const char* name : {Str::G_RagdollA, Str::G_RagdollB, Str::U_RagdollA, Str::U_RagdollB}) {
    for (int32_t id : {1, 2, 3, 6}) {
      SCOPED_TRACE(std::string(name) + " id " + std::to_string(id));
      RagdollBody* body = Throw(name, 0, id);
      ASSERT_NE(body, nullptr);
      engine::WeakRef<engine::GameObject> object(&body->gameObject());
      Run(0.1f);
      ASSERT_TRUE(body->ready());
      const float thigh = glm::length(body->point(P::L_KNEE) - body->point(P::L_HIP));
      const float upper = glm::length(body->point(P::R_ELBOW) - body->point(P::R_SHOULDER));
      float highest = 0;
      for (int k = 0; k < 130; ++k) {
        Run(0.02f);
        ASSERT_TRUE(object) << "gone before its three seconds, at step " << k;
        for (int i = 0; i < P::POINTS; ++i) {
          ASSERT_GE(body->point(i).y, body->radius(i) - 0.02f) << "point " << i << " under the ground";
          highest = std::max(highest, body->point(i).y);
        }
      }
      // At 2.7 s: thrown up, down again, still.
      EXPECT_GT(highest, 1.5f) << "the explosion throws it";
      EXPECT_LT(body->maxSpeed(), 0.3f);
      // Lying: the torso flat, the pelvis near the ground.
      const glm::vec3 up = body->point(P::NECK) - body->point(P::PELVIS);
      EXPECT_LT(std::fabs(up.y) / glm::length(up), 0.5f);
      EXPECT_LT(body->point(P::PELVIS).y, 0.35f);
      // Joints held: limb lengths kept, elbows and knees not folded past
      // their limit.
      EXPECT_NEAR(glm::length(body->point(P::L_KNEE) - body->point(P::L_HIP)), thigh, 0.03f);
      EXPECT_NEAR(glm::length(body->point(P::R_ELBOW) - body->point(P::R_SHOULDER)), upper, 0.03f);
      for (const auto& [a, j, b] : {std::array{P::L_HIP, P::L_KNEE, P::L_FOOT}, std::array{P::R_HIP, P::R_KNEE, P::R_FOOT},
                                   std::array{P::L_SHOULDER, P::L_ELBOW, P::L_HAND}}) {
        EXPECT_GT(Angle(body->point(a) - body->point(j), body->point(b) - body->point(j)), 25.0f);
      }
      Run(0.5f);
      EXPECT_FALSE(object) << "gone after its three seconds";
    }
  }
}

TEST_F(RagdollTest, TwoBodiesThrownTogetherDoNotPassThroughEachOther) {
  RagdollBody* a = Throw(Str::U_RagdollA, 0, 1);
  RagdollBody* b = Throw(Str::U_RagdollB, 0.05f, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int k = 0; k < 130; ++k) {
    Run(0.02f);
    if (!a->ready() || !b->ready()) continue;
    for (int i = 0; i < P::POINTS; ++i) {
      for (int j = 0; j < P::POINTS; ++j) {
        ASSERT_GT(glm::length(a->point(i) - b->point(j)), (a->radius(i) + b->radius(j)) * 0.7f)
            << "points " << i << " and " << j << " at step " << k;
      }
    }
  }
  EXPECT_EQ(RagdollBody::All().size(), 2u);
}

TEST_F(RagdollTest, AStillCopyOnASheetDoesNotMove) {
  engine::GameObject* copy = engine::GameObject::Instantiate(*Res::GetTemplate(Str::G_RagdollA));
  RagdollBody* body = copy->GetComponent<RagdollBody>();
  ASSERT_NE(body, nullptr);
  Run(0.5f);
  EXPECT_FALSE(body->ready());
}

}  // namespace
