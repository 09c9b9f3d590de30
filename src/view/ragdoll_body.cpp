#include "view/ragdoll_body.h"

#include <algorithm>
#include <cmath>

#include "engine/component_lists.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/scene_system.h"
#include "engine/time.h"
#include "view/figure_joints.h"
#include "view/ragdoll_controller.h"

namespace {

std::vector<RagdollBody*>& Registry() {
  static std::vector<RagdollBody*> all;
  return all;
}

glm::quat FromTo(const glm::vec3& a, const glm::vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return {1, 0, 0, 0};
  const glm::vec3 u = a / la, v = b / lb;
  const float d = glm::dot(u, v);
  if (d > 0.99999f) return {1, 0, 0, 0};
  if (d < -0.99999f) {
    glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), u);
    if (glm::length(axis) < 1e-3f) axis = glm::cross(glm::vec3(0, 0, 1), u);
    return glm::angleAxis(3.14159265f, glm::normalize(axis));
  }
  const glm::vec3 c = glm::cross(u, v);
  return glm::normalize(glm::quat(1 + d, c.x, c.y, c.z));
}

}  // namespace

using namespace figure;

const std::vector<RagdollBody*>& RagdollBody::All() { return Registry(); }

void RagdollBody::OnDestroy() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

glm::mat3 RagdollBody::TorsoFrame() const {
  const glm::vec3 right = glm::normalize(p_[R_HIP] - p_[L_HIP] + p_[R_SHOULDER] - p_[L_SHOULDER]);
  glm::vec3 up = p_[NECK] - p_[PELVIS];
  up = glm::normalize(up - right * glm::dot(up, right));
  return glm::mat3(right, up, glm::cross(right, up));
}

