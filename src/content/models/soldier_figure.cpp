#include "content/models/soldier_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <map>
#include <utility>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "view/figure_joints.h"

namespace content::models {

namespace {

using namespace figure;

// BuildFigure makes no such object; ApplyPose skips it when absent. The weapon hangs from the
// spine and not from a hand: the hands are brought to it, and it leans with the upper body.
constexpr const char* kWeaponPath = "Bip001/Bip001 Pelvis/Bip001 Spine/Weapon";
// With straight legs this puts the soles about at ground level: 0.62 less 0.06 to the hip joint,
// 0.29 of thigh and 0.285 of calf and boot gives -0.015.
constexpr float kHipHeight = 0.62f;
// In the spine's frame. BuildFigure places the arms here and Rotations reaches from here, so both
// must use the same points or the hands miss the grips.
constexpr glm::vec3 kRightShoulder{0.22f, 0.37f, 0};
constexpr glm::vec3 kLeftShoulder{-0.22f, 0.37f, 0};

// Where the bones are in one moment of a clip.
struct Pose {
  // The pelvis is the one bone whose position is animated; the others keep the offsets BuildFigure
  // gave them.
  glm::vec3 pelvisPos{0, kHipHeight, 0};
  // Euler degrees relative to the parent bone. A joint that a pose leaves out stays at zero, in
  // line with its parent.
  std::array<glm::vec3, kJoints> rot{};
  // Given in the spine's frame, like the shoulders, so a reach can be worked out without knowing
  // how the spine is turned.
  glm::vec3 weaponPos{0.1f, 0.2f, 0.16f};
  glm::vec3 weaponRot{-35, -8, 0};
  // Both hands on the weapon: the arms are then posed to reach its grips
  // rather than by the angles above.
  bool hold = true;
};

// Times are seconds from the start of the clip, and a list of keys runs in ascending order.
struct Key {
  float time;
  Pose pose;
};

// A figure's standing pose with the weapon held at the ready.
Pose Ready() {
  Pose p;
  // A positive x angle leans the upright bones forward, but swings the hanging arms and legs back.
  // Thigh -3 is therefore a leg slightly forward.
  p.rot[kSpine] = {5, 0, 0};
  // While hold is set, Reach replaces these arm angles. They still count, because poses derived
  // from this one through Unarmed fall back on them.
  p.rot[kRUpper] = {-20, 0, 4};
  p.rot[kRFore] = {-30, 0, 0};
  p.rot[kLUpper] = {-20, 0, -4};
  p.rot[kLFore] = {-30, 0, 0};
  p.rot[kLThigh] = {-3, 0, 0};
  p.rot[kRThigh] = {3, 0, 0};
  return p;
}

// Free hands, hanging or swinging by their angles.
Pose Unarmed(Pose p) {
  // Works on a copy. The weapon keeps its place in the pose; just the arms are released from it.
  p.hold = false;
  return p;
}

Pose Aim() {
  Pose p = Ready();
  p.rot[kSpine] = {6, 0, 0};
  p.rot[kHead] = {6, 0, 0};
  p.rot[kRUpper] = {-80, 0, 25};
  p.rot[kRFore] = {-25, 0, 0};
  p.rot[kLUpper] = {-85, 0, -20};
  p.rot[kLFore] = {-15, 0, 0};
  p.rot[kLThigh] = {-18, 0, 0};
  p.rot[kLCalf] = {12, 0, 0};
  p.rot[kRThigh] = {12, 0, 0};
  // Raised to 0.36, almost the shoulder's height of 0.37. The weapon's tilt adds to the spine's,
  // so 6 and -3 leave the barrel about 3 degrees below level.
  p.weaponPos = {0.1f, 0.36f, 0.06f};
  p.weaponRot = {-3, 0, 0};
  return p;
}

// Kneeling on the right knee, the left foot forward.
Pose Kneel(Pose p) {
  // Overwrites just the pelvis height and the legs, so it can be laid over a pose whose upper body
  // is already set.
  p.pelvisPos = {0, 0.38f, 0};
  p.rot[kLThigh] = {-88, 0, 0};
  // A calf's angle adds to its thigh's: -88 and 88 give an upright left shin, while -8 and 95
  // below give 87, the right shin nearly flat behind.
  p.rot[kLCalf] = {88, 0, 0};
  p.rot[kRThigh] = {-8, 0, 0};
  p.rot[kRCalf] = {95, 0, 0};
  return p;
}

Pose MachineGunReady() {
  Pose p = Kneel(Ready());
  p.rot[kSpine] = {22, 0, 0};
  p.rot[kHead] = {-12, 0, 0};
  p.rot[kRUpper] = {-45, 0, 10};
  p.rot[kRFore] = {-40, 0, 0};
  p.rot[kLUpper] = {-70, 0, -10};
  p.rot[kLFore] = {-20, 0, 0};
  p.weaponPos = {0.08f, 0.12f, 0.22f};
  // Cancels the spine's 22 degrees of lean, so the gun points level. Change the two together.
  p.weaponRot = {-22, 0, 0};
  return p;
}

Pose LauncherReady() {
  Pose p = Ready();
  p.rot[kRUpper] = {-40, 0, 8};
  p.rot[kRFore] = {-70, 0, 0};
  p.rot[kLUpper] = {-70, 0, 8};
  p.rot[kLFore] = {-40, 0, 0};
  // Above the shoulder joint at 0.37 and level with it in z, so the tube rests over the right
  // shoulder.
  p.weaponPos = {0.12f, 0.44f, 0.0f};
  p.weaponRot = {-12, 0, 0};
  return p;
}

Pose LauncherAim() {
  Pose p = LauncherReady();
  p.rot[kSpine] = {8, 0, 0};
  p.rot[kHead] = {5, 8, 0};
  p.rot[kLThigh] = {-20, 0, 0};
  p.rot[kLCalf] = {15, 0, 0};
  p.rot[kRThigh] = {14, 0, 0};
  p.rot[kLUpper] = {-85, 0, 5};
  p.rot[kLFore] = {-20, 0, 0};
  p.weaponRot = {0, 0, 0};
  return p;
}

// A mortar man kneels at his tube; shooting he drops a round in.
Pose MortarReady() {
  // Mortar and gun crews have their hands free in all their poses, so their arm angles are used as
  // written.
  Pose p = Unarmed(Kneel(Ready()));
  p.rot[kSpine] = {18, 0, 0};
  p.rot[kRUpper] = {-50, 0, 0};
  p.rot[kRFore] = {-50, 0, 0};
  p.rot[kLUpper] = {-50, 0, 0};
  p.rot[kLFore] = {-50, 0, 0};
  return p;
}

Pose MortarLoad() {
  Pose p = MortarReady();
  p.rot[kSpine] = {30, 0, 0};
  // The lean counts too: 30 and -140 make -110, which is an arm raised 20 degrees above
  // horizontal.
  p.rot[kRUpper] = {-140, 0, -10};
  p.rot[kRFore] = {-20, 0, 0};
  p.rot[kLUpper] = {-130, 0, 10};
  p.rot[kLFore] = {-25, 0, 0};
  return p;
}

Pose CrewReady() {
  Pose p = Unarmed(Kneel(Ready()));
  p.rot[kSpine] = {15, 0, 0};
  p.rot[kRUpper] = {-40, 0, 5};
  p.rot[kRFore] = {-60, 0, 0};
  p.rot[kLUpper] = {-40, 0, -5};
  p.rot[kLFore] = {-60, 0, 0};
  return p;
}

Pose CrewFire() {
  Pose p = CrewReady();
  p.rot[kSpine] = {-5, 0, 0};
  p.rot[kHead] = {-10, 0, 0};
  p.rot[kRUpper] = {-160, 0, 0};
  p.rot[kRFore] = {0, 0, 0};
  // The left forearm keeps its -60 bend from CrewReady; the right one was straightened above for
  // the raised arm.
  p.rot[kLUpper] = {-100, 0, -10};
  return p;
}

// There is no default case, so a compiler can warn about a stance left out; the last return covers
// a value outside the enum.
Pose ReadyOf(Stance stance) {
  switch (stance) {
    case Stance::Rifle:
      return Ready();
    case Stance::MachineGun:
      return MachineGunReady();
    case Stance::Launcher:
      return LauncherReady();
    case Stance::Mortar:
      return MortarReady();
    case Stance::GunCrew:
      return CrewReady();
  }
  return Ready();
}

// A stride of the run: phase 0 or 1 swaps the legs.
Pose Stride(Stance stance, int phase, bool passing) {
  Pose p = Ready();
  // Crews that kneel to fight start from the standing Ready pose here, since a kneeling base would
  // fold the legs of a runner.
  if (stance == Stance::Launcher) p = LauncherReady();
  if (stance == Stance::MachineGun) {
    p.weaponPos = {0.1f, 0.12f, 0.14f};
    p.weaponRot = {-8, 0, 0};
    p.rot[kRUpper] = {-20, 0, 0};
    p.rot[kRFore] = {-50, 0, 0};
    p.rot[kLUpper] = {-40, 0, 10};
    p.rot[kLFore] = {-50, 0, 0};
  }
  // Sets x alone and after the stance choice, so all runners share one forward lean.
  p.rot[kSpine].x = 14;
  // The sign mirrors the thighs. At phase 0 without passing, the left thigh is at -38, reaching
  // forward, and the right at 38, trailing; phase 1 swaps them.
  const float s = phase == 0 ? 1.0f : -1.0f;
  // Passing is the moment between two footfalls. The body rises to 0.645 over the nearly straight
  // leg while the other, its calf folded to 75, swings through; at the footfall it sinks to 0.59.
  // At phase 0 the thighs come to -15 and 5.
  if (passing) {
    p.pelvisPos.y = kHipHeight + 0.025f;
    p.rot[kLThigh] = {-10.0f * s - 5, 0, 0};
    p.rot[kLCalf] = {phase == 0 ? 20.0f : 75.0f, 0, 0};
    p.rot[kRThigh] = {10.0f * s - 5, 0, 0};
    p.rot[kRCalf] = {phase == 0 ? 75.0f : 20.0f, 0, 0};
  } else {
    p.pelvisPos.y = kHipHeight - 0.03f;
    p.rot[kLThigh] = {-38.0f * s, 0, 0};
    p.rot[kLCalf] = {phase == 0 ? 10.0f : 55.0f, 0, 0};
    p.rot[kRThigh] = {38.0f * s, 0, 0};
    p.rot[kRCalf] = {phase == 0 ? 55.0f : 10.0f, 0, 0};
  }
  if (stance == Stance::Mortar || stance == Stance::GunCrew) {
    // Free arms swing against the legs.
    p.hold = false;
    // Positive is backward, so the left arm goes back while the left leg is forward.
    p.rot[kLUpper] = {28.0f * s, 0, 6};
    p.rot[kLFore] = {-25, 0, 0};
    p.rot[kRUpper] = {-28.0f * s, 0, -6};
    p.rot[kRFore] = {-25, 0, 0};
  }
  return p;
}

// Gives the two poses a shooting clip alternates between: at rest, or at the peak of the action
// when kick is set. Mortar and gun crews return early because their kick is a whole movement of
// its own, and the recoil offsets below would not suit it.
Pose Shoot(Stance stance, bool kick) {
  Pose p;
  switch (stance) {
    case Stance::Rifle:
      p = Aim();
      break;
    case Stance::MachineGun:
      p = MachineGunReady();
      break;
    case Stance::Launcher:
      p = LauncherAim();
      break;
    case Stance::Mortar:
      p = kick ? MortarLoad() : MortarReady();
      return p;
    case Stance::GunCrew:
      p = kick ? CrewFire() : CrewReady();
      return p;
  }
  if (kick) {
    // The weapon jumps back and its muzzle climbs 7 degrees, or 10 with the spine's share. The
    // hands need no change here, as Reach follows the moved weapon.
    p.weaponPos.z -= 0.05f;
    p.weaponRot.x -= 7;
    p.rot[kSpine].x -= 3;
    p.rot[kHead].x -= 3;
  }
  return p;
}

// How a figure stands when it has stopped to fight. A single-shot weapon
// fires from this pose (the simulation fires a burst's first shot while the
// unit stands, and only the rest of a burst from its attack state), so the
// weapon is shouldered and aimed, its muzzle at the model's "FirePoint".
Pose Stand(Stance stance) {
  // For each stance this equals Shoot without the kick, so idling and shooting begin from the same
  // pose and the figure does not jump between them.
  switch (stance) {
    case Stance::Rifle:
    case Stance::Launcher:
    case Stance::MachineGun:
      return Shoot(stance, false);
    case Stance::Mortar:
    case Stance::GunCrew:
      break;
  }
  return ReadyOf(stance);
}

// Three ways to fall, each starting from the standing pose.
std::vector<Key> Death(Stance stance, int which) {
  // The start keeps its grip on the weapon, while the later poses let go. Joints they do not set,
  // arms included, carry over from the standing pose.
  const Pose start = Stand(stance);
  Pose mid = Unarmed(start), end = Unarmed(start);
  if (which == 1) {  // thrown back
    mid.pelvisPos = {0, 0.5f, -0.1f};
    // Turning the pelvis tips the whole figure, because every other bone hangs below it. The turn
    // does not lower the hips, so each fall also sets the pelvis position, ending 0.12 or 0.13
    // above the ground.
    mid.rot[kPelvis] = {-35, 0, 0};
    mid.rot[kLThigh] = {-40, 0, 0};
    mid.rot[kLCalf] = {40, 0, 0};
    mid.rot[kRUpper] = {-100, 0, 30};
    mid.rot[kLUpper] = {-100, 0, -30};
    end.pelvisPos = {0, 0.13f, -0.35f};
    end.rot[kPelvis] = {-88, 0, 0};
    end.rot[kSpine] = {-4, 0, 0};
    end.rot[kHead] = {-10, 20, 0};
    end.rot[kRUpper] = {-150, 0, 40};
    end.rot[kRFore] = {-10, 0, 0};
    end.rot[kLUpper] = {-160, 0, -50};
    end.rot[kLFore] = {-10, 0, 0};
    end.rot[kLThigh] = {-8, 0, -6};
    end.rot[kLCalf] = {5, 0, 0};
    end.rot[kRThigh] = {-2, 0, 8};
    end.rot[kRCalf] = {15, 0, 0};
  } else if (which == 2) {  // folds forward onto the face
    mid.pelvisPos = {0, 0.36f, 0.08f};
    mid.rot[kPelvis] = {20, 0, 0};
    mid.rot[kSpine] = {35, 0, 0};
    mid.rot[kLThigh] = {-70, 0, 0};
    mid.rot[kLCalf] = {80, 0, 0};
    mid.rot[kRThigh] = {-60, 0, 0};
    mid.rot[kRCalf] = {85, 0, 0};
    end.pelvisPos = {0, 0.12f, 0.3f};
    end.rot[kPelvis] = {86, 0, 0};
    end.rot[kSpine] = {4, 0, 0};
    end.rot[kHead] = {10, -30, 0};
    end.rot[kRUpper] = {-20, 0, 30};
    end.rot[kRFore] = {-60, 0, 0};
    end.rot[kLUpper] = {-160, 0, -20};
    end.rot[kLFore] = {-20, 0, 0};
    end.rot[kLThigh] = {6, 0, -4};
    end.rot[kLCalf] = {30, 0, 0};
    end.rot[kRThigh] = {0, 0, 6};
    end.rot[kRCalf] = {5, 0, 0};
  } else {  // spins and drops sideways
    mid.pelvisPos = {0, 0.42f, 0};
    mid.rot[kPelvis] = {10, 50, 20};
    mid.rot[kLThigh] = {-60, 0, 0};
    mid.rot[kLCalf] = {90, 0, 0};
    mid.rot[kRThigh] = {-30, 0, 0};
    mid.rot[kRCalf] = {70, 0, 0};
    mid.rot[kRUpper] = {-30, 0, 60};
    end.pelvisPos = {-0.32f, 0.13f, 0.05f};
    end.rot[kPelvis] = {0, 70, 86};
    end.rot[kSpine] = {10, 0, 8};
    end.rot[kHead] = {0, 0, 15};
    end.rot[kRUpper] = {-90, 0, 40};
    end.rot[kRFore] = {-30, 0, 0};
    end.rot[kLUpper] = {-40, 0, -10};
    end.rot[kLFore] = {-50, 0, 0};
    end.rot[kLThigh] = {-50, 0, 0};
    end.rot[kLCalf] = {70, 0, 0};
    end.rot[kRThigh] = {-20, 0, 0};
    end.rot[kRCalf] = {40, 0, 0};
  }
  // Until the middle key the weapon stays where it was within the spine's frame; then it slides
  // aside and rolls over.
  end.weaponPos = start.weaponPos + glm::vec3(0.15f, -0.1f, 0.1f);
  end.weaponRot = {-5, 60, 85};
  // The last time must match the clip length given in SoldierAnimations.
  return {{0, start}, {0.28f, mid}, {0.7f, end}};
}

// Right-handed throw that starts and ends in the standing pose, so it can hand over to idling. The
// arm goes from 50 degrees back to 165 forward within 0.2 seconds. The weapon stays in place on
// the body while the hands are free, and the hands return to it at the last key.
std::vector<Key> Throw(Stance stance) {
  Pose a = Stand(stance);
  Pose windup = Unarmed(a), release = Unarmed(a);
  windup.rot[kSpine] = {-12, -20, 0};
  windup.rot[kRUpper] = {50, 0, 30};
  windup.rot[kRFore] = {-100, 0, 0};
  windup.rot[kLUpper] = {-80, 0, -20};
  windup.rot[kLThigh] = {-25, 0, 0};
  windup.rot[kLCalf] = {15, 0, 0};
  windup.rot[kRThigh] = {15, 0, 0};
  release.rot[kSpine] = {22, 15, 0};
  release.rot[kRUpper] = {-165, 0, 0};
  release.rot[kRFore] = {-15, 0, 0};
  release.rot[kLUpper] = {-20, 0, 10};
  release.rot[kLThigh] = {-30, 0, 0};
  release.rot[kLCalf] = {20, 0, 0};
  release.rot[kRThigh] = {20, 0, 0};
  return {{0, a}, {0.35f, windup}, {0.55f, release}, {0.95f, a}};
}

// Where the hands take hold of the weapon, in the weapon's frame.
struct Grip {
  // These defaults serve the rifle. The left hand sits 0.24 further along the barrel, which runs
  // along +z.
  glm::vec3 right{0, -0.03f, 0.0f};
  glm::vec3 left{0, -0.02f, 0.24f};
};

Grip GripOf(Stance stance) {
  switch (stance) {
    case Stance::MachineGun:
      return {{0, -0.05f, -0.04f}, {-0.02f, -0.05f, 0.24f}};
    case Stance::Launcher:
      return {{0, -0.12f, 0.05f}, {0, -0.07f, 0.3f}};
    // Mortar and gun crews land here too, but their poses never hold, so their grip goes unused.
    default:
      return {};
  }
}

// Must equal the drop from shoulder to elbow in BuildFigure, and kForearm the hand's offset in the
// forearm mesh; otherwise the solved hand and the drawn one part.
constexpr float kUpperArm = 0.25f;
constexpr float kForearm = 0.235f;  // elbow to the middle of the hand

// Two-bone reach: the rotations of an upper arm hanging from shoulder (in
// the spine's frame) and of its forearm so that the hand is at target, the
// elbow bending down and outward.
std::pair<glm::quat, glm::quat> Reach(const glm::vec3& shoulder, const glm::vec3& target, float side) {
  // Shoulder, elbow and hand form a triangle with two known sides. The distance to the target
  // gives the third, the law of cosines gives the angles, and the pole vector picks the plane in
  // which the elbow bends.
  glm::vec3 to = target - shoulder;
  float d = glm::length(to);
  // A target on the shoulder itself has no direction, so straight down stands in and the division
  // by zero is avoided.
  const glm::vec3 dir = d > 1e-5f ? to / d : glm::vec3(0, -1, 0);
  // Keeps the triangle possible and the divisor below above zero. A target beyond 0.483 is not
  // reached: the hand stops short of it on the same line.
  d = std::clamp(d, 0.06f, kUpperArm + kForearm - 0.002f);
  // For a target 0.34 away this is about 44 degrees between the upper arm and the line to the
  // hand, and the elbow's inner angle is about 89.
  const float atShoulder =
      std::acos(std::clamp((kUpperArm * kUpperArm + d * d - kForearm * kForearm) / (2 * kUpperArm * d), -1.0f, 1.0f));
  const float atElbow = std::acos(
      std::clamp((kUpperArm * kUpperArm + kForearm * kForearm - d * d) / (2 * kUpperArm * kForearm), -1.0f, 1.0f));
  // Where the elbow would like to go: mostly down, outward to its own side, and a little back.
  glm::vec3 pole(side * 0.6f, -1.0f, -0.3f);
  // Removes the part along the arm's line, leaving a direction square to it. When the arm points
  // along the pole nothing is left to normalize, so the elbow goes straight out sideways.
  glm::vec3 n = pole - glm::dot(pole, dir) * dir;
  if (glm::length(n) < 1e-4f) n = glm::vec3(side, 0, 0);
  n = glm::normalize(n);
  const glm::vec3 upper = dir * std::cos(atShoulder) + n * std::sin(atShoulder);
  const glm::vec3 elbow = shoulder + upper * kUpperArm;
  const glm::vec3 fore = glm::normalize(shoulder + dir * d - elbow);
  // The upper arm's frame: -y along the bone, +z towards the side the
  // forearm bends to (a forearm bends about its own x).
  glm::vec3 z = fore - glm::dot(fore, upper) * upper;
  // With a nearly straight arm the forearm shows no bending side, so a perpendicular is made from
  // the x axis instead.
  z = glm::length(z) < 1e-4f ? glm::normalize(glm::cross(upper, glm::vec3(1, 0, 0))) : glm::normalize(z);
  const glm::vec3 y = -upper;
  // This order of the cross product gives a right-handed frame, which the conversion to a
  // quaternion needs; swapping the operands would make it a mirror image.
  const glm::vec3 x = glm::cross(y, z);
  const glm::quat qUpper = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
  // A straight elbow has an inner angle of 180 and a bend of 0; an inner angle of 89 becomes a
  // bend of 91. It is applied as a negative x turn, which swings the forearm towards +z of the
  // upper arm.
  const float bend = glm::degrees(glm::pi<float>() - atElbow);
  return {qUpper, engine::Euler(-bend, 0, 0)};
}

// The rotations of every bone in a pose.
std::array<glm::quat, kJoints> Rotations(const Pose& p, const Grip& grip) {
  std::array<glm::quat, kJoints> q;
  // All joints get their written angles first; for a held weapon the four arm entries are then
  // replaced.
  for (int j = 0; j < kJoints; ++j) q[static_cast<size_t>(j)] = engine::Euler(p.rot[static_cast<size_t>(j)]);
  if (p.hold) {
    const glm::quat wr = engine::Euler(p.weaponRot);
    // Carries the grip from the weapon's frame into the spine's, where the shoulder is also given.
    const glm::vec3 right = p.weaponPos + wr * grip.right;
    const glm::vec3 left = p.weaponPos + wr * grip.left;
    std::tie(q[kRUpper], q[kRFore]) = Reach(kRightShoulder, right, 1.0f);
    std::tie(q[kLUpper], q[kLFore]) = Reach(kLeftShoulder, left, -1.0f);
  }
  return q;
}

void AddTracks(engine::AnimationClip& clip, const std::string& prefix, const std::vector<Key>& keys, const Grip& grip) {
  const auto& paths = kJointPaths;
  std::vector<std::array<glm::quat, kJoints>> rotations;
  for (const Key& k : keys) rotations.push_back(Rotations(k.pose, grip));
  auto track = [&](const std::string& path, engine::AnimatedProperty property) -> engine::AnimationTrack& {
    engine::AnimationTrack& t = clip.tracks.emplace_back();
    t.path = prefix + path;
    t.property = property;
    return t;
  };
  engine::AnimationTrack& pelvis = track(paths[kPelvis], engine::AnimatedProperty::LocalPosition);
  for (const Key& k : keys) pelvis.keys.push_back({k.time, k.pose.pelvisPos});
  for (int j = 0; j < kJoints; ++j) {
    engine::AnimationTrack& t = track(paths[static_cast<size_t>(j)], engine::AnimatedProperty::LocalRotation);
    for (size_t i = 0; i < keys.size(); ++i) {
      engine::Keyframe key;
      key.time = keys[i].time;
      key.rotation = rotations[i][static_cast<size_t>(j)];
      t.keys.push_back(key);
    }
  }
  engine::AnimationTrack& weaponPos = track(kWeaponPath, engine::AnimatedProperty::LocalPosition);
  for (const Key& k : keys) weaponPos.keys.push_back({k.time, k.pose.weaponPos});
  engine::AnimationTrack& weaponRot = track(kWeaponPath, engine::AnimatedProperty::LocalRotation);
  for (const Key& k : keys) {
    engine::Keyframe key;
    key.time = k.time;
    key.rotation = engine::Euler(k.pose.weaponRot);
    weaponRot.keys.push_back(key);
  }
}

std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float length, bool loop, Stance stance,
                                            const std::vector<std::string>& prefixes, const std::vector<Key>& keys) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->loop = loop;
  // One clip can drive several figures in step, one per prefix. A prefix is joined to the bone
  // path as it stands, so it must be empty or bring its own closing slash.
  for (const std::string& prefix : prefixes) AddTracks(*clip, prefix, keys, GripOf(stance));
  return clip;
}

