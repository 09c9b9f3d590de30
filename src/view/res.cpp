/*
 * Fills and serves four process-wide tables: templates and sprites, each kept by unit kind and by
 * name. Load has to run before the getters, which only look up and do not load on demand. Kinds
 * index fixed arrays through Index, names go through hash maps. Templates are weak references and
 * can vanish, while sprites are shared and stay alive as long as the tables hold them.
 */
#include "view/res.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "view/str.h"
#include "view/uid_extensions.h"

std::array<engine::WeakRef<engine::GameObject>, game::UID_COUNT> Res::_unitTemplates{};
std::unordered_map<std::string, engine::WeakRef<engine::GameObject>> Res::_etcTemplates;
std::array<std::shared_ptr<const engine::Sprite>, game::UID_COUNT> Res::_unitSprites{};
std::unordered_map<std::string, std::shared_ptr<const engine::Sprite>> Res::_etcSprites;
bool Res::_loaded = false;

namespace {

// Checks the range before the cast to an unsigned type, where a negative value would turn into a
// huge index. The exception carries the offending number.
std::size_t Index(game::UID uid) {
  const int value = static_cast<int>(uid);
  if (value < 0 || value >= game::UID_COUNT) {
    throw std::out_of_range("UID " + std::to_string(value) + " has no catalogue slot");
  }
  return static_cast<std::size_t>(value);
}

// A template was loaded and has been destroyed since.
bool AnyStale() {
  // Only templates are checked, since a sprite held by shared_ptr cannot be destroyed behind the
  // catalogue's back.
  for (const auto& entry : Res::_unitTemplates) {
    if (entry.destroyed()) return true;
  }
  for (const auto& [name, entry] : Res::_etcTemplates) {
    if (entry.destroyed()) return true;
  }
  return false;
}

}  // namespace

void Res::Load() {
  if (_loaded && !AnyStale()) return;
  _loaded = true;
  // Empties every slot first, because the loops below skip some kinds and a skipped slot would
  // keep its old reference. _etcSprites is not cleared; its flag entries are overwritten by the
  // last loop.
  _unitTemplates.fill(engine::WeakRef<engine::GameObject>());
  _etcTemplates.clear();
  for (auto& sprite : _unitSprites) sprite.reset();

  for (int value = 0; value < game::UID_COUNT; ++value) {
    const auto uid = static_cast<game::UID>(value);
    if (UIDExtensions::CheckTemplate(uid)) LoadTemplate(uid);
  }
  for (const char* name :
       {Str::GunHit, Str::GunDebris, Str::GunShot, Str::GunShotMulti, Str::CannonHit, Str::CannonDebris,
        Str::CannonShot, Str::CannonHeavyShot, Str::HowitzerDebris, Str::RocketShot, Str::VehicleExplosion,
        Str::VehicleFire, Str::GrenadeDebris, Str::BrownSmoke}) {
    LoadEffectTemplate(name);
  }
  for (const char* name :
       {Str::G_RagdollA, Str::G_RagdollB, Str::U_RagdollA, Str::U_RagdollB, Str::BombCrater}) {
    LoadTemplate(name);
  }
  // A second pass with a narrower test: a grenade kind got a template above but gets no sprite
  // here.
  for (int value = 0; value < game::UID_COUNT; ++value) {
    const auto uid = static_cast<game::UID>(value);
    if (UIDExtensions::Check(uid)) LoadSprite(uid);
  }
  for (const char* name :
       {Str::USA_DOWN, Str::USA_UP, Str::GER_DOWN, Str::GER_UP, Str::NONE_DOWN, Str::NONE_UP}) {
    LoadSprite(name, "");
  }
}

engine::GameObject* Res::GetTemplate(game::UID uid) { return _unitTemplates.at(Index(uid)).Get(); }

engine::GameObject* Res::GetTemplate(const std::string& name) {
  // Uses find rather than operator[], so asking for an unknown name does not add an empty entry.
  // An absent name and an entry whose template is gone end in the same error.
  const auto it = _etcTemplates.find(name);
  engine::GameObject* found = it == _etcTemplates.end() ? nullptr : it->second.Get();
  if (found == nullptr) {
    engine::Debug::LogError(">>>>> error _etcPrefabs.TryGetValue " + name);
    return nullptr;
  }
  return found;
}

std::shared_ptr<const engine::Sprite> Res::GetSprite(game::UID uid) { return _unitSprites.at(Index(uid)); }

std::shared_ptr<const engine::Sprite> Res::GetSprite(const std::string& name) {
  const auto it = _etcSprites.find(name);
  if (it == _etcSprites.end() || it->second == nullptr) {
    engine::Debug::LogError(">>>>> error _etcSprites.TryGetValue " + name);
    return nullptr;
  }
  return it->second;
}

void Res::LoadTemplate(game::UID uid) {
  _unitTemplates.at(Index(uid)) = engine::Resources::LoadTemplate("Prefabs/" + game::ToString(uid));
}

void Res::LoadTemplate(const std::string& name) {
  _etcTemplates[name] = engine::Resources::LoadTemplate("Prefabs/" + name);
}

void Res::LoadEffectTemplate(const std::string& name) {
  // Effects share _etcTemplates with ragdolls and craters, so a name must be unique across both
  // folders; the later load would replace the earlier one.
  _etcTemplates[name] = engine::Resources::LoadTemplate("Prefabs/Effects/" + name);
}

void Res::LoadSprite(game::UID uid) {
  _unitSprites.at(Index(uid)) = engine::Resources::LoadSprite("Textures/Units/" + game::ToString(uid));
}

void Res::LoadSprite(const std::string& name, const std::string& dir) {
  // dir and name are joined without a separator, so a dir that is not empty must end in a slash.
  _etcSprites[name] = engine::Resources::LoadSprite("Textures/" + dir + name);
}
