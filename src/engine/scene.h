#pragma once
// Scenes and the scene manager.
//
// A scene is a named set of game objects built by a registered builder
// function. Loading a scene replaces the active one: its objects are
// destroyed (OnDisable, OnDestroy), except those kept with DontDestroyOnLoad,
// then the builder runs and every new object is awakened once the whole scene
// exists (while the builder runs, GameObject::Find already finds what it
// made). LoadScene called during a frame takes effect at the end of that
// frame; called between frames it happens at once. LoadSceneAsync always
// completes at the start of the next frame ("in the background" has nothing
// slow to wait for here).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"

namespace engine {

class GameObject;

class Scene {
 public:
  explicit Scene(std::string name, bool dormant = false) : name_(std::move(name)), dormant_(dormant) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  // Runs lifecycle callbacks: not the template store, not while being built.
  bool running() const { return !dormant_ && !loading_; }
  bool isLoaded() const { return loaded_; }
  // Root objects of this scene in creation order.
  std::vector<GameObject*> GetRootGameObjects() const;
  void GetRootGameObjects(std::vector<GameObject*>& out) const;

 private:
  friend class SceneSystem;
  std::string name_;
  bool dormant_ = false;
  bool loading_ = false;
  bool loaded_ = false;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  // Registers (or replaces) the builder of a scene name.
  static void AddScene(std::string name, Builder builder);
  static bool HasScene(std::string_view name);
  // Every registered name, in alphabetical order.
  static std::vector<std::string> SceneNames();
  // An unknown name logs "Scene '<name>' is not registered" and changes
  // nothing.
  static void LoadScene(std::string_view name);
  static void LoadSceneAsync(std::string_view name);
  static Scene& GetActiveScene();
  // Raised after a scene was built and awakened.
  static Event<Scene&>& sceneLoaded();
};

}  // namespace engine
