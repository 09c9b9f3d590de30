#include "content/models/unit_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "content/models/model_families.h"
#include "content/models/model_kit.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/lod_group.h"
#include "engine/mesh.h"
#include "engine/render_frame.h"
#include "engine/particle_system.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/stat.h"
#include "scene_harness.h"

namespace {

using engine::GameObject;
using game::UID;

// Kinds in one family are held to the same list of parts. Projectile and Shell are kept apart
// because the first must have a tracer and the second must not.
enum class Family { Soldier, Mortar, FieldGun, Vehicle, Turret, Projectile, Shell };

// The order of the tests matters. Numbers up to 14 are soldiers before any name is looked at, and
// the three named projectiles are taken out before the test for 37 and above, so they stay
// projectiles whatever their number. What is left is a turret vehicle if listed, otherwise a plain
// vehicle, so a new turreted kind has to be added to the list.
Family FamilyOf(UID uid) {
  const int v = static_cast<int>(uid);
  if (v <= 14) return Family::Soldier;
  if (uid == UID::U_Mortar) return Family::Mortar;
  if (uid == UID::G_Pak40 || uid == UID::G_Sig33) return Family::FieldGun;
  if (uid == UID::GunProjectile || uid == UID::CannonProjectile || uid == UID::RocketProjectile) {
    return Family::Projectile;
  }
  if (v >= 37) return Family::Shell;
  switch (uid) {
    case UID::U_GreyHound:
    case UID::U_Wolverine:
    case UID::U_Sherman:
    case UID::U_FireFly:
    case UID::U_Pershing:
    case UID::U_Calliope:
    case UID::G_Sdkfz222:
    case UID::G_Puma:
    case UID::G_PanzerIV:
    case UID::G_Panther:
    case UID::G_Tiger:
      return Family::Turret;
    default:
      return Family::Vehicle;
  }
}

// Runs from 1 to 43 inclusive. A kind numbered above 43 is not tested until this bound is raised.
std::vector<UID> AllKinds() {
  std::vector<UID> out;
  for (int v = 1; v <= 43; ++v) out.push_back(static_cast<UID>(v));
  return out;
}

// Google Test makes a new fixture object for each test, so the harness is set up before the test
// body and no test sees another's scene.
class UnitModelsTest : public ::testing::Test {
 protected:
  SceneHarness harness;

