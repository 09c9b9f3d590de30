// Sounds placed on the field: the listener's law, and a spatial source heard
// through the game's mixer from where its object stands.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "platform/sdl/mixer.h"
#include "platform/sdl/mixer_output.h"

namespace {

using engine::AudioListener;
using engine::AudioPlacement;

const glm::vec3 kEar{0, 0, 0};
const glm::vec3 kRight{1, 0, 0};
const glm::vec3 kForward{0, 0, 1};

TEST(AudioListener, PansByBearingAcrossTheView) {
  struct Row {
    glm::vec3 point;
    float pan;
  };
  const Row rows[] = {
      {{0, 0, 10}, 0.0f},
      {{-10, 0, 0}, -AudioListener::kPanWidth},
      {{10, 0, 0}, AudioListener::kPanWidth},
      {{-10, 0, 10}, -AudioListener::kPanWidth * std::sqrt(0.5f)},
      {{10, 5, 10}, AudioListener::kPanWidth * std::sqrt(0.5f)},  // height does not pan
      {{0, 0, 0}, 0.0f},
  };
  for (const Row& row : rows) {
    const AudioPlacement p = AudioListener::Place(kEar, kRight, kForward, 30, 1, row.point);
    EXPECT_NEAR(p.pan, row.pan, 1e-5f) << row.point.x << " " << row.point.z;
  }
}

TEST(AudioListener, TheSideOfThePictureIsTheSideSpeaker) {
  const float edge = std::sin(glm::radians(40.0f));
  struct Row {
    float degrees;  // bearing, left negative
    float pan;
  };
  const Row rows[] = {
      {0, 0},
      {-20, -AudioListener::kPanWidth * std::sin(glm::radians(20.0f)) / edge},
      {40, AudioListener::kPanWidth},
      {-40, -AudioListener::kPanWidth},
      {70, AudioListener::kPanWidth},  // out of the picture: at the side
  };
  for (const Row& row : rows) {
    const float a = glm::radians(row.degrees);
    const glm::vec3 point{30 * std::sin(a), 0, 30 * std::cos(a)};
    EXPECT_NEAR(AudioListener::Place(kEar, kRight, kForward, 30, edge, point).pan, row.pan, 1e-4f) << row.degrees;
  }
}

TEST(AudioListener, FartherThanTheFocusIsQuieterAndDuller) {
  // Within the focus: as recorded.
  for (float d : {0.0f, 10.0f, 30.0f}) {
    const AudioPlacement p = AudioListener::Place(kEar, kRight, kForward, 30, 1, {0, 0, d});
    EXPECT_EQ(p.attenuation, 1.0f) << d;
    EXPECT_EQ(p.cutoff, 0.0f) << d;
  }
  float level = 1, cutoff = 1e9f;
  for (float d : {45.0f, 60.0f, 90.0f, 150.0f, 300.0f}) {
    const AudioPlacement p = AudioListener::Place(kEar, kRight, kForward, 30, 1, {0, 0, d});
    EXPECT_LT(p.attenuation, level) << d;
    EXPECT_GE(p.attenuation, AudioListener::kFloor) << d;
    EXPECT_GT(p.cutoff, 0.0f) << d;
    EXPECT_LE(p.cutoff, cutoff) << d;
    level = p.attenuation;
    cutoff = p.cutoff;
  }
  EXPECT_LT(level, 0.2f);
  EXPECT_EQ(cutoff, AudioListener::kDullestHz);
  // The law is by the focus, so a zoomed-out view plays its field in full.
  EXPECT_EQ(AudioListener::Place(kEar, kRight, kForward, 100, 1, {0, 0, 90}).attenuation, 1.0f);
}

TEST(AudioListener, BrokenPointsAndFocusStaySafe) {
  const float nan = std::nanf("");
  const AudioPlacement p = AudioListener::Place(kEar, kRight, kForward, 30, 1, {nan, 0, 1});
  EXPECT_EQ(p, AudioPlacement{});
  const AudioPlacement q = AudioListener::Place(kEar, kRight, kForward, nan, nan, {0, 0, 60});
  EXPECT_TRUE(std::isfinite(q.attenuation));
  EXPECT_LT(q.attenuation, 1.0f);  // the default focus
}

// The engine's audio output over the game's mixer, into memory.
class Recorder final : public platform::MixerOutput {
 public:
  static constexpr int kRate = 48000;
  std::vector<float> mix;