std::vector<Key> IdleKeys(Stance stance) {
  // Breathing and a slow sweep of the aim.
  Pose a = Stand(stance), b = a;
  // The weapon hangs from the spine and follows this sway; the arms are solved again for the new
  // pose.
  b.rot[kSpine] += glm::vec3(2, 4, 0);
  b.rot[kHead] += glm::vec3(-3, 6, 0);
  b.pelvisPos.y -= 0.008f;
  // First and last poses are the same, so the loop has no visible seam. The 2 seconds are repeated
  // as the clip length in SoldierAnimations.
  return {{0, a}, {1.0f, b}, {2.0f, a}};
}

// One cycle of two strides. At its length a stride covers about what a
// soldier moves in the simulation (1.25 to 1.5 units a second), so that the
// feet do not slide much.
constexpr float kRunCycle = 0.84f;

std::vector<Key> RunKeys(Stance stance) {
  // A footfall and a passing pose for each leg divide the cycle into quarters of 0.21 seconds. The
  // fifth key repeats the first to close the loop.
  const float q = kRunCycle / 4;
  return {{0, Stride(stance, 0, false)},
          {q, Stride(stance, 0, true)},
          {2 * q, Stride(stance, 1, false)},
          {3 * q, Stride(stance, 1, true)},
          {kRunCycle, Stride(stance, 0, false)}};
}

