// The script language of `battlesim --script`: the parser's good and bad
// lines, and the steps played against a small scene on the headless backend.
#include "script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/scenes/widgets.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "platform/headless/headless.h"
#include "script_runner.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::Key;

Script ParseOk(const std::string& text) {
  Script script;
  std::string error;
  EXPECT_TRUE(ParseScript(text, "t.script", script, error)) << text << ": " << error;
  return script;
}

TEST(ScriptParser, ReadsEveryStep) {
  struct Row {
    const char* line;
    StepKind kind;
    const char* text;
    std::vector<float> numbers;
    double seconds;
    int count;
  };
  const Row rows[] = {
      {"press Next level", StepKind::Press, "Next level", {}, 0, 0},
      {"press   \"  spaced  \"  ", StepKind::Press, "  spaced  ", {}, 0, 0},
      {"press Popup/Buttons/Next", StepKind::Press, "Popup/Buttons/Next", {}, 0, 0},
      {"press 캠페인", StepKind::Press, "캠페인", {}, 0, 0},
      {"tap 10 20.5", StepKind::Tap, "", {10, 20.5f}, 0, 0},
      {"\ttap 0 0\r", StepKind::Tap, "", {0, 0}, 0, 0},
      {"drag 1 2 3 4", StepKind::Drag, "", {1, 2, 3, 4}, 0, 0},
      {"wheel -3", StepKind::Wheel, "", {}, 0, -3},
      {"wheel 2 100 50", StepKind::Wheel, "", {100, 50}, 0, 2},
      {"type 42", StepKind::Type, "42", {}, 0, 0},
      {"wait 1.5", StepKind::Wait, "", {}, 1.5, 0},
      {"wait 0", StepKind::Wait, "", {}, 0, 0},
      {"until Start ! 10", StepKind::Until, "Start !", {}, 10, 0},
      {"until \"7 \" .5", StepKind::Until, "7 ", {}, 0.5, 0},
      {"expect Level: 1", StepKind::Expect, "Level: 1", {}, 0, 0},
      {"expect-not 胜利", StepKind::ExpectNot, "胜利", {}, 0, 0},
      {"shot out/a b.png", StepKind::Shot, "out/a b.png", {}, 0, 0},
  };
  for (const Row& row : rows) {
    const Script script = ParseOk(row.line);
    ASSERT_EQ(script.steps.size(), 1u) << row.line;
    const ScriptStep& s = script.steps[0];
    EXPECT_EQ(s.kind, row.kind) << row.line;
    EXPECT_EQ(s.text, row.text) << row.line;
    EXPECT_EQ(s.line, 1);
    for (std::size_t i = 0; i < row.numbers.size(); ++i) EXPECT_FLOAT_EQ(s.numbers[i], row.numbers[i]) << row.line;
    EXPECT_DOUBLE_EQ(s.seconds, row.seconds) << row.line;
    if (row.kind == StepKind::Wheel) {
      EXPECT_EQ(s.count, row.count) << row.line;
      EXPECT_EQ(s.hasPoint, !row.numbers.empty()) << row.line;
    }
  }
}

TEST(ScriptParser, ReadsKeysAndCombinations) {
  struct Row {
    const char* name;
    Key key;
    std::vector<Key> modifiers;
  };
  const Row rows[] = {
      {"Escape", Key::Escape, {}},       {"esc", Key::Escape, {}},          {"Enter", Key::Return, {}},
      {"F1", Key::F1, {}},               {"f12", Key::F12, {}},             {"a", Key::A, {}},
      {"Z", Key::Z, {}},                 {"4", Key::Num4, {}},              {"+", Key::Plus, {}},
      {"-", Key::Minus, {}},             {"PageDown", Key::PageDown, {}},   {"space", Key::Space, {}},
      {"Ctrl+Z", Key::Z, {Key::LeftControl}},
      {"Ctrl+Shift+Tab", Key::Tab, {Key::LeftControl, Key::LeftShift}},
      {"Shift++", Key::Plus, {Key::LeftShift}},
  };
  for (const Row& row : rows) {
    const Script script = ParseOk(std::string("key ") + row.name);
    ASSERT_EQ(script.steps.size(), 1u) << row.name;
    EXPECT_EQ(script.steps[0].key, row.key) << row.name;
    EXPECT_EQ(script.steps[0].modifiers, row.modifiers) << row.name;
  }
}

