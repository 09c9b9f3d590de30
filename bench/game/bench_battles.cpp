/*
 * Stages two mixed armies facing each other for the simulation benchmarks and tells when one of
 * them is gone. LoadShippedTable has to succeed first, because SetUpBattle takes the figures of
 * each unit from the table it loads. SetUpBattle then initialises the shared GameLogic state,
 * queues both armies, creates them and starts the fight, leaving callers to run updates until
 * BattleOver.
 */
#include "bench_battles.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/game_logic.h"
#include "game/stat.h"
#include "game/unit_view.h"

namespace benchbattles {

using game::GameLogic;
using game::SIDE;
using game::UID;

namespace {

// Kinds of one army, repeated in this order: seven in ten are soldiers and
// guns, the rest vehicles and artillery.
const UID kUsa[] = {UID::U_Rifle,   UID::U_SMG,     UID::U_Rifle,    UID::U_MG,       UID::U_Bar,
                    UID::U_Rifle,   UID::U_AT,      UID::U_Grenade,  UID::U_Sniper,   UID::U_Rifle,
                    UID::U_Mortar,  UID::U_Rifle,   UID::U_SMG,      UID::U_Rifle,    UID::U_Sherman,
                    UID::U_Jeep,    UID::U_HalfTrack, UID::U_GreyHound, UID::U_Calliope, UID::U_Wolverine};
const UID kGer[] = {UID::G_Rifle,   UID::G_SMG,     UID::G_Rifle,    UID::G_MG,        UID::G_StG44,
                    UID::G_Rifle,   UID::G_AT,      UID::G_Grenade,  UID::G_Sniper,    UID::G_Rifle,
                    UID::G_Pak40,   UID::G_Rifle,   UID::G_SMG,      UID::G_Rifle,     UID::G_PanzerIV,
                    UID::G_Sdkfz222, UID::G_Hanomag, UID::G_Puma,     UID::G_Wespe,     UID::G_Tiger};

}  // namespace

bool LoadShippedTable() {
  // The static runs the load once and keeps its outcome, so a failure is not retried; only the
  // message below repeats.
  static const bool loaded = [] {
    std::ifstream in(BS_ASSET_DIR "/Data/balance.bytes", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
      return !bytes.empty() && game::Stat::LoadData(bytes);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "balance table: %s\n", e.what());
      return false;
    }
  }();
  if (!loaded) std::fprintf(stderr, "cannot load %s/Data/balance.bytes\n", BS_ASSET_DIR);
  return loaded;
}

void SetUpBattle(int fighting, bool spread) {
  // Static, so the pointer handed to Init stays valid after this function returns.
  static game::NullUnitViewFactory views;
  GameLogic::Init(&views, 12345);
  const int perSide = fighting / 2;
  // With 5000 a side, spread gives 142 columns 35 apart and 36 rows 97 apart; crowded gives 40
  // columns 125 apart and 125 rows 28 apart.
  const int columns = spread ? std::max(20, perSide / 35) : 40;
  const int spacing = 5000 / columns;
  const int rows = (perSide + columns - 1) / columns;
  const int rowSpacing = spread ? std::max(1, 3500 / rows) : std::min(110, 3500 / rows);
  for (int i = 0; i < perSide; ++i) {
    const int col = i % columns;
    const int row = i / columns;
    const int x = -2500 + spacing / 2 + col * spacing;
    const int y = 400 + row * rowSpacing;
    const UID down = kUsa[i % std::size(kUsa)];
    const UID up = kGer[i % std::size(kGer)];
    // UP is DOWN turned half a circle about the origin, so the front rows stand 800 apart.
    GameLogic::EnqueueCreateUnit(down, SIDE::DOWN, game::Stat::Get(down), d2::Vector(x, -y));
    GameLogic::EnqueueCreateUnit(up, SIDE::UP, game::Stat::Get(up), d2::Vector(-x, y));
  }
  GameLogic::ProcessCreateUnitReqs();
  GameLogic::Start();
}

bool BattleOver() { return GameLogic::GetUnitCount(SIDE::UP) == 0 || GameLogic::GetUnitCount(SIDE::DOWN) == 0; }

}  // namespace benchbattles
