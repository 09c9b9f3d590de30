#include "view/ragdoll_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/templates/unit_templates.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "game/base_unit.h"
#include "game/props.h"
#include "view/dead_object.h"
#include "view/figure_joints.h"
#include "view/my_pool.h"
#include "view/ragdoll_controller.h"
#include "view/res.h"
#include "view/str.h"
#include "view/vehicle_controller.h"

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
  // The view of a vehicle kind from its template, showing a unit.
  VehicleViewBase* Vehicle(game::UID uid, const glm::vec3& at, int32_t id) {
    const engine::GameObject* original = engine::Resources::LoadTemplate("Prefabs/" + game::ToString(uid));
    if (original == nullptr) return nullptr;
    engine::GameObject* copy = MyPool::Instantiate(original);
    auto* view = copy->GetComponent<VehicleViewBase>();
    if (view == nullptr) return nullptr;
    auto props = std::make_unique<game::Props>();
    props->_uid = uid;
    props->_attackType = game::ATTACK_TYPE::C;
    auto unit = std::make_unique<game::BaseUnit>();
    unit->_props = props.get();
    unit->_id = id;
    unit->_state = game::STATE::STOP;
    view->OnInit(unit.get(), d2::Vector(static_cast<int>(at.x * 100), static_cast<int>(at.z * 100)), 9000, 0);
    props_.push_back(std::move(props));
    units_.push_back(std::move(unit));
    return view;
  }
  void Run(float seconds) {
    // The fixed clock sums steps in float: allow for its rounding, or a
    // step of 0.02 s may run two steps and the run outlasts the body.
    const float end = engine::Time::fixedTime() + seconds - 0.001f;
    while (engine::Time::fixedTime() < end) engine_.Frame(0.02);
  }

  engine::LogCapture log_;
  engine::Engine engine_;
  std::vector<std::unique_ptr<game::Props>> props_;
  std::vector<std::unique_ptr<game::BaseUnit>> units_;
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

namespace {

// A thrown body that has come to rest as a fallen one: still, the torso
// flat, the pelvis near the ground.
void ExpectLying(const RagdollBody& body) {
  EXPECT_LT(body.maxSpeed(), 0.3f);
  const glm::vec3 up = body.point(P::NECK) - body.point(P::PELVIS);
  EXPECT_LT(std::fabs(up.y) / glm::length(up), 0.5f);
  EXPECT_LT(body.point(P::PELVIS).y, 0.35f);
}

struct CrewCase {
  game::UID uid;
  size_t crew;  // the figures its model shows
};

TEST_F(RagdollTest, EveryCrewmanAVehicleShowsIsThrownFromHisSeatAndLiesStillWithinHisLife) {
  const CrewCase cases[] = {{game::UID::U_Jeep, 2},     {game::UID::U_HalfTrack, 3}, {game::UID::G_Hanomag, 3},
                            {game::UID::U_Priest, 2},   {game::UID::G_Wespe, 2},     {game::UID::U_GreyHound, 1},
                            {game::UID::G_Sdkfz222, 1}, {game::UID::U_Sherman, 0},   {game::UID::G_Tiger, 0}};
  int32_t id = 1;
  for (const CrewCase& c : cases) {
    SCOPED_TRACE(game::ToString(c.uid));
    VehicleViewBase* view = Vehicle(c.uid, {0, 0, 0}, id++);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->_crewSeats.size(), c.crew);
    std::vector<glm::vec3> seats;
    std::vector<glm::quat> thighs;
    for (const engine::PartRef& ref : view->_crewSeats) {
      engine::GameObject* seat = ref.Resolve(*view);
      ASSERT_NE(seat, nullptr);
      seats.push_back(seat->transform().position());
      thighs.push_back(seat->transform().Find(figure::kJointPaths[figure::kLThigh])->localRotation());
    }
    view->OnDie(game::ATTACK_TYPE::C);
    const std::vector<RagDollController*> thrown = RagDollController::Alive();
    // The whole crew; a vehicle that shows none throws none (a closed tank).
    ASSERT_EQ(thrown.size(), c.crew);
    std::vector<engine::WeakRef<engine::GameObject>> objects;
    std::vector<RagdollBody*> bodies;
    for (size_t i = 0; i < thrown.size(); ++i) {
      // From his own seat, sitting as he sat.
      EXPECT_LT(glm::length(thrown[i]->transform().position() - seats[i]), 1e-3f) << "crewman " << i;
      const engine::Transform* thigh =
          thrown[i]->transform().Find(std::string("ToonSoldier/") + figure::kJointPaths[figure::kLThigh]);
      ASSERT_NE(thigh, nullptr);
      EXPECT_GT(std::fabs(glm::dot(thigh->localRotation(), thighs[i])), 0.9999f) << "crewman " << i;
      objects.emplace_back(&thrown[i]->gameObject());
      bodies.push_back(thrown[i]->GetComponent<RagdollBody>());
      ASSERT_NE(bodies.back(), nullptr);
    }
    for (int k = 0; k < 135; ++k) {
      Run(0.02f);
      for (size_t b = 0; b < bodies.size(); ++b) {
        ASSERT_TRUE(objects[b]) << "crewman " << b << " gone before his three seconds, at step " << k;
        for (int i = 0; i < P::POINTS; ++i) {
          ASSERT_GE(bodies[b]->point(i).y, bodies[b]->radius(i) - 0.02f) << "crewman " << b << " point " << i << " step " << k;
        }
      }
    }
    for (size_t b = 0; b < bodies.size(); ++b) {
      SCOPED_TRACE("crewman " + std::to_string(b));
      ExpectLying(*bodies[b]);
    }
    // A crew lands apart, not in one heap.
    for (size_t a = 0; a < bodies.size(); ++a) {
      for (size_t b = a + 1; b < bodies.size(); ++b) {
        EXPECT_GT(glm::length(bodies[a]->point(P::PELVIS) - bodies[b]->point(P::PELVIS)), 0.3f);
      }
    }
    Run(0.5f);
    for (size_t b = 0; b < objects.size(); ++b) EXPECT_FALSE(objects[b]) << "crewman " << b << " after his life";
    EXPECT_TRUE(RagDollController::Alive().empty());
    view->OnDestroyUnit();
  }
}

