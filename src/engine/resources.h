#pragma once
// Resources loaded by path without extension ("Data/balance",
// "Sounds/Rifle", "Prefabs/U_Sherman") from the asset root, and the registry
// of templates that content code builds.
//
// Each kind tries its extensions in order: text .txt .bytes .json .csv; bytes
// .bytes .txt .bin; audio clips .wav; textures and sprites .png. A missing
// resource, a path that tries to leave the asset root (absolute, or with a
// ".." part) and a malformed file are all an empty result (null); a malformed
// file also logs one line naming it. Loaded assets are cached by kind and path
// for the life of the engine.
//
// Templates are object trees kept outside every scene (never active, never
// called), registered under a path. A builder registered with AddBuilder runs
// on the first load of its path.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets.h"

namespace engine {

class GameObject;

class Resources {
 public:
  static const std::string& assetRoot();
  static std::shared_ptr<const TextAsset> LoadText(std::string_view path);
  static std::shared_ptr<const TextAsset> LoadBytes(std::string_view path);
  static std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view path);
  static std::shared_ptr<const Texture> LoadTexture(std::string_view path);
  static std::shared_ptr<const Sprite> LoadSprite(std::string_view path);
  // Sprites drawn by code (unit cards from their models, flags): builder
  // runs on the first LoadSprite of path and its sprite is cached like a
  // loaded one; a null result is not cached, so a later load asks again.
  using SpriteBuilder = std::function<std::shared_ptr<const Sprite>()>;
  static void AddSpriteBuilder(std::string path, SpriteBuilder builder);
  static bool HasSpriteBuilder(std::string_view path);
  static GameObject* LoadTemplate(std::string_view path);
  // Drops cached assets (users that still hold them keep them alive).
  static void UnloadUnusedAssets();
  // Drops the cached text and bytes of path only: the next load reads the
  // file again, as after the game rewrote it (the stage editor's save).
  static void Forget(std::string_view path);
};

class Templates {
 public:
  using Builder = std::function<void(GameObject& root)>;
  // A new empty template root named after the last part of the path,
  // registered under path (replacing an earlier one).
  static GameObject* Create(std::string_view path);
  // Builds the template on first use: a root named after the last part of
  // the path is made, then builder fills it.
  static void AddBuilder(std::string path, Builder builder);
  // A free-standing object tree in the template store that is registered
  // under no path (a copy source made at run time).
  static GameObject* CreateUnregistered(std::string name);
  static bool Has(std::string_view path);
};

}  // namespace engine
