#pragma once
// The model of the level lobby: the level's stage with the opponent's army
// standing mirrored in the top half, the player's army placed in the bottom
// half within the stage's money cap, and the hand-over of both armies to the
// battle.
//
// Beyond placing and removing, the lobby keeps a history of the player's
// placements and removals for undo (last first; changing the nation or
// clearing the field forgets it), and one saved army per level in the
// settings store ("LobbyPreset" and the level number). The army on the field
// is remembered as well, at every change ("LobbyLastArmy" and the level
// number: the nation index, '|', the units as setup::FormatArmy writes
// them), and stands again the next time the level's lobby opens; clearing
// the field empties it. A remembered army that no longer loads (it does not
// read, or costs more than the cap after a change of prices) is dropped with
// a log line and the lobby starts empty.
//
// A stage that cannot be loaded (missing, or failing its check) leaves the
// lobby without a level: loadError() says why, nothing can be placed, the
// battle cannot start, and nothing is written to the progress store.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "game/enums.h"
#include "setup/stage_file.h"
#include "setup/unit_adder.h"
#include "setup/unit_info_obj.h"
#include "view/scene_singleton.h"

namespace engine {
class Text;
}

class LobbyManager : public engine::ComponentOf<LobbyManager, SceneSingleton<LobbyManager>>, public IUnitAdder {
 public:
  static constexpr float AdMovieMoney = 0.3f;
  static constexpr float MIN_Z = -40;
  static constexpr float MAX_Z = 0;
  static constexpr float MIN_X = -26;
  static constexpr float MAX_X = 26;
  // The far edge of the opponent's half.
  static constexpr float MAX_Z_UP = 41;
  // Settings key of a level's saved army: this prefix and the level number.
  static constexpr const char* PRESET_KEY = "LobbyPreset";
  static constexpr const char* LAST_ARMY_KEY = "LobbyLastArmy";

  int32_t num = 0;
  std::vector<UnitInfoObj> _myUnitInfoObj;
  int32_t _curUsed = 0;
  int32_t _maxCoin = 0;
  game::NATION _oppNation = game::NATION::NONE;
  stage::StageData _stageData;
  bool _adMovieFlag = false;
  // Set in the scene: a text holding a whole number that the coin reward
  // raises by 20.
  engine::WeakRef<engine::Text> coin;

  int32_t CurrentMoney() const { return _maxCoin - _curUsed; }
  int32_t MaxMoney() const { return _maxCoin; }
  bool AdMovie() const { return _adMovieFlag; }
  // Latches: once set it stays set.
  void SetAdMovie(bool value);

  // Start-up ran and the level's stage loaded.
  bool ready() const { return ready_; }
  // Why the level cannot be played; empty when it can.
  const std::string& loadError() const { return loadError_; }
  int level() const { return level_; }
  // The level chosen is one the player has reached.
  static bool LevelUnlocked();

  // Loads stage level and stands its army in the top half. False, with
  // loadError() set, when the stage is missing or malformed.
  bool GetLevel(int level);
  void AddOppUnit(game::UID uid, const glm::vec3& p);
  void AddUnit(const glm::vec3& p) override;
  bool RemoveUnit(const glm::vec3& p) override;
  void UpdateMoney();
  void ClearAll();
  int GetMyUnitCount() const { return static_cast<int>(_myUnitInfoObj.size()); }
  std::vector<UnitInfo> GetMyUnitInfos() const;
  std::vector<UnitInfo> GetOpponentUnitInfos() const;
  void StartPvE(game::NATION myNation);
  void AddCoin();
  void SucceedAddCoin();

  // The nation of the player's army (0 USA, 1 GER): the one the screen last
  // chose, or the remembered army's once it stands again. It is stored with
  // the remembered army.
  int nationIndex() const { return nation_; }
  // The screen's word that the player chose another nation.
  void ChooseNation(int index) { nation_ = index; }

  // Takes back the last placement or removal; false when there is none.
  bool Undo();
  bool CanUndo() const { return !history_.empty(); }

  // Stores the current army (nation index and units) as this level's preset.
  // False when nothing is placed.
  bool SavePreset(int nationIndex);
  // Whether this level has a stored preset, and its nation index (0 USA,
  // 1 GER) when it has a readable one.
  bool HasPreset() const;
  bool PresetNation(int& nationIndex) const;
  // Replaces the army with the stored one, placing units in their order while
  // the money lasts. The caller switches the nation first. Returns the number
  // placed, or -1 when there is no readable preset; stored, when given,
  // receives the number of units the preset holds.
  int LoadPreset(int* stored = nullptr);
  std::string PresetKey() const;
  std::string LastArmyKey() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  struct Step {
    bool placed;  // a placement (undo removes it) or a removal (undo puts it back)
    game::UID uid;
    glm::vec3 pos;
    size_t index;
  };
  bool CanPlace() const;
  void FrameOpponent() const;
  bool PlaceFigure(game::UID uid, const glm::vec3& p, size_t index);
  void RemoveAt(size_t index, bool record);
  // Writes the field's army under LastArmyKey (or removes the key for an
  // empty field); nothing before the remembered army was put back.
  void RememberArmy();
  void RestoreArmy();
  void DropStoredArmy(const std::string& reason);

  bool ready_ = false;
  bool restored_ = false;
  bool restoring_ = false;
  int level_ = 0;
  int nation_ = 0;
  std::string loadError_;
  std::vector<Step> history_;
};