float ArmAngle(const RagdollBody& body, bool left) {
  const glm::vec3 upper = body.point(left ? P::L_ELBOW : P::R_ELBOW) - body.point(left ? P::L_SHOULDER : P::R_SHOULDER);
  return Angle(upper, body.shoulderAxis(left));
}

TEST_F(RagdollTest, ShouldersStayInTheirConeAndElbowsBendOneWayThroughTheWholeFall) {
  for (const char* name : {Str::G_RagdollA, Str::G_RagdollB, Str::U_RagdollA, Str::U_RagdollB}) {
    for (int32_t id = 1; id <= 8; ++id) {
      SCOPED_TRACE(std::string(name) + " id " + std::to_string(id));
      RagdollBody* body = Throw(name, static_cast<float>(id) * 3.0f, id);
      ASSERT_NE(body, nullptr);
      for (int k = 0; k < 140; ++k) {
        Run(0.02f);
        if (!body->ready()) continue;
        for (const bool left : {true, false}) {
          ASSERT_LT(ArmAngle(*body, left), RagdollBody::SHOULDER_CONE + 4.0f) << "left " << left << " step " << k;
          // The elbow stays on the back of the arm.
          ASSERT_GT(body->elbowBend(left), -0.02f) << "left " << left << " step " << k;
        }
      }
      Run(0.5f);
    }
  }
}

// No point of the body inside the box: every point at least nearly its
// radius off the box's surface.
float Inside(const RagdollBody& body, const engine::GameObject& box, const RagdollObstacle& o) {
  float worst = -1e9f;
  for (int i = 0; i < P::POINTS; ++i) {
    const glm::vec3 q = box.transform().InverseTransformPoint(body.point(i));
    const glm::vec3 half = o.size * 0.5f, d = glm::abs(q - o.center) - half;
    // Signed distance to the box in its own space; the box is not scaled
    // unevenly here, so one scale turns it into world units.
    const float outside = glm::length(glm::max(d, glm::vec3(0))) + std::min(std::max(d.x, std::max(d.y, d.z)), 0.0f);
    const float scale = box.transform().lossyScale().x;
    worst = std::max(worst, body.radius(i) - outside * scale);
  }
  return worst;
}

