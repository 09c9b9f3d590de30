#pragma once
// The model of the custom battle: two armies that the player places freely
// on one field, without a stage and without a money cap. A point in the
// bottom half (depth -40 to 0, the centre line included) belongs to side
// DOWN, the top half (above 0 to 40) to side UP; a tap on a unit of the
// half it falls in removes that unit, so a tap in one half never removes a
// unit of the other even when its square reaches across the centre line.
//
// The armies are handed to the battle as each side sees its own half: the
// UP army mirrored to (-x, -y), which the match start mirrors back, so every
// unit fights where the player put it.
//
// Beyond placing and removing: a history of placements and removals for
// undo (last first; clearing forgets it), and an army handed in before the
// scene opens (the stage editor's play-test), which stands as side UP.
//
// Both armies are remembered in the settings store at every change
// (LAST_ARMY_KEY: the lower army, '|', the upper one, each as
// setup::FormatArmy writes it, positions as placed) and stand again the next
// time the scene opens without a handed-in army; clearing both empties it.
// A remembered pair that no longer reads is dropped with a log line.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "game/enums.h"
#include "setup/unit_adder.h"
#include "setup/unit_info_obj.h"
#include "view/scene_singleton.h"

class CustomManager : public engine::ComponentOf<CustomManager, SceneSingleton<CustomManager>>, public IUnitAdder {
 public:
  static constexpr const char* LAST_ARMY_KEY = "CustomLastArmy";
  static constexpr float MIN_Z = -40;
  static constexpr float MAX_Z = 40;
  static constexpr float MIN_X = -26;
  static constexpr float MAX_X = 26;

  std::vector<UnitInfoObj> _downUnitInfoObj;
  std::vector<UnitInfoObj> _upUnitInfoObj;

  // Units (kind and stored bottom-half position, as a stage file holds
  // them) that the next Custom scene stands as side UP, mirrored into the
  // top half. Taken once by the scene that opens.
  static void HandOverUpArmy(std::vector<UnitInfo> units);
  static bool HasHandOver();

  bool ready() const { return ready_; }
  void AddUnit(const glm::vec3& p) override;
  bool RemoveUnit(const glm::vec3& p) override;
  void UpdateMoney();
  void ClearAll();
  void ClearDown();
  void ClearUp();
  int GetUnitCount(game::SIDE side) const;
  static std::vector<UnitInfo> GetUnitInfos(const std::vector<UnitInfoObj>& list, game::SIDE side);
  void StartPvE();
  // The nation a side fields: the one most of its units belong to, the first
  // unit's on a tie; NONE for an empty side.
  static game::NATION NationOf(const std::vector<UnitInfoObj>& list);
  // Stands units (stored bottom-half positions, as a stage or a challenge
  // code holds them) as the upper army, mirrored into the top half, in place
  // of the upper army there was.
  void StandUpArmy(const std::vector<UnitInfo>& units);

  // Takes back the last placement or removal; false when there is none.
  bool Undo();
  bool CanUndo() const { return !history_.empty(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void RememberArmies();
  void RestoreArmies();
  bool restored_ = false;
  bool restoring_ = false;
  struct Step {
    bool placed;  // a placement (undo removes it) or a removal (undo puts it back)
    game::SIDE side;
    game::UID uid;
    glm::vec3 pos;
    size_t index;
  };
  std::vector<UnitInfoObj>& List(game::SIDE side) { return side == game::SIDE::DOWN ? _downUnitInfoObj : _upUnitInfoObj; }
  bool PlaceFigure(game::SIDE side, game::UID uid, const glm::vec3& p, size_t index);
  void RemoveAt(game::SIDE side, size_t index, bool record);
  void Clear(std::vector<UnitInfoObj>& list);

  bool ready_ = false;
  std::vector<Step> history_;
};
