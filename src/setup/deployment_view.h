#pragma once
// The camera of the set-up screens (lobby, custom battle, stage editor): it
// looks down the field from behind the player's half at a fixed pitch and
// frames a focus area of the ground (the deployment half) inside the band
// of the screen that the screen's strips leave free, large enough that a
// placed soldier stands some 30 pixels tall at 1280 by 720 with the whole
// half in view.
//
// The player moves it: the wheel, a pinch or + and - zoom (about the
// pointer or the pinch centre), a drag of one finger or the left button
// pans (the ground under the pointer follows it), the arrow keys pan. The
// zoom stays between kMinZoom of the framing and the view of the whole
// field; the look point stays on the field, inside the reach limits, so the
// half can always be brought back. ToggleOverview (a button of the screen,
// or Tab) shows the whole field, the opponent's formation included, and a
// second toggle returns to the view the player had.
//
// A press that moved by THRESHOLD pixels or became a pinch is a drag:
// PressWasDrag() tells the placement input not to place on its release.
//
// The grid lines under the object "Grid" are fitted every time the view
// changes: each line is clipped to the part of the ground seen in the band
// (so no line runs under the strips) and keeps a width of about 1.5 pixels
// along its length (at a fixed world width the far lines would fall below a
// pixel and break up into moire); lines that would stand closer than
// kGridGap pixels are thinned to every second, fourth, ... one.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Camera;
class Canvas;
class LineRenderer;
class Text;
}  // namespace engine

class DeploymentView : public engine::ComponentOf<DeploymentView> {
 public:
  // The closest zoom: the camera's distance as a share of the framing's.
  static constexpr float kMinZoom = 0.35f;
  // Width of a grid line on the screen, pixels.
  static constexpr float kGridPixels = 1.5f;
  // The closest two parallel grid lines are drawn on the screen, pixels.
  static constexpr float kGridGap = 7.0f;
  // The language keys of the toggle's two labels.
  static constexpr const char* kWholeFieldKey = "Whole field (Tab)";
  static constexpr const char* kBackKey = "Back to the half (Tab)";

  float pitch = 22.0f;        // degrees below the horizon
  float fieldOfView = 5.0f;  // vertical, degrees
  float halfWidth = 26.0f;    // the field runs x in [-halfWidth, halfWidth]
  // The focus area along the field (engine z), margins included: framed at
  // start and by Frame().
  float focusMinZ = -41.0f;
  float focusMaxZ = 1.5f;
  // The whole field along z, for the overview and the widest zoom.
  float fieldMinZ = -41.0f;
  float fieldMaxZ = 41.0f;
  // How far the look point may go along z.
  float reachMinZ = -40.0f;
  float reachMaxZ = 0.0f;
  // Canvas units kept free for widgets at the top and the bottom.
  float topUnits = 0;
  float bottomUnits = 0;
  engine::WeakRef<engine::Canvas> canvas;
  // Shows what the overview toggle does next ("Whole field" or "Back").
  engine::WeakRef<engine::Text> toggleLabel;

  // Frames the focus area again and makes that the current view.
  void Frame();
  void ZoomBy(float factor, const glm::vec2& screenPoint);
  void Pan(const glm::vec2& fromScreen, const glm::vec2& toScreen);
  void ToggleOverview();
  bool overview() const { return overview_; }
  bool PressWasDrag() const { return dragged_; }

  float distance() const { return distance_; }
  float homeDistance() const { return homeDistance_; }
  float overviewDistance() const { return overviewDistance_; }
  const glm::vec3& lookPoint() const { return target_; }
  // The ground point under a screen point; false when the ray misses it.
  bool GroundPoint(const glm::vec2& screenPoint, glm::vec3& ground) const;
  // The screen rows (pixels from the bottom) of the band the field is framed in.
  glm::vec2 BandRows() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  struct GridLine {
    engine::WeakRef<engine::LineRenderer> line;
    glm::vec3 a, b;
  };
  engine::Camera* camera() const;
  void Place(const glm::vec3& target, float distance);
  void Apply();
  void Clamp();
  // The distance and look point that fit z in [minZ, maxZ] into the band.
  void Fit(float minZ, float maxZ, glm::vec3& target, float& distance);
  void HandlePointer();
  void HandleKeys();
  void FitGrid();

  glm::vec3 target_{0};
  float distance_ = 80;
  glm::vec3 homeTarget_{0};
  float homeDistance_ = 80;
  glm::vec3 overviewTarget_{0};
  float overviewDistance_ = 80;
  bool overview_ = false;
  glm::vec3 savedTarget_{0};
  float savedDistance_ = 80;

  glm::ivec2 framedSize_{0};
  std::optional<glm::vec2> press_;
  glm::vec2 last_{0};
  bool dragged_ = false;
  bool pinching_ = false;
  float pinchDistance_ = 0;
  glm::vec2 pinchCentre_{0};

  std::vector<GridLine> grid_;
  std::vector<engine::LineRenderer*> gridScratch_;
  bool labelled_ = false;
  bool labelOverview_ = false;
  size_t gridCount_ = 0;
  glm::mat4 gridView_{0};
};
