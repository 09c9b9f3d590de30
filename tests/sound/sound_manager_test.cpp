#include "sound/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

using game::UID;
using TYPE = SoundManager::TYPE;

// The clips are on disk before the engine starts, but Init is left to each test, so that a test
// can set up scenes or settings first.
class SoundManagerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    WriteClips();
    StartEngine();
  }

  // The one voice started since the last ClearStarted, or null.
  const platform::HeadlessAudio::Voice* LastVoice() {
    platform::HeadlessAudio& audio = headless.audio();
    const platform::HeadlessAudio::Voice* last = nullptr;
    // Walks the ids upwards and keeps the last hit, so the highest id wins. It cannot stop at the
    // first one, because the ambience that Init starts has a voice too. Ids from 10000 on would be
    // missed.
    for (engine::AudioOutput::VoiceId id = 1; id < 10000; ++id) {
      if (const auto* v = audio.Find(id)) last = v;
    }
    return last;
  }
};

// One request and its expected result. The volume is compared only when a clip is named, so silent
// rows carry 0.
struct TableRow {
  UID uid;
  TYPE type;
  const char* clip;  // null: nothing plays
  float vol;
};

// Every row of the sound table once, and the combinations it leaves out.
const TableRow kTable[] = {
    {UID::U_Rifle, TYPE::FIRE, "Rifle", 0.6f},
    {UID::G_Rifle, TYPE::FIRE, "Rifle", 0.6f},
    {UID::U_SMG, TYPE::FIRE, "Thompson", 0.4f},
    {UID::U_Bar, TYPE::FIRE, "Thompson", 0.4f},
    {UID::G_SMG, TYPE::FIRE, "Thompson", 0.4f},
    {UID::G_StG44, TYPE::FIRE, "Thompson", 0.4f},
    {UID::U_MG, TYPE::FIRE, "M1919", 0.5f},
    {UID::G_MG, TYPE::FIRE, "MG42", 0.5f},
    {UID::U_Sniper, TYPE::FIRE, "Sniper", 0.6f},
    {UID::G_Sniper, TYPE::FIRE, "Sniper", 0.6f},
    {UID::U_AT, TYPE::FIRE, "Rocket", 1.0f},
    {UID::G_AT, TYPE::FIRE, "Rocket", 1.0f},
    {UID::U_Jeep, TYPE::FIRE, "HeavyMachineGun", 0.5f},
    {UID::U_HalfTrack, TYPE::FIRE, "HeavyMachineGun", 0.5f},
    {UID::U_Jeep, TYPE::DIE, "FireExplosion2", 0.6f},
    {UID::U_GreyHound, TYPE::FIRE, "TankShoot", 0.6f},
    {UID::U_Sherman, TYPE::FIRE, "TankShoot", 0.6f},
    {UID::G_Tiger, TYPE::FIRE, "TankShoot", 0.6f},
    {UID::G_Pak40, TYPE::FIRE, "TankShoot", 0.6f},
    {UID::U_GMC, TYPE::FIRE, "TankShoot", 0.6f},
    {UID::G_Sig33, TYPE::FIRE, "TankShoot", 0.6f},
    {UID::G_Sig33, TYPE::DIE, "FireExplosion2", 0.6f},
    {UID::G_Panther, TYPE::DIE, "FireExplosion2", 0.6f},
    {UID::U_Calliope, TYPE::FIRE, "Rocket", 1.0f},
    {UID::G_Sdkfz222, TYPE::FIRE, "Rocket", 1.0f},
    {UID::G_Sdkfz222, TYPE::DIE, "FireExplosion2", 0.6f},
    {UID::G_Hanomag, TYPE::FIRE, "MG42", 0.5f},
    {UID::G_Hanomag, TYPE::DIE, "FireExplosion2", 0.6f},
    {UID::U_Mortar, TYPE::FIRE, "MortarFire", 1.0f},
    {UID::CannonProjectile, TYPE::DIE, "FireExplosion2", 0.6f},
    {UID::RocketProjectile, TYPE::DIE, "FireExplosion2", 0.6f},
    {UID::U_GrenadeShell, TYPE::DIE, "FireExplosion2", 0.6f},
    {UID::G_GrenadeShell, TYPE::DIE, "FireExplosion2", 0.6f},
    {UID::CannonBallistic, TYPE::DIE, "ExplosionBig", 0.6f},
    {UID::MortarShell, TYPE::DIE, "ExplosionMedium", 0.6f},
    {UID::U_Rifle, TYPE::DIE, nullptr, 0},
    {UID::U_Mortar, TYPE::DIE, nullptr, 0},
    {UID::G_Tiger, TYPE::MOVE, nullptr, 0},
    {UID::U_Jeep, TYPE::MOVE, nullptr, 0},
    {UID::U_Grenade, TYPE::FIRE, nullptr, 0},
    {UID::G_Grenade, TYPE::DIE, nullptr, 0},
    {UID::GunProjectile, TYPE::DIE, nullptr, 0},
    {UID::CannonProjectile, TYPE::FIRE, nullptr, 0},
    {UID::U_Rifle, TYPE::TIMED, nullptr, 0},
    {UID::None, TYPE::FIRE, nullptr, 0},
    {UID::Obstacle, TYPE::DIE, nullptr, 0},
    {static_cast<UID>(-8), TYPE::FIRE, nullptr, 0},
    {static_cast<UID>(1000), TYPE::FIRE, nullptr, 0},
};

