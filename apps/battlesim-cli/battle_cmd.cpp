// battlesim-cli battle: one match without presentation, as the battle scene
// runs it, with its result, state hashes and an optional trace of every view
// call.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "army_text.h"
#include "battle_run.h"
#include "cli_io.h"
#include "commands.h"
#include "fileio/safe_file.h"
#include "game/base_unit.h"
#include "game/game_logic.h"
#include "game/stat.h"
#include "game/state_hash.h"
#include "match/battle_file.h"
#include "match/headless_match.h"
#include "match/match_info.h"
#include "match/match_result.h"

namespace cli {

namespace {

using game::BaseUnit;
using game::GameLogic;
using game::SIDE;
using game::UID;

constexpr const char* USAGE =
    "usage: battlesim-cli battle (--army FILE | --army-code CODE) "
    "(--level N | --stage FILE | --up-army FILE | --up-army-code CODE) "
    "[--mode level|custom] [--max-frames N] [--hash-every N] [--trace FILE] [--record FILE] [--json]";

struct BattleOptions {
  std::string army;
  std::string armyCode;
  std::string upArmyCode;
  std::optional<int32_t> level;
  std::string stage;
  std::string upArmy;
  GAME_MODE mode = GAME_MODE::LEVEL;
  // 15000 frames, ten minutes of battle at the 25 frames per second that the printed times are
  // based on.
  int32_t maxFrames = 25 * 60 * 10;
  int32_t hashEvery = 0;
  std::string trace;
  std::string record;
  bool json = false;
};

// Turns an option's text into a number of at least 1 or throws an InputError that names the
// option. "0", "-5" and "abc" all end in the last message; "99999999999" is made of digits but
// does not fit, so it gets the out-of-range message from NotInt32 instead.
int32_t PositiveNumber(const std::string& option, const std::string& text) {
  int32_t value = 0;
  const bool parsed = ParseInt32(text, value);
  if (parsed && value >= 1) return value;
  if (!parsed && IsWholeNumber(text)) throw InputError(option + ": " + NotInt32(text));
  throw InputError(option + ": " + Quoted(text) + " is not a whole number of at least 1");
}

BattleOptions ParseOptions(const std::vector<std::string>& args) {
  BattleOptions o;
  int sources = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      // An empty value ("--trace ''") would otherwise quietly switch the option off.
      if (i + 1 >= args.size() || args[i + 1].empty()) throw InputError(a + " needs a value; " + USAGE);
      return args[++i];
    };
    if (a == "--army") {
      o.army = value();
    } else if (a == "--army-code") {
      o.armyCode = value();
    } else if (a == "--up-army-code") {
      o.upArmyCode = value();
      ++sources;
    } else if (a == "--level") {
      o.level = PositiveNumber(a, value());
      ++sources;
    } else if (a == "--stage") {
      o.stage = value();
      ++sources;
    } else if (a == "--up-army") {
      o.upArmy = value();
      ++sources;
    } else if (a == "--mode") {
      const std::string& m = value();
      if (m == "level") {
        o.mode = GAME_MODE::LEVEL;
      } else if (m == "custom") {
        o.mode = GAME_MODE::CUSTOM;
      } else {
        throw InputError("--mode: " + Quoted(m) + " is not level or custom");
      }
    } else if (a == "--max-frames") {
      o.maxFrames = PositiveNumber(a, value());
    } else if (a == "--hash-every") {
      o.hashEvery = PositiveNumber(a, value());
    } else if (a == "--trace") {
      o.trace = value();
    } else if (a == "--record") {
      o.record = value();
    } else if (a == "--json") {
      o.json = true;
    } else {
      throw InputError("battle: unknown argument " + Quoted(a) + "; " + USAGE);
    }
  }
  if (o.army.empty() == o.armyCode.empty()) {
    throw InputError(std::string("battle: give exactly one of --army and --army-code; ") + USAGE);
  }
  if (sources != 1) {
    throw InputError(std::string("battle: give exactly one of --level, --stage, --up-army and --up-army-code; ") +
                     USAGE);
  }
  return o;
}

// The stored progress of a level run from the command line: the level is the
// current and the newest unlocked one.
class LevelProgress final : public IProgressStore {
 public:
  explicit LevelProgress(int32_t level) : _current(level), _last(level) {}
  int32_t GetCurrentLevel() override { return _current; }
  int32_t GetLastLevel() override { return _last; }
  // A new unlock changes this object alone and is gone when the command ends.
  void SetLastLevel(int32_t level) override { _last = level; }

