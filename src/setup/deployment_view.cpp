#include "setup/deployment_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "setup/ui_text.h"

namespace {

constexpr float kPanSpeed = 30;  // engine units per second at the framing's zoom

// The part of segment a-b (ground x and z) inside the convex polygon poly,
// by clipping against each edge in turn; false when nothing is left.
bool ClipToPolygon(const std::array<glm::vec2, 4>& poly, glm::vec2& a, glm::vec2& b) {
  float area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const glm::vec2& p = poly[i];
    const glm::vec2& q = poly[(i + 1) % poly.size()];
    area += p.x * q.y - q.x * p.y;
  }
  const float sense = area >= 0 ? 1.0f : -1.0f;
  float t0 = 0, t1 = 1;
  const glm::vec2 d = b - a;
  for (size_t i = 0; i < poly.size(); ++i) {
    const glm::vec2& p = poly[i];
    const glm::vec2 edge = poly[(i + 1) % poly.size()] - p;
    // Inside is where the cross product with the edge has the polygon's sense.
    const float start = sense * (edge.x * (a.y - p.y) - edge.y * (a.x - p.x));
    const float along = sense * (edge.x * d.y - edge.y * d.x);
    if (along == 0) {
      if (start < 0) return false;
      continue;
    }
    const float t = -start / along;
    if (along > 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const glm::vec2 from = a + d * t0;
  b = a + d * t1;
  a = from;
  return true;
}

}  // namespace

engine::Camera* DeploymentView::camera() const { return GetComponent<engine::Camera>(); }

void DeploymentView::Awake() {
  if (engine::Camera* cam = camera()) {
    cam->orthographic = false;
    cam->fieldOfView = fieldOfView;
  }
}

void DeploymentView::Start() { Frame(); }

glm::vec2 DeploymentView::BandRows() const {
  const engine::Camera* cam = camera();
  const float h = cam != nullptr ? static_cast<float>(cam->pixelHeight()) : 0.0f;
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  float low = bottomUnits * scale;
  float high = h - topUnits * scale;
  if (high - low < 0.3f * h) {
    low = 0.1f * h;
    high = 0.9f * h;
  }
  return {low, high};
}

void DeploymentView::Place(const glm::vec3& target, float distance) {
  const float p = glm::radians(pitch);
  engine::Transform& t = transform();
  t.SetPosition(target + glm::vec3(0, std::sin(p), -std::cos(p)) * distance);
  t.LookAt(target);
  // The narrow lens puts the camera far back: the clip planes follow it so
  // that the depth buffer keeps its precision for the grid over the ground.
  if (engine::Camera* cam = camera()) {
    cam->nearClipPlane = std::max(0.3f, distance - 200.0f);
    cam->farClipPlane = distance + 400.0f;
  }
}

void DeploymentView::Fit(float minZ, float maxZ, glm::vec3& target, float& distance) {
  engine::Camera* cam = camera();
  const glm::vec2 size(static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight()));
  const glm::vec2 band = BandRows() / size.y;
  const float bandHeight = band.y - band.x;
  const float bandCentre = (band.x + band.y) / 2;
  const float x = halfWidth + 1;
  auto extent = [&](float d, glm::vec2& low, glm::vec2& high) {
    Place(target, d);
    low = glm::vec2(1e9f);
    high = glm::vec2(-1e9f);
    for (float cx : {-x, x}) {
      for (float cz : {minZ, maxZ}) {
        const glm::vec2 s = glm::vec2(cam->WorldToScreenPoint({cx, 0, cz})) / size;
        low = glm::min(low, s);
        high = glm::max(high, s);
      }
    }
  };
  target = glm::vec3(0, 0, (minZ + maxZ) / 2);
  glm::vec2 low, high;
  for (int round = 0; round < 3; ++round) {
    float nearD = 5, farD = 5000;
    for (int i = 0; i < 32; ++i) {
      const float d = (nearD + farD) / 2;
      extent(d, low, high);
      const bool fits = high.y - low.y <= bandHeight * 0.98f && low.x >= 0.01f && high.x <= 0.99f;
      (fits ? farD : nearD) = d;
    }
    distance = farD;
    // Slide the look point along the field until the area sits in the
    // middle of the band; the size barely changes with it.
    for (int i = 0; i < 12; ++i) {
      extent(distance, low, high);
      const float offset = (low.y + high.y) / 2 - bandCentre;
      if (std::abs(offset) < 0.002f) break;
      target.z += offset * (maxZ - minZ);
    }
  }
}

