#include "view/ballistic_controller.h"

#include <string>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/particle_system.h"
#include "game/base_unit.h"
#include "sound/sound_manager.h"
#include "view/camera_shake.h"
#include "view/my_pool.h"
#include "view/str.h"
#include "view/util.h"
#include "view/view_parts.h"

void BallisticController::Awake() {
  bool smoke = false;
  switch (_type) {
    case TYPE::GRENADE:
      _explodeParticle = view_parts::Effect(Str::GrenadeDebris);
      break;
    case TYPE::MORTAR:
      _explodeParticle = view_parts::Effect(Str::HowitzerDebris);
      _audio = CreateAudioSource();
      smoke = true;
      break;
    case TYPE::HOWITZER:
      _explodeParticle = view_parts::Effect(Str::HowitzerDebris);
      smoke = true;
      break;
    default:
      engine::Debug::LogError("invalid ballistic type:" + std::to_string(static_cast<int32_t>(_type)));
      break;
  }
  if (smoke) {
    engine::GameObject* trail = view_parts::Child(gameObject(), "WhiteSmoke");
    // A template without the child leaves this null, and the later uses check for that.
    _whiteSmoke = trail != nullptr ? trail->GetComponent<engine::ParticleSystem>() : nullptr;
  }
  SetAllRenderers();
}

void BallisticController::OnInit(game::BaseUnit* unit, const d2::Vector& pos, int rotation, int altitude) {
  Show();
  if (_whiteSmoke != nullptr) _whiteSmoke->Play();
  BindUnit(unit);
  SetPosition(pos, altitude);
  // The subtraction runs in 64 bits so that no rotation can overflow it. Angles are in hundredths
  // of a degree: a rotation of 9000 takes 90 degrees off the yaw.
  const float yaw = static_cast<float>(static_cast<int64_t>(Util::D450) - rotation) / 100.0f;
  transform().SetRotation(engine::Euler(ANGLE, yaw, 0.0f));
}

void BallisticController::OnMove(const d2::Vector& pos, int altitude) {
  const glm::vec3 next(Util::ToFloat(pos._x), Util::ToFloat(altitude), Util::ToFloat(pos._y));
  // Must precede the move: the direction runs from the old position to the new one, and afterwards
  // the two would coincide.
  transform().LookAt(next);
  _newPos = next;
  transform().SetPosition(next);
}

void BallisticController::OnAttack(int rotation, int turretRotation, int fireAngle, int fireCount) {
  (void)rotation;
  (void)turretRotation;
  (void)fireAngle;
  (void)fireCount;
  // Only mortar shells have a source of their own, so the others make no whistle.
  if (_audio != nullptr) SoundManager::Play(_unit->Uid(), SoundManager::TYPE::MOVE, _audio);
}

void BallisticController::OnDie(game::ATTACK_TYPE attackType) {
  (void)attackType;
  SetPosition(_unit->_pos, EXPLODE_ALT);
  if (_explodeParticle != nullptr) MyPool::Instantiate(_explodeParticle, _newPos, glm::quat(1, 0, 0, 0));
  if (_type == TYPE::HOWITZER) {
    if (CameraShake* shake = CameraShake::Instance()) shake->ShakeTiny();
  }
  SoundManager::Play(_unit->Uid(), SoundManager::TYPE::DIE, transform().position());
  Hide();
  if (_whiteSmoke != nullptr) _whiteSmoke->Stop();
}