TEST(ScriptParser, SkipsCommentsAndBlankLinesAndCountsLines) {
  const Script script = ParseOk("\xEF\xBB\xBF# a flow\r\n\r\n  # indented comment\nwait 1\n\n   \npress Home\n");
  ASSERT_EQ(script.steps.size(), 2u);
  EXPECT_EQ(script.steps[0].line, 4);
  EXPECT_EQ(script.steps[1].line, 7);
  EXPECT_TRUE(ParseOk("").steps.empty());
  EXPECT_TRUE(ParseOk("# only\n\n").steps.empty());
}

TEST(ScriptParser, MatchesRepeatBlocks) {
  const Script script = ParseOk("repeat 3\n  wait 1\n  repeat 2\n    key Space\n  end\nend\n");
  ASSERT_EQ(script.steps.size(), 6u);
  EXPECT_EQ(script.steps[0].count, 3);
  EXPECT_EQ(script.steps[0].match, 5);
  EXPECT_EQ(script.steps[5].match, 0);
  EXPECT_EQ(script.steps[2].match, 4);
  EXPECT_EQ(script.steps[4].match, 2);
}

TEST(ScriptParser, RefusesBadLinesNamingFileAndLine) {
  struct Row {
    std::string text;
    const char* error;
  };
  const Row rows[] = {
      {"wait 1\nfly away", "t.script:2: unknown step 'fly' (the steps: press, tap, drag, wheel, key, type, wait, "
                           "until, expect, expect-not, shot, repeat, end)"},
      {"Press Home", "t.script:1: unknown step 'Press' (the steps: press, tap, drag, wheel, key, type, wait, until, "
                     "expect, expect-not, shot, repeat, end)"},
      {"press", "t.script:1: press needs a text"},
      {"press \"\"", "t.script:1: press needs a text"},
      {"expect", "t.script:1: expect needs a text"},
      {"expect-not   ", "t.script:1: expect-not needs a text"},
      {"shot", "t.script:1: shot needs a file name"},
      {"tap 10", "t.script:1: tap needs X Y (window pixels from the top left)"},
      {"tap 1 2 3", "t.script:1: tap needs X Y (window pixels from the top left)"},
      {"tap -1 5", "t.script:1: tap needs window pixels from 0 to 16384, not '-1'"},
      {"tap 1e3 5", "t.script:1: tap needs window pixels from 0 to 16384, not '1e3'"},
      {"tap 5 nan", "t.script:1: tap needs window pixels from 0 to 16384, not 'nan'"},
      {"tap 5 20000", "t.script:1: tap needs window pixels from 0 to 16384, not '20000'"},
      {"drag 1 2 3", "t.script:1: drag needs X1 Y1 X2 Y2 (window pixels from the top left)"},
      {"wheel", "t.script:1: wheel needs N, or N X Y"},
      {"wheel 1 2", "t.script:1: wheel needs N, or N X Y"},
      {"wheel 0", "t.script:1: wheel needs a whole number of notches from -100 to 100 other than 0, not '0'"},
      {"wheel 1.5", "t.script:1: wheel needs a whole number of notches from -100 to 100 other than 0, not '1.5'"},
      {"wheel 101", "t.script:1: wheel needs a whole number of notches from -100 to 100 other than 0, not '101'"},
      {"key", "t.script:1: key needs one key name, such as Escape, F1 or Ctrl+Z"},
      {"key Ctrl Z", "t.script:1: key needs one key name, such as Escape, F1 or Ctrl+Z"},
      {"key Hyper+A", "t.script:1: key: unknown modifier 'Hyper' (Ctrl or Shift)"},
      {"key F13", "t.script:1: key: unknown key 'F13' (letters, digits, F1 to F12, Escape, Return, Tab, Space, "
                  "Backspace, Delete, Home, End, arrows Left Right Up Down, PageUp, PageDown, Plus, Minus)"},
      {"wait", "t.script:1: wait needs SECONDS"},
      {"wait soon", "t.script:1: wait needs seconds from 0 to 86400, not 'soon'"},
      {"wait -1", "t.script:1: wait needs seconds from 0 to 86400, not '-1'"},
      {"wait 100000", "t.script:1: wait needs seconds from 0 to 86400, not '100000'"},
      {"wait 1 2", "t.script:1: wait needs SECONDS"},
      {"until 10", "t.script:1: until needs TEXT SECONDS"},
      {"until Victory", "t.script:1: until needs TEXT SECONDS"},
      {"until Victory soon", "t.script:1: until needs seconds from 0 to 86400, not 'soon'"},
      {"repeat", "t.script:1: repeat needs a whole number of rounds from 1 to 1000000"},
      {"repeat 0\nend", "t.script:1: repeat needs a whole number of rounds from 1 to 1000000"},
      {"repeat 2.5\nend", "t.script:1: repeat needs a whole number of rounds from 1 to 1000000"},
      {"wait 1\nend", "t.script:2: end without a repeat"},
      {"end now", "t.script:1: end takes nothing after it"},
      {"# one\nrepeat 2\n  repeat 3\n  end\n", "t.script:2: repeat without an end"},
      {std::string("wait 1\nwait 2\npress A\0B", 23), "t.script:3: not a script: binary data (a NUL byte or bytes that are not UTF-8)"},
      {"wait 1\n\xff\xfe", "t.script:2: not a script: binary data (a NUL byte or bytes that are not UTF-8)"},
      {"press \xe2\x82", "t.script:1: not a script: binary data (a NUL byte or bytes that are not UTF-8)"},
      {"press \xc0\xaf", "t.script:1: not a script: binary data (a NUL byte or bytes that are not UTF-8)"},
      {"press \xed\xa0\x80", "t.script:1: not a script: binary data (a NUL byte or bytes that are not UTF-8)"},
  };
  for (const Row& row : rows) {
    Script script;
    script.steps.resize(3);
    std::string error;
    EXPECT_FALSE(ParseScript(row.text, "t.script", script, error)) << row.text;
    EXPECT_EQ(error, row.error);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(script.steps.empty()) << "a script that does not parse holds no steps";
  }
}

class ScriptFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bs_script_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

TEST_F(ScriptFileTest, MissingUnreadableAndBinaryFilesAreOneLineErrors) {
  Script script;
  std::string error;
  const std::string missing = (dir_ / "none.script").string();
  EXPECT_FALSE(LoadScript(missing, script, error));
  EXPECT_EQ(error, "cannot read script '" + missing + "': no such file");
  EXPECT_FALSE(LoadScript(dir_.string(), script, error));
  EXPECT_EQ(error, "cannot read script '" + dir_.string() + "': not a regular file");
  const std::string png = Write("shot.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  EXPECT_FALSE(LoadScript(png, script, error));
  EXPECT_EQ(error, png + ":1: not a script: binary data (a NUL byte or bytes that are not UTF-8)");
  const std::string big = Write("big.script", std::string(kMaxScriptBytes + 1, '#'));
  EXPECT_FALSE(LoadScript(big, script, error));
  EXPECT_EQ(error, "cannot read script '" + big + "': larger than 1 MiB");
  const std::string good = Write("good.script", "# fine\nwait 1\n");
  ASSERT_TRUE(LoadScript(good, script, error)) << error;
  EXPECT_EQ(script.file, good);
  ASSERT_EQ(script.steps.size(), 1u);
  EXPECT_EQ(script.steps[0].line, 2);
}

// A small screen on the headless backend: a button "Go" (label "Press me")
// that counts presses into the text "Count", a text that appears after a
// while, and a popup with a full-screen blocker that can be put over it all.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 360;

  ScriptRunnerTest() : platform_(kWidth, kHeight, kScriptFrameSeconds), engine_(Config()) {
    platform_.Attach(engine_);
    engine::SceneManager::AddScene("Screen", [this](engine::Scene&) { Build(); });
    engine::SceneManager::LoadScene("Screen");
  }

  static engine::EngineConfig Config() {
    engine::EngineConfig config;
    config.settingsPath = ":memory:";
    return config;
  }

  void Build() {
    engine::GameObject* canvas = content::MakeCanvas("Canvas", engine::Color(0.1f, 0.1f, 0.1f, 1));
    count_ = content::MakeText(*canvas, "Count", "0", content::kTop, {300, 60}, {0, -20}, 30);
    content::MakeButton(*canvas, "Go", "Press me", content::kCenter, {300, 100}, {0, 0}, canvas, [this] {
      ++presses_;
      count_->text = std::to_string(presses_);
    });
    late_ = content::MakeText(*canvas, "Late", "Here at last", content::kBottom, {400, 60}, {0, 20}, 30);
    late_->gameObject().SetActive(false);
    // Off the right edge of the window: not on screen.
    content::MakeText(*canvas, "Away", "Far away", content::kCenter, {200, 40}, {2000, 0}, 20);
    // A faded text is not seen.
    content::MakeText(*canvas, "Ghost", "Ghost", content::kBottomLeft, {200, 40}, {120, 40}, 20)->color.a = 0;
    // A card: its caption beside its button, not on it.
    engine::GameObject* card = content::MakeRect(*canvas, "Card", content::kBottomRight, {200, 200}, {-20, 20});
    content::MakeButton(*card, "Button", "", content::kTop, {200, 150}, {0, 0}, canvas, [this] { ++cardPresses_; });
    content::MakeText(*card, "Name", "Sniper", content::kBottom, {200, 40}, {0, 0}, 20);

    popup_ = content::MakeCanvas("PopupCanvas", engine::Color(0, 0, 0, 0.6f));
    popup_->GetComponent<engine::Canvas>()->sortingOrder = 10;
    // A blocker, as the popup opener puts behind a popup.
    popup_->transform().Find("Background")->gameObject().GetComponent<engine::Image>()->raycastTarget = true;
    content::MakeButton(*popup_, "Close", "Close", content::kBottom, {200, 60}, {0, 100}, popup_,
                        [this] { popup_->SetActive(false); });
    popup_->SetActive(false);
  }

  int Run(const std::string& text, bool withShot = false) {
    std::string error;
    if (!ParseScript(text, "s.script", script_, error)) {
      ADD_FAILURE() << error;
      return -1;
    }
    ScriptHooks hooks;
    hooks.frame = [this](double seconds) {
      EXPECT_DOUBLE_EQ(seconds, kScriptFrameSeconds);
      platform_.Frame();
      if (++frames_ == showLateAt_) late_->gameObject().SetActive(true);
    };
    hooks.quit = [this] { return engine_.quitRequested(); };
    if (withShot) {
      hooks.shot = [this](const std::string& path, std::string&) {
        shots_.push_back(path);
        platform_.Frame();
        return true;
      };
    }
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ScriptRunner runner(script_, hooks, out, err);
    const int code = runner.Run();
    out_ = Read(out);
    err_ = Read(err);
    return code;
  }

  static std::string Read(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
  }

  platform::HeadlessPlatform platform_;
  engine::Engine engine_;
  Script script_;
  engine::Text* count_ = nullptr;
  engine::Text* late_ = nullptr;
  engine::GameObject* popup_ = nullptr;
  int presses_ = 0;
  int cardPresses_ = 0;
  int frames_ = 0;
  int showLateAt_ = -1;
  std::vector<std::string> shots_;
  std::string out_, err_;
};

