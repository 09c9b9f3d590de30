// The deployment view of the lobby, the custom battle and the stage editor,
// run headless at the three window shapes: the half framed whole with
// soldiers large enough to read, zoom by wheel, keys and pinch within its
// limits, drags that pan and place nothing, the whole-field view and its
// return, and grid lines that stay in the band between the strips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/mesh.h"
#include "engine/renderers.h"
#include "engine/ui.h"
#include "scene_harness.h"
#include "setup/custom_manager.h"
#include "setup/custom_ui.h"
#include "setup/deployment_view.h"
#include "setup/editor_draft.h"
#include "setup/lobby_manager.h"
#include "setup/lobby_ui.h"
#include "setup/test_lobby_manager.h"
#include "setup/test_lobby_ui.h"
#include "temp_dir.h"

namespace {

struct Shape {
  int width, height;
};
const Shape kShapes[] = {{1280, 720}, {800, 600}, {720, 1280}};

// What differs between the three screens.
struct Screen {
  const char* scene;
  std::function<void(game::UID)> choose;
  std::function<std::vector<engine::GameObject*>()> placed;
};

std::vector<engine::GameObject*> Figures(const std::vector<UnitInfoObj>& list) {
  std::vector<engine::GameObject*> out;
  for (const UnitInfoObj& entry : list) out.push_back(entry.obj.Get());
  return out;
}

const Screen kScreens[] = {
    {"Lobby", [](game::UID uid) { LobbyUI::Instance()->Select(uid); },
     [] { return Figures(LobbyManager::Instance()->_myUnitInfoObj); }},
    {"Custom", [](game::UID uid) { CustomUI::Instance()->Select(uid); },
     [] { return Figures(CustomManager::Instance()->_downUnitInfoObj); }},
    {"Editor",
     [](game::UID uid) {
       TestLobbyUI& ui = *TestLobbyUI::Instance();
       const auto at = std::find(ui._uidList.begin(), ui._uidList.end(), uid);
       ASSERT_NE(at, ui._uidList.end());
       ui.Select(static_cast<int>(at - ui._uidList.begin()) - ui._currentPage * TestLobbyUI::COUNT_PER_PAGE);
     },
     [] { return Figures(TestLobbyManager::Instance()->_unitInfoObjs); }},
};

class View {
 public:
  View(const Screen& screen, const Shape& shape) : screen_(screen), h(Options(shape)) {
    EditorDraft::Pending().reset();
    h.Load(screen.scene);
    h.Frames(2);
  }
  static HarnessOptions Options(const Shape& shape) {
    HarnessOptions o;
    o.width = shape.width;
    o.height = shape.height;
    return o;
  }
  DeploymentView& view() { return *engine::Camera::main()->gameObject().GetComponent<DeploymentView>(); }
  glm::vec2 ScreenOf(const glm::vec3& world) { return glm::vec2(engine::Camera::main()->WorldToScreenPoint(world)); }
  void Wheel(float clicks, const glm::vec2& at) {
    engine::PlatformEvent move;
    move.type = engine::PlatformEvent::Type::MouseMove;
    move.position = at;
    engine::Input::QueueEvent(move);
    engine::PlatformEvent e;
    e.type = engine::PlatformEvent::Type::MouseWheel;
    e.wheel = {0, clicks};
    e.position = at;
    engine::Input::QueueEvent(e);
    h.Frame();
  }
  void Key(engine::Key key) { h.Keys({key}); }
  void Drag(const glm::vec2& from, const glm::vec2& to) {
    h.platform().input().Drag(from, to, 6);
    h.platform().RunScript();
    h.Frames(2);
  }
  // How tall a figure stands on the screen: its meshes' boxes projected.
  float PixelHeight(const engine::GameObject& figure) {
    std::vector<engine::MeshRenderer*> meshes;
    figure.GetComponentsInChildren(meshes);
    float low = 1e9f, high = -1e9f;
    for (const engine::MeshRenderer* renderer : meshes) {
      if (!renderer->mesh) continue;
      const engine::Bounds& b = renderer->mesh->bounds();
      const glm::mat4& m = renderer->transform().localToWorldMatrix();
      for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local((corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                              (corner & 4) ? b.max.z : b.min.z);
        const float y = ScreenOf(glm::vec3(m * glm::vec4(local, 1))).y;
        low = std::min(low, y);
        high = std::max(high, y);
      }
    }
    return high - low;
  }
  // The rows of the band must hold this point.
  void ExpectInBand(const glm::vec3& world, const std::string& what) {
    const glm::vec2 s = ScreenOf(world);
    const glm::vec2 rows = view().BandRows();
    EXPECT_GE(s.x, 0) << what;
    EXPECT_LE(s.x, static_cast<float>(engine::Screen::width())) << what;
    EXPECT_GE(s.y, rows.x - 0.5f) << what;
    EXPECT_LE(s.y, rows.y + 0.5f) << what;
  }

