#include "scene_harness.h"

#include <cmath>
#include <stdexcept>

#include "content/scenes/scenes.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/ui.h"

SceneHarness::SceneHarness(HarnessOptions options)
    : options_(std::move(options)),
      settingsPath_((dir_.path() / "settings.db").string()),
      platform_(options_.width, options_.height, options_.frameSeconds) {
  engine::EngineConfig config;
  config.assetRoot = options_.assetRoot.empty() ? std::string(BS_HARNESS_ASSET_DIR) : options_.assetRoot;
  config.settingsPath = settingsPath_;
  engine_ = std::make_unique<engine::Engine>(config);
  platform_.Attach(*engine_);
  engine::Application::SetSystemLanguage(options_.language);
  content::RegisterScenes();
}

// Defined here because the header only forward-declares Engine, and unique_ptr needs the full type
// to delete it. Members die in reverse order, so the engine goes before the platform, log and
// directory.
SceneHarness::~SceneHarness() = default;

void SceneHarness::Load(const std::string& scene) {
  engine::SceneManager::LoadScene(scene);
  Frame();
}

void SceneHarness::Frame() { platform_.Frame(); }

void SceneHarness::Frames(int count) { platform_.Frames(count); }

void SceneHarness::RunFor(double seconds) {
  // Rounds up to whole frames. The 1e-9 absorbs floating-point noise: at 1/30 s, one second gives
  // 30 frames even if the quotient lands just above 30.
  const int count = static_cast<int>(std::ceil(seconds / options_.frameSeconds - 1e-9));
  Frames(count);
}

std::string SceneHarness::activeScene() const { return engine::SceneManager::GetActiveScene().name(); }

engine::GameObject* SceneHarness::Find(const std::string& path) const {
  return engine::GameObject::Find(path);
}

std::string SceneHarness::Text(const std::string& path) const {
  engine::GameObject* object = Find(path);
  if (object == nullptr) throw std::runtime_error("no active object " + path);
  if (const engine::Text* text = object->GetComponent<engine::Text>()) return text->text;
  // A button carries no Text itself, so its label child is tried next.
  if (engine::Transform* label = object->transform().Find("Text")) {
    if (const engine::Text* text = label->gameObject().GetComponent<engine::Text>()) return text->text;
  }
  throw std::runtime_error(path + " shows no text");
}

glm::vec2 SceneHarness::ScreenCenter(const std::string& path) const {
  engine::GameObject* object = Find(path);
  if (object == nullptr) throw std::runtime_error("no active object " + path);
  const engine::RectTransform* rect = object->GetComponent<engine::RectTransform>();
  if (rect == nullptr) throw std::runtime_error(path + " is not a widget");
  return rect->GetScreenRect().center();
}

void SceneHarness::Tap(const glm::vec2& screenPoint) {
  platform_.input().Tap(screenPoint);
  platform_.RunScript();
}
void SceneHarness::TapWidget(const std::string& path) { Tap(ScreenCenter(path)); }

void SceneHarness::RightClick(const glm::vec2& screenPoint) {
  for (auto type : {engine::PlatformEvent::Type::MouseDown, engine::PlatformEvent::Type::MouseUp}) {
    engine::PlatformEvent e;
    e.type = type;
    e.button = engine::MouseButton::Right;
    e.position = screenPoint;
    engine::Input::QueueEvent(e);
    Frame();
  }
  Frame();
}

void SceneHarness::Keys(std::initializer_list<engine::Key> keys) {
  for (auto type : {engine::PlatformEvent::Type::KeyDown, engine::PlatformEvent::Type::KeyUp}) {
    for (engine::Key key : keys) {
      engine::PlatformEvent e;
      e.type = type;
      e.key = key;
      engine::Input::QueueEvent(e);
    }
    Frame();
  }
}

int SceneHarness::SettingInt(const std::string& key, int fallback) const {
  return engine::Settings::GetInt(key, fallback);
}

std::string SceneHarness::SettingString(const std::string& key, const std::string& fallback) const {
  return engine::Settings::GetString(key, fallback);
}
