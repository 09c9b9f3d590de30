#pragma once
// Shared pieces of the simulation tests: a small balance table of their own
// (so that retuning the shipped table never moves a test), a view that
// records every call with the frame it came in, and a fixture that starts a
// fresh match per test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/rand.h"
#include "game/base_unit.h"
#include "game/game_logic.h"
#include "game/props.h"
#include "game/stat.h"
#include "game/unit_view.h"

namespace game::testing {

struct Call {
  int frame;
  int id;
  std::string op;
  std::vector<int> a;
};

class RecordingView final : public IUnitView {
 public:
  explicit RecordingView(std::vector<Call>* log) : _log(log) {}

  void OnInit(BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) override {
    _id = unit->Id();
    Log("OnInit", {static_cast<int>(unit->Uid()), pos._x, pos._y, rotation, altitude});
  }
  void OnMove(const d2::Vector& pos, int altitude) override { Log("OnMove", {pos._x, pos._y, altitude}); }
  void OnStop(const d2::Vector& pos) override { Log("OnStop", {pos._x, pos._y}); }
  void OnRotate(int rotation, int turretRotation) override { Log("OnRotate", {rotation, turretRotation}); }
  void OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) override {
    Log("OnAttack", {rotation, turretRotation, fireAngle, fireCount});
  }
  void OnDie(ATTACK_TYPE attackType) override { Log("OnDie", {static_cast<int>(attackType)}); }
  void OnDestroyUnit() override { Log("OnDestroyUnit", {}); }
  void OnExplode(BaseUnit* target, const d2::Vector& hitPos, int hitHeight) override {
    Log("OnExplode", {target != nullptr ? target->Id() : -1, hitPos._x, hitPos._y, hitHeight});
  }
  void OnHit(int hp, int curHp, int damage, bool critical) override {
    Log("OnHit", {hp, curHp, damage, critical ? 1 : 0});
  }
  void OnSetState(STATE state) override { Log("OnSetState", {static_cast<int>(state)}); }

 private:
  void Log(const char* op, std::vector<int> a) { _log->push_back({GameLogic::Frame(), _id, op, std::move(a)}); }

  std::vector<Call>* _log;
  int _id = 0;
};

class RecordingFactory final : public IUnitViewFactory {
 public:
  IUnitView* OnCreate(UID) override {
    _views.push_back(std::make_unique<RecordingView>(&calls));
    return _views.back().get();
  }

  // The calls of one unit, optionally only those of one operation.
  std::vector<Call> Of(int id, const std::string& op = "") const {
    std::vector<Call> out;
    for (const Call& c : calls) {
      if (c.id == id && (op.empty() || c.op == op)) out.push_back(c);
    }
    return out;
  }
  // The frames of the unit's calls of one operation whose first argument is
  // first (any first argument when first is -1).
  std::vector<int> Frames(int id, const std::string& op, int first = -1) const {
    std::vector<int> out;
    for (const Call& c : Of(id, op)) {
      if (first == -1 || (!c.a.empty() && c.a[0] == first)) out.push_back(c.frame);
    }
    return out;
  }
  std::vector<int> States(int id) const {
    std::vector<int> out;
    for (const Call& c : Of(id, "OnSetState")) out.push_back(c.a[0]);
    return out;
  }

  std::vector<Call> calls;

 private:
  std::vector<std::unique_ptr<RecordingView>> _views;
};

// A record with plain defaults: a 40-wide body that walks 10 per frame,
// turns 10 degrees per frame, fires one exact shot every 10 frames up to 1000
// away, and is destroyed as soon as it dies.
Props MakeProps(UID uid);

// One record for every kind the tests create: fighting kinds of every class
// and the projectile and shell kinds they fire.
std::vector<Props> StandardTable();
Props& Find(std::vector<Props>& table, UID uid);
// Loads the table through the balance file format (pack, then LoadData).
void LoadTable(const std::vector<Props>& table);

inline int StateOf(STATE s) { return static_cast<int>(s); }

// The n-th value the random cycle returns after Init(seed).
inline int RandAfter(int seed, int n) { return d2::Rand::_values[(seed % 1000 + n) % 1000]; }

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override { table = StandardTable(); }
  void TearDown() override { GameLogic::Init(nullptr, 0); }

  // Loads the (possibly edited) table and starts a new match.
  // Unit ids start again at 1, so the calls of the last match are dropped.
  void StartMatch(int seed = 0) {
    LoadTable(table);
    views.calls.clear();
    GameLogic::Init(&views, seed);
  }
  BaseUnit* Spawn(UID uid, SIDE side, int x, int y) {
    BaseUnit* unit = GameLogic::CreateUnit(uid, side, Stat::Get(uid), d2::Vector(x, y));
    EXPECT_NE(unit, nullptr) << ToString(uid);
    return unit;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) GameLogic::Update();
  }
  void RunUntilFrame(int frame) {
    while (GameLogic::Frame() < frame) GameLogic::Update();
  }

  std::vector<Props> table;
  RecordingFactory views;
};

}  // namespace game::testing
