#include "setup/test_lobby_ui.h"

#include "fileio/safe_file.h"

#include <charconv>
#include <iterator>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/stat.h"
#include "progress/game_data.h"
#include "setup/card_list.h"
#include "setup/custom_manager.h"
#include "setup/editor_draft.h"
#include "setup/test_lobby_manager.h"
#include "setup/ui_text.h"
#include "view/util.h"
#include "view/view_constant.h"

namespace {

// The dropdown's options in order: the nations a stage can field.
constexpr const char* kNationCodes[] = {"USA", "GER"};

const engine::Color kBlankCard{0.22f, 0.24f, 0.19f, 1};

std::string SlotPath(int no) { return "TopCanvas/TestUnit" + std::to_string(no); }

// Trims spaces only, then from_chars must consume all that is left: " 12 " gives 12, while "12a"
// and "1 2" stop before the end and are refused. A number too large for int32_t fails through ec.
// "+5" is refused because from_chars takes no plus sign; "-5" parses, so callers check the range.
// out is written only on success.
bool ParseWhole(const std::string& text, int32_t& out) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end) return false;
  out = value;
  return true;
}

}  // namespace

// 0 and 10000 parse as whole numbers but fail the range check; a refusal leaves out as it was.
bool TestLobbyUI::ParseStageNumber(const std::string& text, int32_t& out) {
  int32_t value = 0;
  if (!ParseWhole(text, value) || value < TestLobbyManager::MIN_STAGE || value > TestLobbyManager::MAX_STAGE) {
    return false;
  }
  out = value;
  return true;
}

bool TestLobbyUI::ParseSalary(const std::string& text, int32_t& out) {
  if (text.find_first_not_of(' ') == std::string::npos) {
    out = DEFAULT_SALARY;
    return true;
  }
  int32_t value = 0;
  if (!ParseWhole(text, value) || value < 0) return false;
  out = value;
  return true;
}

engine::GameObject* TestLobbyUI::Part(const std::string& path) const {
  engine::Transform* part = transform().Find(path);
  return part != nullptr ? &part->gameObject() : nullptr;
}

std::string TestLobbyUI::NationCode() const {
  const engine::GameObject* object = Part("UICanvas/TopCanvas/Dropdown");
  const auto* dropdown = object ? object->GetComponent<engine::Dropdown>() : nullptr;
  const int index = dropdown ? dropdown->value() : 0;
  return kNationCodes[index >= 0 && static_cast<size_t>(index) < std::size(kNationCodes) ? index : 0];
}

// A missing widget reads as an empty string, just like an empty field, so the parsers refuse both.
std::string TestLobbyUI::TextOf(const std::string& path) const {
  engine::GameObject* part = Part(path);
  const engine::Text* text = part != nullptr ? part->GetComponent<engine::Text>() : nullptr;
  return text != nullptr ? text->text : std::string();
}

void TestLobbyUI::Start() {
  MakeCardList(VIEW_CONSTANT::NATION_PREFIXES[0]);
  ShowCurrentPage();
  UpdateMoney(0);
  DebugRightString(setup::Tr("Type a stage number, then Load or Save"));
  if (engine::GameObject* field = Part("UICanvas/TopCanvas/Salary")) {
    if (auto* input = field->GetComponent<engine::InputField>()) input->SetText(std::to_string(DEFAULT_SALARY));
  }
  RestoreDraft();
}

void TestLobbyUI::RestoreDraft() {
  // Moving from an optional leaves it engaged, so the reset is what empties Pending. It comes
  // before the manager check, so a draft is used at most once and a later opening of the editor
  // does not bring an old army back.
  std::optional<EditorDraft> draft = std::move(EditorDraft::Pending());
  EditorDraft::Pending().reset();
  TestLobbyManager* manager = TestLobbyManager::Instance();
  if (!draft || manager == nullptr) return;
  if (engine::GameObject* field = Part("UICanvas/TopCanvas/Stage")) {
    if (auto* input = field->GetComponent<engine::InputField>()) input->SetText(draft->stage);
  }
  if (engine::GameObject* field = Part("UICanvas/TopCanvas/Salary")) {
    if (auto* input = field->GetComponent<engine::InputField>()) input->SetText(draft->salary);
  }
  if (engine::GameObject* dropdownObject = Part("UICanvas/TopCanvas/Dropdown")) {
    if (auto* dropdown = dropdownObject->GetComponent<engine::Dropdown>()) dropdown->SetValue(draft->nation);
  }
  if (engine::GameObject* label = Part("UICanvas/TopCanvas/Dropdown/Label")) {
    // The caption is restored separately because Save takes the nation's name from it, not from
    // the dropdown's value.
    if (auto* caption = label->GetComponent<engine::Text>()) caption->text = draft->nationLabel;
  }
  // Units go in after the dropdown is set: Dropdown_IndexChanged clears the army, so a change
  // notice arriving after them would remove them. This LoadUnit keeps the stored positions
  // exactly, where AddUnit would snap them.
  for (const UnitInfo& unit : draft->units) manager->LoadUnit(unit.uid, Util::ToVector3(unit.pos, 0));
  DebugRightString(setup::Tr("The play test's army is back"));
}