TEST_F(SoundManagerTest, SoundTablePicksClipAndVolume) {
  SoundManager::Init();
  int frame = 0;
  for (const TableRow& row : kTable) {
    // Far enough apart that no start shares its loudness with the last.
    frame += SoundManager::CROWD_FRAMES;
    SetFrame(frame);
    headless.audio().ClearStarted();
    SoundManager::Play(row.uid, row.type);
    const auto& started = headless.audio().started();
    const std::string what = std::to_string(static_cast<int>(row.uid)) + "/" + std::to_string(static_cast<int>(row.type));
    if (!row.clip) {
      EXPECT_TRUE(started.empty()) << what;
      continue;
    }
    ASSERT_EQ(started.size(), 1u) << what;
    EXPECT_EQ(started[0], row.clip) << what;
    const auto* voice = LastVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->volume, row.vol) << what;
    EXPECT_FALSE(voice->loop) << what;
  }
}

struct CrowdCase {
  const char* what;
  std::vector<std::pair<int32_t, float>> before;  // frame, level
  float level;                                    // of the start at frame 100
  float gain;
};

TEST(SoundCrowd, AStartSharesTheLoudnessOfTheSameClipsRecentStarts) {
  constexpr int32_t n = SoundManager::CROWD_FRAMES;
  const CrowdCase cases[] = {
      {"alone", {}, 0.6f, 1.0f},
      {"on top of an equal one", {{100, 0.6f}}, 0.6f, 1 / std::sqrt(2.0f)},
      {"an equal one half its window ago", {{100 - n / 2, 0.6f}}, 0.6f, 1 / std::sqrt(1.5f)},
      {"one a window ago is over", {{100 - n, 0.6f}}, 0.6f, 1.0f},
      {"a far one a tenth as loud", {{100, 0.06f}}, 0.6f, 1 / std::sqrt(1.01f)},
      {"a near one over a far one", {{100, 0.6f}}, 0.06f, 1 / std::sqrt(101.0f)},
      {"three equal ones", {{100, 0.5f}, {100, 0.5f}, {100, 0.5f}}, 0.5f, 0.5f},
      {"a start from the future is not counted", {{101, 0.6f}}, 0.6f, 1.0f},
      {"a silent start is no crowd", {{100, 0.0f}}, 0.6f, 1.0f},
      {"a silent start shares nothing", {{100, 0.6f}}, 0.0f, 1.0f},
  };
  for (const CrowdCase& c : cases) {
    SoundManager::Crowd crowd;
    for (const auto& [frame, level] : c.before) crowd.Add(frame, level);
    EXPECT_NEAR(SoundManager::CrowdGain(crowd, 100, c.level), c.gain, 1e-5f) << c.what;
  }
}

// The expected values fit uid * 8 + type: a rifle's FIRE is 1 * 8 + 0 and its DIE 1 * 8 + 2, and
// 43 * 8 + 1 is 345. A type of 8 or more would run into the ids of the next kind.
TEST_F(SoundManagerTest, SoundIdKeepsTypeInLowBits) {
  EXPECT_EQ(SoundManager::GetSoundId(UID::U_Rifle, TYPE::FIRE), 8);
  EXPECT_EQ(SoundManager::GetSoundId(UID::U_Rifle, TYPE::DIE), 10);
  EXPECT_EQ(SoundManager::GetSoundId(UID::MortarShell, TYPE::MOVE), 43 * 8 + 1);
}

