// The headless backend: scripted input, audio play positions, frames.
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/mesh.h"
#include "engine/portrait.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"

namespace platform {
namespace {

using engine::GameObject;
using engine::TouchPhase;

// Every test gets a new host and engine. The host is attached in SetUp, before a test creates its
// objects, and each frame moves the clock on by 0.1 s, the step the time checks below are worked
// out from.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineConfig config;
    config.settingsPath = ":memory:";
    engine = std::make_unique<engine::Engine>(config);
    host.Attach(*engine);
  }
  // Members are destroyed in reverse order, so the engine goes first, while the host it is
  // attached to still exists.
  HeadlessPlatform host{800, 600, 0.1};
  std::unique_ptr<engine::Engine> engine;
};

// Records what the frame's input looked like.
class InputProbe : public engine::ComponentOf<InputProbe> {
 public:
  // A copy of one frame's input, since the live input state changes with the next frame.
  struct Seen {
    std::vector<engine::Touch> touches;
    bool down, up;
    glm::vec2 mouse;
  };
  std::vector<Seen> frames;

 protected:
  // Adds one entry per update, so the index into frames is the number of the frame since the probe
  // was created.
  void Update() override {
    frames.push_back({engine::Input::touches(), engine::Input::GetMouseButtonDown(0),
                      engine::Input::GetMouseButtonUp(0), engine::Input::mousePosition()});
  }
};

// The tap fills two frames and the argument of RunScript adds one more without input, hence three.
// The first touch also drives mouse button 0: down in the Began frame, up in the Ended frame.
TEST_F(HeadlessTest, TapIsABeganFrameThenAnEndedFrame) {
  auto* probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
  host.input().Tap({100, 200});
  host.RunScript(1);
  ASSERT_EQ(probe->frames.size(), 3u);
  ASSERT_EQ(probe->frames[0].touches.size(), 1u);
  EXPECT_EQ(probe->frames[0].touches[0].phase, TouchPhase::Began);
  EXPECT_TRUE(probe->frames[0].down);
  EXPECT_EQ(probe->frames[0].mouse, glm::vec2(100, 200));
  EXPECT_EQ(probe->frames[1].touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(probe->frames[1].up);
  EXPECT_TRUE(probe->frames[2].touches.empty());
}

TEST_F(HeadlessTest, DragMovesThroughPhasesAndDeltas) {
  auto* probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
  // Four steps give one Began, four Moved and one Ended frame, six in all; the last argument is
  // the finger id.
  host.input().Drag({0, 0}, {100, 50}, 4, 3);
  host.RunScript();
  ASSERT_EQ(probe->frames.size(), 6u);
  const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                 TouchPhase::Moved, TouchPhase::Moved, TouchPhase::Ended};
  for (size_t i = 0; i < 6; ++i) {
    ASSERT_EQ(probe->frames[i].touches.size(), 1u);
    EXPECT_EQ(probe->frames[i].touches[0].phase, expected[i]) << i;
    EXPECT_EQ(probe->frames[i].touches[0].fingerId, 3);
  }
  // Each step covers a quarter of the way, (100, 50) / 4 = (25, 12.5). Frame 2 is the second step,
  // so the finger stands at (50, 25).
  EXPECT_EQ(probe->frames[2].touches[0].position, glm::vec2(50, 25));
  EXPECT_EQ(probe->frames[2].touches[0].deltaPosition, glm::vec2(25, 12.5f));
}

