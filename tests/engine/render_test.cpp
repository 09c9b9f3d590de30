// Render data: camera rays, mesh builders, particles, trails, animation and
// the frame handed to backends.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/animator.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/mesh.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/render_frame.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// Solves origin.y + t * direction.y = 0 for t: from 10 above the ground with direction.y -1, t is
// 10. The ray must not run level with the ground, or the division is by zero; the rays cast here
// come from a camera looking straight down.
glm::vec3 GroundHit(const Ray& r) {
  const float t = -r.origin.y / r.direction.y;
  return r.GetPoint(t);
}

struct RayCase {
  const char* name;
  bool ortho;
  glm::vec2 screen;
  glm::vec3 ground;
};

class CameraRayTest : public EngineTest, public ::testing::WithParamInterface<RayCase> {};

// An 800 x 600 screen, the camera 10 above the origin looking straight down
// (screen up is world +z): perspective with a 60 degree vertical field, or
// orthographic with half-height 5.
TEST_P(CameraRayTest, ScreenPointToRayHitsTheGroundWhereThePixelShowsIt) {
  // The size has to be fixed here because both projections take their aspect from it: 800 / 600
  // makes the visible half-width 4/3 of the half-height.
  Screen::SetSize(800, 600);
  GameObject* go = GameObject::Create("Cam");
  go->transform().SetPosition({0, 10, 0});
  go->transform().SetEulerAngles({90, 0, 0});
  Camera* cam = go->AddComponent<Camera>();
  cam->orthographic = GetParam().ortho;
  cam->orthographicSize = 5;
  cam->fieldOfView = 60;
  const Ray ray = cam->ScreenPointToRay(GetParam().screen);
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  const glm::vec3 hit = GroundHit(ray);
  EXPECT_NEAR(hit.x, GetParam().ground.x, 1e-3);
  EXPECT_NEAR(hit.z, GetParam().ground.z, 1e-3);
  // The way back must undo the ray. z is the depth along the view axis, not the distance along the
  // ray, so it is 10 in each case, even for PerspTop, whose ray is about 11.55 long.
  const glm::vec3 back = cam->WorldToScreenPoint(GetParam().ground);
  EXPECT_NEAR(back.x, GetParam().screen.x, 1e-2);
  EXPECT_NEAR(back.y, GetParam().screen.y, 1e-2);
  EXPECT_NEAR(back.z, 10, 1e-3);
}

constexpr float kHalf = 5.7735027f;  // 10 * tan(30 degrees)

