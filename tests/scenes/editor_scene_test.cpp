// The stage editor run headless, on an asset root of its own so that saves
// never touch the shipped stages: snapping, placing and removing by taps
// and clicks, scrolling and zooming, card pages, nation changes, undo, save
// and load round trips, refused stage numbers, and the play test that hands
// the army to a custom match.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "match/match_info.h"
#include "scene_harness.h"
#include "setup/custom_manager.h"
#include "progress/game_data.h"
#include "setup/custom_ui.h"
#include "setup/deployment_view.h"
#include "setup/editor_draft.h"
#include "setup/lobby_manager.h"
#include "setup/stage_file.h"
#include "setup/test_lobby_camera.h"
#include "setup/test_lobby_manager.h"
#include "setup/test_lobby_ui.h"
#include "setup/user_stages.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, which the size and parse checks of saved stages
// rely on. A file that cannot be opened yields an empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An asset root with the frozen balance table and the language table only.
class EditorAssets {
 public:
  EditorAssets() {
    dir.Write("Data/balance.bytes", ReadAll(fs::path(BS_FROZEN_ASSET_DIR) / "Data/balance.bytes"));
    dir.Write("Data/lang.txt", ReadAll(fs::path(BS_FROZEN_ASSET_DIR) / "Data/lang.txt"));
  }
  fs::path Stage(int no) const { return dir.path() / "Data/Stage" / (std::to_string(no) + ".bytes"); }
  size_t StageFiles() const {
    std::error_code ec;
    if (!fs::exists(dir.path() / "Data/Stage", ec)) return 0;
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path() / "Data/Stage")) ++n;
    return n;
  }
  TempDir dir;
};

// Harness options that point the asset root at the temporary folder; the path is copied in as
// text.
HarnessOptions On(const EditorAssets& assets) {
  HarnessOptions options;
  options.assetRoot = assets.dir.str();
  return options;
}

class Editor {
 public:
  explicit Editor(HarnessOptions options) : h(options) {
    EditorDraft::Pending().reset();  // a play test of an earlier test would come back
    h.Load("Editor");
    h.Frame();
  }
  TestLobbyManager& manager() { return *TestLobbyManager::Instance(); }
  TestLobbyUI& ui() { return *TestLobbyUI::Instance(); }
  glm::vec2 ScreenOf(const glm::vec3& world) { return glm::vec2(engine::Camera::main()->WorldToScreenPoint(world)); }
  void TapField(const glm::vec3& world) {
    h.Tap(ScreenOf(world));
    h.Frames(2);
  }
  void Mouse(engine::PlatformEvent::Type type, const glm::vec2& at, engine::MouseButton button) {
    engine::PlatformEvent e;
    e.type = type;
    e.button = button;
    e.position = at;
    engine::Input::QueueEvent(e);
    h.Frame();
  }
  void Keys(std::initializer_list<engine::Key> keys) { h.Keys(keys); }
  void SetField(const std::string& name, const std::string& text) {
    h.Find("Canvas/UICanvas/TopCanvas/" + name)->GetComponent<engine::InputField>()->SetText(text);
    h.Frame();
  }
  void Press(const std::string& button) {
    h.TapWidget("Canvas/UICanvas/TopCanvas/Buttons/" + button);
    h.Frame();
  }
  std::string Message() { return h.Text("Canvas/RightCanvas/Text"); }
  void Choose(int slot) {
    h.TapWidget("Canvas/TopCanvas/TestUnit" + std::to_string(slot) + "/Button");
    h.Frame();
  }

  // The player's stage folder of this run: beside the harness's settings.
  fs::path OwnDir() const { return fs::path(h.settingsPath()).parent_path() / "stages"; }
  fs::path Own(int no) const { return OwnDir() / (std::to_string(no) + ".bytes"); }
  size_t OwnFiles() const {
    std::error_code ec;
    if (!fs::exists(OwnDir(), ec)) return 0;
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(OwnDir())) ++n;
    return n;
  }

  SceneHarness h;
};

TEST(EditorScene, StartsOnTheFirstUsPageWithItsCameraFramingTheLowerHalf) {
  EditorAssets assets;
  Editor e(On(assets));
  ASSERT_TRUE(e.manager().ready()) << e.h.log().Dump();
  EXPECT_EQ(e.ui()._currentPage, 0);
  const int count = static_cast<int>(e.ui()._uidList.size());
  EXPECT_EQ(e.ui()._maxPage, count / 7 + (count % 7 > 0 ? 1 : 0));
  EXPECT_EQ(e.ui().Selected(), game::UID::None);
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/Bottom/BgCenter/SalaryCap"), "0");
  // The whole lower half is in view between the strips.
  for (const glm::vec3& corner : {glm::vec3(-26, 0, -40), glm::vec3(26, 0, 0)}) {
    const glm::vec2 s = e.ScreenOf(corner);
    EXPECT_GT(s.x, 0);
    EXPECT_LT(s.x, 1280);
    EXPECT_GT(s.y, 150);
    EXPECT_LT(s.y, 640);
  }
}

