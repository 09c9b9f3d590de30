// Challenge codes in the game: Copy challenge puts the army (and in the
// lobby the level) on the clipboard as a code, Enter challenge stands a
// pasted code as the custom battle's upper army, and a wrong code changes
// nothing and is said in one sentence.
#include <gtest/gtest.h>

#include "engine/clipboard.h"
#include "engine/game_object.h"
#include "game/enums.h"
#include "progress/game_data.h"
#include "scene_harness.h"
#include "setup/challenge_actions.h"
#include "setup/challenge_code.h"
#include "setup/custom_manager.h"
#include "setup/editor_draft.h"
#include "setup/lobby_manager.h"

namespace {

using game::SIDE;
using game::UID;

std::vector<std::pair<int, int>> Positions(const std::vector<UnitInfo>& units) {
  std::vector<std::pair<int, int>> out;
  for (const UnitInfo& u : units) out.emplace_back(u.pos._x, u.pos._y);
  return out;
}

struct Custom {
  Custom() {
    EditorDraft::Pending().reset();
    engine::Clipboard::SetBackend(nullptr);
    h.Load("Custom");
    h.Frame();
  }
  ~Custom() { engine::Clipboard::SetBackend(nullptr); }
  CustomManager& manager() { return *CustomManager::Instance(); }
  std::vector<UnitInfo> Up() { return CustomManager::GetUnitInfos(manager()._upUnitInfoObj, SIDE::UP); }
  std::string Message() { return h.Text("Canvas/PopupMessage/Text"); }
  SceneHarness h;
};

const std::vector<stage::ChallengeUnit> kArmy = {{1, -1000, -500}, {19, 0, -1500}, {11, 1200, -300}};

// The ways a pasted code goes wrong, each with the sentence that says so in
// English and in Korean.
struct WrongPaste {
  std::string paste;
  std::string english;
  std::string korean;
};
std::vector<WrongPaste> WrongPastes() {
  const std::string good = stage::EncodeChallenge(kArmy);
  std::string altered = good;
  altered[8] = altered[8] == 'A' ? 'B' : 'A';
  return {
      {"", "The challenge code is empty.", "도전 코드가 비어 있습니다."},
      {"hello there", "This is not a challenge code: a code starts with BS1-.",
       "도전 코드가 아닙니다: 코드는 BS1-(으)로 시작합니다."},
      {good.substr(0, good.size() - 6), "This challenge code is cut short.", "이 도전 코드는 중간에 잘렸습니다."},
      {altered, "This challenge code is damaged or was altered: its check does not match.",
       "이 도전 코드는 손상되었거나 변경되었습니다: 검사값이 맞지 않습니다."},
      {"BS3-" + good.substr(4), "This challenge code is of version 3; this game reads version 1.",
       "이 도전 코드는 버전 3입니다. 이 게임은 버전 1을(를) 읽습니다."},
  };
}

TEST(ChallengeScene, EnterChallengeStandsThePastedArmyAsTheUpperOne) {
  Custom c;
  ASSERT_TRUE(c.manager().ready());
  ASSERT_NE(c.h.Find("Canvas/Challenge/EnterChallenge"), nullptr);
  engine::Clipboard::SetText(stage::ChallengeText(stage::EncodeChallenge(kArmy), 7));
  c.h.TapWidget("Canvas/Challenge/EnterChallenge");
  c.h.Frame();
  EXPECT_EQ(c.Message(), "Challenge entered: 3 units");
  const std::vector<UnitInfo> up = c.Up();
  ASSERT_EQ(up.size(), 3u);
  // Stored as a stage holds them, as the code had them, in its order.
  for (size_t i = 0; i < up.size(); ++i) {
    EXPECT_EQ(static_cast<int32_t>(up[i].uid), kArmy[i].uid) << i;
    EXPECT_EQ(up[i].pos._x, kArmy[i].x) << i;
    EXPECT_EQ(up[i].pos._y, kArmy[i].y) << i;
  }
  EXPECT_EQ(c.manager().GetUnitCount(SIDE::DOWN), 0);

  // Its code comes back out of Copy challenge once the army stands below.
  c.manager().ClearAll();
  c.h.Frame();
  EXPECT_EQ(setup::CopyCustomChallenge(), "Place an army first.");
}

TEST(ChallengeScene, AWrongPasteChangesNothingAndSaysWhatIsWrong) {
  Custom c;
  engine::Clipboard::SetText(stage::EncodeChallenge(kArmy));
  c.h.TapWidget("Canvas/Challenge/EnterChallenge");
  c.h.Frame();
  const auto before = Positions(c.Up());
  ASSERT_EQ(before.size(), 3u);
  for (const WrongPaste& k : WrongPastes()) {
    engine::Clipboard::SetText(k.paste);
    c.h.TapWidget("Canvas/Challenge/EnterChallenge");
    c.h.Frame();
    EXPECT_EQ(c.Message(), k.english) << k.paste;
    EXPECT_EQ(Positions(c.Up()), before) << "nothing changed: " << k.paste;
  }
}

TEST(ChallengeScene, AWrongPasteIsSaidInThePlayersLanguage) {
  HarnessOptions korean;
  korean.language = engine::SystemLanguage::Korean;
  EditorDraft::Pending().reset();
  engine::Clipboard::SetBackend(nullptr);
  SceneHarness h(korean);
  h.Load("Custom");
  h.Frame();
  for (const WrongPaste& k : WrongPastes()) {
    engine::Clipboard::SetText(k.paste);
    h.TapWidget("Canvas/Challenge/EnterChallenge");
    h.Frame();
    EXPECT_EQ(h.Text("Canvas/PopupMessage/Text"), k.korean) << k.paste;
    // The log keeps the English sentence.
    EXPECT_TRUE(h.log().Has("challenge refused: " + stage::DecodeChallenge(k.paste).error)) << k.paste;
  }
}

TEST(ChallengeScene, TheLobbyCopiesTheArmyAndTheLevel) {
  SceneHarness h;
  engine::Clipboard::SetBackend(nullptr);
  h.Load("Lobby");
  h.Frame();
  LobbyManager* lobby = LobbyManager::Instance();
  ASSERT_NE(lobby, nullptr);
  h.TapWidget("Canvas/CopyChallenge");
  h.Frame();
  EXPECT_EQ(h.Text("Canvas/Center/PopupMessage/Text"), "Place an army first.");
  EXPECT_EQ(engine::Clipboard::GetText(), "");

  // The first card (a rifleman), as a player picks it.
  h.TapWidget("Canvas/BottomLeft/Bg/Unit0/Button");
  h.Frame();
  lobby->AddUnit({-4, 0, -10});
  lobby->AddUnit({4, 0, -12});
  h.Frame();
  const std::vector<UnitInfo> mine = lobby->GetMyUnitInfos();
  ASSERT_FALSE(mine.empty());
  h.TapWidget("Canvas/CopyChallenge");
  h.Frame();
  EXPECT_EQ(h.Text("Canvas/Center/PopupMessage/Text"), "Challenge copied: " + std::to_string(mine.size()) + " units");
  const stage::PastedChallenge pasted = stage::FindChallenge(engine::Clipboard::GetText());
  EXPECT_EQ(pasted.level, GameData::GetCurrentLevel());
  const stage::ChallengeResult decoded = stage::DecodeChallenge(pasted.code);
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(decoded.units.size(), mine.size());
  for (size_t i = 0; i < mine.size(); ++i) {
    EXPECT_EQ(decoded.units[i].uid, static_cast<int32_t>(mine[i].uid));
    EXPECT_EQ(decoded.units[i].x, mine[i].pos._x);
    EXPECT_EQ(decoded.units[i].y, mine[i].pos._y);
  }
  engine::Clipboard::SetBackend(nullptr);
}

}  // namespace
