#include "platform/sdl/sdl_clock.h"

#include <SDL.h>

namespace platform {

SdlClock::SdlClock()
    : start_(SDL_GetPerformanceCounter()), frequency_(static_cast<double>(SDL_GetPerformanceFrequency())) {}

double SdlClock::Now() { return static_cast<double>(SDL_GetPerformanceCounter() - start_) / frequency_; }

void SdlClock::SleepUntil(double time) {
  // SDL_Delay sleeps at least as long as asked, often a millisecond more:
  // sleep to just short of the time, then yield until it comes.
  for (double left = time - Now(); left > 0; left = time - Now()) {
    if (left > 0.002) {
      SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    } else {
      SDL_Delay(0);
    }
  }
}

}  // namespace platform