TEST(EditorScene, CardPagesWrapAtBothEnds) {
  EditorAssets assets;
  Editor e(On(assets));
  const int count = static_cast<int>(e.ui()._uidList.size());
  const int last = e.ui()._maxPage - 1;
  // With a single page, wrapping could not be told from staying put.
  ASSERT_GE(last, 1);
  e.h.TapWidget("Canvas/Pager/Prev");
  e.h.Frame();
  EXPECT_EQ(e.ui()._currentPage, last);
  EXPECT_EQ(e.h.Text("Canvas/Pager/Page"), std::to_string(last + 1) + " / " + std::to_string(last + 1));
  // Cards left for the last page: with 17 kinds and last = 2 that is 17 - 14 = 3, so slots 0 to 2
  // must exist and 3 to 6 must not.
  const int onLast = count - last * 7;
  for (int no = 0; no < 7; ++no) {
    // Compares two booleans, so the check fails for a missing card as well as for a leftover card
    // of the page before.
    EXPECT_EQ(e.h.Find("Canvas/TopCanvas/TestUnit" + std::to_string(no)) != nullptr, no < onLast) << no;
  }
  e.h.TapWidget("Canvas/Pager/Next");
  e.h.Frame();
  EXPECT_EQ(e.ui()._currentPage, 0);
  e.Keys({engine::Key::PageDown});
  EXPECT_EQ(e.ui()._currentPage, 1);
  // A card on page 1 selects the kind of that page.
  e.Choose(2);
  // Slot 2 on page 1 is entry 1 * 7 + 2 = 9 of the whole list.
  EXPECT_EQ(e.ui().Selected(), e.ui()._uidList[9]);
  EXPECT_EQ(e.h.Find("Canvas/TopCanvas/TestUnit2")->GetComponent<engine::Image>()->color, TestUnitButton::SELECTED_COLOR);
}

TEST(EditorScene, TapsSnapToTheSquareCentreAndATapOnAUnitRemovesIt) {
  EditorAssets assets;
  Editor e(On(assets));
  e.TapField({3.7f, 0, -2.2f});  // nothing chosen yet
  EXPECT_TRUE(e.manager()._unitInfoObjs.empty());
  e.Choose(0);
  struct Row {
    glm::vec3 tap;
    // Squares are one world unit wide and the unit goes to the centre, in hundredths: 3.7 lies in
    // 3 to 4 and gives 350, -2.2 lies in -3 to -2 and gives -250. The row with -0.3 shows that
    // negative values round down, to the square from -1 to 0 with its centre at -50, and not
    // towards zero.
    int x, y;
  } rows[] = {{{3.7f, 0, -2.2f}, 350, -250}, {{-0.3f, 0, -0.3f}, -50, -50}, {{-12.6f, 0, -30.1f}, -1250, -3050}};
  for (const Row& r : rows) {
    e.TapField(r.tap);
    ASSERT_FALSE(e.manager()._unitInfoObjs.empty());
    // New units are appended, so back() is the one just placed.
    EXPECT_EQ(e.manager()._unitInfoObjs.back().pos._x, r.x) << r.tap.x;
    EXPECT_EQ(e.manager()._unitInfoObjs.back().pos._y, r.y) << r.tap.z;
  }
  EXPECT_EQ(e.manager()._unitInfoObjs.size(), 3u);
  // Three units of the first kind at 20 each.
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/Bottom/BgCenter/SalaryCap"), "60");
  // Outside the lower half: nothing.
  e.TapField({3, 0, 5});
  e.TapField({27.5f, 0, -5});
  EXPECT_EQ(e.manager()._unitInfoObjs.size(), 3u);
  // Another kind chosen, a tap in the first unit's square removes it.
  e.Choose(3);
  // The point differs from the first tap but lies in the same square, x 3 to 4 and z -3 to -2. The
  // unit there is removed, and none of the newly chosen kind takes its place.
  e.TapField({3.6f, 0, -2.4f});
  EXPECT_EQ(e.manager()._unitInfoObjs.size(), 2u);
  // The right button removes too, and undo brings it back.
  e.Mouse(engine::PlatformEvent::Type::MouseDown, e.ScreenOf({-0.5f, 0, -0.5f}), engine::MouseButton::Right);
  e.Mouse(engine::PlatformEvent::Type::MouseUp, e.ScreenOf({-0.5f, 0, -0.5f}), engine::MouseButton::Right);
  EXPECT_EQ(e.manager()._unitInfoObjs.size(), 1u);
  // The history is now three placements, then the removal of the first unit and that of the
  // second. Undo runs backwards: the second comes back here, the first with the next step, and
  // only then is the third placement taken back.
  e.Keys({engine::Key::LeftControl, engine::Key::Z});
  EXPECT_EQ(e.manager()._unitInfoObjs.size(), 2u);
  e.Press("Undo");  // the first unit comes back where it stood
  ASSERT_EQ(e.manager()._unitInfoObjs.size(), 3u);
  // The restored unit is at index 0 again and not at the end, so undo keeps the order of the army,
  // which is also the order it is saved in.
  EXPECT_EQ(e.manager()._unitInfoObjs[0].pos._x, 350);
  e.Press("Undo");  // the third placement goes
  EXPECT_EQ(e.manager()._unitInfoObjs.size(), 2u);
}