TEST_F(SoundManagerTest, OnePlayPerKindAndTypeInAFrame) {
  SoundManager::Init();
  SetFrame(5);
  // The frame number stands still during the loop, so the second and third requests are repeats
  // and only the first one starts a voice.
  for (int i = 0; i < 3; ++i) SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  EXPECT_EQ(Started("Rifle"), 1);
  // Another kind with the same clip, and another type of the same kind, are
  // sounds of their own.
  SoundManager::Play(UID::G_Rifle, TYPE::FIRE);
  // FIRE and DIE of the same jeep have different sound ids, so both sound in frame 5; only the
  // second DIE is a repeat.
  SoundManager::Play(UID::U_Jeep, TYPE::FIRE);
  SoundManager::Play(UID::U_Jeep, TYPE::DIE);
  SoundManager::Play(UID::U_Jeep, TYPE::DIE);
  EXPECT_EQ(Started("Rifle"), 2);
  EXPECT_EQ(Started("HeavyMachineGun"), 1);
  EXPECT_EQ(Started("FireExplosion2"), 1);

  // The new frame opens the rifle's id again, but for one play only: two requests take the count
  // from 2 to 3.
  SetFrame(6);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  EXPECT_EQ(Started("Rifle"), 3);
}

// The same request is silent in frame 0 and heard in frame 1. SetUp leaves the frame at 0, so a
// test that expects a sound has to call SetFrame with a later number before its first Play.
TEST_F(SoundManagerTest, FrameZeroRequestOfANewSoundIsDropped) {
  SoundManager::Init();
  SetFrame(0);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  EXPECT_EQ(Started("Rifle"), 0);
  SetFrame(1);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  EXPECT_EQ(Started("Rifle"), 1);
}

TEST_F(SoundManagerTest, PoolReusesIdleObjectsAndGrowsForOverlaps) {
  SoundManager::Init();
  const int32_t id = SoundManager::GetSoundId(UID::U_Rifle, TYPE::FIRE);
  // Three successive frames, each sound over (0.5 s clip) before the next.
  for (int frame = 1; frame <= 3; ++frame) {
    // Changing the simulation frame permits another play but does not move engine time. The 30
    // headless frames of 0.02 s below do that: 0.6 s, enough for the 0.5 s clip to end and its
    // object to become idle.
    SetFrame(frame);
    SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
    headless.Frames(30);
  }
  EXPECT_EQ(Started("Rifle"), 3);
  EXPECT_EQ(SoundManager::_map.at(id).pool.size(), 1u);
  // Three frames in a row while each is still sounding: three objects.
  for (int frame = 4; frame <= 6; ++frame) {
    // No headless frames run in this loop, so nothing finishes. Frame 4 takes the idle object, and
    // frames 5 and 6 each have to add one, which makes three.
    SetFrame(frame);
    SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  }
  EXPECT_EQ(SoundManager::_map.at(id).pool.size(), 3u);
  headless.Frames(30);
  // With all three objects idle again, the next play must reuse one. The starts add up to 3 + 3 +
  // 1 = 7 while the pool stays at three.
  SetFrame(7);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  EXPECT_EQ(SoundManager::_map.at(id).pool.size(), 3u);
  EXPECT_EQ(Started("Rifle"), 7);
  const engine::GameObject* root = engine::GameObject::Find("SoundObjects");
  ASSERT_NE(root, nullptr);
  // Pooled objects hang under one common root, and every one of them, reused or new, must still be
  // alive.
  for (const auto& sound : SoundManager::_map.at(id).pool) {
    ASSERT_TRUE(sound->Alive());
    EXPECT_EQ(sound->obj->name(), "SoundObject");
    EXPECT_EQ(sound->obj->transform().parent(), &root->transform());
  }
}

TEST_F(SoundManagerTest, ShellWhistlePlaysOnTheShellsOwnSource) {
  SoundManager::Init();
  engine::AudioSource* own = engine::GameObject::Create("Shell")->AddComponent<engine::AudioSource>();
  // Without this the source could start by itself, and isPlaying below would no longer prove that
  // Play started it.
  own->playOnAwake = false;
  SetFrame(3);
  SoundManager::Play(UID::MortarShell, TYPE::MOVE, own);
  EXPECT_TRUE(own->isPlaying());
  ASSERT_NE(own->clip, nullptr);
  EXPECT_EQ(own->clip->name, "MortarFall");
  EXPECT_FLOAT_EQ(own->volume(), 0.6f);
  // The sound id has an entry in the map, since at() would throw otherwise, but no pooled object
  // was made because the caller brought its own source.
  EXPECT_EQ(SoundManager::_map.at(SoundManager::GetSoundId(UID::MortarShell, TYPE::MOVE)).pool.size(), 0u);

  // A second shell in the same frame stays silent; a shell without a source
  // (a howitzer's) plays nothing anywhere.
  engine::AudioSource* other = engine::GameObject::Create("Shell2")->AddComponent<engine::AudioSource>();
  other->playOnAwake = false;
  SoundManager::Play(UID::MortarShell, TYPE::MOVE, *other);
  EXPECT_FALSE(other->isPlaying());
  // The whistle from frame 3 is still on record, so the list is emptied before the check that
  // nothing new starts.
  headless.audio().ClearStarted();
  SetFrame(4);
  SoundManager::Play(UID::CannonBallistic, TYPE::MOVE, nullptr);
  EXPECT_TRUE(headless.audio().started().empty());
}

