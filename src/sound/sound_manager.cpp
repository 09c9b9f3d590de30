#include "sound/sound_manager.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "game/game_logic.h"

using game::UID;

namespace {

using ClipField = std::shared_ptr<const engine::AudioClip>;

// What one (kind, type) plays: a clip field, its volume and whether it goes
// to the caller's own source.
struct TableEntry {
  // Points at the static field rather than at a clip, so an entry can be looked up before the
  // clips are loaded. Null means that the pair has no sound.
  const ClipField* clip = nullptr;
  float vol = 0;
  bool direct = false;
};

// Kinds that are not listed get an empty entry, which Play takes as silence. The volume depends on
// the clip group as well as on the weapon, so a new kind needs a case here to be heard when it
// fires.
TableEntry Fire(UID uid) {
  using S = SoundManager;
  switch (uid) {
    case UID::U_Rifle:
    case UID::G_Rifle:
      return {&S::_rifle, S::VOL_GUN};
    case UID::U_SMG:
    case UID::U_Bar:
    case UID::G_SMG:
    case UID::G_StG44:
      return {&S::_thompson, S::VOL_GUN_QUARTER};
    case UID::U_MG:
      return {&S::_m1919, S::VOL_GUN_HALF};
    case UID::G_MG:
    case UID::G_Hanomag:
      return {&S::_mg42, S::VOL_GUN_HALF};
    case UID::U_Sniper:
    case UID::G_Sniper:
      return {&S::_sniper, S::VOL_GUN};
    case UID::U_AT:
    case UID::G_AT:
    case UID::U_Calliope:
    case UID::G_Sdkfz222:
      return {&S::_rocket, S::VOL_CANNON};
    case UID::U_Jeep:
    case UID::U_HalfTrack:
      return {&S::_heavy, S::VOL_GUN_HALF};
    case UID::U_GreyHound:
    case UID::U_Wolverine:
    case UID::U_Sherman:
    case UID::U_FireFly:
    case UID::U_Pershing:
    case UID::U_Priest:
    case UID::G_Puma:
    case UID::G_StugIII:
    case UID::G_PanzerIV:
    case UID::G_Panther:
    case UID::G_Tiger:
    case UID::G_StrumTiger:
    case UID::G_Wespe:
    case UID::G_Pak40:
    case UID::U_GMC:
    case UID::G_Sig33:
      return {&S::_tankShoot, S::VOL_GUN};
    case UID::U_Mortar:
      return {&S::_mortarFire, S::VOL_CANNON};
    default:
      return {};
  }
}

// The one table that sets direct: a shell's whistle plays on the shell's own source instead of a
// pooled object.
TableEntry Move(UID uid) {
  if (uid == UID::CannonBallistic || uid == UID::MortarShell) return {&SoundManager::_mortarFall, SoundManager::VOL_GUN, true};
  return {};
}

TableEntry Die(UID uid) {
  using S = SoundManager;
  switch (uid) {
    case UID::U_Jeep:
    case UID::U_HalfTrack:
    case UID::U_GreyHound:
    case UID::U_Wolverine:
    case UID::U_Sherman:
    case UID::U_FireFly:
    case UID::U_Pershing:
    case UID::U_Priest:
    case UID::G_Puma:
    case UID::G_StugIII:
    case UID::G_PanzerIV:
    case UID::G_Panther:
    case UID::G_Tiger:
    case UID::G_StrumTiger:
    case UID::G_Wespe:
    case UID::G_Pak40:
    case UID::U_GMC:
    case UID::G_Sig33:
    case UID::U_Calliope:
    case UID::G_Sdkfz222:
    case UID::G_Hanomag:
    case UID::CannonProjectile:
    case UID::RocketProjectile:
    case UID::U_GrenadeShell:
    case UID::G_GrenadeShell:
      return {&S::_explosionTiny, S::VOL_GUN};
    case UID::CannonBallistic:
      return {&S::_explosionBig, S::VOL_GUN};
    case UID::MortarShell:
      return {&S::_explosionMedium, S::VOL_GUN};
    default:
      return {};
  }
}

TableEntry Lookup(UID uid, SoundManager::TYPE type) {
  switch (type) {
    case SoundManager::TYPE::FIRE:
      return Fire(uid);
    case SoundManager::TYPE::MOVE:
      return Move(uid);
    case SoundManager::TYPE::DIE:
      return Die(uid);
    default:
      return {};
  }
}

// An empty object in the template store of the engine the clips came from:
// it lives exactly as long as that engine, so a later engine (a test's, or
// one with another asset root) loads its own clips.
engine::WeakRef<engine::GameObject> clipOwner;

// Sound objects still in the scene are taken out with their records, so a
// second Init in the same scene leaves nothing playing behind.
void Discard(SoundObject* sound) {
  if (!sound) return;
  if (engine::GameObject* go = sound->obj.Get()) engine::GameObject::Destroy(go);
}

void DiscardAll() {
  for (auto& [id, info] : SoundManager::_map) {
    for (auto& sound : info.pool) Discard(sound.get());
  }
  SoundManager::_map.clear();
  SoundManager::_crowds.clear();
  if (SoundManager::_tankMoveSoundInfo) Discard(SoundManager::_tankMoveSoundInfo->_obj.get());
  if (SoundManager::_truckMoveSoundInfo) Discard(SoundManager::_truckMoveSoundInfo->_obj.get());
  Discard(SoundManager::_bgmWar.get());
}

}  // namespace