TEST(EditorScene, ADragScrollsAndPlacesNothing) {
  EditorAssets assets;
  Editor e(On(assets));
  e.Choose(0);
  // Zoomed in, so that there is room to pan.
  e.Keys({engine::Key::Plus});
  e.Keys({engine::Key::Plus});
  const glm::vec3 before = engine::Camera::main()->transform().position();
  const glm::vec2 from = e.ScreenOf({0, 0, -20});
  e.h.platform().input().Drag(from, from + glm::vec2(120, 0), 6);
  e.h.platform().RunScript();
  e.h.Frames(2);
  EXPECT_TRUE(e.manager()._unitInfoObjs.empty());
  const glm::vec3 after = engine::Camera::main()->transform().position();
  EXPECT_LT(after.x, before.x - 1);  // dragged right, the view moves left
  EXPECT_NEAR(after.z, before.z, 1e-3f);
  // A small move within the threshold is still a tap.
  e.h.platform().input().Drag(from, from + glm::vec2(2, 0), 2);
  e.h.platform().RunScript();
  e.h.Frames(2);
  EXPECT_EQ(e.manager()._unitInfoObjs.size(), 1u);
}

TEST(EditorScene, PinchAndWheelZoomTheSharedDeploymentView) {
  EditorAssets assets;
  Editor e(On(assets));
  const DeploymentView& view = *engine::Camera::main()->gameObject().GetComponent<DeploymentView>();
  const float start = view.distance();
  const glm::vec2 c(640, 380);
  // Fingers spreading zoom in; closing back widens again, past the framing
  // toward the whole field.
  std::vector<glm::vec2> a, b;
  for (int i = 0; i < 6; ++i) {
    a.push_back(c - glm::vec2(40 + 30 * i, 0));
    b.push_back(c + glm::vec2(40 + 30 * i, 0));
  }
  e.h.platform().input().MultiTouch({a, b});
  e.h.platform().RunScript();
  e.h.Frames(2);
  EXPECT_LT(view.distance(), start * 0.6f);
  std::reverse(a.begin(), a.end());
  std::reverse(b.begin(), b.end());
  a.push_back(c - glm::vec2(5, 0));
  b.push_back(c + glm::vec2(5, 0));
  e.h.platform().input().MultiTouch({a, b});
  e.h.platform().RunScript();
  e.h.Frames(2);
  EXPECT_GE(view.distance(), start);
  EXPECT_TRUE(e.manager()._unitInfoObjs.empty());
  engine::Camera::main()->gameObject().GetComponent<DeploymentView>()->Frame();
  // The wheel zooms as well.
  engine::PlatformEvent wheel;
  wheel.type = engine::PlatformEvent::Type::MouseWheel;
  wheel.wheel = {0, 3};
  wheel.position = c;
  engine::Input::QueueEvent(wheel);
  e.h.Frame();
  EXPECT_LT(view.distance(), start);
}

TEST(EditorScene, NationChangeEmptiesTheArmyAndShowsTheOtherNation) {
  EditorAssets assets;
  Editor e(On(assets));
  e.Choose(0);
  e.TapField({0, 0, -10});
  // Leaves page 0 first, so that the check for page 0 below shows a real reset.
  e.Keys({engine::Key::PageDown});
  // Index 1 is the German entry. Unlike the custom battle, the editor drops the army here.
  e.ui().Dropdown_IndexChanged(1);
  e.h.Frame();
  EXPECT_TRUE(e.manager()._unitInfoObjs.empty());
  EXPECT_EQ(e.ui()._currentPage, 0);
  EXPECT_EQ(game::ToString(e.ui()._uidList[0]).substr(0, 2), "G_");
}

