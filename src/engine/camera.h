#pragma once
// A camera: what part of the world is seen and how it maps to the screen.
//
// The camera looks along its object's +z with +y up. Its viewport is a
// normalised rectangle of the screen, or of its target texture when one is
// set; screen points are pixels from the lower-left corner of that. Projection
// matrices map to OpenGL clip space (depth -1..1).
//
// A camera with a target texture draws into it and never to the screen; all
// such cameras draw before the screen cameras of the frame, so that the
// screen can show what they drew in the same frame. Objects on
// kOffscreenLayer are seen only by cameras with a target, whatever the masks
// of the screen cameras say; lights too light only the cameras whose mask
// holds the light's layer.

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class RenderTexture;

// The layer of off-screen sets (portrait models, their lights).
inline constexpr int kOffscreenLayer = 31;

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public ComponentOf<Camera> {
 public:
  Camera() { JoinList(ComponentList::Cameras); }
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
  // Set: the camera renders into this image instead of the screen (pixel
  // sizes and rays then refer to the image).
  std::shared_ptr<RenderTexture> targetTexture;

  // Among the enabled cameras that draw to the screen: the first tagged
  // "MainCamera", else the first one.
  static Camera* main();

  // Draws a camera with a target texture once, in the next frame in which
  // its object is active, even while the camera is disabled. A camera
  // without a target forgets the request unused.
  void Render() { renderRequested_ = true; }
  bool renderRequested() const { return renderRequested_; }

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
  friend class PresentationSystems;
  glm::vec2 ScreenSize() const;
  bool renderRequested_ = false;
};

}  // namespace engine
