/*
 * Converts balance records between Props, text-and-integer records and bytes, and fills the table
 * that the battle reads. LoadData unpacks the whole stream into stat::Stats first, then turns each
 * record into a Props with ToProps and stores it in the slot of its UID. Pack and Unpack have no
 * field names or tags to go by, so both must list the fields in the same order.
 */
#include "game/stat.h"

namespace game {

namespace stat {

Stat Stat::FromProps(const Props& p) {
  Stat s;
  s.uid = ToString(p._uid);
  s.type = ToString(p._type);
  s.attackType = ToString(p._attackType);
  s.width = p._width;
  s.hp = p._hp;
  s.damage = p._damage;
  s.speed = p._speed;
  s.rotateSpeed = p._rotateSpeed;
  s.minRange = p._minRange;
  s.maxRange = p._maxRange;
  s.attackCoolFrame = p._attackCoolFrame;
  s.attackStartFrame = p._attackStartFrame;
  s.multiFireCoolFrame = p._multiFireCoolFrame;
  s.multiFireSize = p._multiFireSize;
  s.destroyDelayFrame = p._destroyDelayFrame;
  s.radius = p._radius;
  s.coin = p._coin;
  s.weight = p._weight;
  s.firePosX = p._firePosX;
  s.firePosY = p._firePosY;
  s.firePosHeight = p._firePosHeight;
  s.muzzleVelocity = p._muzzleVelocity;
  s.scatter = p._scatter;
  s.accuracy = p._accuracy;
  s.turret = p._turret ? 1 : 0;
  s.physics = p._physics ? 1 : 0;
  s.deploy = ToString(p._deploy);
  s.arm2uid = ToString(p._arm2uid);
  s.arm2count = p._arm2count;
  s.tier = ToString(p._tier);
  s.criticalRatio = p._criticalRatio;
  s.criticalDamage = p._criticalDamage;
  s.gem = p._gem;
  return s;
}

bool Stat::ToProps(Props& props) const {
  // Parsing goes into locals and props is assigned at the end, so a rejected record leaves the
  // caller's object unchanged.
  UID u;
  UNIT_TYPE t;
  ATTACK_TYPE a;
  TIER tr;
  if (!TryParse(uid, u) || !TryParse(type, t) || !TryParse(attackType, a) || !TryParse(tier, tr)) return false;
  // "Size" names the count of kinds, not a slot.
  if (u == UID::Size) return false;
  UID d = UID::None;
  if (!TryParse(deploy, d)) d = UID::None;
  UID arm2 = UID::None;
  if (!TryParse(arm2uid, arm2)) arm2 = UID::None;
  // A flag is true for exactly 1, the value FromProps writes; a stored 2 would load as false. The
  // nation is derived from the uid because the record does not carry it.
  props = Props(u, t, a, width, hp, damage, speed, rotateSpeed, minRange, maxRange, attackCoolFrame, attackStartFrame,
                multiFireCoolFrame, multiFireSize, destroyDelayFrame, radius, coin, weight, firePosX, firePosY,
                firePosHeight, muzzleVelocity, scatter, accuracy, turret == 1, physics == 1, d, arm2, arm2count, tr,
                NationOf(u), criticalRatio, criticalDamage, gem);
  return true;
}

void Stat::Pack(ByteWriter& w) const {
  w.WriteString(uid);
  w.WriteString(type);
  w.WriteString(attackType);
  // The position in this list is the file format. A field added, removed or moved here needs the
  // same change in Unpack, or the values after it land in the wrong fields.
  for (int32_t v : {width, hp, damage, speed, rotateSpeed, minRange, maxRange, attackCoolFrame,
                    attackStartFrame, multiFireCoolFrame, multiFireSize, destroyDelayFrame, radius, coin,
                    weight, firePosX, firePosY, firePosHeight, muzzleVelocity, scatter, accuracy, turret,
                    physics}) {
    w.WriteInt32(v);
  }
  w.WriteString(deploy);
  w.WriteString(arm2uid);
  w.WriteInt32(arm2count);
  w.WriteString(tier);
  w.WriteInt32(criticalRatio);
  w.WriteInt32(criticalDamage);
  w.WriteInt32(gem);
}

void Stat::Unpack(ByteReader& r) {
  uid = r.ReadString();
  type = r.ReadString();
  attackType = r.ReadString();
  for (int32_t* v : {&width, &hp, &damage, &speed, &rotateSpeed, &minRange, &maxRange, &attackCoolFrame,
                     &attackStartFrame, &multiFireCoolFrame, &multiFireSize, &destroyDelayFrame, &radius,
                     &coin, &weight, &firePosX, &firePosY, &firePosHeight, &muzzleVelocity, &scatter,
                     &accuracy, &turret, &physics}) {
    *v = r.ReadInt32();
  }
  deploy = r.ReadString();
  arm2uid = r.ReadString();
  arm2count = r.ReadInt32();
  tier = r.ReadString();
  criticalRatio = r.ReadInt32();
  criticalDamage = r.ReadInt32();
  gem = r.ReadInt32();
}

void Stats::Pack(ByteWriter& w) const {
  w.WriteInt32(static_cast<int32_t>(stats.size()));
  for (const Stat& s : stats) s.Pack(w);
}

void Stats::Unpack(ByteReader& r) {
  stats.clear();
  // Taken before the read, so that the error names the byte where the count starts and not the one
  // after it.
  const size_t countAt = r.Offset();
  const int32_t count = r.ReadInt32();
  if (count < 0) {
    throw DataError("record count " + std::to_string(count) + " at byte " + std::to_string(countAt) +
                        " is negative",
                    countAt);
  }
  // No reservation by the stored count: a corrupt count must not allocate
  // memory the data cannot back. The stream runs out first.
  for (int32_t i = 0; i < count; ++i) {
    // The record is built in place and then filled, so if the stream ends inside it, the vector
    // keeps a partly read last element.
    stats.emplace_back();
    stats.back().Unpack(r);
  }
}

}  // namespace stat

std::array<std::unique_ptr<Props>, UID_COUNT> Stat::_stats;
std::atomic<uint32_t> Stat::_generation{0};

NATION NationOf(UID uid) {
  const std::string name = ToString(uid);
  if (name.starts_with("G_")) return NATION::GER;
  if (name.starts_with("U_")) return NATION::USA;
  return NATION::NONE;
}

bool Stat::LoadData(std::span<const uint8_t> bytes) {
  // Clearing comes before parsing, which is why a throw from Unpack leaves an empty table and not
  // the old one. It also destroys the Props that earlier Get calls returned, so pointers kept
  // across a load dangle.
  for (auto& slot : _stats) slot.reset();
  // Raised before parsing, so caches also see a change when the load then fails.
  _generation.fetch_add(1, std::memory_order_acq_rel);

  stat::Stats file;
  ByteReader reader(bytes);
  file.Unpack(reader);

  for (const stat::Stat& rec : file.stats) {
    auto props = std::make_unique<Props>();
    if (!rec.ToProps(*props)) continue;
    const auto slot = static_cast<size_t>(props->_uid);
    // Assigning to an occupied slot frees the earlier Props of that uid, so the last record wins.
    _stats[slot] = std::move(props);
  }
  return true;
}

const Props* Stat::Get(UID uid) {
  const int v = static_cast<int>(uid);
  // Checked as a signed number, since a negative value cast to size_t would become a huge index.
  if (v < 0 || v >= UID_COUNT) return nullptr;
  return _stats[static_cast<size_t>(v)].get();
}

}  // namespace game
