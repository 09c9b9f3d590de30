// The placement managers find their screen through its interface: the
// lookup answers the component that implements the asked view and no other,
// follows the loaded scene and skips inactive objects.
#include "setup/placement_view.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace {

class FakeLobbyView : public engine::ComponentOf<FakeLobbyView>, public ILobbyView {
 public:
  game::UID Selected() const override { return game::UID::U_Rifle; }
  void ShowPopupMessage(const std::string& msg) override { message = msg; }
  void UpdateMoney(int32_t used) override { money = used; }
  void ShowNation(int index) override { nation = index; }

  std::string message;
  int32_t money = -1;
  int nation = 0;
};

class FakeCustomView : public engine::ComponentOf<FakeCustomView>, public ICustomView {
 public:
  game::UID Selected() const override { return game::UID::None; }
  void ShowPopupMessage(const std::string&) override {}
  void UpdateMoney(game::SIDE, int32_t) override {}
};

class PlacementViewTest : public ::testing::Test {
 protected:
  PlacementViewTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    engine::SceneManager::AddScene("Both", [](engine::Scene&) {
      engine::GameObject::Create("Custom")->AddComponent<FakeCustomView>();
      engine::GameObject::Create("Lobby")->AddComponent<FakeLobbyView>();
    });
    engine::SceneManager::AddScene("Empty", [](engine::Scene&) {});
  }
  void Load(const char* name) {
    engine::SceneManager::LoadScene(name);
    engine_.Frame(1.0 / 30);
  }

  engine::Engine engine_;
};

TEST_F(PlacementViewTest, EachManagerFindsItsOwnScreensView) {
  Load("Both");
  ILobbyView* lobby = SceneView<ILobbyView>::Current();
  ICustomView* custom = SceneView<ICustomView>::Current();
  ASSERT_NE(lobby, nullptr);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(lobby, static_cast<ILobbyView*>(engine::GameObject::FindObjectOfType<FakeLobbyView>()));
  EXPECT_EQ(custom, static_cast<ICustomView*>(engine::GameObject::FindObjectOfType<FakeCustomView>()));
  // Calls through the view reach the component behind it.
  lobby->UpdateMoney(120);
  lobby->ShowNation(1);
  EXPECT_EQ(engine::GameObject::FindObjectOfType<FakeLobbyView>()->money, 120);
  EXPECT_EQ(engine::GameObject::FindObjectOfType<FakeLobbyView>()->nation, 1);
}

TEST_F(PlacementViewTest, KeepsTheFirstFoundAndFollowsTheLoadedScene) {
  Load("Both");
  ILobbyView* first = SceneView<ILobbyView>::Current();
  ASSERT_NE(first, nullptr);
  engine::GameObject::Create("Second")->AddComponent<FakeLobbyView>();
  EXPECT_EQ(SceneView<ILobbyView>::Current(), first);
  Load("Empty");
  EXPECT_EQ(SceneView<ILobbyView>::Current(), nullptr);
  FakeLobbyView* late = engine::GameObject::Create("Late")->AddComponent<FakeLobbyView>();
  EXPECT_EQ(SceneView<ILobbyView>::Current(), static_cast<ILobbyView*>(late));
}

TEST_F(PlacementViewTest, AnInactiveViewIsNotFound) {
  Load("Empty");
  engine::GameObject* hidden = engine::GameObject::Create("Hidden");
  hidden->AddComponent<FakeCustomView>();
  hidden->SetActive(false);
  EXPECT_EQ(SceneView<ICustomView>::Current(), nullptr);
  hidden->SetActive(true);
  EXPECT_NE(SceneView<ICustomView>::Current(), nullptr);
}

}  // namespace