 private:
  int32_t _current;
  int32_t _last;
};

// Writes every view call as one JSON line, to a file that replaces the
// target only when the battle is over (fileio::SafeFile): a battle that fails
// or is cut short leaves the previous trace as it was.
class TraceFile {
 public:
  // _out is borrowed from the stream of _file. Members are initialised in the order they are
  // declared, so _file must stay declared before _out.
  explicit TraceFile(const std::string& path) : _file(Open(path)), _out(_file->Stream()) {}

  // values: up to five integers of the call.
  void Line(int32_t id, const char* op, std::initializer_list<int64_t> values) {
    // A stop at (100, 200) of unit 3 in frame 12 becomes {"f": 12, "id": 3, "op": "OnStop", "a":
    // [100, 200]}. op is printed without escaping, so pass plain literals. The frame comes from
    // the running simulation, not from the caller.
    std::fprintf(_out, "{\"f\": %" PRId32 ", \"id\": %" PRId32 ", \"op\": \"%s\", \"a\": [", GameLogic::Frame(), id, op);
    bool first = true;
    for (int64_t v : values) {
      std::fprintf(_out, first ? "%" PRId64 : ", %" PRId64, v);
      first = false;
    }
    std::fputs("]}\n", _out);
  }
  // Call it once, after the last Line: the commit is what puts the new trace in place of the
  // target. A failed commit is passed on as InputError, like a failed open.
  void Close(const std::string& lastLine) {
    _file->Write(lastLine + "\n");
    try {
      _file->Commit();
    } catch (const fileio::FileError& e) {
      throw InputError(e.what());
    }
  }

 private:
  static std::unique_ptr<fileio::SafeFile> Open(const std::string& path) {
    try {
      return std::make_unique<fileio::SafeFile>(path);
    } catch (const fileio::FileError& e) {
      throw InputError(e.what());
    }
  }

  std::unique_ptr<fileio::SafeFile> _file;
  std::FILE* _out;
};

class TraceViewFactory;

// Turns the calls for one unit into trace lines. The view keeps references to the file and the
// factory, so both must outlive it.
class TraceView final : public game::IUnitView {
 public:
  TraceView(TraceFile& out, TraceViewFactory& factory) : _out(out), _factory(factory) {}

  void OnInit(BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override {
    // The later calls do not pass the unit, so its id is kept here. A recycled view still holds
    // the id of its previous unit until this line replaces it.
    _id = unit->Id();
    _out.Line(_id, "OnInit", {static_cast<int32_t>(unit->Uid()), pos._x, pos._y, rotation, altitude});
  }
  void OnMove(const d2::Vector& pos, int altitude) override { _out.Line(_id, "OnMove", {pos._x, pos._y, altitude}); }
  void OnStop(const d2::Vector& pos) override { _out.Line(_id, "OnStop", {pos._x, pos._y}); }
  void OnRotate(int rotation, int turretRotation) override {
    _out.Line(_id, "OnRotate", {rotation, turretRotation});
  }
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override {
    _out.Line(_id, "OnAttack", {rotation, turretRotation, fireAngle, fireCount});
  }
  void OnDie(game::ATTACK_TYPE attackType) override {
    _out.Line(_id, "OnDie", {static_cast<int32_t>(attackType)});
  }
  // Defined below TraceViewFactory, because it calls Release and the factory is only declared at
  // this point.
  void OnDestroyUnit() override;
  void OnExplode(BaseUnit* target, const d2::Vector& hitPos, int hitHeight) override {
    // An explosion may have no target; -1 then takes the place of the id, so the line keeps its
    // four values.
    _out.Line(_id, "OnExplode", {target ? target->Id() : -1, hitPos._x, hitPos._y, hitHeight});
  }
  void OnHit(int hp, int curHp, int damage, bool critical) override {
    _out.Line(_id, "OnHit", {hp, curHp, damage, critical ? 1 : 0});
  }
  void OnSetState(game::STATE state) override { _out.Line(_id, "OnSetState", {static_cast<int32_t>(state)}); }

 private:
  TraceFile& _out;
  TraceViewFactory& _factory;
  int32_t _id = 0;
};

// Recycles views after OnDestroyUnit, the last call a view gets.
class TraceViewFactory final : public game::IUnitViewFactory {
 public:
  explicit TraceViewFactory(TraceFile& out) : _out(out) {}
  // Hands out the view released last, or makes a new one if none is free. The kind of unit is
  // ignored, since the same view class traces them all.
  game::IUnitView* OnCreate(UID) override {
    if (_free.empty()) {
      _owned.push_back(std::make_unique<TraceView>(_out, *this));
      return _owned.back().get();
    }
    TraceView* view = _free.back();
    _free.pop_back();
    return view;
  }
  void Release(TraceView* view) { _free.push_back(view); }

