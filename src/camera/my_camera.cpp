#include "camera/my_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"

namespace {

std::string Vec3Text(const glm::vec3& v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
  return text;
}

// The unsigned angle between two vectors in degrees (0 when either is 0).
float AngleBetween(const glm::vec2& a, const glm::vec2& b) {
  const float denominator = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denominator < 1e-15f) return 0;
  // Rounding can push the quotient just past 1, where acos would return NaN.
  const float cosine = std::clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f);
  return glm::degrees(std::acos(cosine));
}

// Euler angles read back as [-180, 180) so a tilt of 350 reads as -10.
float Signed(float degrees) {
  float d = std::fmod(degrees + 180.0f, 360.0f);
  // fmod keeps the sign of its argument: -200 gives -20 here, then 340, and 160 as the result.
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

}  // namespace

// Each step tolerates a missing parent, so an incomplete rig leaves null references instead of
// failing here.
void MyCamera::Bind() {
  engine::Transform* tilt = transform().Find("Tilt");
  _tilt = tilt ? &tilt->gameObject() : nullptr;
  engine::Transform* cam = tilt ? tilt->Find("Camera") : nullptr;
  _cameraObject = cam ? &cam->gameObject() : nullptr;
  _camera = cam ? cam->gameObject().GetComponent<engine::Camera>() : nullptr;
}

engine::Transform* MyCamera::tilt() const { return _tilt.Get() ? &_tilt.Get()->transform() : nullptr; }

engine::Transform* MyCamera::cameraTransform() const {
  return _cameraObject.Get() ? &_cameraObject.Get()->transform() : nullptr;
}

float MyCamera::TiltAngle() const {
  engine::Transform* t = tilt();
  return t ? Signed(t->localEulerAngles().x) : 0;
}

// Values out of range are only logged, not corrected. An incomplete rig returns early, and Update
// then does nothing.
void MyCamera::Start() {
  Bind();
  if (!tilt() || !cameraTransform() || !camera()) {
    engine::Debug::LogError("MyCamera: the rig needs a child \"Tilt\" with a child \"Camera\" carrying a camera");
    return;
  }
  const glm::vec3 pos = transform().position();
  if (pos.x < MIN_X || pos.x > MAX_X || pos.z < MIN_Z || pos.z > MAX_Z) {
    engine::Debug::LogError("Invalid position value:" + Vec3Text(pos));
  }
  const float zoom = cameraTransform()->localPosition().z;
  if (std::fabs(zoom) < MIN_ZOOM || std::fabs(zoom) > MAX_ZOOM) {
    engine::Debug::LogError("Invalid zoom value:" + std::to_string(zoom));
  }
  const float tiltX = TiltAngle();
  if (tiltX < MIN_TILT || tiltX > MAX_TILT) engine::Debug::LogError("Invalid tilt value:" + std::to_string(tiltX));
  // Degrees of tilt per pixel: a view 1000 pixels high gives 0.1, so a drag over its full height
  // is worth 100 degrees. The max avoids a division by zero.
  TILT_RATIO = THRESHOLD_RATIO / static_cast<float>(std::max(1, camera()->pixelHeight()));
}

void MyCamera::Update() {
  if (!tilt() || !cameraTransform() || !camera()) return;
  UpdateTouch();
  if (_desktopControls) UpdateDesktop();
}

// Ground units per pixel, growing with the camera distance so that a drag feels alike at every
// zoom. At distance 30 and 1000 pixels it is 30 * 0.75 / 1000 = 0.0225.
float MyCamera::GetRatioByHeight() const {
  const engine::Transform* cam = cameraTransform();
  const engine::Camera* c = camera();
  if (!cam || !c) return 0;
  return std::fabs(cam->localPosition().z) * RATIO_BY_HEIGHT / static_cast<float>(std::max(1, c->pixelHeight()));
}

bool MyCamera::IsOverUI() {
  if (!_checkOverUI || engine::Input::touchCount() == 0) return false;
  // A finger that went down on an interface element stays with it until it
  // lifts, even once it has been dragged off the element.
  const engine::Touch& touch = engine::Input::GetTouch(0);
  if (touch.phase == engine::TouchPhase::Began) {
    _uiFinger = engine::EventSystem::IsPointerOverGameObject(touch.fingerId) ? touch.fingerId : -1;
  }
  return _uiFinger == touch.fingerId || engine::EventSystem::IsPointerOverGameObject(touch.fingerId);
}

