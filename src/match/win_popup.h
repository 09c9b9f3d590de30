#pragma once
// The result popup's component. When the popup opens after a level match it
// pays the match's gems (once: the popup opens once per match) and shows
// them under "RewardInfo/Gem"; other modes pay nothing and hide "RewardInfo"
// and "AdInfo". After a paid reward video it shows "Done" on
// "AdInfo/AdMovieButton/Gem" and both amounts under "RewardInfo/Gem".
//
// A won level also earns 1 to 3 stars (StarRating), shown under "Stars" and
// kept in the progress store when better than the level's stored rating.
//
// Beyond the reward it shows the battle's statistics under "Stats": one row
// per side and kind with units deployed, lost, kills and damage dealt, and
// the save line of the battle file under "SaveStatus".

#include <string>

#include "engine/component.h"

class WinPopup : public engine::ComponentOf<WinPopup> {
 public:
  void EndAdMovie();
  void ShowSaveStatus(const std::string& text);
  // The result in words under the title, whose text is the rules' own
  // ("胜利", "DOWN WIN"): "Level 5: victory after 62 s".
  static std::string ResultLine();

 protected:
  void Start() override;

 private:
  void FillStats();
};
