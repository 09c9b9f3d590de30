#pragma once
// The stage editor's work in progress while a play test runs: the fields and
// the placed army, kept across the scenes of the play test (custom battle,
// battle, custom battle again) until the editor opens and takes it back.
// Only the editor's play test sets it.
#include <optional>
#include <string>
#include <vector>

#include "match/match_info.h"

struct EditorDraft {
  std::string stage;
  std::string salary;
  int nation = 0;  // dropdown index, 0 USA, 1 GER
  std::string nationLabel;
  std::vector<UnitInfo> units;

  static std::optional<EditorDraft>& Pending();
};