// Expected points scale with the pixel's offset from the centre. (200, 450) lies half the
// half-width left and half the half-height up, so x is -(5.77 * 4/3) / 2 = -3.85 and z is 5.77 / 2
// = 2.89. In the orthographic cases the half-height is 5 whatever the camera's height.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraRayTest,
    ::testing::Values(RayCase{"PerspCentre", false, {400, 300}, {0, 0, 0}},
                      RayCase{"PerspTop", false, {400, 600}, {0, 0, kHalf}},
                      RayCase{"PerspBottomRight", false, {800, 0}, {kHalf * 4 / 3, 0, -kHalf}},
                      RayCase{"PerspQuarter", false, {200, 450}, {-kHalf * 2 / 3, 0, kHalf / 2}},
                      RayCase{"OrthoCentre", true, {400, 300}, {0, 0, 0}},
                      RayCase{"OrthoTop", true, {400, 600}, {0, 0, 5}},
                      RayCase{"OrthoLeft", true, {0, 300}, {-5.0f * 4 / 3, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, CameraPixelSizeFollowsScreenAndViewport) {
  Screen::SetSize(1280, 720);
  Camera* cam = GameObject::Create("Cam")->AddComponent<Camera>();
  EXPECT_EQ(cam->pixelWidth(), 1280);
  EXPECT_EQ(cam->pixelHeight(), 720);
  // The rect is in fractions of the target: width 0.5 * 1280 = 640, height 0.5 * 720 = 360, and
  // the left edge also falls at pixel 640.
  cam->rect = Rect{0.5f, 0, 0.5f, 0.5f};
  EXPECT_EQ(cam->pixelWidth(), 640);
  EXPECT_EQ(cam->pixelHeight(), 360);
  EXPECT_FLOAT_EQ(cam->pixelRect().x, 640);
  EXPECT_EQ(Camera::main(), cam);
  // From here the texture replaces the screen as the source of the pixel size, so the aspect
  // becomes 256 / 128 = 2 although the screen is still 1280 x 720.
  cam->targetTexture = RenderTexture::Create(256, 128);
  cam->rect = Rect{0, 0, 1, 1};
  EXPECT_EQ(cam->pixelWidth(), 256);
  EXPECT_EQ(cam->pixelHeight(), 128);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  // A camera drawing into a texture is never the screen's main camera.
  EXPECT_EQ(Camera::main(), nullptr);
}

// Every triangle of a built shape faces away from the shape's centre, its
// stored normal agrees with its winding, and the arrays line up.
void ExpectOutward(const Mesh& m, const glm::vec3& center, size_t triangles) {
  // The loop below indexes the arrays, so an invalid mesh has to end the helper here. ASSERT
  // leaves only this function; the calling test goes on to its next shape.
  ASSERT_TRUE(m.IsValid());
  EXPECT_EQ(m.triangleCount(), triangles);
  for (size_t t = 0; t < m.triangleCount(); ++t) {
    const glm::vec3 a = m.positions[m.indices[t * 3]], b = m.positions[m.indices[t * 3 + 1]],
                    c = m.positions[m.indices[t * 3 + 2]];
    // The operand order sets the convention: c - a comes before b - a, the reverse of the usual
    // right-handed normal. Swapping them would turn every expected direction around.
    const glm::vec3 winding = glm::normalize(glm::cross(c - a, b - a));
    const glm::vec3 n = m.normals[m.indices[t * 3]];
    // 0.999 allows about 2.5 degrees, so normals have to be flat per face. Normals smoothed around
    // an 8-sided cylinder would be 22.5 degrees off its sides and fail.
    EXPECT_GT(glm::dot(winding, n), 0.999f) << "triangle " << t;
    // Compares the normal with the direction from the centre to the triangle's centroid. This
    // proves "outward" only for convex shapes with center inside them.
    EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f - center), 0) << "triangle " << t;
  }
}

// The triangle counts follow from the subdivision: a box has 6 * 2 = 12, a cylinder of 8 sides 16
// for the wall and 8 for each cap, a cone 8 + 8, and a sphere of 4 rings by 6 segments 6 at each
// pole ring plus 12 in each of the two middle ones, 36.
TEST(MeshBuilderTest, ShapesAreClosedAndFaceOutward) {
  const glm::vec3 c(1, 2, 3);
  ExpectOutward(*MeshBuilder().AddBox(c, {2, 1, 4}, Color::Gray()).Build(), c, 12);
  ExpectOutward(*MeshBuilder().AddCylinder(c, 0.5f, 2, 8, Color::Gray()).Build(), c, 32);
  // The cone is placed by its base: lowering it by 1 with height 2 puts c halfway up the axis,
  // inside the shape, as ExpectOutward needs.
  ExpectOutward(*MeshBuilder().AddCone(c - glm::vec3(0, 1, 0), 0.5f, 2, 8, Color::Gray()).Build(), c, 16);
  ExpectOutward(*MeshBuilder().AddSphere(c, 1, 4, 6, Color::Gray()).Build(), c, 36);
  ExpectOutward(*MeshBuilder().AddCylinderBetween({0, 0, 0}, {2, 0, 0}, 0.2f, 6, Color::Gray()).Build(), {1, 0, 0}, 24);
  // A mirroring transform keeps the outside outside.
  auto mirrored = MeshBuilder().SetTransform({5, 0, 0}, glm::quat(1, 0, 0, 0), {-1, 1, 1}).AddBox(c, {1, 1, 1}, Color::Red()).Build();
  // The centre moves to x = 5 - 1 = 4. A negative scale on one axis reverses the winding, so the
  // builder has to reverse the index order as well for this to hold.
  ExpectOutward(*mirrored, {4, 2, 3}, 12);
  // AddBox takes a centre and full edge lengths, so a size of (2, 4, 6) gives bounds of plus and
  // minus (1, 2, 3).
  auto mesh = MeshBuilder().AddBox({0, 0, 0}, {2, 4, 6}, Color::Red()).Build("hull");
  EXPECT_EQ(mesh->name, "hull");
  EXPECT_EQ(mesh->bounds().min, glm::vec3(-1, -2, -3));
  EXPECT_EQ(mesh->bounds().max, glm::vec3(1, 2, 3));
  EXPECT_EQ(mesh->colors[0], Color::Red());
}

