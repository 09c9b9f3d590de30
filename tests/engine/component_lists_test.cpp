// The lists the engine's systems walk, checked against a full scan of the
// scene (every component of every live object, cast), after every step of a
// long run of random scene changes with a fixed seed.
#include "engine/component_lists.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/scene_system.h"
#include "engine/ui.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// What a list must hold: the components of class T on live objects, in
// scene order, that run (or, for cameras, that are attached at all).
template <typename T>
std::vector<Component*> Scan(bool attached) {
  std::vector<Component*> out;
  Engine::Current().scenes().ForEachLive(
      [&](GameObject& go) {
        for (const auto& c : go.components()) {
          if (dynamic_cast<T*>(c.get()) && (attached || c->isActiveAndEnabled())) out.push_back(c.get());
        }
        return true;
      },
      true);
  return out;
}

template <typename T>
std::vector<Component*> Listed(ComponentList list) {
  std::vector<Component*> out;
  Engine::Current().scenes().lists().ForEach<T>(list, [&](T& c) {
    if (!c.gameObject().destroyQueued()) out.push_back(&c);
  });
  return out;
}

class ComponentListsTest : public EngineTest {
 protected:
  void ExpectListsMatchScan(int step) {
    SCOPED_TRACE("after step " + std::to_string(step));
    EXPECT_EQ(Listed<Renderer>(ComponentList::Renderers), Scan<Renderer>(false));
    EXPECT_EQ(Listed<Light>(ComponentList::Lights), Scan<Light>(false));
    EXPECT_EQ(Listed<Rigidbody>(ComponentList::Rigidbodies), Scan<Rigidbody>(false));
    EXPECT_EQ(Listed<Collider>(ComponentList::Colliders), Scan<Collider>(false));
    EXPECT_EQ(Listed<GroundPlane>(ComponentList::GroundPlanes), Scan<GroundPlane>(false));
    EXPECT_EQ(Listed<Canvas>(ComponentList::Canvases), Scan<Canvas>(false));
    EXPECT_EQ(Listed<Camera>(ComponentList::Cameras), Scan<Camera>(true));
  }
};

TEST_F(ComponentListsTest, ListsFollowEveryAddEnableDisableCopyAndDestroy) {
  // A template with parts of several kinds, some inactive or disabled.
  GameObject* tmpl = engine->scenes().CreateTemplate("Prefabs/Thing");
  tmpl->AddComponent<MeshRenderer>();
  tmpl->AddComponent<Rigidbody>();
  GameObject* part = GameObject::Create("Part", &tmpl->transform());
  part->AddComponent<Light>();
  part->AddComponent<BoxCollider>()->SetEnabled(false);
  GameObject* off = GameObject::Create("Off", &tmpl->transform());
  off->SetActive(false);
  off->AddComponent<SpriteRenderer>();
  EXPECT_EQ(engine->scenes().lists().size(ComponentList::Renderers), 0u) << "templates are never listed";

  std::mt19937 rng(12345);
  // Weak references: what a frame destroys is freed at its end, and a raw
  // pointer kept past that could not even be asked whether it lives.
  std::vector<WeakRef<GameObject>> objects;
  std::vector<WeakRef<Component>> components;
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  for (int step = 0; step < 600; ++step) {
    // Drop what the last frame freed.
    std::erase_if(objects, [](const WeakRef<GameObject>& g) { return !g; });
    std::erase_if(components, [](const WeakRef<Component>& c) { return !c; });
    switch (rng() % 11) {
      case 0: {
        GameObject* parent = !objects.empty() && rng() % 2 ? objects[pick(objects.size())].Get() : nullptr;
        objects.push_back(GameObject::Create("Obj", parent ? &parent->transform() : nullptr));
        break;
      }
      case 1:
        objects.push_back(GameObject::Instantiate(*tmpl));
        break;
      case 2:
        if (!objects.empty()) {
          GameObject* g = objects[pick(objects.size())].Get();
          switch (rng() % 6) {
            case 0: components.push_back(g->AddComponent<MeshRenderer>()); break;
            case 1: components.push_back(g->AddComponent<Light>()); break;
            case 2: components.push_back(g->AddComponent<Rigidbody>()); break;
            case 3: components.push_back(g->AddComponent<GroundPlane>()); break;
            case 4: components.push_back(g->AddComponent<Canvas>()); break;
            default: components.push_back(g->AddComponent<Camera>()); break;
          }
        }
        break;
      case 3:
      case 4:
        if (!objects.empty()) {
          GameObject* g = objects[pick(objects.size())].Get();
          g->SetActive(!g->activeSelf());
        }
        break;
      case 5:
      case 6:
        if (!components.empty()) {
          Component* c = components[pick(components.size())].Get();
          c->SetEnabled(!c->enabled());
        }
        break;
      case 7:
        if (!objects.empty()) GameObject::Destroy(objects[pick(objects.size())].Get());
        break;
      case 8:
        if (!components.empty()) GameObject::Destroy(components[pick(components.size())].Get());
        break;
      case 9:
        if (objects.size() > 1) {
          GameObject* a = objects[pick(objects.size())].Get();
          GameObject* b = objects[pick(objects.size())].Get();
          if (a != b && !b->transform().IsChildOf(a->transform())) a->transform().SetParent(&b->transform());
        }
        break;
      default:
        Frames(1);
        break;
    }
    ExpectListsMatchScan(step);
    if (HasFailure()) return;
  }
  // Destroyed mid-frame: out of the walk at once, freed at the end.
  engine->scenes().BeginFrame();
  for (const WeakRef<GameObject>& g : objects) GameObject::Destroy(g.Get());
  ExpectListsMatchScan(-1);
  engine->scenes().EndFrame();
  EXPECT_EQ(engine->scenes().lists().size(ComponentList::Renderers), 0u);
  EXPECT_EQ(engine->scenes().lists().size(ComponentList::Cameras), 0u);
}

TEST_F(ComponentListsTest, ASceneChangeEmptiesTheListsOfTheOldSceneAndKeepsKeptObjects) {
  engine->scenes().AddScene("A", [](Scene&) {
    GameObject::Create("R")->AddComponent<MeshRenderer>();
    GameObject::Create("C")->AddComponent<Camera>();
  });
  engine->scenes().AddScene("B", [](Scene&) { GameObject::Create("L")->AddComponent<Light>(); });
  GameObject* kept = GameObject::Create("Kept");
  kept->AddComponent<MeshRenderer>();
  GameObject::DontDestroyOnLoad(kept);
  engine->scenes().LoadScene("A");
  EXPECT_EQ(engine->scenes().lists().size(ComponentList::Renderers), 2u);
  EXPECT_EQ(engine->scenes().lists().size(ComponentList::Cameras), 1u);
  engine->scenes().LoadScene("B");
  ExpectListsMatchScan(0);
  EXPECT_EQ(Listed<Renderer>(ComponentList::Renderers), std::vector<Component*>{kept->GetComponent<MeshRenderer>()});
  EXPECT_EQ(engine->scenes().lists().size(ComponentList::Cameras), 0u);
  EXPECT_EQ(engine->scenes().lists().size(ComponentList::Lights), 1u);
}

}  // namespace
}  // namespace engine::test
