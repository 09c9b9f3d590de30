#pragma once
// The stage editor's screen over TestLobbyManager: the cards of the chosen
// nation seven to a page, the selected card, the stage number, nation and
// money cap fields, save, load, undo, clear and the play test, the army's
// cost and a message line.
//
// Widget paths under the screen's object: "TopCanvas/TestUnit0".."TestUnit6"
// (each with its card button ".../Button"), "UICanvas/TopCanvas/Stage",
// "UICanvas/TopCanvas/Dropdown" (its "Label"), "UICanvas/TopCanvas/Salary"
// (input fields, their text in ".../Text"), "UICanvas/Bottom/BgCenter/
// SalaryCap" (the cost) and "RightCanvas/Text" (messages).
//
// Save and load take the stage number as a whole number in 1..9999 and the
// money cap as a whole number of 0 or more; anything else is refused with a
// message and nothing is written or read. The money cap field opens holding
// DEFAULT_SALARY, and a cleared field stands for it too (its grey hint shows
// that number), so an untouched field always saves. The play test hands the army to
// the custom battle, where it stands as the opponent (the top half, as a
// level shows it) and the designer places an army against it; the fields
// and the army wait for the editor's return ("Back to editor" in the custom
// battle) and are restored when it opens.
//
// Beyond the touch screen: Escape goes home, Ctrl+Z (and the undo button)
// takes back the last placement, Page Up and Page Down turn the card pages,
// 1 to 7 choose a card; keys are left to a field while it is being edited.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/object.h"
#include "game/enums.h"
#include "view/scene_singleton.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class TestLobbyUI : public engine::ComponentOf<TestLobbyUI, SceneSingleton<TestLobbyUI>> {
 public:
  static constexpr float MIN_X = -26;
  static constexpr float MAX_X = 26;
  static constexpr float MIN_Z = -40;
  static constexpr float MAX_Z = 0;
  static constexpr int COUNT_PER_PAGE = 7;

  std::vector<game::UID> _uidList;
  int _currentPage = 0;
  int _maxPage = 0;
  game::UID _selected = game::UID::None;

  game::UID Selected() const { return _selected; }

  void MakeCardList(const std::string& nationPrefix);
  void ShowCurrentPage();
  void Show(int no, bool active);
  void SetUnitButton(int no, game::UID uid);
  void NextPage();
  void PrevPage();
  void Select(int no);
  void AddUnit(const glm::vec3& pos);
  void ClearAll();
  void UpdateMoney(int32_t used);
  void Save();
  void Load();
  // Drops the player's own version of the typed stage, so the shipped one
  // plays again, and shows that one.
  void Revert();
  void Dropdown_IndexChanged(int index);
  void DebugRightString(const std::string& msg);
  void PlayTest();
  void Undo();
  void LoadHome();

  // The money cap a new stage gets when the designer types none.
  static constexpr int32_t DEFAULT_SALARY = 1000;

  // Parses a stage number (1..9999) or a money cap (0 or more): a whole
  // decimal number, surrounding spaces allowed, nothing else. A blank money
  // cap is DEFAULT_SALARY.
  static bool ParseStageNumber(const std::string& text, int32_t& out);
  static bool ParseSalary(const std::string& text, int32_t& out);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::GameObject* Part(const std::string& path) const;
  void RestoreDraft();
  std::string TextOf(const std::string& path) const;
  // The nation code ("USA", "GER") of the dropdown's option; the options
  // read in the player's language.
  std::string NationCode() const;
  bool Editing() const;
  void HandleKeys();
};

// One card of the editor's strip, on the card's button; the card (the
// button's parent) is its border and holds "Image/Price" and "Name".
class TestUnitButton : public engine::ComponentOf<TestUnitButton> {
 public:
  static constexpr engine::Color SELECTED_COLOR{0, 1, 0.25490198f, 1};
  static constexpr engine::Color UNSELECTED_COLOR{0.41960785f, 0.41960785f, 0.41960785f, 1};

  int no = 0;
  game::UID _uid = game::UID::None;

  void Set(game::UID uid);
  void OnClick();

 protected:
  void Update() override;

 private:
  void SetBorder(const engine::Color& color);
};