void TestLobbyUI::Update() { HandleKeys(); }

// A focused object that is not an input field, such as a button, does not block the keys.
bool TestLobbyUI::Editing() const {
  engine::GameObject* focused = engine::EventSystem::currentSelectedGameObject();
  const engine::InputField* field = focused != nullptr ? focused->GetComponent<engine::InputField>() : nullptr;
  return field != nullptr && field->isFocused();
}

void TestLobbyUI::HandleKeys() {
  using engine::Input;
  using engine::Key;
  if (Editing()) return;
  if (Input::GetKeyDown(Key::Escape)) {
    LoadHome();
    return;
  }
  const bool control = Input::GetKey(Key::LeftControl) || Input::GetKey(Key::RightControl);
  if (control && Input::GetKeyDown(Key::Z)) Undo();
  if (Input::GetKeyDown(Key::PageDown)) NextPage();
  if (Input::GetKeyDown(Key::PageUp)) PrevPage();
  for (int no = 0; no < COUNT_PER_PAGE; ++no) {
    // Relies on Num1 to Num7 being consecutive key codes: slot 0 answers to key 1, slot 6 to key
    // 7. The activeSelf check ignores keys for slots hidden on a part-filled page.
    if (!Input::GetKeyDown(static_cast<Key>(static_cast<int>(Key::Num1) + no))) continue;
    if (engine::GameObject* slot = Part(SlotPath(no)); slot != nullptr && slot->activeSelf()) Select(no);
  }
}

// Rounds the page count up: 15 cards give 15 / 7 = 2 plus 1 for the remainder, so 3 pages; 14
// cards give 2, and an empty list gives 0. Nothing is redrawn here.
void TestLobbyUI::MakeCardList(const std::string& nationPrefix) {
  _uidList = setup::NationCards(nationPrefix);
  _currentPage = 0;
  const int count = static_cast<int>(_uidList.size());
  _maxPage = count / COUNT_PER_PAGE + (count % COUNT_PER_PAGE > 0 ? 1 : 0);
}

void TestLobbyUI::ShowCurrentPage() {
  for (int no = 0; no < COUNT_PER_PAGE; ++no) {
    // Page 1, slot 3 is index 1 * 7 + 3 = 10. With 10 cards the last index is 9, so slots 3 to 6
    // of that page are hidden.
    const size_t index = static_cast<size_t>(_currentPage * COUNT_PER_PAGE + no);
    const bool shown = index < _uidList.size();
    Show(no, shown);
    if (shown) SetUnitButton(no, _uidList[index]);
  }
  if (engine::GameObject* page = Part("Pager/Page")) {
    if (auto* text = page->GetComponent<engine::Text>()) {
      // Pages count from 0 in the code and from 1 on screen. An empty list reads "1 / 1" rather
      // than "1 / 0".
      text->text = std::to_string(_currentPage + 1) + " / " + std::to_string(std::max(_maxPage, 1));
    }
  }
}

void TestLobbyUI::Show(int no, bool active) {
  if (engine::GameObject* slot = Part(SlotPath(no))) slot->SetActive(active);
}

void TestLobbyUI::SetUnitButton(int no, game::UID uid) {
  engine::GameObject* button = Part(SlotPath(no) + "/Button");
  if (button == nullptr) return;
  if (auto* card = button->GetComponent<TestUnitButton>()) card->Set(uid);
}

void TestLobbyUI::NextPage() {
  if (_maxPage <= 0) return;
  // Wraps from the last page to the first: with 3 pages, page 2 is followed by page 0.
  _currentPage = _currentPage + 1 >= _maxPage ? 0 : _currentPage + 1;
  ShowCurrentPage();
}

void TestLobbyUI::PrevPage() {
  // Without this return an empty list would set the page to -1, because the wrap below goes to
  // _maxPage - 1.
  if (_maxPage <= 0) return;
  _currentPage = _currentPage - 1 < 0 ? _maxPage - 1 : _currentPage - 1;
  ShowCurrentPage();
}

