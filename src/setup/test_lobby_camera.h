#pragma once
// The stage editor's orthographic camera and its taps: one finger pans the
// view, two fingers pinch to zoom (never wider than the view at start), and
// a finger that goes down and up without moving more than THRESHOLD pixels
// places (or removes) a unit at the point where it first touched, on
// release. A finger that starts over a widget is left to the widget.
//
// The mouse does the same: the left button taps and drags, the wheel zooms,
// the right button removes the unit under the pointer; the arrow keys pan,
// + and - zoom.
//
// The grid lines of the lower half are kept a little over a pixel wide whatever
// the zoom.
//
// At start the camera looks straight down and frames the lower half between
// the screen's top and bottom strips (topUnits, bottomUnits, in canvas
// units of `canvas`).
#include <optional>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

class TestLobbyCamera : public engine::ComponentOf<TestLobbyCamera> {
 public:
  enum class STATUS { NONE = 0, DOWN = 1, SCROLL = 2, ZOOM = 3 };

  static constexpr float CAM_MIN_X = -40.0f;
  static constexpr float CAM_MAX_X = 69.0f;
  static constexpr float CAM_MIN_Z = -57.0f;
  static constexpr float CAM_MAX_Z = 25.0f;
  // The closest zoom the wheel and the keys allow.
  static constexpr float MIN_SIZE = 2.0f;

  std::optional<glm::vec2> _oldTouchPositions[2];
  glm::vec2 _oldTouchVector{0};
  float _oldTouchDistance = 0;
  engine::WeakRef<engine::Camera> _camera;
  float _orthographicSize = 0;
  STATUS _status = STATUS::NONE;
  glm::vec3 _unitPos{0};
  float THRESHOLD = 0;

  float topUnits = 0;
  float bottomUnits = 0;
  engine::WeakRef<engine::Canvas> canvas;

  // The ground point under screen point input (terrain layer only).
  bool GetMousePosition(const glm::vec2& input, glm::vec3& res) const;
  // Frames the lower half and makes that the widest zoom.
  void Frame();

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  // Keeps the grid lines a little over a pixel wide at every zoom: drawn at their
  // fixed world width they thin out to nothing when the view is wide.
  void FitGridLines();
  void HandleTouches();
  void HandleMouse();
  void HandleKeys();
  void Scroll(const glm::vec2& from, const glm::vec2& to);
  void Zoom(float factor);
  void Clamp();

  std::optional<glm::vec2> mouseDown_;
  bool mouseScrolled_ = false;
  std::optional<glm::vec2> rightDown_;
  float gridPixelSize_ = 0;
};
