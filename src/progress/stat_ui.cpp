#include "progress/stat_ui.h"

#include <cstdio>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/damage.h"
#include "game/stat.h"
#include "progress/game_data.h"
#include "progress/initializer.h"
#include "progress/lang.h"
#include "setup/card_list.h"
#include "setup/popup_message.h"
#include "setup/ui_text.h"
#include "view/res.h"
#include "view/view_constant.h"

namespace {

const engine::Color kBlankCard{0.22f, 0.24f, 0.19f, 1};

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

engine::Text* TextAt(const engine::Component& root, const std::string& path) {
  engine::Transform* part = root.transform().Find(path);
  return part != nullptr ? part->gameObject().GetComponent<engine::Text>() : nullptr;
}

void SetText(const engine::Component& root, const std::string& path, const std::string& text) {
  if (engine::Text* widget = TextAt(root, path)) widget->text = text;
}

// True for an epic kind that has a balance record and has not been bought; a kind without a record
// counts as not locked, which lets callers read the record after a true result.
bool IsLockedEpic(game::UID uid) {
  const game::Props* props = game::Stat::Get(uid);
  return props != nullptr && props->_tier == game::TIER::E && !GameData::CheckUnitPurchased(uid);
}

}  // namespace

const std::array<const char*, game::UNIT_TYPE_COUNT> StatDisplay::UNIT_TYPE_STR = {
    "HUMAN", "LIGHT", "VEHICLE", "BUILDING", "AIR", "ETC"};
const std::array<const char*, game::ATTACK_TYPE_COUNT> StatDisplay::ATTACK_TYPE_STR = {
    "NONE", "GUN", "CANNON", "EXPLOSIVE", "FLAME", "GRENADE", "SNIPER"};

std::array<StatLine, StatDisplay::COUNT> StatDisplay::Get(game::UID uid) {
  static constexpr const char* kLabels[COUNT] = {
      "TYPE",     "ATTACK TYPE", "HP",       "DAMAGE to HUMAN", "DAMAGE to LIGHT ARMOR", "DAMAGE to HEAVY ARMOR",
      "SPEED",    "MAX RANGE",   "COOLDOWN", "RADIUS",          "COST",                  "ACCURACY"};
  std::array<StatLine, COUNT> lines;
  for (int i = 0; i < COUNT; ++i) lines[static_cast<size_t>(i)].key = Lang::Get(kLabels[i]);
  const game::Props* props = game::Stat::Get(uid);
  if (props == nullptr) return lines;
  const auto type = static_cast<size_t>(props->_type);
  const auto attack = static_cast<size_t>(props->_attackType);
  // The enum value is an index into the name table; a value outside it gives an empty text instead
  // of a read past the end.
  lines[0].val = type < UNIT_TYPE_STR.size() ? Lang::Get(UNIT_TYPE_STR[type]) : std::string();
  lines[1].val = attack < ATTACK_TYPE_STR.size() ? Lang::Get(ATTACK_TYPE_STR[attack]) : std::string();
  lines[2].val = std::to_string(props->_hp);
  lines[3].val = std::to_string(game::Damage::GetDamage(*props, game::UNIT_TYPE::H));
  lines[4].val = std::to_string(game::Damage::GetDamage(*props, game::UNIT_TYPE::L));
  lines[5].val = std::to_string(game::Damage::GetDamage(*props, game::UNIT_TYPE::M));
  lines[6].val = std::to_string(props->_speed);
  lines[7].val = std::to_string(props->_maxRange / 100);
  // 25 frames count as one second here, so 40 frames give "1.60" before the unit.
  lines[8].val = TwoDecimals(props->_attackCoolFrame / 25.0) + " " + Lang::Get("SEC");
  lines[9].val = TwoDecimals(props->_radius / 100.0);
  lines[10].val = std::to_string(props->_coin);
  lines[11].val = std::to_string(props->_accuracy) + " %";
  return lines;
}

engine::GameObject* StatUI::Part(const std::string& path) const {
  engine::Transform* part = transform().Find(path);
  return part != nullptr ? &part->gameObject() : nullptr;
}

StatUnitButton* StatUI::Card(int index) const {
  engine::GameObject* card = Part("UnitButton" + std::to_string(index));
  return card != nullptr ? card->GetComponent<StatUnitButton>() : nullptr;
}

