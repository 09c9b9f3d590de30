// Every label of every screen keeps to its box: each scene at three window
// shapes (wide, 4:3, a phone held upright) in English and in Korean, with
// every card page, every catalogue entry, every panel opened and the result
// popup of a level and a custom battle. Text is measured with the system
// fonts the game draws with, so what passes here fits on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "match/match_info.h"
#include "match/win_popup.h"
#include "platform/gl/atlas_text_metrics.h"
#include "progress/initializer.h"
#include "progress/stat_ui.h"
#include "scene_harness.h"
#include "setup/custom_ui.h"
#include "setup/lobby_manager.h"
#include "setup/lobby_ui.h"

namespace {

platform::SystemFontMetrics& Fonts() {
  static platform::SystemFontMetrics fonts;
  return fonts;
}

std::string PathOf(const engine::GameObject& object) {
  std::string path = object.name();
  for (const engine::Transform* t = object.transform().parent(); t != nullptr; t = t->parent()) {
    path = t->gameObject().name() + "/" + path;
  }
  return path;
}

struct Shape {
  int width;
  int height;
};

struct Case {
  Shape shape;
  engine::SystemLanguage language;
};

std::string Name(const Case& c) {
  std::ostringstream out;
  out << c.shape.width << "x" << c.shape.height << (c.language == engine::SystemLanguage::Korean ? " Korean" : " English");
  return out.str();
}

// Whether text holds a CJK ideograph (U+3400..U+9FFF): Chinese, which no
// player of this game reads.
bool HasHan(const std::string& text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const auto c = static_cast<unsigned char>(text[i + 1]);
    if ((b == 0xE3 && c >= 0x90) || (b >= 0xE4 && b <= 0xE9)) return true;
  }
  return false;
}

// Collects what does not fit (and any Chinese on screen), one line per
// label, naming the state it was seen in.
class LayoutCheck {
 public:
  explicit LayoutCheck(SceneHarness& h) : h_(h) {}

  void Check(const std::string& state) {
    h_.engine().BuildRenderFrame();
    for (engine::Text* text : engine::GameObject::FindObjectsOfType<engine::Text>()) {
      if (!text->isActiveAndEnabled() || text->text.empty()) continue;
      const engine::TextFitResult* laid = text->lastLayout();
      if (laid == nullptr) continue;
      if (HasHan(text->text)) problems_.push_back(state + ": " + PathOf(text->gameObject()) + " shows Chinese: " + text->text);
      const engine::Rect& box = text->lastRect();
      if (box.width <= 0 && box.height <= 0) continue;
      if (laid->fits && !laid->truncated) continue;
      std::ostringstream line;
      line << state << ": " << PathOf(text->gameObject()) << " \"" << text->text << "\" "
           << (laid->fits ? "cut to \"" + laid->text + "\"" : "overflows") << " (" << laid->width << "x"
           << laid->height << " px at " << laid->pixelSize << " px in " << box.width << "x" << box.height << ")";
      problems_.push_back(line.str());
    }
  }

  // Shows each inactive panel directly under a root canvas (and one level
  // below) in turn, checks it, and hides it again.
  void CheckPanels(const std::string& state) {
    std::vector<engine::GameObject*> panels;
    for (engine::Canvas* canvas : engine::GameObject::FindObjectsOfType<engine::Canvas>()) {
      for (engine::Transform* child : canvas->transform().children()) {
        if (!child->gameObject().activeSelf()) panels.push_back(&child->gameObject());
        for (engine::Transform* grandchild : child->children()) {
          if (!grandchild->gameObject().activeSelf() && child->gameObject().activeSelf()) {
            panels.push_back(&grandchild->gameObject());
          }
        }
      }
    }
    for (engine::GameObject* panel : panels) {
      panel->SetActive(true);
      h_.Frame();
      Check(state + ", " + PathOf(*panel) + " shown");
      panel->SetActive(false);
    }
  }

  const std::vector<std::string>& problems() const { return problems_; }

 private:
  SceneHarness& h_;
  std::vector<std::string> problems_;
};

class Layout : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (Fonts().faces() == 0) GTEST_FAIL() << "no system fonts found (fonts-dejavu-core, fonts-wqy-microhei)";
  }
  HarnessOptions Options(double frameSeconds = 1.0 / 30.0) const {
    HarnessOptions options;
    options.width = GetParam().shape.width;
    options.height = GetParam().shape.height;
    options.language = GetParam().language;
    options.frameSeconds = frameSeconds;
    return options;
  }
  void Report(const LayoutCheck& check) {
    std::string all;
    for (const std::string& p : check.problems()) all += p + "\n";
    EXPECT_TRUE(check.problems().empty()) << Name(GetParam()) << ", " << check.problems().size()
                                          << " labels do not fit:\n"
                                          << all;
  }
};

