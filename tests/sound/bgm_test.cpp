/*
 * Checks that a single menu music object outlives scene changes, plays on through the menus and is
 * silent in battle. The menu scenes registered in SetUp() each create a BGM, so later menu loads
 * bring a spare one that must give way to the first. Load() changes the scene and runs a frame;
 * Music() then expects exactly one tagged object.
 */
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "sound/sound_manager.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

class BGMTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    WriteClips();
    StartEngine();
    // Every menu scene carries its own music object, as the scenes do.
    for (const char* name : {"Home", "Lobby", "Stat"}) {
      engine::SceneManager::AddScene(name, [](engine::Scene&) { BGM::Create(); });
    }
    // This scene creates no BGM, so music found in it was carried over from a menu.
    engine::SceneManager::AddScene("Game", [](engine::Scene&) {});
  }

  engine::AudioSource* Music() {
    auto tagged = engine::GameObject::FindGameObjectsWithTag("BGM");
    EXPECT_EQ(tagged.size(), 1u);
    if (tagged.empty()) return nullptr;
    BGM* bgm = tagged[0]->GetComponent<BGM>();
    return bgm ? bgm->_audio : nullptr;
  }

  void Load(const char* scene) {
    engine::SceneManager::LoadScene(scene);
    headless.Frames(1);
  }
};

TEST_F(BGMTest, MenuMusicGoesOnAcrossScenesAndIsSilentInBattle) {
  engine::Settings::SetInt("OPTION_BGM", 0);  // the menu music does not read it
  Load("Home");
  engine::AudioSource* music = Music();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->loop());
  EXPECT_EQ(music->clip->name, "MenuMusic");
  headless.Frames(25);
  // The later scenes are compared with this position; a restart would begin again at 0.
  const int64_t before = music->timeSamples();
  EXPECT_GT(before, 0);

  for (const char* scene : {"Lobby", "Stat", "Home"}) {
    Load(scene);
    EXPECT_EQ(Music(), music) << scene << ": the first music object stays";
    EXPECT_TRUE(music->isPlaying()) << scene;
    EXPECT_GE(music->timeSamples(), before) << scene << ": not restarted";
  }
  // Four menu loads have led to one start, so the spare objects never played.
  EXPECT_EQ(headless.audio().started().size(), 1u);

  Load("Game");
  ASSERT_EQ(Music(), music);
  EXPECT_FALSE(music->isPlaying());
  Load("Lobby");
  EXPECT_EQ(Music(), music);
  EXPECT_TRUE(music->isPlaying());
  // Coming back from battle counts as a second start.
  EXPECT_EQ(headless.audio().started().size(), 2u);
}

TEST_F(BGMTest, BattleStartedFromAMenuSilencesMusicButPlaysAmbience) {
  Load("Lobby");
  engine::AudioSource* music = Music();
  ASSERT_NE(music, nullptr);
  Load("Game");
  // Init() runs once the battle scene is loaded, so the ambience belongs to that scene and goes
  // with it.
  SoundManager::Init();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_TRUE(SoundManager::_bgmWar->audio->isPlaying());
  // Leaving the battle takes the ambience with its scene.
  Load("Home");
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(SoundManager::_bgmWar->Alive());
}

}  // namespace
}  // namespace sound_test