  GameObject* Template(const std::string& name) { return engine::Templates::CreateUnregistered(name); }
};

// The object's path from root, for Find.
std::string PathUnder(const GameObject& root, const GameObject& part) {
  // Names are gathered from the part upwards and joined in reverse, leaving the root out. A
  // FirePoint under Turret gives {FirePoint, Turret} and then "Turret/FirePoint"; the root itself
  // gives an empty path.
  std::vector<std::string> names;
  for (const engine::Transform* t = &part.transform(); t && t != &root.transform(); t = t->parent()) {
    names.push_back(t->gameObject().name());
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
  return path;
}

// Checks a part both by pointer and by name. The null check has to come first, since the lines
// after it dereference the part.
void ExpectReachable(const GameObject& root, const GameObject* part, const char* name) {
  ASSERT_NE(part, nullptr) << name;
  EXPECT_TRUE(part->transform().IsChildOf(root.transform())) << name;
  EXPECT_EQ(part->name(), name);
  // Compares addresses, so Find must return this very part and not another object that has the
  // same path.
  EXPECT_EQ(root.transform().Find(PathUnder(root, *part)), &part->transform()) << name;
}

// The state names are the ones the animation test plays; a missing one is reported with the name
// of the figure it belongs to.
void ExpectSoldierAnimator(const engine::Animator* animator, const std::string& what) {
  ASSERT_NE(animator, nullptr) << what;
  ASSERT_NE(animator->controller, nullptr) << what;
  for (const char* state :
       {"guard_run", "combat_idle", "combat_shoot", "combat_throw", "death1", "death2", "death3"}) {
    EXPECT_TRUE(animator->HasState(0, state)) << what << " " << state;
  }
}

TEST_F(UnitModelsTest, EveryKindHasThePartsItsViewNeeds) {
  for (const UID uid : AllKinds()) {
    SCOPED_TRACE(game::ToString(uid));
    GameObject* root = Template(game::ToString(uid));
    const content::ModelParts parts = content::BuildUnitModel(*root, uid);
    ASSERT_FALSE(parts.objs.empty());
    for (const GameObject* o : parts.objs) EXPECT_TRUE(o->transform().IsChildOf(root->transform()));
    std::vector<engine::MeshRenderer*> meshes;
    root->GetComponentsInChildren(meshes, true);
    EXPECT_FALSE(meshes.empty());
    switch (FamilyOf(uid)) {
      case Family::Soldier:
      case Family::Mortar:
        ExpectReachable(*root, parts.shadow, "Shadow");
        // A direct child of the root, not merely somewhere below it; the same holds for the fire
        // point.
        EXPECT_EQ(parts.shadow->transform().parent(), &root->transform());
        ExpectReachable(*root, parts.firePoint, "FirePoint");
        EXPECT_EQ(parts.firePoint->transform().parent(), &root->transform());
        ExpectSoldierAnimator(root->GetComponentInChildren<engine::Animator>(true), "figure");
        EXPECT_NE(root->transform().Find("ToonSoldier/Bip001/Bip001 Pelvis"), nullptr);
        EXPECT_FALSE(parts.ragdoll.empty());
        if (uid == UID::U_Mortar) {
          ASSERT_NE(parts.mortarStop, nullptr);
          ASSERT_NE(parts.mortarMove, nullptr);
          // The mortar carries two forms, and a newly built model must show just the stopped one.
          // The recoil target has to lie inside that form.
          EXPECT_TRUE(parts.mortarStop->activeSelf());
          EXPECT_FALSE(parts.mortarMove->activeSelf());
          ASSERT_NE(parts.recoilTarget, nullptr);
          EXPECT_TRUE(parts.recoilTarget->transform().IsChildOf(parts.mortarStop->transform()));
          EXPECT_NE(parts.recoilInvoker, nullptr);
        }
        break;
      case Family::FieldGun:
        ExpectReachable(*root, parts.firePoint, "FirePoint");
        ASSERT_EQ(parts.crew.size(), 3u);
        // The loop below uses one index for both lists, so unequal sizes must end the test here.
        ASSERT_EQ(parts.crewShadows.size(), parts.crew.size());
        for (size_t i = 0; i < parts.crew.size(); ++i) {
          ExpectSoldierAnimator(parts.crew[i]->GetComponent<engine::Animator>(), parts.crew[i]->name());
          EXPECT_NE(parts.crewShadows[i]->GetComponent<engine::SpriteRenderer>(), nullptr);
          // The crew lives on after the gun is hidden at its death.
          for (const GameObject* o : parts.objs) EXPECT_FALSE(parts.crew[i]->transform().IsChildOf(o->transform()));
        }
        EXPECT_NE(parts.recoilTarget, nullptr);
        EXPECT_NE(parts.recoilInvoker, nullptr);
        break;
      case Family::Turret:
        ASSERT_NE(parts.turret, nullptr);
        ExpectReachable(*root, parts.firePoint, "FirePoint");
        // As a direct child of the turret, the fire point turns with it.
        EXPECT_EQ(parts.firePoint->transform().parent(), &parts.turret->transform());
        EXPECT_EQ(parts.throwObject, parts.turret);
        EXPECT_NE(parts.turret->GetComponent<engine::MeshRenderer>(), nullptr);
        EXPECT_NE(parts.recoilTarget, nullptr);
        break;
      case Family::Vehicle:
        EXPECT_EQ(parts.turret, nullptr);
        ExpectReachable(*root, parts.firePoint, "FirePoint");
        EXPECT_NE(parts.recoilTarget, nullptr);
        EXPECT_NE(parts.recoilInvoker, nullptr);
        break;
      case Family::Projectile:
        ExpectReachable(*root, parts.tracer, "Tracer");
        EXPECT_NE(parts.tracer->GetComponent<engine::TrailRenderer>(), nullptr);
        if (uid == UID::RocketProjectile) {
          ExpectReachable(*root, parts.whiteSmoke, "WhiteSmoke");
          EXPECT_NE(parts.whiteSmoke->GetComponent<engine::ParticleSystem>(), nullptr);
        } else {
          EXPECT_EQ(parts.whiteSmoke, nullptr);
        }
        break;
      case Family::Shell: {
        // Just these two shells trail smoke. For the other shells the pointer must be null, not an
        // object without particles.
        const bool smokes = uid == UID::CannonBallistic || uid == UID::MortarShell;
        if (smokes) {
          ExpectReachable(*root, parts.whiteSmoke, "WhiteSmoke");
          EXPECT_NE(parts.whiteSmoke->GetComponent<engine::ParticleSystem>(), nullptr);
        } else {
          EXPECT_EQ(parts.whiteSmoke, nullptr);
        }
        EXPECT_EQ(parts.tracer, nullptr);
        break;
      }
    }
  }
}

// For these kinds the builder must return no parts and also leave the root without children.
TEST_F(UnitModelsTest, KindsOutsideTheTemplatesBuildNothing) {
  for (const UID uid : {UID::None, UID::Obstacle}) {
    GameObject* root = Template("Nothing");
    const content::ModelParts parts = content::BuildUnitModel(*root, uid);
    EXPECT_TRUE(parts.objs.empty());
    EXPECT_EQ(root->transform().childCount(), 0u);
  }
}

// Ragdolls are chosen by name instead of by kind. The builder returns the pelvis object, which
// must be the same one the path lookup finds.
TEST_F(UnitModelsTest, RagdollsCarryARigidBodyAtThePelvis) {
  for (const char* name : {"G_RagdollA", "G_RagdollB", "U_RagdollA", "U_RagdollB"}) {
    SCOPED_TRACE(name);
    GameObject* root = Template(name);
    GameObject* pelvis = content::BuildRagdollModel(*root, name);
    engine::Transform* found = root->transform().Find("ToonSoldier/Bip001/Bip001 Pelvis");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(&found->gameObject(), pelvis);
    EXPECT_NE(pelvis->GetComponent<engine::Rigidbody>(), nullptr);
    const auto* box = pelvis->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The box holds the whole figure, head to feet.
    EXPECT_GT(box->size.y, 1.2f);
  }
}

// Either sign of the dot product passes, so the decal's forward axis may point up or down; a decal
// standing upright would give 0.
TEST_F(UnitModelsTest, CraterIsASpriteOnTheGround) {
  GameObject* root = Template("BombCrater");
  content::BuildCraterModel(*root);
  engine::Transform* decal = root->transform().Find("SpriteRenderer");
  ASSERT_NE(decal, nullptr);
  const auto* sprite = decal->gameObject().GetComponent<engine::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->sprite, nullptr);
  // Lying flat: the decal's face looks up.
  EXPECT_NEAR(std::abs(glm::dot(decal->forward(), glm::vec3(0, 1, 0))), 1.0f, 1e-4f);
}

// What a soldier's bones look like now, as one list of numbers.
std::vector<float> Pose(const GameObject& figure) {
  // Each transform adds seven numbers, four for rotation and three for position, so three bones
  // give 21. The walk order depends only on the hierarchy, so two lists from the same figure match
  // index by index.
  std::vector<float> out;
  // The cast is needed because the stack also holds the non-const child pointers; nothing is
  // changed through it.
  std::vector<engine::Transform*> stack = {const_cast<engine::Transform*>(&figure.transform())};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    const glm::quat q = t->localRotation();
    const glm::vec3 p = t->localPosition();
    out.insert(out.end(), {q.w, q.x, q.y, q.z, p.x, p.y, p.z});
    for (engine::Transform* c : t->children()) stack.push_back(c);
  }
  return out;
}