// The type takes the low three bits, so every pair has its own id: a kind with value 5 and DIE
// gives 5 * 8 + 2 = 42.
int32_t SoundManager::GetSoundId(UID uid, TYPE type) {
  return static_cast<int32_t>(uid) * (1 << SHIFT) + static_cast<int32_t>(type);
}

std::shared_ptr<const engine::AudioClip> SoundManager::LoadAudioClip(std::string_view name) {
  const std::string path = "Sounds/" + std::string(name);
  if (!engine::Engine::HasCurrent()) return nullptr;
  if (auto clip = engine::Resources::LoadAudioClip(path)) return clip;
  // The resources have already named a malformed file; only a missing one
  // is left to report.
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::path(engine::Resources::assetRoot()) / (path + ".wav");
  // The overload with an error code reports a failed file query as false instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) {
    engine::Debug::LogError("Sounds: missing sound clip " + path + ".wav; it stays silent");
  }
  return nullptr;
}

void SoundManager::LoadClips() {
  if (!engine::Engine::HasCurrent()) return;
  if (clipOwner.Get()) return;
  // The marker is set before the loads, so a missing clip is logged once per engine and not again
  // on every Play.
  clipOwner = engine::Templates::CreateUnregistered("SoundManagerClips");
  _rifle = LoadAudioClip("Rifle");
  _mortarFire = LoadAudioClip("MortarFire");
  _tankShoot = LoadAudioClip("TankShoot");
  _tankMove = LoadAudioClip("TankMove");
  _truckMove = LoadAudioClip("TruckMove");
  _mg42 = LoadAudioClip("MG42");
  _m1919 = LoadAudioClip("M1919");
  _mortarFall = LoadAudioClip("MortarFall");
  _sniper = LoadAudioClip("Sniper");
  _heavy = LoadAudioClip("HeavyMachineGun");
  _thompson = LoadAudioClip("Thompson");
  _rocket = LoadAudioClip("Rocket");
  _explosionTiny = LoadAudioClip("FireExplosion2");
  _explosionSmall = LoadAudioClip("ExplosionSmall");
  _explosionMedium = LoadAudioClip("ExplosionMedium");
  _explosionBig = LoadAudioClip("ExplosionBig");
  _warAmbience = LoadAudioClip("WarAmbience");
}

void SoundManager::Reset() {
  _map.clear();
  _crowds.clear();
  _tankMoveSoundInfo.reset();
  _truckMoveSoundInfo.reset();
  _bgmWar.reset();
  for (ClipField* clip : {&_rifle, &_mortarFire, &_tankShoot, &_tankMove, &_truckMove, &_mg42, &_m1919, &_mortarFall,
                          &_sniper, &_heavy, &_thompson, &_rocket, &_explosionTiny, &_explosionSmall,
                          &_explosionMedium, &_explosionBig, &_warAmbience}) {
    clip->reset();
  }
  clipOwner.Reset();
  BGM_ENABLED = true;
  SFX_ENABLED = true;
}

void SoundManager::Init() {
  // The clips must be loaded before the loops below are built, since their constructors copy the
  // clip pointers.
  LoadClips();
  // Only a stored value of 1 switches a sound group on. Both switches are read before anything is
  // built, because the loops start under SFX_ENABLED and the ambience under BGM_ENABLED.
  BGM_ENABLED = engine::Settings::GetInt("OPTION_BGM", 1) == 1;
  SFX_ENABLED = engine::Settings::GetInt("OPTION_EFFECT", 1) == 1;
  DiscardAll();
  _tankMoveSoundInfo = std::make_unique<SingletonSoundInfo>(_tankMove, 0.2f);
  _truckMoveSoundInfo = std::make_unique<SingletonSoundInfo>(_truckMove, 0.2f);
  _bgmWar = std::make_unique<BGMSoundObject>(_warAmbience, 0.5f, true);
  // The random start position keeps battles from opening with the same stretch of ambience.
  _bgmWar->RandomPlay(0, 21);
}

void SoundManager::Update() {
  if (_tankMoveSoundInfo) _tankMoveSoundInfo->Update();
  if (_truckMoveSoundInfo) _truckMoveSoundInfo->Update();
}

void SoundManager::Finish() {
  if (_tankMoveSoundInfo) _tankMoveSoundInfo->Finish();
  if (_truckMoveSoundInfo) _truckMoveSoundInfo->Finish();
}

void SoundManager::Play(UID uid, TYPE type, engine::AudioSource* audio) { Request(uid, type, audio, nullptr); }

void SoundManager::Play(UID uid, TYPE type, const glm::vec3& at) { Request(uid, type, nullptr, &at); }

