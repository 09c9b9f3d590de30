/*
 * Checks the pool that hands out copies of a template and takes them back by switching them off.
 * Copies are kept in _pool under the template's instance id, whether in use or free, so the size
 * of that list shows whether a copy was reused or newly made. The static calls work through the
 * pool component of the current scene, which means that a scene change replaces the pool and a
 * scene without one yields null.
 */
#include "view/my_pool.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace {

// Every test gets a new engine with one pool and one template, so list sizes can be checked as
// absolute numbers.
class MyPoolTest : public ::testing::Test {
 protected:
  // The engine is a member and so is ready before the body creates objects in it.
  MyPoolTest() : engine_(engine::EngineConfig{BS_ASSET_DIR, ":memory:"}) {
    pool_ = engine::GameObject::Create("MyPool")->AddComponent<MyPool>();
    gunHit_ = engine::Templates::Create("Prefabs/Effects/GunHit");
  }

  engine::Engine engine_;
  // Both pointers refer to objects the engine keeps; pool_ must not be used once another scene has
  // been loaded.
  MyPool* pool_ = nullptr;
  engine::GameObject* gunHit_ = nullptr;
};

TEST_F(MyPoolTest, InstanceIsTheScenePool) { EXPECT_EQ(MyPool::Instance(), pool_); }

TEST_F(MyPoolTest, ReleasedCopyIsReusedBeforeANewOne) {
  engine::GameObject* a = MyPool::Instantiate(gunHit_);
  engine::GameObject* b = MyPool::Instantiate(gunHit_);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name(), "GunHit(Clone)");
  EXPECT_TRUE(a->activeInHierarchy());

  // Releasing only deactivates the copy; it stays in the list, ready for the next request.
  MyPool::Destroy(a);
  EXPECT_FALSE(a->activeSelf());
  engine::GameObject* c = MyPool::Instantiate(gunHit_);
  EXPECT_EQ(c, a);
  EXPECT_TRUE(c->activeInHierarchy());
  // Two entries for three requests: a, reused as c, and b, which is still in use.
  EXPECT_EQ(pool_->_pool.at(gunHit_->GetInstanceID()).size(), 2u);
  EXPECT_EQ(pool_->_debugName.at("GunHit"), gunHit_->GetInstanceID());
}

TEST_F(MyPoolTest, CopiesGrowOnlyToTheLargestNumberInUse) {
  std::vector<engine::GameObject*> used;
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 3; ++i) used.push_back(MyPool::Instantiate(gunHit_));
    // All three are released together after being held together, so 15 requests over five rounds
    // need just three copies.
    for (engine::GameObject* o : used) MyPool::Destroy(o);
    used.clear();
  }
  EXPECT_EQ(pool_->_pool.at(gunHit_->GetInstanceID()).size(), 3u);
}

TEST_F(MyPoolTest, CopyUnderAnInactiveParentCountsAsFree) {
  engine::GameObject* a = MyPool::Instantiate(gunHit_);
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  a->transform().SetParent(&holder->transform());
  // The copy itself is never released. It is inactive only through its parent, and that is enough
  // for the pool to hand it out again.
  holder->SetActive(false);
  EXPECT_EQ(MyPool::Instantiate(gunHit_), a);
}

TEST_F(MyPoolTest, PlacedAcquisition) {
  const glm::vec3 at(1, 2, 3);
  const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  engine::GameObject* a = MyPool::Instantiate(gunHit_, at, turn);
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->transform().position().x, 1);
  EXPECT_FLOAT_EQ(a->transform().position().z, 3);
  // For unit quaternions a dot product of 1 means the same rotation.
  EXPECT_NEAR(glm::dot(a->transform().rotation(), turn), 1.0f, 1e-5f);
}

TEST_F(MyPoolTest, ReleaseLogsOnlyForObjectsNoPoolMade) {
  engine::GameObject* copy = MyPool::Instantiate(gunHit_);
  engine::GameObject* foo = engine::GameObject::Create("Foo");
  // Capturing begins after the setup, so that only lines written by Destroy are counted.
  engine::LogCapture log;
  MyPool::Destroy(copy);
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
  MyPool::Destroy(foo);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, ">>>>> not pooled object: Foo")) << log.Dump();
  // An object unknown to the pool is reported but still switched off.
  EXPECT_FALSE(foo->activeSelf());
}

TEST_F(MyPoolTest, NameWithRepeatedCloneSuffixIsStillPooled) {
  engine::GameObject* copy = MyPool::Instantiate(gunHit_);
  // The pool has to trace the copy back to GunHit by more than cutting off a single suffix.
  copy->SetName("GunHit(Clone)(Clone)");
  engine::LogCapture log;
  MyPool::Destroy(copy);
  EXPECT_TRUE(log.lines().empty()) << log.Dump();
}

TEST_F(MyPoolTest, CopyDestroyedElsewhereIsDropped) {
  engine::GameObject* a = MyPool::Instantiate(gunHit_);
  engine::GameObject::DestroyImmediate(a);
  engine::GameObject* b = MyPool::Instantiate(gunHit_);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->activeInHierarchy());
  // The entry of the destroyed copy has been removed, otherwise the list would hold two.
  EXPECT_EQ(pool_->_pool.at(gunHit_->GetInstanceID()).size(), 1u);
}

TEST_F(MyPoolTest, NextScenePoolReplacesTheInstance) {
  engine::SceneManager::AddScene(
      "Next", [](engine::Scene&) { engine::GameObject::Create("MyPool")->AddComponent<MyPool>(); });
  // Taken before the load, because afterwards pool_ points to a destroyed component and only the
  // weak reference can tell.
  const engine::WeakRef<MyPool> old(pool_);
  engine::SceneManager::LoadScene("Next");
  // LoadScene only asks for the change; the frame carries it out.
  engine_.Frame(1.0 / 30);
  EXPECT_TRUE(old.destroyed());
  ASSERT_NE(MyPool::Instance(), nullptr);
  EXPECT_EQ(MyPool::Instance()->gameObject().scene().name(), "Next");
}

TEST_F(MyPoolTest, NoPoolInTheSceneIsAnErrorNotACrash) {
  engine::SceneManager::AddScene("Empty", [](engine::Scene&) {});
  engine::SceneManager::LoadScene("Empty");
  engine_.Frame(1.0 / 30);
  engine::LogCapture log;
  EXPECT_EQ(MyPool::Instance(), nullptr);
  EXPECT_EQ(MyPool::Instantiate(gunHit_), nullptr);
  // Both calls together leave exactly one error, not one each.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

}  // namespace
