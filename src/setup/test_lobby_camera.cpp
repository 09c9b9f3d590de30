/*
 * Frames the lower half of the field and turns touches, mouse and keys into camera moves and unit
 * edits. Update sends each frame either to the touch or to the mouse handler, then to the keys;
 * panning and zooming go through small helpers that hold the camera within its limits. Taps reach
 * TestLobbyUI for placing, right clicks reach TestLobbyManager for removal. Start must run Frame
 * first, because the orthographic size it finds is the widest zoom and the base of the key panning
 * speed.
 */
#include "setup/test_lobby_camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "setup/test_lobby_manager.h"
#include "setup/test_lobby_ui.h"
#include "view/view_constant.h"

namespace {

// The lower half with a margin, engine units.
constexpr float kFrameWidth = 56;
constexpr float kFrameDepth = 44;
constexpr float kFrameCentreZ = -20;
constexpr float kPanSpeed = 30;  // engine units per second at the start zoom

}  // namespace

void TestLobbyCamera::Start() {
  _camera = GetComponent<engine::Camera>();
  _status = STATUS::NONE;
  // One percent of the screen width, so a tap tolerates a similar finger wobble at any resolution:
  // 10.8 pixels on a screen 1080 wide.
  THRESHOLD = static_cast<float>(engine::Screen::width()) / 100.0f;
  transform().SetEulerAngles({90, 0, 0});
  Frame();
}

void TestLobbyCamera::Frame() {
  engine::Camera* camera = _camera.Get();
  if (camera == nullptr || camera->pixelHeight() <= 0) return;
  camera->orthographic = true;
  const float h = static_cast<float>(camera->pixelHeight());
  const float w = static_cast<float>(camera->pixelWidth());
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  float low = bottomUnits * scale;
  float band = h - (topUnits + bottomUnits) * scale;
  // When the strips leave less than 30% of the height, they are ignored and the middle 80% of the
  // screen is used, which also keeps the scale below from being zero or negative.
  if (band < h * 0.3f) {
    low = h * 0.1f;
    band = h * 0.8f;
  }
  // The smaller scale makes both directions fit. A band of 880 pixels allows 880 / 44 = 20 per
  // unit, a width of 1080 allows 1080 / 56, about 19.3, so the width decides.
  const float pixelsPerUnit = std::min(band / kFrameDepth, w / kFrameWidth);
  // An orthographic size is half the visible height in world units, hence h / 2.
  camera->orthographicSize = h / 2 / pixelsPerUnit;
  _orthographicSize = camera->orthographicSize;
  const float bandCentre = low + band / 2;
  // Moves the camera the opposite way to the band's shift on screen, so the frame's centre lands
  // in the band. At 20 pixels per unit, a band centred 100 pixels above the middle gives z = -20 -
  // 5 = -25.
  const float z = kFrameCentreZ - (bandCentre - h / 2) / pixelsPerUnit;
  transform().SetPosition({0, 60, z});
  Clamp();
}

bool TestLobbyCamera::GetMousePosition(const glm::vec2& input, glm::vec3& res) const {
  const engine::Camera* camera = _camera.Get();
  engine::RaycastHit hit;
  if (camera != nullptr && engine::Physics::Raycast(camera->ScreenPointToRay(input), hit, engine::Physics::kInfinity,
                                                    VIEW_CONSTANT::TERRAIN_LAYER_MASK)) {
    // The height of the hit is dropped, so units are placed on the plane y = 0 even where the
    // terrain rises.
    res = glm::vec3(hit.point.x, 0, hit.point.z);
    return true;
  }
  res = glm::vec3(0);
  return false;
}

void TestLobbyCamera::Update() {
  // The status test matters after the last finger lifts: the touch count is then 0, but
  // HandleTouches must run once more to place the tap and return to NONE.
  if (engine::Input::touchCount() > 0 || _status != STATUS::NONE) {
    HandleTouches();
  } else {
    HandleMouse();
  }
  HandleKeys();
}

void TestLobbyCamera::LateUpdate() { FitGridLines(); }

