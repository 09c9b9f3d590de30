// The battle target: a whole battle over balance values the battle loader
// accepts. Every table that loader lets through must run clean to the end of
// the battle (or to the frame cap): no overflow, no failed precondition, no
// side lists out of step.
//
// Input layout:
//   byte 0       the DOWN army, byte 1 the UP army (indices into the shipped
//                sample armies, modulo their count)
//   then patches of 6 bytes each, at most MAX_PATCHES:
//     record     index into the shipped table, modulo its size
//     field      the low seven bits modulo 33: 0..26 an integer field,
//                set to value;
//                27..32 a text field (uid, type, attackType, deploy,
//                arm2uid, tier), set to that field of the record numbered
//                value (modulo the table size), so that names stay names.
//                With the top bit set an integer field takes a value of
//                its domain instead (game::FieldDomains): by the value's
//                low two bits its least (0), its greatest (1), or one in
//                between picked by the rest; a flag takes the value's
//                lowest bit. Values a battle can take are found at once
//                that way, the domain's edges above all.
//     value      little-endian int32
// Missing bytes read as zero.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "army_text.h"
#include "balance_text.h"
#include "cli_io.h"
#include "commands.h"
#include "fuzz_targets.h"
#include "game/base_unit.h"
#include "game/game_logic.h"
#include "game/props_check.h"
#include "game/stat.h"
#include "match/headless_match.h"
#include "match/match_info.h"
#include "match/match_services.h"

#ifndef BS_SOURCE_DIR
#define BS_SOURCE_DIR "."
#endif

namespace fuzz {
namespace {

using game::stat::Stat;

constexpr size_t MAX_PATCHES = 16;
constexpr size_t PATCH_SIZE = 6;
// Four minutes of simulated time: the sample battles end within two over the
// shipped table; a table that makes a battle drag on stops here.
constexpr int32_t MAX_FRAMES = 25 * 60 * 4;

struct IntField {
  const char* name;
  int32_t Stat::*member;
};
constexpr std::array<IntField, 27> INT_FIELDS = {{
    {"width", &Stat::width},
    {"hp", &Stat::hp},
    {"damage", &Stat::damage},
    {"speed", &Stat::speed},
    {"rotateSpeed", &Stat::rotateSpeed},
    {"minRange", &Stat::minRange},
    {"maxRange", &Stat::maxRange},
    {"attackCoolFrame", &Stat::attackCoolFrame},
    {"attackStartFrame", &Stat::attackStartFrame},
    {"multiFireCoolFrame", &Stat::multiFireCoolFrame},
    {"multiFireSize", &Stat::multiFireSize},
    {"destroyDelayFrame", &Stat::destroyDelayFrame},
    {"radius", &Stat::radius},
    {"coin", &Stat::coin},
    {"weight", &Stat::weight},
    {"firePosX", &Stat::firePosX},
    {"firePosY", &Stat::firePosY},
    {"firePosHeight", &Stat::firePosHeight},
    {"muzzleVelocity", &Stat::muzzleVelocity},
    {"scatter", &Stat::scatter},
    {"accuracy", &Stat::accuracy},
    {"turret", &Stat::turret},
    {"physics", &Stat::physics},
    {"arm2count", &Stat::arm2count},
    {"criticalRatio", &Stat::criticalRatio},
    {"criticalDamage", &Stat::criticalDamage},
    {"gem", &Stat::gem},
}};
constexpr std::array<std::string Stat::*, 6> TEXT_FIELDS = {
    &Stat::uid, &Stat::type, &Stat::attackType, &Stat::deploy, &Stat::arm2uid, &Stat::tier,
};

constexpr std::array<const char*, 5> ARMIES = {
    "ger_infantry.txt", "ger_mixed.txt", "usa_armor.txt", "usa_level5.txt", "usa_mixed.txt",
};

struct Shipped {
  std::vector<cli::BalanceRecord> records;
  std::array<std::vector<UnitInfo>, ARMIES.size()> armies;
  std::array<game::NATION, ARMIES.size()> nations{};
};

std::string SourceDir() {
  const char* dir = std::getenv("BS_SOURCE_DIR");
  return dir ? dir : BS_SOURCE_DIR;
}

const Shipped& LoadShipped() {
  static Shipped shipped;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string balance = AssetDir() + "/Data/balance.bytes";
    cli::ProblemList problems;
    shipped.records = cli::ReadBalanceBytes(balance, cli::ReadBytes(balance), problems);
    for (size_t i = 0; i < ARMIES.size(); ++i) {
      const std::string path = SourceDir() + "/data/armies/" + ARMIES[i];
      for (const cli::ArmyUnit& u : cli::ParseArmy(path, cli::ReadText(path), false, problems)) {
        shipped.armies[i].emplace_back(u.uid, d2::Vector(u.x, u.y));
      }
      shipped.nations[i] = shipped.armies[i].empty() ? game::NATION::NONE : game::NationOf(shipped.armies[i].front().uid);
    }
    if (!problems.empty() || shipped.records.empty()) {
      std::fprintf(stderr, "fuzz battle: the shipped files do not load: %s\n",
                   problems.empty() ? balance.c_str() : problems.front().c_str());
      std::abort();
    }
  });
  return shipped;
}

