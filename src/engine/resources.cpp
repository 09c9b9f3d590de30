/*
 * Reads text, audio and image files below one asset root and keeps the results in a separate cache
 * per kind, keyed by path without extension. A load looks in its cache first; on a miss ReadFirst
 * checks the path and tries the extensions in turn, and a successful result is stored before it is
 * returned. Sprites come from a registered builder or are made from a texture. The static
 * functions at the end hold no state: they forward to the current engine's resource system, or to
 * its scene system for templates.
 */
#include "engine/resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resource_system.h"
#include "engine/scene_system.h"

namespace engine {

// Trailing slashes are cut because ReadFirst adds its own: "assets//" becomes "assets". A root of
// "/" is kept as it is, and an empty root stays empty, which makes ReadFirst refuse the load.
ResourceSystem::ResourceSystem(std::string assetRoot) : root_(std::move(assetRoot)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

// Compares whole parts between slashes: "a/../b" is split into "a" and ".." and refused there,
// while "a..b" is a single part and passes. Backslashes are refused because the split below knows
// only the forward slash.
bool ResourceSystem::IsSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  // For "a/" start reaches 2, the size of the path; substr accepts that position and gives an
  // empty part, and the missing next slash ends the loop.
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// On success out holds the bytes and file the full name, which callers put into decode errors. The
// order of extensions decides which file wins when several exist. A candidate that is absent or
// cannot be opened is passed over, but a read error ends the search.
bool ResourceSystem::ReadFirst(std::string_view path, std::initializer_list<const char*> extensions,
                               std::vector<uint8_t>& out, std::string& file) {
  if (!IsSafePath(path) || root_.empty()) return false;
  for (const char* ext : extensions) {
    file = root_ + "/" + std::string(path) + ext;
    // With an error_code a failed lookup counts as "not a regular file" instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
      Debug::LogError("Resources: cannot read " + file);
      return false;
    }
    return true;
  }
  return false;
}

std::shared_ptr<const TextAsset> ResourceSystem::LoadTextAs(
    std::string_view path, std::initializer_list<const char*> extensions,
    std::map<std::string, std::shared_ptr<const TextAsset>, std::less<>>& cache) {
  // The cache can be asked before the path check, since an entry is added only after ReadFirst
  // accepted its path.
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  auto asset = std::make_shared<TextAsset>();
  std::string file;
  if (!ReadFirst(path, extensions, asset->bytes, file)) return nullptr;
  const size_t slash = path.rfind('/');
  asset->name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
  cache.emplace(std::string(path), asset);
  return asset;
}

std::shared_ptr<const TextAsset> ResourceSystem::LoadText(std::string_view path) {
  return LoadTextAs(path, {".txt", ".bytes", ".json", ".csv"}, texts_);
}

// Has its own cache because the extension order differs: with both x.txt and x.bytes present,
// LoadText("x") gives the first and LoadBytes("x") the second. One shared cache would return
// whichever was loaded first.
std::shared_ptr<const TextAsset> ResourceSystem::LoadBytes(std::string_view path) {
  return LoadTextAs(path, {".bytes", ".txt", ".bin"}, bytes_);
}

std::shared_ptr<const AudioClip> ResourceSystem::LoadAudioClip(std::string_view path) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second;
  std::vector<uint8_t> data;
  std::string file;
  if (!ReadFirst(path, {".wav"}, data, file)) return nullptr;
  const size_t slash = path.rfind('/');
  std::string error;
  auto clip = DecodeWav(data, std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)), &error);
  // A failed decode is not cached, so the next load reads the file and logs the error again.
  if (!clip) {
    Debug::LogError("Resources: " + file + ": " + error);
    return nullptr;
  }
  clips_.emplace(std::string(path), clip);
  return clip;
}

