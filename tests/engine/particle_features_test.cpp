// The particle features effects are built from: curves and gradients over
// life, texture sheets, stretched and flat quads, repeated bursts, shape
// placement, sub-emitters, and world-space systems that fill the path they
// moved along.
#include "engine/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/render_frame.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// Tests here drive a system in one of two ways. Either playOnAwake is off and Emit and Simulate
// are called by hand, or the object is switched off and on and engine->Frame advances it. Both
// then read particles() directly. Make supplies a system with no emission of its own, so each
// particle counted can be traced to a setting the test added.
class ParticleFeatureTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fixed seed, set after the base set-up, makes tests that draw random numbers repeat the
    // same sequence on each run.
    Random::InitState(11);
  }
  // A one-shot world-space system: nothing but what the test asks for.
  ParticleSystem* Make(const char* name = "FX", Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->duration = 1;
    ps->rateOverTime = 0;
    // Ten seconds is longer than any test simulates with this value, so counts only grow and
    // earlier particles keep their indices.
    ps->startLifetime = 10;
    ps->startSpeed = 0;
    ps->shape = ParticleShape::Point;
    ps->simulationSpace = SimulationSpace::World;
    return ps;
  }
  RenderFrame frame_;
};

TEST(LifetimeCurveTest, KeysBlendLinearlyAndHoldBeyondTheEnds) {
  const LifetimeCurve curve{{0.2f, 1.0f}, {0.5f, 3.0f}, {1.0f, 0.0f}};
  const struct {
    float t, value;
  } rows[] = {{0.0f, 1.0f}, {0.2f, 1.0f}, {0.35f, 2.0f}, {0.5f, 3.0f}, {0.75f, 1.5f}, {1.0f, 0.0f}, {2.0f, 0.0f}};
  // The rows at 0.35 and 0.75 lie half way between two keys: (1 + 3) / 2 = 2 and (3 + 0) / 2 =
  // 1.5. Times 0 and 2 lie outside the keys and take the first and last values.
  for (const auto& r : rows) EXPECT_NEAR(curve.Evaluate(r.t), r.value, 1e-5f) << "t " << r.t;
  // A curve without keys gives 1, the neutral factor, rather than 0.
  EXPECT_FLOAT_EQ(LifetimeCurve().Evaluate(0.3f), 1.0f);
  // Eight keys go in and the count must stop at kMaxKeys. The list has to be at least as long as
  // that limit for the check to mean anything.
  const LifetimeCurve tooMany{{0, 0}, {0.1f, 1}, {0.2f, 2}, {0.3f, 3}, {0.4f, 4}, {0.5f, 5}, {0.6f, 6}, {0.7f, 7}};
  EXPECT_EQ(tooMany.count, LifetimeCurve::kMaxKeys);

  const LifetimeGradient g{{0.0f, Color(1, 0, 0, 1)}, {0.5f, Color(0, 1, 0, 0.5f)}, {1.0f, Color(0, 0, 1, 0)}};
  // Half way between the first two keys each channel blends on its own, alpha included: (1 + 0.5)
  // / 2 = 0.75.
  const Color quarter = g.Evaluate(0.25f);
  EXPECT_NEAR(quarter.r, 0.5f, 1e-5f);
  EXPECT_NEAR(quarter.g, 0.5f, 1e-5f);
  EXPECT_NEAR(quarter.a, 0.75f, 1e-5f);
  EXPECT_EQ(g.Evaluate(1.5f), Color(0, 0, 1, 0));
}

TEST_F(ParticleFeatureTest, CurvesReplaceTheStartToEndBlend) {
  ParticleSystem* ps = Make();
  ps->playOnAwake = false;
  // A life of one second makes simulated seconds equal to the fraction of life the curves are read
  // at.
  ps->startLifetime = 1;
  ps->startSize = 2;
  ps->sizeOverLifetimeEnd = 10;  // ignored: the curve has keys
  ps->sizeOverLifetime = {{0, 0.5f}, {0.5f, 2.0f}, {1, 1.0f}};
  ps->colorOverLifetime = {{0, Color::White().WithAlpha(0)}, {0.5f, Color::White()}};
  ps->Emit(1);
  // No step has run yet, so Emit itself must apply the curves at age 0: start size 2 times 0.5 is
  // 1.
  EXPECT_NEAR(ps->particles()[0].size, 1.0f, 1e-5f);
  EXPECT_NEAR(ps->particles()[0].color.a, 0.0f, 1e-5f);
  ps->Simulate(0.25f);
  // At a quarter of its life the curve is half way from 0.5 to 2, which is 1.25, and times the
  // start size 2 that gives 2.5.
  EXPECT_NEAR(ps->particles()[0].size, 2.5f, 1e-5f);
  EXPECT_NEAR(ps->particles()[0].color.a, 0.5f, 1e-5f);
}

