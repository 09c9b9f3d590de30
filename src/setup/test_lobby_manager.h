#pragma once
// The stage editor's model: the army placed on the lower half, in placement
// order, and the stage files it is saved to and loaded from.
//
// Stage n lives in "Data/Stage/n.bytes" under the asset root the game runs
// from (the folder levels load from). Only a number in 1..9999 reaches that
// path; Save refuses anything else before touching the disk. A save writes
// beside the file and renames it over, so a failed save keeps the previous
// stage. Loading reads the file itself rather than the resource cache, so a
// stage saved a moment ago loads as saved, and checks it as the lobby does.
//
// A tap snaps to the centre of its one-unit square; a tap inside a placed
// unit's square removes that unit. No money cap applies while editing; the
// army's cost is only shown. Placements and removals can be undone, last
// first; clearing forgets them.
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

  std::vector<UnitInfoObj> _unitInfoObjs;

  // Where stage no is saved and loaded: asset root + "/Data/Stage/" + no +
  // ".bytes". no must lie in MIN_STAGE..MAX_STAGE.
  static std::string StagePath(int32_t no);
  // The centre of the one-unit square that holds pos (height 0).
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
  // std::invalid_argument for a number outside 1..9999 or a negative money
  // cap (nothing written), fileio::FileError when the file cannot be
  // written. Returns the line logged, ">>>>> write complete:" and no.
  std::string Save(int32_t no, const std::string& nation, int32_t salary);
  // Reads and checks stage no. Throws std::invalid_argument for a number out
  // of range, fileio::FileError for a missing or unreadable file,
  // stage::FormatError for a malformed one.
  static stage::StageData ReadStage(int32_t no);
  void LoadNationSalary(int32_t no, int32_t& nation, int32_t& salary) const;
  // Places the units of stage no in file order; returns how many.
  int LoadUnit(int32_t no);

  bool Undo();
  bool CanUndo() const { return !history_.empty(); }

 protected:
  void Awake() override;
  void Start() override;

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
};
