/*
 * Finds the camera position that shows the field as large as the free band of the screen allows.
 * Frame alternates a bisection on the distance with a slide of the look point, and Extent measures
 * each trial by moving the real camera there. LateUpdate frames again when the pixel size differs
 * from the one last framed.
 */
#include "setup/field_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/ui.h"

void FieldCamera::Start() { Frame(); }

void FieldCamera::LateUpdate() {
  const engine::Camera* camera = GetComponent<engine::Camera>();
  if (camera == nullptr) return;
  if (glm::ivec2(camera->pixelWidth(), camera->pixelHeight()) != framedSize_) Frame();
}

// Leaves the camera at the tried pose although it is const, so the last call decides where the
// camera stays.
void FieldCamera::Extent(float d, const glm::vec3& target, glm::vec2& low, glm::vec2& high) const {
  engine::Camera* camera = GetComponent<engine::Camera>();
  const float p = glm::radians(pitch);
  transform().SetPosition(target + glm::vec3(0, std::sin(p), -std::cos(p)) * d);
  transform().LookAt(target);
  const glm::vec2 size(static_cast<float>(camera->pixelWidth()), static_cast<float>(camera->pixelHeight()));
  low = glm::vec2(1e9f);
  high = glm::vec2(-1e9f);
  for (float x : {-fieldHalf.x, fieldHalf.x}) {
    for (float z : {-fieldHalf.y, std::min(farZ, fieldHalf.y)}) {
      const glm::vec2 s = glm::vec2(camera->WorldToScreenPoint({x, 0, z})) / size;
      low = glm::min(low, s);
      high = glm::max(high, s);
    }
  }
}

void FieldCamera::Frame() {
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (camera == nullptr || camera->pixelWidth() <= 0 || camera->pixelHeight() <= 0) return;
  framedSize_ = glm::ivec2(camera->pixelWidth(), camera->pixelHeight());
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  const float h = static_cast<float>(camera->pixelHeight());
  // With scale 1, height 1000, bottomUnits 200 and topUnits 100 the band runs from 0.2 to 0.9.
  float bandLow = bottomUnits * scale / h;
  float bandHigh = 1.0f - topUnits * scale / h;
  if (bandHigh - bandLow < 0.3f) {
    bandLow = 0.1f;
    bandHigh = 0.9f;
  }
  const float bandHeight = bandHigh - bandLow;
  const float bandCentre = (bandLow + bandHigh) / 2;
  glm::vec3 target(0);
  float d = 80;
  glm::vec2 low, high;
  for (int round = 0; round < 3; ++round) {
    float nearD = 5, farD = 600;
    for (int i = 0; i < 32; ++i) {
      d = (nearD + farD) / 2;
      Extent(d, target, low, high);
      const bool fits = high.y - low.y <= bandHeight * 0.97f && low.x >= 0.01f && high.x <= 0.99f;
      (fits ? farD : nearD) = d;
    }
    // farD moves only to distances that fit, while the last midpoint may have been too near.
    d = farD;
    // Slide the look point along the field until the field sits in the middle
    // of the band; the size barely changes with it.
    for (int i = 0; i < 12; ++i) {
      Extent(d, target, low, high);
      const float offset = (low.y + high.y) / 2 - bandCentre;
      if (std::abs(offset) < 0.002f) break;
      // A field too high on the screen moves the look point away, which lowers it: with
      // fieldHalf.y 41 an offset of 0.01 gives 0.82.
      target.z += offset * 2.0f * fieldHalf.y;
    }
  }
  Extent(d, target, low, high);
}