 private:
  TraceFile& _out;
  // Owns every view ever made, whether in use or free; _free merely points at some of them.
  // Growing this vector moves the pointers and not the views, so addresses already handed out stay
  // valid.
  std::vector<std::unique_ptr<TraceView>> _owned;
  std::vector<TraceView*> _free;
};

// The line is written while the view still belongs to its unit. After Release the next OnCreate
// may give the same view to another one.
void TraceView::OnDestroyUnit() {
  _out.Line(_id, "OnDestroyUnit", {});
  _factory.Release(this);
}

// The leading :: reaches the global function of the same name; without it the lookup would stop at
// this one-argument version.
const char* WinnerName(const HeadlessResult& r) { return ::WinnerName(r.finished, r.winSide); }

// Survivors of a side by kind, in kind order.
std::map<int32_t, int> Survivors(SIDE side) {
  std::map<int32_t, int> byKind;
  for (const BaseUnit* unit : GameLogic::GetUnitList(side)) ++byKind[static_cast<int32_t>(unit->Uid())];
  return byKind;
}

// Three units of one kind and one of another give "4 (U_Rifle 3, U_AT 1)"; a side with nobody left
// gives just "0".
std::string SurvivorsText(SIDE side) {
  std::string out = std::to_string(GameLogic::GetUnitCount(side));
  std::string kinds;
  for (const auto& [uid, n] : Survivors(side)) {
    kinds += (kinds.empty() ? "" : ", ") + game::ToString(static_cast<UID>(uid)) + " " + std::to_string(n);
  }
  if (!kinds.empty()) out += " (" + kinds + ")";
  return out;
}

// The lobby would refuse an army over the salary or of two nations; a
// designer may still want to see it fight, so these only warn.
void WarnAboutArmy(const std::string& path, const std::vector<UnitInfo>& army, int32_t salary) {
  const int64_t cost = ArmyCost(army);
  if (cost > salary) {
    std::fprintf(stderr, "battlesim-cli: warning: %s costs %" PRId64 ", more than the level's salary %" PRId32 "\n",
                 path.c_str(), cost, salary);
  }
  const game::NATION first = game::NationOf(army.front().uid);
  // Every unit is compared with the first one, and the loop ends at the first difference, so a
  // mixed army gets one warning and not one for each unit.
  for (const UnitInfo& u : army) {
    if (game::NationOf(u.uid) != first) {
      std::fprintf(stderr, "battlesim-cli: warning: %s mixes nations (%s and %s); the lobby deploys one nation\n",
                   path.c_str(), game::ToString(army.front().uid).c_str(), game::ToString(u.uid).c_str());
      break;
    }
  }
}

}  // namespace