TEST(EditorScene, SaveAndLoadRoundTrip) {
  EditorAssets assets;
  Editor e(On(assets));
  e.ui().Dropdown_IndexChanged(1);
  e.h.Find("Canvas/UICanvas/TopCanvas/Dropdown")->GetComponent<engine::Dropdown>()->SetValueWithoutNotify(1);
  e.h.Find("Canvas/UICanvas/TopCanvas/Dropdown/Label")->GetComponent<engine::Text>()->text = "GER";
  e.Choose(0);
  e.TapField({-1.2f, 0, -9.3f});
  e.Choose(4);
  e.TapField({5.5f, 0, -20.5f});
  e.Choose(1);
  e.TapField({-20.2f, 0, -39.9f});
  const std::vector<UnitInfo> placed = e.manager().GetUnitInfos();
  ASSERT_EQ(placed.size(), 3u);
  e.SetField("Stage", "42");
  e.SetField("Salary", "1500");
  e.Press("Save");
  EXPECT_TRUE(e.h.log().Has(engine::LogLevel::Log, ">>>>> write complete:42")) << e.h.log().Dump();
  ASSERT_TRUE(fs::exists(e.Own(42)));
  EXPECT_EQ(assets.StageFiles(), 0u) << "nothing is written into the asset root";
  EXPECT_EQ(fs::file_size(e.Own(42)), 16u + 12u * 3u);
  const std::string bytes = ReadAll(e.Own(42));
  const stage::StageData data = stage::LoadStage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(data.no, 42);
  EXPECT_EQ(data.nation, 2);
  EXPECT_EQ(data.salary, 1500);
  EXPECT_EQ(data.unitInfos[0], stage::UnitInfo(static_cast<int32_t>(placed[0].uid), -150, -950));

  // A fresh editor loads it back: nation, money cap and units in order.
  e.h.Load("Editor");
  e.h.Frame();
  e.SetField("Stage", "42");
  e.Press("Load");
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/TopCanvas/Dropdown/Label"), "GER");
  EXPECT_EQ(e.h.Find("Canvas/UICanvas/TopCanvas/Dropdown")->GetComponent<engine::Dropdown>()->value(), 1);
  EXPECT_EQ(game::ToString(e.ui()._uidList[0]).substr(0, 2), "G_");
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/TopCanvas/Salary/Text"), "1500");
  const std::vector<UnitInfo> loaded = e.manager().GetUnitInfos();
  ASSERT_EQ(loaded.size(), placed.size());
  for (size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_EQ(loaded[i].uid, placed[i].uid) << i;
    EXPECT_EQ(loaded[i].pos._x, placed[i].pos._x) << i;
    EXPECT_EQ(loaded[i].pos._y, placed[i].pos._y) << i;
  }
  // Saved again under the same number after a change: the file follows.
  e.Choose(0);
  e.TapField({10, 0, -10});
  e.Press("Save");
  EXPECT_EQ(fs::file_size(e.Own(42)), 16u + 12u * 4u);
  EXPECT_EQ(e.OwnFiles(), 1u);
  EXPECT_EQ(assets.StageFiles(), 0u);
}

TEST(EditorScene, ALevelOpenedAfterASaveReadsTheNewStage) {
  EditorAssets assets;
  Editor e(On(assets));
  e.Choose(0);
  e.TapField({0, 0, -10});
  e.SetField("Stage", "6");
  e.SetField("Salary", "300");
  e.Press("Save");
  std::vector<uint8_t> bytes;
  std::string origin, error;
  bool own = false;
  ASSERT_TRUE(setup::UserStages::Read(6, bytes, origin, own, error)) << error;
  EXPECT_TRUE(own);
  EXPECT_EQ(bytes.size(), 16u + 12u * 1u);
  e.TapField({10, 0, -10});
  e.Press("Save");
  ASSERT_TRUE(setup::UserStages::Read(6, bytes, origin, own, error)) << error;
  EXPECT_EQ(bytes.size(), 16u + 12u * 2u);
}

// The money cap field opens holding a number Save takes, and a cleared field
// saves the number its grey hint shows, never a refusal.
TEST(EditorScene, TheMoneyCapFieldOpensWithADefaultAndABlankMeansIt) {
  EditorAssets assets;
  Editor e(On(assets));
  const std::string shown = std::to_string(TestLobbyUI::DEFAULT_SALARY);
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/TopCanvas/Salary/Text"), shown);
  e.Choose(0);
  e.TapField({0, 0, -10});
  const struct {
    int no;
    const char* typed;  // nullptr: the field as it opened
    int32_t saved;
  } cases[] = {{11, nullptr, TestLobbyUI::DEFAULT_SALARY},
               {12, "", TestLobbyUI::DEFAULT_SALARY},
               {13, "   ", TestLobbyUI::DEFAULT_SALARY},
               {14, "0", 0},
               {15, " 250 ", 250}};
  for (const auto& c : cases) {
    e.SetField("Stage", std::to_string(c.no));
    if (c.typed != nullptr) e.SetField("Salary", c.typed);
    e.Press("Save");
    EXPECT_NE(e.Message().find("Stage saved"), std::string::npos) << c.no << ": " << e.Message();
    int32_t nation = -1;
    int32_t salary = -1;
    e.manager().LoadNationSalary(c.no, nation, salary);
    EXPECT_EQ(salary, c.saved) << c.no;
  }
  e.SetField("Salary", "");
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/TopCanvas/Salary/Placeholder"), shown);
}

