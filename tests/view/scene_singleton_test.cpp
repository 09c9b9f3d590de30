/*
 * Checks a component that is found through a static Instance(). The first successful search is
 * cached, a failed one is not, and a scene change drops the cached component so that the next call
 * searches the new scene. Only active objects are found and none is ever created by asking.
 */
#include "view/scene_singleton.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace {

class Screen : public engine::ComponentOf<Screen, SceneSingleton<Screen>> {};

class SceneSingletonTest : public ::testing::Test {
 protected:
  SceneSingletonTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    engine::SceneManager::AddScene(
        "WithScreen", [](engine::Scene&) { engine::GameObject::Create("Screen")->AddComponent<Screen>(); });
    engine::SceneManager::AddScene("Empty", [](engine::Scene&) {});
  }
  void Load(const char* name) {
    engine::SceneManager::LoadScene(name);
    // The requested scene is in place only after a frame has run.
    engine_.Frame(1.0 / 30);
  }

  engine::Engine engine_;
};

TEST_F(SceneSingletonTest, FindsAndCachesTheSceneComponent) {
  Load("WithScreen");
  Screen* first = Screen::Instance();
  ASSERT_NE(first, nullptr);
  engine::GameObject::Create("Second")->AddComponent<Screen>();
  // With two candidates in the scene the cached one must stay the answer.
  EXPECT_EQ(Screen::Instance(), first);
}

TEST_F(SceneSingletonTest, NothingFoundIsSearchedAgainLater) {
  Load("Empty");
  EXPECT_EQ(Screen::Instance(), nullptr);
  // The null of the earlier call must not have been cached, or this component would never be
  // found.
  Screen* made = engine::GameObject::Create("Late")->AddComponent<Screen>();
  EXPECT_EQ(Screen::Instance(), made);
}

TEST_F(SceneSingletonTest, FollowsTheLoadedScene) {
  Load("WithScreen");
  // A weak reference can still be asked after the scene and its component are gone.
  const engine::WeakRef<Screen> old(Screen::Instance());
  ASSERT_TRUE(old);
  Load("Empty");
  EXPECT_TRUE(old.destroyed());
  EXPECT_EQ(Screen::Instance(), nullptr);
  Load("WithScreen");
  ASSERT_NE(Screen::Instance(), nullptr);
  EXPECT_TRUE(Screen::Instance()->alive());
}

TEST_F(SceneSingletonTest, InactiveObjectIsNotFound) {
  Load("Empty");
  engine::GameObject* hidden = engine::GameObject::Create("Hidden");
  hidden->AddComponent<Screen>();
  hidden->SetActive(false);
  EXPECT_EQ(Screen::Instance(), nullptr);
}

TEST_F(SceneSingletonTest, NeverCreatesOne) {
  Load("Empty");
  EXPECT_EQ(Screen::Instance(), nullptr);
  // Passing true includes inactive objects, so even a hidden one made by Instance() would be
  // found.
  EXPECT_EQ(engine::GameObject::FindObjectOfType<Screen>(true), nullptr);
}

}  // namespace