// The largest single change in any number, not a sum: {0, 1, 0.5} against {0, 0.75, 0.5} gives
// 0.25. Entries beyond the shorter list are ignored, and an empty list gives 0.
float Difference(const std::vector<float>& a, const std::vector<float>& b) {
  float d = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

// Poses are read straight after Play with no frame in between, so Play itself must put the bones
// in place for the given time.
TEST_F(UnitModelsTest, AnimationsMoveTheLimbs) {
  engine::SceneManager::AddScene("AnimTest", [](engine::Scene&) {});
  harness.Load("AnimTest");
  for (const UID uid : {UID::U_Rifle, UID::G_MG, UID::G_AT, UID::U_Mortar}) {
    SCOPED_TRACE(game::ToString(uid));
    GameObject* root = Template(game::ToString(uid));
    content::BuildUnitModel(*root, uid);
    GameObject* copy = GameObject::Instantiate(*root);
    auto* animator = copy->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    const GameObject& figure = copy->transform().Find("ToonSoldier")->gameObject();
    // Holds the pose at time 1.0 of each state, despite its name. The order is that of the state
    // list, so indices 4, 5 and 6 are the three deaths; changing the list means changing those
    // indices.
    std::vector<std::vector<float>> starts;
    for (const char* state :
         {"guard_run", "combat_idle", "combat_shoot", "combat_throw", "death1", "death2", "death3"}) {
      SCOPED_TRACE(state);
      animator->Play(state, 0, 0.0f);
      const std::vector<float> a = Pose(figure);
      float moved = 0;
      // Several times are sampled and the largest change kept, so a cycle that passes through its
      // starting pose at one of them still counts as moving.
      for (const float t : {0.1f, 0.25f, 0.5f, 0.75f}) {
        animator->Play(state, 0, t);
        moved = std::max(moved, Difference(a, Pose(figure)));
      }
      EXPECT_GT(moved, 0.02f);
      animator->Play(state, 0, 1.0f);
      starts.push_back(Pose(figure));
    }
    // The three deaths end in three different poses.
    EXPECT_GT(Difference(starts[4], starts[5]), 0.05f);
    EXPECT_GT(Difference(starts[5], starts[6]), 0.05f);
    EXPECT_GT(Difference(starts[4], starts[6]), 0.05f);
    // A death is played once and then held.
    animator->Play("death2", 0, 1.0f);
    const std::vector<float> held = Pose(figure);
    animator->Play("death2", 0, 3.0f);
    EXPECT_LT(Difference(held, Pose(figure)), 1e-5f);
    // Equal poses at 1.0 and 3.0 do not prove the clip is held, because a time that wraps would
    // land on the same point twice. The loop flag settles it.
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).loop);
    animator->Play("guard_run", 0, 0.0f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).loop);
  }
}

