// The shipped sound clips, read as the game reads them: each is there, has
// sound in it, stays below full scale, starts and ends without a click, and
// the looping ones join their end to their start smoothly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace {

struct ClipRow {
  const char* name;
  bool loop;
  float minSeconds;
};

const ClipRow kClips[] = {
    {"Rifle", false, 0.3f},          {"Thompson", false, 0.3f},        {"MG42", false, 0.3f},
    {"M1919", false, 0.3f},          {"HeavyMachineGun", false, 0.3f}, {"Sniper", false, 0.3f},
    {"TankShoot", false, 0.5f},      {"Rocket", false, 0.5f},          {"MortarFire", false, 0.3f},
    {"MortarFall", false, 1.0f},     {"FireExplosion2", false, 1.0f},  {"ExplosionSmall", false, 1.0f},
    {"ExplosionMedium", false, 1.0f}, {"ExplosionBig", false, 1.0f},   {"TankMove", true, 1.0f},
    {"TruckMove", true, 1.0f},       {"WarAmbience", true, 21.0f},     {"MenuMusic", true, 8.0f},
};

std::string Dir() { return std::string(BS_ASSET_DIR) + "/Sounds"; }

std::shared_ptr<engine::AudioClip> Load(const std::string& name) {
  std::ifstream in(Dir() + "/" + name + ".wav", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto clip = engine::DecodeWav(bytes, name, &error);
  EXPECT_NE(clip, nullptr) << name << ": " << error;
  return clip;
}

double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(SoundAssets, EveryClipHasSoundAndStaysBelowFullScale) {
  for (const ClipRow& row : kClips) {
    auto clip = Load(row.name);
    if (!clip) continue;
    EXPECT_EQ(clip->channels, 1) << row.name;
    EXPECT_GE(clip->length(), row.minSeconds) << row.name;
    float peak = 0;
    int run = 0, longestRun = 0;
    for (float v : clip->samples) {
      peak = std::max(peak, std::fabs(v));
      run = std::fabs(v) >= 0.98f ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
    }
    EXPECT_GE(peak, 0.25f) << row.name << " is nearly silent";
    EXPECT_GE(20 * std::log10(Rms(clip->samples)), -40.0) << row.name << " is nearly silent";
    EXPECT_LE(peak, 0.95f) << row.name << " leaves no headroom";
    EXPECT_EQ(longestRun, 0) << row.name << " is clipped";
  }
}

TEST(SoundAssets, OneShotsStartAndEndAtRest) {
  for (const ClipRow& row : kClips) {
    if (row.loop) continue;
    auto clip = Load(row.name);
    if (!clip || clip->samples.size() < 2) continue;
    EXPECT_LT(std::fabs(clip->samples.front()), 0.002f) << row.name;
    EXPECT_LT(std::fabs(clip->samples.back()), 0.002f) << row.name;
  }
}

// At a seamless loop point the step from the last sample to the first, and
// the change of slope around it, look like any other step of the clip.
TEST(SoundAssets, LoopsJoinWithoutAClick) {
  for (const ClipRow& row : kClips) {
    if (!row.loop) continue;
    auto clip = Load(row.name);
    if (!clip || clip->samples.size() < 4) continue;
    const std::vector<float>& s = clip->samples;
    const size_t n = s.size();
    std::vector<float> d1, d2;
    for (size_t i = 1; i < n; ++i) d1.push_back(s[i] - s[i - 1]);
    for (size_t i = 1; i < d1.size(); ++i) d2.push_back(d1[i] - d1[i - 1]);
    const double step = Rms(d1), bend = Rms(d2);
    const double jump = s[0] - s[n - 1];
    const double before = s[n - 1] - s[n - 2];
    const double after = s[1] - s[0];
    EXPECT_LE(std::fabs(jump), 5 * step) << row.name;
    EXPECT_LE(std::fabs(jump - before), 5 * bend) << row.name;
    EXPECT_LE(std::fabs(after - jump), 5 * bend) << row.name;
  }
}

// The long explosions are cut 3.9 s after they start: by then they must have
// died away, or the cut would be heard.
TEST(SoundAssets, LongExplosionsHaveDiedAwayWhereTheyAreCut) {
  for (const char* name : {"ExplosionSmall", "ExplosionMedium", "ExplosionBig"}) {
    auto clip = Load(name);
    if (!clip) continue;
    float peak = 0, atCut = 0;
    const size_t cut = static_cast<size_t>(3.9 * clip->frequency);
    for (size_t i = 0; i < clip->samples.size(); ++i) {
      peak = std::max(peak, std::fabs(clip->samples[i]));
      if (i + 200 >= cut && i < cut + 200) atCut = std::max(atCut, std::fabs(clip->samples[i]));
    }
    EXPECT_LT(atCut, peak * 0.03f) << name;
  }
}

TEST(SoundAssets, SoundsFolderStaysSmall) {
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Dir())) total += entry.file_size();
  EXPECT_LT(total, 6u * 1024 * 1024);
}

}  // namespace