bool RagdollBody::Setup() {
  const std::string root = RagDollController::PELVIS_PATH;
  const std::string figure = root.substr(0, root.find('/'));  // "ToonSoldier"
  engine::Transform* base = transform().Find(figure);
  if (base == nullptr) return false;
  bones_.assign(kJointPaths.size(), Bone{});
  for (size_t i = 0; i < kJointPaths.size(); ++i) {
    bones_[i].t = base->Find(kJointPaths[i]);
    if (bones_[i].t == nullptr) return false;
    bones_[i].rest = bones_[i].t->rotation();
  }
  auto at = [&](int b) { return bones_[static_cast<size_t>(b)].t->position(); };
  p_[PELVIS] = at(kPelvis);
  p_[SPINE] = at(kSpine);
  p_[NECK] = at(kHead);
  p_[L_SHOULDER] = at(kLUpper);
  p_[R_SHOULDER] = at(kRUpper);
  p_[L_HIP] = at(kLThigh);
  p_[R_HIP] = at(kRThigh);
  p_[L_ELBOW] = at(kLFore);
  p_[R_ELBOW] = at(kRFore);
  p_[L_KNEE] = at(kLCalf);
  p_[R_KNEE] = at(kRCalf);
  // The figure's ends have no joint of their own: a hand is a forearm's
  // length (as long as the upper arm, near enough) along the forearm's
  // rest axis, which the figure builds pointing down its local -y.
  auto end = [&](int bone, int parentPoint, int jointPoint) {
    const float length = glm::length(p_[static_cast<size_t>(jointPoint)] - p_[static_cast<size_t>(parentPoint)]);
    return at(bone) + bones_[static_cast<size_t>(bone)].rest * glm::vec3(0, -length, 0);
  };
  p_[L_HAND] = end(kLFore, L_SHOULDER, L_ELBOW);
  p_[R_HAND] = end(kRFore, R_SHOULDER, R_ELBOW);
  p_[L_FOOT] = end(kLCalf, L_HIP, L_KNEE);
  p_[R_FOOT] = end(kRCalf, R_HIP, R_KNEE);
  const float neck = glm::length(p_[NECK] - p_[SPINE]);
  p_[HEAD_TOP] = p_[NECK] + bones_[kHead].rest * glm::vec3(0, std::max(0.2f, neck), 0);

  for (int i = 0; i < POINTS; ++i) radius_[static_cast<size_t>(i)] = 0.07f;
  radius_[PELVIS] = radius_[SPINE] = 0.13f;
  radius_[HEAD_TOP] = 0.1f;

  // The torso: every pair held at its distance. A limb segment: its length.
  links_.clear();
  for (int a = 0; a < TORSO_POINTS; ++a) {
    for (int b = a + 1; b < TORSO_POINTS; ++b) {
      const float d = glm::length(p_[static_cast<size_t>(a)] - p_[static_cast<size_t>(b)]);
      links_.push_back({a, b, d, d});
    }
  }
  auto segment = [&](int a, int b) {
    const float d = glm::length(p_[static_cast<size_t>(a)] - p_[static_cast<size_t>(b)]);
    links_.push_back({a, b, d, d});
    return d;
  };
  segment(NECK, HEAD_TOP);
  // The head tilts at most some 50 degrees off the spine's line.
  {
    const float a = glm::length(p_[NECK] - p_[SPINE]), b = glm::length(p_[HEAD_TOP] - p_[NECK]);
    links_.push_back({SPINE, HEAD_TOP, std::sqrt(a * a + b * b + 2 * a * b * std::cos(glm::radians(50.0f))), a + b});
  }
  const struct {
    int root, joint, tip;
    float fold;  // smallest angle at the joint, degrees
  } limbs[] = {{L_SHOULDER, L_ELBOW, L_HAND, 30}, {R_SHOULDER, R_ELBOW, R_HAND, 30},
               {L_HIP, L_KNEE, L_FOOT, 35}, {R_HIP, R_KNEE, R_FOOT, 35}};
  for (const auto& l : limbs) {
    const float a = segment(l.root, l.joint), b = segment(l.joint, l.tip);
    const float minTip = std::sqrt(a * a + b * b - 2 * a * b * std::cos(glm::radians(l.fold)));
    links_.push_back({l.root, l.tip, minTip, a + b});
  }
  // Thighs swing forward to about 110 degrees off the spine and arms
  // anywhere but into the chest: a floor on knee-to-neck and elbow-to-
  // opposite-hip distances.
  for (const auto& [a, b] : {std::pair{L_KNEE, NECK}, std::pair{R_KNEE, NECK}}) {
    const float thigh = glm::length(p_[L_KNEE] - p_[L_HIP]), torso = glm::length(p_[NECK] - p_[PELVIS]);
    links_.push_back({a, b, std::sqrt(thigh * thigh + torso * torso - 2 * thigh * torso * std::cos(glm::radians(110.0f))),
                      1e9f});
  }
  for (const auto& [a, b] : {std::pair{L_ELBOW, R_HIP}, std::pair{R_ELBOW, L_HIP}}) {
    links_.push_back({a, b, glm::length(p_[L_HIP] - p_[R_HIP]) * 0.8f, 1e9f});
  }
  // The whole body's throw: the pelvis body's velocity and spin at every
  // point, then the body is left to this solver.
  glm::vec3 v(0), w(0), centre = p_[PELVIS];
  if (auto* controller = GetComponent<RagDollController>(); controller && controller->_rb) {
    v = controller->_rb->velocity;
    w = controller->_rb->angularVelocity;
    centre = controller->_rb->worldCenterOfMass();
    controller->_rb->isKinematic = true;
  }
  const float dt = engine::Time::fixedDeltaTime();
  for (int i = 0; i < POINTS; ++i) {
    const glm::vec3& p = p_[static_cast<size_t>(i)];
    prev_[static_cast<size_t>(i)] = p - (v + glm::cross(w, p - centre)) * dt;
  }
  const glm::mat3 f = TorsoFrame();
  torsoRest_ = glm::quat_cast(f);
  const int parents[] = {-1, -1, kSpine, kSpine, kLUpper, kSpine, kRUpper, kPelvis, kLThigh, kPelvis, kRThigh};
  const int from[] = {-1, -1, NECK, L_SHOULDER, L_ELBOW, R_SHOULDER, R_ELBOW, L_HIP, L_KNEE, R_HIP, R_KNEE};
  const int to[] = {-1, -1, HEAD_TOP, L_ELBOW, L_HAND, R_ELBOW, R_HAND, L_KNEE, L_FOOT, R_KNEE, R_FOOT};
  for (size_t i = 0; i < bones_.size(); ++i) {
    bones_[i].parent = parents[i];
    bones_[i].from = from[i];
    bones_[i].to = to[i];
    if (from[i] >= 0) bones_[i].restDir = p_[static_cast<size_t>(to[i])] - p_[static_cast<size_t>(from[i])];
  }
  if (engine::Transform* s = transform().Find("Shadow")) shadow_ = s;
  Registry().push_back(this);
  return true;
}