// Every soldier kind has a far mesh: its parts in one mesh at about a third
// of their triangles, as tall and as wide as the figure.
TEST_F(UnitModelsTest, SoldiersFarAwayAreOneMeshOfAboutAThirdOfTheTriangles) {
  for (int v = 1; v <= 14; ++v) {
    const UID uid = static_cast<UID>(v);
    SCOPED_TRACE(game::ToString(uid));
    GameObject* root = Template(game::ToString(uid));
    content::BuildUnitModel(*root, uid);
    const auto* lod = root->GetComponent<engine::LodGroup>();
    ASSERT_NE(lod, nullptr);
    ASSERT_NE(lod->farMesh, nullptr);
    const std::shared_ptr<engine::Mesh> merged = engine::MergeParts(*root);
    const double ratio = static_cast<double>(lod->farMesh->triangleCount()) / merged->triangleCount();
    EXPECT_GT(lod->partCount(), 10u);
    EXPECT_LT(ratio, 0.45) << lod->farMesh->triangleCount() << " of " << merged->triangleCount();
    EXPECT_GT(ratio, 0.15) << lod->farMesh->triangleCount() << " of " << merged->triangleCount();
    const engine::Bounds& far = lod->farMesh->bounds();
    const engine::Bounds& near = merged->bounds();
    EXPECT_NEAR(far.size().y, near.size().y, 0.15f);
    EXPECT_NEAR(far.size().x, near.size().x, 0.15f);
  }
}

