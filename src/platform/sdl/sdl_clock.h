#pragma once

#include "engine/platform.h"

namespace platform {

// Real time from SDL's high-resolution counter, and sleeping until a time.
class SdlClock : public engine::Clock {
 public:
  SdlClock();
  double Now() override;
  void SleepUntil(double time) override;

 private:
  unsigned long long start_;
  double frequency_;
};

}  // namespace platform
