#pragma once
// A camera: what part of the world is seen and how it maps to the screen.
//
// The camera looks along its object's +z with +y up. Its viewport is a
// normalised rectangle of the screen (or of its target size when one is set,
// for off-screen portraits); screen points are pixels from the lower-left
// corner. Projection matrices map to OpenGL clip space (depth -1..1).

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public ComponentOf<Camera> {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;       // vertical, degrees
  float orthographicSize = 5.0f;   // half the viewport height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Rect rect{0, 0, 1, 1};           // normalised viewport
  float depth = 0;                 // lower draws first
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  uint32_t cullingMask = 0xffffffffu;
  // Non-zero: the camera renders into an image of this size instead of the
  // screen (pixel sizes and rays then refer to that image).
  int targetWidth = 0;
  int targetHeight = 0;

  // The first enabled camera tagged "MainCamera", else the first enabled one.
  static Camera* main();

  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;

  // Ray from the near plane through a screen point (pixels).
  Ray ScreenPointToRay(const glm::vec2& screenPoint) const;
  Ray ViewportPointToRay(const glm::vec2& viewportPoint) const;
  // Screen pixels of a world point; z is its distance in front of the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // The world point at screen (x, y) and distance z in front of the camera.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;

 private:
  glm::vec2 ScreenSize() const;
};

}  // namespace engine