std::vector<Key> ShootKeys(Stance stance) {
  if (stance == Stance::Mortar || stance == Stance::GunCrew) {
    return {{0, Shoot(stance, false)}, {0.5f, Shoot(stance, true)}, {1.2f, Shoot(stance, false)}};
  }
  // The return to rest comes at three times this moment, which must stay below length to keep the
  // keys in order: 0.12 of 0.16 seconds for the machine gun, 0.18 of 0.6 for the others. The rest
  // of the time holds the aim until the clip loops.
  const float kickAt = stance == Stance::MachineGun ? 0.04f : 0.06f;
  const float length = stance == Stance::MachineGun ? 0.16f : 0.6f;
  return {{0, Shoot(stance, false)}, {kickAt, Shoot(stance, true)}, {kickAt * 3, Shoot(stance, false)},
          {length, Shoot(stance, false)}};
}

void ApplyPose(engine::GameObject& figure, const Pose& p, Stance stance) {
  const auto& paths = kJointPaths;
  const std::array<glm::quat, kJoints> q = Rotations(p, GripOf(stance));
  for (int j = 0; j < kJoints; ++j) {
    if (engine::Transform* t = figure.transform().Find(paths[static_cast<size_t>(j)])) {
      t->SetLocalRotation(q[static_cast<size_t>(j)]);
    }
  }
  if (engine::Transform* t = figure.transform().Find(paths[kPelvis])) t->SetLocalPosition(p.pelvisPos);
  if (engine::Transform* t = figure.transform().Find(kWeaponPath)) {
    t->SetLocalPosition(p.weaponPos);
    t->SetLocalEulerAngles(p.weaponRot);
  }
}