void RagdollBody::Solve(float dt) {
  const glm::vec3 g = engine::Physics::gravity();
  // Verlet with a little air drag.
  for (int i = 0; i < POINTS; ++i) {
    glm::vec3& p = p_[static_cast<size_t>(i)];
    const glm::vec3 step = (p - prev_[static_cast<size_t>(i)]) * 0.995f;
    prev_[static_cast<size_t>(i)] = p;
    p += step + g * dt * dt;
  }
  float ground = groundHeight;
  bool found = false;
  engine::Engine::Current().scenes().lists().ForEach<engine::GroundPlane>(
      engine::ComponentList::GroundPlanes, [&](engine::GroundPlane& plane) {
        const float h = plane.height();
        if (!found || h > ground) ground = h;
        found = true;
      });
  for (int k = 0; k < ITERATIONS; ++k) {
    for (const Link& l : links_) {
      glm::vec3 d = p_[static_cast<size_t>(l.b)] - p_[static_cast<size_t>(l.a)];
      const float len = glm::length(d);
      if (len < 1e-6f) continue;
      const float target = std::clamp(len, l.min, l.max);
      if (target == len) continue;
      const glm::vec3 fix = d * ((len - target) / len * 0.5f);
      p_[static_cast<size_t>(l.a)] += fix;
      p_[static_cast<size_t>(l.b)] -= fix;
    }
    // Knees bend backward only: a knee that crosses in front of the line
    // from hip to foot (the body's front) is put back on it.
    const glm::mat3 f = TorsoFrame();
    for (const auto& [hip, knee, foot] : {std::array{L_HIP, L_KNEE, L_FOOT}, std::array{R_HIP, R_KNEE, R_FOOT}}) {
      const glm::vec3 mid = (p_[static_cast<size_t>(hip)] + p_[static_cast<size_t>(foot)]) * 0.5f;
      const float ahead = glm::dot(p_[static_cast<size_t>(knee)] - mid, f[2]);
      if (ahead < 0) p_[static_cast<size_t>(knee)] -= f[2] * ahead;
    }
    Collide(ground);
  }
}

void RagdollBody::Collide(float ground) {
  for (int i = 0; i < POINTS; ++i) {
    glm::vec3& p = p_[static_cast<size_t>(i)];
    const float floor = ground + radius_[static_cast<size_t>(i)];
    if (p.y < floor) {
      p.y = floor;
      // Ground friction: most of the step along the ground is lost.
      glm::vec3& q = prev_[static_cast<size_t>(i)];
      q.x += (p.x - q.x) * 0.35f;
      q.z += (p.z - q.z) * 0.35f;
    }
  }
  for (RagdollBody* other : Registry()) {
    if (other == this || !other->ready_) continue;
    for (int i = 0; i < POINTS; ++i) {
      for (int j = 0; j < POINTS; ++j) {
        glm::vec3& a = p_[static_cast<size_t>(i)];
        glm::vec3& b = other->p_[static_cast<size_t>(j)];
        const glm::vec3 d = a - b;
        const float r = radius_[static_cast<size_t>(i)] + other->radius_[static_cast<size_t>(j)];
        const float len2 = glm::dot(d, d);
        if (len2 >= r * r || len2 < 1e-12f) continue;
        const float len = std::sqrt(len2);
        const glm::vec3 fix = d * ((r - len) / len * 0.5f);
        a += fix;
        b -= fix;
      }
    }
  }
}

void RagdollBody::Pose() {
  const glm::quat torso = glm::normalize(glm::quat_cast(TorsoFrame()) * glm::inverse(torsoRest_));
  // Parents before children: the list is in that order.
  for (size_t i = 0; i < bones_.size(); ++i) {
    Bone& b = bones_[i];
    if (b.from < 0) {
      b.delta = torso;
    } else {
      // The turn that takes the segment from where its parent's turn alone
      // would have carried it to where its points are now.
      const glm::quat parent = bones_[static_cast<size_t>(b.parent)].delta;
      const glm::vec3 now = p_[static_cast<size_t>(b.to)] - p_[static_cast<size_t>(b.from)];
      b.delta = glm::normalize(FromTo(parent * b.restDir, now) * parent);
    }
    b.t->SetRotation(glm::normalize(b.delta * b.rest));
    if (i == kPelvis) b.t->SetPosition(p_[PELVIS]);
  }
  if (shadow_ != nullptr) {
    glm::vec3 s = shadow_->position();
    s.x = p_[PELVIS].x;
    s.z = p_[PELVIS].z;
    shadow_->SetPosition(s);
  }
}

void RagdollBody::FixedUpdate() {
  if (!thrown_) return;
  if (!ready_) {
    ready_ = Setup();
    if (!ready_) {
      SetEnabled(false);
      return;
    }
  }
  const float dt = engine::Time::fixedDeltaTime();
  Solve(dt);
  maxSpeed_ = 0;
  for (int i = 0; i < POINTS; ++i) {
    maxSpeed_ = std::max(maxSpeed_, glm::length(p_[static_cast<size_t>(i)] - prev_[static_cast<size_t>(i)]) / dt);
  }
  Pose();
}
