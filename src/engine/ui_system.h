#pragma once
// Pointer dispatch, hit testing and drawing of UI widgets (internal; game
// code uses EventSystem and the widgets of ui.h).

#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/render_frame.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class SceneSystem;
class Selectable;

class UiSystem {
 public:
  explicit UiSystem(SceneSystem& scenes) : scenes_(scenes) {}

  // Reads this frame's input and calls pointer handlers.
  void Dispatch();
  void Raycast(const glm::vec2& point, std::vector<GameObject*>& topmostFirst);
  GameObject* RaycastTop(const glm::vec2& point);
  void Collect(RenderFrame& frame);

  Selectable* selected() const { return selected_.Get(); }
  void Select(Selectable* selectable);

 private:
  struct Press {
    int pointer;
    WeakRef<Selectable> target;
  };
  // visit(GameObject&, const Rect& screenRect, float scale, const Rect& clip)
  // for every active node of every root canvas, in draw order.
  void RootCanvases(std::vector<Canvas*>& out);
  template <typename Visit>
  void Walk(Visit&& visit);
  template <typename Visit>
  void WalkNode(GameObject& node, const Rect& canvasRect, float scale, const Rect& clip, Visit& visit);
  void PointerDown(int pointer, const glm::vec2& position);
  void PointerUp(int pointer, const glm::vec2& position, bool canceled);
  static Selectable* SelectableAt(GameObject* hit);

  SceneSystem& scenes_;
  std::vector<Press> presses_;
  std::vector<Canvas*> canvases_;
  std::vector<GameObject*> hits_;
  WeakRef<Selectable> selected_;
};

}  // namespace engine