TEST_F(SoundManagerTest, LongExplosionsStopAfterTheirPlayTime) {
  SoundManager::Init();
  SetFrame(1);
  SoundManager::Play(UID::CannonBallistic, TYPE::DIE);  // ExplosionBig, 5 s
  SoundManager::Play(UID::CannonProjectile, TYPE::DIE);  // FireExplosion2, 5 s
  // These are references into the live map, so the later checks see the pools as they change and
  // not as they were now.
  const auto& big = SoundManager::_map.at(SoundManager::GetSoundId(UID::CannonBallistic, TYPE::DIE)).pool;
  const auto& tiny = SoundManager::_map.at(SoundManager::GetSoundId(UID::CannonProjectile, TYPE::DIE)).pool;
  ASSERT_EQ(big.size(), 1u);
  ASSERT_EQ(tiny.size(), 1u);
  // Only the explosion that gets cut carries a TimedPlay. The other one uses a clip of the same 5
  // s length and serves as the control that runs to its natural end.
  ASSERT_NE(big[0]->obj->GetComponent<TimedPlay>(), nullptr);
  EXPECT_EQ(tiny[0]->obj->GetComponent<TimedPlay>(), nullptr);
  // No frame has run since the two plays, so this is also the moment they started.
  const float start = engine::Time::time();
  // 0.02 s frames: 3.88 s after the start the sound is still on.
  headless.Frames(194);
  EXPECT_LT(engine::Time::time() - start, 3.9f);
  EXPECT_FALSE(big[0]->Playable());
  // 196 frames of 0.02 s make 3.92 s, just past the cut at 3.9 s, whereas the 194 frames before
  // made 3.88 s.
  headless.Frames(2);
  EXPECT_GE(engine::Time::time() - start, 3.9f);
  EXPECT_TRUE(big[0]->Playable());
  // After the cut the end time is back at -1, so no old deadline is left to stop the next play of
  // this object.
  EXPECT_EQ(big[0]->obj->GetComponent<TimedPlay>()->_endTime, -1.0f);
  EXPECT_FALSE(tiny[0]->Playable()) << "FireExplosion2 plays to its end";
  // 256 frames in all are 5.12 s, which is past the end of the 5 s clip.
  headless.Frames(60);
  EXPECT_TRUE(tiny[0]->Playable());

  // Played again, the cut is measured from the new start.
  SetFrame(2);
  SoundManager::Play(UID::CannonBallistic, TYPE::DIE);
  EXPECT_EQ(big.size(), 1u);
  // 150 frames are 3 s, so the sound must still be on; 50 more make 4 s, past the cut. Had the end
  // been measured from the first start, the sound would already be off at the first check.
  headless.Frames(150);
  EXPECT_FALSE(big[0]->Playable());
  headless.Frames(50);
  EXPECT_TRUE(big[0]->Playable());
}

// The volume the engine-noise source has now, or -1 when it is not playing.
float NoiseVolume(const SingletonSoundInfo& info) {
  // A missing source also gives -1. No real volume is negative, so a check for at least 0 proves
  // both that the source exists and that it is playing, even at a very low volume.
  const engine::AudioSource* source = info._obj->audio.Get();
  return source && source->isPlaying() ? source->volume() : -1.0f;
}

