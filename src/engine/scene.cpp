#include "engine/scene.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene_system.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  GetRootGameObjects(out);
  return out;
}

// Appends to out in list order without clearing it first. Objects already queued for destruction
// are left out although they are still alive, and the template store reports no roots.
void Scene::GetRootGameObjects(std::vector<GameObject*>& out) const {
  SceneSystem& scenes = Engine::Current().scenes();
  if (this == &scenes.templateStore()) return;
  for (const auto& go : scenes.objects()) {
    if (go->alive() && !go->destroyQueued() && &go->scene() == this && !go->transform().parent()) {
      out.push_back(go.get());
    }
  }
}

void SceneManager::AddScene(std::string name, Builder builder) {
  Engine::Current().scenes().AddScene(std::move(name), std::move(builder));
}

bool SceneManager::HasScene(std::string_view name) { return Engine::Current().scenes().HasScene(name); }

std::vector<std::string> SceneManager::SceneNames() { return Engine::Current().scenes().SceneNames(); }

void SceneManager::LoadScene(std::string_view name) { Engine::Current().scenes().LoadScene(name); }

void SceneManager::LoadSceneAsync(std::string_view name) { Engine::Current().scenes().LoadSceneAsync(name); }

Scene& SceneManager::GetActiveScene() { return Engine::Current().scenes().active(); }

Event<Scene&>& SceneManager::sceneLoaded() { return Engine::Current().scenes().sceneLoaded(); }

}  // namespace engine
