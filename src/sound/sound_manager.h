#pragma once
// The battle's sounds: the clip table by unit kind, one start per sound per
// simulation frame, starts of one clip close together sharing their
// loudness, pooled sound objects, the vehicle engine noise and the war
// ambience.
//
// Everything here runs on the engine's main thread, between engine frames or
// inside them. The sound objects live in the active scene under one shared
// object, "SoundObjects", so they vanish with the battle scene; Init starts
// every battle afresh.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "game/enums.h"

// Stops its object's audio source once engine time reaches the end time
// (checked every rendered frame); -1 means no end is set.
class TimedPlay : public engine::ComponentOf<TimedPlay> {
 public:
  float _endTime = -1;
  engine::AudioSource* _audioSource = nullptr;

  // The end is playTime seconds of engine time from now.
  void SetEndTime(float playTime);

 protected:
  void Awake() override;
  void Update() override;
};

// One reusable sound: a scene object named "SoundObject" under
// "SoundObjects" with an audio source holding the clip, volume and loop flag
// it was made with. The object may vanish with its scene; every operation
// then does nothing and the sound counts as gone (Alive() is false).
class SoundObject {
 public:
  SoundObject(std::shared_ptr<const engine::AudioClip> clip, float vol, bool loop);
  virtual ~SoundObject() = default;
  SoundObject(const SoundObject&) = delete;
  SoundObject& operator=(const SoundObject&) = delete;

  // Plays from the start while effects are switched on.
  virtual void Play();
  // Plays heard from a point of the field (or, without one, as recorded).
  void PlayAt(const glm::vec3* at);
  void Stop();
  void Pause();
  void UnPause();
  // True while the source is not playing (a paused source is playable too).
  bool Playable() const;
  // Starts at a uniform position in [min, max] seconds (engine generator).
  void RandomPlay(float min, float max);
  bool Alive() const { return audio.Get() != nullptr; }

  engine::WeakRef<engine::GameObject> obj;
  engine::WeakRef<engine::AudioSource> audio;

 protected:
  // Plays the source whatever the switches say.
  void PlaySource();
};

// A sound cut after a fixed play time (the long explosions).
class TimedSoundObject : public SoundObject {
 public:
  TimedSoundObject(std::shared_ptr<const engine::AudioClip> clip, float vol, float playTime);
  void Play() override;

  engine::WeakRef<TimedPlay> _timedPlay;
  float _playTime;
};

// Music: plays only while music is switched on.
class BGMSoundObject : public SoundObject {
 public:
  BGMSoundObject(std::shared_ptr<const engine::AudioClip> clip, float vol, bool loop);
  void Play() override;
};

// One looping noise shared by a group of units (the engine noise of all
// tracked or of all wheeled vehicles): it fades in over simulation frames
// while at least one unit of the group is listed as moving and fades out,
// then pauses, when none is. Volumes are integers in hundredths.
class SingletonSoundInfo {
 public:
  static constexpr int32_t VOL_MIN = 0;
  static constexpr int32_t MULTI = 100;

  SingletonSoundInfo(std::shared_ptr<const engine::AudioClip> clip, float vol);

  void Play(int32_t id);
  void Stop(int32_t id);
  // Once per simulation frame: one fade step towards the target.
  void Update();
  // Stops the loop for good; a later Play cannot restart it.
  void Finish();

  std::vector<int32_t> _idList;
  std::unique_ptr<SoundObject> _obj;
  bool _play = false;
  int32_t _volMax = 0;
  int32_t _volStep = 0;
  int32_t _volCur = 0;

 private:
  void ApplyVolume();
};

// The battle's sound entry point (static module state, main thread only).
class SoundManager {
 public:
  enum class TYPE : int32_t { FIRE = 0, MOVE = 1, DIE = 2, TIMED = 3, SHIFT = 3 };

  // Low bits of a sound id that hold the type.
  static constexpr int32_t SHIFT = 3;
  static constexpr float VOL_GUN_QUARTER = 0.4f;
  static constexpr float VOL_GUN_HALF = 0.5f;
  static constexpr float VOL_GUN = 0.6f;
  static constexpr float VOL_CANNON = 1.0f;
  static constexpr float EXPLOSION_PLAY_TIME = 3.9f;

  struct SoundInfo {
    std::vector<std::unique_ptr<SoundObject>> pool;
    int32_t frame = 0;  // simulation frame of the last accepted play
  };

