/*
 * Checks the camera rig from input to pose: the tests build a small scene, feed scripted touches
 * or window events through the platform, let frames run and compare position, heading, tilt and
 * zoom. RigHarness loads the scene anew for each test or table row, so no pose carries over.
 * GetRatioByHeight turns finger pixels into the expected world distances.
 */
#include "camera/my_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera_toggle.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "messaging/android_tool.h"
#include "messaging/desktop_host.h"
#include "scene_harness.h"

namespace {

using engine::GameObject;

// A rig at the origin looking from behind (tilt 45, zoom -50), a viewpoint
// button with three labels, and a panel in the lower-left screen corner.
void BuildRigScene(engine::Scene&) {
  GameObject* rig = GameObject::Create("MyCamera");
  GameObject* tilt = GameObject::Create("Tilt", &rig->transform());
  GameObject* cam = GameObject::Create("Camera", &tilt->transform());
  cam->AddComponent<engine::Camera>();
  tilt->transform().SetLocalEulerAngles({45, 0, 0});
  cam->transform().SetLocalPosition({0, 0, -50});
  auto* my = rig->AddComponent<MyCamera>();
  my->MIN_X = -20;
  my->MAX_X = 20;
  my->MIN_Z = -30;
  my->MAX_Z = 30;
  my->_checkOverUI = true;

  GameObject* canvas = GameObject::Create("Canvas");
  // One canvas unit is one screen pixel, so the panel covers pixels 0 to 200 both ways and the
  // tests can choose start points on or off it.
  canvas->AddComponent<engine::Canvas>()->scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
  canvas->AddComponent<engine::RectTransform>()->Stretch();
  GameObject* panel = GameObject::Create("Panel", &canvas->transform());
  panel->AddComponent<engine::RectTransform>()->Place({0, 0}, {200, 200});
  panel->AddComponent<engine::Image>();

  GameObject* button = GameObject::Create("View");
  auto* toggle = button->AddComponent<CameraToggle>();
  for (int i = 0; i < 3; ++i) {
    toggle->_texts.push_back(GameObject::Create("Text" + std::to_string(i), &button->transform()));
    toggle->_images.push_back(GameObject::Create("Image" + std::to_string(i), &button->transform()));
  }
}

struct RigHarness {
  SceneHarness h;
  RigHarness() {
    engine::SceneManager::AddScene("CameraRig", BuildRigScene);
    h.Load("CameraRig");
    rig = GameObject::Find("MyCamera")->GetComponent<MyCamera>();
  }
  platform::InputScript& input() { return h.platform().input(); }
  glm::vec3 pos() const { return rig->transform().position(); }
  float zoom() const { return rig->cameraTransform()->localPosition().z; }
  float heading() const { return rig->transform().eulerAngles().y; }
  MyCamera* rig = nullptr;
};

// Angles read back from rotations, compared modulo a full turn.
void ExpectAngle(float actual, float expected) {
  // Reading 359.995 for an expected 0 gives 539.995, then 179.995 after the modulo, and so a
  // difference of -0.005 rather than 359.995.
  const float d = std::fmod(std::fabs(actual - expected) + 180.0f, 360.0f) - 180.0f;
  EXPECT_NEAR(d, 0, 0.01f) << actual << " vs " << expected;
}

TEST(MyCamera, ViewpointButtonCyclesThroughThePresets) {
  RigHarness r;
  CameraToggle* toggle = GameObject::Find("View")->GetComponent<CameraToggle>();
  EXPECT_NE(r.h.Find("View/Text0"), nullptr);
  // All three labels exist in the scene, so null here means hidden, not missing.
  EXPECT_EQ(r.h.Find("View/Text1"), nullptr);
  EXPECT_NEAR(r.zoom(), -50, 1e-4) << "the camera is not moved at start";
  // Index 0 is shown at the start, so three presses visit 1 and 2 and wrap to 0. A preset row
  // holds x, z, heading, tilt and zoom in that order.
  for (int expected : {1, 2, 0}) {
    toggle->Toggle();
    r.h.Frame();
    const float* p = CameraToggle::_presets[expected];
    EXPECT_NEAR(r.pos().x, p[0], 1e-3);
    EXPECT_NEAR(r.pos().z, p[1], 1e-3);
    ExpectAngle(r.heading(), p[2]);
    EXPECT_NEAR(r.rig->TiltAngle(), p[3], 1e-2);
    EXPECT_NEAR(r.zoom(), p[4], 1e-4);
    EXPECT_NE(r.h.Find("View/Text" + std::to_string(expected)), nullptr);
    EXPECT_NE(r.h.Find("View/Image" + std::to_string(expected)), nullptr);
    EXPECT_EQ(r.h.Find("View/Text" + std::to_string((expected + 1) % 3)), nullptr);
  }
}

TEST(MyCamera, OneFingerPanFollowsTheFingerAndStopsAtTheBorder) {
  RigHarness r;
  const float ratio = r.rig->GetRatioByHeight();
  r.input().Drag({700, 400}, {600, 400}, 5);
  r.h.platform().RunScript(1);
  // The finger moves 100 pixels left and the rig the matching distance right. This holds only
  // while 100 * ratio does not pass MAX_X, 20.
  EXPECT_NEAR(r.pos().x, 100 * ratio, 1e-3) << "the ground follows the finger";
  EXPECT_NEAR(r.pos().z, 0, 1e-3);
  r.input().Drag({1200, 400}, {0, 400}, 3);
  r.input().Drag({1200, 400}, {0, 400}, 3);
  r.h.platform().RunScript(1);
  EXPECT_FLOAT_EQ(r.pos().x, 20);
}

TEST(MyCamera, ADragThatStartsOverTheInterfaceMovesNothing) {
  RigHarness r;
  // Starts inside the 200 pixel panel and ends well outside it: the start point alone decides.
  r.input().Drag({100, 100}, {600, 400}, 5);
  r.h.platform().RunScript(1);
  EXPECT_EQ(r.pos(), glm::vec3(0));
}

TEST(MyCamera, PinchZoomsWithinItsRangeOnly) {
  // The range set below allows zooms from -60 to -40. A spread of 100 parts the fingers from 480
  // to 580 pixels and fits; one of 200 would overshoot and is dropped whole, leaving -50 instead
  // of stopping at -40.
  const struct {
    float spread;  // change of the finger distance, pixels
    bool applies;
  } rows[] = {{100, true}, {-100, true}, {200, false}, {-200, false}, {2000, false}};
  for (const auto& row : rows) {
    RigHarness r;
    r.rig->MIN_ZOOM = 40;
    r.rig->MAX_ZOOM = 60;
    const float ratio = r.rig->GetRatioByHeight();
    const float h = row.spread / 2;
    r.input().MultiTouch({{{400, 360}, {400 - h, 360}}, {{880, 360}, {880 + h, 360}}});
    r.h.platform().RunScript(1);
    const float expected = row.applies ? -50 + row.spread * ratio : -50;
    EXPECT_NEAR(r.zoom(), expected, 1e-3) << row.spread;
    EXPECT_NEAR(r.pos().x, 0, 1e-3) << "no pan: the midpoint did not move";
    ExpectAngle(r.heading(), 0);
  }
}

// The finger gap stays 100 pixels, so there is no pinch, only a change of direction: from finger 1
// to finger 0 it goes from (-100, 0) to (0, -100), a quarter turn.
TEST(MyCamera, TwistTurnsTheRigAboutItsPosition) {
  RigHarness r;
  // Finger 1 circles a quarter turn counter-clockwise (on screen, y up)
  // about finger 0... measured as the vector from touch 1 to touch 0.
  r.input().MultiTouch({{{640, 360}, {640, 360}}, {{740, 360}, {640, 460}}});
  r.h.platform().RunScript(1);
  ExpectAngle(std::fabs(r.heading()), 90);
}

// Screen y grows upward, so a negative dy is a downward swipe and raises the tilt. The last row
// stays between the limits of 10 and 90: 72 pixels at 100 degrees per 720 pixels give 10, so 45
// becomes 55.
TEST(MyCamera, ThreeFingerTiltStopsAtItsLimits) {
  const struct {
    float dy;
    float tilt;
  } rows[] = {{-1000, 90}, {1000, 10}, {-72, 45 + 72 * 100.0f / 720}};
  for (const auto& row : rows) {
    RigHarness r;
    r.input().MultiTouch({{{500, 400}, {500, 400 + row.dy}},
                          {{640, 400}, {640, 400 + row.dy}},
                          {{780, 400}, {780, 400 + row.dy}}});
    r.h.platform().RunScript(1);
    EXPECT_NEAR(r.rig->TiltAngle(), row.tilt, 0.05f) << row.dy;
  }
}

TEST(MyCamera, LiftingAFingerOfAPinchDoesNotJump) {
  RigHarness r;
  // Two fingers, then finger 1 lifts while finger 0 stays; the remaining
  // finger re-initialises and only pans from the frame after.
  r.input().MultiTouch({{{400, 360}, {400, 360}}, {{800, 360}, {800, 360}}});
  r.input().Drag({400, 360}, {300, 360}, 2);
  r.h.platform().RunScript(1);
  // The midpoint was at x 600 and the finger left is at 400. Were that shift taken as a pan, it
  // would add 200 pixels to the 100 really dragged.
  EXPECT_NEAR(r.pos().x, 100 * r.rig->GetRatioByHeight(), 1e-3);
}

TEST(MyCamera, DesktopWheelKeysAndRightDrag) {
  RigHarness r;
  engine::PlatformEvent over;
  over.type = engine::PlatformEvent::Type::MouseMove;
  over.position = {640, 360};
  r.h.platform().window().Push(over);
  r.h.Frame();
  engine::PlatformEvent wheel;
  wheel.type = engine::PlatformEvent::Type::MouseWheel;
  wheel.wheel = {0, 2};
  r.h.platform().window().Push(wheel);
  r.h.Frame();
  EXPECT_NEAR(r.zoom(), -50 + 2 * MyCamera::WHEEL_ZOOM_STEP, 1e-4) << "wheel away brings the camera closer";

  engine::PlatformEvent key;
  key.type = engine::PlatformEvent::Type::KeyDown;
  key.key = engine::Key::PageUp;
  r.h.platform().window().Push(key);
  // The key stays down without further events for 30 frames of a thirtieth of a second, one second
  // of tilting.
  r.h.Frames(30);
  EXPECT_NEAR(r.rig->TiltAngle(), 45 + MyCamera::KEY_TILT_SPEED * 30 / 30.0f, 0.2f);
  // The event still holds PageUp here, so this releases it before D goes down; otherwise the tilt
  // would go on changing.
  key.type = engine::PlatformEvent::Type::KeyUp;
  r.h.platform().window().Push(key);
  key.type = engine::PlatformEvent::Type::KeyDown;
  key.key = engine::Key::D;
  r.h.platform().window().Push(key);
  r.h.Frames(10);
  EXPECT_GT(r.pos().x, 0);
  // The heading is still 0, so D moves along x alone; the drag that turns the rig must therefore
  // come after this.
  EXPECT_NEAR(r.pos().z, 0, 1e-3);

  engine::PlatformEvent mouse;
  mouse.position = {640, 360};
  mouse.type = engine::PlatformEvent::Type::MouseDown;
  mouse.button = engine::MouseButton::Right;
  r.h.platform().window().Push(mouse);
  r.h.Frame();
  mouse.type = engine::PlatformEvent::Type::MouseMove;
  mouse.position = {680, 360};
  r.h.platform().window().Push(mouse);
  r.h.Frame();
  ExpectAngle(r.heading(), 40 * MyCamera::DRAG_TURN_RATIO);
}

// Uses its own scene with three values out of range at once: x 500, zoom -150 and tilt 5. Each
// must be reported, so one error may not hide the next.
TEST(MyCamera, StartReportsValuesOutsideTheRanges) {
  SceneHarness h;
  engine::SceneManager::AddScene("BadRig", [](engine::Scene&) {
    GameObject* rig = GameObject::Create("MyCamera");
    rig->transform().SetPosition({500, 0, 0});
    GameObject* tilt = GameObject::Create("Tilt", &rig->transform());
    GameObject* cam = GameObject::Create("Camera", &tilt->transform());
    cam->AddComponent<engine::Camera>();
    tilt->transform().SetLocalEulerAngles({5, 0, 0});
    cam->transform().SetLocalPosition({0, 0, -150});
    rig->AddComponent<MyCamera>();
  });
  h.Load("BadRig");
  EXPECT_TRUE(h.log().Has("Invalid position value:", true));
  EXPECT_TRUE(h.log().Has("Invalid zoom value:", true));
  EXPECT_TRUE(h.log().Has("Invalid tilt value:", true));
}

TEST(CameraToggle, EveryThirdAdPressAsksForAnInterstitial) {
  RigHarness r;
  CameraToggle* toggle = GameObject::Find("View")->GetComponent<CameraToggle>();
  // The counter lives in a singleton and could hold earlier presses; clearing the log likewise
  // keeps old lines out of the search.
  AndroidTool::single()->num = 0;
  r.h.log().Clear();
  toggle->AD();
  toggle->AD();
  EXPECT_FALSE(r.h.log().Has("插屏广告", true));
  toggle->AD();
  EXPECT_TRUE(r.h.log().Has("插屏广告", true));
  EXPECT_EQ(AndroidTool::single()->num, 0);
}

}  // namespace