void TestLobbyCamera::FitGridLines() {
  const engine::Camera* camera = _camera.Get();
  if (camera == nullptr || camera->pixelHeight() <= 0) return;
  const float unitsPerPixel = 2 * camera->orthographicSize / static_cast<float>(camera->pixelHeight());
  // The lines are touched only after a zoom or a change of screen height. The new value is stored
  // once the grid has been found, so a grid that does not exist yet is looked for again next
  // frame.
  if (unitsPerPixel == gridPixelSize_) return;
  engine::GameObject* grid = engine::GameObject::Find("Grid");
  if (grid == nullptr) return;
  gridPixelSize_ = unitsPerPixel;
  std::vector<engine::LineRenderer*> lines;
  grid->GetComponentsInChildren(lines, true);
  for (engine::LineRenderer* line : lines) {
    line->startWidth = 1.25f * unitsPerPixel;
    line->endWidth = 1.25f * unitsPerPixel;
  }
}

void TestLobbyCamera::HandleTouches() {
  using engine::Input;
  const int n = Input::touchCount();
  if (n == 0) {
    // DOWN still standing means the finger stayed within THRESHOLD; after a scroll or a pinch the
    // release places nothing.
    if (_status == STATUS::DOWN && _oldTouchPositions[0]) {
      glm::vec3 point;
      if (GetMousePosition(*_oldTouchPositions[0], point)) {
        _unitPos = point;
        if (TestLobbyUI* ui = TestLobbyUI::Instance()) ui->AddUnit(_unitPos);
      }
    }
    _oldTouchPositions[0].reset();
    _oldTouchPositions[1].reset();
    _status = STATUS::NONE;
    return;
  }
  if (n == 1) {
    const engine::Touch& touch = Input::GetTouch(0);
    // The widget test applies to a finger without a stored position. A drag that began on the
    // field goes on when it crosses a widget.
    if (engine::EventSystem::IsPointerOverGameObject(touch.fingerId) && !_oldTouchPositions[0]) return;
    // The stored position is kept here, because the tap is carried out in the later call that sees
    // no touches.
    if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) return;
    if (_oldTouchPositions[0]) {
      // While the finger is within THRESHOLD the stored position stays at the first touch, so the
      // first scroll covers the whole distance and the ground catches up with the finger.
      if (_status == STATUS::DOWN && glm::length(touch.position - *_oldTouchPositions[0]) < THRESHOLD) return;
      Scroll(*_oldTouchPositions[0], touch.position);
      _oldTouchPositions[0] = touch.position;
      _status = STATUS::SCROLL;
    } else {
      // A second stored position means one finger of a pinch was lifted. The remaining one then
      // pans, starting from where it is now so the view does not jump, and its release places no
      // unit.
      _status = _oldTouchPositions[1] ? STATUS::SCROLL : STATUS::DOWN;
      _oldTouchPositions[0] = touch.position;
      _oldTouchPositions[1].reset();
    }
    return;
  }
  _status = STATUS::ZOOM;
  const glm::vec2 a = Input::GetTouch(0).position;
  const glm::vec2 b = Input::GetTouch(1).position;
  const float d = glm::length(a - b);
  // Needs a distance from an earlier frame, so the first frame of a pinch just records one.
  // Fingers moving from 100 to 200 pixels apart halve the size, which doubles the magnification.
  if (_oldTouchPositions[1] && d > 0 && _oldTouchDistance > 0) {
    if (engine::Camera* camera = _camera.Get()) {
      camera->orthographicSize = std::min(camera->orthographicSize * _oldTouchDistance / d, _orthographicSize);
    }
  }
  _oldTouchPositions[0] = a;
  _oldTouchPositions[1] = b;
  _oldTouchVector = a - b;
  _oldTouchDistance = d;
}