void TestLobbyUI::Select(int no) {
  const size_t index = static_cast<size_t>(no + _currentPage * COUNT_PER_PAGE);
  // A negative number or an empty slot keeps the previous choice. Slot 1 on page 2 chooses index 1
  // + 2 * 7 = 15.
  if (no >= 0 && index < _uidList.size()) _selected = _uidList[index];
}

void TestLobbyUI::AddUnit(const glm::vec3& pos) {
  // The edges belong to the field: x = 26 and z = 0 pass, z = 0.1 does not. The point is tested as
  // given, before the manager snaps it. With no card chosen nothing reaches the manager, so a tap
  // by this path cannot remove a unit either.
  if (pos.z > MAX_Z || pos.z < MIN_Z || pos.x < MIN_X || pos.x > MAX_X || _selected == game::UID::None) return;
  if (TestLobbyManager* manager = TestLobbyManager::Instance()) manager->AddUnit(_selected, pos);
}

void TestLobbyUI::ClearAll() {
  if (TestLobbyManager* manager = TestLobbyManager::Instance()) manager->ClearAll();
}

void TestLobbyUI::UpdateMoney(int32_t used) {
  if (engine::GameObject* cap = Part("UICanvas/Bottom/BgCenter/SalaryCap")) {
    if (auto* text = cap->GetComponent<engine::Text>()) text->text = GameData::FormatGrouped(used);
  }
}

void TestLobbyUI::Save() {
  TestLobbyManager* manager = TestLobbyManager::Instance();
  if (manager == nullptr) return;
  int32_t no = 0;
  int32_t salary = 0;
  if (!ParseStageNumber(TextOf("UICanvas/TopCanvas/Stage/Text"), no)) {
    DebugRightString(setup::Tr("Stage number must be a whole number from 1 to 9999"));
    return;
  }
  if (!ParseSalary(TextOf("UICanvas/TopCanvas/Salary/Text"), salary)) {
    DebugRightString(setup::Tr("Money cap must be a whole number of 0 or more"));
    return;
  }
  try {
    manager->Save(no, NationCode(), salary);
    DebugRightString(setup::Tr("Stage saved") + ": " + std::to_string(no) + " (" +
                     fileio::ShownPath(TestLobbyManager::StagePath(no)) + ")");
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string(">>>>> stage not saved: ") + e.what());
    DebugRightString(setup::Tr("Stage not saved") + ": " + e.what());
  }
}

void TestLobbyUI::Load() {
  ClearAll();
  TestLobbyManager* manager = TestLobbyManager::Instance();
  const std::string text = TextOf("UICanvas/TopCanvas/Stage/Text");
  if (manager == nullptr || text.find_first_not_of(' ') == std::string::npos) return;
  int32_t no = 0;
  if (!ParseStageNumber(text, no)) {
    DebugRightString(setup::Tr("Stage number must be a whole number from 1 to 9999"));
    return;
  }
  int32_t nation = 0;
  int32_t salary = 0;
  try {
    manager->LoadNationSalary(no, nation, salary);
  } catch (const std::exception& e) {
    DebugRightString(setup::Tr("Stage cannot be loaded") + ": " + e.what());
    return;
  }
  const std::string name = game::ToString(static_cast<game::NATION>(nation));
  if (engine::GameObject* dropdownObject = Part("UICanvas/TopCanvas/Dropdown")) {
    if (auto* dropdown = dropdownObject->GetComponent<engine::Dropdown>()) {
      for (size_t i = 0; i < std::size(kNationCodes); ++i) {
        if (name == kNationCodes[i]) {
          dropdown->SetValue(static_cast<int>(i));
          break;
        }
      }
    }
  }
  if (engine::GameObject* label = Part("UICanvas/TopCanvas/Dropdown/Label")) {
    if (auto* caption = label->GetComponent<engine::Text>()) caption->text = setup::Tr(name);
  }
  if (engine::GameObject* field = Part("UICanvas/TopCanvas/Salary")) {
    if (auto* input = field->GetComponent<engine::InputField>()) input->SetText(std::to_string(salary));
  }
  const int placed = manager->LoadUnit(no);
  DebugRightString(setup::Tr("Stage loaded") + ": " + std::to_string(no) + " (" + std::to_string(placed) + " " +
                   setup::Tr("units") + ")");
}

void TestLobbyUI::Revert() {
  int32_t no = 0;
  if (!ParseStageNumber(TextOf("UICanvas/TopCanvas/Stage/Text"), no)) {
    DebugRightString(setup::Tr("Stage number must be a whole number from 1 to 9999"));
    return;
  }
  if (!TestLobbyManager::HasOwnStage(no)) {
    DebugRightString(setup::Tr("This stage is the shipped one") + ": " + std::to_string(no));
    return;
  }
  try {
    TestLobbyManager::Revert(no);
  } catch (const std::exception& e) {
    DebugRightString(setup::Tr("Stage not reverted") + ": " + e.what());
    return;
  }
  Load();
  DebugRightString(setup::Tr("Back to the shipped stage") + ": " + std::to_string(no));
}