TEST_F(SoundManagerTest, EngineNoiseFadesInAndOutOverTenFrames) {
  SoundManager::Init();
  // A reference to the live object, so the list and the volume read below follow each call.
  const SingletonSoundInfo& tank = *SoundManager::_tankMoveSoundInfo;
  EXPECT_EQ(tank._volMax, 20);
  EXPECT_EQ(tank._volStep, 2);
  EXPECT_TRUE(tank._obj->audio->isPaused()) << "the loop stands ready and silent";
  EXPECT_TRUE(tank._obj->audio->loop());
  EXPECT_EQ(NoiseVolume(tank), -1.0f);

  SoundManager::PlaySingleton(UID::G_Tiger, TYPE::MOVE, 7);
  SoundManager::PlaySingleton(UID::U_Sherman, TYPE::MOVE, 9);
  // The same unit asks twice but is listed once. Otherwise a single stop would leave an entry
  // behind and the noise would never fade.
  SoundManager::PlaySingleton(UID::U_Sherman, TYPE::MOVE, 9);
  EXPECT_EQ(tank._idList, (std::vector<int32_t>{7, 9}));
  std::vector<int32_t> volumes;
  // At 2 per update the volume reaches 20 after ten updates; the two extra ones show that it is
  // held there. The integer counts hundredths, so 20 is heard as 0.2.
  for (int i = 0; i < 12; ++i) {
    SoundManager::Update();
    volumes.push_back(tank._volCur);
  }
  EXPECT_EQ(volumes, (std::vector<int32_t>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 20}));
  EXPECT_FLOAT_EQ(NoiseVolume(tank), 0.2f);

  // One tank stops: full volume stays. Both stop: ten frames down, paused.
  SoundManager::StopSingleton(UID::G_Tiger, TYPE::MOVE, 7);
  // Stopping a unit that has already left the list changes nothing, and unit 9 keeps the loop at
  // full volume.
  SoundManager::StopSingleton(UID::G_Tiger, TYPE::MOVE, 7);
  SoundManager::Update();
  EXPECT_EQ(tank._volCur, 20);
  SoundManager::StopSingleton(UID::U_Sherman, TYPE::MOVE, 9);
  volumes.clear();
  for (int i = 0; i < 10; ++i) {
    // Checked before each step, so the loop must still play at volume 2 and may pause only with
    // the tenth step, when it reaches 0.
    EXPECT_GE(NoiseVolume(tank), 0.0f) << "still sounding before step " << i;
    SoundManager::Update();
    volumes.push_back(tank._volCur);
  }
  EXPECT_EQ(volumes, (std::vector<int32_t>{18, 16, 14, 12, 10, 8, 6, 4, 2, 0}));
  EXPECT_TRUE(tank._obj->audio->isPaused());
  // One more update at rest must not take the volume below 0.
  SoundManager::Update();
  EXPECT_EQ(tank._volCur, 0);

  // Moving again resumes the same loop from where it paused.
  const int64_t pausedAt = tank._obj->audio->timeSamples();
  // PlaySingleton itself resumes the source, before any Update. No engine time passes in between,
  // so the position can be compared exactly; the first Update then lifts the volume to 2, heard as
  // 0.02.
  SoundManager::PlaySingleton(UID::U_Wolverine, TYPE::MOVE, 11);
  EXPECT_TRUE(tank._obj->audio->isPlaying());
  EXPECT_EQ(tank._obj->audio->timeSamples(), pausedAt);
  SoundManager::Update();
  EXPECT_FLOAT_EQ(NoiseVolume(tank), 0.02f);
}

TEST_F(SoundManagerTest, EngineNoiseGroupsAndTypes) {
  SoundManager::Init();
  const SingletonSoundInfo& tank = *SoundManager::_tankMoveSoundInfo;
  const SingletonSoundInfo& truck = *SoundManager::_truckMoveSoundInfo;
  EXPECT_EQ(truck._obj->audio->clip->name, "TruckMove");
  EXPECT_EQ(tank._obj->audio->clip->name, "TankMove");
  for (UID uid : {UID::U_Jeep, UID::U_HalfTrack, UID::U_GreyHound, UID::G_Sdkfz222, UID::G_Hanomag, UID::G_Puma}) {
    // The kind's own number serves as the unit id. That makes the ids distinct, so each kind adds
    // exactly one entry to its group's list.
    SoundManager::PlaySingleton(uid, TYPE::MOVE, static_cast<int32_t>(uid));
  }
  for (UID uid : {UID::U_Wolverine, UID::U_Sherman, UID::U_FireFly, UID::U_Pershing, UID::U_Calliope, UID::U_Priest,
                  UID::G_StugIII, UID::G_PanzerIV, UID::G_Panther, UID::G_Tiger, UID::G_StrumTiger, UID::G_Wespe}) {
    SoundManager::PlaySingleton(uid, TYPE::MOVE, static_cast<int32_t>(uid));
  }
  EXPECT_EQ(truck._idList.size(), 6u);
  EXPECT_EQ(tank._idList.size(), 12u);
  // Neither a gun, nor a soldier, nor another type moves the engine noise.
  SoundManager::PlaySingleton(UID::G_Pak40, TYPE::MOVE, 100);
  SoundManager::PlaySingleton(UID::U_Rifle, TYPE::MOVE, 101);
  SoundManager::PlaySingleton(UID::G_Tiger, TYPE::FIRE, 102);
  // This id is on the tank list from the loop above, so the count stays at 12 only if
  // StopSingleton looks at the type and not just at the id.
  SoundManager::StopSingleton(UID::G_Tiger, TYPE::DIE, static_cast<int32_t>(UID::G_Tiger));
  EXPECT_EQ(truck._idList.size(), 6u);
  EXPECT_EQ(tank._idList.size(), 12u);
}