TEST(MeshBuilderTest, QuadXZFacesUpAndTriangleKeepsItsWinding) {
  auto quad = MeshBuilder().AddQuadXZ({0, 0, 0}, 2, 2, Color::Black()).Build();
  for (const glm::vec3& n : quad->normals) EXPECT_NEAR(n.y, 1, 1e-6);
  auto tri = MeshBuilder().AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Color::White()).Build();
  // Counter-clockwise as seen from -z (the viewer in front of it): faces -z.
  EXPECT_NEAR(tri->normals[0].z, -1, 1e-6);
}

class ParticleTest : public EngineTest {
 protected:
  // The fixed seed makes random draws, such as a lifetime picked from a MinMax range, repeat from
  // run to run.
  void SetUp() override {
    EngineTest::SetUp();
    Random::InitState(7);
  }
  ParticleSystem* Make() {
    GameObject* go = GameObject::Create("FX");
    // The object stays inactive while a test fills in the fields. Activation is what starts a
    // system that plays on awake, so each test calls SetActive(true) itself once rates, bursts and
    // playOnAwake are set.
    go->SetActive(false);
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    return ps;
  }
};

TEST_F(ParticleTest, AddingASystemAddsItsRenderer) {
  ParticleSystem* ps = Make();
  EXPECT_NE(ps->gameObject().GetComponent<ParticleSystemRenderer>(), nullptr);
}

TEST_F(ParticleTest, RateEmitsSteadilyAndLifetimeBoundsTheCount) {
  ParticleSystem* ps = Make();
  ps->rateOverTime = 10;
  ps->startLifetime = 1;
  ps->gameObject().SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  // 10 per second for 0.5 s gives 5. Later the count settles at rate * lifetime = 10, as births
  // and deaths balance; the tolerance of 1 covers a particle falling on either side of a step.
  Frames(5, 0.1);  // 0.5 s
  EXPECT_NEAR(ps->particleCount(), 5, 1);
  Frames(20, 0.1);  // 2.5 s: steady state
  EXPECT_NEAR(ps->particleCount(), 10, 1);
  EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticleTest, OneShotBurstEndsStopped) {
  ParticleSystem* ps = Make();
  ps->looping = false;
  ps->duration = 1;
  ps->rateOverTime = 0;
  // Each burst is a time in seconds within the cycle and a count. With lifetimes of 0.3 to 0.5 s,
  // both bursts are still whole after three steps, giving 20 + 5 = 25.
  ps->bursts = {{0, 20}, {0.2f, 5}};
  ps->startLifetime = MinMax(0.3f, 0.5f);
  ps->gameObject().SetActive(true);
  EXPECT_EQ(ps->particleCount(), 0);  // the first burst waits for the first step
  Frames(1, 0.1);
  EXPECT_EQ(ps->particleCount(), 20);
  Frames(2, 0.1);
  EXPECT_EQ(ps->particleCount(), 25);
  Frames(6, 0.1);  // 0.9 s: every particle has died, the cycle has not ended
  EXPECT_EQ(ps->particleCount(), 0);
  // Playing follows the cycle, not the count: with a duration of 1 the system still plays at 0.9 s
  // with no particle left. Only at 1.1 s are both the cycle and the particles over.
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isStopped());
  Frames(2, 0.1);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, StopLetsParticlesFinishThenIsStopped) {
  ParticleSystem* ps = Make();
  ps->rateOverTime = 50;
  ps->startLifetime = 0.5f;
  ps->gameObject().SetActive(true);
  Frames(5, 0.1);
  ps->Stop();
  // Stop ends emission at once, but the system counts as stopped only when its last particle is
  // gone. The 0.6 s that follow outlast the 0.5 s lifetime, so none can remain.
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isStopped());
  EXPECT_GT(ps->particleCount(), 0);
  Frames(6, 0.1);
  EXPECT_TRUE(ps->isStopped());
  ps->Play();
  EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticleTest, GravityAndWorldSpace) {
  ParticleSystem* ps = Make();
  ps->shape = ParticleShape::Point;
  ps->rateOverTime = 0;
  ps->startSpeed = 0;
  ps->gravityModifier = 1;
  ps->startLifetime = 10;
  ps->simulationSpace = SimulationSpace::World;
  ps->playOnAwake = false;
  ps->gameObject().SetActive(true);
  ps->gameObject().transform().SetPosition({3, 0, 0});
  // Emitted while the object is at x = 3, before the move to 100. In world space the particle must
  // keep that 3; in local space it would have been carried along.
  ps->Emit(1);
  ps->gameObject().transform().SetPosition({100, 0, 0});  // world particles stay
  for (int i = 0; i < 100; ++i) ps->Simulate(0.01f);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3);
  // After 100 steps the sum is -9.81 * 0.0001 * 5050 = -4.954, which needs velocity to be updated
  // before position. The other order gives -4.856 and falls outside the tolerance.
  EXPECT_NEAR(p.position.y, -4.95f, 0.01);  // Euler steps of 0.01 s
  EXPECT_NEAR(ps->WorldPosition(p).x, 3, 1e-5);
}