// The index picks the card prefix, so NATION_PREFIXES must be in the order of the dropdown's
// options. An index outside the table changes nothing. Clearing the army also drops the undo
// steps.
void TestLobbyUI::Dropdown_IndexChanged(int index) {
  if (index < 0 || index >= static_cast<int>(VIEW_CONSTANT::NATION_PREFIXES.size())) return;
  MakeCardList(VIEW_CONSTANT::NATION_PREFIXES[static_cast<size_t>(index)]);
  _currentPage = 0;
  ShowCurrentPage();
  if (TestLobbyManager* manager = TestLobbyManager::Instance()) manager->ClearAll();
}

void TestLobbyUI::DebugRightString(const std::string& msg) {
  if (engine::GameObject* line = Part("RightCanvas/Text")) {
    if (auto* text = line->GetComponent<engine::Text>()) text->text = msg;
  }
}

void TestLobbyUI::PlayTest() {
  const TestLobbyManager* manager = TestLobbyManager::Instance();
  if (manager == nullptr) return;
  if (manager->_unitInfoObjs.empty()) {
    DebugRightString(setup::Tr("Place units before the play test"));
    return;
  }
  // The fields are kept as typed, without parsing, so an unfinished entry comes back unchanged.
  EditorDraft draft;
  draft.stage = TextOf("UICanvas/TopCanvas/Stage/Text");
  draft.salary = TextOf("UICanvas/TopCanvas/Salary/Text");
  draft.nationLabel = TextOf("UICanvas/TopCanvas/Dropdown/Label");
  if (engine::GameObject* dropdownObject = Part("UICanvas/TopCanvas/Dropdown")) {
    if (auto* dropdown = dropdownObject->GetComponent<engine::Dropdown>()) draft.nation = dropdown->value();
  }
  draft.units = manager->GetUnitInfos();
  // The battle takes the units before the draft is moved into Pending; after the move draft.units
  // can no longer be relied on.
  CustomManager::HandOverUpArmy(draft.units);
  EditorDraft::Pending() = std::move(draft);
  engine::SceneManager::LoadScene("Custom");
}

void TestLobbyUI::Undo() {
  if (TestLobbyManager* manager = TestLobbyManager::Instance()) manager->Undo();
}

void TestLobbyUI::LoadHome() { engine::SceneManager::LoadScene("Home"); }

// The picture belongs to the button's own object, while border, price and name hang on its parent.
// The border starts unselected and Update corrects it on a later frame. A type without stats shows
// a price of 0.
void TestUnitButton::Set(game::UID uid) {
  _uid = uid;
  SetBorder(UNSELECTED_COLOR);
  if (auto* image = GetComponent<engine::Image>()) setup::ShowCardPicture(*image, uid, kBlankCard);
  engine::Transform* card = transform().parent();
  if (card == nullptr) return;
  const game::Props* props = game::Stat::Get(uid);
  if (engine::Transform* price = card->Find("Image/Price")) {
    if (auto* text = price->gameObject().GetComponent<engine::Text>()) {
      text->text = std::to_string(props != nullptr ? props->_coin : 0);
    }
  }
  if (engine::Transform* name = card->Find("Name")) {
    if (auto* text = name->gameObject().GetComponent<engine::Text>()) text->text = setup::Tr("UNIT_" + game::ToString(uid));
  }
}

// Passes the slot number rather than _uid, because Select adds the page offset itself; no must
// therefore match the card's place in the strip.
void TestUnitButton::OnClick() {
  if (TestLobbyUI* ui = TestLobbyUI::Instance()) ui->Select(no);
}

void TestUnitButton::SetBorder(const engine::Color& color) {
  engine::Transform* card = transform().parent();
  if (card == nullptr) return;
  if (auto* border = card->gameObject().GetComponent<engine::Image>()) border->color = color;
}

void TestUnitButton::Update() {
  // An unset card has to leave here: while nothing is chosen Selected() is None as well, and the
  // comparison below would light its border.
  if (_uid == game::UID::None) return;
  const TestLobbyUI* ui = TestLobbyUI::Instance();
  // Reading the choice each frame spares Select from notifying cards, and the border returns when
  // the chosen type's page is shown again.
  SetBorder(ui != nullptr && ui->Selected() == _uid ? SELECTED_COLOR : UNSELECTED_COLOR);
}