// Walked away from the camera the soldier turns into its far mesh past the
// far distance and back only well inside it; falling (a death) it is drawn
// with its parts whatever the distance.
TEST_F(UnitModelsTest, FarMeshSwitchesWithHysteresisAndNotWhileFalling) {
  engine::SceneManager::AddScene("LodTest", [](engine::Scene&) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
  });
  harness.Load("LodTest");
  GameObject* tmpl = Template("U_Rifle");
  content::BuildUnitModel(*tmpl, UID::U_Rifle);
  GameObject* soldier = GameObject::Instantiate(*tmpl);
  auto* lod = soldier->GetComponent<engine::LodGroup>();
  ASSERT_NE(lod, nullptr);
  auto* animator = soldier->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  animator->Play("combat_idle", 0, 0.0f);
  const auto meshesDrawn = [] {
    const engine::RenderFrame& frame = engine::Engine::Current().BuildRenderFrame();
    return frame.meshes.size();
  };
  const float d = lod->farDistance;
  struct Step {
    float z;
    bool far;
  };
  const Step walk[] = {{d * 0.5f, false}, {d * 1.05f, true}, {d * 0.95f, true}, {d * 0.9f, true},
                       {d * 0.8f, false}, {d * 0.95f, false}, {d * 1.2f, true}};
  size_t nearMeshes = 0;
  for (const Step& step : walk) {
    soldier->transform().SetPosition({0, 0, step.z});
    harness.Frames(1);
    EXPECT_EQ(lod->showingFar(), step.far) << "at " << step.z;
    const size_t n = meshesDrawn();
    if (step.far) {
      EXPECT_EQ(n, 1u) << "one draw item at " << step.z;
    } else {
      nearMeshes = n;
      EXPECT_GT(n, 10u) << "the parts at " << step.z;
    }
  }
  EXPECT_GT(nearMeshes, 10u);
  animator->Play("death1", 0, 0.0f);
  harness.Frames(1);
  EXPECT_FALSE(lod->showingFar());
  EXPECT_GT(meshesDrawn(), 10u);
}

TEST_F(UnitModelsTest, MachineGunTeamAnimatesBothMen) {
  engine::SceneManager::AddScene("AnimTest", [](engine::Scene&) {});
  harness.Load("AnimTest");
  GameObject* root = Template("U_MG");
  content::BuildUnitModel(*root, UID::U_MG);
  GameObject* copy = GameObject::Instantiate(*root);
  auto* animator = copy->GetComponentInChildren<engine::Animator>();
  // The second man is a separate figure beside ToonSoldier, yet the single animator fetched above
  // must move his bones too.
  const GameObject& helper = copy->transform().Find("Assistant")->gameObject();
  animator->Play("guard_run", 0, 0.0f);
  const std::vector<float> a = Pose(helper);
  animator->Play("guard_run", 0, 0.5f);
  EXPECT_GT(Difference(a, Pose(helper)), 0.01f);
}

// The extent of what the model's parts draw, in the root's frame; with a
// ceiling, only what is lower than that (the running gear a vehicle stands
// on, without the guns that reach out above it).
engine::Bounds Footprint(const GameObject& root, const content::ModelParts& parts, float ceiling = 1e9f) {
  // Starts inside out so that the first point sets both corners. If no point is counted it stays
  // that way, and the width comes out hugely negative.
  engine::Bounds b{glm::vec3(1e9f), glm::vec3(-1e9f)};
  for (const GameObject* o : parts.objs) {
    std::vector<engine::MeshRenderer*> meshes;
    o->GetComponentsInChildren(meshes, false);
    for (const engine::MeshRenderer* m : meshes) {
      for (const glm::vec3& p : m->mesh->positions) {
        // Goes through world space into the root's frame, so the result does not depend on where
        // the root stands.
        const glm::vec3 q = root.transform().InverseTransformPoint(m->transform().TransformPoint(p));
        // Works on single vertices: a triangle that crosses the ceiling still counts with its
        // lower corners.
        if (q.y > ceiling) continue;
        b.min = glm::min(b.min, q);
        b.max = glm::max(b.max, q);
      }
    }
  }
  return b;
}

// Kinds without a positive width are skipped. For a width of 2.0, a vehicle may measure 1.76 to
// 2.24 across and a soldier 1.4 to 2.6.
TEST_F(UnitModelsTest, FootprintFollowsTheBalanceWidth) {
  for (const UID uid : AllKinds()) {
    const float width = content::models::KindWidth(uid);
    if (width <= 0) continue;
    SCOPED_TRACE(game::ToString(uid));
    GameObject* root = Template(game::ToString(uid));
    const content::ModelParts parts = content::BuildUnitModel(*root, uid);
    const engine::Bounds b = Footprint(*root, parts);
    const float across = b.max.x - b.min.x;
    const float along = b.max.z - b.min.z;
    // Soldiers hold their arms and weapons out a little beyond the body.
    const float tolerance = FamilyOf(uid) == Family::Soldier || FamilyOf(uid) == Family::Mortar ? 0.3f : 0.12f;
    EXPECT_NEAR(across, width, width * tolerance);
    // Vehicles are longer than wide, but not by much: the simulation's body
    // is a square, and vehicles queue nose to tail.
    if (FamilyOf(uid) == Family::Vehicle || FamilyOf(uid) == Family::Turret) {
      // Length is taken from vertices no higher than 0.3, so a long barrel does not count. With a
      // width of 2.0 it must lie between 2.0 and 2.9, with its middle within 0.2 of the origin.
      const engine::Bounds ground = Footprint(*root, parts, 0.3f);
      const float length = ground.max.z - ground.min.z;
      EXPECT_GE(length, width);
      EXPECT_LE(length, width * 1.45f);
      EXPECT_NEAR((ground.max.z + ground.min.z) * 0.5f, 0.0f, width * 0.1f);
      EXPECT_GT(along, length * 0.99f);
    }
    // Centred on the unit's position, where the simulation's square is.
    EXPECT_NEAR((b.max.x + b.min.x) * 0.5f, 0.0f, width * 0.15f);
  }
}