// None stands for an index outside the current list, as with an empty nation, and makes ShowStat
// return without drawing.
game::UID StatUI::SelectedUid() const {
  return _selected >= 0 && static_cast<size_t>(_selected) < _uidList.size() ? _uidList[static_cast<size_t>(_selected)]
                                                                            : game::UID::None;
}

// The tables load here because Start already reads them through OnNationChanged.
void StatUI::Awake() {
  Initializer::Awake();
  if (!Initializer::TryInit()) engine::Debug::LogError(">>>>> the catalogue cannot start");
}

void StatUI::Start() {
  _gemText = TextAt(*this, "Gem/Text");
  UpdateGem();
  _buyObj = Part("UnitStat/Buy");
  _buyText = TextAt(*this, "UnitStat/Buy/Text");
  if (engine::GameObject* line = Part("PopupMessage")) _popupMessage = line->GetComponent<PopupMessage>();
  OnNationChanged(0);
}

void StatUI::Update() { HandleKeys(); }

void StatUI::HandleKeys() {
  using engine::Input;
  using engine::Key;
  if (Input::GetKeyDown(Key::Escape)) {
    LoadHome();
    return;
  }
  if (Input::GetKeyDown(Key::Tab)) StepNation(false);
  // Counted after Tab, which may have replaced the list and reset the selection to 0.
  const int count = static_cast<int>(_uidList.size());
  if (count == 0) return;
  int step = 0;
  if (Input::GetKeyDown(Key::Left)) step = -1;
  if (Input::GetKeyDown(Key::Right)) step = 1;
  if (Input::GetKeyDown(Key::Up)) step = -5;
  if (Input::GetKeyDown(Key::Down)) step = 5;
  if (step == 0) return;
  // Steps stop at the ends instead of wrapping: with 20 cards, 17 + 5 gives 19 and 3 - 5 gives 0.
  const int next = std::clamp(_selected + step, 0, count - 1);
  // Going through OnClick gives a key press the same frame colours and details as a tap.
  if (StatUnitButton* card = Card(next)) card->OnClick();
}

void StatUI::StepNation(bool left) {
  const int count = static_cast<int>(VIEW_CONSTANT::NATION_PREFIXES.size());
  // Adding count before subtracting 1 keeps the remainder from going negative: with two nations,
  // left from 0 gives (0 + 2 - 1) % 2 = 1.
  OnNationChanged(left ? (nation_ + count - 1) % count : (nation_ + 1) % count);
}

void StatUI::OnNationChanged(int index) {
  if (index < 0 || index >= static_cast<int>(VIEW_CONSTANT::NATION_PREFIXES.size())) return;
  nation_ = index;
  if (engine::Text* name = _nationText.Get()) name->text = Lang::Text(index == 0 ? "USA" : "GER");
  LoadUnits(VIEW_CONSTANT::NATION_PREFIXES[static_cast<size_t>(index)]);
  ApplyUnitCards();
  OnButtonClicked(0);
}

void StatUI::LoadUnits(const std::string& nationPrefix) {
  _uidList = setup::NationCards(nationPrefix);
  for (game::UID uid : _uidList) engine::Debug::Log(">>>>> catalogue: " + game::ToString(uid));
  // The list is cut to the number of cards, so positions in it stay valid card numbers from 0 to
  // 19.
  if (_uidList.size() > static_cast<size_t>(UNIT_BUTTON_COUNT)) {
    engine::Debug::LogWarning(">>>>> more than 20 kinds of one nation; the rest are not shown");
    _uidList.resize(UNIT_BUTTON_COUNT);
  }
}

void StatUI::ApplyUnitCards() {
  // Hiding the full set first clears cards left from a longer list: going from 14 kinds to 9 hides
  // cards 9 to 13.
  for (int i = 0; i < UNIT_BUTTON_COUNT; ++i) {
    if (engine::GameObject* card = Part("UnitButton" + std::to_string(i))) card->SetActive(false);
  }
  for (size_t i = 0; i < _uidList.size(); ++i) {
    engine::GameObject* card = Part("UnitButton" + std::to_string(i));
    if (card == nullptr) continue;
    card->SetActive(true);
    if (auto* button = card->GetComponent<StatUnitButton>()) button->Set(_uidList[i]);
  }
}

void StatUI::OnButtonClicked(int index) {
  // The old index is needed to restore the previous card's frame, so this comes before _selected
  // changes.
  if (StatUnitButton* previous = Card(_selected)) previous->Unselect();
  _selected = index;
  ShowStat();
}