void DeploymentView::Frame() {
  engine::Camera* cam = camera();
  if (cam == nullptr || cam->pixelWidth() <= 0 || cam->pixelHeight() <= 0) return;
  cam->orthographic = false;
  cam->fieldOfView = fieldOfView;
  framedSize_ = glm::ivec2(cam->pixelWidth(), cam->pixelHeight());
  Fit(focusMinZ, focusMaxZ, homeTarget_, homeDistance_);
  Fit(fieldMinZ, fieldMaxZ, overviewTarget_, overviewDistance_);
  savedTarget_ = homeTarget_;
  savedDistance_ = homeDistance_;
  target_ = overview_ ? overviewTarget_ : homeTarget_;
  distance_ = overview_ ? overviewDistance_ : homeDistance_;
  Apply();
}

void DeploymentView::Clamp() {
  const float closest = homeDistance_ * kMinZoom;
  const float widest = std::max(homeDistance_, overviewDistance_);
  distance_ = std::clamp(distance_, closest, widest);
  // The look point may roam the reach only when zoomed in: at the framing
  // it is the framing's, and from there out to the widest view it slides to
  // the whole field's centre, so zooming out always brings the half back.
  glm::vec3 centre = homeTarget_;
  float roam = 0;
  if (distance_ < homeDistance_) {
    roam = (homeDistance_ - distance_) / (homeDistance_ - closest);
  } else if (widest > homeDistance_) {
    centre = glm::mix(homeTarget_, overviewTarget_, (distance_ - homeDistance_) / (widest - homeDistance_));
  }
  target_.x = std::clamp(target_.x, centre.x - halfWidth * roam, centre.x + halfWidth * roam);
  target_.z = std::clamp(target_.z, centre.z + (std::min(reachMinZ, centre.z) - centre.z) * roam,
                         centre.z + (std::max(reachMaxZ, centre.z) - centre.z) * roam);
  target_.y = 0;
}

void DeploymentView::Apply() {
  Clamp();
  Place(target_, distance_);
}

bool DeploymentView::GroundPoint(const glm::vec2& screenPoint, glm::vec3& ground) const {
  const engine::Camera* cam = camera();
  if (cam == nullptr) return false;
  const engine::Ray ray = cam->ScreenPointToRay(screenPoint);
  if (ray.direction.y > -1e-4f) return false;
  ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
  ground.y = 0;
  return true;
}

void DeploymentView::ZoomBy(float factor, const glm::vec2& screenPoint) {
  glm::vec3 before, after;
  const bool anchored = GroundPoint(screenPoint, before);
  distance_ *= factor;
  Apply();
  // Keep the ground under the pointer where it was.
  if (anchored && GroundPoint(screenPoint, after)) {
    target_ += before - after;
    Apply();
  }
}

void DeploymentView::Pan(const glm::vec2& fromScreen, const glm::vec2& toScreen) {
  glm::vec3 from, to;
  if (!GroundPoint(fromScreen, from) || !GroundPoint(toScreen, to)) return;
  target_ += from - to;
  Apply();
}

void DeploymentView::ToggleOverview() {
  if (overview_) {
    overview_ = false;
    target_ = savedTarget_;
    distance_ = savedDistance_;
  } else {
    overview_ = true;
    savedTarget_ = target_;
    savedDistance_ = distance_;
    target_ = overviewTarget_;
    distance_ = overviewDistance_;
  }
  Apply();
}

