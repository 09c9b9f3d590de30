#pragma once
// Watching one unit in the battle: a click or tap on a unit selects it and a
// small panel shows its kind, nation, hit points, kills and state; F (or the
// panel's Follow button) keeps the camera on it until it dies, the player
// pans, or F is pressed again; H (or the overlay's button) shows a health bar
// over every unit, an option kept in the settings store (off at first). The
// selected unit always carries its bar.
//
// Everything shown comes from the match driver's UnitWatch, which notes the
// view calls; nothing here reaches the battle. Picking works on the screen:
// the living unit whose standing point projects nearest to the click, within
// a twentieth of the screen's height, is selected; a click on empty ground
// clears the selection. A press that moves more than a few pixels before it
// lifts is a pan, not a click.
//
// Widgets are set in the scene: the panel with its title, details and the
// follow button's label, the bars' layer (a rectangle over the whole
// overlay) and the health bars button's label.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "game/enums.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class MyCamera;
struct WatchedUnit;

class UnitPanel : public engine::ComponentOf<UnitPanel> {
 public:
  // The stored option.
  static constexpr const char* HEALTH_BARS_KEY = "HealthBars";
  // Pixels a press may move and still be a click.
  static constexpr float CLICK_SLOP = 8.0f;

  engine::WeakRef<engine::GameObject> _panel;
  engine::WeakRef<engine::Text> _title;
  engine::WeakRef<engine::Text> _details;
  engine::WeakRef<engine::Text> _followText;
  engine::WeakRef<engine::GameObject> _bars;
  engine::WeakRef<engine::Text> _barsText;

  // Selects the fighting unit of that id (a living one); false when there is
  // none.
  bool Select(int32_t id);
  void Deselect();
  // Selects what a click at a screen point (pixels, y up) hits.
  bool PickAt(const glm::vec2& screenPoint);
  void ToggleFollow();
  void ToggleHealthBars();

  std::optional<int32_t> selected() const { return _selected; }
  bool following() const { return _following; }
  bool healthBars() const { return _healthBars; }
  // The panel's lines as shown.
  std::string TitleLine() const;
  std::string DetailLine() const;
  // Bars drawn in the last frame.
  int barsShown() const { return _barsShown; }

 protected:
  void Start() override;
  void Update() override;

 private:
  const WatchedUnit* Unit() const;
  MyCamera* Camera() const;
  void Release();
  void Refresh();
  void DrawBars();
  engine::GameObject* Bar(size_t index);

  // What the widgets were last set from.
  struct Shown {
    bool valid = false;
    bool unit = false;
    int32_t id = 0;
    game::UID uid = game::UID::None;
    game::SIDE side = game::SIDE::NONE;
    game::NATION nation = game::NATION::NONE;
    int32_t hp = 0;
    int32_t curHp = 0;
    int32_t kills = 0;
    int32_t state = 0;  // game::STATE
    bool following = false;
    bool healthBars = false;
    const engine::Text* title = nullptr;
    const engine::Text* details = nullptr;
    const engine::Text* followText = nullptr;
    const engine::Text* barsText = nullptr;
    unsigned language = 0;  // Lang::Generation() when the lines were made
    bool operator==(const Shown&) const = default;
  };
  Shown _shown;
  std::optional<int32_t> _selected;
  bool _following = false;
  bool _healthBars = false;
  std::optional<glm::vec2> _press;
  std::vector<engine::WeakRef<engine::GameObject>> _barPool;
  mutable engine::WeakRef<MyCamera> _rig;
  int _barsShown = 0;
};
