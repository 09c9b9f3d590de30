#pragma once
// The level lobby's screen over LobbyManager: the card strip of the chosen
// nation filtered by tier (three tabs), the money left, the gem balance, the
// battle button with its mask, the nation selector, the lock panel of a level
// not yet unlocked, the message line, the help panel and the video bonus.
//
// Widget paths under the screen's object: "BottomLeft/Bg/Unit0" to "Unit6"
// (each with its card button ".../Button"), "TopCenter/BgCenter/SalaryCap",
// "BottomRight/Battle" and its "Mask", "Center/PopupMessage",
// "BottomLeft/FlagControl".
//
// Beyond the touch screen: Escape closes an open panel or goes home, Ctrl+Z
// (and the undo button) takes back the last placement, Return starts the
// battle; the right mouse button removes a unit (UnitAdder). A level whose
// stage cannot be loaded shows "StageError" with its reason and the way home.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "game/enums.h"
#include "setup/placement_view.h"
#include "view/scene_singleton.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class FlagControl;
class Notification;
class PopupMessage;

class LobbyUI : public engine::ComponentOf<LobbyUI, SceneSingleton<LobbyUI>>, public ILobbyView {
 public:
  static constexpr int COUNT_PER_PAGE = 7;

  std::vector<game::UID> _uidList;
  game::UID _selected = game::UID::None;
  engine::WeakRef<engine::Button> _battleBtn;
  engine::WeakRef<engine::Image> _battleMask;
  engine::WeakRef<PopupMessage> _popupMessage;
  // Set in the scene.
  engine::WeakRef<engine::Text> AdMoney;
  engine::WeakRef<engine::Text> AmountGem;
  engine::WeakRef<engine::GameObject> _lock;
  engine::WeakRef<engine::GameObject> _noAdPopup;
  engine::WeakRef<FlagControl> _flagControl;
  // Panels that Escape closes before it leaves the screen (help, level map).
  std::vector<engine::WeakRef<engine::GameObject>> _panels;
  engine::WeakRef<engine::GameObject> _stageError;
  engine::WeakRef<engine::Text> _stageErrorText;
  engine::WeakRef<engine::Button> _undoBtn;
  engine::WeakRef<engine::Button> _loadPresetBtn;
  // The opponent's flag and size, beside the top half.
  engine::WeakRef<engine::Image> _enemyFlag;
  engine::WeakRef<engine::Text> _enemyText;
  // Tab buttons of the tiers S, V and E, highlighted when shown.
  std::vector<engine::WeakRef<engine::Image>> _tabs;

  game::UID Selected() const override { return _selected; }
  game::TIER shownTier() const { return shownTier_; }

  void MakeCardList(const std::string& nationPrefix);
  void ShowUnits(game::TIER tier);
  void ShowSoldier() { ShowUnits(game::TIER::S); }
  void ShowArmored() { ShowUnits(game::TIER::V); }
  void ShowEpic() { ShowUnits(game::TIER::E); }
  void Show(int no, bool active);
  void SetUnitButton(int no, game::UID uid);
  void Dropdown_IndexChanged(int index);
  void Select(game::UID uid) { _selected = uid; }
  void ClearAll();
  void LoadHome();
  void UpdateMoney(int32_t used) override;
  void UpdateAdMoney();
  bool CheckUnitCount() const;
  bool CheckLevel() const;
  void SetLockUI();
  void StartPvE();
  void ShowPopupMessage(const std::string& msg) override;
  void ViewAdMovie();
  void ShowNoAdsAlertPopup();
  void On_AdsManager_Ads_WatchFinished(Notification* notification);
  void On_AdsManager_Ads_RequestFinished(Notification* notification);

  void Undo();
  // The nation the flag shows (0 USA, 1 GER).
  int NationIndex() const;
  void ShowNation(int index) override;
  void SavePreset();
  void LoadPreset();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::GameObject* Part(const std::string& path) const;
  void HandleKeys();
  void ShowStageError();
  void ShowEnemy();

  game::TIER shownTier_ = game::TIER::S;
};
