#pragma once
// Scene tests that watch videos: the simulating ad provider serves as the
// host while one of these lives. Declare it before the harness, so that the
// bridge and the screens the harness builds see it, and so that it outlives
// the engine that holds its overlay.

#include "messaging/desktop_host.h"
#include "messaging/native_host.h"

struct SimulatedAds {
  SimulatedAdsHost host;
  SimulatedAds() { NativePlayer::SetCurrentActivity(&host); }
  ~SimulatedAds() { NativePlayer::SetCurrentActivity(nullptr); }
  SimulatedAds(const SimulatedAds&) = delete;
  SimulatedAds& operator=(const SimulatedAds&) = delete;
};