// What runs on the ground under a vehicle's body, read off its hull mesh:
// the wheels on its right side (their steel hubs, in groups along z), where
// the rearmost tyre is, and the extent of its track belts.
struct RunningGear {
  int wheelsPerSide = 0;
  float wheelsBack = 1e9f;  // rearmost tyre
  bool tracks = false;
  float tracksFront = -1e9f;  // foremost belt
};

RunningGear RunningGearOf(const GameObject& body, float width) {
  RunningGear g;
  const auto* renderer = body.GetComponent<engine::MeshRenderer>();
  if (!renderer || !renderer->mesh) return g;
  const engine::Mesh& m = *renderer->mesh;
  std::vector<float> hubs;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const glm::vec3& p = m.positions[i];
    if (p.x <= width * 0.3f) continue;
    if (m.colors[i] == content::models::colors::kSteel) hubs.push_back(p.z);
    if (m.colors[i] == content::models::colors::kRubber) g.wheelsBack = std::min(g.wheelsBack, p.z);
    if (m.colors[i] == content::models::colors::kTrack) {
      g.tracks = true;
      g.tracksFront = std::max(g.tracksFront, p.z);
    }
  }
  std::sort(hubs.begin(), hubs.end());
  for (size_t i = 0; i < hubs.size(); ++i) {
    if (i == 0 || hubs[i] - hubs[i - 1] > 0.15f) ++g.wheelsPerSide;
  }
  return g;
}

