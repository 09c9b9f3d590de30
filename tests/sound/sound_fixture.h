#pragma once
// A fresh engine on the headless backend per test, with an asset root that
// holds short stand-ins for every clip, so that the tests control lengths.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game_logic.h"
#include "platform/headless/headless.h"
#include "sound/sound_manager.h"
#include "temp_dir.h"

namespace sound_test {

// Rate of the stand-in clips: small files, whole milliseconds.
inline constexpr int kRate = 1000;

// A mono 16-bit PCM WAV file of a quiet square wave.
std::vector<uint8_t> Wav(float seconds, int rate = kRate);

class SoundTest : public ::testing::Test {
 protected:
  // Clip lengths in seconds by name; the explosions outlast the 3.9 s cut.
  static const std::map<std::string, float>& ClipLengths();

  void SetUp() override;
  void TearDown() override;

  // Writes every stand-in clip except those named in skip.
  void WriteClips(const std::vector<std::string>& skip = {});
  void StartEngine();
  // Sets the simulation frame the de-duplication reads.
  static void SetFrame(int32_t frame) { game::GameLogic::_frame = frame; }
  // Starts of a clip (by name) recorded by the headless output.
  int Started(const std::string& clip);

  TempDir assets;
  std::unique_ptr<engine::Engine> engine;
  platform::HeadlessPlatform headless{320, 240, 0.02};
};

}  // namespace sound_test