// The sign of the 2D cross product of rhs and vec: vec (0, 1) against rhs (1, 0) gives 1, so true.
// Parallel vectors give false.
bool MyCamera::CheckLeft(const glm::vec2& vec, const glm::vec2& rhs) { return vec.y * rhs.x - vec.x * rhs.y > 0; }

void MyCamera::CheckPosition() {
  glm::vec3 p = transform().position();
  p.x = std::clamp(p.x, MIN_X, MAX_X);
  p.z = std::clamp(p.z, MIN_Z, MAX_Z);
  transform().SetPosition(p);
}

// Applies the values without limits, so callers must pass ones in range. The rig's height and the
// angles and offsets not named by a parameter are kept.
void MyCamera::Set(float posX, float posZ, float rotY, float tiltX, float zoom) {
  const glm::vec3 p = transform().position();
  transform().SetPosition({posX, p.y, posZ});
  const glm::vec3 e = transform().eulerAngles();
  transform().SetEulerAngles({e.x, rotY, e.z});
  if (engine::Transform* t = tilt()) {
    const glm::vec3 te = t->localEulerAngles();
    t->SetLocalEulerAngles({tiltX, te.y, te.z});
  }
  if (engine::Transform* cam = cameraTransform()) {
    const glm::vec3 c = cam->localPosition();
    cam->SetLocalPosition({c.x, c.y, zoom});
  }
}

// Stores what the next frame compares with. The centre between the fingers is not included; the
// callers set it themselves.
void MyCamera::Remember(const glm::vec2& p0, const glm::vec2& p1) {
  _oldTouchPositions[0] = p0;
  _oldTouchPositions[1] = p1;
  _oldTouchVector = p0 - p1;
  _oldTouchDistance = glm::length(_oldTouchVector);
}

void MyCamera::Pan(const glm::vec2& velocity) {
  if (velocity != glm::vec2(0)) _playerPanned = true;
  transform().SetPosition(transform().position() + transform().right() * velocity.x +
                          transform().forward() * velocity.y);
}

void MyCamera::SetTilt(float x) {
  engine::Transform* t = tilt();
  const glm::vec3 e = t->localEulerAngles();
  t->SetLocalEulerAngles({x, e.y, e.z});
}

void MyCamera::Zoom(float z) {
  engine::Transform* cam = cameraTransform();
  const glm::vec3 c = cam->localPosition();
  cam->SetLocalPosition({c.x, c.y, z});
}

void MyCamera::UpdateTouch() {
  using engine::Input;
  const int n = Input::touchCount();
  if (n == 0) {
    _uiFinger = -1;
    _oldTouchPositions[0].reset();
    _oldTouchPositions[1].reset();
  } else if (n == 1) {
    const engine::Touch& touch = Input::GetTouch(0);
    if (IsOverUI() || touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) return;
    // A finger that has just gone down starts a drag, even when the last
    // frame seen still held the previous finger (a tap right after a tap).
    if (_oldTouchCount == 1 && _oldTouchPositions[0] && touch.phase != engine::TouchPhase::Began) {
      _velocity2 = (*_oldTouchPositions[0] - touch.position) * GetRatioByHeight();
      Pan(_velocity2);
      _oldTouchPositions[0] = touch.position;
    } else {
      _oldTouchPositions[0] = touch.position;
      _oldTouchPositions[1].reset();
    }
  } else if (n == 2) {
    const glm::vec2 p0 = Input::GetTouch(0).position;
    const glm::vec2 p1 = Input::GetTouch(1).position;
    if (_oldTouchCount == 2 && _oldTouchPositions[0] && _oldTouchPositions[1]) {
      const glm::vec2 v = p0 - p1;
      const float d = glm::length(v);
      const float z = cameraTransform()->localPosition().z +
                      (d - _oldTouchDistance) * GetRatioByHeight() * ZOOM_MULTIFIER;
      // One huge step could also carry the camera through the pivot to the
      // other side, where |z| is in range again; the zoom keeps its side.
      const bool sameSide = (z < 0) == (cameraTransform()->localPosition().z < 0);
      if (MIN_ZOOM <= std::fabs(z) && std::fabs(z) <= MAX_ZOOM && sameSide) Zoom(z);
      const float s = CheckLeft(v, _oldTouchVector) ? 1.0f : -1.0f;
      transform().RotateAround(transform().position(), glm::vec3(0, 1, 0),
                               s * AngleBetween(v, _oldTouchVector) * ROTATE_MULTIFIER);
      const glm::vec2 c = (p0 + p1) * 0.5f;
      _velocity2 = (_oldCenterPosition - c) * GetRatioByHeight();
      Pan(_velocity2);
      _oldCenterPosition = c;
      Remember(p0, p1);
    } else {
      Remember(p0, p1);
      _oldCenterPosition = (p0 + p1) * 0.5f;
    }
  } else {
    const glm::vec2 p0 = Input::GetTouch(0).position;
    const glm::vec2 p1 = Input::GetTouch(1).position;
    if (_oldTouchCount == 3 && _oldTouchPositions[0] && _oldTouchPositions[1]) {
      const float f = -((p0.y - _oldTouchPositions[0]->y) + (p1.y - _oldTouchPositions[1]->y)) / 2;
      const float x = TiltAngle() + f * TILT_RATIO;
      SetTilt(f > 0 ? std::min(x, MAX_TILT) : std::max(x, MIN_TILT));
      Remember(p0, p1);
    } else {
      Remember(p0, p1);
      _oldCenterPosition = (p0 + p1) * 0.5f;
    }
  }
  _oldTouchCount = n;
  CheckPosition();
}