// Meshes of the figure, one set per look, shared by every figure with it.
struct FigureMeshes {
  // Left and right limbs use the same mesh, which is why the limbs are modelled symmetrically
  // about x.
  std::shared_ptr<const engine::Mesh> hips, torso, head, upperArm, forearm, thigh, calf;
};

// Each mesh is modelled around its own joint. The limbs hang down -y from the origin, so turning
// the bone swings them from the shoulder, elbow, hip or knee.
FigureMeshes MakeFigureMeshes(const FigureLook& look) {
  const Paint& paint = PaintOf(look.nation);
  // Camouflage replaces the tunic colour, which also reaches the arms and the field cap; trousers
  // and gear keep the nation's paint.
  const Color tunic = look.camouflage ? (look.nation == game::NATION::GER ? Color(0.40f, 0.44f, 0.24f)
                                                                          : Color(0.26f, 0.34f, 0.17f))
                                      : paint.uniform;
  FigureMeshes m;
  m.hips = MeshBuilder()
               .AddBox({0, -0.01f, 0}, {0.30f, 0.15f, 0.19f}, paint.trousers)
               .AddBox({0, 0.05f, 0}, {0.31f, 0.04f, 0.20f}, paint.gear)
               .Build("Hips");
  MeshBuilder torso;
  AddSlopedBlock(torso, {0, 0.2f, 0}, {0.30f, 0.40f, 0.19f}, 0.38f, 0.21f, 0, tunic);
  if (look.camouflage) {
    // Blotches of brown and dark green over the smock, front and back.
    const Color brown(0.36f, 0.27f, 0.16f), dark = Shade(tunic, 0.55f);
    // The patches reach out to 0.11, past the torso's half depth of 0.095 at the waist and 0.105
    // at the top, so they show over the whole slope.
    for (const float z : {0.1f, -0.1f}) {
      torso.AddBox({0.08f, 0.28f, z}, {0.12f, 0.1f, 0.02f}, brown)
          .AddBox({-0.09f, 0.12f, z}, {0.11f, 0.11f, 0.02f}, dark)
          .AddBox({0.06f, 0.08f, z}, {0.12f, 0.08f, 0.02f}, dark)
          .AddBox({-0.07f, 0.32f, z}, {0.1f, 0.08f, 0.02f}, brown);
    }
    // A hood lying over the shoulders.
    torso.AddBox({0, 0.4f, -0.08f}, {0.3f, 0.08f, 0.12f}, dark);
  }
  // Webbing straps over the chest, a belt, and a pack on the back.
  torso.AddBox({0.08f, 0.22f, 0.1f}, {0.04f, 0.38f, 0.02f}, paint.gear)
      .AddBox({-0.08f, 0.22f, 0.1f}, {0.04f, 0.38f, 0.02f}, paint.gear)
      .AddBox({0, 0.02f, 0}, {0.32f, 0.05f, 0.21f}, paint.gear);
  if (look.pack) torso.AddBox({0, 0.24f, -0.14f}, {0.24f, 0.24f, 0.1f}, Shade(paint.gear, 0.85f));
  torso.AddBox({0, 0.41f, 0}, {0.1f, 0.04f, 0.1f}, colors::kSkin);
  m.torso = torso.Build("Torso");

  MeshBuilder head;
  head.AddSphere({0, 0.13f, 0.005f}, 0.115f, 4, 8, colors::kSkin);
  switch (look.headgear) {
    case Headgear::Helmet:
      if (look.nation == game::NATION::GER) {
        // The coal-scuttle helmet: a dome over a flared skirt at the sides
        // and back.
        head.AddCylinder({0, 0.15f, -0.012f}, 0.16f, 0.07f, 10, paint.helmet);
        // Flattens the dome to 85 percent of its height; the reset afterwards keeps the transform
        // off later shapes.
        head.SetTransform({0, 0.19f, 0}, glm::quat(1, 0, 0, 0), {1, 0.85f, 1});
        head.AddSphere({0, 0, 0}, 0.14f, 4, 10, paint.helmet);
        head.ResetTransform();
      } else {
        head.AddCylinder({0, 0.16f, 0}, 0.165f, 0.022f, 12, paint.helmet);
        head.SetTransform({0, 0.17f, 0}, glm::quat(1, 0, 0, 0), {1, 0.9f, 1.05f});
        head.AddSphere({0, 0.01f, 0}, 0.14f, 4, 10, paint.helmet);
        head.ResetTransform();
      }
      break;
    case Headgear::FieldCap:
      head.AddCylinder({0, 0.22f, -0.01f}, 0.12f, 0.07f, 10, Shade(tunic, 0.9f));
      head.AddBox({0, 0.195f, 0.11f}, {0.16f, 0.02f, 0.08f}, Shade(tunic, 0.6f));
      break;
    case Headgear::Bare:
      // Hair is a second ball set higher and further back: it tops the skull at 0.28 against
      // 0.245, but ends at z 0.10 in front, leaving the face at 0.12 uncovered.
      head.AddSphere({0, 0.17f, -0.01f}, 0.11f, 3, 8, Color(0.35f, 0.24f, 0.14f));
      break;
  }
  m.head = head.Build("Head");
  m.upperArm = MeshBuilder().AddBox({0, -0.12f, 0}, {0.1f, 0.27f, 0.11f}, tunic).Build("UpperArm");
  // The hand is part of this mesh, and its offset of 0.235 is the length Reach counts on.
  m.forearm = MeshBuilder()
                  .AddBox({0, -0.1f, 0}, {0.09f, 0.22f, 0.1f}, tunic)
                  .AddSphere({0, -0.235f, 0}, 0.05f, 3, 6, colors::kSkin)
                  .Build("Forearm");
  m.thigh = MeshBuilder().AddBox({0, -0.14f, 0}, {0.13f, 0.29f, 0.14f}, paint.trousers).Build("Thigh");
  const Color legging = look.nation == game::NATION::USA ? colors::kCanvas : colors::kBoot;
  m.calf = MeshBuilder()
               .AddBox({0, -0.1f, 0}, {0.12f, 0.2f, 0.13f}, paint.trousers)
               .AddBox({0, -0.2f, 0}, {0.125f, 0.1f, 0.135f}, legging)
               .AddBox({0, -0.25f, 0.03f}, {0.13f, 0.07f, 0.2f}, colors::kBoot)
               .Build("Calf");
  return m;
}

