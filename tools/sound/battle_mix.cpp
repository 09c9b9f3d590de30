// battle_mix OUT.wav [SECONDS]: listens to a busy battle. Two mixed armies
// of about forty units fight headless; every unit has a view that asks the
// sound manager for its sounds exactly when the game's views do (a shot
// from a standing unit, a death, an explosion, a vehicle setting off or
// halting, a mortar shell's last two seconds), each from where the unit
// stands, heard from the battle scene's opening viewpoint; the engine's
// sources are mixed by the game's own mixer at the device's rate, as the
// speakers would get it. Writes the mix as 16-bit stereo and prints its
// peak level, how hard the mix bus limiter had to work, the stereo image
// (RMS per channel, correlation of left and right) and the loudest each
// clip was heard at.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "game/base_unit.h"
#include "game/stat.h"
#include "match/headless_match.h"
#include "match/match_info.h"
#include "platform/sdl/mixer.h"
#include "sound/sound_manager.h"
#include "sound/sound_service.h"

namespace {

using game::UID;

// The engine's audio output, mixed into memory instead of a device.
class RecordingOutput final : public engine::AudioOutput {
 public:
  static constexpr int kRate = 48000;
  RecordingOutput() : mixer_(kRate, 2), quiet_(kRate, 2), placedMixer_(kRate, 2) { quiet_.SetMasterVolume(kQuiet); }

  VoiceId Play(std::shared_ptr<const engine::AudioClip> clip, int64_t startFrame, float volume, bool loop) override {
    if (!clip || clip->frames() <= 0 || clip->frames() > INT_MAX) return 0;
    platform::Voice v;
    v.clip = {clip->samples.data(), static_cast<int>(clip->frames()), clip->channels, clip->frequency};
    v.position = static_cast<double>(std::clamp<int64_t>(startFrame, 0, clip->frames()));
    v.volume = volume;
    v.loop = loop;
    v.playing = true;
    ids_.push_back(++next_);
    placed_.push_back(false);
    ++plays_[clip->name];
    clips_.push_back(std::move(clip));
    voices_.push_back(v);
    return next_;
  }
  void Stop(VoiceId id) override {
    if (const int i = Find(id); i >= 0) Erase(static_cast<size_t>(i));
  }
  void SetPaused(VoiceId id, bool paused) override {
    if (const int i = Find(id); i >= 0) voices_[i].paused = paused;
  }
  void SetVolume(VoiceId id, float volume) override {
    if (const int i = Find(id); i >= 0) voices_[i].volume = volume;
  }
  void SetLoop(VoiceId id, bool loop) override {
    if (const int i = Find(id); i >= 0) voices_[i].loop = loop;
  }
  void SetPlacement(VoiceId id, const engine::AudioPlacement& p) override {
    if (const int i = Find(id); i >= 0) {
      placed_[static_cast<size_t>(i)] = true;
      voices_[i].pan = p.pan;
      voices_[i].attenuation = p.attenuation;
      voices_[i].cutoff = p.cutoff;
    }
  }
  void Seek(VoiceId id, int64_t frame) override {
    if (const int i = Find(id); i >= 0) voices_[i].position = static_cast<double>(frame);
  }
  bool Exists(VoiceId id) const override {
    const int i = Find(id);
    return i >= 0 && voices_[i].playing;
  }
  int64_t Position(VoiceId id) const override {
    const int i = Find(id);
    return i >= 0 ? static_cast<int64_t>(voices_[i].position) : 0;
  }
  void Advance(double seconds) override {
    pending_ += seconds * kRate;
    const int frames = static_cast<int>(pending_);
    pending_ -= frames;
    if (frames <= 0) return;
    const size_t at = mix_.size();
    mix_.resize(at + static_cast<size_t>(frames) * 2);
    // The same voices far below the limit, to read what the sum would have
    // been without the limiter.
    std::vector<platform::Voice> copy = voices_;
    // Ramps start from the gains this mixer reached, not the loud one's.
    for (platform::Voice& v : copy) v.mixed = false;
    std::vector<float> quiet(static_cast<size_t>(frames) * 2);
    quiet_.Mix(copy, quiet);
    for (float s : quiet) rawPeak_ = std::max(rawPeak_, std::fabs(s) / kQuiet);
    // The sounds on the field alone (no ambience, no engine noise), to read
    // what the placement does to the stereo image.
    std::vector<platform::Voice> field;
    for (size_t i = 0; i < voices_.size(); ++i) {
      if (placed_[i]) field.push_back(voices_[i]);
    }
    for (platform::Voice& v : field) v.mixed = false;
    const size_t fieldAt = placedMix_.size();
    placedMix_.resize(fieldAt + static_cast<size_t>(frames) * 2);
    placedMixer_.Mix(field, std::span<float>(placedMix_.data() + fieldAt, static_cast<size_t>(frames) * 2));
    mixer_.Mix(voices_, std::span<float>(mix_.data() + at, static_cast<size_t>(frames) * 2));
    minGain_ = std::min(minGain_, mixer_.LimiterGain());
    // Read after every engine frame: the share of 40 ms blocks that end
    // with more than 0.5 dB of gain reduction.
    if (mixer_.LimiterGain() < 0.944f) limitedFrames_ += frames;
    // The loudest each clip was heard at: its own loudest 100 ms (RMS)
    // times the gain of its voice (volume and distance).
    for (size_t i = 0; i < voices_.size(); ++i) {
      const platform::Voice& v = voices_[i];
      if (!v.playing || v.paused) continue;
      float& loudest = loudest_[clips_[i]->name];
      loudest = std::max(loudest, ClipPeak(*clips_[i]) * std::max(v.volume, 0.0f) * v.attenuation);
    }
    size_t playing = 0;
    for (size_t i = voices_.size(); i-- > 0;) {
      if (!voices_[i].playing) {
        Erase(i);
      } else if (!voices_[i].paused) {
        ++playing;
      }
    }
    maxVoices_ = std::max(maxVoices_, playing);
  }