// Every registered scene but those the tests below go through page by page.
TEST_P(Layout, EveryOtherSceneAndItsPanels) {
  SceneHarness h(Options());
  h.platform().renderer().SetTextMetrics(&Fonts());
  LayoutCheck check(h);
  const std::vector<std::string> scenes = engine::SceneManager::SceneNames();
  for (const char* known : {"Home", "Custom", "Editor"}) {
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), known), scenes.end()) << known;
  }
  for (const std::string& scene : scenes) {
    if (scene == "Lobby" || scene == "Stat" || scene == "Game") continue;
    h.Load(scene);
    h.Frames(3);
    check.Check(scene);
    check.CheckPanels(scene);
    if (CustomUI* ui = CustomUI::Instance()) {
      for (int nation : {0, 1}) {
        ui->Dropdown_IndexChanged(nation);
        for (game::TIER tier : {game::TIER::S, game::TIER::V, game::TIER::E}) {
          ui->ShowUnits(tier);
          h.Frame();
          check.Check(scene + ", nation " + std::to_string(nation));
        }
      }
    }
  }
  Report(check);
}

// The home screen's boxes keep a few pixels apart: the gem box, the title
// band, the menu and every button around them.
TEST_P(Layout, HomeBoxesKeepApart) {
  SceneHarness h(Options());
  h.platform().renderer().SetTextMetrics(&Fonts());
  h.Load("Home");
  h.Frames(3);
  std::vector<std::string> boxes = {"Canvas/Gem", "Canvas/TitleBand", "Canvas/MenuPanel", "Canvas/Editor",
                                    "Canvas/Replays"};
  engine::GameObject* service = h.Find("Canvas/Service");
  ASSERT_NE(service, nullptr);
  for (engine::Transform* button : service->transform().children()) boxes.push_back(PathOf(button->gameObject()));
  std::vector<engine::Rect> rects;
  for (const std::string& box : boxes) {
    engine::GameObject* object = h.Find(box);
    ASSERT_NE(object, nullptr) << box;
    rects.push_back(object->GetComponent<engine::RectTransform>()->GetScreenRect());
  }
  constexpr float kGap = 6;  // pixels
  for (size_t a = 0; a < rects.size(); ++a) {
    for (size_t b = a + 1; b < rects.size(); ++b) {
      const engine::Rect& p = rects[a];
      const engine::Rect& q = rects[b];
      const bool apart = p.x + p.width + kGap <= q.x || q.x + q.width + kGap <= p.x || p.y + p.height + kGap <= q.y ||
                         q.y + q.height + kGap <= p.y;
      EXPECT_TRUE(apart) << Name(GetParam()) << ": " << boxes[a] << " (" << p.x << "," << p.y << " " << p.width << "x"
                         << p.height << ") and " << boxes[b] << " (" << q.x << "," << q.y << " " << q.width << "x"
                         << q.height << ") are less than " << kGap << " px apart";
    }
  }
}

TEST_P(Layout, Settings) {
  SceneHarness h(Options());
  h.platform().renderer().SetTextMetrics(&Fonts());
  LayoutCheck check(h);
  h.Load("Settings");
  h.Frames(3);
  check.Check("Settings");
  Report(check);
}

TEST_P(Layout, LobbyEveryCardPageAndPanel) {
  SceneHarness h(Options());
  h.platform().renderer().SetTextMetrics(&Fonts());
  LayoutCheck check(h);
  h.Load("Lobby");
  h.Frames(3);
  LobbyUI* ui = LobbyUI::Instance();
  ASSERT_NE(ui, nullptr);
  check.Check("Lobby");
  check.CheckPanels("Lobby");
  for (int nation : {0, 1}) {
    ui->Dropdown_IndexChanged(nation);
    for (game::TIER tier : {game::TIER::S, game::TIER::V, game::TIER::E}) {
      ui->ShowUnits(tier);
      h.Frame();
      check.Check("Lobby, nation " + std::to_string(nation));
    }
  }
  Report(check);
}

TEST_P(Layout, CatalogueEveryKind) {
  SceneHarness h(Options());
  h.platform().renderer().SetTextMetrics(&Fonts());
  LayoutCheck check(h);
  h.Load("Stat");
  h.Frames(3);
  StatUI* ui = StatUI::Instance();
  ASSERT_NE(ui, nullptr);
  check.CheckPanels("Stat");
  for (int nation : {0, 1}) {
    ui->OnNationChanged(nation);
    for (size_t i = 0; i < ui->_uidList.size(); ++i) {
      ui->OnButtonClicked(static_cast<int>(i));
      h.Frame();
      check.Check("Stat, " + game::ToString(ui->_uidList[i]));
    }
  }
  Report(check);
}