// The wheeled kinds read by their wheels: the Puma on eight, the Greyhound
// on six, and the half-tracks on a pair of wheels in front of track runs.
TEST_F(UnitModelsTest, WheeledKindsStandOnTheirOwnRunningGear) {
  const struct {
    UID uid;
    int wheelsPerSide;
    bool tracks;
  } cases[] = {{UID::U_Jeep, 2, false},      {UID::U_GreyHound, 3, false}, {UID::G_Sdkfz222, 2, false},
               {UID::G_Puma, 4, false},      {UID::U_HalfTrack, 1, true},  {UID::G_Hanomag, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(game::ToString(c.uid));
    GameObject* root = Template(game::ToString(c.uid));
    const content::ModelParts parts = content::BuildUnitModel(*root, c.uid);
    engine::Transform* body = root->transform().Find("Body");
    ASSERT_NE(body, nullptr);
    const RunningGear g = RunningGearOf(body->gameObject(), content::models::KindWidth(c.uid));
    EXPECT_EQ(g.wheelsPerSide, c.wheelsPerSide);
    EXPECT_EQ(g.tracks, c.tracks);
    if (c.tracks) {
      // The tracks carry the back of the vehicle, the wheels only its nose.
      EXPECT_LT(g.tracksFront, g.wheelsBack);
      EXPECT_GT(g.tracksFront, -0.2f);
    }
  }
}

// What the battle camera sees of a vehicle: its hull's extents (the body's
// own mesh, without crews), the highest point of hull or turret, the
// turret's width, and how far the muzzle reaches ahead of the hull.
struct Silhouette {
  float length = 0, width = 0, top = 0, turretWidth = 0, gunAhead = 0;
};

engine::Bounds BoundsIn(const GameObject& root, const GameObject& part) {
  engine::Bounds b{glm::vec3(1e9f), glm::vec3(-1e9f)};
  const auto* r = part.GetComponent<engine::MeshRenderer>();
  if (!r || !r->mesh) return b;
  for (const glm::vec3& p : r->mesh->positions) {
    const glm::vec3 q = root.transform().InverseTransformPoint(part.transform().TransformPoint(p));
    b.min = glm::min(b.min, q);
    b.max = glm::max(b.max, q);
  }
  return b;
}

Silhouette SilhouetteOf(const GameObject& root, const content::ModelParts& parts) {
  Silhouette s;
  const engine::Transform* body = root.transform().Find("Body");
  if (!body) return s;
  const engine::Bounds hull = BoundsIn(root, body->gameObject());
  s.length = hull.max.z - hull.min.z;
  s.width = hull.max.x - hull.min.x;
  s.top = hull.max.y;
  float front = hull.max.z;
  if (parts.turret) {
    const engine::Bounds turret = BoundsIn(root, *parts.turret);
    s.top = std::max(s.top, turret.max.y);
    s.turretWidth = turret.max.x - turret.min.x;
  }
  if (parts.firePoint) {
    // The hull's nose without the gun, for a gun fixed in the hull: the
    // foremost point below the muzzle's height less a little.
    const glm::vec3 muzzle = root.transform().InverseTransformPoint(parts.firePoint->transform().position());
    if (!parts.turret) {
      front = -1e9f;
      const auto* r = body->gameObject().GetComponent<engine::MeshRenderer>();
      for (const glm::vec3& p : r->mesh->positions) {
        const glm::vec3 q = root.transform().InverseTransformPoint(body->TransformPoint(p));
        if (q.y < muzzle.y - 0.15f) front = std::max(front, q.z);
      }
    }
    s.gunAhead = muzzle.z - front;
  }
  return s;
}

// Side by side, the kinds keep the proportions that tell them apart: the
// Tiger a bigger, taller box than the Panzer IV with a far wider turret;
// the Panther's long gun far ahead of its nose; the StuG lower than any
// tank with a turret; the Pershing longer and lower than the Sherman, and
// the Firefly's gun longer than the Sherman's.
TEST_F(UnitModelsTest, KindsKeepTheProportionsThatTellThemApart) {
  std::map<UID, Silhouette> shapes;
  for (const UID uid : {UID::G_PanzerIV, UID::G_Panther, UID::G_Tiger, UID::G_StugIII, UID::U_Sherman,
                        UID::U_FireFly, UID::U_Pershing, UID::U_Wolverine}) {
    GameObject* root = Template(game::ToString(uid));
    shapes[uid] = SilhouetteOf(*root, content::BuildUnitModel(*root, uid));
  }
  const Silhouette &p4 = shapes[UID::G_PanzerIV], &panther = shapes[UID::G_Panther], &tiger = shapes[UID::G_Tiger],
                   &stug = shapes[UID::G_StugIII], &sherman = shapes[UID::U_Sherman],
                   &firefly = shapes[UID::U_FireFly], &pershing = shapes[UID::U_Pershing];
  EXPECT_GT(tiger.width, p4.width * 1.2f);
  EXPECT_GT(tiger.length, p4.length * 1.1f);
  EXPECT_GT(tiger.top, p4.top * 1.2f);
  EXPECT_GT(tiger.turretWidth, p4.turretWidth * 1.4f);
  EXPECT_GT(tiger.turretWidth, panther.turretWidth * 1.4f);
  EXPECT_GT(panther.length, p4.length);
  EXPECT_GT(panther.gunAhead, p4.gunAhead * 1.25f);
  EXPECT_GT(panther.gunAhead, sherman.gunAhead * 2);
  for (const auto& [uid, shape] : shapes) {
    if (uid != UID::G_StugIII) {
      EXPECT_LT(stug.top, shape.top * 0.85f) << game::ToString(uid);
    }
  }
  EXPECT_GT(stug.gunAhead, 0.5f) << "the assault gun's barrel stands out ahead of its hull";
  EXPECT_GT(pershing.length, sherman.length * 1.1f);
  EXPECT_LT(pershing.top, sherman.top * 0.95f);
  EXPECT_GT(firefly.gunAhead, sherman.gunAhead + 0.6f);
}

// Whether a ray from far away along dir through point meets a triangle of
// the mesh (either face).
bool RayHits(const engine::Mesh& m, const glm::vec3& point, const glm::vec3& dir) {
  const glm::vec3 origin = point - dir * 100.0f;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    c = m.positions[m.indices[t + 2]];
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 h = glm::cross(dir, e2);
    const float det = glm::dot(e1, h);
    if (std::fabs(det) < 1e-9f) continue;
    const glm::vec3 s = origin - a;
    const float u = glm::dot(s, h) / det;
    if (u < 0 || u > 1) continue;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(dir, q) / det;
    if (v < 0 || u + v > 1) continue;
    if (glm::dot(e2, q) / det > 0) return true;
  }
  return false;
}