TEST(EditorScene, BadNumbersAreRefusedAndNothingIsWritten) {
  EditorAssets assets;
  Editor e(On(assets));
  e.Choose(0);
  e.TapField({0, 0, -10});
  const char* numbers[] = {"0", "10000", "-3", "abc", "12a", "3.5", "1e3", "99999999999", "../1", "7/../8"};
  for (const char* no : numbers) {
    e.SetField("Stage", no);
    e.SetField("Salary", "100");
    e.Press("Save");
    EXPECT_EQ(e.Message(), "Stage number must be a whole number from 1 to 9999") << no;
    e.Press("Load");
    EXPECT_EQ(e.Message(), "Stage number must be a whole number from 1 to 9999") << no;
    e.TapField({0, 0, -10});  // Load cleared the army: place it again
  }
  for (const char* salary : {"-1", "lots", "2.5"}) {
    e.SetField("Stage", "5");
    e.SetField("Salary", salary);
    e.Press("Save");
    EXPECT_EQ(e.Message(), "Money cap must be a whole number of 0 or more") << salary;
  }
  EXPECT_EQ(e.OwnFiles(), 0u);
  EXPECT_THROW(e.manager().Save(0, "USA", 10), std::invalid_argument);
  EXPECT_THROW(e.manager().Save(10000, "USA", 10), std::invalid_argument);
  EXPECT_EQ(e.OwnFiles(), 0u);
  // The bounds themselves are stage numbers; spaces around one are allowed.
  e.SetField("Salary", "0");
  for (const char* no : {"1", " 9999 "}) {
    e.SetField("Stage", no);
    e.Press("Save");
  }
  EXPECT_TRUE(fs::exists(e.Own(1)));
  EXPECT_TRUE(fs::exists(e.Own(9999)));
}

