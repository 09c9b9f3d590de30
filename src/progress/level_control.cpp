#include "progress/level_control.h"

#include <charconv>
#include <string>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "messaging/android_tool.h"
#include "progress/game_data.h"
#include "setup/lobby_ui.h"
#include "view/view_constant.h"

namespace {

template <typename T>
T* Child(const engine::Component& owner, const char* name) {
  engine::Transform* child = owner.transform().Find(name);
  return child != nullptr ? child->gameObject().GetComponent<T>() : nullptr;
}

}  // namespace

void LevelControl::Awake() {
  _lock = Child<engine::Image>(*this, "Lock");
  _left = Child<engine::Button>(*this, "LevelLeft");
  _right = Child<engine::Button>(*this, "LevelRight");
}

void LevelControl::Start() {
  const int32_t cur = GameData::GetCurrentLevel();
  const int32_t last = GameData::GetLastLevel();
  // With level 3 unlocked last, the mark shows on level 4 and is hidden on level 3.
  if (engine::Image* lock = _lock.Get()) lock->gameObject().SetActive(last < cur);
  engine::Button* left = _left.Get();
  engine::Button* right = _right.Get();
  // At either end one arrow is disabled and the other keeps the state it had in the scene.
  if (cur == VIEW_CONSTANT::LAST_LEVEL) {
    if (right != nullptr) right->interactable = false;
  } else if (cur == 1) {
    if (left != nullptr) left->interactable = false;
  } else {
    if (left != nullptr) left->interactable = true;
    if (right != nullptr) right->interactable = true;
  }
}

void LevelControl::OnClicked(bool left) {
  const int32_t cur = GameData::GetCurrentLevel();
  if (left) {
    if (cur > 1) GameData::SetCurrentLevel(cur - 1);
  } else if (cur < VIEW_CONSTANT::LAST_LEVEL) {
    engine::Debug::Log(std::to_string(cur));
    GameData::SetCurrentLevel(cur + 1);
  }
  engine::SceneManager::LoadScene("Lobby");
}

void LevelControl::UnLockLevel() {
  AndroidTool::single()->CallAdEvent(AndroidToolEnum::UnLockLevel,
                                     AndroidTool::AdCallBack::Bind<&LevelControl::SuccedUnLock>(this));
}

void LevelControl::SuccedUnLock() {
  engine::Debug::Log("解锁关卡");
  // The unlocks are held as one threshold, so this opens the levels below the current one too.
  GameData::SetLastLevel(GameData::GetCurrentLevel());
  if (LobbyUI* ui = LobbyUI::Instance()) ui->SetLockUI();
}

void LevelElement::Start() {
  if (const engine::Text* level = Level.Get()) {
    int32_t value = 0;
    const std::string& text = level->text;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits: "12" gives 12, while "12a", an empty text or an
    // overflow gives 0, which OnClick ignores.
    elementLevel = ec == std::errc() && ptr == text.data() + text.size() ? value : 0;
  }
  if (engine::Image* pin = Pin.Get()) pin->gameObject().SetActive(elementLevel == GameData::GetCurrentLevel());
  if (engine::Image* lock = Lock.Get()) lock->gameObject().SetActive(GameData::GetLastLevel() < elementLevel);
  ShowRating();
}

void LevelElement::ShowRating() {
  engine::Image* rating = Rating.Get();
  if (!rating) return;
  // An unlocked level shows its three stars, the ones not yet won dim; a
  // locked one shows its lock instead.
  const int32_t stars = GameData::GetRating(elementLevel);
  const bool unlocked = elementLevel <= GameData::GetLastLevel();
  rating->gameObject().SetActive(unlocked);
  if (engine::Text* text = rating->gameObject().GetComponentInChildren<engine::Text>()) {
    const std::string won = GameData::RatingText(stars);
    text->text = stars > 0 ? won : "\u2606\u2606\u2606";
    text->color = stars > 0 ? engine::Color(1, 237.0f / 255, 0, 1) : engine::Color(0.6f, 0.6f, 0.55f, 1);
  }
}

void LevelElement::OnClick() {
  if (elementLevel > GameData::GetLastLevel() || elementLevel < 1) return;
  GameData::SetCurrentLevel(elementLevel);
  engine::SceneManager::LoadScene("Lobby");
}