  const Screen& screen_;
  SceneHarness h;
};

const glm::vec3 kHalfCorners[] = {{-26, 0, -40}, {26, 0, -40}, {-26, 0, 0}, {26, 0, 0}};

class DeploymentViewTest : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  const Screen& screen() const { return kScreens[std::get<0>(GetParam())]; }
  const Shape& shape() const { return kShapes[std::get<1>(GetParam())]; }
};

TEST_P(DeploymentViewTest, FramesTheWholeHalfInTheBand) {
  View v(screen(), shape());
  for (const glm::vec3& corner : kHalfCorners) v.ExpectInBand(corner, "corner " + std::to_string(corner.x) + "," + std::to_string(corner.z));
  // The band is the screen less the strips; the half fills most of its height.
  const glm::vec2 rows = v.view().BandRows();
  const float top = v.ScreenOf({-26, 0, 0}).y;
  const float bottom = v.ScreenOf({-26, 0, -40}).y;
  const float wide = v.ScreenOf({26, 0, -40}).x - v.ScreenOf({-26, 0, -40}).x;
  EXPECT_TRUE(top - bottom > 0.8f * (rows.y - rows.x) || wide > 0.9f * static_cast<float>(shape().width))
      << "the half is framed small: " << top - bottom << " of " << rows.y - rows.x;
}

