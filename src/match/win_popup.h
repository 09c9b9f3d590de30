#pragma once
// The result popup's component. When the popup opens after a level match it
// pays the match's gems (once: the popup opens once per match) and shows
// them under "RewardInfo/Gem"; other modes pay nothing and hide "RewardInfo"
// and "AdInfo". After a paid reward video it shows "Done" on
// "AdInfo/AdMovieButton/Gem" and both amounts under "RewardInfo/Gem".
//
// A won level also earns 1 to 3 stars (StarRating), shown under "Stars" and
// kept in the progress store when better than the level's stored rating.
// Where the host has no ad provider, "AdInfo" stays hidden (no video can be
// watched) and each star not paid before pays GemTable::STAR_GEM, said
// under "StarGems".
//
// The buttons under "Buttons" are those that fit the mode: after a level
// Lobby, Home, Retry, Next (when won) and Save; after a custom battle Again (the same
// armies once more), Edit (back to the custom battle's armies), Home and
// Save; after a replay Home and Save.
//
// Beyond the reward it shows the battle's statistics under "Stats": one row
// per side and kind with units deployed, lost, kills and damage dealt, and
// the save line of the battle file under "SaveStatus", and under "Chart"
// both sides' standing army value over the battle's time with the moments
// the lead changed.

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "match/battle_overlay.h"
#include "match/match_info.h"

class WinPopup : public engine::ComponentOf<WinPopup>, public IResultView {
 public:
  void EndAdMovie() override;
  void ShowSaveStatus(const std::string& text) override;
  // The texts the popup's code wrote (title, result line, the stars' gems,
  // the table and the chart) again in the language chosen since it opened.
  void Relocalize();
  // The result in words under the title, whose text is the rules' own
  // ("胜利", "DOWN WIN"): "Level 5: victory after 62 s"; under a custom
  // battle's title, which names the winner, only "After 62 s".
  static std::string ResultLine();
  // The names of the buttons shown after a match of this mode, in order;
  // Next only after a won level (a lost one has no next level to go to, and
  // Retry is there).
  static std::vector<std::string> ButtonsFor(GAME_MODE mode, bool won = true);

  // The statistics table's text size (canvas units) and colours: its head
  // row, each army's total row, the kinds' rows. The screens' style is the
  // builder's to give.
  float tableFontSize = 15;
  engine::Color tableHeadColor{0.85f, 0.85f, 0.75f, 1};
  engine::Color tableDownColor{0.55f, 0.75f, 1.0f, 1};
  engine::Color tableUpColor{1.0f, 0.55f, 0.5f, 1};
  engine::Color tableCellColor{1, 1, 1, 1};

 protected:
  void Start() override;

 private:
  void FillStats();
  void FillTexts();
  // In an upright window, the popup scaled to nearly the window's width.
  void FitUpright();
  // Both sides' standing army value over the battle's time under "Chart".
  void FillChart();
  void ShowButtons();

  int32_t _starGems = 0;  // paid for the match's new stars
};