TEST_F(HeadlessTest, MultiTouchFingersMoveTogether) {
  auto* probe = GameObject::Create("Probe")->AddComponent<InputProbe>();
  // A pinch: two fingers spreading over three frames.
  host.input().MultiTouch({{{390, 300}, {380, 300}, {370, 300}}, {{410, 300}, {420, 300}, {430, 300}}});
  host.RunScript();
  // Three points per finger fill three frames, and a fourth ends both touches.
  ASSERT_EQ(probe->frames.size(), 4u);
  for (size_t i = 0; i < 4; ++i) ASSERT_EQ(probe->frames[i].touches.size(), 2u) << i;
  EXPECT_EQ(probe->frames[0].touches[1].phase, TouchPhase::Began);
  // The last listed points are reached in frame 2, before the Ended frame, and the fingers keep
  // the order in which they were given.
  EXPECT_EQ(probe->frames[2].touches[0].position, glm::vec2(370, 300));
  EXPECT_EQ(probe->frames[2].touches[1].position, glm::vec2(430, 300));
  EXPECT_EQ(probe->frames[3].touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(probe->frames[3].touches[1].phase, TouchPhase::Ended);
}

// Builds a silent clip whose length follows from its sample count: 1 s at the default rate is 1000
// zero samples. The product is truncated to a whole number of samples.
std::shared_ptr<engine::AudioClip> Clip(const char* name, float seconds, int rate = 1000) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->frequency = rate;
  clip->samples.assign(static_cast<size_t>(seconds * static_cast<float>(rate)), 0.0f);
  return clip;
}

TEST_F(HeadlessTest, PlayPositionsAdvanceWithTime) {
  auto* src = GameObject::Create("S")->AddComponent<engine::AudioSource>();
  // Turned off so that the explicit Play below is the one start that the log of started clips
  // shows.
  src->playOnAwake = false;
  src->clip = Clip("Rifle", 1.0f);
  src->Play();
  EXPECT_EQ(host.audio().started(), std::vector<std::string>{"Rifle"});
  host.Frames(3);  // 0.3 s
  EXPECT_NEAR(src->time(), 0.3f, 1e-3);
  src->Pause();
  host.Frames(3);
  // Three more frames have passed, yet the position is unchanged: a paused source keeps its place
  // while the clock runs on.
  EXPECT_NEAR(src->time(), 0.3f, 1e-3);
  EXPECT_FALSE(src->isPlaying());
  src->UnPause();
  // Resumes at 0.3 s, and eight frames lead to 1.1 s, beyond the 1 s clip. The voice is then
  // dropped by the backend, not just marked as stopped.
  host.Frames(8);  // past the end
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(host.audio().voiceCount(), 0u);
  src->UnPause();  // a stopped source stays stopped
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(HeadlessTest, LoopingWrapsAndStartPositionIsHonoured) {
  auto* src = GameObject::Create("S")->AddComponent<engine::AudioSource>();
  src->playOnAwake = false;
  src->clip = Clip("WarAmbience", 1.0f);
  src->SetLoop(true);
  // Set before Play, so the voice starts there instead of at the beginning.
  src->SetTime(0.75f);
  src->Play();
  EXPECT_NEAR(src->time(), 0.75f, 1e-3);
  host.Frames(5);  // 0.75 + 0.5 wraps to 0.25
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.25f, 1e-3);
  src->SetVolume(0.2f);
  // The source has the voice with id 1, the only one this test starts. The new volume reaches the
  // running voice without a frame in between.
  EXPECT_FLOAT_EQ(host.audio().Find(1)->volume, 0.2f);
  src->gameObject().SetActive(false);  // disabling stops
  EXPECT_EQ(host.audio().voiceCount(), 0u);
}

