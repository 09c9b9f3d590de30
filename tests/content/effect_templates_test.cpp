// The battlefield effects as the game builds them: each goes back to the
// pool when it has played out (and not before its last layer has), leaves
// nothing behind but what it should (the howitzer's crater), and a scene
// that fires every effect again and again keeps as many copies as it needs
// at once and no more.
#include "content/effects/effect_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "content/effects/effect_textures.h"
#include "content/effects/effects_scene.h"
#include "engine/game_object.h"
#include "engine/particle_system.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "scene_harness.h"
#include "view/bomb_crater_controller.h"
#include "view/brown_smoke.h"
#include "view/my_pool.h"
#include "view/res.h"
#include "view/str.h"

namespace {

using engine::GameObject;
using engine::ParticleSystem;

constexpr double kFrame = 1.0 / 30.0;

class EffectTemplatesTest : public ::testing::Test {
 protected:
  EffectTemplatesTest() {
    engine::Random::InitState(5);
    content::effects::RegisterEffectTemplates();
    engine::SceneManager::AddScene("EffectTest", [](engine::Scene&) {
      GameObject::Create("MyPool")->AddComponent<MyPool>();
    });
    harness_.Load("EffectTest");
    Res::Load();
  }

  static GameObject* Template(const std::string& path) { return engine::Resources::LoadTemplate(path); }

  // Live particles of every system below the root, the root's own left out.
  static int ChildParticles(GameObject& root) {
    std::vector<ParticleSystem*> systems;
    root.GetComponentsInChildren<ParticleSystem>(systems, true);
    int n = 0;
    for (ParticleSystem* s : systems) {
      if (&s->gameObject() != &root) n += s->particleCount();
    }
    return n;
  }

  static int Copies(const GameObject* original) {
    const auto it = MyPool::Instance()->_pool.find(original->GetInstanceID());
    return it == MyPool::Instance()->_pool.end() ? 0 : static_cast<int>(it->second.size());
  }

  static HarnessOptions Options() {
    HarnessOptions o;
    o.frameSeconds = kFrame;
    return o;
  }

