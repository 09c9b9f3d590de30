#pragma once
// The stage editor's model: the army placed on the lower half, in placement
// order, and the stage files it is saved to and loaded from.
//
// Stage n is saved among the player's own stages (setup::UserStages), never
// into the asset root; there it stands in front of the shipped stage n for
// the lobby, and Revert removes it so the shipped one plays again. Only a
// number in 1..9999 reaches a path; Save refuses anything else, and any army
// the stage reader would refuse, before touching the disk. A save writes
// beside the file and renames it over, so a failed save keeps the previous
// stage. Loading reads the player's file itself rather than the resource
// cache, so a stage saved a moment ago loads as saved, else the shipped one,
// and checks it as the lobby does.
//
// A tap snaps to the centre of its one-unit square; a tap inside a placed
// unit's square removes that unit. No money cap applies while editing; the
// army's cost is only shown. Placements and removals can be undone, last
// first; clearing forgets them. In the whole-field view the army also
// stands mirrored in the upper half, where the battle will put it.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "game/enums.h"
#include "setup/stage_file.h"
#include "setup/unit_info_obj.h"
#include "view/scene_singleton.h"

class TestLobbyManager : public engine::ComponentOf<TestLobbyManager, SceneSingleton<TestLobbyManager>> {
 public:
  static constexpr int32_t MIN_STAGE = 1;
  static constexpr int32_t MAX_STAGE = 9999;

  // The centres of the edge squares of the half.
  static constexpr float kMinCentreX = -25.5f;
  static constexpr float kMaxCentreX = 25.5f;
  static constexpr float kMinCentreZ = -39.5f;
  static constexpr float kMaxCentreZ = -0.5f;

  std::vector<UnitInfoObj> _unitInfoObjs;

  // Where stage no is saved: the player's stage folder + "/" + no +
  // ".bytes". no must lie in MIN_STAGE..MAX_STAGE.
  static std::string StagePath(int32_t no);
  // The centre of the one-unit square of the half that holds pos (height
  // 0); a point on or past an edge of the half takes the edge square.
  static glm::vec3 Snap(const glm::vec3& pos);

  bool ready() const { return ready_; }
  void AddUnit(game::UID uid, const glm::vec3& pos);
  // Places uid at pos exactly: no snapping, no removal.
  void LoadUnit(game::UID uid, const glm::vec3& pos);
  // Removes the first unit whose square holds pos; false when none does.
  bool RemoveUnit(const glm::vec3& pos);
  void ClearAll();
  void UpdateMoney();
  std::vector<UnitInfo> GetUnitInfos() const;

  // Writes the army as stage no (nation by name, NationFromName). Throws
  // std::invalid_argument for a number outside 1..9999, a money cap out of
  // range or a stage the reader would refuse (nothing written),
  // fileio::FileError when the file cannot be written. Returns the line
  // logged, ">>>>> write complete:" and no.
  std::string Save(int32_t no, const std::string& nation, int32_t salary);
  // Reads and checks stage no, the player's own before the shipped one.
  // Throws std::invalid_argument for a number out of range,
  // std::runtime_error for a missing or unreadable stage, stage::FormatError
  // for a malformed one.
  static stage::StageData ReadStage(int32_t no);
  // Whether the player has a stage no of their own.
  static bool HasOwnStage(int32_t no);
  // Removes the player's own stage no; throws std::runtime_error with the
  // reason when there is none or it cannot be removed.
  static void Revert(int32_t no);
  void LoadNationSalary(int32_t no, int32_t& nation, int32_t& salary) const;
  // Places the units of stage no in file order; returns how many.
  int LoadUnit(int32_t no);

  bool Undo();
  bool CanUndo() const { return !history_.empty(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  struct Step {
    bool placed;
    game::UID uid;
    glm::vec3 pos;
    size_t index;
  };
  bool Place(game::UID uid, const glm::vec3& pos, size_t index);
  void RemoveAt(size_t index, bool record);

  bool ready_ = false;
  std::vector<Step> history_;
  // The army as it will stand in a battle, mirrored into the upper half,
  // while the whole-field view is on: figures that nothing can pick.
  void ShowAsItWillStand(bool show);
  std::vector<engine::WeakRef<engine::GameObject>> mirrored_;
  std::vector<UnitInfo> mirroredArmy_;
};
