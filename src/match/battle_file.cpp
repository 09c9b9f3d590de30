#include "match/battle_file.h"

#include <cinttypes>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "fileio/safe_file.h"
#include "game/game_logic.h"
#include "game/state_hash.h"
#include "game/unit_limits.h"
#include "match/headless_match.h"

using game::NATION;
using game::SIDE;
using game::UID;

namespace {

constexpr const char* MAGIC = "battlesim-battle";

// Field limits of a deployment, as both halves store it.
constexpr int32_t MIN_X = -2600;
constexpr int32_t MAX_X = 2600;
constexpr int32_t MIN_Y = -4000;
constexpr int32_t MAX_Y = 0;

const char* ModeName(GAME_MODE mode) {
  switch (mode) {
    case GAME_MODE::LEVEL:
      return "LEVEL";
    case GAME_MODE::CUSTOM:
      return "CUSTOM";
    case GAME_MODE::PVP:
      return "PVP";
    case GAME_MODE::REPLAY:
      return "REPLAY";
    default:
      return "NONE";
  }
}

const char* SideName(SIDE side) {
  switch (side) {
    case SIDE::UP:
      return "UP";
    case SIDE::DOWN:
      return "DOWN";
    default:
      return "NONE";
  }
}

std::string HashHex(uint64_t hash) {
  // Sixteen digits and the terminator. The zero padding matters, because ParseHash refuses a text
  // of any other length.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  // A '#' starts a comment anywhere in a line. Without one, find returns npos and substr keeps the
  // whole line; a blank or pure comment line yields no tokens.
  std::istringstream in(line.substr(0, line.find('#')));
  std::string token;
  while (in >> token) tokens.push_back(token);
  return tokens;
}

// A long token is cut in messages, so one bad line never floods the screen.
std::string Shown(const std::string& token) {
  return "'" + (token.size() > 40 ? token.substr(0, 40) + "..." : token) + "'";
}

// Accepts an optional sign and decimal digits, and writes out only on success. The length limit of
// 12 keeps the sum well inside 64 bits, so the range check at the end sees the true value:
// "2147483648" passes the digit loop and is refused there.
bool ParseInt(const std::string& text, int32_t& out) {
  if (text.empty() || text.size() > 12) return false;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (text[0] == '-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// Takes exactly 16 lower-case hex digits, which fill the 64 bits without overflow. Upper case is
// refused, in line with what HashHex writes.
bool ParseHash(const std::string& text, uint64_t& out) {
  if (text.size() != 16) return false;
  uint64_t value = 0;
  for (char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  out = value;
  return true;
}

// NONE is a valid result here because a battle may end without a winner. Callers that need a
// player's side must rule it out themselves, as the nation and unit lines do.
bool ParseSide(const std::string& text, SIDE& out) {
  if (text == "UP") {
    out = SIDE::UP;
  } else if (text == "DOWN") {
    out = SIDE::DOWN;
  } else if (text == "NONE") {
    out = SIDE::NONE;
  } else {
    return false;
  }
  return true;
}

bool ParseMode(const std::string& text, GAME_MODE& out) {
  // Comparing with ModeName keeps the spelling in one place. GAME_MODE::NONE is not in the list,
  // so a record written with that mode cannot be read back.
  for (GAME_MODE m : {GAME_MODE::LEVEL, GAME_MODE::CUSTOM, GAME_MODE::PVP, GAME_MODE::REPLAY}) {
    if (text == ModeName(m)) {
      out = m;
      return true;
    }
  }
  return false;
}

// Units a player can deploy: no grenades, projectiles, shells or markers.
bool Deployable(UID uid) {
  const auto v = static_cast<int32_t>(uid);
  // The range rests on the numeric values of UID, so inserting or reordering members there changes
  // which kinds pass.
  return v >= 1 && v <= 36 && uid != UID::U_Grenade && uid != UID::G_Grenade;
}

class Parser {
 public:
  Parser(const std::string& path, const std::string& gameVersion) : _path(path), _gameVersion(gameVersion) {}

  BattleRecord Parse(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      const std::vector<std::string> tokens = Tokens(text.substr(pos, end - pos));
      pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
      ++_line;
      if (!tokens.empty()) Line(tokens);
    }
    if (!_sawMagic) Fail(_path + ": not a battle file (no '" + MAGIC + "' line)");
    if (!_sawVersion) Fail(_path + ": the game version ('version V') is missing");
    if (!_sawMode) Fail(_path + ": the mode ('mode NAME') is missing");
    if (!_sawEnd) Fail(_path + ": the end ('end FRAME WINNER HASH') is missing");
    if (_r.down.empty() || _r.up.empty()) {
      Fail(_path + ": side " + (_r.down.empty() ? "DOWN" : "UP") + " has no units ('unit SIDE KIND X Y')");
    }
    return _r;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) { throw BattleFileError(message); }
  [[noreturn]] void FailHere(const std::string& message) {
    Fail(_path + ":" + std::to_string(_line) + ": " + message);
  }

  // The number n includes the keyword itself. It must be checked before a handler indexes t, since
  // the accesses to t[1] and beyond rely on it.
  void Count(const std::vector<std::string>& t, size_t n, const char* form) {
    if (t.size() != n) FailHere(std::string("expected '") + form + "'");
  }

  void Line(const std::vector<std::string>& t) {
    const std::string& key = t[0];
    if (!_sawMagic) {
      if (key != MAGIC) Fail(_path + ": not a battle file (it does not start with '" + MAGIC + "')");
      Count(t, 2, "battlesim-battle FORMAT");
      int32_t format = 0;
      if (!ParseInt(t[1], format) || format != BattleRecord::FORMAT) {
        FailHere("battle file format " + Shown(t[1]) + " is not " + std::to_string(BattleRecord::FORMAT));
      }
      _sawMagic = true;
      return;
    }
    if (_sawEnd) FailHere("nothing may follow the end line");
    if (key == "version") {
      Count(t, 2, "version V");
      _r.version = t[1];
      _sawVersion = true;
      if (_r.version != _gameVersion) {
        throw BattleVersionError(_path + ": battle file of game version " + Shown(_r.version) +
                                 ", this is version " + _gameVersion + "; it cannot be replayed",
                                 _r.version);
      }
    } else if (key == "mode") {
      Count(t, 2, "mode NAME");
      if (!ParseMode(t[1], _r.mode)) FailHere("mode " + Shown(t[1]) + " is not LEVEL, CUSTOM, PVP or REPLAY");
      _sawMode = true;
    } else if (key == "level") {
      Count(t, 2, "level N");
      if (!ParseInt(t[1], _r.level) || _r.level < 0) FailHere("level " + Shown(t[1]) + " is not a level number");
    } else if (key == "nation") {
      Count(t, 3, "nation SIDE NAME");
      SIDE side = SIDE::NONE;
      NATION nation = NATION::NONE;
      if (!ParseSide(t[1], side) || side == SIDE::NONE) FailHere("side " + Shown(t[1]) + " is not UP or DOWN");
      if (!game::TryParse(t[2], nation)) FailHere("nation " + Shown(t[2]) + " is not NONE, USA or GER");
      (side == SIDE::UP ? _r.upNation : _r.downNation) = nation;
    } else if (key == "unit") {
      UnitLine(t);
    } else if (key == "hash") {
      HashLine(t);
    } else if (key == "end") {
      EndLine(t);
    } else {
      FailHere("unknown line " + Shown(key));
    }
  }

  void UnitLine(const std::vector<std::string>& t) {
    Count(t, 5, "unit SIDE KIND X Y");
    SIDE side = SIDE::NONE;
    if (!ParseSide(t[1], side) || side == SIDE::NONE) FailHere("side " + Shown(t[1]) + " is not UP or DOWN");
    UID uid = UID::None;
    if (!game::TryParse(t[2], uid) || !Deployable(uid)) FailHere("kind " + Shown(t[2]) + " is not a deployable kind");
    int32_t x = 0;
    int32_t y = 0;
    if (!ParseInt(t[3], x) || !ParseInt(t[4], y)) FailHere("position " + Shown(t[3]) + " " + Shown(t[4]) + " is not two numbers");
    if (x < MIN_X || x > MAX_X || y < MIN_Y || y > MAX_Y) {
      FailHere("position (" + t[3] + ", " + t[4] + ") is outside the bottom half of the field");
    }
    std::vector<UnitInfo>& army = side == SIDE::UP ? _r.up : _r.down;
    if (army.size() >= static_cast<size_t>(game::MAX_UNITS_PER_SIDE)) {
      FailHere(std::string("more units on side ") + (side == SIDE::UP ? "UP" : "DOWN") + " than the limit; " +
               game::UnitLimitText());
    }
    army.emplace_back(uid, d2::Vector(x, y));
  }

  void HashLine(const std::vector<std::string>& t) {
    Count(t, 3, "hash FRAME HEX");
    int32_t frame = 0;
    // Hashes must come without gaps, repeats or reordering, because their index alone stands for
    // the frame later. If HASH_EVERY were 10, a file with two hashes read so far could continue
    // only with frame 30.
    const int32_t expected = static_cast<int32_t>(_r.hashes.size() + 1) * BattleRecord::HASH_EVERY;
    if (!ParseInt(t[1], frame) || frame != expected) {
      FailHere("broken hash stream: expected the hash of frame " + std::to_string(expected) + ", found " + Shown(t[1]));
    }
    uint64_t hash = 0;
    if (!ParseHash(t[2], hash)) FailHere("broken hash stream: " + Shown(t[2]) + " is not 16 hex digits");
    // Bounds the memory that a long file can claim, and keeps the product in expected within the
    // range of frames.
    if (_r.hashes.size() >= static_cast<size_t>(BattleRecorder::MAX_FRAMES / BattleRecord::HASH_EVERY)) {
      FailHere("broken hash stream: more hashes than the longest battle has");
    }
    _r.hashes.push_back(hash);
  }

  void EndLine(const std::vector<std::string>& t) {
    Count(t, 4, "end FRAME WINNER HASH");
    int32_t frame = 0;
    if (!ParseInt(t[1], frame) || frame < 0 || frame > BattleRecorder::MAX_FRAMES) {
      FailHere("end frame " + Shown(t[1]) + " is not a frame number");
    }
    // The end must fall in the interval that the last hash opens. With an interval of 10 and two
    // hashes, frames 20 to 29 are accepted; a battle that reached 30 would have a third hash.
    const int32_t lastHashed = static_cast<int32_t>(_r.hashes.size()) * BattleRecord::HASH_EVERY;
    if (frame < lastHashed || frame >= lastHashed + BattleRecord::HASH_EVERY) {
      FailHere("broken hash stream: the battle ends at frame " + std::to_string(frame) + " but has hashes up to frame " +
               std::to_string(lastHashed));
    }
    // Tested before the sides, as ParseSide does not know this word. The winner then stays at its
    // default and CheckReplayEnd ignores it.
    if (t[2] == "UNFINISHED") {
      _r.finished = false;
    } else if (ParseSide(t[2], _r.winner)) {
      _r.finished = true;
    } else {
      FailHere("winner " + Shown(t[2]) + " is not UP, DOWN, NONE or UNFINISHED");
    }
    if (!ParseHash(t[3], _r.endHash)) FailHere("broken hash stream: end hash " + Shown(t[3]) + " is not 16 hex digits");
    _r.endFrame = frame;
    _sawEnd = true;
  }

  // References, not copies: both strings must outlive the parser. ParseBattle meets this by using
  // a temporary within one statement.
  const std::string& _path;
  const std::string& _gameVersion;
  BattleRecord _r;
  int _line = 0;
  bool _sawMagic = false;
  bool _sawVersion = false;
  bool _sawMode = false;
  bool _sawEnd = false;
};

void AppendUnits(std::string& out, const char* side, const std::vector<UnitInfo>& units) {
  // The order of the units is kept on writing and reading, so the replay gets the same deployment
  // lists as the recorded battle.
  for (const UnitInfo& u : units) {
    out += std::string("unit ") + side + " " + game::ToString(u.uid) + " " + std::to_string(u.pos._x) + " " +
           std::to_string(u.pos._y) + "\n";
  }
}

}  // namespace

std::string FormatBattle(const BattleRecord& r) {
  // The parser demands this line before any other, and the end line last; the lines between may
  // come in another order, except that hashes must ascend.
  std::string out = std::string(MAGIC) + " " + std::to_string(BattleRecord::FORMAT) + "\n";
  out += "version " + r.version + "\n";
  out += std::string("mode ") + ModeName(r.mode) + "\n";
  out += "level " + std::to_string(r.level) + "\n";
  out += "nation DOWN " + game::ToString(r.downNation) + "\n";
  out += "nation UP " + game::ToString(r.upNation) + "\n";
  AppendUnits(out, "DOWN", r.down);
  AppendUnits(out, "UP", r.up);
  for (size_t i = 0; i < r.hashes.size(); ++i) {
    // Index 0 belongs to frame HASH_EVERY, not to frame 0, so the start state has no hash.
    out += "hash " + std::to_string((i + 1) * BattleRecord::HASH_EVERY) + " " + HashHex(r.hashes[i]) + "\n";
  }
  out += "end " + std::to_string(r.endFrame) + " " + (r.finished ? SideName(r.winner) : "UNFINISHED") + " " +
         HashHex(r.endHash) + "\n";
  return out;
}

BattleRecord ParseBattle(const std::string& path, const std::string& text, const std::string& gameVersion) {
  return Parser(path, gameVersion).Parse(text);
}

void BattleRecorder::Begin(const std::string& version, GAME_MODE mode, int32_t level, const PlayerInfo& down,
                           const PlayerInfo& up) {
  // Starting again drops whatever was recorded before, even if End was never called.
  _record = BattleRecord{};
  _record.version = version;
  _record.mode = mode;
  _record.level = level;
  _record.downNation = down._nation;
  _record.upNation = up._nation;
  _record.down = down._unitInfos;
  _record.up = up._unitInfos;
  // Room for the longest battle is taken here, so that AfterFrame never has to grow the vector
  // during play.
  _record.hashes.reserve(MAX_FRAMES / BattleRecord::HASH_EVERY);
  _recording = true;
}

void BattleRecorder::AfterFrame(int32_t frame) {
  if (!_recording || frame <= 0 || frame % BattleRecord::HASH_EVERY != 0) return;
  // Stores a hash only when it is the next one due, which keeps index and frame in step. At an
  // interval of 10 with one hash stored, frame 20 is taken, while a second call for frame 10 does
  // nothing. Once a due frame is missed, the later ones are dropped too.
  if (static_cast<int32_t>(_record.hashes.size()) != frame / BattleRecord::HASH_EVERY - 1) return;
  if (_record.hashes.size() >= _record.hashes.capacity()) return;
  _record.hashes.push_back(game::StateHash());
}

// Hashes the state as it stands at the call, so it must come before the world is cleared or
// changed. When the last frame is a multiple of HASH_EVERY, AfterFrame has to run first, or the
// parser will refuse the end frame.
void BattleRecorder::End(int32_t frame, SIDE winner) {
  if (!_recording) return;
  _record.finished = true;
  _record.endFrame = frame;
  _record.winner = winner;
  _record.endHash = game::StateHash();
  _recording = false;
}

// Returns whether the replay is still in sync. Frames between two hashes, and those beyond the
// recorded stream, count as agreeing. After the first mismatch it returns false without comparing,
// so outOfSyncFrame keeps the earliest frame found.
bool CheckReplayFrame(const BattleRecord& record, int32_t frame, uint64_t hash, ReplayCheck& check) {
  if (!check.inSync) return false;
  if (frame <= 0 || frame % BattleRecord::HASH_EVERY != 0) return true;
  const size_t index = static_cast<size_t>(frame / BattleRecord::HASH_EVERY - 1);
  if (index >= record.hashes.size()) return true;
  if (record.hashes[index] == hash) return true;
  check.inSync = false;
  check.outOfSyncFrame = frame;
  return false;
}

void CheckReplayEnd(const BattleRecord& record, bool finished, int32_t frame, SIDE winner, uint64_t hash,
                    ReplayCheck& check) {
  check.finished = finished;
  check.endFrame = frame;
  check.winner = winner;
  check.endHash = hash;
  // The end data above is filled in either way, but a mismatch found earlier keeps its frame.
  if (!check.inSync) return;
  // The winner counts only for a finished battle, since an unfinished record has none.
  if (finished != record.finished || frame != record.endFrame || (finished && winner != record.winner) ||
      hash != record.endHash) {
    check.inSync = false;
    // Where one battle ended and the other did not, or the common end frame.
    check.outOfSyncFrame = std::min(frame, record.endFrame);
  }
}

void FillPlayers(const BattleRecord& record, PlayerInfo& down, PlayerInfo& up) {
  // The record keeps no player identity or rating, so both sides get the fixed constants and
  // differ in name, nation and units.
  down.Init(PLAYER_MODE::REPLAY, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, record.downNation, record.down);
  up.Init(PLAYER_MODE::REPLAY, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, record.upNation, record.up);
}

ReplayCheck ReplayBattle(const BattleRecord& record, game::IUnitViewFactory* factory) {
  PlayerInfo down;
  PlayerInfo up;
  FillPlayers(record, down, up);
  ReplayCheck check;
  HeadlessOptions options;
  // Limits the replay to the recorded length, so that a battle recorded as unfinished can be
  // compared at the same frame.
  options.maxFrames = record.endFrame;
  options.afterFrame = [&](int32_t frame) {
    // The cheap tests come first because StateHash walks over all bodies; it runs on due frames
    // and stops after a mismatch.
    if (check.inSync && frame % BattleRecord::HASH_EVERY == 0) CheckReplayFrame(record, frame, game::StateHash(), check);
  };
  bool ok = false;
  // Only CUSTOM keeps its own mode. PVP and REPLAY records, like those of LEVEL, are run as LEVEL.
  const GAME_MODE mode = record.mode == GAME_MODE::CUSTOM ? GAME_MODE::CUSTOM : GAME_MODE::LEVEL;
  const HeadlessResult r = RunHeadlessMatch(mode, down, up, factory, MatchServices{}, options, ok);
  // StateHash reads the global simulation, so this must directly follow the run, before another
  // battle changes that state.
  CheckReplayEnd(record, r.finished, r.frame, r.winSide, game::StateHash(), check);
  return check;
}

std::string ReplayVerdict(const ReplayCheck& check) {
  return check.inSync ? "in sync" : "out of sync at frame " + std::to_string(check.outOfSyncFrame);
}

// Turns a FileError into a false result with its text in error; other exceptions pass through to
// the caller. On success error is left as it was.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  try {
    fileio::WriteFileSafely(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return true;
  } catch (const fileio::FileError& e) {
    error = e.what();
    return false;
  }
}
