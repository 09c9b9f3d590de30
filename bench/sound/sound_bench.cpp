// The sound manager's cost inside a simulation frame: repeated requests of a
// sound already started in the frame (one map lookup each), and a frame's
// worth of requests of a busy battle reusing idle sound objects.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "game/game_logic.h"
#include "platform/headless/headless.h"
#include "sound/sound_manager.h"

namespace {

using game::UID;
using TYPE = SoundManager::TYPE;

void BM_DuplicateRequest(benchmark::State& state) {
  engine::Engine engine(engine::EngineConfig{BS_ASSET_DIR, ":memory:"});
  SoundManager::Init();
  game::GameLogic::_frame = 1;
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  for (auto _ : state) SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  SoundManager::Reset();
  game::GameLogic::_frame = 0;
}
BENCHMARK(BM_DuplicateRequest);

void BM_BusyFrame(benchmark::State& state) {
  platform::HeadlessAudio audio;
  engine::Engine engine(engine::EngineConfig{BS_ASSET_DIR, ":memory:"});
  engine::Platform platform;
  platform.audio = &audio;
  engine.SetPlatform(platform);
  SoundManager::Init();
  const UID kinds[] = {UID::U_Rifle, UID::G_Rifle, UID::U_MG, UID::G_MG, UID::U_Sherman, UID::G_Tiger,
                       UID::U_SMG, UID::G_StG44, UID::U_Sniper, UID::U_AT};
  int32_t frame = 1;
  for (auto _ : state) {
    game::GameLogic::_frame = frame++;
    for (int unit = 0; unit < 40; ++unit) SoundManager::Play(kinds[unit % 10], TYPE::FIRE);
    SoundManager::Play(UID::CannonProjectile, TYPE::DIE);
    SoundManager::PlaySingleton(UID::U_Sherman, TYPE::MOVE, frame % 7);
    SoundManager::Update();
    // Every shot of the frame has ended by the next one, as in a battle
    // where the pools have grown to what is ever playing at once.
    audio.Advance(3.0);
  }
  state.counters["objects"] = static_cast<double>(engine::GameObject::Find("SoundObjects")->transform().children().size());
  SoundManager::Reset();
  game::GameLogic::_frame = 0;
}
BENCHMARK(BM_BusyFrame);

}  // namespace