TEST_F(ParticleTest, SizeAndColourOverLifeAndTheBufferCap) {
  ParticleSystem* ps = Make();
  ps->maxParticles = 8;
  ps->playOnAwake = false;
  ps->startLifetime = 1;
  ps->startSize = 2;
  ps->sizeOverLifetimeStart = 1;
  ps->sizeOverLifetimeEnd = 0;
  ps->colorOverLifetimeEnd = Color::White().WithAlpha(0);
  ps->gameObject().SetActive(true);
  // Asking for more than maxParticles is no error: 8 of the 20 are made and the rest dropped.
  ps->Emit(20);
  EXPECT_EQ(ps->particleCount(), 8);
  ps->Simulate(0.25f);
  // A quarter of the 1 s life has passed, so the size factor is 0.75 and the size 2 * 0.75 = 1.5.
  // Alpha fades from 1 to 0 in the same way.
  EXPECT_NEAR(ps->particles()[0].size, 1.5f, 1e-5);
  EXPECT_NEAR(ps->particles()[0].color.a, 0.75f, 1e-5);
  // Deactivating discards the live particles instead of letting them finish, unlike Stop.
  ps->gameObject().SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, PlayAndStopReachChildSystems) {
  ParticleSystem* parent = Make();
  parent->playOnAwake = false;
  // The parent is still inactive, so the child does not start before its own playOnAwake is
  // cleared. Its later playing state can then come only from the parent's Play.
  GameObject* child = GameObject::Create("Sub", &parent->transform());
  ParticleSystem* sub = child->AddComponent<ParticleSystem>();
  sub->playOnAwake = false;
  parent->gameObject().SetActive(true);
  parent->Play();
  EXPECT_TRUE(sub->isPlaying());
  parent->Stop();
  EXPECT_FALSE(sub->isEmitting());
}

TEST_F(EngineTest, TrailKeepsRecentPointsAndClears) {
  GameObject* go = GameObject::Create("Tracer");
  TrailRenderer* trail = go->AddComponent<TrailRenderer>();
  trail->time = 0.2f;
  trail->minVertexDistance = 0.1f;
  // Each move of 1 is well over minVertexDistance, so every frame lays a point. At the end the
  // ages are 0, 0.05, 0.1, 0.15 and 0.2 s; the last sits right on the limit, hence 4 or 5 points.
  for (int i = 0; i < 10; ++i) {
    go->transform().SetPosition({static_cast<float>(i), 0, 0});
    engine->Frame(0.05);
  }
  // Points laid at 0.05 s apart; those older than 0.2 s are gone.
  EXPECT_LE(trail->positionCount(), 5);
  EXPECT_GE(trail->positionCount(), 4);
  EXPECT_FLOAT_EQ(trail->GetPosition(trail->positionCount() - 1).x, 9);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  go->transform().SetPosition({20, 0, 0});
  engine->Frame(0.05);
  // The jump from 9 to 20 must not be joined to the points from before Clear, so the trail
  // restarts with the new position alone.
  EXPECT_EQ(trail->positionCount(), 1);
  EXPECT_FLOAT_EQ(trail->GetPosition(0).x, 20);
}

class AnimatorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto controller = std::make_shared<AnimatorController>(2);
    auto run = std::make_shared<AnimationClip>();
    run->name = "guard_run";
    run->length = 1;
    run->loop = true;
    // Track paths are relative to the Animator's object, so they must match the names of the
    // children made below. Keys are in seconds, and the leg's pitch is 80 * time, which gives the
    // angles the tests expect.
    run->tracks.push_back({"Body/Leg", AnimatedProperty::LocalEulerAngles, {{0, {0, 0, 0}}, {1, {80, 0, 0}}}});
    auto death = std::make_shared<AnimationClip>();
    death->name = "death1";
    death->length = 0.5f;
    death->loop = false;
    death->tracks.push_back({"Body", AnimatedProperty::LocalPosition, {{0, {0, 1, 0}}, {0.5f, {0, 0, 0}}}});
    auto wave = std::make_shared<AnimationClip>();
    wave->name = "wave";
    wave->length = 1;
    wave->tracks.push_back({"Body/Leg", AnimatedProperty::LocalEulerAngles, {{0, {0, 0, 10}}, {1, {0, 0, 10}}}});
    controller->Add(run);
    controller->Add(death);
    controller->Add(wave);
    soldier = GameObject::Create("Soldier");
    body = GameObject::Create("Body", &soldier->transform());
    leg = GameObject::Create("Leg", &body->transform());
    animator = soldier->AddComponent<Animator>();
    animator->controller = controller;
  }
  GameObject* soldier = nullptr;
  GameObject* body = nullptr;
  GameObject* leg = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, PlaysFromANormalisedTimeAndLoops) {
  animator->Play("guard_run", 0, 0.5f);
  // Play poses the parts at once, before any frame runs: half of 80 is 40.
  EXPECT_NEAR(leg->transform().localEulerAngles().x, 40, 1e-3);
  engine->Frame(0.25);
  EXPECT_NEAR(leg->transform().localEulerAngles().x, 60, 1e-3);
  engine->Frame(0.3);  // 1.05 cycles: wraps
  EXPECT_NEAR(leg->transform().localEulerAngles().x, 4, 1e-2);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("guard_run"));
  // The state's time keeps counting whole cycles, while the pose uses only the fraction: 0.05 * 80
  // = 4.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.05f, 1e-4);
  // Playing the same state again without a time does not restart it.
  animator->Play("guard_run");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.05f, 1e-4);
}

TEST_F(AnimatorTest, NonLoopingHoldsTheLastPoseAndLayersOverride) {
  animator->Play("death1", 0, 0);
  EXPECT_NEAR(body->transform().localPosition().y, 1, 1e-5);
  // 0.9 s is past the 0.5 s clip, so the pose must stay at the last key, y = 0, rather than wrap
  // to y = 1.
  Frames(3, 0.3);
  EXPECT_NEAR(body->transform().localPosition().y, 0, 1e-5);
  animator->Play("guard_run", 0, 0.25f);
  // Layer 1 writes the same property as layer 0 and wins outright: the run alone would give x =
  // 20, but the wave's (0, 0, 10) replaces all three angles.
  animator->Play("wave", 1, 0);
  EXPECT_NEAR(leg->transform().localEulerAngles().z, 10, 1e-3);
  EXPECT_NEAR(leg->transform().localEulerAngles().x, 0, 1e-3);
  LogCapture log;
  animator->Play("fly", 0, 0);
  animator->Play("guard_run", 5, 0);
  // An unknown state name and a layer beyond the controller's two each cost one warning and leave
  // the current state as it was.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("guard_run"));
}

TEST_F(AnimatorTest, CopiesAnimateTheirOwnParts) {
  animator->Play("guard_run", 0, 0.5f);
  GameObject* copy = GameObject::Instantiate(*soldier);
  Animator* a = copy->GetComponent<Animator>();
  a->Play("guard_run", 0, 0.25f);
  // The copy must resolve its track paths under its own root. Were it still bound to the
  // original's leg, that one would read 20 instead of 40.
  Transform* copyLeg = copy->transform().Find("Body/Leg");
  EXPECT_NEAR(copyLeg->localEulerAngles().x, 20, 1e-3);
  EXPECT_NEAR(leg->transform().localEulerAngles().x, 40, 1e-3);
}