// From the battle camera the vehicles are drawn with their parts thinned on
// a grid (twice as coarse at the cheapest preset); a tank's gun is what
// tells one from another there, so the thinned turret still reaches out to
// the muzzle, and the barrel is still there to be seen along its length:
// looked at from either side and from above at the battle camera's slant,
// rays through the barrel's axis and a little off it meet the thinned mesh.
// The assault and motor guns carry theirs in the hull: there the barrel
// is looked for ahead of the hull's nose.
TEST_F(UnitModelsTest, GunsStillShowOnTheFarMeshes) {
  constexpr float kSlant = 0.5236f;  // 30 degrees above the ground
  for (const UID uid : AllKinds()) {
    const bool hullGun = uid == UID::G_StugIII || uid == UID::U_GMC;
    if ((FamilyOf(uid) != Family::Turret || uid == UID::U_Calliope) && !hullGun) continue;
    SCOPED_TRACE(game::ToString(uid));
    GameObject* root = Template(game::ToString(uid));
    const content::ModelParts parts = content::BuildUnitModel(*root, uid);
    const GameObject* gunPart = hullGun ? &root->transform().Find("Body")->gameObject() : parts.turret;
    ASSERT_NE(gunPart, nullptr);
    const auto* renderer = gunPart->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    const glm::vec3 muzzle = parts.firePoint->transform().localPosition();
    const float from = hullGun ? std::max(muzzle.z * 0.6f, SilhouetteOf(*root, parts).gunAhead * -1 + muzzle.z + 0.1f)
                               : muzzle.z * 0.6f;
    const float to = muzzle.z * 0.92f;
    ASSERT_LT(from, to);
    for (const float cell : {content::kPartFarCell, content::kPartFarCell * engine::LodGroup::kCoarseFactor}) {
      SCOPED_TRACE("cell " + std::to_string(cell));
      const std::shared_ptr<engine::Mesh> far = engine::SimplifyByClustering(*renderer->mesh, cell);
      float reach = -1e9f;
      for (const glm::vec3& p : far->positions) reach = std::max(reach, p.z);
      EXPECT_GT(reach, muzzle.z * 0.85f);
      for (const float side : {-1.0f, 1.0f}) {
        const glm::vec3 dir = -glm::vec3(side * std::cos(kSlant), std::sin(kSlant), 0.0f);
        const glm::vec3 across(-std::sin(kSlant) * side, std::cos(kSlant), 0.0f);
        for (int i = 0; i < 4; ++i) {
          const float z = from + (to - from) * static_cast<float>(i) / 3.0f;
          int hits = 0;
          for (const float off : {-0.015f, 0.0f, 0.015f}) {
            hits += RayHits(*far, glm::vec3(0.0f, muzzle.y, z) + across * off, dir) ? 1 : 0;
          }
          EXPECT_GE(hits, 2) << "side " << side << ", at z " << z << " of a muzzle at " << muzzle.z;
        }
      }
    }
  }
}

// The table stores widths as hundredths of the model's unit, so a KindWidth of 1.5 must match 150.
// Kinds the footprint test skips are compared here as well.
TEST(KindWidth, MatchesTheShippedBalanceTable) {
  std::ifstream in(std::string(BS_ASSET_DIR) + "/Data/balance.bytes", std::ios::binary);
  ASSERT_TRUE(in.good());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The table has to be loaded before Stat::Get is asked for any kind.
  ASSERT_TRUE(game::Stat::LoadData(bytes));
  for (const UID uid : AllKinds()) {
    const game::Props* props = game::Stat::Get(uid);
    ASSERT_NE(props, nullptr) << game::ToString(uid);
    EXPECT_FLOAT_EQ(content::models::KindWidth(uid) * 100.0f, static_cast<float>(props->_width))
        << game::ToString(uid);
  }
}

}  // namespace