TEST_F(SoundManagerTest, FinishStopsEngineNoiseForGoodButNotTheAmbience) {
  SoundManager::Init();
  SoundManager::PlaySingleton(UID::G_Tiger, TYPE::MOVE, 1);
  SoundManager::PlaySingleton(UID::U_Jeep, TYPE::MOVE, 2);
  SoundManager::Update();
  SoundManager::Finish();
  EXPECT_FALSE(SoundManager::_tankMoveSoundInfo->_obj->audio->isPlaying());
  EXPECT_FALSE(SoundManager::_truckMoveSoundInfo->_obj->audio->isPlaying());
  // Finish is lasting: neither a new vehicle nor the Update after it may bring the loop back.
  SoundManager::PlaySingleton(UID::G_Panther, TYPE::MOVE, 3);
  SoundManager::Update();
  EXPECT_FALSE(SoundManager::_tankMoveSoundInfo->_obj->audio->isPlaying());
  EXPECT_TRUE(SoundManager::_bgmWar->audio->isPlaying());
}

TEST_F(SoundManagerTest, WarAmbienceLoopsFromARandomPointOfItsFirst21Seconds) {
  SoundManager::Init();
  const engine::AudioSource* war = SoundManager::_bgmWar->audio.Get();
  ASSERT_NE(war, nullptr);
  EXPECT_TRUE(war->isPlaying());
  EXPECT_TRUE(war->loop());
  EXPECT_FLOAT_EQ(war->volume(), 0.5f);
  EXPECT_EQ(war->clip->name, "WarAmbience");
  EXPECT_GE(war->time(), 0.0f);
  // The start is random, so only its range can be checked. The test clip lasts 25 s, which leaves
  // at least 4 s before it first wraps round.
  EXPECT_LE(war->time(), 21.0f);
  // Init again in the same scene: one ambience, one set of loops.
  SoundManager::Init();
  headless.Frames(1);
  int ambience = 0;
  // Find gives null for ids that have no voice, hence the guard. A second ambience left over from
  // the first Init would raise the count to 2.
  for (engine::AudioOutput::VoiceId id = 1; id < 100; ++id) {
    const auto* v = headless.audio().Find(id);
    if (v && v->clip->name == "WarAmbience") ++ambience;
  }
  EXPECT_EQ(ambience, 1);
}

struct SwitchRow {
  int bgm;  // stored value, -1: nothing stored
  int effect;
  bool ambience;
  bool effects;
};

// Each row stores its settings, runs Init again and then tries all the ways to make a sound. A
// missing value and 1 switch a group on; 0 and also 2 switch it off, so not every nonzero value
// counts as on.
TEST_F(SoundManagerTest, SwitchesAreReadFromStoredSettings) {
  const SwitchRow rows[] = {
      {-1, -1, true, true}, {1, 1, true, true}, {0, 1, false, true}, {1, 0, true, false}, {0, 0, false, false},
      {2, 2, false, false},
  };
  int frame = 1;
  for (const SwitchRow& row : rows) {
    // Clears what the previous row stored, so that -1 really means a missing key.
    engine::Settings::DeleteAll();
    if (row.bgm >= 0) engine::Settings::SetInt("OPTION_BGM", row.bgm);
    if (row.effect >= 0) engine::Settings::SetInt("OPTION_EFFECT", row.effect);
    SoundManager::Init();
    const std::string what = std::to_string(row.bgm) + "," + std::to_string(row.effect);
    EXPECT_EQ(SoundManager::BGM_ENABLED, row.ambience) << what;
    EXPECT_EQ(SoundManager::SFX_ENABLED, row.effects) << what;
    EXPECT_EQ(SoundManager::_bgmWar->audio->isPlaying(), row.ambience) << what;

    SetFrame(frame++);
    engine::AudioSource* own = engine::GameObject::Create("Shell")->AddComponent<engine::AudioSource>();
    own->playOnAwake = false;
    SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
    SoundManager::Play(UID::MortarShell, TYPE::MOVE, own);
    SoundManager::PlaySingleton(UID::G_Tiger, TYPE::MOVE, 1);
    // Ten updates are a whole fade-in, so a silent loop here is due to the switch and not to a
    // volume that has yet to rise.
    for (int i = 0; i < 10; ++i) SoundManager::Update();
    const auto& rifle = SoundManager::_map.at(SoundManager::GetSoundId(UID::U_Rifle, TYPE::FIRE)).pool;
    // The size is 1 in every row: with effects off, Play still makes the pooled object but leaves
    // its source silent.
    ASSERT_EQ(rifle.size(), 1u);
    EXPECT_EQ(rifle[0]->audio->isPlaying(), row.effects) << what;
    EXPECT_EQ(own->isPlaying(), row.effects) << what;
    EXPECT_EQ(SoundManager::_tankMoveSoundInfo->_obj->audio->isPlaying(), row.effects) << what;
    // The settings are read, never written.
    EXPECT_EQ(engine::Settings::HasKey("OPTION_BGM"), row.bgm >= 0) << what;
    EXPECT_EQ(engine::Settings::HasKey("OPTION_EFFECT"), row.effect >= 0) << what;
  }
}

