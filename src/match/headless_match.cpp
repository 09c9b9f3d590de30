#include "match/headless_match.h"

using game::GameLogic;
using game::SIDE;

HeadlessResult RunHeadlessMatch(GAME_MODE mode, const PlayerInfo& down, const PlayerInfo& up,
                                game::IUnitViewFactory* factory, const MatchServices& services,
                                const HeadlessOptions& options, bool& ok) {
  game::NullUnitViewFactory nullFactory;
  MatchServices untimed = services;
  untimed.timeSteps = false;
  MatchDriver driver(untimed);
  HeadlessResult result;
  ok = driver.Setup(mode, down, up, factory ? factory : &nullFactory);
  if (!ok) return result;
  GameBase& game = *driver.Game();
  for (int32_t i = 0; i < GameBase::INTRO_FRAME; ++i) {
    driver.RunTask();
    driver.Step();
  }
  while (!game.MatchEnd() && GameLogic::Frame() < options.maxFrames) {
    driver.RunTask();
    driver.Step();
    if (options.afterFrame) options.afterFrame(GameLogic::Frame());
  }
  result.finished = game.MatchEnd();
  result.winSide = game.WinSide();
  result.frame = GameLogic::Frame();
  result.seed = driver.Seed();
  result.upCount = GameLogic::GetUnitCount(SIDE::UP);
  result.downCount = GameLogic::GetUnitCount(SIDE::DOWN);
  return result;
}