void SoundManager::Request(UID uid, TYPE type, engine::AudioSource* audio, const glm::vec3* at) {
  const int32_t value = static_cast<int32_t>(uid);
  if (value < 1 || value > 43) return;
  const TableEntry entry = Lookup(uid, type);
  if (!entry.clip) return;
  LoadClips();
  const int32_t soundId = GetSoundId(uid, type);
  if (entry.direct) {
    PlayDirect(soundId, audio, *entry.clip, entry.vol);
  } else {
    PlayPooled(soundId, *entry.clip, entry.vol, at);
  }
}

// Play and stop requests share this mapping, so an id is removed from the same list it was added
// to. The result is null for any type but MOVE, for kinds without engine noise, and before Init
// has made the loops.
SingletonSoundInfo* SoundManager::SingletonFor(UID uid, TYPE type) {
  if (type != TYPE::MOVE) return nullptr;
  switch (uid) {
    case UID::U_Jeep:
    case UID::U_HalfTrack:
    case UID::U_GreyHound:
    case UID::G_Sdkfz222:
    case UID::G_Hanomag:
    case UID::G_Puma:
      return _truckMoveSoundInfo.get();
    case UID::U_Wolverine:
    case UID::U_Sherman:
    case UID::U_FireFly:
    case UID::U_Pershing:
    case UID::U_Calliope:
    case UID::U_Priest:
    case UID::G_StugIII:
    case UID::G_PanzerIV:
    case UID::G_Panther:
    case UID::G_Tiger:
    case UID::G_StrumTiger:
    case UID::G_Wespe:
      return _tankMoveSoundInfo.get();
    default:
      return nullptr;
  }
}

void SoundManager::PlaySingleton(UID uid, TYPE type, int32_t id) {
  if (SingletonSoundInfo* info = SingletonFor(uid, type)) info->Play(id);
}

void SoundManager::StopSingleton(UID uid, TYPE type, int32_t id) {
  if (SingletonSoundInfo* info = SingletonFor(uid, type)) info->Stop(id);
}

bool SoundManager::CheckDuplicate(int32_t soundId, SoundInfo*& info) {
  // An existing record is kept, and a new one is made on first use. References into a std::map
  // stay valid when other ids are inserted, so the caller may hold on to info.
  info = &_map.try_emplace(soundId).first->second;
  const int32_t frame = game::GameLogic::Frame();
  if (info->frame == frame) return true;
  info->frame = frame;
  return false;
}

// Goes by the clip's name, so the tiny explosion, loaded as "FireExplosion2", is not cut short.
bool SoundManager::IsTimedClip(const engine::AudioClip* clip) {
  if (!clip) return false;
  return clip->name == "ExplosionBig" || clip->name == "ExplosionMedium" || clip->name == "ExplosionSmall";
}

float SoundManager::CrowdGain(const Crowd& crowd, int32_t frame, float level) {
  if (!(level > 0)) return 1;
  float power = 0;
  for (int i = 0; i < Crowd::kStarts; ++i) {
    const int32_t age = frame - crowd.frame[i];
    if (crowd.level[i] <= 0 || age < 0 || age >= CROWD_FRAMES) continue;
    const float relative = crowd.level[i] / level;
    power += relative * relative * static_cast<float>(CROWD_FRAMES - age) / CROWD_FRAMES;
  }
  return 1 / std::sqrt(1 + power);
}

void SoundManager::PlayPooled(int32_t soundId, const std::shared_ptr<const engine::AudioClip>& clip, float vol,
                              const glm::vec3* at) {
  SoundInfo* info = nullptr;
  if (CheckDuplicate(soundId, info)) return;
  // Objects that went with an earlier scene are no use any more.
  std::erase_if(info->pool, [](const std::unique_ptr<SoundObject>& sound) { return !sound->Alive(); });
  SoundObject* free = nullptr;
  for (auto& sound : info->pool) {
    if (sound->Playable()) {
      free = sound.get();
      break;
    }
  }
  if (!free) {
    std::unique_ptr<SoundObject> sound;
    if (IsTimedClip(clip.get())) {
      sound = std::make_unique<TimedSoundObject>(clip, vol, EXPLOSION_PLAY_TIME);
    } else {
      sound = std::make_unique<SoundObject>(clip, vol, false);
    }
    info->pool.push_back(std::move(sound));
    free = info->pool.back().get();
  }
  const float heard = vol * (at ? engine::AudioListener::PlaceForMainCamera(*at).attenuation : 1.0f);
  Crowd& crowd = _crowds[clip.get()];
  const int32_t frame = game::GameLogic::Frame();
  if (engine::AudioSource* source = free->audio.Get()) source->SetVolume(vol * CrowdGain(crowd, frame, heard));
  crowd.Add(frame, heard);
  free->PlayAt(at);
}

void SoundManager::PlayDirect(int32_t soundId, engine::AudioSource* audio,
                              const std::shared_ptr<const engine::AudioClip>& clip, float vol) {
  SoundInfo* info = nullptr;
  if (CheckDuplicate(soundId, info)) return;
  if (!audio) return;
  audio->clip = clip;
  audio->SetVolume(vol);
  // The caller's own source flies with its shell.
  audio->spatial = true;
  if (SFX_ENABLED) audio->Play();
}