void MyCamera::UpdateDesktop() {
  using engine::Input;
  using engine::Key;
  const glm::vec2 mouse = Input::mousePosition();
  // The first frame has no earlier position, so it counts as no movement rather than a jump.
  const glm::vec2 delta = _mouseKnown ? mouse - _lastMouse : glm::vec2(0);
  _lastMouse = mouse;
  _mouseKnown = true;
  const bool overUI = _checkOverUI && engine::EventSystem::IsPointerOverGameObject();
  bool moved = false;

  const float wheel = Input::mouseScrollDelta().y;
  if (wheel != 0 && !overUI) {
    // Wheel away from the user brings the camera closer (a less negative z).
    const float z = cameraTransform()->localPosition().z;
    const float sign = z < 0 ? -1.0f : 1.0f;
    // Works on the distance and restores the sign afterwards. Unlike the pinch, a step too far
    // stops at the limit: one notch from -21 ends at -20.
    const float distance = std::clamp(std::fabs(z) - wheel * WHEEL_ZOOM_STEP, MIN_ZOOM, MAX_ZOOM);
    Zoom(sign * distance);
  }
  if (Input::GetMouseButton(static_cast<int>(engine::MouseButton::Right)) && delta.x != 0) {
    transform().RotateAround(transform().position(), glm::vec3(0, 1, 0), delta.x * DRAG_TURN_RATIO);
  }
  float tiltStep = 0;
  if (Input::GetMouseButton(static_cast<int>(engine::MouseButton::Middle))) tiltStep -= delta.y * TILT_RATIO;
  const float dt = engine::Time::unscaledDeltaTime();
  if (Input::GetKey(Key::PageUp)) tiltStep += KEY_TILT_SPEED * dt;
  if (Input::GetKey(Key::PageDown)) tiltStep -= KEY_TILT_SPEED * dt;
  if (tiltStep != 0) SetTilt(std::clamp(TiltAngle() + tiltStep, MIN_TILT, MAX_TILT));

  glm::vec2 pan{0};
  if (Input::GetKey(Key::Left) || Input::GetKey(Key::A)) pan.x -= 1;
  if (Input::GetKey(Key::Right) || Input::GetKey(Key::D)) pan.x += 1;
  if (Input::GetKey(Key::Up) || Input::GetKey(Key::W)) pan.y += 1;
  if (Input::GetKey(Key::Down) || Input::GetKey(Key::S)) pan.y -= 1;
  if (pan != glm::vec2(0)) {
    // Scaled by the camera distance: at 30 one key pans 30 * 0.8 = 24 units per second.
    Pan(pan * std::fabs(cameraTransform()->localPosition().z) * KEY_PAN_SPEED * dt);
    moved = true;
  }
  // Only the key pan can move the rig here; the right drag turns it about its own position.
  if (moved) CheckPosition();
}

void MyCamera::Follow(float x, float z) {
  const glm::vec3 p = transform().position();
  transform().SetPosition({x, p.y, z});
  CheckPosition();
}

bool MyCamera::TakePlayerPan() {
  const bool panned = _playerPanned;
  _playerPanned = false;
  return panned;
}
