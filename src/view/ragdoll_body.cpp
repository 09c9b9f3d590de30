#include "view/ragdoll_body.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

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

std::vector<RagdollObstacle*>& ObstacleRegistry() {
  static std::vector<RagdollObstacle*> all;
  return all;
}

// Counts the changes of the obstacle list, so that the boxes worked out for
// a step are worked out again when an obstacle comes or goes.
uint64_t g_obstacleVersion = 0;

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

const std::vector<RagdollObstacle*>& RagdollObstacle::All() { return ObstacleRegistry(); }

void RagdollObstacle::OnEnable() {
  ObstacleRegistry().push_back(this);
  ++g_obstacleVersion;
}

void RagdollObstacle::OnDisable() { Forget(); }

RagdollObstacle::~RagdollObstacle() { Forget(); }

void RagdollObstacle::Forget() {
  auto& all = ObstacleRegistry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  ++g_obstacleVersion;
}

void RagdollObstacle::WorldBox(glm::vec3& centre, glm::vec3 halfEdges[3]) const {
  const glm::mat4& m = transform().localToWorldMatrix();
  centre = glm::vec3(m * glm::vec4(center, 1.0f));
  for (int i = 0; i < 3; ++i) halfEdges[i] = glm::vec3(m[i]) * (size[i] * 0.5f);
}

const std::vector<RagdollBody*>& RagdollBody::All() { return Registry(); }

glm::vec3 RagdollBody::front() const { return TorsoFrame()[2] * frontSign_; }

