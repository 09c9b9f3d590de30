#pragma once
// The battlefield camera rig, steered by touch: one finger pans over the
// ground, two fingers pinch to zoom, twist to turn and move together to pan,
// three fingers dragged up or down tilt the view. The rig stays inside a
// rectangle of the ground plane. Presentation only: nothing here reaches the
// simulation.
//
// The rig is three objects: this one (position on the ground, heading about
// the vertical axis), its child "Tilt" (pitch about its local x axis, in
// degrees) and that one's child "Camera" (the engine camera; its local z is
// the zoom, negative: the camera sits behind the tilt pivot).
//
// A gesture acts only in a frame whose touch count equals that of the
// previous handled frame; any change of finger count re-initialises the
// remembered positions first, so the view never jumps when fingers are added
// or lifted. There is no inertia.
//
// On the desktop the left mouse button is finger 0, so dragging pans. On top
// of the gestures, and on real time so that they work while the battle is
// paused: the wheel zooms, a right drag turns, a middle drag or Page Up /
// Page Down tilts, arrow keys and WASD pan.

#include <array>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class MyCamera : public engine::ComponentOf<MyCamera> {
 public:
  static constexpr float RATIO_BY_HEIGHT = 0.75f;
  static constexpr float THRESHOLD_RATIO = 100.0f;
  // Desktop steps: engine units of zoom per wheel notch, degrees of heading
  // per pixel of right drag, tilt degrees per second of Page Up/Down, and pan
  // speed in camera distances per second.
  static constexpr float WHEEL_ZOOM_STEP = 3.0f;
  static constexpr float DRAG_TURN_RATIO = 0.25f;
  static constexpr float KEY_TILT_SPEED = 45.0f;
  static constexpr float KEY_PAN_SPEED = 0.8f;

  float MIN_X = -100, MAX_X = 100;
  float MIN_Z = -100, MAX_Z = 100;
  float MIN_ZOOM = 20, MAX_ZOOM = 100;
  float MIN_TILT = 10, MAX_TILT = 90;
  float ZOOM_MULTIFIER = 1;
  float ROTATE_MULTIFIER = 1;
  bool _checkOverUI = false;
  // Mouse and keyboard controls on top of the gestures.
  bool _desktopControls = true;

  float TILT_RATIO = 0;

  float GetRatioByHeight() const;
  // Whether touch 0 is over an interface element, or went down on one
  // (with _checkOverUI on).
  bool IsOverUI();
  static bool CheckLeft(const glm::vec2& vec, const glm::vec2& rhs);
  void CheckPosition();
  void Set(float posX, float posZ, float rotY, float tilt, float zoom);
  void UpdateTouch();
  void UpdateDesktop();

  engine::Transform* tilt() const;
  engine::Transform* cameraTransform() const;
  engine::Camera* camera() const { return _camera.Get(); }
  // The tilt's local x angle in degrees.
  float TiltAngle() const;

  // Following a unit: the rig's ground point goes to (x, z) every frame the
  // follower calls this, keeping heading, tilt and zoom. The label says what
  // is followed ("Following Sherman") for the viewpoint button; an empty one
  // means nothing is.
  void Follow(float x, float z);
  void SetFollowLabel(const std::string& label) { _followLabel = label; }
  const std::string& FollowLabel() const { return _followLabel; }
  // Whether the player has panned the view since the last call; a pan lets
  // go of a followed unit.
  bool TakePlayerPan();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Bind();
  void Remember(const glm::vec2& p0, const glm::vec2& p1);
  void Pan(const glm::vec2& velocity);
  void SetTilt(float x);
  void Zoom(float z);

  engine::WeakRef<engine::GameObject> _tilt;
  engine::WeakRef<engine::GameObject> _cameraObject;
  engine::WeakRef<engine::Camera> _camera;
  std::array<std::optional<glm::vec2>, 2> _oldTouchPositions;
  glm::vec2 _oldTouchVector{0};
  float _oldTouchDistance = 0;
  glm::vec2 _oldCenterPosition{0};
  int _oldTouchCount = 0;
  glm::vec2 _velocity2{0};
  glm::vec2 _lastMouse{0};
  bool _mouseKnown = false;
  int _uiFinger = -1;  // the finger that went down on the interface
  std::string _followLabel;
  bool _playerPanned = false;
};
