// Presentation physics: falling, resting, explosion impulses, ray casts.
#include "engine/physics.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// Each test starts with a ground plane on layer 8, adds bodies or colliders, and then either steps
// time with Frames or queries at once. The ground pointer is kept because one test destroys the
// plane to show what held bodies up.
class PhysicsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ground = GameObject::Create("Ground");
    ground->SetLayer(8);
    ground->AddComponent<GroundPlane>();
  }
  // The position is the box's centre and the size its full edge lengths, so a unit box at rest has
  // its centre at 0.5.
  Rigidbody* Box(const glm::vec3& at, const glm::vec3& size = glm::vec3(1)) {
    GameObject* go = GameObject::Create("Box");
    go->transform().SetPosition(at);
    go->AddComponent<BoxCollider>()->size = size;
    return go->AddComponent<Rigidbody>();
  }
  GameObject* ground = nullptr;
};

TEST_F(PhysicsTest, FallsUnderGravityAndComesToRestOnTheGround) {
  Rigidbody* body = Box({0, 5, 0});
  Frames(10, 0.02);  // 0.2 s of free fall
  EXPECT_NEAR(body->velocity.y, -9.81f * 0.2f, 1e-3);
  // Updating once per 0.02 s step can differ from the exact fall of 0.196 by half of g * time *
  // step, about 0.0196, which the tolerance just covers.
  EXPECT_NEAR(body->transform().position().y, 5 - 0.5f * 9.81f * 0.2f * 0.2f, 0.02);
  // The fall of 4.5 units takes about one second; the rest of these six seconds is for settling
  // and going to sleep.
  Frames(300, 0.02);
  EXPECT_TRUE(body->grounded());
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_NEAR(body->transform().position().y, 0.5f, 0.02);  // half its height
}

TEST_F(PhysicsTest, TumblingBoxSettlesOnAFace) {
  Rigidbody* body = Box({0, 3, 0}, {1, 0.5f, 2});
  body->transform().SetEulerAngles({30, 0, 20});
  body->angularVelocity = {2, 1, 0};
  Frames(500, 0.02);
  EXPECT_TRUE(body->IsSleeping());
  glm::vec3 corners[8];
  body->GetComponent<BoxCollider>()->WorldCorners(corners);
  int onGround = 0;
  for (const glm::vec3& c : corners) {
    EXPECT_GT(c.y, -0.05f);
    onGround += c.y < 0.05f ? 1 : 0;
  }
  // Four corners near the ground mean a face is down. Two would mean the box balances on an edge,
  // one on a corner.
  EXPECT_EQ(onGround, 4);
}

TEST_F(PhysicsTest, KinematicBodiesAndNoGroundStayPut) {
  Rigidbody* body = Box({0, 5, 0});
  body->isKinematic = true;
  Frames(20, 0.02);
  EXPECT_FLOAT_EQ(body->transform().position().y, 5);
  GameObject::Destroy(ground);
  // This box starts with its underside at -0.3, already below the plane's height, so any ground
  // still registered would hold it up. In one second of free fall it drops nearly 5 units.
  Rigidbody* falling = Box({0, 0.2f, 0});
  Frames(50, 0.02);
  EXPECT_LT(falling->transform().position().y, -1);
}

struct ExplosionCase {
  const char* name;
  glm::vec3 center;
  float radius;
  float upwards;
  glm::vec3 expectedDirection;  // of the velocity change
  float expectedSpeed;          // force 10, mass 2, impulse
};

class ExplosionTest : public PhysicsTest, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionTest, ImpulseAwayFromTheLoweredCentre) {
  GameObject* go = GameObject::Create("Ragdoll");
  go->transform().SetPosition({0, 0, 0});
  Rigidbody* body = go->AddComponent<Rigidbody>();
  body->mass = 2;
  // The impulse changes the velocity at once, without a frame. At full strength that is force 10 /
  // mass 2 = 5.
  body->AddExplosionForce(10, GetParam().center, GetParam().radius, GetParam().upwards, ForceMode::Impulse);
  const float speed = glm::length(body->velocity);
  EXPECT_NEAR(speed, GetParam().expectedSpeed, 1e-4);
  // With no speed there is no direction to compare, and the division below would be by zero.
  if (GetParam().expectedSpeed > 0) {
    const glm::vec3 dir = body->velocity / speed;
    EXPECT_NEAR(dir.x, GetParam().expectedDirection.x, 1e-4);
    EXPECT_NEAR(dir.y, GetParam().expectedDirection.y, 1e-4);
    EXPECT_NEAR(dir.z, GetParam().expectedDirection.z, 1e-4);
  }
}