TEST_F(EngineTest, RenderFrameListsWhatIsShown) {
  Screen::SetSize(640, 480);
  auto mesh = MeshBuilder().AddBox({0, 0, 0}, {1, 1, 1}, Color::Gray()).Build();
  GameObject* shown = GameObject::Create("Shown");
  shown->SetLayer(9);
  shown->AddComponent<MeshRenderer>()->mesh = mesh;
  GameObject* hidden = GameObject::Create("Hidden");
  hidden->AddComponent<MeshRenderer>()->mesh = mesh;
  hidden->GetComponent<MeshRenderer>()->SetEnabled(false);
  GameObject* inactive = GameObject::Create("Inactive");
  inactive->AddComponent<MeshRenderer>()->mesh = mesh;
  inactive->SetActive(false);
  // Created with the higher depth first, so finding -1 at index 0 shows that the frame orders
  // cameras by depth and not by creation.
  GameObject::Create("Top")->AddComponent<Camera>()->depth = 5;
  GameObject::Create("Main")->AddComponent<Camera>()->depth = -1;
  GameObject::Create("Sun")->AddComponent<Light>();
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
  // The list is built while a frame runs, so everything has to be in the scene before this call.
  // Disabling a renderer and deactivating its object must both keep it out.
  engine->Frame(1.0 / 30);
  const RenderFrame& f = engine->renderFrame();
  EXPECT_EQ(f.screenWidth, 640);
  ASSERT_EQ(f.meshes.size(), 1u);
  EXPECT_EQ(f.meshes[0].mesh, mesh.get());
  EXPECT_EQ(f.meshes[0].layer, 9);
  ASSERT_EQ(f.cameras.size(), 2u);
  EXPECT_EQ(f.cameras[0].depth, -1);
  EXPECT_EQ(f.lights.size(), 1u);
  ASSERT_EQ(f.strips.size(), 1u);
  EXPECT_EQ(f.strips[0].count, 3u);
  EXPECT_EQ(f.stripPoints.size(), 3u);
}


TEST(AnimationTrackTest, RotationKeysTurnAlongTheShortestArc) {
  AnimationTrack track;
  track.property = AnimatedProperty::LocalRotation;
  Keyframe a, b;
  a.time = 0;
  a.rotation = Euler(-80, 0, 30);  // an arm raised forward, near the singular pitch
  b.time = 1;
  b.rotation = -Euler(-95, 20, 0);  // the same turn written with the other sign
  track.keys = {a, b};
  // q and -q are the same rotation, so the absolute value of the dot product accepts either sign.
  EXPECT_NEAR(std::abs(glm::dot(track.EvaluateRotation(0), a.rotation)), 1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(track.EvaluateRotation(1), b.rotation)), 1.0f, 1e-5f);
  // Halfway is halfway in angle, not a detour the long way round.
  const glm::quat mid = track.EvaluateRotation(0.5f);
  // Negating b takes back the sign flipped above. Without that, glm::angle would report 360
  // degrees minus the real turn.
  const float total = glm::degrees(glm::angle(glm::inverse(a.rotation) * (-b.rotation)));
  const float first = glm::degrees(glm::angle(glm::inverse(a.rotation) * mid));
  EXPECT_NEAR(first, total * 0.5f, 0.5f);
  EXPECT_LT(total, 60.0f);
  EXPECT_NEAR(glm::length(glm::vec4(mid.x, mid.y, mid.z, mid.w)), 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, RotationTracksPoseTheParts) {
  auto controller = std::make_shared<AnimatorController>();
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "combat_shoot";
  clip->length = 2;
  AnimationTrack& track = clip->tracks.emplace_back();
  track.path = "Body/Leg";
  track.property = AnimatedProperty::LocalRotation;
  // a keeps its default rotation, which has to be no turn for the result below to be 45.
  Keyframe a, b;
  a.time = 0;
  b.time = 2;
  b.rotation = Euler(0, 90, 0);
  track.keys = {a, b};
  controller->Add(clip);
  animator->controller = controller;
  // The start is a fraction of the clip while keys are in seconds: 0.5 of 2 s is 1 s, halfway to
  // the key at 2, so 45 of the 90 degrees.
  animator->Play("combat_shoot", 0, 0.5f);
  EXPECT_NEAR(leg->transform().localEulerAngles().y, 45, 1e-3);
}

}  // namespace
}  // namespace engine::test