// Builds a look's meshes on first use. The key must contain each field that MakeFigureMeshes
// reads, or two looks would share the wrong meshes; scale is left out because BuildFigure applies
// it to the root. The returned reference stays valid as the map grows.
const FigureMeshes& MeshesFor(const FigureLook& look) {
  static std::map<std::tuple<int, int, bool, bool>, FigureMeshes> cache;
  const auto key = std::make_tuple(static_cast<int>(look.nation), static_cast<int>(look.headgear), look.camouflage,
                                   look.pack);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, MakeFigureMeshes(look)).first;
  return it->second;
}

}  // namespace

// The same names as the clips SoldierAnimations adds; keep the two lists in step.
const std::vector<std::string>& SoldierStateNames() {
  static const std::vector<std::string> names = {"guard_run", "combat_idle", "combat_shoot", "combat_throw",
                                                 "death1",    "death2",      "death3"};
  return names;
}

Figure BuildFigure(engine::GameObject& parent, const std::string& name, const FigureLook& look) {
  const FigureMeshes& m = MeshesFor(look);
  Figure f;
  f.root = Part(parent, name);
  // Scaling the root leaves everything below in unscaled units, so poses and arm lengths fit
  // figures of any size.
  f.root->transform().SetLocalScale(glm::vec3(look.scale));
  engine::GameObject* bip = Part(*f.root, "Bip001");
  f.pelvis = Part(*bip, "Bip001 Pelvis", m.hips, {0, kHipHeight, 0});
  f.spine = Part(*f.pelvis, "Bip001 Spine", m.torso, {0, 0.05f, 0});
  Part(*f.spine, "Bip001 Head", m.head, {0, 0.42f, 0});
  engine::GameObject* lu = Part(*f.spine, "Bip001 L UpperArm", m.upperArm, kLeftShoulder);
  Part(*lu, "Bip001 L Forearm", m.forearm, {0, -0.25f, 0});
  engine::GameObject* ru = Part(*f.spine, "Bip001 R UpperArm", m.upperArm, kRightShoulder);
  // This is the forearm object, with its origin at the elbow; the hand is 0.235 further down its
  // -y axis.
  f.rightHand = Part(*ru, "Bip001 R Forearm", m.forearm, {0, -0.25f, 0});
  engine::GameObject* lt = Part(*f.pelvis, "Bip001 L Thigh", m.thigh, {-0.085f, -0.06f, 0});
  Part(*lt, "Bip001 L Calf", m.calf, {0, -0.29f, 0});
  engine::GameObject* rt = Part(*f.pelvis, "Bip001 R Thigh", m.thigh, {0.085f, -0.06f, 0});
  Part(*rt, "Bip001 R Calf", m.calf, {0, -0.29f, 0});
  // Gives a usable pose at once. No weapon exists under the spine yet, so one attached later is
  // placed only by a further pose or a clip.
  ApplyPose(*f.root, Ready(), Stance::Rifle);
  return f;
}