  const std::vector<float>& mix() const { return mix_; }
  const std::vector<float>& placedMix() const { return placedMix_; }
  float rawPeak() const { return rawPeak_; }
  const std::map<std::string, int>& plays() const { return plays_; }
  float minGain() const { return minGain_; }
  long limitedFrames() const { return limitedFrames_; }
  size_t maxVoices() const { return maxVoices_; }
  const std::map<std::string, float>& loudest() const { return loudest_; }

 private:
  int Find(VoiceId id) const {
    for (size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] == id) return static_cast<int>(i);
    }
    return -1;
  }
  void Erase(size_t i) {
    ids_.erase(ids_.begin() + static_cast<long>(i));
    placed_.erase(placed_.begin() + static_cast<long>(i));
    clips_.erase(clips_.begin() + static_cast<long>(i));
    voices_.erase(voices_.begin() + static_cast<long>(i));
  }

  float ClipPeak(const engine::AudioClip& clip) {
    auto [it, added] = clipPeaks_.try_emplace(clip.name, 0.0f);
    if (added) {
      const size_t window = static_cast<size_t>(std::max(1, clip.frequency / 10)) * static_cast<size_t>(clip.channels);
      double sum = 0;
      for (size_t i = 0; i < clip.samples.size(); ++i) {
        sum += static_cast<double>(clip.samples[i]) * clip.samples[i];
        if (i >= window) sum -= static_cast<double>(clip.samples[i - window]) * clip.samples[i - window];
        it->second = std::max(it->second, static_cast<float>(std::sqrt(std::max(sum, 0.0) / static_cast<double>(window))));
      }
    }
    return it->second;
  }

  static constexpr float kQuiet = 1.0f / 64;
  std::map<std::string, float> clipPeaks_;
  std::map<std::string, float> loudest_;
  platform::Mixer mixer_;
  platform::Mixer quiet_;
  platform::Mixer placedMixer_;
  std::vector<bool> placed_;
  std::vector<float> placedMix_;
  float rawPeak_ = 0;
  std::map<std::string, int> plays_;
  std::vector<VoiceId> ids_;
  std::vector<std::shared_ptr<const engine::AudioClip>> clips_;
  std::vector<platform::Voice> voices_;
  // Raised before use, so the first id is 1 and 0 stays free to mean "not started".
  VoiceId next_ = 0;
  double pending_ = 0;
  std::vector<float> mix_;
  // Starts at 1, no reduction, and can only fall.
  float minGain_ = 1;
  long limitedFrames_ = 0;
  size_t maxVoices_ = 0;
};

// Relies on the order of UID: the kinds from U_Jeep to G_Wespe must stay together, as a kind
// inserted between them counts as a vehicle.
bool IsVehicle(UID uid) { return uid >= UID::U_Jeep && uid <= UID::G_Wespe; }
bool IsShell(UID uid) {
  return uid == UID::CannonBallistic || uid == UID::U_GrenadeShell || uid == UID::G_GrenadeShell ||
         uid == UID::MortarShell;
}
bool IsProjectile(UID uid) {
  return uid == UID::GunProjectile || uid == UID::CannonProjectile || uid == UID::RocketProjectile;
}