glm::vec3 RagdollBody::shoulderAxis(bool left) const {
  glm::vec3 axis, back0;
  ArmFrame(left, axis, back0);
  return axis;
}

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

  // Which way the torso frame's third axis points: the figure faces its
  // own +z.
  frontSign_ = glm::dot(TorsoFrame()[2], base->forward()) >= 0 ? 1.0f : -1.0f;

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
  // Thighs swing forward to about 120 degrees off the spine's line and arms
  // anywhere but into the chest: a floor on knee-to-neck and elbow-to-
  // opposite-hip distances.
  for (const auto& [a, b] : {std::pair{L_KNEE, NECK}, std::pair{R_KNEE, NECK}}) {
    const float thigh = glm::length(p_[L_KNEE] - p_[L_HIP]), torso = glm::length(p_[NECK] - p_[PELVIS]);
    links_.push_back({a, b, std::sqrt(thigh * thigh + torso * torso - 2 * thigh * torso * std::cos(glm::radians(60.0f))),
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
  Gather();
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
    // Knees bend one way: the knee stays on the front side of the line
    // from hip to foot (the foot folds back under the thigh, never ahead).
    const glm::vec3 ahead = front();
    for (const auto& [hip, knee, foot] : {std::array{L_HIP, L_KNEE, L_FOOT}, std::array{R_HIP, R_KNEE, R_FOOT}}) {
      const glm::vec3 mid = (p_[static_cast<size_t>(hip)] + p_[static_cast<size_t>(foot)]) * 0.5f;
      const float d = glm::dot(p_[static_cast<size_t>(knee)] - mid, ahead);
      if (d < 0) Hinge(knee, foot, ahead * d);
    }
    LimitArms();
    Collide(ground);
    Obstacles(ground);
  }
}

void RagdollBody::Hinge(int joint, int tip, const glm::vec3& over) {
  // The joint goes two thirds of the way back to the line and the tip
  // comes to meet it; the root, a corner of the rigid torso, stays, so a
  // limit held against the ground does not rock the torso.
  p_[static_cast<size_t>(joint)] -= over * (2.0f / 3.0f);
  p_[static_cast<size_t>(tip)] += over * (2.0f / 3.0f);
}

void RagdollBody::Gather() {
  const glm::vec3 centre = p_[PELVIS];
  float reach = 0;
  for (int i = 0; i < POINTS; ++i) {
    const size_t k = static_cast<size_t>(i);
    // Where a point may get to within this step's iterations: its reach
    // now plus the step it is taking.
    reach = std::max(reach, glm::length(p_[k] - centre) + glm::length(p_[k] - prev_[k]) + radius_[k]);
  }
  reach_ = reach;
  nearBodies_.clear();
  for (RagdollBody* other : Registry()) {
    if (other == this || !other->ready_) continue;
    const float r = reach_ + other->reach_;
    const glm::vec3 d = other->p_[PELVIS] - centre;
    if (glm::dot(d, d) < r * r) nearBodies_.push_back(other);
  }
  nearBoxes_.clear();
  for (const Box& box : WorldBoxes()) {
    const float r = reach_ + box.reach;
    const glm::vec3 d = box.centre - centre;
    if (glm::dot(d, d) < r * r) nearBoxes_.push_back(box);
  }
}

const std::vector<RagdollBody::Box>& RagdollBody::WorldBoxes() {
  // Once a fixed step for every body, and again whenever an obstacle
  // comes or goes within it.
  static std::vector<Box> boxes;
  static float at = -1;
  static uint64_t seen = ~uint64_t{0};
  const float now = engine::Time::fixedTime();
  if (now == at && seen == g_obstacleVersion) return boxes;
  at = now;
  seen = g_obstacleVersion;
  boxes.clear();
  for (const RagdollObstacle* obstacle : RagdollObstacle::All()) {
    Box box;
    glm::vec3 edges[3];
    obstacle->WorldBox(box.centre, edges);
    float corner = 0;
    bool flat = false;
    for (int i = 0; i < 3; ++i) {
      box.half[i] = glm::length(edges[i]);
      if (box.half[i] < 1e-5f) flat = true;
      box.axis[i] = flat ? glm::vec3(0) : edges[i] / box.half[i];
      corner += box.half[i] * box.half[i];
    }
    if (flat) continue;
    box.reach = std::sqrt(corner);
    boxes.push_back(box);
  }
  return boxes;
}

void RagdollBody::ArmFrame(bool left, glm::vec3& axis, glm::vec3& back0) const {
  const glm::mat3 f = TorsoFrame();
  const glm::vec3 ahead = f[2] * frontSign_;
  axis = glm::normalize(f[0] * (left ? -1.0f : 1.0f) + ahead * 0.3f);
  // The back of the elbow with the arm along the cone's axis: straight
  // behind. Swung with the upper arm, it says which side the elbow points
  // to wherever the arm is.
  back0 = glm::normalize(-ahead + axis * glm::dot(ahead, axis));
}

void RagdollBody::LimitArms() {
  const float coneCos = std::cos(glm::radians(SHOULDER_CONE));
  const float coneSin = std::sin(glm::radians(SHOULDER_CONE));
  for (const auto& [shoulder, elbow, hand, left] :
       {std::tuple{L_SHOULDER, L_ELBOW, L_HAND, true}, std::tuple{R_SHOULDER, R_ELBOW, R_HAND, false}}) {
    glm::vec3& s = p_[static_cast<size_t>(shoulder)];
    glm::vec3& e = p_[static_cast<size_t>(elbow)];
    glm::vec3& h = p_[static_cast<size_t>(hand)];
    glm::vec3 axis, back0;
    ArmFrame(left, axis, back0);
    const glm::vec3 upper = e - s;
    const float length = glm::length(upper);
    if (length < 1e-6f) continue;
    glm::vec3 u = upper / length;
    // The shoulder: an upper arm outside the cone is turned back onto its
    // edge, the forearm carried with it.
    const float c = glm::dot(u, axis);
    if (c < coneCos) {
      glm::vec3 side = u - axis * c;
      const float sideLength = glm::length(side);
      side = sideLength > 1e-5f ? side / sideLength : back0;
      u = axis * coneCos + side * coneSin;
      const glm::vec3 moved = s + u * length - e;
      e += moved;
      h += moved;
    }
    // The elbow bends one way: it stays on its back side of the line from
    // shoulder to hand, so the forearm folds forward of the upper arm.
    const glm::vec3 back = FromTo(axis, u) * back0;
    const float d = glm::dot(e - (s + h) * 0.5f, back);
    if (d < 0) Hinge(elbow, hand, back * d);
  }
}

float RagdollBody::elbowBend(bool left) const {
  glm::vec3 axis, back0;
  ArmFrame(left, axis, back0);
  const glm::vec3& s = p_[left ? L_SHOULDER : R_SHOULDER];
  const glm::vec3& e = p_[left ? L_ELBOW : R_ELBOW];
  const glm::vec3& h = p_[left ? L_HAND : R_HAND];
  const glm::vec3 upper = e - s;
  if (glm::length(upper) < 1e-6f) return 0;
  return glm::dot(e - (s + h) * 0.5f, FromTo(axis, glm::normalize(upper)) * back0);
}

void RagdollBody::Obstacles(float ground) {
  for (const Box& box : nearBoxes_) {
    for (int i = 0; i < POINTS; ++i) {
      const size_t k = static_cast<size_t>(i);
      glm::vec3& p = p_[k];
      const float r = radius_[k];
      const glm::vec3 d = p - box.centre;
      float proj[3];
      bool inside = true;
      bool far = false;
      for (int a = 0; a < 3; ++a) {
        proj[a] = glm::dot(d, box.axis[a]);
        if (std::fabs(proj[a]) > box.half[a]) inside = false;
        if (std::fabs(proj[a]) > box.half[a] + r) far = true;
      }
      if (far) continue;
      glm::vec3 normal(0);
      float depth = 0;
      if (inside) {
        // Out through the nearest face, but never down through a face
        // toward the ground: a point under a hull's edge goes out sideways
        // or on top.
        float least = 1e9f;
        for (int a = 0; a < 3; ++a) {
          glm::vec3 n = box.axis[a] * (proj[a] < 0 ? -1.0f : 1.0f);
          float gap = box.half[a] - std::fabs(proj[a]);
          if (n.y < -0.7f) {
            n = -n;
            gap = box.half[a] + std::fabs(proj[a]);
          }
          if (gap < least) {
            least = gap;
            normal = n;
          }
        }
        depth = least + r;
      } else {
        glm::vec3 closest = box.centre;
        for (int a = 0; a < 3; ++a) closest += box.axis[a] * std::clamp(proj[a], -box.half[a], box.half[a]);
        const glm::vec3 out = p - closest;
        const float distance = glm::length(out);
        if (distance >= r || distance < 1e-6f) continue;
        normal = out / distance;
        depth = r - distance;
      }
      p += normal * depth;
      // A piece falling on the body presses it to the ground, not into it.
      p.y = std::max(p.y, ground + r);
      // The push moves the point but gives it no speed off the surface: a
      // body found inside a box is set beside it, not shot away. Its speed
      // into the box is lost and most of its slide, as on the ground.
      glm::vec3& q = prev_[k];
      const glm::vec3 v = p - normal * depth - q;
      const float into = glm::dot(v, normal);
      const glm::vec3 slide = (v - normal * into) * 0.65f;
      q = p - slide - normal * std::max(into, 0.0f);
    }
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
  for (RagdollBody* other : nearBodies_) {
    // The other's reach was taken at the start of the step and holds for
    // its iterations: a point outside it touches none of its points.
    const glm::vec3 otherCentre = other->p_[PELVIS];
    for (int i = 0; i < POINTS; ++i) {
      const float outer = other->reach_ + radius_[static_cast<size_t>(i)];
      const glm::vec3 off = p_[static_cast<size_t>(i)] - otherCentre;
      if (glm::dot(off, off) > outer * outer) continue;
      for (int j = 0; j < POINTS; ++j) {
        glm::vec3& a = p_[static_cast<size_t>(i)];
        glm::vec3& b = other->p_[static_cast<size_t>(j)];
        const glm::vec3 d = a - b;
        const float r = radius_[static_cast<size_t>(i)] + other->radius_[static_cast<size_t>(j)];
        const float len2 = glm::dot(d, d);
        if (len2 >= r * r || len2 < 1e-12f) continue;
        const float len = std::sqrt(len2);
        // A sleeping body stays put and the moving one gives way.
        const glm::vec3 fix = d * ((r - len) / len * (other->asleep_ ? 1.0f : 0.5f));
        a += fix;
        if (!other->asleep_) b -= fix;
        // Two bodies lying across each other part sideways and up, never
        // into the ground, and rub: the points in touch lose some of their
        // speed, as on the ground, so a heap comes to rest.
        a.y = std::max(a.y, ground + radius_[static_cast<size_t>(i)]);
        b.y = std::max(b.y, ground + other->radius_[static_cast<size_t>(j)]);
        glm::vec3& qa = prev_[static_cast<size_t>(i)];
        qa += (a - qa) * 0.35f;
        if (!other->asleep_) {
          glm::vec3& qb = other->prev_[static_cast<size_t>(j)];
          qb += (b - qb) * 0.35f;
        }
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
  if (asleep_) {
    Gather();
    if (!Disturbed()) return;
    asleep_ = false;
    restTime_ = 0;
  }
  Solve(dt);
  maxSpeed_ = 0;
  for (int i = 0; i < POINTS; ++i) {
    maxSpeed_ = std::max(maxSpeed_, glm::length(p_[static_cast<size_t>(i)] - prev_[static_cast<size_t>(i)]) / dt);
  }
  restTime_ = maxSpeed_ < SLEEP_SPEED ? restTime_ + dt : 0;
  if (restTime_ >= SLEEP_TIME) {
    asleep_ = true;
    prev_ = p_;
    maxSpeed_ = 0;
  }
  Pose();
}

bool RagdollBody::Disturbed() const {
  for (const Box& box : nearBoxes_) {
    for (int i = 0; i < POINTS; ++i) {
      const size_t k = static_cast<size_t>(i);
      const glm::vec3 d = p_[k] - box.centre;
      bool inside = true;
      for (int a = 0; a < 3 && inside; ++a) inside = std::fabs(glm::dot(d, box.axis[a])) < box.half[a] + radius_[k] * 0.8f;
      if (inside) return true;
    }
  }
  for (const RagdollBody* other : nearBodies_) {
    if (other->asleep_) continue;
    for (int i = 0; i < POINTS; ++i) {
      for (int j = 0; j < POINTS; ++j) {
        const float r = (radius_[static_cast<size_t>(i)] + other->radius_[static_cast<size_t>(j)]) * 0.8f;
        const glm::vec3 d = p_[static_cast<size_t>(i)] - other->p_[static_cast<size_t>(j)];
        if (glm::dot(d, d) < r * r) return true;
      }
    }
  }
  return false;
}