TEST_F(ScriptRunnerTest, PressesByLabelNameAndPathAndChecksTheScreen) {
  EXPECT_EQ(Run("expect 0\n"
                "press Press me\n"
                "expect 1\n"
                "press Go\n"
                "press Canvas/Go\n"
                "expect 3\n"
                "expect-not 0\n"
                "expect Go\n"
                "press Sniper\n"),
            0)
      << err_;
  EXPECT_EQ(presses_, 3);
  EXPECT_EQ(cardPresses_, 1) << "a caption beside its card's button presses the button";
  EXPECT_NE(out_.find("script s.script passed (9 steps"), std::string::npos) << out_;
}

TEST_F(ScriptRunnerTest, TextsOffScreenTransparentOrUnderAPopupAreNotSeen) {
  EXPECT_EQ(Run("expect-not Far away\nexpect-not Ghost\nexpect-not Here at last\n"), 0) << err_;
  popup_->SetActive(true);
  EXPECT_EQ(Run("expect Close\nexpect-not Press me\nexpect-not Go\n"), 0) << err_;
  // The button under the popup's blocker cannot be pressed.
  EXPECT_EQ(Run("press Go\n"), 1);
  EXPECT_NE(err_.find("s.script:1: press \"Go\": no widget on screen is named or labelled so"), std::string::npos)
      << err_;
  EXPECT_EQ(presses_, 0);
  EXPECT_EQ(Run("press Close\nexpect Press me\npress Go\n"), 0) << err_;
  EXPECT_EQ(presses_, 1);
}

