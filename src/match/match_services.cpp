#include "match/match_services.h"

namespace {

class NullBattleScreen final : public IBattleScreen {
 public:
  void SetNation(game::NATION, game::NATION) override {}
  void SetScore(int32_t, int32_t) override {}
  void ShowMessage(const std::string&) override {}
  void HideMessage() override {}
  void End(const std::string&) override {}
};

class NullResultPopup final : public IResultPopup {
 public:
  void OpenPopup() override {}
};

class NullProgressStore final : public IProgressStore {
 public:
  int32_t GetCurrentLevel() override { return 1; }
  int32_t GetLastLevel() override { return 1; }
  void SetLastLevel(int32_t) override {}
};

class NullSoundManager final : public ISoundManager {
 public:
  void Init() override {}
  void Update() override {}
  void Finish() override {}
};

// Stateless, so one instance serves every thread.
NullBattleScreen nullScreen;
NullResultPopup nullPopup;
NullProgressStore nullProgress;
NullSoundManager nullSound;

}  // namespace

MatchServices MatchServices::Resolved() const {
  MatchServices s;
  s.screen = screen ? screen : &nullScreen;
  s.popup = popup ? popup : &nullPopup;
  s.progress = progress ? progress : &nullProgress;
  s.sound = sound ? sound : &nullSound;
  s.timeSteps = timeSteps;
  return s;
}