glm::vec3 World(const d2::Vector& v, int height = 0) {
  // The views' scale: a hundredth of a world unit per simulation unit.
  return {static_cast<float>(v._x) / 100, static_cast<float>(height) / 100, static_cast<float>(v._y) / 100};
}

// Hears what a unit's view would make heard, and nothing else.
class EarView final : public game::IUnitView {
 public:
  void OnInit(game::BaseUnit* unit, const d2::Vector& pos, int, int altitude) override {
    _unit = unit;
    _at = World(pos, altitude);
    if (_unit->Uid() == UID::MortarShell && !_audio) {
      _audio = engine::GameObject::Create("Shell")->AddComponent<engine::AudioSource>();
      _audio->playOnAwake = false;
    }
  }
  void OnMove(const d2::Vector& pos, int altitude) override {
    _at = World(pos, altitude);
    if (_audio) _audio->transform().SetPosition(_at);
  }
  void OnStop(const d2::Vector& pos) override { _at = World(pos); }
  void OnRotate(int, int) override {}
  void OnAttack(int, int, int, int) override {
    const UID uid = _unit->Uid();
    if (IsShell(uid)) {
      if (_audio) SoundManager::Play(uid, SoundManager::TYPE::MOVE, _audio);
    } else if (_unit->State() == game::STATE::STOP) {
      SoundManager::Play(uid, SoundManager::TYPE::FIRE, _at);
    }
  }
  void OnDie(game::ATTACK_TYPE) override {
    if (!IsProjectile(_unit->Uid())) SoundManager::Play(_unit->Uid(), SoundManager::TYPE::DIE, _at);
  }
  void OnDestroyUnit() override {}
  void OnExplode(game::BaseUnit*, const d2::Vector& hit, int height) override {
    SoundManager::Play(_unit->Uid(), SoundManager::TYPE::DIE, World(hit, height));
  }
  void OnHit(int, int, int, bool) override {}
  void OnSetState(game::STATE state) override {
    if (!IsVehicle(_unit->Uid())) return;
    if (state == game::STATE::MOVE) {
      SoundManager::PlaySingleton(_unit->Uid(), SoundManager::TYPE::MOVE, _unit->Id());
    } else {
      SoundManager::StopSingleton(_unit->Uid(), SoundManager::TYPE::MOVE, _unit->Id());
    }
  }

 private:
  game::BaseUnit* _unit = nullptr;
  engine::AudioSource* _audio = nullptr;
  glm::vec3 _at{0};
};

// The battle scene's camera rig at its first viewpoint: the pivot on the
// ground at (14, 0, 0) turned -90 degrees, tilted 20 degrees down, the
// camera 30 units behind the pivot.
void PlaceCamera() {
  engine::GameObject* rig = engine::GameObject::Create("MyCamera");
  engine::GameObject* tilt = engine::GameObject::Create("Tilt", &rig->transform());
  engine::GameObject* eye = engine::GameObject::Create("Camera", &tilt->transform());
  eye->SetTag("MainCamera");
  eye->AddComponent<engine::Camera>()->fieldOfView = 50;
  // The game's default window: the picture's sides set how far sounds pan.
  engine::Screen::SetSize(1280, 720);
  rig->transform().SetPosition({14, 0, 0});
  rig->transform().SetEulerAngles({0, -90, 0});
  tilt->transform().SetLocalEulerAngles({20, 0, 0});
  eye->transform().SetLocalPosition({0, 0, -30});
}

// A panned mono sound is the same signal in both channels at two levels,
// so left and right correlate fully whatever its pan; the correlation
// falls only where sounds on different sides overlap. The side-to-mid
// ratio and the share of 100 ms blocks whose channels differ by more than
// 3 dB say more about where the sounds sit.
struct StereoImage {
  double left = 0, right = 0, correlation = 0;
  double sideToMid = 0;  // dB
  double offCentre = 0;  // share of blocks
};