void TestLobbyCamera::HandleMouse() {
  using engine::Input;
  const glm::vec2 pointer = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    mouseScrolled_ = false;
    if (engine::EventSystem::IsPointerOverGameObject()) {
      // Without a press point the drag and release branches do nothing, so a press that began on a
      // widget is ignored until the next press.
      mouseDown_.reset();
    } else {
      mouseDown_ = pointer;
    }
  } else if (mouseDown_ && Input::GetMouseButton(0)) {
    // Once a drag has passed THRESHOLD every further move pans, however small, and the release no
    // longer counts as a tap.
    if (mouseScrolled_ || glm::length(pointer - *mouseDown_) >= THRESHOLD) {
      Scroll(*mouseDown_, pointer);
      mouseDown_ = pointer;
      mouseScrolled_ = true;
    }
  } else if (mouseDown_ && Input::GetMouseButtonUp(0)) {
    glm::vec3 point;
    if (!mouseScrolled_ && GetMousePosition(*mouseDown_, point)) {
      _unitPos = point;
      if (TestLobbyUI* ui = TestLobbyUI::Instance()) ui->AddUnit(_unitPos);
    }
    mouseDown_.reset();
  }
  const int right = static_cast<int>(engine::MouseButton::Right);
  if (Input::GetMouseButtonDown(right)) {
    // The press point is remembered, so the unit removed is the one under the pointer when the
    // button went down.
    rightDown_ = engine::EventSystem::IsPointerOverGameObject() ? std::nullopt : std::optional<glm::vec2>(pointer);
  } else if (Input::GetMouseButtonUp(right) && rightDown_) {
    glm::vec3 point;
    if (GetMousePosition(*rightDown_, point)) {
      if (TestLobbyManager* manager = TestLobbyManager::Instance()) manager->RemoveUnit(point);
    }
    rightDown_.reset();
  }
  const float wheel = Input::mouseScrollDelta().y;
  // Each wheel step multiplies the size by 0.9: two steps give 0.81, and a negative step divides,
  // widening the view.
  if (wheel != 0 && !engine::EventSystem::IsPointerOverGameObject()) Zoom(std::pow(0.9f, wheel));
}

void TestLobbyCamera::HandleKeys() {
  using engine::Input;
  using engine::Key;
  engine::GameObject* focused = engine::EventSystem::currentSelectedGameObject();
  const auto* field = focused != nullptr ? focused->GetComponent<engine::InputField>() : nullptr;
  // While a text field is being edited, its arrow, plus and minus keys must not move the camera.
  if (field != nullptr && field->isFocused()) return;
  glm::vec3 pan(0);
  if (Input::GetKey(Key::Left)) pan.x -= 1;
  if (Input::GetKey(Key::Right)) pan.x += 1;
  if (Input::GetKey(Key::Up)) pan.z += 1;
  if (Input::GetKey(Key::Down)) pan.z -= 1;
  const engine::Camera* camera = _camera.Get();
  if (pan != glm::vec3(0) && camera != nullptr && _orthographicSize > 0) {
    // Scaled by the zoom so that panning looks equally fast on screen: at half the start size it
    // is 15 units per second.
    const float speed = kPanSpeed * camera->orthographicSize / _orthographicSize;
    transform().SetPosition(transform().position() + pan * speed * engine::Time::deltaTime());
    Clamp();
  }
  // 0.8 and 1.25 are reciprocals, so one press of each restores the size unless a limit cut in.
  if (Input::GetKeyDown(Key::Plus)) Zoom(0.8f);
  if (Input::GetKeyDown(Key::Minus)) Zoom(1.25f);
}

void TestLobbyCamera::Scroll(const glm::vec2& from, const glm::vec2& to) {
  const engine::Camera* camera = _camera.Get();
  if (camera == nullptr || camera->pixelHeight() <= 0) return;
  // Twice the orthographic size over the pixel height is world units per pixel: with size 20 and
  // 1000 pixels, a 50-pixel drag moves 2 units. Using from - to moves the camera against the drag,
  // so the ground follows the pointer.
  const glm::vec2 offset = (from - to) * camera->orthographicSize / static_cast<float>(camera->pixelHeight()) * 2.0f;
  const glm::vec3 world = transform().right() * offset.x + transform().up() * offset.y;
  transform().SetPosition(transform().position() + world);
  Clamp();
}

void TestLobbyCamera::Zoom(float factor) {
  engine::Camera* camera = _camera.Get();
  if (camera == nullptr) return;
  // std::clamp needs its upper bound to be at least the lower one. The max ensures that even when
  // the start size is below MIN_SIZE or still 0.
  camera->orthographicSize = std::clamp(camera->orthographicSize * factor, MIN_SIZE, std::max(_orthographicSize, MIN_SIZE));
}

void TestLobbyCamera::Clamp() {
  glm::vec3 p = transform().position();
  p.x = std::clamp(p.x, CAM_MIN_X, CAM_MAX_X);
  p.z = std::clamp(p.z, CAM_MIN_Z, CAM_MAX_Z);
  transform().SetPosition(p);
}