void StatUI::ShowStat() {
  const game::UID uid = SelectedUid();
  if (uid == game::UID::None) return;
  const std::string name = game::ToString(uid);
  SetText(*this, "UnitStat/Title", Lang::Get("UNIT_" + name));
  if (engine::GameObject* image = Part("UnitStat/Image")) {
    if (auto* picture = image->GetComponent<engine::Image>()) setup::ShowCardPicture(*picture, uid, kBlankCard);
  }
  SetText(*this, "UnitStat/Content", Lang::Get("DETAIL_" + name));
  const std::array<StatLine, StatDisplay::COUNT> lines = StatDisplay::Get(uid);
  for (int i = 0; i < STAT_DISPLAY_COUNT; ++i) {
    SetText(*this, "UnitStat/Key" + std::to_string(i), lines[static_cast<size_t>(i)].key);
    SetText(*this, "UnitStat/Val" + std::to_string(i), lines[static_cast<size_t>(i)].val);
  }
  CheckBuyButton(uid);
}

void StatUI::CheckBuyButton(game::UID uid) {
  const bool show = IsLockedEpic(uid);
  if (engine::GameObject* buy = _buyObj.Get()) buy->SetActive(show);
  if (!show) return;
  // The record is read without a null check because IsLockedEpic was true, which needs a record.
  if (engine::Text* price = _buyText.Get()) price->text = std::to_string(game::Stat::Get(uid)->_gem);
}

void StatUI::Buy() {
  const game::UID uid = SelectedUid();
  const game::Props* props = game::Stat::Get(uid);
  if (props == nullptr || !IsLockedEpic(uid)) return;
  const int32_t price = props->_gem;
  PopupMessage* line = _popupMessage.Get();
  if (GameData::GetGem() < price) {
    engine::Debug::Log(NOT_ENOUGH_GEMS);
    if (line != nullptr) line->Set(Lang::Text(NOT_ENOUGH_GEMS));
    return;
  }
  GameData::AddGem(-price);
  GameData::AddUnitPurchased(uid);
  engine::Debug::Log(PURCHASED);
  if (line != nullptr) line->Set(Lang::Text(PURCHASED));
  UpdateGem();
  if (StatUnitButton* card = Card(_selected)) card->CheckLock();
  CheckBuyButton(uid);
}

void StatUI::UpdateGem() {
  if (engine::Text* gem = _gemText.Get()) gem->text = GameData::GetGemStr();
}

void StatUI::LoadHome() { engine::SceneManager::LoadScene("Home"); }

void StatUnitButton::Awake() {
  _selImg = GetComponent<engine::Image>();
  if (engine::Transform* button = transform().Find("Button")) _btnImg = button->gameObject().GetComponent<engine::Image>();
  if (engine::Transform* lock = transform().Find("Lock")) _lockObj = &lock->gameObject();
  const std::string& name = gameObject().name();
  const std::string prefix = "UnitButton";
  _idx = 0;
  // Searching from position 0 alone tests for a prefix: "UnitButton12" gives 12, while a name
  // without the prefix, or with no number after it, gives 0.
  if (name.rfind(prefix, 0) == 0) {
    try {
      _idx = std::stoi(name.substr(prefix.size()));
    } catch (const std::exception&) {
      _idx = 0;
    }
  }
}

void StatUnitButton::Set(game::UID uid) {
  _uid = uid;
  if (engine::Image* picture = _btnImg.Get()) setup::ShowCardPicture(*picture, uid, kBlankCard);
  if (engine::Transform* name = transform().Find("Name")) {
    if (auto* text = name->gameObject().GetComponent<engine::Text>()) text->text = setup::Tr("UNIT_" + game::ToString(uid));
  }
  CheckLock();
}

void StatUnitButton::CheckLock() {
  if (engine::GameObject* lock = _lockObj.Get()) lock->SetActive(IsLockedEpic(_uid));
}

void StatUnitButton::OnClick() {
  // The screen clears the previous frame first; in the other order a second click on the selected
  // card would leave it unmarked.
  if (StatUI* ui = StatUI::Instance()) ui->OnButtonClicked(_idx);
  Select();
}

void StatUnitButton::Select() {
  if (engine::Image* frame = _selImg.Get()) frame->color = SELECTED_COLOR;
}

void StatUnitButton::Unselect() {
  if (engine::Image* frame = _selImg.Get()) frame->color = UNSELECTED_COLOR;
}
