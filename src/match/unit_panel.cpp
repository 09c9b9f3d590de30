#include "match/unit_panel.h"

#include <algorithm>
#include <cmath>

#include "camera/my_camera.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "game/enums.h"
#include "game/props.h"
#include "game/stat.h"
#include "match/game_manager.h"
#include "match/unit_watch.h"
#include "progress/lang.h"

namespace {

using engine::Color;
using engine::GameObject;

std::string KindName(game::UID uid) {
  const std::string name = game::ToString(uid);
  const std::string shown = Lang::Get("UNIT_" + name);
  return shown.empty() ? name : shown;
}

std::string NationName(game::NATION nation) {
  switch (nation) {
    case game::NATION::USA: return Lang::Text("USA");
    case game::NATION::GER: return Lang::Text("Germany");
    case game::NATION::NONE: break;
  }
  return {};
}

// Engine units above the ground where a unit's bar floats.
float BarHeight(game::UID uid) {
  const game::Props* props = game::Stat::Get(uid);
  return props && props->_type == game::UNIT_TYPE::H ? 2.2f : 3.4f;
}

glm::vec3 WorldPoint(const WatchedUnit& u, float height) {
  return {static_cast<float>(u.x) / 100.0f, height, static_cast<float>(u.y) / 100.0f};
}

constexpr glm::vec2 kBarSize{44, 7};
const Color kBarBack{0.05f, 0.05f, 0.05f, 0.75f};
const Color kDownFill{0.45f, 0.75f, 1.0f, 1};
const Color kUpFill{1.0f, 0.45f, 0.38f, 1};
const Color kSelectedBack{1.0f, 0.93f, 0.55f, 0.95f};

}  // namespace

void UnitPanel::Start() {
  _healthBars = engine::Settings::GetInt(HEALTH_BARS_KEY, 0) != 0;
  Refresh();
}

MyCamera* UnitPanel::Camera() const {
  if (!_rig.Get()) {
    GameObject* rig = GameObject::Find("MyCamera");
    _rig = rig ? rig->GetComponent<MyCamera>() : nullptr;
  }
  return _rig.Get();
}

const WatchedUnit* UnitPanel::Unit() const {
  GameManager* manager = GameManager::Instance();
  return manager && _selected ? manager->watch().Find(*_selected) : nullptr;
}

bool UnitPanel::Select(int32_t id) {
  GameManager* manager = GameManager::Instance();
  const WatchedUnit* u = manager ? manager->watch().Find(id) : nullptr;
  if (!u || !u->alive) return false;
  _selected = id;
  if (_following) {
    if (MyCamera* camera = Camera()) camera->SetFollowLabel(Lang::Format("Following {0}", {KindName(u->uid)}));
  }
  Refresh();
  return true;
}

void UnitPanel::Deselect() {
  Release();
  _selected.reset();
  Refresh();
}

bool UnitPanel::PickAt(const glm::vec2& screenPoint) {
  GameManager* manager = GameManager::Instance();
  MyCamera* rig = Camera();
  engine::Camera* camera = rig ? rig->camera() : nullptr;
  if (!manager || !camera) return false;
  const float reach = 0.05f * static_cast<float>(camera->pixelHeight());
  float best = reach * reach;
  const WatchedUnit* hit = nullptr;
  for (const WatchedUnit& u : manager->watch().Units()) {
    if (!u.alive) continue;
    // Nearest of the unit's foot and its middle, so a click on the body of
    // a tall unit seen from low down still finds it.
    for (const float height : {0.0f, BarHeight(u.uid) * 0.5f}) {
      const glm::vec3 s = camera->WorldToScreenPoint(WorldPoint(u, height));
      if (s.z <= 0) continue;
      const glm::vec2 d = glm::vec2(s) - screenPoint;
      const float d2 = glm::dot(d, d);
      if (d2 < best) {
        best = d2;
        hit = &u;
      }
    }
  }
  if (!hit) {
    Deselect();
    return false;
  }
  return Select(hit->id);
}

void UnitPanel::ToggleFollow() {
  const WatchedUnit* u = Unit();
  if (_following || !u || !u->alive) {
    Release();
  } else {
    _following = true;
    if (MyCamera* camera = Camera()) {
      camera->TakePlayerPan();
      camera->SetFollowLabel(Lang::Format("Following {0}", {KindName(u->uid)}));
    }
  }
  Refresh();
}

void UnitPanel::Release() {
  _following = false;
  if (MyCamera* camera = Camera()) camera->SetFollowLabel({});
}

void UnitPanel::ToggleHealthBars() {
  _healthBars = !_healthBars;
  engine::Settings::SetInt(HEALTH_BARS_KEY, _healthBars ? 1 : 0);
  Refresh();
}

std::string UnitPanel::TitleLine() const {
  const WatchedUnit* u = Unit();
  if (!u) return {};
  const std::string nation = NationName(u->nation);
  return nation.empty() ? KindName(u->uid) : KindName(u->uid) + " - " + nation;
}

std::string UnitPanel::DetailLine() const {
  const WatchedUnit* u = Unit();
  if (!u) return {};
  return Lang::Format("HP {0} / {1}", {std::to_string(std::max(0, u->curHp)), std::to_string(u->hp)}) + "   " +
         Lang::Format("Kills {0}", {std::to_string(u->kills)}) + "   " +
         Lang::Text(WatchStateKey(u->alive ? u->state : game::STATE::DEAD));
}