TEST_F(ParticleFeatureTest, FirstBurstComesOutWhereTheObjectWasPlacedAfterActivation) {
  ParticleSystem* ps = Make();
  ps->bursts = {{0, 4}};
  ps->gameObject().SetActive(false);
  ps->gameObject().SetActive(true);  // as the pool does: activate, then place
  ps->transform().SetPosition({5, 1, 2});
  // Activation alone must emit nothing. A burst fired at that moment would come out at the old
  // position, so it waits for the next frame's step.
  EXPECT_EQ(ps->particleCount(), 0);
  engine->Frame(0.02);
  ASSERT_EQ(ps->particleCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(glm::length(ps->particles()[i].position - glm::vec3(5, 1, 2)), 0, 1e-4f);
}

TEST_F(ParticleFeatureTest, BurstCyclesRepeatWithinTheCycle) {
  ParticleSystem* ps = Make();
  // The end lies midway between two burst times, so rounding in the summed 0.1 steps cannot add or
  // lose a burst.
  ps->duration = 0.35f;
  // At 0, 0.1, 0.2 and 0.3; 0.4 and 0.5 fall past the end. The first step
  // brings those at 0 and 0.1.
  ps->bursts = {{0, 3, 6, 0.1f}};
  // Switching off and on restarts play from time 0 with the duration and bursts set above.
  ps->gameObject().SetActive(false);
  ps->gameObject().SetActive(true);
  std::vector<int> counts;
  for (int i = 0; i < 6; ++i) {
    engine->Frame(0.1);
    counts.push_back(ps->particleCount());
  }
  EXPECT_EQ(counts, (std::vector<int>{6, 9, 12, 12, 12, 12}));
}

TEST_F(ParticleFeatureTest, ShapePlacedAndTurnedInTheObject) {
  ParticleSystem* ps = Make();
  ps->playOnAwake = false;
  ps->shape = ParticleShape::Cone;
  // With no angle and no radius the cone emits from one point straight along its axis, so the
  // result is exact in spite of random placement.
  ps->shapeAngle = 0;
  ps->shapeRadius = 0;
  ps->startSpeed = 2;
  ps->shapePosition = {0, 0.5f, 0};
  // Turning -90 degrees about x takes the cone's +z axis to +y, so speed 2 becomes velocity (0, 2,
  // 0). The shape offset adds to the object's position, giving (1, 0.5, 0).
  ps->shapeRotation = {-90, 0, 0};
  ps->transform().SetPosition({1, 0, 0});
  ps->Emit(1);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(glm::length(p.position - glm::vec3(1, 0.5f, 0)), 0, 1e-4f);
  EXPECT_NEAR(glm::length(p.velocity - glm::vec3(0, 2, 0)), 0, 1e-4f);
}

TEST_F(ParticleFeatureTest, SubEmittersAtDeathAndAlongThePathFollowTheCopy) {
  GameObject* original = GameObject::Create("Shell");
  // The original stays inactive throughout and serves only as a template, so any particle found in
  // its systems would be a leak from the copy.
  original->SetActive(false);
  ParticleSystem* parent = original->AddComponent<ParticleSystem>();
  parent->looping = false;
  parent->duration = 0.1f;
  parent->rateOverTime = 0;
  parent->bursts = {{0, 1}};
  parent->startLifetime = 0.5f;
  parent->startSpeed = 4;
  parent->shape = ParticleShape::Cone;
  parent->shapeAngle = 0;
  parent->shapeRadius = 0;
  parent->simulationSpace = SimulationSpace::World;
  // Both sub-systems are children of the shell, so Instantiate copies them with it and the copied
  // list can be pointed at the copies.
  ParticleSystem* burst = Make("Burst", &original->transform());
  burst->playOnAwake = false;
  ParticleSystem* trail = Make("Trail", &original->transform());
  trail->playOnAwake = false;
  // The death entry releases 5 particles at once. The trail entry emits 20 a second, so a flight
  // of half a second leaves about 10.
  parent->subEmitters = {{burst, SubEmitter::Trigger::Death, 5, 0, 0},
                         {trail, SubEmitter::Trigger::Trail, 1, 20, 0}};

  GameObject* copy = GameObject::Instantiate(*original, glm::vec3(0), glm::quat(1, 0, 0, 0));
  copy->SetActive(true);
  ParticleSystem* copyParent = copy->GetComponent<ParticleSystem>();
  ParticleSystem* copyBurst = copy->transform().Find("Burst")->gameObject().GetComponent<ParticleSystem>();
  ParticleSystem* copyTrail = copy->transform().Find("Trail")->gameObject().GetComponent<ParticleSystem>();
  ASSERT_EQ(copyParent->subEmitters.size(), 2u);
  // A copied entry still holding the original's pointer would emit into the template, and the
  // effect would be lost.
  EXPECT_EQ(copyParent->subEmitters[0].system, copyBurst);
  EXPECT_EQ(copyParent->subEmitters[1].system, copyTrail);

  for (int i = 0; i < 30; ++i) engine->Frame(0.02);  // 0.6 s: the shell has died
  EXPECT_EQ(copyParent->particleCount(), 0);
  EXPECT_EQ(burst->particleCount(), 0);
  EXPECT_EQ(trail->particleCount(), 0);
  ASSERT_EQ(copyBurst->particleCount(), 5);
  // It flew 4 units a second along +z for half a second.
  EXPECT_NEAR(copyBurst->particles()[0].position.z, 2.0f, 0.1f);
  EXPECT_NEAR(copyTrail->particleCount(), 10, 1);
  // The start values lie outside the flight range of 0 to 2, so the first particle replaces both.
  float minZ = 10, maxZ = -10;
  for (int i = 0; i < copyTrail->particleCount(); ++i) {
    minZ = std::min(minZ, copyTrail->particles()[i].position.z);
    maxZ = std::max(maxZ, copyTrail->particles()[i].position.z);
  }
  // The two bounds together show that the trail was laid during the flight. Particles released all
  // in one place would fail one of them.
  EXPECT_LT(minZ, 0.5f);
  EXPECT_GT(maxZ, 1.5f);
}

TEST_F(ParticleFeatureTest, AMovingWorldSystemFillsThePathItCameAlong) {
  ParticleSystem* ps = Make();
  ps->looping = true;
  ps->rateOverTime = 200;
  // At 200 a second the frames below emit about 70 in all, well under this cap, so no emission is
  // cut short.
  ps->maxParticles = 500;
  ps->gameObject().SetActive(false);
  ps->gameObject().SetActive(true);
  engine->Frame(0.1);
  // New particles are appended and none die in this test, so indices from here on belong to the
  // frame after the move.
  const int settled = ps->particleCount();
  ps->transform().SetPosition({2, 0, 0});
  engine->Frame(0.1);
  int between = 0;
  for (int i = settled; i < ps->particleCount(); ++i) {
    const float x = ps->particles()[i].position.x;
    EXPECT_GE(x, -1e-4f);
    EXPECT_LE(x, 2 + 1e-4f);
    if (x > 0.2f && x < 1.8f) ++between;
  }
  // The strip from 0.2 to 1.8 covers 80 percent of the path, so an even spread passes easily while
  // clumps at the two ends fail.
  EXPECT_GT(between, (ps->particleCount() - settled) / 2);
  // A frame standing still right after the move (an object moved at the
  // simulation's slower clock) still spreads its puffs along that move.
  const int moved = ps->particleCount();
  engine->Frame(0.05);
  ASSERT_GT(ps->particleCount(), moved);
  float lowest = 2;
  for (int i = moved; i < ps->particleCount(); ++i) lowest = std::min(lowest, ps->particles()[i].position.x);
  EXPECT_LT(lowest, 1.5f);
  ps->transform().SetPosition({50, 0, 0});  // a jump, not a path
  const int before = ps->particleCount();
  engine->Frame(0.1);
  for (int i = before; i < ps->particleCount(); ++i) EXPECT_NEAR(ps->particles()[i].position.x, 50, 1e-3f);
}

TEST_F(ParticleFeatureTest, RendererHandsOnTilesAndQuadAlignment) {
  ParticleSystem* ps = Make();
  ps->playOnAwake = false;
  ps->startLifetime = 1;
  ps->startSize = 0.5f;
  ps->startSpeed = 3;
  ps->shape = ParticleShape::Cone;
  ps->shapeAngle = 0;
  ps->shapeRadius = 0;
  ps->textureSheet = {2, 2, 0, TextureSheet::Mode::OverLifetime, 1};
  // The test adds no renderer itself; it relies on the one that comes with the particle system.
  auto* r = ps->gameObject().GetComponent<ParticleSystemRenderer>();
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 4;
  texture->rgba.assign(64, 255);
  r->material.texture = texture;
  r->renderMode = ParticleRenderMode::Stretched;
  r->lengthScale = 3;
  r->speedScale = 0.5f;
  ps->gameObject().SetActive(true);
  ps->Emit(1);
  // At 0.6 of its life the particle shows frame 0.6 * 4 = 2.4, cut to 2. In two columns that is
  // column 0, row 1, so the uv rectangle runs from (0, 0.5) to (0.5, 1).
  ps->Simulate(0.6f);  // frame 2 of 4: lower left
  r->Collect(frame_);
  ASSERT_EQ(frame_.particlePoints.size(), 1u);
  const ParticlePoint& pt = frame_.particlePoints[0];
  EXPECT_EQ(pt.uv, glm::vec4(0, 0.5f, 0.5f, 1));
  EXPECT_EQ(pt.align, ParticleAlign::Stretched);
  // Along +z: size * (3 - 1) + speed 3 * 0.5.
  EXPECT_NEAR(pt.axis.z, 0.5f * 2 + 1.5f, 1e-4f);
  EXPECT_NEAR(pt.axis.x, 0, 1e-5f);

  frame_.Clear();
  ps->textureSheet = {2, 2, 3, TextureSheet::Mode::Random, 1};
  r->renderMode = ParticleRenderMode::Horizontal;
  // The particle from the first half must go, or its tile would be counted among the random ones.
  ps->Clear();
  ps->Emit(40);
  r->Collect(frame_);
  bool seen[4] = {false, false, false, false};
  for (const ParticlePoint& p : frame_.particlePoints) {
    EXPECT_EQ(p.align, ParticleAlign::Horizontal);
    // Each uv corner is 0 or 0.5, so doubling gives the column and row. A tile at (0, 0.5) becomes
    // index 0 + 2 * 1 = 2.
    seen[static_cast<int>(p.uv.x * 2) + 2 * static_cast<int>(p.uv.y * 2)] = true;
  }
  // Forty draws over three frames leave next to no chance of missing one, and the fixed seed keeps
  // the outcome the same.
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_FALSE(seen[3]);  // only the first three frames
}

struct RegionCase {
  const char* name;
  TextureSheet sheet;
  glm::vec4 region;
  glm::vec4 expected;  // the uv of the one particle (frame 0 of the sheet)
};

class ParticleRegionTest : public ParticleFeatureTest, public ::testing::WithParamInterface<RegionCase> {};

// An atlas region: the sheet's tiles divide the region, not the texture;
// without a sheet the particle shows the whole region.
TEST_P(ParticleRegionTest, TilesAreCutFromTheRegionOfTheAtlas) {
  const RegionCase& c = GetParam();
  ParticleSystem* ps = Make();
  ps->textureSheet = c.sheet;
  ps->textureSheet.frames = 1;
  auto* r = ps->gameObject().GetComponent<ParticleSystemRenderer>();
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 4;
  texture->rgba.assign(64, 255);
  r->material.texture = texture;
  r->textureRegion = c.region;
  ps->Emit(1);
  r->Collect(frame_);
  ASSERT_EQ(frame_.particlePoints.size(), 1u);
  const glm::vec4 uv = frame_.particlePoints[0].uv;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(uv[i], c.expected[i], 1e-6f) << c.name << " component " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Regions, ParticleRegionTest,
    ::testing::Values(
        RegionCase{"whole texture, 2x2", {2, 2, 0, TextureSheet::Mode::Random, 1}, {0, 0, 1, 1}, {0, 0, 0.5f, 0.5f}},
        RegionCase{"right half, 2x2", {2, 2, 0, TextureSheet::Mode::Random, 1}, {0.5f, 0, 1, 1}, {0.5f, 0, 0.75f, 0.5f}},
        RegionCase{"lower quarter, 4x2",
                   {4, 2, 0, TextureSheet::Mode::Random, 1},
                   {0.25f, 0.5f, 0.75f, 1},
                   {0.25f, 0.5f, 0.375f, 0.75f}},
        RegionCase{"no sheet", {1, 1, 0, TextureSheet::Mode::Random, 1}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace engine::test
