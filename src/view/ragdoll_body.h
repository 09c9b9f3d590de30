#pragma once
// The jointed body of a ragdoll: the figure's bones (pelvis, spine, head,
// upper and lower arms and legs) driven by a small point-mass solver so that
// a thrown soldier tumbles, lands and lies like a body rather than spinning
// as one rigid box.
//
// Each joint of the figure is a point; the torso's points (pelvis, spine,
// neck, shoulders, hips) are held rigid, each limb segment keeps its length,
// and limits keep the joints human: elbows and knees bend one way and not
// past a fold, the head stays on the neck, thighs do not swing up through
// the chest. Points collide with the ground and with the points of every
// other ragdoll. After each step the bones are turned to follow their
// points, parents before children.
//
// Presentation only: it reads nothing from the simulation and the battle
// never reads it. It takes over from the pelvis rigid body at its first
// fixed step (the body carries the explosion's impulse in), makes that body
// kinematic and carries its velocity and spin into every point.

#include <array>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.h"

namespace engine {
class Transform;
}

// A box a ragdoll cannot enter: a living vehicle's hull, a thrown wreck
// piece. In the object's own space; counted while enabled on an active
// object (a vehicle view switches its own off when the vehicle dies).
class RagdollObstacle : public engine::ComponentOf<RagdollObstacle> {
 public:
  glm::vec3 center{0};
  glm::vec3 size{1};

  RagdollObstacle() = default;
  RagdollObstacle(const RagdollObstacle& other) : ComponentOf(other), center(other.center), size(other.size) {}
  ~RagdollObstacle() override;

  // Every obstacle counted now, in the order they were enabled.
  static const std::vector<RagdollObstacle*>& All();

  // The box in the world: centre and its three half-edges (rotated and
  // scaled with the object).
  void WorldBox(glm::vec3& centre, glm::vec3 halfEdges[3]) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Forget();
};

class RagdollBody : public engine::ComponentOf<RagdollBody> {
 public:
  enum Point {
    PELVIS, SPINE, NECK, L_SHOULDER, R_SHOULDER, L_HIP, R_HIP,  // the torso, rigid
    HEAD_TOP, L_ELBOW, L_HAND, R_ELBOW, R_HAND, L_KNEE, L_FOOT, R_KNEE, R_FOOT,
    POINTS
  };
  static constexpr int TORSO_POINTS = 7;
  static constexpr int ITERATIONS = 10;
  // A body whose every point has moved slower than SLEEP_SPEED (m/s) for
  // SLEEP_TIME seconds has come to rest and is left lying: it is no longer
  // solved, bodies still moving lie on it as on the ground, and it wakes
  // when a box (a vehicle driving by) or a moving body presses into it.
  // Without it limits held against the ground can keep a lying limb
  // trembling.
  static constexpr float SLEEP_SPEED = 0.5f;
  static constexpr float SLEEP_TIME = 0.3f;
  bool asleep() const { return asleep_; }

  // Ground height when the scene has no ground plane (the battle's field).
  float groundHeight = 0;

  // Starts the body at the next fixed step; RagDollController::Init calls
  // it after the throw. Until then (a still copy on a sheet) nothing moves.
  void Throw() { thrown_ = true; }
  bool ready() const { return ready_; }
  const glm::vec3& point(int i) const { return p_[static_cast<size_t>(i)]; }
  float radius(int i) const { return radius_[static_cast<size_t>(i)]; }
  // The largest speed of any point over the last step.
  float maxSpeed() const { return maxSpeed_; }
  // Every ragdoll body alive, for the collisions between them.
  static const std::vector<RagdollBody*>& All();

  // The upper arm's swing cone about the shoulder, as the half angle off
  // the cone's axis (out to the side and a little forward), degrees.
  static constexpr float SHOULDER_CONE = 100.0f;
  // The torso's front in the world (the way the figure faced, turned with
  // the torso).
  glm::vec3 front() const;
  // The axis of the shoulder cone of one arm (left: the body's left).
  glm::vec3 shoulderAxis(bool left) const;
  // How far the elbow stands off the line from shoulder to hand on the
  // back of the arm (the side it points to when the arm is bent as an arm
  // bends); negative when the arm is bent backward.
  float elbowBend(bool left) const;

 protected:
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  struct Bone {
    engine::Transform* t = nullptr;
    int parent = -1;   // index in bones_, -1 for the torso's frame
    int from = -1, to = -1;  // the points the bone runs between; -1: torso bone
    glm::quat rest{1, 0, 0, 0};      // world rotation at set-up
    glm::quat delta{1, 0, 0, 0};     // rotation since set-up
    glm::vec3 restDir{0};            // from -> to at set-up, world
  };
  struct Link {
    int a, b;
    float min, max;
  };

  bool Setup();
  void Solve(float dt);
  void Gather();
  void LimitArms();
  void ArmFrame(bool left, glm::vec3& axis, glm::vec3& back0) const;
  // Puts a limb's joint that stands over the wrong side of the line from
  // its root to its tip (by over) back on the line.
  void Hinge(int joint, int tip, const glm::vec3& over);
  void Collide(float ground);
  void Obstacles(float ground);
  // Whether a box or a moving body presses into this sleeping one.
  bool Disturbed() const;
  void Pose();
  glm::mat3 TorsoFrame() const;

  bool thrown_ = false;
  bool ready_ = false;
  std::array<glm::vec3, POINTS> p_{}, prev_{};
  std::array<float, POINTS> radius_{};
  std::vector<Link> links_;
  std::vector<Bone> bones_;
  glm::quat torsoRest_{1, 0, 0, 0};
  engine::Transform* shadow_ = nullptr;
  float maxSpeed_ = 0;
  bool asleep_ = false;
  float restTime_ = 0;
  // +1 when cross(right, up) of the torso frame is the figure's front, -1
  // when it is its back (set from the figure's facing at set-up).
  float frontSign_ = 1;
  // The body's reach from its pelvis, and what lies within it this step
  // (gathered once a step; kept for their capacity).
  float reach_ = 0;
  struct Box {
    glm::vec3 centre;
    glm::vec3 axis[3];  // unit axes
    float half[3];      // half-edges along them
    float reach;        // from the centre to a corner
  };
  // Every counted obstacle's box in the world this step.
  static const std::vector<Box>& WorldBoxes();
  std::vector<RagdollBody*> nearBodies_;
  std::vector<Box> nearBoxes_;
};
