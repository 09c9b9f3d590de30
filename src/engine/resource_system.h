#pragma once
// The engine's resource loader and cache (internal; game code uses
// Resources).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets.h"

namespace engine {

class ResourceSystem {
 public:
  explicit ResourceSystem(std::string assetRoot);

  const std::string& assetRoot() const { return root_; }
  std::shared_ptr<const TextAsset> LoadText(std::string_view path);
  std::shared_ptr<const TextAsset> LoadBytes(std::string_view path);
  std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view path);
  std::shared_ptr<const Texture> LoadTexture(std::string_view path);
  std::shared_ptr<const Sprite> LoadSprite(std::string_view path);
  // A sprite made by code instead of read from a file: builder runs on the
  // first load of path (again after Clear) and wins over a file there.
  void AddSpriteBuilder(std::string path, std::function<std::shared_ptr<const Sprite>()> builder);
  bool HasSpriteBuilder(std::string_view path) const;
  void Clear();
  // Drops the cached text and bytes of one path, so that the next load reads
  // the file again (a file the game itself has just rewritten).
  void Forget(std::string_view path);

  // Whether a resource path stays inside the asset root.
  static bool IsSafePath(std::string_view path);

 private:
  // The file of the first extension that exists, read whole; false when none
  // does or the path is unsafe. file receives the chosen file name.
  bool ReadFirst(std::string_view path, std::initializer_list<const char*> extensions, std::vector<uint8_t>& out,
                 std::string& file);
  std::shared_ptr<const TextAsset> LoadTextAs(std::string_view path, std::initializer_list<const char*> extensions,
                                              std::map<std::string, std::shared_ptr<const TextAsset>, std::less<>>& cache);

  std::string root_;
  std::map<std::string, std::shared_ptr<const TextAsset>, std::less<>> texts_;
  std::map<std::string, std::shared_ptr<const TextAsset>, std::less<>> bytes_;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
  std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures_;
  std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites_;
  std::map<std::string, std::function<std::shared_ptr<const Sprite>()>, std::less<>> spriteBuilders_;
};

}  // namespace engine
