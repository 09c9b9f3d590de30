// Every screen holds the shared look: each label of each scene (hidden
// panels and templates included) has a size of the type scale, and the
// panels a player reads from carry the frame of edge and depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "content/scenes/widgets.h"
#include "content/style.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "match/match_info.h"
#include "match/win_popup.h"
#include "progress/initializer.h"
#include "scene_harness.h"

namespace {

std::string PathOf(const engine::GameObject& object) {
  std::string path = object.name();
  for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent()) {
    path = t->gameObject().name() + "/" + path;
  }
  return path;
}

// One line for each label, shown or hidden, whose size is off the scale.
std::vector<std::string> OffScale(const std::string& state) {
  std::vector<std::string> out;
  for (engine::Text* text : engine::GameObject::FindObjectsOfType<engine::Text>(true)) {
    if (content::style::OnTypeScale(text->fontSize)) continue;
    std::ostringstream line;
    line << state << ": " << PathOf(text->gameObject()) << " \"" << text->text << "\" at " << text->fontSize;
    out.push_back(line.str());
  }
  return out;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(TypeScale, HoldsItsStepsAndNothingBetween) {
  for (float step : content::style::kTypeScale) EXPECT_TRUE(content::style::OnTypeScale(step)) << step;
  for (float off : {0.0f, 14.0f, 16.0f, 18.0f, 22.0f, 24.0f, 30.0f, 44.0f, 48.0f}) {
    EXPECT_FALSE(content::style::OnTypeScale(off)) << off;
  }
  // Steps run from the largest down, none twice.
  const auto& scale = content::style::kTypeScale;
  EXPECT_TRUE(std::is_sorted(scale.rbegin(), scale.rend()));
  EXPECT_EQ(std::adjacent_find(scale.begin(), scale.end()), scale.end());
}

TEST(TypeScale, ButtonTextFollowsTheButtonsHeightOnTheScale) {
  const struct {
    float height;
    float size;
  } cases[] = {{80, content::style::kButtonText}, {60, content::style::kButtonText}, {52, content::style::kBody},
               {46, content::style::kBody},       {44, content::style::kSmall},      {20, content::style::kSmall}};
  for (const auto& c : cases) EXPECT_EQ(content::style::TextForHeight(c.height), c.size) << c.height;
}

// Wide and upright: some screens lay themselves out again for a phone.
class EveryScreen : public ::testing::TestWithParam<glm::ivec2> {};

TEST_P(EveryScreen, EveryLabelIsOnTheTypeScale) {
  HarnessOptions options;
  options.width = GetParam().x;
  options.height = GetParam().y;
  SceneHarness h(options);
  std::vector<std::string> problems;
  const std::vector<std::string> scenes = engine::SceneManager::SceneNames();
  ASSERT_GE(scenes.size(), 8u);
  for (const std::string& scene : scenes) {
    if (scene == "Game") continue;
    h.Load(scene);
    h.Frames(3);
    const std::vector<std::string> found = OffScale(scene);
    problems.insert(problems.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(problems.empty()) << problems.size() << " labels off the scale:\n" << Lines(problems);
}

INSTANTIATE_TEST_SUITE_P(Shapes, EveryScreen, ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(720, 1280)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

// The object at path from a root, shown or hidden.
engine::GameObject* FindAny(const std::string& path) {
  for (engine::RectTransform* rect : engine::GameObject::FindObjectsOfType<engine::RectTransform>(true)) {
    if (PathOf(rect->gameObject()) == path) return &rect->gameObject();
  }
  return nullptr;
}

// Whether the widget carries the style's frame: the four edges and the shade.
bool Framed(const engine::GameObject& widget) {
  for (const char* part : {"EdgeTop", "EdgeBottom", "EdgeLeft", "EdgeRight", "Shade"}) {
    const engine::Transform* t = widget.transform().Find(part);
    if (t == nullptr || t->gameObject().GetComponent<engine::Image>() == nullptr) return false;
  }
  return true;
}

TEST(ScreenStyle, ThePanelsOfEveryScreenHaveAnEdgeAndDepth) {
  const struct {
    const char* scene;
    std::vector<const char*> panels;
  } screens[] = {
      {"Home", {"Canvas/MenuPanel", "Canvas/TitleBand"}},
      {"Lobby",
       {"Canvas/LevelStory", "Canvas/LevelStory/TheatrePlate", "Canvas/TopCenter/BgCenter", "Canvas/BottomLeft/Bg", "Canvas/BottomLeft/Hint",
        "Canvas/Center/Lock", "Canvas/Center/PopupMessage", "Canvas/HelpCanvas", "Canvas/LevelMap",
        "Canvas/StageError"}},
      {"Custom", {"Canvas/Top", "Canvas/BottomLeft/Bg", "Canvas/BottomLeft/Hint", "Canvas/PopupMessage"}},
      {"Stat", {"Canvas/UnitStat", "Canvas/Showcase", "Canvas/PopupMessage"}},
      {"Editor", {"Canvas/RightCanvas", "Canvas/Hint"}},
      {"Settings", {"Canvas/Settings/Box"}},
      {"Replays", {"Canvas/Rows/Row0"}},
  };
  SceneHarness h;
  for (const auto& screen : screens) {
    h.Load(screen.scene);
    h.Frames(2);
    for (const char* path : screen.panels) {
      engine::GameObject* panel = FindAny(path);
      ASSERT_NE(panel, nullptr) << screen.scene << ": " << path;
      EXPECT_TRUE(Framed(*panel)) << screen.scene << ": " << path << " is a flat rectangle";
    }
  }
}

// The desktop's service panels (support, more games, privacy) over the home
// screen.
TEST(ScreenStyle, TheServicePanelsHoldTheStyle) {
  SceneHarness h;
  h.Load("Home");
  h.Frames(2);
  for (const char* button : {"Canvas/Service/KeFu", "Canvas/Service/More", "Canvas/Service/YinSi"}) {
    h.TapWidget(button);
    h.Frames(2);
    engine::GameObject* panel = h.Find("DesktopHostOverlay/Panel");
    ASSERT_NE(panel, nullptr) << button;
    EXPECT_TRUE(Framed(*panel)) << button << ": the panel is a flat rectangle";
    const std::vector<std::string> off = OffScale(button);
    EXPECT_TRUE(off.empty()) << Lines(off);
    EXPECT_FALSE(h.Text("DesktopHostOverlay/Panel/Title").empty()) << button;
    h.TapWidget("DesktopHostOverlay/Panel/Close");
    h.Frames(2);
    EXPECT_EQ(h.Find("DesktopHostOverlay"), nullptr) << button << ": Close closes it";
  }
}

std::vector<UnitInfo> Line(game::UID uid, int count, int y) {
  std::vector<UnitInfo> out;
  for (int i = 0; i < count; ++i) out.emplace_back(uid, d2::Vector(-1000 + 400 * i, y));
  return out;
}

// The battle's overlay and, once the battle is over, its result popup with
// the statistics table and the chart.
TEST(ScreenStyle, TheBattleAndItsResultPopupAreOnTheTypeScale) {
  HarnessOptions options;
  options.frameSeconds = 0.2;
  SceneHarness h(options);
  ASSERT_TRUE(Initializer::TryInit());
  MatchInfo::Down().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA,
                         Line(game::UID::U_Sherman, 3, -3000));
  MatchInfo::Up().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER,
                       Line(game::UID::G_Rifle, 2, -3000));
  MatchInfo::Setting(GAME_MODE::LEVEL, game::SIDE::DOWN);
  h.Load("Game");
  h.Frames(3);
  std::vector<std::string> problems = OffScale("Game");
  for (const char* path : {"Canvas/Overlay/Scores", "Canvas/Overlay/Speed", "Canvas/Overlay/View",
                           "Canvas/Overlay/UnitPanel", "Canvas/Overlay/Paused", "Canvas/Overlay/KeyHints",
                           "Canvas/Overlay/Speed/Pause", "Canvas/Overlay/PauseButton"}) {
    engine::GameObject* panel = FindAny(path);
    ASSERT_NE(panel, nullptr) << path;
    EXPECT_TRUE(Framed(*panel)) << path << " is a flat rectangle";
  }
  // The countdown stands on the field itself: it is shaded.
  engine::GameObject* shade = FindAny("Canvas/Overlay/MessageShade");
  ASSERT_NE(shade, nullptr);
  EXPECT_NE(shade->GetComponent<content::TextShade>(), nullptr);
  GameManager* manager = GameManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_TRUE(h.platform().RunUntil([&] { return manager->outcome().has_value(); }, 3000));
  ASSERT_TRUE(h.platform().RunUntil([] { return engine::GameObject::FindObjectOfType<WinPopup>() != nullptr; }, 200));
  h.Frames(3);
  WinPopup* popup = engine::GameObject::FindObjectOfType<WinPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(Framed(popup->gameObject())) << "the result popup is a flat rectangle";
  // The statistics table and the chart's caption are in the palette's colours.
  const engine::Color palette[] = {content::style::kMuted, content::style::kDownSide, content::style::kUpSide,
                                   content::style::kLabel};
  std::vector<engine::Text*> cells;
  for (const char* part : {"Stats", "Chart"}) {
    engine::Transform* t = popup->transform().Find(part);
    ASSERT_NE(t, nullptr) << part;
    t->gameObject().GetComponentsInChildren<engine::Text>(cells, true);
  }
  EXPECT_GT(cells.size(), 10u);
  for (engine::Text* cell : cells) {
    EXPECT_NE(std::find(std::begin(palette), std::end(palette), cell->color), std::end(palette))
        << PathOf(cell->gameObject()) << " \"" << cell->text << "\" is in a colour of its own";
  }
  const std::vector<std::string> result = OffScale("Game, result");
  problems.insert(problems.end(), result.begin(), result.end());
  engine::Time::SetTimeScale(1);
  EXPECT_TRUE(problems.empty()) << problems.size() << " labels off the scale:\n" << Lines(problems);
}

}  // namespace