TEST_P(DeploymentViewTest, GridLinesStayInTheBandAndOnTheField) {
  View v(screen(), shape());
  const auto check = [&](const std::string& when) {
    v.h.Frame();
    const glm::vec2 rows = v.view().BandRows();
    std::vector<engine::LineRenderer*> lines;
    v.h.Find("Grid")->GetComponentsInChildren(lines);
    ASSERT_FALSE(lines.empty());
    int drawn = 0;
    for (const engine::LineRenderer* line : lines) {
      if (line->positionCount() < 2) continue;
      ++drawn;
      for (const glm::vec3& p : line->positions) {
        const glm::vec2 s = v.ScreenOf(p);
        EXPECT_GE(s.y, rows.x - 1) << when;
        EXPECT_LE(s.y, rows.y + 1) << when;
        EXPECT_LE(std::abs(p.x), 26.01f) << when;
        EXPECT_LE(std::abs(p.z), 40.01f) << when;
      }
      // About a pixel and a half wide at both ends: the far end as wide on
      // the screen as the near one.
      const engine::Camera* camera = engine::Camera::main();
      for (int end = 0; end < 2; ++end) {
        const glm::vec3& p = line->positions[static_cast<size_t>(end)];
        const float width = end == 0 ? line->startWidth : line->endWidth;
        const glm::vec3 right = camera->transform().right() * width;
        const float pixels = glm::length(v.ScreenOf(p + right * 0.5f) - v.ScreenOf(p - right * 0.5f));
        EXPECT_NEAR(pixels, DeploymentView::kGridPixels, 0.3f) << when;
      }
    }
    EXPECT_GT(drawn, 10) << when;
    // No two parallel lines inside the field stand closer than the gap.
    std::vector<float> xs, zs;
    for (const engine::LineRenderer* line : lines) {
      if (line->positionCount() < 2) continue;
      const glm::vec3& p = line->positions[0];
      const glm::vec3& q = line->positions[1];
      if (p.z == q.z) {
        if (std::abs(p.z) < 39.9f && p.z != 0) zs.push_back(p.z);
      } else if (std::abs(p.x) < 25.9f) {
        xs.push_back(p.x);
      }
    }
    // The custom battle's halves each draw their own lines along the field.
    for (std::vector<float>* list : {&xs, &zs}) {
      std::sort(list->begin(), list->end());
      list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    glm::vec3 far;
    ASSERT_TRUE(v.view().GroundPoint({static_cast<float>(engine::Screen::width()) / 2, rows.y - 1}, far));
    for (size_t i = 1; i < xs.size(); ++i) {
      const float gap = std::abs(v.ScreenOf({xs[i], 0.1f, far.z}).x - v.ScreenOf({xs[i - 1], 0.1f, far.z}).x);
      EXPECT_GE(gap, DeploymentView::kGridGap - 0.5f) << when << " x " << xs[i];
    }
    for (size_t i = 1; i < zs.size(); ++i) {
      const float gap = std::abs(v.ScreenOf({far.x, 0.1f, zs[i]}).y - v.ScreenOf({far.x, 0.1f, zs[i - 1]}).y);
      EXPECT_GE(gap, DeploymentView::kGridGap - 0.5f) << when << " z " << zs[i];
    }
  };
  check("at the framing");
  v.Wheel(6, v.ScreenOf({0, 0, -2}));
  check("zoomed in at the centre line");
  v.Key(engine::Key::Tab);
  check("whole field");
}

// The height goal is set for 1280 by 720.
TEST(DeploymentView, SoldiersAtEveryCornerStandAtLeast28PixelsTallAt1280By720) {
  for (const Screen& screen : kScreens) {
    View v(screen, kShapes[0]);
    screen.choose(game::UID::U_Rifle);
    const glm::vec3 squares[] = {{-25.5f, 0, -0.5f}, {25.5f, 0, -0.5f}, {-25.5f, 0, -39.5f}, {25.5f, 0, -39.5f}, {0.5f, 0, -20.5f}};
    for (const glm::vec3& at : squares) {
      v.h.Tap(v.ScreenOf(at));
      v.h.Frames(2);
    }
    const std::vector<engine::GameObject*> placed = screen.placed();
    ASSERT_EQ(placed.size(), std::size(squares)) << screen.scene << ": a tap at every corner of the half places";
    for (size_t i = 0; i < placed.size(); ++i) {
      EXPECT_GE(v.PixelHeight(*placed[i]), 28.0f) << screen.scene << " square " << i;
      EXPECT_LT(v.PixelHeight(*placed[i]), 200.0f) << screen.scene << " square " << i;
    }
  }
}

TEST_P(DeploymentViewTest, WheelKeysAndPinchZoomWithinLimits) {
  View v(screen(), shape());
  DeploymentView& view = v.view();
  const float home = view.homeDistance();
  const glm::vec2 at = v.ScreenOf({10, 0, -10});
  glm::vec3 under;
  ASSERT_TRUE(view.GroundPoint(at, under));
  v.Wheel(2, at);
  EXPECT_LT(view.distance(), home * 0.9f);
  // The ground under the pointer stays under it.
  glm::vec3 after;
  ASSERT_TRUE(view.GroundPoint(at, after));
  EXPECT_NEAR(after.x, under.x, 0.05f);
  EXPECT_NEAR(after.z, under.z, 0.05f);
  for (int i = 0; i < 20; ++i) v.Wheel(3, at);
  EXPECT_FLOAT_EQ(view.distance(), home * DeploymentView::kMinZoom);
  for (int i = 0; i < 30; ++i) v.Wheel(-3, at);
  EXPECT_FLOAT_EQ(view.distance(), std::max(home, view.overviewDistance()));
  // At the widest the half is still in view.
  for (const glm::vec3& corner : kHalfCorners) v.ExpectInBand(corner, "widest");
  v.view().Frame();
  v.Key(engine::Key::Plus);
  EXPECT_NEAR(view.distance(), home * 0.8f, home * 0.01f);
  v.Key(engine::Key::Minus);
  EXPECT_NEAR(view.distance(), home, home * 0.01f);
  // Fingers spreading zoom in, and place nothing.
  screen().choose(game::UID::U_Rifle);
  const glm::vec2 c = v.ScreenOf({0, 0, -20});
  std::vector<glm::vec2> a, b;
  for (int i = 0; i < 6; ++i) {
    a.push_back(c - glm::vec2(30 + 20 * i, 0));
    b.push_back(c + glm::vec2(30 + 20 * i, 0));
  }
  v.h.platform().input().MultiTouch({a, b});
  v.h.platform().RunScript();
  v.h.Frames(2);
  EXPECT_LT(view.distance(), home * 0.6f);
  EXPECT_TRUE(screen().placed().empty());
}

TEST_P(DeploymentViewTest, DragPansPlacesNothingAndKeepsTheHalfReachable) {
  View v(screen(), shape());
  DeploymentView& view = v.view();
  screen().choose(game::UID::U_Rifle);
  v.Wheel(6, v.ScreenOf({0, 0, -20}));
  const glm::vec3 before = view.lookPoint();
  const glm::vec2 from = v.ScreenOf({0, 0, -20});
  const glm::vec3 grabbed = glm::vec3(0, 0, -20);
  v.Drag(from, from + glm::vec2(80, 0));
  EXPECT_TRUE(screen().placed().empty()) << "a drag places nothing";
  EXPECT_LT(view.lookPoint().x, before.x - 0.5f) << "dragged right, the view moves left";
  // The ground followed the pointer.
  glm::vec3 now;
  ASSERT_TRUE(view.GroundPoint(from + glm::vec2(80, 0), now));
  EXPECT_NEAR(now.x, grabbed.x, 0.3f);
  // However far it is dragged, the look point stays on the field.
  for (int i = 0; i < 12; ++i) v.Drag(v.ScreenOf({0, 0, -20}) - glm::vec2(0, 1), v.ScreenOf({0, 0, -20}) + glm::vec2(300, 200));
  EXPECT_LE(std::abs(view.lookPoint().x), 26.0f);
  EXPECT_LE(view.lookPoint().z, 0.0f);
  // The half is still in reach: its square nearest the look point is in
  // the band, and a tap there places.
  const glm::vec3 nearest(std::clamp(view.lookPoint().x, -25.5f, 25.5f), 0, std::clamp(view.lookPoint().z, -39.5f, -0.5f));
  v.ExpectInBand(nearest, "after the drags");
  v.h.Tap(v.ScreenOf(nearest));
  v.h.Frames(2);
  EXPECT_EQ(screen().placed().size(), 1u);
}

TEST_P(DeploymentViewTest, WholeFieldShowsBothHalvesAndReturns) {
  View v(screen(), shape());
  DeploymentView& view = v.view();
  v.Wheel(3, v.ScreenOf({8, 0, -30}));
  const glm::vec3 look = view.lookPoint();
  const float distance = view.distance();
  const std::string toggle = "Canvas/ViewToggle";
  EXPECT_EQ(v.h.Text(toggle), DeploymentView::kWholeFieldKey);
  v.h.TapWidget(toggle);
  v.h.Frame();
  EXPECT_TRUE(view.overview());
  EXPECT_EQ(v.h.Text(toggle), DeploymentView::kBackKey);
  // The opponent's half shows: in the lobby as far as its last rank.
  const float far = std::string(screen().scene) == "Lobby" ? view.fieldMaxZ - 1 : 40.0f;
  for (const glm::vec3& corner : {glm::vec3(-26, 0, far), glm::vec3(26, 0, far), glm::vec3(-26, 0, -40), glm::vec3(26, 0, -40)}) {
    v.ExpectInBand(corner, "whole field");
  }
  v.Key(engine::Key::Tab);
  EXPECT_FALSE(view.overview());
  EXPECT_FLOAT_EQ(view.distance(), distance);
  EXPECT_FLOAT_EQ(view.lookPoint().x, look.x);
  EXPECT_FLOAT_EQ(view.lookPoint().z, look.z);
}

INSTANTIATE_TEST_SUITE_P(Screens, DeploymentViewTest,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           const Shape& s = kShapes[std::get<1>(info.param)];
                           return std::string(kScreens[std::get<0>(info.param)].scene) + "_" + std::to_string(s.width) +
                                  "x" + std::to_string(s.height);
                         });

}  // namespace