// In the upwards case the centre (0, 0, 10) drops to (0, -15, 10). The body at the origin is
// pushed along (0, 15, -10), which normalized is (0, 0.832, -0.555). In the half radius case,
// distance 4 of 8 leaves 1 - 4 / 8 of the full speed 5, which is 2.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplosionTest,
    ::testing::Values(
        // Radius 0: full strength wherever the centre is.
        ExplosionCase{"FarRadiusZero", {0, 0, 10}, 0, 0, {0, 0, -1}, 5},
        // The game's impulse: 10 away along +z, lowered by 15.
        ExplosionCase{"UpwardsModifier", {0, 0, 10}, 0, 15, {0, 0.8320503f, -0.5547002f}, 5},
        // A radius fades the strength linearly with distance.
        ExplosionCase{"HalfRadius", {4, 0, 0}, 8, 0, {-1, 0, 0}, 2.5f},
        ExplosionCase{"BeyondRadius", {9, 0, 0}, 8, 0, {0, 0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, OffCentreImpulseSpinsABox) {
  Rigidbody* body = Box({0, 3, 0}, {1, 1, 1});
  body->useGravity = false;
  // The centre is 0.4 higher than the box's. A push applied at the centre of mass would give no
  // spin, so the force has to act elsewhere on the box.
  body->AddExplosionForce(10, {0, 3.4f, 10}, 0, 0, ForceMode::Impulse);
  EXPECT_GT(glm::length(body->angularVelocity), 0.1f);
  const glm::quat before = body->transform().rotation();
  Frames(5, 0.02);
  // A quaternion and its negative are the same rotation, hence the absolute value; a result of 1
  // would mean no turn.
  EXPECT_LT(std::abs(glm::dot(before, body->transform().rotation())), 0.99999f);
}

struct CastCase {
  const char* name;
  uint32_t mask;
  const char* expected;  // null: no hit
};

class RaycastTest : public PhysicsTest, public ::testing::WithParamInterface<CastCase> {};

// A ray straight down at a unit standing on the ground: the unit's box on
// layer 9 is above the ground on layer 8.
TEST_P(RaycastTest, LayerMaskSelectsColliders) {
  GameObject* unit = GameObject::Create("Unit");
  unit->SetLayer(9);
  unit->transform().SetPosition({2, 0.5f, 3});
  unit->AddComponent<BoxCollider>();
  GameObject* decor = GameObject::Create("Decor");  // layer 0, in the way
  decor->transform().SetPosition({2, 5, 3});
  decor->AddComponent<BoxCollider>();
  // The ray passes through all three colliders, so the nearest one whose layer is in the mask
  // decides the result.
  Ray ray{{2, 10, 3}, {0, -1, 0}};
  RaycastHit hit;
  const bool found = Physics::Raycast(ray, hit, Physics::kInfinity, GetParam().mask);
  if (!GetParam().expected) {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.gameObject()->name(), GetParam().expected);
}

// A mask has one bit per layer: 256 is 1 << 8, the ground alone, and 768 is 256 + 512, layers 8
// and 9.
INSTANTIATE_TEST_SUITE_P(Cases, RaycastTest,
                         ::testing::Values(CastCase{"TerrainOnly", 256, "Ground"},
                                           CastCase{"TerrainAndUnits", 768, "Unit"},
                                           CastCase{"Everything", Physics::kAllLayers, "Decor"},
                                           CastCase{"Nothing", 0, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RaycastHitPointsNormalsAndDistance) {
  GameObject* unit = GameObject::Create("Unit");
  unit->transform().SetPosition({0, 1, 0});
  unit->transform().SetEulerAngles({0, 45, 0});
  unit->transform().SetLocalScale({2, 2, 2});
  unit->AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray{{-10, 1, 0}, {1, 0, 0}}, hit));
  // A cube of side 2 turned 45 degrees: its edge is sqrt(2) from the centre.
  EXPECT_NEAR(hit.point.x, -1.41421f, 1e-4);
  EXPECT_NEAR(hit.distance, 10 - 1.41421f, 1e-4);
  EXPECT_NEAR(glm::length(hit.normal), 1, 1e-5);
  // The ray meets the edge shared by two faces, so either face's normal is acceptable; both point
  // towards -x.
  EXPECT_LT(hit.normal.x, 0);
  ASSERT_TRUE(Physics::Raycast(Ray{{0, 10, 0}, {0, -1, 0}}, hit));
  EXPECT_NEAR(hit.point.y, 2, 1e-4);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4);
  // The mask does include the unit's layer 0. Its top is 8 units away, so only the length limit of
  // 5 rules it out.
  EXPECT_FALSE(Physics::Raycast(Ray{{0, 10, 0}, {0, -1, 0}}, hit, 5.0f, 1));
  std::vector<RaycastHit> all;
  Physics::RaycastAll(Ray{{0, 10, 0}, {0, -1, 0}}, all);
  // Results come nearest first: the unit's top at distance 8, then the ground at 10.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].gameObject()->name(), "Unit");
  EXPECT_EQ(all[1].gameObject()->name(), "Ground");
}

}  // namespace
}  // namespace engine::test