TEST_F(ScriptRunnerTest, UntilWaitsOnTheGameClockAndFailsWithTheScreen) {
  showLateAt_ = 45;  // 1.5 s of game time
  EXPECT_EQ(Run("until Here at last 2\nexpect Here at last\n"), 0) << err_;
  // One frame before the steps, frames until the text showed, one after.
  EXPECT_EQ(frames_, 46);
  late_->gameObject().SetActive(false);
  frames_ = 0;
  showLateAt_ = 100;
  EXPECT_EQ(Run("# waits 1 s, then gives up\n\nuntil Here at last 1\nwait 100\n"), 1);
  EXPECT_EQ(frames_, 31) << "one first frame and 30 frames of 1/30 s";
  EXPECT_NE(err_.find("battlesim: s.script:3: until \"Here at last\": not on screen within 1 s\n"), std::string::npos)
      << err_;
  EXPECT_NE(err_.find("on screen (scene Screen"), std::string::npos) << err_;
  EXPECT_NE(err_.find("\n  \"0\"\n"), std::string::npos) << err_;
  EXPECT_NE(err_.find("\n  \"Press me\"\n"), std::string::npos) << err_;
  EXPECT_EQ(err_.find("Far away"), std::string::npos) << err_;
  EXPECT_NE(err_.find("widgets that take a press: Go, Button"), std::string::npos) << err_;
}

TEST_F(ScriptRunnerTest, FailedChecksNameTheirLine) {
  EXPECT_EQ(Run("expect 0\nexpect 5\n"), 1);
  EXPECT_NE(err_.find("s.script:2: expect \"5\": not on screen"), std::string::npos) << err_;
  EXPECT_EQ(Run("wait 0.1\n\nexpect-not Press me\n"), 1);
  EXPECT_NE(err_.find("s.script:3: expect-not \"Press me\": it is on screen"), std::string::npos) << err_;
  EXPECT_EQ(Run("press Nothing here\n"), 1);
  EXPECT_NE(err_.find("s.script:1: press \"Nothing here\": no widget"), std::string::npos) << err_;
  EXPECT_EQ(Run("tap 640 10\n"), 1);
  EXPECT_NE(err_.find("s.script:1: the point 640 10 lies outside the 640x360 window"), std::string::npos) << err_;
}

TEST_F(ScriptRunnerTest, TapsLandWhereTheScreenshotShowsThem) {
  // The button fills 300x100 canvas units at the centre; the canvas scales
  // 1280x720 to 640x360, so the button spans x 245..395, y 155..205 from the top.
  EXPECT_EQ(Run("tap 250 160\ntap 390 200\ntap 240 180\ntap 320 150\n"), 0) << err_;
  EXPECT_EQ(presses_, 2);
}

TEST_F(ScriptRunnerTest, RepeatPlaysItsBlockAndFailuresNameTheRound) {
  EXPECT_EQ(Run("repeat 3\n  press Go\n  repeat 2\n    press Go\n  end\nend\nexpect 9\n"), 0) << err_;
  EXPECT_EQ(presses_, 9);
  EXPECT_EQ(Run("repeat 5\n  press Go\n  expect-not 12\nend\n"), 1);
  EXPECT_EQ(presses_, 12);
  EXPECT_NE(err_.find("s.script:3 (round 3 of 5 of the repeat on line 1): expect-not \"12\": it is on screen"),
            std::string::npos)
      << err_;
}