TEST_F(SoundManagerTest, SoundObjectsAreMadeAgainAfterASceneChange) {
  engine::SceneManager::AddScene("Game", [](engine::Scene&) {});
  engine::SceneManager::LoadScene("Game");
  SoundManager::Init();
  SetFrame(1);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  // Loading the scene again destroys the sound objects, while SoundManager's static pools still
  // refer to them.
  engine::SceneManager::LoadScene("Game");
  EXPECT_EQ(engine::GameObject::Find("SoundObjects"), nullptr);
  // Plays before the next Init find their old objects gone and make new ones.
  SetFrame(2);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  // The starts of both scenes are counted, since the record is not cleared in between: one before
  // the reload and one after it.
  EXPECT_EQ(Started("Rifle"), 2);
  EXPECT_NE(engine::GameObject::Find("SoundObjects"), nullptr);
  SoundManager::Init();
  EXPECT_TRUE(SoundManager::_map.empty());
  EXPECT_TRUE(SoundManager::_bgmWar->audio->isPlaying());
}

// Adds no SetUp of its own, so that each test decides which clips exist before the engine starts.
class SoundClipLoadTest : public SoundTest {};

TEST_F(SoundClipLoadTest, MissingOrMalformedClipIsSilentWithOneLineNamingIt) {
  WriteClips({"Rifle", "TankMove"});
  // The RIFF and WAVE tags are in place, but no format or data chunk follows. The file can
  // therefore be found and opened, and fails only when it is decoded.
  assets.Write("Sounds/TankMove.wav", std::string("RIFF....WAVEjunk"));
  StartEngine();
  // The capture has to exist before Init, or the lines logged while loading would be missed.
  engine::LogCapture log;
  SoundManager::Init();
  SetFrame(1);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  SoundManager::Play(UID::U_Sniper, TYPE::FIRE);
  SoundManager::PlaySingleton(UID::G_Tiger, TYPE::MOVE, 1);
  for (int i = 0; i < 10; ++i) SoundManager::Update();
  headless.Frames(3);
  SetFrame(2);
  // The second Init and the repeated rifle request must add no lines: the count below is two for
  // the whole test, one for each bad clip.
  SoundManager::Init();
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  EXPECT_EQ(SoundManager::_rifle, nullptr);
  EXPECT_EQ(SoundManager::_tankMove, nullptr);
  EXPECT_EQ(Started("Rifle"), 0);
  EXPECT_EQ(Started("Sniper"), 1);
  ASSERT_EQ(log.lines().size(), 2u) << log.Dump();
  EXPECT_TRUE(log.Has("Sounds/Rifle.wav", true)) << log.Dump();
  EXPECT_TRUE(log.Has("TankMove.wav", true)) << log.Dump();
}

// A clip that failed under one engine must be looked up again under the next. If LoadClips
// remembered only that it had run once, the rifle would stay null after the restart.
TEST_F(SoundClipLoadTest, ClipsFollowTheEngineTheyCameFrom) {
  WriteClips({"Rifle"});
  StartEngine();
  {
    engine::LogCapture log;
    SoundManager::LoadClips();
  }
  EXPECT_EQ(SoundManager::_rifle, nullptr);
  engine.reset();
  WriteClips();
  StartEngine();
  SoundManager::LoadClips();
  ASSERT_NE(SoundManager::_rifle, nullptr);
  EXPECT_EQ(SoundManager::_rifle->name, "Rifle");
}

}  // namespace
}  // namespace sound_test