TEST_F(RagdollTest, ABodyFallsOnOrAgainstAVehiclesBoxAndNeverInsideIt) {
  struct Case {
    float yaw, scale;
    float dropX;   // where the body falls from, across the box
    float drive;   // the box's speed along x toward the body (m/s)
    bool onTop;    // it comes to rest on the box
  } cases[] = {{0, 1, 0, 0, true},     {30, 1, 0.4f, 0, true}, {0, 1.5f, -0.3f, 0, true},
               {0, 1, 1.25f, 0, false}, {75, 1, -2.3f, 0, false}, {0, 1, 3.0f, 1.2f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("yaw " + std::to_string(c.yaw) + " scale " + std::to_string(c.scale) + " drop " +
                 std::to_string(c.dropX) + " drive " + std::to_string(c.drive));
    engine::GameObject* box = engine::GameObject::Create("Hull");
    box->transform().SetEulerAngles({0, c.yaw, 0});
    box->transform().SetLocalScale(glm::vec3(c.scale));
    auto* obstacle = box->AddComponent<RagdollObstacle>();
    obstacle->center = {0, 0.5f, 0};
    obstacle->size = {2.4f, 1.0f, 3.0f};
    // Let go without a throw: the body falls from where it stands.
    const float top = c.drive > 0 ? 0.0f : c.scale;
    engine::GameObject* copy = engine::GameObject::Instantiate(*Res::GetTemplate(Str::U_RagdollA),
                                                               {c.dropX, top + 0.3f, 0}, engine::Euler({0, 20, 0}));
    copy->GetComponent<RagDollController>()->_initTime = engine::Time::fixedTime();
    RagdollBody* body = copy->GetComponent<RagdollBody>();
    body->Throw();
    for (int k = 0; k < 135; ++k) {
      if (c.drive > 0) box->transform().SetPosition(box->transform().position() + glm::vec3(c.drive * 0.02f, 0, 0));
      Run(0.02f);
      if (!body->ready()) continue;
      ASSERT_LT(Inside(*body, *box, *obstacle), 0.03f) << "step " << k;
    }
    EXPECT_LT(body->maxSpeed(), c.drive > 0 ? c.drive + 0.3f : 0.3f);
    if (c.onTop) {
      EXPECT_GT(body->point(P::PELVIS).y, c.scale) << "lying on the box";
    } else {
      EXPECT_LT(body->point(P::PELVIS).y, 0.35f) << "on the ground beside it";
    }
    engine::GameObject::Destroy(box);
    engine::GameObject::Destroy(copy);
    Run(0.02f);
  }
}

TEST_F(RagdollTest, ABodyAtRestSleepsAndWakesWhenAVehicleDrivesIntoIt) {
  engine::GameObject* copy =
      engine::GameObject::Instantiate(*Res::GetTemplate(Str::G_RagdollA), {0, 0.3f, 0}, engine::Euler({0, 0, 0}));
  copy->GetComponent<RagDollController>()->_initTime = engine::Time::fixedTime();
  RagdollBody* body = copy->GetComponent<RagdollBody>();
  body->Throw();
  int k = 0;
  while (!body->asleep() && k < 100) {
    Run(0.02f);
    ++k;
  }
  ASSERT_TRUE(body->asleep()) << "still moving after 2 s";
  // A fresh life from here, for the rest of the test.
  copy->GetComponent<RagDollController>()->_initTime = engine::Time::fixedTime();
  const glm::vec3 lying = body->point(P::PELVIS);
  Run(0.2f);
  EXPECT_EQ(body->point(P::PELVIS), lying) << "a sleeping body does not move";
  EXPECT_EQ(body->maxSpeed(), 0.0f);

  // A hull comes along the ground from the side at walking pace.
  engine::GameObject* hull = engine::GameObject::Create("Hull");
  hull->transform().SetPosition({-3.0f, 0, lying.z});
  auto* box = hull->AddComponent<RagdollObstacle>();
  box->center = {0, 0.6f, 0};
  box->size = {2.0f, 1.2f, 2.0f};
  bool woke = false;
  for (int step = 0; step < 100; ++step) {
    hull->transform().SetPosition(hull->transform().position() + glm::vec3(0.025f, 0, 0));
    Run(0.02f);
    woke = woke || !body->asleep();
    // It wakes as the hull touches it and gives way from the next step:
    // a point may overlap the hull by one step's drive.
    ASSERT_LT(Inside(*body, *hull, *box), 0.05f) << "step " << step;
  }
  EXPECT_TRUE(woke);
  EXPECT_GT(body->point(P::PELVIS).x, lying.x + 0.2f) << "pushed along";
}

TEST_F(RagdollTest, AVehiclesBoxesGoWithItAndItsWreckPieceKeepsBodiesOut) {
  auto listed = [](const RagdollObstacle* o) {
    const auto& all = RagdollObstacle::All();
    return std::find(all.begin(), all.end(), o) != all.end();
  };
  VehicleViewBase* view = Vehicle(game::UID::U_Sherman, {0, 0, 0}, 4);
  ASSERT_NE(view, nullptr);
  std::vector<RagdollObstacle*> own;
  view->gameObject().GetComponentsInChildren<RagdollObstacle>(own, true);
  ASSERT_EQ(own.size(), 2u) << "the hull and the turret";
  for (const RagdollObstacle* o : own) EXPECT_TRUE(listed(o));
  view->OnDie(game::ATTACK_TYPE::C);
  for (const RagdollObstacle* o : own) EXPECT_FALSE(listed(o)) << "a dead vehicle's box would hold its own crew";
  engine::GameObject* wreck = view->_deadObj->_deadObj.Get();
  ASSERT_NE(wreck, nullptr);
  auto* piece = wreck->GetComponent<RagdollObstacle>();
  auto* collider = wreck->GetComponent<engine::BoxCollider>();
  ASSERT_NE(piece, nullptr);
  ASSERT_NE(collider, nullptr);
  EXPECT_TRUE(listed(piece));
  EXPECT_EQ(piece->size, collider->size);
  EXPECT_EQ(piece->center, collider->center);
  view->OnDestroyUnit();
  EXPECT_FALSE(listed(piece));
  VehicleViewBase* again = Vehicle(game::UID::U_Sherman, {0, 0, 0}, 5);
  ASSERT_EQ(again, view);
  for (const RagdollObstacle* o : own) EXPECT_TRUE(listed(o));
  EXPECT_FALSE(listed(piece));
}

TEST_F(RagdollTest, TheBodiesInFlightAreCappedTheOldestGoingFirst) {
  const size_t extra = 5;
  std::vector<engine::WeakRef<engine::GameObject>> objects;
  // One a frame: each new one past the cap puts out the oldest.
  for (size_t i = 0; i < RagDollController::MAX_ALIVE + extra; ++i) {
    RagdollBody* body = Throw(Str::G_RagdollB, static_cast<float>(i) * 2.0f, static_cast<int32_t>(i) + 1);
    ASSERT_NE(body, nullptr) << "body " << i;
    objects.emplace_back(&body->gameObject());
    EXPECT_LE(RagDollController::Alive().size(), RagDollController::MAX_ALIVE);
    Run(0.02f);
  }
  EXPECT_EQ(RagDollController::Alive().size(), RagDollController::MAX_ALIVE);
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(static_cast<bool>(objects[i]), i >= extra) << "body " << i;
  EXPECT_EQ(&RagDollController::Alive().front()->gameObject(), objects[extra].Get());
  EXPECT_EQ(RagdollBody::All().size(), RagDollController::MAX_ALIVE);
}

TEST_F(RagdollTest, AFrameThatFillsTheCapMakesNoMoreBodiesInIt) {
  std::vector<engine::WeakRef<engine::GameObject>> objects;
  for (size_t i = 0; i < RagDollController::MAX_ALIVE; ++i) {
    RagdollBody* body = Throw(Str::U_RagdollB, static_cast<float>(i) * 2.0f, static_cast<int32_t>(i) + 1);
    ASSERT_NE(body, nullptr) << "body " << i;
    objects.emplace_back(&body->gameObject());
  }
  // A hundred more deaths in the same frame: none is made, none put out.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Throw(Str::U_RagdollA, -5.0f, i + 1), nullptr);
  Run(0.02f);
  EXPECT_EQ(RagDollController::Alive().size(), RagDollController::MAX_ALIVE);
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_TRUE(objects[i]) << "body " << i;
  // The next frame's death puts out the oldest again.
  EXPECT_NE(Throw(Str::U_RagdollA, -5.0f, 1), nullptr);
  Run(0.02f);
  EXPECT_FALSE(objects.front());
  EXPECT_EQ(RagDollController::Alive().size(), RagDollController::MAX_ALIVE);
}

}  // namespace
