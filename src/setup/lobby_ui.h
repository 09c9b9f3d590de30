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
#include "setup/placement_screen.h"
#include "view/scene_singleton.h"

class FlagControl;
class Notification;

class LobbyUI : public engine::ComponentOf<LobbyUI, SceneSingleton<LobbyUI>>, public PlacementScreen<ILobbyView> {
 public:
  LobbyUI() : PlacementScreen("BottomLeft/Bg/Unit") {}

  // Set in the scene.
  engine::WeakRef<engine::Text> AdMoney;
  engine::WeakRef<engine::GameObject> _lock;
  engine::WeakRef<engine::GameObject> _noAdPopup;
  engine::WeakRef<FlagControl> _flagControl;
  engine::WeakRef<engine::GameObject> _stageError;
  engine::WeakRef<engine::Text> _stageErrorText;
  engine::WeakRef<engine::Button> _loadPresetBtn;
  // The opponent's flag and size, beside the top half.
  engine::WeakRef<engine::Image> _enemyFlag;
  engine::WeakRef<engine::Text> _enemyText;

  void SetUnitButton(int no, game::UID uid) override;
  void Dropdown_IndexChanged(int index);
  void ClearAll();
  void LoadHome() override;
  void UpdateMoney(int32_t used) override;
  void UpdateAdMoney();
  bool CheckUnitCount() const;
  bool CheckLevel() const;
  void SetLockUI();
  void StartPvE() override;
  void ViewAdMovie();
  void ShowNoAdsAlertPopup();
  void On_AdsManager_Ads_WatchFinished(Notification* notification);
  void On_AdsManager_Ads_RequestFinished(Notification* notification);

  void Undo() override;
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
  engine::Transform& screenRoot() const override { return transform(); }
  game::UID CardUid(const engine::GameObject& button) const override;
  void HandleKeys();
  void ShowStageError();
  void ShowEnemy();
};
