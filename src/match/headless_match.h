#pragma once
// A whole match without presentation, exactly as the battle scene runs it:
// seed, rules Start, the 75 intro steps, then main-loop steps until the match
// ends or a frame limit is reached. Every fixed step is preceded by the
// driver's task run, as one rendered frame per step would do.
//
// The simulation's state is per thread, so independent matches may run on
// several threads at once, each with its own players and factory.

#include <cstdint>
#include <functional>

#include "game/unit_view.h"
#include "match/match_driver.h"

struct HeadlessOptions {
  // Simulation frames after which an unfinished match stops; must be >= 0.
  int32_t maxFrames = 25 * 60 * 10;
  // Called after every simulation frame (not after intro steps), with the
  // frame number.
  std::function<void(int32_t frame)> afterFrame;
};

struct HeadlessResult {
  bool finished = false;  // false: stopped at the frame limit
  game::SIDE winSide = game::SIDE::NONE;
  int32_t frame = 0;  // the frame at which the match ended or stopped
  int32_t seed = 0;
  int32_t upCount = 0;
  int32_t downCount = 0;
};

// Runs a match between down and up in mode. factory may be null (no views).
// ok is set to false, and nothing runs, when the mode has no rules or the
// loaded balance table breaks the value domains (the driver logs why).
HeadlessResult RunHeadlessMatch(GAME_MODE mode, const PlayerInfo& down, const PlayerInfo& up,
                                game::IUnitViewFactory* factory, const MatchServices& services,
                                const HeadlessOptions& options, bool& ok);