std::shared_ptr<const Texture> ResourceSystem::LoadTexture(std::string_view path) {
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  std::vector<uint8_t> data;
  std::string file;
  if (!ReadFirst(path, {".png"}, data, file)) return nullptr;
  const size_t slash = path.rfind('/');
  std::string error;
  auto texture = DecodePng(data, std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)), &error);
  if (!texture) {
    Debug::LogError("Resources: " + file + ": " + error);
    return nullptr;
  }
  textures_.emplace(std::string(path), texture);
  return texture;
}

// A registered builder takes precedence over a .png of the same path, even when it returns null.
std::shared_ptr<const Sprite> ResourceSystem::LoadSprite(std::string_view path) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
  if (auto b = spriteBuilders_.find(path); b != spriteBuilders_.end()) {
    std::shared_ptr<const Sprite> built = b->second();
    // A builder that cannot make its sprite yet (its model is missing) is
    // asked again next time rather than remembered as empty.
    if (built) sprites_.emplace(std::string(path), built);
    return built;
  }
  auto texture = LoadTexture(path);
  if (!texture) return nullptr;
  std::shared_ptr<const Sprite> sprite = Sprite::FromTexture(texture, texture->name);
  sprites_.emplace(std::string(path), sprite);
  return sprite;
}

void ResourceSystem::AddSpriteBuilder(std::string path, std::function<std::shared_ptr<const Sprite>()> builder) {
  // Without this a sprite cached earlier would hide the new builder. It has to come before path is
  // moved from.
  sprites_.erase(path);
  spriteBuilders_[std::move(path)] = std::move(builder);
}

bool ResourceSystem::HasSpriteBuilder(std::string_view path) const { return spriteBuilders_.count(path) > 0; }

// Sprite builders stay registered, so a sprite drawn by code is built again on its next load.
void ResourceSystem::Clear() {
  texts_.clear();
  bytes_.clear();
  clips_.clear();
  textures_.clear();
  sprites_.clear();
}

void ResourceSystem::Forget(std::string_view path) {
  if (auto it = texts_.find(path); it != texts_.end()) texts_.erase(it);
  if (auto it = bytes_.find(path); it != bytes_.end()) bytes_.erase(it);
}

namespace {
ResourceSystem& Res() { return Engine::Current().resources(); }
SceneSystem& Scenes() { return Engine::Current().scenes(); }
}  // namespace

const std::string& Resources::assetRoot() { return Res().assetRoot(); }
std::shared_ptr<const TextAsset> Resources::LoadText(std::string_view path) { return Res().LoadText(path); }
std::shared_ptr<const TextAsset> Resources::LoadBytes(std::string_view path) { return Res().LoadBytes(path); }
std::shared_ptr<const AudioClip> Resources::LoadAudioClip(std::string_view path) { return Res().LoadAudioClip(path); }
std::shared_ptr<const Texture> Resources::LoadTexture(std::string_view path) { return Res().LoadTexture(path); }
std::shared_ptr<const Sprite> Resources::LoadSprite(std::string_view path) { return Res().LoadSprite(path); }
void Resources::AddSpriteBuilder(std::string path, SpriteBuilder builder) {
  Res().AddSpriteBuilder(std::move(path), std::move(builder));
}
bool Resources::HasSpriteBuilder(std::string_view path) { return Res().HasSpriteBuilder(path); }
GameObject* Resources::LoadTemplate(std::string_view path) { return Scenes().GetTemplate(path); }
// Clears the caches without checking for users: a holder keeps its old copy while the next load
// makes a second one.
void Resources::UnloadUnusedAssets() { Res().Clear(); }
void Resources::Forget(std::string_view path) { Res().Forget(path); }

GameObject* Templates::Create(std::string_view path) { return Scenes().CreateTemplate(path); }
void Templates::AddBuilder(std::string path, Builder builder) {
  Scenes().AddTemplateBuilder(std::move(path), std::move(builder));
}
GameObject* Templates::CreateUnregistered(std::string name) {
  return Scenes().CreateUnregisteredTemplate(std::move(name));
}
bool Templates::Has(std::string_view path) { return Scenes().HasTemplate(path); }

}  // namespace engine