  // The recent starts of one clip, whatever kind asked for it: the frame
  // and the level each was heard at (its volume times its distance gain).
  struct Crowd {
    static constexpr int kStarts = 16;
    int32_t frame[kStarts] = {};
    float level[kStarts] = {};
    int next = 0;
    // Records a start, in place of the oldest.
    void Add(int32_t startFrame, float startLevel) {
      frame[next] = startFrame;
      level[next] = startLevel;
      next = (next + 1) % kStarts;
    }
  };
  // A start of a clip that others of it began shortly before shares their
  // loudness: its level is divided by sqrt(1 + P), P being the summed power
  // of the same clip's starts of the last CROWD_FRAMES simulation frames,
  // each relative to this one's and fading linearly with its age. One blast
  // is heard at its full level, a second on top of it 3 dB down, and a
  // barrage of ten grows by about as much as three would have added; a far
  // one (low level) hardly quietens a near one. Without this, a battery of
  // guns or a string of shells stacks up by 10 dB and drives the mix into
  // the bus limiter for seconds at a time.
  static constexpr int32_t CROWD_FRAMES = 20;
  static float CrowdGain(const Crowd& crowd, int32_t frame, float level);

  // Battle start: reads the switches, clears the play records, makes the
  // engine-noise loops and starts the war ambience.
  static void Init();
  // Once per simulation frame of the running battle.
  static void Update();
  // Match over: the engine noise stops; the ambience plays on.
  static void Finish();

  // The views' entry: the sound of uid's kind for type. audio is the
  // caller's own source, used by the sounds that play on it (a shell's
  // whistle); it may be null, and such a sound then stays silent.
  static void Play(game::UID uid, TYPE type, engine::AudioSource* audio = nullptr);
  static void Play(game::UID uid, TYPE type, engine::AudioSource& audio) { Play(uid, type, &audio); }
  // The same, heard from a point of the field: the pooled sound object
  // moves there. Within one simulation frame the first request of a sound
  // id is the one heard, wherever the later ones were.
  static void Play(game::UID uid, TYPE type, const glm::vec3& at);
  // Vehicle engine noise: id is the unit's id.
  static void PlaySingleton(game::UID uid, TYPE type, int32_t id);
  static void StopSingleton(game::UID uid, TYPE type, int32_t id);

  static void PlayPooled(int32_t soundId, const std::shared_ptr<const engine::AudioClip>& clip, float vol,
                         const glm::vec3* at = nullptr);
  static void PlayDirect(int32_t soundId, engine::AudioSource* audio,
                         const std::shared_ptr<const engine::AudioClip>& clip, float vol);
  // True when soundId already started in this simulation frame; otherwise
  // records this frame. info is the id's record either way.
  static bool CheckDuplicate(int32_t soundId, SoundInfo*& info);
  static int32_t GetSoundId(game::UID uid, TYPE type);
  // "Sounds/" + name, or null (with one log line) when it is missing or
  // not a readable WAV file.
  static std::shared_ptr<const engine::AudioClip> LoadAudioClip(std::string_view name);
  // Loads the clips if this engine's resources have not given them yet
  // (once per run; again for another engine or asset root).
  static void LoadClips();
  // Forgets every record, loop and clip (tests; a new engine).
  static void Reset();

  static inline std::map<int32_t, SoundInfo> _map;
  static inline std::map<const engine::AudioClip*, Crowd> _crowds;
  static inline std::unique_ptr<SingletonSoundInfo> _tankMoveSoundInfo;
  static inline std::unique_ptr<SingletonSoundInfo> _truckMoveSoundInfo;
  static inline std::unique_ptr<SoundObject> _bgmWar;
  static inline bool BGM_ENABLED = true;
  static inline bool SFX_ENABLED = true;

  static inline std::shared_ptr<const engine::AudioClip> _rifle, _mortarFire, _tankShoot, _tankMove, _truckMove,
      _mg42, _m1919, _mortarFall, _sniper, _heavy, _thompson, _rocket, _explosionTiny, _explosionSmall,
      _explosionMedium, _explosionBig, _warAmbience;

 private:
  static bool IsTimedClip(const engine::AudioClip* clip);
  static void Request(game::UID uid, TYPE type, engine::AudioSource* audio, const glm::vec3* at);
  static SingletonSoundInfo* SingletonFor(game::UID uid, TYPE type);
};

// The menu music, on a scene object tagged "BGM" kept across scenes: it
// stops in the battle scene ("Game") and starts again, if not playing, in
// every other scene. A second "BGM" object removes itself, so each menu scene
// may carry one. It does not follow the music switch.
class BGM : public engine::ComponentOf<BGM> {
 public:
  // Name of the menu music clip under "Sounds/".
  static constexpr std::string_view CLIP = "MenuMusic";
  static constexpr float VOLUME = 0.5f;

  // A root object "BGM", tagged "BGM", with a looping source of the menu
  // music (not playing on wake) and this component.
  static engine::GameObject* Create();

  engine::AudioSource* _audio = nullptr;

 protected:
  void Awake() override;

 private:
  void OnSceneLoaded(const std::string& sceneName);
};