namespace sound_test {
namespace {

// A camera at the origin looking along +z, +x to its right.
class PlacedSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    WriteClips();
    StartEngine();
    engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    SoundManager::Init();
  }
  const platform::HeadlessAudio::Voice* Voice(const std::string& clip) {
    for (engine::AudioOutput::VoiceId id = 1; id < 10000; ++id) {
      const auto* v = headless.audio().Find(id);
      if (v && v->clip && v->clip->name == clip) return v;
    }
    return nullptr;
  }
  // The voice of clip started last.
  const platform::HeadlessAudio::Voice* LastVoice(const std::string& clip) {
    const platform::HeadlessAudio::Voice* last = nullptr;
    for (engine::AudioOutput::VoiceId id = 1; id < 10000; ++id) {
      const auto* v = headless.audio().Find(id);
      if (v && v->clip && v->clip->name == clip) last = v;
    }
    return last;
  }
};

TEST_F(PlacedSoundTest, APooledSoundIsHeardFromWhereItWasAskedFor) {
  SetFrame(1);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE, glm::vec3(-20, 0, 20));
  SoundManager::Play(UID::G_Sniper, TYPE::FIRE, glm::vec3(5, 0, 200));
  const auto* rifle = Voice("Rifle");
  const auto* sniper = Voice("Sniper");
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(sniper, nullptr);
  EXPECT_LT(rifle->placement.pan, -0.5f);
  EXPECT_EQ(rifle->placement.attenuation, 1.0f);
  EXPECT_GT(sniper->placement.pan, 0.0f);
  EXPECT_LT(sniper->placement.attenuation, 0.3f) << "far down the field";
  EXPECT_GT(sniper->placement.cutoff, 0.0f);
  // The ambience and the engine noise are not on the field.
  EXPECT_EQ(Voice("WarAmbience")->placement, engine::AudioPlacement{});

  // The same object played again from elsewhere moves there; a request
  // without a point plays as recorded.
  headless.audio().Advance(1.0);
  SetFrame(2);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE, glm::vec3(20, 0, 20));
  ASSERT_NE(Voice("Rifle"), nullptr);
  EXPECT_GT(Voice("Rifle")->placement.pan, 0.5f);
  headless.audio().Advance(1.0);
  SetFrame(3);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE);
  ASSERT_NE(Voice("Rifle"), nullptr);
  EXPECT_EQ(Voice("Rifle")->placement, engine::AudioPlacement{});
  EXPECT_EQ(Started("Rifle"), 3);
}

// A string of shells: each blast shares the loudness of those just before
// it, whichever kind asked for the clip; a far one hardly quietens a near
// one, and once the window has passed a blast is at its full level again.
TEST_F(PlacedSoundTest, BlastsInARowShareTheirLoudness) {
  const glm::vec3 near(0, 0, 20), far(5, 0, 300);
  std::vector<float> heard;
  for (int frame = 1; frame <= 4; ++frame) {
    SetFrame(frame);
    SoundManager::Play(frame % 2 ? UID::CannonProjectile : UID::G_Panther, TYPE::DIE, near);
    const auto* v = LastVoice("FireExplosion2");
    ASSERT_NE(v, nullptr);
    heard.push_back(v->volume);
  }
  EXPECT_FLOAT_EQ(heard[0], SoundManager::VOL_GUN);
  for (size_t i = 1; i < heard.size(); ++i) EXPECT_LT(heard[i], heard[i - 1] * 0.9f) << i;
  EXPECT_GT(heard.back(), SoundManager::VOL_GUN * 0.4f) << "a string of blasts is turned down, not silenced";

  SetFrame(4 + SoundManager::CROWD_FRAMES);
  SoundManager::Play(UID::CannonProjectile, TYPE::DIE, far);
  SetFrame(5 + SoundManager::CROWD_FRAMES);
  SoundManager::Play(UID::G_Panther, TYPE::DIE, near);
  EXPECT_GT(LastVoice("FireExplosion2")->volume, SoundManager::VOL_GUN * 0.97f);
  // Another clip is a crowd of its own.
  SoundManager::Play(UID::G_Tiger, TYPE::FIRE, near);
  EXPECT_FLOAT_EQ(LastVoice("TankShoot")->volume, SoundManager::VOL_GUN);
}

TEST_F(PlacedSoundTest, TheFirstRequestOfAFrameIsTheOneHeard) {
  SetFrame(1);
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE, glm::vec3(-20, 0, 20));
  SoundManager::Play(UID::U_Rifle, TYPE::FIRE, glm::vec3(20, 0, 20));
  EXPECT_EQ(Started("Rifle"), 1);
  EXPECT_LT(Voice("Rifle")->placement.pan, 0.0f);
}

}  // namespace
}  // namespace sound_test
