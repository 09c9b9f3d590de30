#pragma once
// The catalogue's showcase: one epic kind of the nation of the catalogue's
// page, picked at random when the scene opens and again when the page's
// nation changes, standing still as a child of the viewer and turning on the
// spot by one degree per rendered frame. The list of epic kinds is built once per
// process; with no epic kind in the balance table the showcase stays empty.
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "game/enums.h"

namespace engine {
class Camera;
class GameObject;
class RectTransform;
}  // namespace engine

class UnitViewer : public engine::ComponentOf<UnitViewer> {
 public:
  static constexpr float ANGLE = 1;
  static inline const glm::vec3 _localScale{1.2f, 1.2f, 1.2f};
  static std::vector<game::UID> _uidList;

  static void CreateEpicList();
  // The nation of the catalogue's page index (0 USA, 1 GER).
  static game::NATION NationOfPage(int index);
  // Shows a random epic kind of nation (NONE: of any nation).
  void ShowNation(game::NATION nation);
  game::UID shown() const { return shown_; }
  float yaw() const { return angles_.y; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  game::UID shown_ = game::UID::None;
  game::NATION nation_ = game::NATION::NONE;
  engine::WeakRef<engine::GameObject> figure_;
  // Kept here rather than read back from the rotation, whose angles are
  // ambiguous past a quarter turn.
  glm::vec3 angles_{0};
};

// Keeps an object (the showcase) in the middle of a widget's rectangle, at a
// fixed distance in front of the camera, scaled so that a figure of height
// `figureHeight` fills the rectangle's height: the showcase stays in its
// frame on every window shape.
class ShowcaseFrame : public engine::ComponentOf<ShowcaseFrame> {
 public:
  engine::WeakRef<engine::RectTransform> frame;
  engine::WeakRef<engine::Camera> camera;
  float distance = 12;
  float figureHeight = 3.2f;

 protected:
  void LateUpdate() override;
};