void UnitPanel::Refresh() {
  const WatchedUnit* u = Unit();
  if (GameObject* panel = _panel.Get()) {
    if (panel->activeSelf() != (u != nullptr)) panel->SetActive(u != nullptr);
  }
  // The lines are made again only when what they tell has changed: making
  // them builds texts, and the panel refreshes every frame.
  Shown now;
  now.valid = true;
  if (u) {
    now.id = u->id;
    now.uid = u->uid;
    now.side = u->side;
    now.nation = u->nation;
    now.hp = u->hp;
    now.curHp = u->curHp;
    now.kills = u->kills;
    now.state = static_cast<int32_t>(u->alive ? u->state : game::STATE::DEAD);
    now.unit = true;
  }
  now.following = _following;
  now.healthBars = _healthBars;
  now.title = _title.Get();
  now.details = _details.Get();
  now.followText = _followText.Get();
  now.barsText = _barsText.Get();
  now.language = Lang::Generation();
  if (now == _shown) return;
  _shown = now;
  auto set = [](engine::Text* text, const std::string& value) {
    if (text && text->text != value) text->text = value;
  };
  set(_title.Get(), TitleLine());
  if (u) {
    if (engine::Text* title = _title.Get()) title->color = u->side == game::SIDE::DOWN ? kDownFill : kUpFill;
  }
  set(_details.Get(), DetailLine());
  set(_followText.Get(), Lang::Text(_following ? "Release (F)" : "Follow (F)"));
  set(_barsText.Get(), Lang::Text(_healthBars ? "Health bars: on (H)" : "Health bars: off (H)"));
}

void UnitPanel::Update() {
  using engine::Input;
  using engine::Key;
  if (Input::GetKeyDown(Key::F)) ToggleFollow();
  if (Input::GetKeyDown(Key::H)) ToggleHealthBars();

  if (Input::GetMouseButtonDown(0)) {
    if (engine::EventSystem::IsPointerOverGameObject()) {
      _press.reset();
    } else {
      _press = Input::mousePosition();
    }
  } else if (Input::GetMouseButtonUp(0) && _press) {
    const glm::vec2 moved = Input::mousePosition() - *_press;
    _press.reset();
    if (glm::dot(moved, moved) <= CLICK_SLOP * CLICK_SLOP) PickAt(Input::mousePosition());
  }

  MyCamera* camera = Camera();
  const bool panned = camera && camera->TakePlayerPan();
  if (_following) {
    const WatchedUnit* u = Unit();
    if (!u || !u->alive || panned) {
      Release();
    } else if (camera) {
      camera->Follow(static_cast<float>(u->x) / 100.0f, static_cast<float>(u->y) / 100.0f);
    }
  }
  Refresh();
  DrawBars();
}

GameObject* UnitPanel::Bar(size_t index) {
  while (_barPool.size() <= index) {
    GameObject* root = _bars.Get();
    if (!root) return nullptr;
    GameObject* bar = GameObject::Create("Bar", &root->transform());
    bar->AddComponent<engine::RectTransform>()->Place({0, 0}, kBarSize);
    auto* back = bar->AddComponent<engine::Image>();
    back->color = kBarBack;
    back->raycastTarget = false;
    GameObject* fill = GameObject::Create("Fill", &bar->transform());
    fill->AddComponent<engine::RectTransform>()->Place({0, 0.5f}, {kBarSize.x - 2, kBarSize.y - 2}, {1, 0});
    fill->AddComponent<engine::Image>()->raycastTarget = false;
    _barPool.emplace_back(bar);
  }
  return _barPool[index].Get();
}

void UnitPanel::DrawBars() {
  GameManager* manager = GameManager::Instance();
  MyCamera* rig = Camera();
  engine::Camera* camera = rig ? rig->camera() : nullptr;
  GameObject* root = _bars.Get();
  engine::Canvas* canvas = root ? engine::Canvas::Of(*root) : nullptr;
  size_t shown = 0;
  if (manager && camera && canvas) {
    const float scale = std::max(1e-3f, canvas->scaleFactor());
    for (const WatchedUnit& u : manager->watch().Units()) {
      const bool selected = _selected && *_selected == u.id;
      if (!u.alive || (!_healthBars && !selected)) continue;
      const glm::vec3 s = camera->WorldToScreenPoint(WorldPoint(u, BarHeight(u.uid)));
      if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > static_cast<float>(camera->pixelWidth()) ||
          s.y > static_cast<float>(camera->pixelHeight())) {
        continue;
      }
      GameObject* bar = Bar(shown);
      if (!bar) break;
      ++shown;
      if (!bar->activeSelf()) bar->SetActive(true);
      auto* rect = bar->GetComponent<engine::RectTransform>();
      rect->anchoredPosition = glm::vec2(s.x, s.y) / scale - kBarSize * 0.5f;
      bar->GetComponent<engine::Image>()->color = selected ? kSelectedBack : kBarBack;
      engine::Transform* fillTransform = bar->transform().Find("Fill");
      if (!fillTransform) continue;
      GameObject& fill = fillTransform->gameObject();
      const float ratio = u.hp > 0 ? std::clamp(static_cast<float>(u.curHp) / static_cast<float>(u.hp), 0.0f, 1.0f)
                                   : 0.0f;
      fill.GetComponent<engine::RectTransform>()->sizeDelta = {(kBarSize.x - 2) * ratio, kBarSize.y - 2};
      fill.GetComponent<engine::Image>()->color = u.side == game::SIDE::DOWN ? kDownFill : kUpFill;
    }
  }
  for (size_t i = shown; i < _barPool.size(); ++i) {
    if (GameObject* bar = _barPool[i].Get(); bar && bar->activeSelf()) bar->SetActive(false);
  }
  _barsShown = static_cast<int>(shown);
}
