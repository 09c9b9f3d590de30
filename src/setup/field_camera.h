#pragma once
// Frames the battlefield for a set-up screen: the camera looks down at a
// fixed pitch from behind the player's half and keeps the whole field inside
// the band of the screen that the screen's widgets leave free (a top and a
// bottom strip in canvas units), whatever the window's shape. It frames again
// whenever the window size changes.
#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

class FieldCamera : public engine::ComponentOf<FieldCamera> {
 public:
  float pitch = 46.0f;  // degrees below the horizon
  glm::vec2 fieldHalf{27.0f, 41.0f};
  // The far edge of what must be seen, at most fieldHalf.y: a screen whose
  // far part is empty frames closer. Frame() again after changing it.
  float farZ = 41.0f;
  // Canvas units kept free for widgets at the top and the bottom.
  float topUnits = 0;
  float bottomUnits = 0;
  engine::WeakRef<engine::Canvas> canvas;

  void Frame();

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  // The field's screen extent (normalised) seen from distance d toward target.
  void Extent(float d, const glm::vec3& target, glm::vec2& low, glm::vec2& high) const;
  glm::ivec2 framedSize_{0};
};