// Freezes a figure at the first key of a state. Names other than the two tested, throwing and
// deaths included, give the idle pose. A figure without a root is left alone.
void PoseFigure(const Figure& figure, Stance stance, const std::string& state) {
  if (!figure.root) return;
  std::vector<Key> keys;
  if (state == "guard_run") {
    keys = RunKeys(stance);
  } else if (state == "combat_shoot") {
    keys = ShootKeys(stance);
  } else {
    keys = IdleKeys(stance);
  }
  ApplyPose(*figure.root, keys.front().pose, stance);
}

void PoseSeated(const Figure& figure) {
  if (!figure.root) return;
  // The hips stay at standing height, 0.62 above the root before scaling, so whoever seats the
  // figure has to lower the root to suit the seat.
  Pose p = Ready();
  p.rot[kSpine] = {-5, 0, 0};
  p.rot[kLThigh] = {-85, 0, -5};
  p.rot[kRThigh] = {-85, 0, 5};
  p.rot[kLCalf] = {80, 0, 0};
  p.rot[kRCalf] = {80, 0, 0};
  p.rot[kLUpper] = {-50, 0, 5};
  p.rot[kRUpper] = {-50, 0, -5};
  p.rot[kLFore] = {-30, 0, 0};
  p.rot[kRFore] = {-30, 0, 0};
  // Without Unarmed the arms would reach for the weapon grips and ignore the angles above. The
  // stance merely selects a grip, which is then unused.
  ApplyPose(*figure.root, Unarmed(p), Stance::Rifle);
}

