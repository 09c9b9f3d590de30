#include "engine/ui_system.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene_system.h"
#include "engine/small_sort.h"
#include "engine/ui.h"

namespace engine {

void UiSystem::RootCanvases(std::vector<Canvas*>& out) {
  out.clear();
  scenes_.lists().ForEachLive<Canvas>(ComponentList::Canvases, [&](Canvas& c) {
    const GameObject& go = c.gameObject();
    // An object's first canvas is the one that counts, as GetComponent finds it.
    if (go.GetComponent<Canvas>() != &c) return;
    const Transform* parent = go.transform().parent();
    if (!parent || !Canvas::Of(parent->gameObject())) out.push_back(&c);
  });
  SmallStableSort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

template <typename Visit>
void UiSystem::WalkNode(GameObject& node, const Rect& canvasRect, float scale, const Rect& clip, Visit& visit) {
  // Returning here cuts off the whole subtree, not just this node.
  if (!node.activeInHierarchy() || node.destroyQueued()) return;
  // Layout stays in canvas units and is scaled once per node: at scale 2, x 10 and width 100
  // become 20 and 200. Children are laid out from the unscaled rect, so the factor never compounds
  // with depth.
  const Rect screen{canvasRect.x * scale, canvasRect.y * scale, canvasRect.width * scale, canvasRect.height * scale};
  visit(node, screen, scale, clip);
  const auto& children = node.transform().children();
  for (size_t i = 0; i < children.size(); ++i) {
    GameObject& child = children[i]->gameObject();
    const RectTransform* rt = child.GetComponent<RectTransform>();
    WalkNode(child, rt ? rt->RectIn(canvasRect) : canvasRect, scale, clip, visit);
  }
}

template <typename Visit>
void UiSystem::Walk(Visit&& visit) {
  // The canvas list is rebuilt per walk; a walk may not nest (a visitor
  // only reads).
  RootCanvases(canvases_);
  for (Canvas* canvas : canvases_) {
    const float scale = canvas->scaleFactor();
    const Rect rect = canvas->canvasRect();
    const Rect clip{0, 0, rect.width * scale, rect.height * scale};
    WalkNode(canvas->gameObject(), rect, scale, clip, visit);
  }
}

void UiSystem::Raycast(const glm::vec2& point, std::vector<GameObject*>& topmostFirst) {
  topmostFirst.clear();
  Walk([&](GameObject& node, const Rect& screen, float, const Rect& clip) {
    // Only this node is skipped. Its children are still visited, so a child reaching outside its
    // parent can be hit.
    if (!screen.Contains(point) || !clip.Contains(point)) return;
    for (const auto& c : node.components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (g && g->raycastTarget && g->isActiveAndEnabled()) {
        topmostFirst.push_back(&node);
        // One entry per node, however many graphics it carries.
        break;
      }
    }
  });
  std::reverse(topmostFirst.begin(), topmostFirst.end());
}

GameObject* UiSystem::RaycastTop(const glm::vec2& point) {
  Raycast(point, hits_);
  return hits_.empty() ? nullptr : hits_.front();
}

Selectable* UiSystem::SelectableAt(GameObject* hit) {
  // The hit may be a plain graphic inside a widget, so the search climbs to the nearest enabled
  // Selectable. One that is not interactable still ends the search and keeps the hit from its
  // ancestors.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      if (s && s->isActiveAndEnabled()) return s;
    }
  }
  return nullptr;
}

void UiSystem::Select(Selectable* selectable) {
  Selectable* current = selected_.Get();
  if (current == selectable) return;
  // Stored before the handlers run, so they already see the new selection through selected().
  selected_ = selectable;
  if (current) current->OnDeselect();
  if (selectable) selectable->OnSelect();
}

void UiSystem::PointerDown(int pointer, const glm::vec2& position) {
  Selectable* target = SelectableAt(RaycastTop(position));
  // A press elsewhere, or on nothing, clears the selection; a press on the selected widget keeps
  // it.
  if (selected_.Get() && selected_.Get() != target) Select(nullptr);
  if (!target) return;
  presses_.push_back({pointer, target});
  if (target->interactable) target->OnPointerDown();
}

void UiSystem::PointerUp(int pointer, const glm::vec2& position, bool canceled) {
  for (size_t i = 0; i < presses_.size(); ++i) {
    if (presses_[i].pointer != pointer) continue;
    Selectable* target = presses_[i].target.Get();
    // Removed before the handlers run, so the press is already finished if one of them causes
    // further pointer calls.
    presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!target) return;
    target->OnPointerUp();
    // A click needs the release to land on the widget that was pressed; dragging off it gives
    // OnPointerUp alone. The state is read after OnPointerUp, which may have changed it.
    if (!canceled && target->interactable && target->isActiveAndEnabled() &&
        SelectableAt(RaycastTop(position)) == target) {
      target->OnPointerClick();
    }
    return;
  }
}

void UiSystem::Dispatch() {
  const std::vector<Touch>& touches = Input::touches();
  // Any touch in the list, even one that neither begins nor ends, leaves the mouse unread for this
  // frame. The mouse uses pointer -1 in the same press list.
  if (!touches.empty()) {
    for (size_t i = 0; i < touches.size(); ++i) {
      const Touch t = touches[i];
      if (t.phase == TouchPhase::Began) PointerDown(t.fingerId, t.position);
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        PointerUp(t.fingerId, t.position, t.phase == TouchPhase::Canceled);
      }
    }
    return;
  }
  if (Input::GetMouseButtonDown(0)) PointerDown(-1, Input::mousePosition());
  if (Input::GetMouseButtonUp(0)) PointerUp(-1, Input::mousePosition(), false);
}

void UiSystem::Collect(RenderFrame& frame) {
  Walk([&](GameObject& node, const Rect& screen, float scale, const Rect& clip) {
    for (const auto& c : node.components()) {
      const auto* g = dynamic_cast<const Graphic*>(c.get());
      if (g && g->isActiveAndEnabled()) g->CollectUi(frame, screen, scale, clip);
    }
  });
}

}  // namespace engine
