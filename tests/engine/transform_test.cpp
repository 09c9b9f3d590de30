// World frame conventions, Euler angles, hierarchy math.
#include "engine/transform.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// Compares by component with a tolerance, because float rotations leave small residues where the
// exact result would be 0 or 1.
void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

struct FacingCase {
  glm::vec3 euler;
  glm::vec3 forward;
};

class FacingTest : public ::testing::TestWithParam<FacingCase> {};

// Yaw turns clockwise seen from above: 0 faces +z, 90 faces +x; a negative
// pitch raises the nose.
TEST_P(FacingTest, EulerAnglesFaceTheWorldAsTheGameExpects) {
  // Forward is defined as the rotated +z axis, so turning that axis tests the angle convention
  // directly.
  ExpectVec(Euler(GetParam().euler) * glm::vec3(0, 0, 1), GetParam().forward);
}

// 450 must act like 90. In the last case the pitch of -60 lifts the nose by sin 60 = 0.866 and
// leaves cos 60 = 0.5 level, which the yaw of 90 turns from +z to +x.
INSTANTIATE_TEST_SUITE_P(Cases, FacingTest,
                         ::testing::Values(FacingCase{{0, 0, 0}, {0, 0, 1}}, FacingCase{{0, 90, 0}, {1, 0, 0}},
                                           FacingCase{{0, 180, 0}, {0, 0, -1}}, FacingCase{{0, 270, 0}, {-1, 0, 0}},
                                           FacingCase{{0, 450, 0}, {1, 0, 0}}, FacingCase{{90, 0, 0}, {0, -1, 0}},
                                           FacingCase{{-60, 0, 0}, {0, 0.8660254f, 0.5f}},
                                           FacingCase{{-60, 90, 0}, {0.5f, 0.8660254f, 0}}));

// Different angle triples can describe one rotation, so the test checks the range of the returned
// angles and compares the rotations, not the angles themselves.
TEST(EulerTest, AnglesRoundTripInZeroTo360) {
  const glm::vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 0}, {45, 180, 90}, {-30, -90, 0}, {20, -90, 0}};
  for (const glm::vec3& e : cases) {
    const glm::quat q = Euler(e);
    const glm::vec3 back = EulerAngles(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    const glm::quat again = Euler(back);
    // q and -q are the same rotation, so only the size of the dot product matters; 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(q, again)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
  }
  // Negative input comes back wrapped: -30 as 330 and -90 as 270. The tolerance is wider because
  // these values are in degrees.
  ExpectVec(EulerAngles(Euler(-30, -90, 0)), {330, 270, 0}, 1e-3f);
}

TEST(EulerTest, RollPitchYawOrder) {
  // Roll first, then pitch, then yaw: right stays level under yaw and pitch.
  const glm::quat q = Euler(30, 90, 0);
  // Pitch turns about the right axis and leaves it alone; yaw 90 then carries +x to -z.
  ExpectVec(q * glm::vec3(1, 0, 0), {0, 0, -1});
  ExpectVec(Euler(0, 0, 90) * glm::vec3(1, 0, 0), {0, 1, 0});
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, WorldPoseGoesThroughParents) {
  GameObject* rig = GameObject::Create("Rig");
  GameObject* tilt = GameObject::Create("Tilt", &rig->transform());
  GameObject* cam = GameObject::Create("Camera", &tilt->transform());
  rig->transform().SetPosition({10, 0, 5});
  rig->transform().SetEulerAngles({0, 90, 0});
  cam->transform().SetLocalPosition({0, 0, -30});
  // The camera sits 30 behind the rig, which faces +x.
  ExpectVec(cam->transform().position(), {-20, 0, 5});
  ExpectVec(cam->transform().forward(), {1, 0, 0});
  // Pitching the middle object down by 90 swings the camera from 30 behind the rig to 30 above it,
  // looking straight down. The rig's yaw cannot change a vertical offset.
  tilt->transform().SetLocalEulerAngles({90, 0, 0});
  ExpectVec(cam->transform().position(), {10, 30, 5});
  ExpectVec(cam->transform().forward(), {0, -1, 0});
  // Going to world space and back must cancel out, here through a yawed and a pitched parent.
  ExpectVec(cam->transform().InverseTransformPoint(cam->transform().TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(TransformTest, LookAtRotateAroundAndScale) {
  GameObject* go = GameObject::Create("Shell");
  go->transform().SetPosition({1, 0, 1});
  go->transform().LookAt({2, 0, 1});
  EXPECT_NEAR(go->transform().eulerAngles().y, 90, 1e-3);
  // The target equals the position, so there is no direction to face and the old rotation has to
  // survive.
  go->transform().LookAt({1, 0, 1});  // here: unchanged
  EXPECT_NEAR(go->transform().eulerAngles().y, 90, 1e-3);

  GameObject* rig = GameObject::Create("Rig");
  rig->transform().SetPosition({0, 0, 10});
  // Both the position and the facing turn about the pivot, so the rig ends on +x and looks along
  // +x.
  rig->transform().RotateAround({0, 0, 0}, {0, 1, 0}, 90);
  ExpectVec(rig->transform().position(), {10, 0, 0});
  ExpectVec(rig->transform().forward(), {1, 0, 0});

  GameObject* child = GameObject::Create("C", &rig->transform());
  rig->transform().SetLocalScale({2, 2, 2});
  child->transform().SetLocalScale({0.5f, 3, 1});
  // World scale multiplies down the hierarchy per axis: 2 x 0.5, 2 x 3 and 2 x 1.
  ExpectVec(child->transform().lossyScale(), {1, 6, 2});
}

}  // namespace
}  // namespace engine::test