 protected:
  void Update(std::span<platform::Voice> voices, double seconds) override {
    const auto frames = static_cast<std::size_t>(seconds * kRate + 0.5);
    const std::size_t at = mix.size();
    mix.resize(at + frames * 2);
    mixer_.Mix(voices, std::span<float>(mix.data() + at, frames * 2));
  }

 private:
  platform::Mixer mixer_{kRate, 2};
};

struct Rms {
  double left = 0, right = 0;
};

class PlacedSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{"", ":memory:"});
    engine::Platform platform;
    platform.audio = &output_;
    engine_->SetPlatform(platform);
    engine::GameObject* eye = engine::GameObject::Create("Camera");
    eye->AddComponent<engine::Camera>();
    eye->transform().SetPosition({0, 0, 0});  // looking along +z, +x to the right
  }
  void TearDown() override {
    engine_->SetPlatform({});
    engine_.reset();
  }

  // A steady tone of hz played from point for a while; the RMS of each
  // channel once it has settled.
  Rms Hear(const glm::vec3& point, float hz = 440) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->channels = 1;
    clip->frequency = Recorder::kRate;
    clip->samples.resize(Recorder::kRate);
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
      clip->samples[i] = 0.3f * std::sin(2 * 3.14159265f * hz * static_cast<float>(i) / Recorder::kRate);
    }
    engine::GameObject* go = engine::GameObject::Create("Shot");
    go->transform().SetPosition(point);
    engine::AudioSource* source = go->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->spatial = true;
    source->clip = clip;
    source->SetLoop(true);
    source->Play();
    output_.mix.clear();
    for (int i = 0; i < 10; ++i) engine_->Frame(0.02);
    source->Stop();
    Rms r;
    const std::size_t from = output_.mix.size() / 2;  // past the first ramp
    for (std::size_t i = from; i + 1 < output_.mix.size(); i += 2) {
      r.left += static_cast<double>(output_.mix[i]) * output_.mix[i];
      r.right += static_cast<double>(output_.mix[i + 1]) * output_.mix[i + 1];
    }
    const double n = static_cast<double>(output_.mix.size() - from) / 2;
    r.left = std::sqrt(r.left / n);
    r.right = std::sqrt(r.right / n);
    engine::GameObject::Destroy(go);
    return r;
  }

  Recorder output_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(PlacedSourceTest, ASourceOnTheLeftIsLouderInTheLeftChannel) {
  const Rms left = Hear({-10, 0, 10});
  const Rms right = Hear({10, 0, 10});
  const Rms centre = Hear({0, 0, 10});
  EXPECT_GT(left.left, 2 * left.right);
  EXPECT_GT(right.right, 2 * right.left);
  EXPECT_NEAR(centre.left, centre.right, 1e-4);
  EXPECT_NEAR(centre.left, 0.3 / std::sqrt(2.0), 1e-3) << "centred: as recorded";
  // Same power wherever it is panned.
  EXPECT_NEAR(left.left * left.left + left.right * left.right, 2 * centre.left * centre.left, 1e-3);
}

TEST_F(PlacedSourceTest, LevelFallsWithDistanceAndFarIsDuller) {
  double previous = 1;
  for (float d : {20.0f, 50.0f, 100.0f, 200.0f}) {
    const double level = Hear({0, 0, d}).left;
    EXPECT_LT(level, previous) << d;
    previous = level;
  }
  // A far source loses more of a high tone than of a low one.
  const double lowKept = Hear({0, 0, 150}, 200).left / Hear({0, 0, 10}, 200).left;
  const double highKept = Hear({0, 0, 150}, 6000).left / Hear({0, 0, 10}, 6000).left;
  EXPECT_LT(highKept, 0.5 * lowKept);
}

TEST_F(PlacedSourceTest, ASourceThatIsNotSpatialIsHeardAsRecorded) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->channels = 1;
  clip->frequency = Recorder::kRate;
  clip->samples.assign(Recorder::kRate, 0.25f);
  engine::GameObject* go = engine::GameObject::Create("Music");
  go->transform().SetPosition({-500, 0, 500});
  engine::AudioSource* source = go->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->clip = clip;
  source->Play();
  output_.mix.clear();
  engine_->Frame(0.02);
  ASSERT_FALSE(output_.mix.empty());
  for (float s : output_.mix) EXPECT_EQ(s, 0.25f);
}

}  // namespace
