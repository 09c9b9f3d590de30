// Large battles pinned by their state hash every 25 frames. The collision,
// overlap and nearest-enemy code is tuned for speed at thousands of units;
// these battles were recorded before that work and must replay bit for bit
// after it. Crowded armies stand in packed rows near the centre line (dense
// cells, long push cascades); spread armies fill their whole half.
//
// To print fresh rows after a deliberate rule change:
//   BS_PRINT_LARGE_HASHES=1 build/release/tests/game/game_tests --gtest_filter='LargeBattle*'

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "game/game_logic.h"
#include "game/state_hash.h"
#include "game/unit_view.h"
#include "sim_fixture.h"

namespace game::testing {
namespace {

// Seven in ten are soldiers and guns, the rest vehicles and artillery.
const UID kUsa[] = {UID::U_Rifle,  UID::U_SMG,       UID::U_Rifle,     UID::U_MG,       UID::U_Bar,
                    UID::U_Rifle,  UID::U_AT,        UID::U_Grenade,   UID::U_Sniper,   UID::U_Rifle,
                    UID::U_Mortar, UID::U_Rifle,     UID::U_SMG,       UID::U_Rifle,    UID::U_Sherman,
                    UID::U_Jeep,   UID::U_HalfTrack, UID::U_GreyHound, UID::U_Calliope, UID::U_Wolverine};
const UID kGer[] = {UID::G_Rifle,    UID::G_SMG,     UID::G_Rifle,  UID::G_MG,      UID::G_StG44,
                    UID::G_Rifle,    UID::G_AT,      UID::G_Grenade, UID::G_Sniper, UID::G_Rifle,
                    UID::G_Pak40,    UID::G_Rifle,   UID::G_SMG,    UID::G_Rifle,   UID::G_PanzerIV,
                    UID::G_Sdkfz222, UID::G_Hanomag, UID::G_Puma,   UID::G_Wespe,   UID::G_Tiger};

struct LargeBattle {
  int units;  // both sides together
  bool crowded;
  int frames;
  std::vector<uint64_t> hashes;  // after frames 25, 50, ...
};

void SetUp(const LargeBattle& b) {
  static NullUnitViewFactory views;
  LoadTable(StandardTable());
  GameLogic::Init(&views, 4242 + b.units + (b.crowded ? 1 : 0));
  const int perSide = b.units / 2;
  const int columns = b.crowded ? 40 : std::max(20, static_cast<int>(perSide / 35));
  const int spacing = 5000 / columns;
  const int rows = (perSide + columns - 1) / columns;
  const int rowSpacing = b.crowded ? std::min(110, 3500 / rows) : std::max(1, 3700 / rows);
  for (int i = 0; i < perSide; ++i) {
    const int x = -2500 + spacing / 2 + (i % columns) * spacing;
    const int y = (b.crowded ? 400 : 200) + (i / columns) * rowSpacing;
    const UID down = kUsa[i % std::size(kUsa)];
    const UID up = kGer[(i * 7) % std::size(kGer)];
    GameLogic::EnqueueCreateUnit(down, SIDE::DOWN, Stat::Get(down), d2::Vector(x, -y));
    GameLogic::EnqueueCreateUnit(up, SIDE::UP, Stat::Get(up), d2::Vector(-x + spacing / 3, y));
  }
  GameLogic::ProcessCreateUnitReqs();
  GameLogic::Start();
}

// Debug builds check every nearest-enemy answer against a scan of the whole
// side list, which makes the largest battles slow there; they run the
// first frames of those battles only.
#ifdef NDEBUG
constexpr int kDebugFrameLimit = 1 << 30;
#else
constexpr int kDebugFrameLimit = 50;
#endif

int FramesToRun(const LargeBattle& b) { return b.units >= 4000 ? std::min(b.frames, kDebugFrameLimit) : b.frames; }

std::vector<uint64_t> RunLargeBattle(const LargeBattle& b) {
  SetUp(b);
  std::vector<uint64_t> hashes;
  while (GameLogic::Frame() < FramesToRun(b)) {
    GameLogic::Update();
    if (GameLogic::Frame() % 25 == 0) hashes.push_back(StateHash());
  }
  GameLogic::Init(nullptr, 0);
  return hashes;
}

const std::vector<LargeBattle>& Table() {
  static const std::vector<LargeBattle> table = {
#include "large_battle_hashes.inc"
  };
  return table;
}

TEST(LargeBattle, HashesEvery25FramesAsRecorded) {
  const bool print = std::getenv("BS_PRINT_LARGE_HASHES") != nullptr;
  for (const LargeBattle& b : Table()) {
    const std::vector<uint64_t> got = RunLargeBattle(b);
    if (print) {
      std::printf("{%d, %s, %d, {", b.units, b.crowded ? "true" : "false", b.frames);
      for (size_t i = 0; i < got.size(); ++i) std::printf("%s0x%016" PRIx64 "u", i ? ", " : "", got[i]);
      std::printf("}},\n");
      continue;
    }
    ASSERT_EQ(got.size(), static_cast<size_t>(FramesToRun(b) / 25)) << b.units << (b.crowded ? " crowded" : " spread");
    ASSERT_LE(got.size(), b.hashes.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i], b.hashes[i]) << b.units << (b.crowded ? " crowded" : " spread") << ": first difference at frame "
                                     << (i + 1) * 25;
    }
  }
}

}  // namespace
}  // namespace game::testing
