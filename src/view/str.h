#pragma once
// Resource names of the effect, crater, ragdoll and flag templates and
// sprites. Res loads each from its folder under exactly this name.

class Str {
 public:
  // "Prefabs/Effects/"
  static constexpr const char* GunHit = "GunHit";
  static constexpr const char* GunDebris = "DirtImpact";
  static constexpr const char* GunShot = "PistolMuzzleFire";
  static constexpr const char* GunShotMulti = "SMGAutoMuzzleFire";
  static constexpr const char* CannonHit = "MyExplosion_08";
  static constexpr const char* CannonDebris = "MyExplosion_04_2";
  static constexpr const char* CannonShot = "CannonMuzzleFire";
  static constexpr const char* CannonHeavyShot = "CannonHeavyFire";
  static constexpr const char* HowitzerDebris = "MyExplosion_06_1";
  static constexpr const char* RocketShot = "RocketMuzzleFire";
  static constexpr const char* VehicleExplosion = "MyExplosion_08_Big";
  static constexpr const char* VehicleFire = "VehicleFire";
  static constexpr const char* GrenadeDebris = "MyExplosion_02";
  static constexpr const char* BrownSmoke = "BrownSmoke";

  // "Prefabs/"
  static constexpr const char* BombCrater = "BombCrater";
  static constexpr const char* G_RagdollA = "G_RagdollA";
  static constexpr const char* G_RagdollB = "G_RagdollB";
  static constexpr const char* U_RagdollA = "U_RagdollA";
  static constexpr const char* U_RagdollB = "U_RagdollB";

  // "Textures/": flags per nation and side, the NATION name joined to
  // "_DOWN" or "_UP".
  static constexpr const char* USA_DOWN = "USA_DOWN";
  static constexpr const char* USA_UP = "USA_UP";
  static constexpr const char* GER_DOWN = "GER_DOWN";
  static constexpr const char* GER_UP = "GER_UP";
  static constexpr const char* NONE_DOWN = "NONE_DOWN";
  static constexpr const char* NONE_UP = "NONE_UP";
};