TEST_F(ScriptRunnerTest, KeysDragsAndWheelsReachTheInput) {
  struct Seen {
    bool escape = false, ctrlZ = false, moved = false;
    float wheel = 0;
    std::string typed;
    glm::vec2 lastTouch{-1};
  } seen;
  std::string error;
  ASSERT_TRUE(ParseScript("key Escape\nkey Ctrl+Z\ndrag 100 100 300 200\nwheel -2 50 60\ntype 7\n", "k.script",
                          script_, error));
  ScriptHooks hooks;
  hooks.frame = [&](double) {
    platform_.Frame();
    seen.escape = seen.escape || engine::Input::GetKeyDown(Key::Escape);
    seen.ctrlZ = seen.ctrlZ || (engine::Input::GetKeyDown(Key::Z) && engine::Input::GetKey(Key::LeftControl));
    for (const engine::Touch& t : engine::Input::touches()) {
      if (t.phase == engine::TouchPhase::Moved) seen.moved = true;
      seen.lastTouch = t.position;
    }
    seen.wheel += engine::Input::mouseScrollDelta().y;
    seen.typed += engine::Input::inputString();
  };
  hooks.quit = [] { return false; };
  std::FILE* sink = std::tmpfile();
  EXPECT_EQ(ScriptRunner(script_, hooks, sink, sink).Run(), 0);
  std::fclose(sink);
  EXPECT_TRUE(seen.escape);
  EXPECT_TRUE(seen.ctrlZ);
  EXPECT_TRUE(seen.moved);
  EXPECT_FLOAT_EQ(seen.lastTouch.x, 300);
  EXPECT_FLOAT_EQ(seen.lastTouch.y, kHeight - 200);
  EXPECT_FLOAT_EQ(seen.wheel, -2);
  EXPECT_EQ(seen.typed, "7");
  EXPECT_FLOAT_EQ(engine::Input::mousePosition().x, 50);
  EXPECT_FLOAT_EQ(engine::Input::mousePosition().y, kHeight - 60);
}

TEST_F(ScriptRunnerTest, ShotsGoToTheWindowOrAreSkippedWithoutOne) {
  EXPECT_EQ(Run("shot a.png\nwait 0.1\nshot b.png\n", true), 0) << err_;
  EXPECT_EQ(shots_, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(Run("shot c.png\n"), 0) << err_;
  EXPECT_NE(out_.find("s.script:1: shot c.png skipped: nothing is drawn without a window"), std::string::npos) << out_;
  EXPECT_EQ(shots_.size(), 2u);
}

TEST_F(ScriptRunnerTest, AGameThatQuitsEndsTheScriptAsAFailure) {
  ASSERT_TRUE(ParseScript("wait 1\npress Go\n", "q.script", script_, err_));
  ScriptHooks hooks;
  int frames = 0;
  hooks.frame = [&](double) {
    platform_.Frame();
    ++frames;
  };
  hooks.quit = [&] { return frames >= 5; };
  std::FILE* err = std::tmpfile();
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(ScriptRunner(script_, hooks, out, err).Run(), 1);
  EXPECT_EQ(frames, 5);
  const std::string message = Read(err);
  std::fclose(out);
  EXPECT_NE(message.find("q.script:2: the game quit before this step (press)"), std::string::npos) << message;
  EXPECT_EQ(presses_, 0);
}

TEST(ScriptText, MatchesWholeTextsOrOneOfTheirLines) {
  EXPECT_TRUE(TextMatches("Next level", "Next level"));
  EXPECT_TRUE(TextMatches("  Sniper ", "Sniper"));
  EXPECT_TRUE(TextMatches("6 units\n6 x Rifleman", "6 x Rifleman"));
  EXPECT_TRUE(TextMatches("6 units\r\n6 x Rifleman", "6 units"));
  EXPECT_FALSE(TextMatches("Next level", "Next"));
  EXPECT_FALSE(TextMatches("12", "1"));
  EXPECT_FALSE(TextMatches("", ""));
  EXPECT_FALSE(TextMatches("   ", " "));
}

}  // namespace
}  // namespace app