void DeploymentView::Update() {
  const engine::Camera* cam = camera();
  if (cam == nullptr) return;
  if (glm::ivec2(cam->pixelWidth(), cam->pixelHeight()) != framedSize_) Frame();
  HandlePointer();
  HandleKeys();
  engine::Text* label = toggleLabel.Get();
  if (label != nullptr && (!labelled_ || labelOverview_ != overview_)) {
    label->text = setup::Tr(overview_ ? kBackKey : kWholeFieldKey);
    labelled_ = true;
    labelOverview_ = overview_;
  }
}

void DeploymentView::HandlePointer() {
  using engine::Input;
  const float threshold = static_cast<float>(engine::Screen::width()) / 100.0f;
  if (Input::touchCount() >= 2) {
    const glm::vec2 a = Input::GetTouch(0).position;
    const glm::vec2 b = Input::GetTouch(1).position;
    const float d = glm::length(a - b);
    const glm::vec2 centre = (a + b) / 2.0f;
    if (pinching_ && d > 0 && pinchDistance_ > 0) {
      ZoomBy(pinchDistance_ / d, centre);
      Pan(pinchCentre_, centre);
    }
    pinching_ = true;
    pinchDistance_ = d;
    pinchCentre_ = centre;
    dragged_ = true;
    press_.reset();
    return;
  }
  pinching_ = false;
  const glm::vec2 pointer = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    dragged_ = false;
    if (engine::EventSystem::IsPointerOverGameObject()) {
      press_.reset();
    } else {
      press_ = pointer;
      last_ = pointer;
    }
  } else if (press_ && (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0))) {
    if (dragged_ || glm::length(pointer - *press_) >= threshold) {
      Pan(last_, pointer);
      last_ = pointer;
      dragged_ = true;
    }
    if (Input::GetMouseButtonUp(0)) press_.reset();
  }
  const float wheel = Input::mouseScrollDelta().y;
  if (wheel != 0 && !engine::EventSystem::IsPointerOverGameObject()) ZoomBy(std::pow(0.85f, wheel), pointer);
}

void DeploymentView::HandleKeys() {
  using engine::Input;
  using engine::Key;
  engine::GameObject* focused = engine::EventSystem::currentSelectedGameObject();
  const auto* field = focused != nullptr ? focused->GetComponent<engine::InputField>() : nullptr;
  if (field != nullptr && field->isFocused()) return;
  const engine::Camera* cam = camera();
  const glm::vec2 centre(static_cast<float>(cam->pixelWidth()) / 2, (BandRows().x + BandRows().y) / 2);
  if (Input::GetKeyDown(Key::Plus)) ZoomBy(0.8f, centre);
  if (Input::GetKeyDown(Key::Minus)) ZoomBy(1.25f, centre);
  if (Input::GetKeyDown(Key::Tab)) ToggleOverview();
  glm::vec3 pan(0);
  if (Input::GetKey(Key::Left)) pan.x -= 1;
  if (Input::GetKey(Key::Right)) pan.x += 1;
  if (Input::GetKey(Key::Up)) pan.z += 1;
  if (Input::GetKey(Key::Down)) pan.z -= 1;
  if (pan != glm::vec3(0) && homeDistance_ > 0) {
    target_ += pan * kPanSpeed * (distance_ / homeDistance_) * engine::Time::deltaTime();
    Apply();
  }
}

void DeploymentView::LateUpdate() { FitGrid(); }