// A stage without units would be won at its first frame; Save says so and
// writes nothing. What lies where the file goes and is not a file (a pipe,
// a folder) is refused at once, and a link there is replaced itself, its
// target left as it was.
TEST(EditorScene, AnEmptyArmyOrAnOddTargetIsNotSaved) {
  EditorAssets assets;
  Editor e(On(assets));
  e.SetField("Stage", "5");
  e.SetField("Salary", "100");
  e.Press("Save");
  EXPECT_EQ(e.Message(), "Stage not saved: A stage needs at least one unit: place the opponent's army first.");
  EXPECT_EQ(e.OwnFiles(), 0u);

  e.Choose(0);
  e.TapField({0, 0, -10});
  fs::create_directories(e.Own(5).parent_path());
  ASSERT_EQ(mkfifo(e.Own(5).c_str(), 0600), 0);
  fs::create_directories(e.Own(6));
  for (const char* no : {"5", "6"}) {
    e.SetField("Stage", no);
    e.Press("Save");
    EXPECT_EQ(e.Message().rfind("Stage not saved: ", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find(no[0] == '5' ? "is not a regular file" : "is a directory"), std::string::npos)
        << e.Message();
  }
  EXPECT_TRUE(fs::is_fifo(e.Own(5)));
  EXPECT_TRUE(fs::is_directory(e.Own(6)));

  const fs::path outside = assets.dir.path() / "outside.bytes";
  std::ofstream(outside) << "not a stage";
  fs::create_symlink(outside, e.Own(7));
  e.SetField("Stage", "7");
  e.Press("Save");
  EXPECT_EQ(e.Message(), "Stage saved: 7 (" + e.Own(7).string() + ")");
  EXPECT_FALSE(fs::is_symlink(e.Own(7)));
  EXPECT_EQ(fs::file_size(e.Own(7)), 16u + 12u);
  EXPECT_EQ(ReadAll(outside), "not a stage");
}

TEST(EditorScene, MissingOrMalformedStagesAreReportedAndLoadNothing) {
  EditorAssets assets;
  // The length is given because the text contains zero bytes; without it the string would end at
  // the first one. Eight bytes are fewer than the 16 a saved stage has even without units.
  assets.dir.Write("Data/Stage/8.bytes", std::string("\x08\0\0\0\x01\0\0\0", 8));
  Editor e(On(assets));
  e.SetField("Stage", "7");
  e.Press("Load");
  // rfind with position 0 tests whether the message starts with this text; the reason that follows
  // is left open.
  EXPECT_EQ(e.Message().rfind("Stage cannot be loaded: ", 0), 0u) << e.Message();
  e.SetField("Stage", "8");
  e.Press("Load");
  EXPECT_EQ(e.Message().rfind("Stage cannot be loaded: ", 0), 0u) << e.Message();
  EXPECT_TRUE(e.manager()._unitInfoObjs.empty());
  // An empty number only clears the army.
  e.Choose(0);
  e.TapField({0, 0, -10});
  e.SetField("Stage", "");
  e.Press("Load");
  EXPECT_TRUE(e.manager()._unitInfoObjs.empty());
}

TEST(EditorScene, EdgeSquaresSaveWhatTheStageReaderAccepts) {
  EditorAssets assets;
  Editor e(On(assets));
  e.Choose(0);
  // Taps on and just inside every edge and corner of the half.
  const struct {
    glm::vec3 tap;
    int x, y;
  } cases[] = {
      {{26, 0, -20}, 2550, -2050},      {{-26, 0, -19.7f}, -2550, -1950}, {{0.2f, 0, -40}, 50, -3950},
      {{0.2f, 0, 0}, 50, -50},          {{26, 0, -40}, 2550, -3950},   {{-26, 0, 0}, -2550, -50},
      {{25.99f, 0, -0.01f}, 2550, -50}, {{-25.9f, 0, -39.9f}, -2550, -3950},
  };
  for (const auto& c : cases) {
    e.manager().ClearAll();
    e.manager().AddUnit(e.ui()._uidList[0], c.tap);
    ASSERT_EQ(e.manager()._unitInfoObjs.size(), 1u);
    EXPECT_EQ(e.manager()._unitInfoObjs[0].pos._x, c.x) << c.tap.x << "," << c.tap.z;
    EXPECT_EQ(e.manager()._unitInfoObjs[0].pos._y, c.y) << c.tap.x << "," << c.tap.z;
    e.SetField("Stage", "12");
    e.SetField("Salary", "100");
    e.Press("Save");
    ASSERT_TRUE(fs::exists(e.Own(12))) << e.Message();
    const std::string bytes = ReadAll(e.Own(12));
    EXPECT_TRUE(stage::CheckStage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())).empty());
    e.Press("Load");
    ASSERT_EQ(e.manager()._unitInfoObjs.size(), 1u) << e.Message();
    EXPECT_EQ(e.manager()._unitInfoObjs[0].pos._x, c.x);
  }
  // The taps themselves, through the screen, on the corners of the half.
  e.manager().ClearAll();
  for (const glm::vec3& corner : {glm::vec3(26, 0, 0), glm::vec3(-26, 0, -40)}) e.TapField(corner);
  ASSERT_EQ(e.manager()._unitInfoObjs.size(), 2u);
  for (const UnitInfoObj& unit : e.manager()._unitInfoObjs) {
    EXPECT_LE(std::abs(unit.pos._x), stage::MAX_X);
    EXPECT_GE(unit.pos._y, stage::MIN_Y);
    EXPECT_LE(unit.pos._y, stage::MAX_Y);
  }
}

TEST(EditorScene, SaveRefusesAnArmyTheStageReaderWouldRefuse) {
  EditorAssets assets;
  Editor e(On(assets));
  // A unit that stands where no tap can put it (as a loaded draft might).
  e.manager().LoadUnit(game::UID::U_Rifle, glm::vec3(27.5f, 0, -3.5f));
  e.SetField("Stage", "9");
  e.SetField("Salary", "100");
  e.Press("Save");
  EXPECT_EQ(e.Message().rfind("Stage not saved: the stage reader would refuse it: ", 0), 0u) << e.Message();
  EXPECT_NE(e.Message().find("x"), std::string::npos) << e.Message();
  EXPECT_FALSE(fs::exists(e.Own(9)));
  EXPECT_TRUE(e.h.log().Has(engine::LogLevel::Error, ">>>>> stage not saved:", true)) << e.h.log().Dump();
}