int BattleCommand(const Context& ctx, const std::vector<std::string>& args) {
  const BattleOptions o = ParseOptions(args);
  RefuseOutputClash({{"--army", o.army},
                     {"--level", o.level ? StagePath(ctx, *o.level) : std::string()},
                     {"--stage", o.stage},
                     {"--up-army", o.upArmy},
                     {"--assets", BalancePath(ctx)}},
                    {{"--trace", o.trace}, {"--record", o.record}});
  LoadBalanceTable(ctx);

  const std::vector<UnitInfo> down = o.army.empty() ? LoadArmyCode("--army-code", o.armyCode) : LoadArmyFile(o.army);
  const std::string downName = o.army.empty() ? std::string("--army-code") : o.army;
  std::vector<UnitInfo> up;
  game::NATION upNation = game::NATION::NONE;
  if (o.level || !o.stage.empty()) {
    const stage::StageData data = LoadStageFile(o.level ? LevelPath(ctx, *o.level) : o.stage);
    up = ToUnitInfos(data);
    upNation = static_cast<game::NATION>(data.nation);
    if (o.level) WarnAboutArmy(downName, down, data.salary);
  } else {
    up = o.upArmy.empty() ? LoadArmyCode("--up-army-code", o.upArmyCode) : LoadArmyFile(o.upArmy);
    upNation = game::NationOf(up.front().uid);
  }

  MatchInfo::Down().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO,
                         game::NationOf(down.front().uid), down);
  MatchInfo::Up().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, upNation, up);
  MatchInfo::Setting(o.mode, SIDE::DOWN);

  std::unique_ptr<TraceFile> trace;
  std::unique_ptr<TraceViewFactory> traceFactory;
  if (!o.trace.empty()) {
    trace = std::make_unique<TraceFile>(o.trace);
    traceFactory = std::make_unique<TraceViewFactory>(*trace);
  }

  LevelProgress progress(o.level.value_or(1));
  MatchServices services;
  if (o.mode == GAME_MODE::LEVEL) services.progress = &progress;

  HeadlessOptions run;
  run.maxFrames = o.maxFrames;
  // Long battles (huge armies) show where they are on a terminal, every
  // two seconds of wall time, on one rewritten line of standard error.
  const bool showProgress = isatty(STDERR_FILENO) == 1;
  const auto started = std::chrono::steady_clock::now();
  auto nextReport = started + std::chrono::seconds(2);
  bool reported = false;
  auto progressLine = [&](int32_t frame) {
    if (!showProgress || (frame & 15) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextReport) return;
    nextReport = now + std::chrono::seconds(2);
    reported = true;
    std::fprintf(stderr, "\rbattle: frame %" PRId32 " (%.0f s simulated), %" PRId32 " UP and %" PRId32 " DOWN fighting ",
                 frame, frame / 25.0, GameLogic::GetUnitCount(SIDE::UP), GameLogic::GetUnitCount(SIDE::DOWN));
  };
  BattleRecorder recorder;
  if (!o.record.empty()) {
    recorder.Begin(ctx.version, o.mode, o.level.value_or(0), MatchInfo::Down(), MatchInfo::Up());
  }
  run.afterFrame = [&](int32_t frame) {
    progressLine(frame);
    recorder.AfterFrame(frame);
    if (o.hashEvery > 0) {
      if (frame % o.hashEvery != 0) return;
      const std::string hash = HashText(game::StateHash());
      if (o.json) {
        std::printf("{\"frame\": %" PRId32 ", \"hash\": \"%s\"}\n", frame, hash.c_str());
      } else {
        std::printf("frame %" PRId32 " hash %s\n", frame, hash.c_str());
      }
      // Nobody reads the rest of a battle whose output cannot be written.
      if (std::ferror(stdout) || std::fflush(stdout) != 0) {
        throw InputError(std::string("standard output: cannot write: ") + std::strerror(errno));
      }
    }
  };
  bool ok = false;
  const HeadlessResult r = RunHeadlessMatch(MatchInfo::_gameMode, MatchInfo::Down(), MatchInfo::Up(),
                                            traceFactory.get(), services, run, ok);
  // Level and custom modes always have rules, and the table passed the same
  // domains the driver checks; a refusal here is still not a result.
  if (!ok) throw InputError(BalancePath(ctx) + ": the match driver refused to start the battle");
  if (reported) std::fputc('\n', stderr);
  const std::string hash = HashText(game::StateHash());
  const char* winner = WinnerName(r);
  if (!o.record.empty()) {
    BattleRecord record = recorder.record();
    record.finished = r.finished;
    record.endFrame = r.frame;
    record.winner = r.winSide;
    record.endHash = game::StateHash();
    std::string error;
    if (!WriteFileAtomically(o.record, FormatBattle(record), error)) throw InputError(error);
  }

  if (trace) {
    trace->Close(std::string("{\"end\": true, \"winner\": \"") + winner + "\", \"frame\": " + std::to_string(r.frame) +
                 ", \"up\": " + std::to_string(r.upCount) + ", \"down\": " + std::to_string(r.downCount) + "}");
  }
  if (o.json) {
    std::printf("%s\n", MatchResultJson(r.finished, r.winSide, r.frame, r.seed, game::StateHash()).c_str());
  } else {
    std::printf("winner: %s%s\n", winner, r.finished ? "" : " (stopped at the frame limit)");
    std::printf("end frame: %" PRId32 " (%.2f s)\n", r.frame, r.frame / 25.0);
    std::printf("survivors UP: %s\n", SurvivorsText(SIDE::UP).c_str());
    std::printf("survivors DOWN: %s\n", SurvivorsText(SIDE::DOWN).c_str());
    std::printf("seed: %" PRId32 "\n", r.seed);
    std::printf("hash: %s\n", hash.c_str());
  }
  return 0;
}

}  // namespace cli