// Builds the seven clips once for each stance and prefix list and then returns the shared
// controller. The order of the prefixes counts: the same ones listed differently make a second
// entry.
std::shared_ptr<const engine::AnimatorController> SoldierAnimations(Stance stance,
                                                                     const std::vector<std::string>& prefixes) {
  static std::map<std::pair<int, std::vector<std::string>>, std::shared_ptr<const engine::AnimatorController>> cache;
  const auto key = std::make_pair(static_cast<int>(stance), prefixes);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->Add(Clip("guard_run", kRunCycle, true, stance, prefixes, RunKeys(stance)));
  controller->Add(Clip("combat_idle", 2.0f, true, stance, prefixes, IdleKeys(stance)));
  const std::vector<Key> shoot = ShootKeys(stance);
  // The length differs by stance, 1.2, 0.6 or 0.16 seconds, so it is read from the last key.
  controller->Add(Clip("combat_shoot", shoot.back().time, true, stance, prefixes, shoot));
  // Must match the last key in Throw; the 0.7 below must likewise match Death.
  controller->Add(Clip("combat_throw", 0.95f, false, stance, prefixes, Throw(stance)));
  for (int i = 1; i <= 3; ++i) {
    // The number in the name is also the kind of fall: 1 backward, 2 forward, 3 sideways.
    controller->Add(Clip("death" + std::to_string(i), 0.7f, false, stance, prefixes, Death(stance, i)));
  }
  cache.emplace(key, controller);
  return controller;
}

}  // namespace content::models