TEST(EditorScene, AnOwnStageStandsBeforeTheShippedOneUntilReverted) {
  EditorAssets assets;
  // The shipped level 3: two riflemen.
  stage::StageData shipped;
  shipped.no = 3;
  shipped.nation = 2;
  shipped.salary = 400;
  shipped.unitInfos = {{static_cast<int32_t>(game::UID::G_Rifle), 150, -950}, {static_cast<int32_t>(game::UID::G_Rifle), -150, -950}};
  const std::vector<uint8_t> shippedBytes = shipped.ToBytes();
  assets.dir.Write("Data/Stage/3.bytes", std::string(shippedBytes.begin(), shippedBytes.end()));
  Editor e(On(assets));
  e.SetField("Stage", "3");
  e.h.TapWidget("Canvas/Revert");
  e.h.Frame();
  EXPECT_EQ(e.Message(), "This stage is the shipped one: 3");
  e.Press("Load");
  ASSERT_EQ(e.manager()._unitInfoObjs.size(), 2u) << e.Message();
  e.Choose(0);
  e.TapField({0, 0, -20});
  e.SetField("Salary", "700");
  e.Press("Save");
  ASSERT_TRUE(fs::exists(e.Own(3))) << e.Message();
  EXPECT_EQ(ReadAll(assets.Stage(3)), std::string(shippedBytes.begin(), shippedBytes.end())) << "the shipped stage is untouched";
  // The lobby of level 3 plays the player's stage.
  GameData::SetCurrentLevel(3);
  e.h.Load("Lobby");
  e.h.Frame();
  ASSERT_TRUE(LobbyManager::Instance()->ready()) << LobbyManager::Instance()->loadError();
  EXPECT_EQ(LobbyManager::Instance()->GetOpponentUnitInfos().size(), 3u);
  EXPECT_EQ(LobbyManager::Instance()->MaxMoney(), 700);
  // Reverted, the shipped stage plays again, in the editor and the lobby.
  e.h.Load("Editor");
  e.h.Frame();
  e.SetField("Stage", "3");
  e.h.TapWidget("Canvas/Revert");
  e.h.Frame();
  EXPECT_EQ(e.Message(), "Back to the shipped stage: 3");
  EXPECT_FALSE(fs::exists(e.Own(3)));
  EXPECT_EQ(e.manager()._unitInfoObjs.size(), 2u);
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/TopCanvas/Salary/Text"), "400");
  e.h.Load("Lobby");
  e.h.Frame();
  EXPECT_EQ(LobbyManager::Instance()->GetOpponentUnitInfos().size(), 2u);
  EXPECT_EQ(LobbyManager::Instance()->MaxMoney(), 400);
}

TEST(EditorScene, AnOwnStageThatCannotBeReadIsReportedInTheLobby) {
  EditorAssets assets;
  Editor e(On(assets));
  fs::create_directories(e.OwnDir());
  std::ofstream(e.Own(2), std::ios::binary) << std::string("\x02\0\0\0", 4);
  GameData::SetCurrentLevel(2);
  e.h.Load("Lobby");
  e.h.Frame();
  EXPECT_FALSE(LobbyManager::Instance()->ready());
  EXPECT_EQ(LobbyManager::Instance()->loadError().rfind("Your stage " + e.Own(2).string(), 0), 0u)
      << LobbyManager::Instance()->loadError();
}

TEST(EditorScene, TheWholeFieldShowsTheArmyAsItWillStand) {
  EditorAssets assets;
  Editor e(On(assets));
  e.Choose(0);
  e.TapField({-3.2f, 0, -9.6f});
  e.TapField({6.4f, 0, -30.2f});
  const auto figuresAt = [](const glm::vec3& at) {
    int n = 0;
    engine::GameObject::ForEachObject(false, [&](engine::GameObject& object) {
      if (object.name().find("(Clone)") != std::string::npos && glm::distance(object.transform().position(), at) < 1e-3f) ++n;
      return true;
    });
    return n;
  };
  EXPECT_EQ(figuresAt({3.5f, 0, 9.5f}), 0);
  e.Keys({engine::Key::Tab});
  // Mirrored through the centre, as the battle will stand them.
  EXPECT_EQ(figuresAt({3.5f, 0, 9.5f}), 1);
  EXPECT_EQ(figuresAt({-6.5f, 0, 30.5f}), 1);
  // A change shows at once; leaving the view takes them away.
  e.TapField({-3.5f, 0, -9.5f});
  e.h.Frame();
  EXPECT_EQ(figuresAt({3.5f, 0, 9.5f}), 0);
  EXPECT_EQ(figuresAt({-6.5f, 0, 30.5f}), 1);
  e.Keys({engine::Key::Tab});
  EXPECT_EQ(figuresAt({-6.5f, 0, 30.5f}), 0);
  EXPECT_EQ(e.manager()._unitInfoObjs.size(), 1u);
}