TEST_F(HeadlessTest, PlayOnAwakeStartsWhenEnabled) {
  GameObject* go = GameObject::Create("S");
  // Inactive while the source is added, so the clip is in place when activation triggers the
  // automatic start.
  go->SetActive(false);
  auto* src = go->AddComponent<engine::AudioSource>();
  src->clip = Clip("BGM", 10);
  EXPECT_FALSE(src->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(HeadlessTest, SceneRunsFrameByFrameAndATapPressesAButton) {
  engine::SceneManager::AddScene("Home", [](engine::Scene&) {
    GameObject* canvas = GameObject::Create("Canvas");
    // The reference resolution equals the window size, so one canvas unit is one pixel and the tap
    // can be aimed in canvas units.
    canvas->AddComponent<engine::Canvas>()->referenceResolution = {800, 600};
    GameObject* button = GameObject::Create("Battle", &canvas->transform());
    button->AddComponent<engine::RectTransform>()->Place({1, 0}, {200, 100}, {-100, 50});
    button->AddComponent<engine::Image>();
    GameObject* label = GameObject::Create("Text", &button->transform());
    label->AddComponent<engine::RectTransform>()->Stretch();
    label->AddComponent<engine::Text>()->text = "Battle";
    auto* b = button->AddComponent<engine::Button>();
    // The listener keeps a plain pointer to the label, which is a child of the button and belongs
    // to the same scene.
    b->onClick.AddListener([label] { label->GetComponent<engine::Text>()->text = "Pressed"; });
  });
  engine::SceneManager::LoadScene("Home");
  // Two waiting frames, two for the tap and one extra make the five rendered frames checked below;
  // at 0.1 s each, both clocks then read 0.5 s.
  host.input().Wait(2);
  host.input().Tap({600, 100});
  host.RunScript(1);
  // Looked up by its path from the root, because the pointers in the scene callback are local to
  // it.
  GameObject* label = GameObject::Find("Canvas/Battle/Text");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<engine::Text>()->text, "Pressed");
  EXPECT_EQ(host.renderer().framesRendered(), 5);
  // The two UI items drawn are the button's image and the label's text; the canvas itself is not
  // counted.
  EXPECT_EQ(host.renderer().lastUiCount(), 2u);
  EXPECT_NEAR(engine::Time::time(), 0.5f, 1e-5);
  EXPECT_NEAR(host.clock().Now(), 0.5, 1e-9);
}

TEST_F(HeadlessTest, ResizeReachesTheScreen) {
  host.window().Resize(1024, 768);
  // The window size is passed on to the engine's screen values by the time this frame is done.
  host.Frame();
  EXPECT_EQ(engine::Screen::width(), 1024);
  EXPECT_EQ(engine::Screen::height(), 768);
}

// A portrait drawn once and shown by a card: the renderer keeps the target as
// an image of the portrait's background colour, counts its draws and showings,
// and forgets it once the engine's texture is gone.
TEST_F(HeadlessTest, RenderTexturesAreKeptAsKnownColourImages) {
  // The template has to exist before the portrait is created, since the portrait asks for it by
  // this name.
  GameObject* t = engine::Templates::Create("Prefabs/Box");
  t->AddComponent<engine::MeshRenderer>()->mesh =
      engine::MeshBuilder().AddBox({0, 0, 0}, {1, 1, 1}, engine::Color::Red()).Build();
  engine::PortraitSettings settings;
  settings.width = 48;
  settings.height = 40;
  settings.background = engine::Color(0.2f, 0.3f, 0.4f, 1);
  engine::Portrait* portrait = engine::Portrait::Create("Prefabs/Box", settings);
  ASSERT_NE(portrait, nullptr);
  // A weak pointer lets the test see when the texture is released without keeping it alive itself.
  std::weak_ptr<const engine::RenderTexture> texture = portrait->texture();
  GameObject* card = GameObject::Create("Card");
  card->AddComponent<engine::Canvas>();
  card->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, {48, 40});
  card->AddComponent<engine::Image>()->sprite = portrait->sprite();

  host.Frames(4);
  const HeadlessRenderer::Target* target = host.renderer().FindTarget(*texture.lock());
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->width, 48);
  EXPECT_EQ(target->height, 40);
  // Drawing and showing are counted apart: the portrait was rendered once, while the card showed
  // the kept image in each of the four frames.
  EXPECT_EQ(target->timesDrawn, 1);
  EXPECT_EQ(target->timesShown, 4);
  EXPECT_EQ(target->color, settings.background);
  // Looks at the last frame only: by the fourth frame no camera was drawing into a texture any
  // more.
  EXPECT_EQ(host.renderer().lastTargetCameraCount(), 0u);
  // Asks for one more drawing, which the next frame carries out, bringing the count from 1 to 2.
  portrait->Refresh();
  host.Frame();
  EXPECT_EQ(host.renderer().lastTargetCameraCount(), 1u);
  EXPECT_EQ(host.renderer().FindTarget(*texture.lock())->timesDrawn, 2);

  EXPECT_EQ(host.renderer().targetCount(), 1u);
  GameObject::Destroy(&portrait->gameObject());
  GameObject::Destroy(card);
  // Gives the destroyed portrait and card time to let go of the texture, and the renderer time to
  // drop its image of it.
  host.Frames(2);
  EXPECT_TRUE(texture.expired());
  EXPECT_EQ(host.renderer().targetCount(), 0u);
}

}  // namespace
}  // namespace platform