std::vector<UnitInfo> Line(game::UID uid, int count, int y) {
  std::vector<UnitInfo> out;
  for (int i = 0; i < count; ++i) out.emplace_back(uid, d2::Vector(-1000 + 400 * i, y));
  return out;
}

TEST_P(Layout, BattleAndItsResultPopup) {
  for (GAME_MODE mode : {GAME_MODE::LEVEL, GAME_MODE::CUSTOM}) {
    SCOPED_TRACE(mode == GAME_MODE::LEVEL ? "level" : "custom");
    SceneHarness h(Options(0.2));
    h.platform().renderer().SetTextMetrics(&Fonts());
    ASSERT_TRUE(Initializer::TryInit());
    MatchInfo::Down().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA,
                           Line(game::UID::U_Sherman, 3, -3000));
    MatchInfo::Up().Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER,
                         Line(game::UID::G_Rifle, 2, -3000));
    MatchInfo::Setting(mode, game::SIDE::DOWN);
    LayoutCheck check(h);
    h.Load("Game");
    h.Frames(3);
    check.Check("Game");
    check.CheckPanels("Game");
    // A touch puts the fingers' hints in the keys' place.
    h.Tap({GetParam().shape.width * 0.5f, GetParam().shape.height * 0.5f});
    h.Frames(2);
    EXPECT_NE(h.Find("Canvas/Overlay/KeyHints/TouchHint"), nullptr);
    check.Check("Game, touch hints");
    GameManager* manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(h.platform().RunUntil([&] { return manager->outcome().has_value(); }, 3000));
    ASSERT_TRUE(h.platform().RunUntil([] { return engine::GameObject::FindObjectOfType<WinPopup>() != nullptr; }, 200));
    h.Frames(3);
    check.Check(mode == GAME_MODE::LEVEL ? "Game, level result" : "Game, custom result");
    engine::Time::SetTimeScale(1);
    Report(check);
  }
}

// WCAG's contrast ratio of two opaque colours, 1 to 21.
double Luminance(const engine::Color& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(const engine::Color& a, const engine::Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(CardPrices, ReadOnTheirPlateWhetherTheCardIsAffordableOrNot) {
  SceneHarness h;
  h.Load("Lobby");
  h.Frames(2);
  LobbyUI* ui = LobbyUI::Instance();
  LobbyManager* manager = LobbyManager::Instance();
  ASSERT_NE(ui, nullptr);
  ASSERT_NE(manager, nullptr);
  const auto check = [&](bool affordable) {
    h.Frames(2);
    int cards = 0;
    for (int i = 0; i < LobbyUI::COUNT_PER_PAGE; ++i) {
      const std::string card = "Canvas/BottomLeft/Bg/Unit" + std::to_string(i);
      engine::GameObject* price = h.Find(card + "/Image/Price");
      engine::GameObject* plate = h.Find(card + "/Image");
      if (price == nullptr || plate == nullptr) continue;
      ++cards;
      const engine::Color text = price->GetComponent<engine::Text>()->drawColor();
      const engine::Color back = plate->GetComponent<engine::Image>()->drawColor();
      EXPECT_EQ(h.Find(card + "/Button")->GetComponent<engine::Button>()->interactable, affordable) << card;
      EXPECT_GE(Contrast(text, back), 4.5) << card << (affordable ? " affordable" : " too dear");
    }
    EXPECT_GT(cards, 0);
  };
  check(true);
  // Mortars (80 each) up to the cap of 400: nothing is affordable any more.
  ui->Select(game::UID::U_Mortar);
  for (float x : {-20.0f, -12.0f, -4.0f, 4.0f, 12.0f}) manager->AddUnit({x, 0, -20});
  ASSERT_EQ(manager->CurrentMoney(), 0);
  check(false);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Layout,
    ::testing::Values(Case{{1280, 720}, engine::SystemLanguage::English}, Case{{800, 600}, engine::SystemLanguage::English},
                      Case{{720, 1280}, engine::SystemLanguage::English}, Case{{1280, 720}, engine::SystemLanguage::Korean},
                      Case{{800, 600}, engine::SystemLanguage::Korean}, Case{{720, 1280}, engine::SystemLanguage::Korean}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = Name(info.param);
      for (char& c : name) {
        if (c == ' ') c = '_';
      }
      return name;
    });

}  // namespace