StereoImage Measure(const std::vector<float>& mix) {
  double ll = 0, rr = 0, lr = 0, blockL = 0, blockR = 0;
  long blocks = 0, sided = 0;
  const size_t block = RecordingOutput::kRate / 10;
  for (size_t i = 0; i + 1 < mix.size(); i += 2) {
    const double l = mix[i], r = mix[i + 1];
    ll += l * l;
    rr += r * r;
    lr += l * r;
    blockL += l * l;
    blockR += r * r;
    if ((i / 2 + 1) % block == 0) {
      if (blockL + blockR > 1e-6 * static_cast<double>(block)) {
        ++blocks;
        if (std::fabs(10 * std::log10((blockL + 1e-20) / (blockR + 1e-20))) > 3) ++sided;
      }
      blockL = blockR = 0;
    }
  }
  const double n = std::max<double>(1, static_cast<double>(mix.size() / 2));
  StereoImage s;
  s.left = std::sqrt(ll / n);
  s.right = std::sqrt(rr / n);
  s.correlation = ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
  const double mid = ll + rr + 2 * lr, side = ll + rr - 2 * lr;
  s.sideToMid = 10 * std::log10((side + 1e-20) / (mid + 1e-20));
  s.offCentre = blocks ? static_cast<double>(sided) / static_cast<double>(blocks) : 0;
  return s;
}

void Print(const char* what, const StereoImage& s) {
  std::printf("%s: left RMS %.1f dBFS, right RMS %.1f dBFS, L/R correlation %.3f, side/mid %.1f dB, "
              "%.0f%% of 100 ms blocks more than 3 dB to one side\n",
              what, 20 * std::log10(s.left + 1e-12), 20 * std::log10(s.right + 1e-12), s.correlation, s.sideToMid,
              100 * s.offCentre);
}

class EarFactory final : public game::IUnitViewFactory {
 public:
  // The factory owns the views and hands out bare pointers. They stay valid as the list grows, but
  // the factory must outlive the match that uses them.
  game::IUnitView* OnCreate(UID) override {
    views_.push_back(std::make_unique<EarView>());
    return views_.back().get();
  }

 private:
  std::vector<std::unique_ptr<EarView>> views_;
};

// Places units in rows of 13, 600 apart across and 700 between rows. Index 14 is the second of the
// second row: x = -3600 + 600 = -3000, y = -900 - 700 = -1600. Both armies get their places from
// this same formula.
std::vector<UnitInfo> Army(const std::vector<UID>& kinds) {
  std::vector<UnitInfo> units;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const int x = -3600 + static_cast<int>(i % 13) * 600;
    const int y = -900 - static_cast<int>(i / 13) * 700;
    units.emplace_back(kinds[i], d2::Vector(x, y));
  }
  return units;
}

// Expands pairs of kind and count into a flat list in the given order, which decides who stands in
// the first row.
std::vector<UID> Repeat(std::initializer_list<std::pair<UID, int>> counts) {
  std::vector<UID> out;
  for (const auto& [uid, n] : counts) out.insert(out.end(), static_cast<size_t>(n), uid);
  return out;
}

// Writes the lowest byte first, as WAV requires, whatever the machine's own byte order: 0x1234 in
// two bytes becomes 34 12.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