TEST(EditorScene, PlayTestStartsTheArmyInACustomMatch) {
  EditorAssets assets;
  Editor e(On(assets));
  // With no units the button only reports why, and the scene stays.
  e.Press("PlayTest");
  EXPECT_EQ(e.h.activeScene(), "Editor");
  EXPECT_EQ(e.Message(), "Place units before the play test");
  e.Choose(0);
  e.TapField({-1.2f, 0, -9.3f});
  e.TapField({4.5f, 0, -30.5f});
  const std::vector<UnitInfo> army = e.manager().GetUnitInfos();
  e.Press("PlayTest");
  ASSERT_EQ(e.h.activeScene(), "Custom");
  e.h.Frame();
  CustomManager& custom = *CustomManager::Instance();
  ASSERT_EQ(custom.GetUnitCount(game::SIDE::UP), 2);
  EXPECT_EQ(custom.GetUnitCount(game::SIDE::DOWN), 0);
  // Standing in the top half as the level would show it.
  EXPECT_NEAR(custom._upUnitInfoObj[0].obj->transform().position().z, 9.5f, 1e-4f);
  // The battle needs a unit on both sides, and the play test fills UP only.
  CustomUI::Instance()->Select(game::UID::U_Rifle);
  custom.AddUnit({0, 0, -10});
  e.h.Frame();
  e.h.TapWidget("Canvas/BottomRight/Battle");
  e.h.Frame();
  EXPECT_EQ(e.h.activeScene(), "Game");
  EXPECT_EQ(MatchInfo::_gameMode, GAME_MODE::CUSTOM);
  ASSERT_EQ(MatchInfo::Up()._unitInfos.size(), army.size());
  for (size_t i = 0; i < army.size(); ++i) {
    EXPECT_EQ(MatchInfo::Up()._unitInfos[i].uid, army[i].uid);
    // The turn into the top half and the turn back into the match cancel out, so the match gets
    // the very numbers of the editor.
    EXPECT_EQ(MatchInfo::Up()._unitInfos[i].pos._x, army[i].pos._x);
    EXPECT_EQ(MatchInfo::Up()._unitInfos[i].pos._y, army[i].pos._y);
  }
}

TEST(EditorScene, ThePlayTestsWorkComesBackToTheEditor) {
  EditorAssets assets;
  Editor e(On(assets));
  // SetValue notifies, so the nation really changes. A nation change empties the army, so this has
  // to happen before the units are placed.
  e.h.Find("Canvas/UICanvas/TopCanvas/Dropdown")->GetComponent<engine::Dropdown>()->SetValue(1);
  e.h.Frame();
  e.Choose(2);
  e.TapField({-1.2f, 0, -9.3f});
  e.TapField({6, 0, -12});
  e.SetField("Stage", "12");
  e.SetField("Salary", "900");
  // The army is copied before the play test, since the editor scene and its manager are replaced
  // on the way there and back.
  const std::vector<UnitInfo> army = e.manager().GetUnitInfos();
  e.Press("PlayTest");
  ASSERT_EQ(e.h.activeScene(), "Custom");
  e.h.Frame();
  e.h.TapWidget("Canvas/BackToEditor");
  e.h.Frame();
  ASSERT_EQ(e.h.activeScene(), "Editor");
  e.h.Frame();
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/TopCanvas/Stage/Text"), "12");
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/TopCanvas/Salary/Text"), "900");
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/TopCanvas/Dropdown/Label"), "GER");
  // The card list follows the restored nation as well, not only the dropdown's label.
  EXPECT_EQ(game::ToString(e.ui()._uidList[0]).substr(0, 2), "G_");
  const std::vector<UnitInfo> back = e.manager().GetUnitInfos();
  ASSERT_EQ(back.size(), army.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].uid, army[i].uid);
    EXPECT_EQ(back[i].pos._x, army[i].pos._x);
    EXPECT_EQ(back[i].pos._y, army[i].pos._y);
  }
  // Taken once: the custom battle opened on its own offers no way back.
  e.h.Load("Custom");
  e.h.Frame();
  EXPECT_EQ(e.h.Find("Canvas/BackToEditor"), nullptr);
}

TEST(EditorScene, KeysWaitWhileAFieldIsEdited) {
  EditorAssets assets;
  Editor e(On(assets));
  // The tap gives the field the focus, so the typed characters belong to it.
  e.h.TapWidget("Canvas/UICanvas/TopCanvas/Stage");
  e.h.Frame();
  e.h.platform().input().Type("12");
  e.h.platform().RunScript();
  e.h.Frame();
  EXPECT_EQ(e.h.Text("Canvas/UICanvas/TopCanvas/Stage/Text"), "12");
  EXPECT_EQ(e.ui().Selected(), game::UID::None);  // "1" went to the field, not to the cards
  e.h.TapWidget("Canvas/UICanvas/Bottom/BgCenter");  // somewhere else ends the edit
  e.h.Frame();
  // With the edit over, the same key works as a shortcut again and picks the first card of the
  // page.
  e.Keys({engine::Key::Num1});
  EXPECT_EQ(e.ui().Selected(), e.ui()._uidList[0]);
  e.Keys({engine::Key::Escape});
  e.h.Frame();
  EXPECT_EQ(e.h.activeScene(), "Home");
}

TEST(EditorScene, HomeHasTheDesignersWayIn) {
  // Uses the default harness options and therefore the shipped assets; this test saves no stage.
  SceneHarness h;
  h.Load("Home");
  h.Frame();
  h.TapWidget("Canvas/Editor");
  h.Frame();
  EXPECT_EQ(h.activeScene(), "Editor");
}

}  // namespace
