#pragma once
// The sound manager as the match rules see it: the battle scene hands this
// to the driver so that Init, the per-frame Update and Finish reach
// SoundManager without the rules knowing the engine.

#include "match/match_services.h"

class SoundService final : public ISoundManager {
 public:
  void Init() override;
  void Update() override;
  void Finish() override;
};