void DeploymentView::FitGrid() {
  engine::Camera* cam = camera();
  engine::GameObject* grid = engine::GameObject::Find("Grid");
  if (cam == nullptr || grid == nullptr || cam->pixelHeight() <= 0) return;
  std::vector<engine::LineRenderer*>& lines = gridScratch_;
  lines.clear();
  grid->GetComponentsInChildren(lines, true);
  const glm::mat4 view = cam->worldToCameraMatrix();
  if (lines.size() == gridCount_ && view == gridView_) return;
  if (lines.size() != gridCount_) {
    // Lines seen before keep the ends they were drawn with.
    std::vector<GridLine> known;
    known.reserve(lines.size());
    for (engine::LineRenderer* line : lines) {
      auto it = std::find_if(grid_.begin(), grid_.end(), [line](const GridLine& g) { return g.line.Get() == line; });
      if (it != grid_.end()) {
        known.push_back(*it);
      } else if (line->positionCount() >= 2) {
        known.push_back({line, line->positions.front(), line->positions.back()});
      }
    }
    grid_ = std::move(known);
    gridCount_ = lines.size();
  }
  gridView_ = view;

  // The plane of the lines seen in the band, as a quadrilateral.
  const glm::vec2 rows = BandRows();
  const float w = static_cast<float>(cam->pixelWidth());
  const float height = grid_.empty() ? 0.0f : grid_.front().a.y;
  std::array<glm::vec2, 4> seen;
  const glm::vec2 corners[4] = {{0, rows.x}, {w, rows.x}, {w, rows.y}, {0, rows.y}};
  for (size_t i = 0; i < 4; ++i) {
    const engine::Ray ray = cam->ScreenPointToRay(corners[i]);
    // A ray at or above the horizon sees the plane far away.
    const float down = std::min(ray.direction.y, -1e-3f);
    const glm::vec3 g = ray.GetPoint(std::min((height - ray.origin.y) / down, 2000.0f));
    seen[i] = {g.x, g.z};
  }
  const glm::vec3 eye = transform().position();
  const glm::vec3 forward = transform().forward();
  const float perPixel = 2 * std::tan(glm::radians(cam->fieldOfView) / 2) / static_cast<float>(cam->pixelHeight());
  // Lines closer on the screen than kGridGap beat against the pixel rows
  // (moire): only every second, fourth, ... line is drawn then, measured
  // where the lines stand closest, at the far edge of the band. The edges
  // of the field are always drawn.
  glm::vec3 far(target_);
  GroundPoint({w / 2, rows.y - 1}, far);
  const auto pixelsPerUnit = [&](const glm::vec3& along) {
    return glm::length(glm::vec2(cam->WorldToScreenPoint(far + along * 0.5f)) -
                       glm::vec2(cam->WorldToScreenPoint(far - along * 0.5f)));
  };
  const auto stepFor = [](float pixels) {
    int step = 1;
    while (step < 64 && pixels * static_cast<float>(step) < kGridGap) step *= 2;
    return step;
  };
  const int stepX = stepFor(pixelsPerUnit({1, 0, 0}));
  const int stepZ = stepFor(pixelsPerUnit({0, 0, 1}));
  for (GridLine& g : grid_) {
    engine::LineRenderer* line = g.line.Get();
    if (line == nullptr) continue;
    const bool across = g.a.z == g.b.z;  // a line of constant z
    const float at = across ? g.a.z : g.a.x;
    const int step = across ? stepZ : stepX;
    const bool edge = across ? (std::abs(at) >= 40.0f || at == 0.0f) : std::abs(at) >= halfWidth;
    const long index = std::lround(at);
    if (!edge && (std::abs(at - static_cast<float>(index)) > 1e-3f || index % step != 0)) {
      line->SetPositionCount(0);
      continue;
    }
    glm::vec2 a(g.a.x, g.a.z), b(g.b.x, g.b.z);
    if (!ClipToPolygon(seen, a, b)) {
      line->SetPositionCount(0);
      continue;
    }
    const glm::vec3 from(a.x, g.a.y, a.y), to(b.x, g.b.y, b.y);
    line->SetPositionCount(2);
    line->SetPosition(0, from);
    line->SetPosition(1, to);
    line->startWidth = kGridPixels * perPixel * std::max(glm::dot(from - eye, forward), 0.1f);
    line->endWidth = kGridPixels * perPixel * std::max(glm::dot(to - eye, forward), 0.1f);
  }
}
