#include "engine/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/application.h"
#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene_system.h"

namespace engine {

Camera* Camera::main() {
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  Engine::Current().scenes().lists().ForEachLive<Camera>(ComponentList::Cameras, [&](Camera& c) {
    const GameObject& go = c.gameObject();
    if (tagged || !c.isActiveAndEnabled() || c.targetTexture) return;
    if (!first) first = &c;
    if (go.CompareTag("MainCamera")) tagged = &c;
  });
  return tagged ? tagged : first;
}

glm::vec2 Camera::ScreenSize() const {
  if (targetTexture) return {static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Rect Camera::pixelRect() const {
  const glm::vec2 s = ScreenSize();
  // A rect of {0.5, 0, 0.5, 1} on an 800x600 target gives {400, 0, 400, 600}.
  return {rect.x * s.x, rect.y * s.y, rect.width * s.x, rect.height * s.y};
}

// Adding 0.5 before the truncating cast rounds to the nearest pixel: 266.67 becomes 267.
int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width + 0.5f); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height + 0.5f); }

float Camera::aspect() const {
  const Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Scale is left out, so a scaled object does not distort its camera's view.
  const glm::mat4 world = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
  if (orthographic) {
    const float h = orthographicSize;
    const float w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ViewportPointToRay(const glm::vec2& v) const {
  const glm::mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  // Maps 0..1 to the -1..1 of clip space: 0.25 becomes -0.5.
  const glm::vec2 ndc = v * 2.0f - 1.0f;
  glm::vec4 nearPoint = inv * glm::vec4(ndc, -1, 1);
  glm::vec4 farPoint = inv * glm::vec4(ndc, 1, 1);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  Ray ray;
  ray.origin = glm::vec3(nearPoint);
  ray.direction = glm::normalize(glm::vec3(farPoint - nearPoint));
  return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec2& p) const {
  const Rect r = pixelRect();
  // An empty viewport divides by 1 instead of 0, which keeps the coordinates finite.
  const glm::vec2 v((p.x - r.x) / (r.width > 0 ? r.width : 1), (p.y - r.y) / (r.height > 0 ? r.height : 1));
  return ViewportPointToRay(v);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1);
  glm::vec4 clip = projectionMatrix() * view;
  if (clip.w != 0) clip /= clip.w;
  const Rect r = pixelRect();
  // Returns view depth rather than clip depth, so that the result can be passed back to
  // ScreenToWorldPoint.
  return {r.x + (clip.x + 1) * 0.5f * r.width, r.y + (clip.y + 1) * 0.5f * r.height, view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const Ray ray = ScreenPointToRay(glm::vec2(screen));
  // Distance is measured along the view axis, not along the ray.
  const glm::vec3 forward = transform().forward();
  const float along = glm::dot(ray.direction, forward);
  const glm::vec3 camPos = transform().position();
  const float toOrigin = glm::dot(ray.origin - camPos, forward);
  // With toOrigin 0.3, along 0.8 and screen.z 10, t is 9.7 / 0.8 = 12.125. A ray perpendicular to
  // the view axis never reaches another depth, so t stays 0.
  const float t = along != 0 ? (screen.z - toOrigin) / along : 0;
  return ray.origin + ray.direction * t;
}

}  // namespace engine
