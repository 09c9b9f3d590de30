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
    {"TruckMove", true, 1.0f},       {"WarAmbience", true, 21.0f},     {"MenuMusic", true, 60.0f},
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

// Levels in dB of parts of a clip, from the first sample above a whisper.
struct Parts {
  std::vector<float> samples;
  std::vector<float> high;  // above about 2 kHz
  std::vector<float> low;   // below about 120 Hz
  size_t onset = 0;
  int rate = 0;

  explicit Parts(const engine::AudioClip& clip) : samples(clip.samples), rate(clip.frequency) {
    const double aHigh = 1 - std::exp(-2 * 3.14159265358979 * 2000 / rate);
    const double aLow = 1 - std::exp(-2 * 3.14159265358979 * 120 / rate);
    double lpHigh = 0, lp1 = 0, lp2 = 0;
    for (float x : samples) {
      lpHigh += aHigh * (x - lpHigh);
      high.push_back(static_cast<float>(x - lpHigh));
      lp1 += aLow * (x - lp1);
      lp2 += aLow * (lp1 - lp2);
      low.push_back(static_cast<float>(lp2));
    }
    while (onset < samples.size() && std::fabs(samples[onset]) < 0.05f) ++onset;
  }
  static double Db(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? 10 * std::log10(sum / static_cast<double>(to - from) + 1e-20) : -200;
  }
  size_t At(double seconds) const { return onset + static_cast<size_t>(seconds * rate); }
  double Level(double from, double to) const { return Db(samples, At(from), At(to)); }
  double HighLevel(double from, double to) const { return Db(high, At(from), At(to)); }
  double LowLevel(double from, double to) const { return Db(low, At(from), At(to)); }
};

// A rifle heard near it opens with the bullet's crack, bright and at least
// as strong as the muzzle blast after it, and rings on in a tail of
// echoes that is clearly under the shot and still there half a second on.
TEST(SoundAssets, RifleAndSniperOpenWithASharpCrackAndRingOn) {
  for (const char* name : {"Rifle", "Sniper"}) {
    auto clip = Load(name);
    if (!clip) continue;
    const Parts p(*clip);
    const double crack = p.HighLevel(0, 0.004);
    const double body = p.Level(0.004, 0.04);
    const double tail = p.Level(0.15, 0.6);
    const double late = p.Level(0.6, 0.9);
    EXPECT_GE(crack, body) << name << ": the crack above 2 kHz against the blast";
    EXPECT_LT(tail, body - 3) << name;
    EXPECT_GT(tail, body - 25) << name;
    EXPECT_GT(late, -60) << name << ": the tail is still heard";
  }
}

// The explosions are not one sound at four lengths: a small charge close
// by is bright and short, a heavy shell deep and long, the mortar bomb in
// between.
TEST(SoundAssets, ExplosionsComeFromDifferentRecipes) {
  struct Row {
    const char* name;
    double brightness;  // dB of the part above 2 kHz against the whole, first 0.2 s
    double depth;       // dB of the part below 120 Hz against the whole, first second
    double ring;        // dB of 1.5 s to 2.5 s against the first 0.5 s
  };
  std::vector<Row> rows;
  for (const char* name : {"FireExplosion2", "ExplosionSmall", "ExplosionMedium", "ExplosionBig"}) {
    auto clip = Load(name);
    if (!clip) return;
    const Parts p(*clip);
    rows.push_back({name, p.HighLevel(0, 0.2) - p.Level(0, 0.2), p.LowLevel(0, 1) - p.Level(0, 1),
                    p.Level(1.5, 2.5) - p.Level(0, 0.5)});
  }
  const Row& small = rows[0];
  const Row& bigNear = rows[1];
  const Row& mortar = rows[2];
  const Row& shell = rows[3];
  EXPECT_GT(small.brightness, shell.brightness + 10) << "a grenade is brighter than a heavy shell";
  EXPECT_GT(bigNear.brightness, shell.brightness + 6);
  EXPECT_GT(shell.depth, small.depth + 2) << "a heavy shell is deeper than a grenade";
  EXPECT_GT(shell.depth, mortar.depth) << "and deeper than a mortar bomb";
  EXPECT_GT(shell.ring, small.ring + 6) << "and rolls on for longer";
}

// The menu music runs a minute before it comes round: moved on by a few
// bars it is not itself again, as a short pattern on a loop would be. (Its
// first theme does come back, but dressed differently, so the match stays
// well short of a copy.)
TEST(SoundAssets, MenuMusicDoesNotRepeatWithinItsMinute) {
  auto clip = Load("MenuMusic");
  if (!clip) return;
  const std::vector<float>& s = clip->samples;
  const size_t rate = static_cast<size_t>(clip->frequency);
  for (double shift : {4.0, 8.0, 16.0, 32.0}) {
    // Correlation of the clip with itself moved on by shift seconds.
    const size_t lag = static_cast<size_t>(shift * static_cast<double>(rate));
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const double x = s[i], y = s[(i + lag) % s.size()];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    EXPECT_LT(xy / std::sqrt(xx * yy), 0.75) << "the music repeats after " << shift << " s";
  }
}

TEST(SoundAssets, SoundsFolderStaysSmall) {
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Dir())) total += entry.file_size();
  EXPECT_LT(total, 6u * 1024 * 1024);
}

}  // namespace
