/*
 * Builds the menu music object and lets one instance survive scene loads, starting or stopping its
 * source by the name of the loaded scene.
 */
#include <string>

#include "engine/scene.h"
#include "sound/sound_manager.h"

engine::GameObject* BGM::Create() {
  engine::GameObject* go = engine::GameObject::Create("BGM");
  go->SetTag("BGM");
  engine::AudioSource* source = go->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->clip = SoundManager::LoadAudioClip(CLIP);
  source->SetVolume(VOLUME);
  source->SetLoop(true);
  // Added last because Awake looks up the audio source and counts the objects that already carry
  // the tag.
  go->AddComponent<BGM>();
  return go;
}

void BGM::Awake() {
  _audio = GetComponent<engine::AudioSource>();
  if (engine::GameObject::FindGameObjectsWithTag("BGM").size() > 1) {
    // The newcomer leaves before it registers a scene listener.
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  engine::GameObject::DontDestroyOnLoad(&gameObject());
  engine::SceneManager::sceneLoaded().AddListener(this, [this](engine::Scene& scene) { OnSceneLoaded(scene.name()); });
}

void BGM::OnSceneLoaded(const std::string& sceneName) {
  if (!_audio) return;
  if (sceneName == "Game") {
    _audio->Stop();
  } else if (!_audio->isPlaying()) {
    _audio->Play();
  }
}