// Builds the file in memory and writes it in one go. pcm holds interleaved samples, so its size
// counts both channels.
bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels) {
  std::vector<uint8_t> out;
  const uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  // The RIFF size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
  // the data chunk's header make 36, plus the samples.
  Put(out, 36 + data, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  Put(out, 16, 4);
  // Format 1 is plain PCM.
  Put(out, 1, 2);
  Put(out, static_cast<uint32_t>(channels), 2);
  Put(out, static_cast<uint32_t>(rate), 4);
  // Bytes per second: 48000 frames of 2 channels and 2 bytes make 192000.
  Put(out, static_cast<uint32_t>(rate * channels * 2), 4);
  Put(out, static_cast<uint32_t>(channels * 2), 2);
  Put(out, 16, 2);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  Put(out, data, 4);
  for (int16_t s : pcm) Put(out, static_cast<uint16_t>(s), 2);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: battle_mix OUT.wav [SECONDS]\n");
    return 2;
  }
  char* end = nullptr;
  const double seconds = argc > 2 ? std::strtod(argv[2], &end) : 40;
  if (argc > 2 && (end == argv[2] || *end != '\0' || !(seconds > 0 && seconds <= 3600))) {
    std::fprintf(stderr, "battle_mix: SECONDS must be a number of seconds from 0 to 3600, not '%s'\n", argv[2]);
    return 2;
  }
  // The output outlives the engine, whose teardown still stops sounds.
  RecordingOutput output;
  engine::Engine engine(engine::EngineConfig{BS_ASSET_DIR, ":memory:"});
  engine::Platform platform;
  platform.audio = &output;
  engine.SetPlatform(platform);
  const auto balance = engine::Resources::LoadBytes("Data/balance");
  if (!balance || !game::Stat::LoadData(std::span<const uint8_t>(balance->bytes))) {
    std::fprintf(stderr, "cannot load Data/balance\n");
    return 1;
  }

  PlayerInfo down;
  down.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "DOWN", PlayerInfo::DUMMY_ELO, game::NATION::USA,
            Army(Repeat({{UID::U_Rifle, 8}, {UID::U_SMG, 4}, {UID::U_Bar, 2}, {UID::U_MG, 3}, {UID::U_Sniper, 2},
                         {UID::U_AT, 3}, {UID::U_Mortar, 3}, {UID::U_Jeep, 2}, {UID::U_HalfTrack, 2},
                         {UID::U_Sherman, 3}, {UID::U_Pershing, 1}, {UID::U_GreyHound, 1}, {UID::U_Priest, 2},
                         {UID::U_Calliope, 1}, {UID::U_GMC, 1}})));
  PlayerInfo up;
  up.Init(PLAYER_MODE::AI, PlayerInfo::AI_DB_ID, "UP", PlayerInfo::DUMMY_ELO, game::NATION::GER,
          Army(Repeat({{UID::G_Rifle, 8}, {UID::G_SMG, 3}, {UID::G_StG44, 3}, {UID::G_MG, 3}, {UID::G_Sniper, 2},
                       {UID::G_AT, 3}, {UID::G_Pak40, 2}, {UID::G_Hanomag, 2}, {UID::G_Puma, 1},
                       {UID::G_Sdkfz222, 1}, {UID::G_PanzerIV, 2}, {UID::G_Tiger, 1}, {UID::G_Panther, 1},
                       {UID::G_StugIII, 1}, {UID::G_Wespe, 2}, {UID::G_Sig33, 1}})));
  MatchInfo::Setting(GAME_MODE::CUSTOM, game::SIDE::DOWN, 1);

  PlaceCamera();
  EarFactory factory;
  SoundService sound;
  MatchServices services;
  services.sound = &sound;
  HeadlessOptions options;
  options.maxFrames = static_cast<int32_t>(seconds * 25);
  // One engine frame per simulation frame: 40 ms of sound mixed each.
  options.afterFrame = [&](int32_t) { engine.Frame(0.04); };
  bool ok = true;
  const HeadlessResult result = RunHeadlessMatch(GAME_MODE::CUSTOM, down, up, &factory, services, options, ok);
  // Let the last sounds ring out.
  for (int i = 0; i < 50; ++i) engine.Frame(0.04);
  if (!ok) {
    std::fprintf(stderr, "the battle did not run\n");
    return 1;
  }

  const std::vector<float>& mix = output.mix();
  std::vector<int16_t> pcm(mix.size());
  platform::Mixer::ToS16(mix, pcm);
  float peak = 0;
  double sum = 0;
  long atLimit = 0;
  for (float s : mix) {
    peak = std::max(peak, std::fabs(s));
    sum += static_cast<double>(s) * s;
    if (std::fabs(s) >= platform::Mixer::kLimit * 0.999f) ++atLimit;
  }
  const double rms = std::sqrt(sum / std::max<size_t>(1, mix.size()));
  std::printf("battle: %d frames, %s; %.1f s of sound recorded\n", result.frame,
              result.finished ? "finished" : "stopped at the frame limit",
              static_cast<double>(mix.size()) / 2 / RecordingOutput::kRate);
  std::printf("peak %.4f (%.1f dBFS), RMS %.1f dBFS, most voices at once %zu\n", peak, 20 * std::log10(peak + 1e-12),
              20 * std::log10(rms + 1e-12), output.maxVoices());
  std::printf("limiter: lowest gain %.3f (%.1f dB), more than 0.5 dB of reduction during %.1f%% of the time, %ld samples at the limit\n",
              output.minGain(), 20 * std::log10(output.minGain()),
              100.0 * static_cast<double>(output.limitedFrames()) / (static_cast<double>(mix.size()) / 2), atLimit);
  Print("stereo", Measure(mix));
  Print("the sounds on the field alone", Measure(output.placedMix()));
  std::printf("without the limiter the sum would have peaked at %.3f (%.1f dBFS)\nstarts:", output.rawPeak(),
              20 * std::log10(output.rawPeak() + 1e-12));
  for (const auto& [name, count] : output.plays()) std::printf(" %s %d", name.c_str(), count);
  std::printf("\nloudest 100 ms heard (RMS, dBFS):");
  for (const auto& [name, level] : output.loudest()) std::printf(" %s %.1f", name.c_str(), 20 * std::log10(level + 1e-12));
  std::printf("\n");
  if (!WriteWav(argv[1], pcm, RecordingOutput::kRate, 2)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  SoundManager::Reset();
  return 0;
}
