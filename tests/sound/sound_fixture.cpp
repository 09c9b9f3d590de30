/*
 * Builds the sound tests' clips in memory and gives a test a clean SoundManager and frame number
 * before and after it runs. WriteClips turns the table of clip lengths into WAV files under the
 * temporary asset root, and StartEngine creates an engine on that root and attaches the headless
 * platform. Started counts what the headless audio output recorded, so tests can compare requests
 * with real starts.
 */
#include "sound_fixture.h"

#include <algorithm>

namespace sound_test {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

// The header takes 44 bytes, 36 of them after the RIFF size field. For 0.5 s at rate 1000 that
// means 500 frames, 1000 data bytes and a RIFF size of 1036.
std::vector<uint8_t> Wav(float seconds, int rate) {
  const uint32_t frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  Put32(out, 36 + frames * 2);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, static_cast<uint32_t>(rate));
  Put32(out, static_cast<uint32_t>(rate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, frames * 2);
  // Four samples low, then four high: 0xf000 reads back as -4096 and 0x1000 as 4096, an eighth of
  // full scale.
  for (uint32_t i = 0; i < frames; ++i) Put16(out, (i / 4) % 2 ? 0x1000 : 0xf000);
  return out;
}

const std::map<std::string, float>& SoundTest::ClipLengths() {
  static const std::map<std::string, float> lengths = {
      {"Rifle", 0.5f},          {"MortarFire", 0.5f},      {"TankShoot", 0.5f},     {"TankMove", 1.0f},
      {"TruckMove", 1.0f},      {"MG42", 0.5f},            {"M1919", 0.5f},         {"MortarFall", 2.0f},
      {"Sniper", 0.5f},         {"HeavyMachineGun", 0.5f}, {"Thompson", 0.5f},      {"Rocket", 0.5f},
      {"FireExplosion2", 5.0f}, {"ExplosionSmall", 5.0f},  {"ExplosionMedium", 5.0f}, {"ExplosionBig", 5.0f},
      {"WarAmbience", 25.0f},   {"MenuMusic", 3.0f},
  };
  return lengths;
}

void SoundTest::SetUp() {
  SoundManager::Reset();
  SetFrame(0);
}

void SoundTest::TearDown() {
  // SoundManager's state is static and would outlive the test, so it is cleared while the engine
  // still exists.
  SoundManager::Reset();
  engine.reset();
  SetFrame(0);
}

void SoundTest::WriteClips(const std::vector<std::string>& skip) {
  for (const auto& [name, seconds] : ClipLengths()) {
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    assets.Write("Sounds/" + name + ".wav", Wav(seconds));
  }
}

void SoundTest::StartEngine() {
  engine = std::make_unique<engine::Engine>(engine::EngineConfig{assets.str(), ":memory:"});
  headless.Attach(*engine);
}

int SoundTest::Started(const std::string& clip) {
  const auto& started = headless.audio().started();
  return static_cast<int>(std::count(started.begin(), started.end(), clip));
}

}  // namespace sound_test