  SceneHarness harness_{Options()};
};

// Longest a one-shot effect may take; the burning wreck smoulders longest.
double MaxSeconds(const char* name) { return std::strcmp(name, Str::VehicleFire) == 0 ? 30.0 : 8.0; }

TEST_F(EffectTemplatesTest, EveryEffectPlaysWhereItIsPlacedAndGoesBackWhenItsLastLayerEnds) {
  const char* const* names = content::effects::EffectNames();
  for (int i = 0; i < content::effects::kEffectCount; ++i) {
    const char* name = names[i];
    if (std::strcmp(name, Str::BrownSmoke) == 0) continue;  // released by its vehicle
    SCOPED_TRACE(name);
    GameObject* original = Template(std::string("Prefabs/Effects/") + name);
    ASSERT_NE(original, nullptr);
    const glm::vec3 at(3.0f * static_cast<float>(i), 0.5f, -4.0f);
    GameObject* copy = MyPool::Instantiate(original, at, glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    ParticleSystem* root = copy->GetComponent<ParticleSystem>();
    ASSERT_NE(root, nullptr);
    harness_.Frames(6);

    // The particles start around the place, not at the origin.
    std::vector<ParticleSystem*> systems;
    copy->GetComponentsInChildren<ParticleSystem>(systems, true);
    int near = 0, total = 0;
    for (ParticleSystem* s : systems) {
      for (int k = 0; k < s->particleCount(); ++k, ++total) {
        if (glm::length(s->WorldPosition(s->particles()[k]) - at) < 4.0f) ++near;
      }
    }
    EXPECT_GT(total, 0);
    EXPECT_EQ(near, total);

    double t = 6 * kFrame;
    bool cutShort = false;
    while (copy->activeInHierarchy() && t < MaxSeconds(name)) {
      if (root->isStopped() && ChildParticles(*copy) > 0) cutShort = true;
      harness_.Frame();
      t += kFrame;
    }
    EXPECT_FALSE(copy->activeInHierarchy()) << "still playing after " << t << " s";
    EXPECT_FALSE(cutShort) << "the root stopped while a layer below still showed";
    EXPECT_GT(t, 0.3);
    // Taken again, the same copy comes back.
    EXPECT_EQ(MyPool::Instantiate(original, at, glm::quat(1, 0, 0, 0)), copy);
    EXPECT_EQ(Copies(original), 1);
    MyPool::Destroy(copy);
  }
}

TEST_F(EffectTemplatesTest, HowitzerBurstLeavesACraterThatFadesAndReturns) {
  GameObject* crater = Template(std::string("Prefabs/") + Str::BombCrater);
  ASSERT_NE(crater, nullptr);
  ASSERT_NE(crater->transform().Find("SpriteRenderer"), nullptr);
  EXPECT_NE(crater->GetComponent<BombCraterController>(), nullptr);
  GameObject* burst = Template(std::string("Prefabs/Effects/") + Str::HowitzerDebris);
  MyPool::Instantiate(burst, {4, 0, 6}, glm::quat(1, 0, 0, 0));
  harness_.Frame();
  ASSERT_EQ(Copies(crater), 1);
  const auto& copies = MyPool::Instance()->_pool.find(crater->GetInstanceID())->second;
  GameObject* laid = copies[0].Get();
  ASSERT_NE(laid, nullptr);
  EXPECT_TRUE(laid->activeInHierarchy());
  EXPECT_NEAR(laid->transform().position().x, 4, 1e-4f);
  EXPECT_NEAR(laid->transform().position().y, 0, 1e-4f);
  // Other effects leave no crater.
  MyPool::Instantiate(Template(std::string("Prefabs/Effects/") + Str::CannonDebris), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  harness_.Frame();
  EXPECT_EQ(Copies(crater), 1);
}

TEST_F(EffectTemplatesTest, ExhaustSmokeEmitsOnlyWhilePlayedAndIsHandedBackDetached) {
  GameObject* vehicle = GameObject::Create("Vehicle");
  GameObject* smokeObject = BrownSmoke::Create(*vehicle);
  ASSERT_NE(smokeObject, nullptr);
  auto* smoke = smokeObject->GetComponent<BrownSmoke>();
  ASSERT_NE(smoke, nullptr);
  ParticleSystem* ps = smokeObject->GetComponent<ParticleSystem>();
  smoke->Stop();
  harness_.Frames(30);
  EXPECT_EQ(ps->particleCount(), 0);
  smoke->Play();
  harness_.Frames(30);
  EXPECT_GT(ps->particleCount(), 5);
  smoke->Stop();
  harness_.Frames(60);  // every puff has thinned away
  EXPECT_EQ(ps->particleCount(), 0);
  smoke->Release();
  EXPECT_EQ(smokeObject->transform().parent(), nullptr);
  EXPECT_FALSE(smokeObject->activeInHierarchy());
}

TEST_F(EffectTemplatesTest, ShowcaseFiringEveryEffectAgainKeepsItsCopies) {
  content::effects::RegisterEffectTemplates();
  engine::SceneManager::AddScene(content::effects::kEffectsScene, content::effects::BuildEffectsScene);
  harness_.Load(content::effects::kEffectsScene);
  const auto count = [] {
    size_t n = 0;
    for (const auto& [name, id] : MyPool::Instance()->_debugName) {
      if (name != Str::BombCrater) n += MyPool::Instance()->_pool[id].size();
    }
    return n;
  };
  // A round every 8 s; the longest effect (the burning wreck) lasts about
  // 22 s, so after 40 s the pool holds what the overlap needs.
  harness_.Frames(static_cast<int>(40 / kFrame));
  const size_t after = count();
  EXPECT_GT(after, 13u);
  harness_.Frames(static_cast<int>(30 / kFrame));  // four more rounds
  EXPECT_EQ(count(), after);
  // Craters lie five minutes: one per howitzer burst so far (a round at
  // 0.3 s and every 8 s after).
  const GameObject* crater = Template(std::string("Prefabs/") + Str::BombCrater);
  EXPECT_EQ(Copies(crater), 9);
}

// Every particle of every effect draws from the one atlas, each look from
// a region inside it that no other look overlaps, so the renderer can draw
// a frame's particles of one blend in one go.
TEST_F(EffectTemplatesTest, EveryEffectDrawsFromTheOneAtlasInRegionsThatDoNotOverlap) {
  const auto& textures = content::effects::Textures();
  ASSERT_TRUE(textures.atlas);
  const std::vector<glm::vec4> regions = {textures.smoke, textures.flame, textures.flash,
                                          textures.streak, textures.debris, textures.ring};
  for (size_t i = 0; i < regions.size(); ++i) {
    const glm::vec4& a = regions[i];
    EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.z <= 1 && a.w <= 1 && a.x < a.z && a.y < a.w) << "region " << i;
    for (size_t k = i + 1; k < regions.size(); ++k) {
      const glm::vec4& b = regions[k];
      const bool apart = a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y;
      EXPECT_TRUE(apart) << "regions " << i << " and " << k << " overlap";
    }
  }
  int renderers = 0;
  for (const char* name : {Str::GunHit, Str::GunDebris, Str::GunShot, Str::GunShotMulti, Str::CannonHit,
                           Str::CannonDebris, Str::CannonShot, Str::CannonHeavyShot, Str::HowitzerDebris,
                           Str::RocketShot, Str::VehicleExplosion, Str::VehicleFire, Str::GrenadeDebris,
                           Str::BrownSmoke}) {
    GameObject* root = Template(std::string("Prefabs/Effects/") + name);
    ASSERT_NE(root, nullptr) << name;
    std::vector<engine::ParticleSystemRenderer*> found;
    root->GetComponentsInChildren<engine::ParticleSystemRenderer>(found, true);
    for (const engine::ParticleSystemRenderer* r : found) {
      ++renderers;
      EXPECT_EQ(r->material.texture, textures.atlas) << name << "/" << r->gameObject().name();
      EXPECT_NE(std::find(regions.begin(), regions.end(), r->textureRegion), regions.end())
          << name << "/" << r->gameObject().name();
    }
  }
  EXPECT_GT(renderers, 14);
}

}  // namespace