int32_t ReadInt32(Input input, size_t at) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k) {
    if (at + k < input.size()) v |= static_cast<uint32_t>(input[at + k]) << (8 * k);
  }
  return static_cast<int32_t>(v);
}

[[noreturn]] void BrokenPromise(const char* promise) {
  std::fprintf(stderr, "fuzz battle: broken promise: %s\n", promise);
  std::abort();
}

uint8_t ReadByte(Input input, size_t at) { return at < input.size() ? input[at] : 0; }

// A value of the domain of the field named name, as the input layout says.
int32_t InDomain(const char* name, int32_t value) {
  const auto domains = game::FieldDomains();
  const auto it = std::find_if(domains.begin(), domains.end(),
                               [&](const game::FieldDomain& d) { return std::string_view(d.name) == name; });
  const uint32_t bits = static_cast<uint32_t>(value);
  if (it == domains.end()) return static_cast<int32_t>(bits & 1u);
  switch (bits & 3u) {
    case 0:
      return it->min;
    case 1:
      return it->max;
    default: {
      const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(it->max) - it->min) + 1;
      return static_cast<int32_t>(it->min + static_cast<int64_t>((bits >> 2) % span));
    }
  }
}

// The battle command's loader: it refuses a table with values outside their
// domains (game::CheckProps) before anything runs.
bool BattleLoaderAccepts(const std::vector<uint8_t>& bytes) {
  try {
    cli::LoadBalanceBytes("fuzz.bytes", bytes);
    return true;
  } catch (const cli::InputError& e) {
    // BS_FUZZ_VERBOSE=1 says why, to see what a seed of one's own exercises.
    if (std::getenv("BS_FUZZ_VERBOSE")) std::fprintf(stderr, "fuzz battle: loader refuses: %s\n", e.what());
    return false;
  }
}

}  // namespace

void Battle(Input input) {
  const Shipped& shipped = LoadShipped();
  std::vector<cli::BalanceRecord> records = shipped.records;
  const size_t n = records.size();
  for (size_t p = 0; p < MAX_PATCHES && 2 + p * PATCH_SIZE < input.size(); ++p) {
    const size_t at = 2 + p * PATCH_SIZE;
    Stat& stat = records[ReadByte(input, at) % n].stat;
    const size_t field = (ReadByte(input, at + 1) & 0x7f) % (INT_FIELDS.size() + TEXT_FIELDS.size());
    const int32_t value = ReadInt32(input, at + 2);
    if (field < INT_FIELDS.size()) {
      const bool inDomain = (ReadByte(input, at + 1) & 0x80) != 0;
      stat.*INT_FIELDS[field].member = inDomain ? InDomain(INT_FIELDS[field].name, value) : value;
    } else {
      auto member = TEXT_FIELDS[field - INT_FIELDS.size()];
      stat.*member = records[static_cast<uint32_t>(value) % n].stat.*member;
    }
  }

  game::ByteWriter writer;
  cli::ToStats(records).Pack(writer);
  if (!BattleLoaderAccepts(writer.Bytes())) return;

  const size_t downArmy = ReadByte(input, 0) % ARMIES.size();
  const size_t upArmy = ReadByte(input, 1) % ARMIES.size();
  PlayerInfo down;
  PlayerInfo up;
  down.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, shipped.nations[downArmy],
            shipped.armies[downArmy]);
  up.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, shipped.nations[upArmy],
          shipped.armies[upArmy]);
  MatchServices services;
  HeadlessOptions options;
  options.maxFrames = MAX_FRAMES;
  bool ok = false;
  const HeadlessResult result = RunHeadlessMatch(GAME_MODE::CUSTOM, down, up, nullptr, services, options, ok);
  if (!ok || result.frame > MAX_FRAMES) BrokenPromise("a battle over an accepted table runs to its end or the cap");
  // The side lists hold fighting units only: a shell or projectile in them
  // would count as a survivor and keep the battle from ending.
  for (const game::SIDE side : {game::SIDE::UP, game::SIDE::DOWN}) {
    for (const game::BaseUnit* unit : game::GameLogic::GetUnitList(side)) {
      const game::Props* props = game::Stat::Get(unit->Uid());
      if (!props || !props->_physics) BrokenPromise("only fighting units stand in the side lists");
    }
  }
}

}  // namespace fuzz
