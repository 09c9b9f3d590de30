#pragma once
// The balance table: its file records (game::stat) and the loaded table of
// Props the battle reads (game::Stat).
//
// The file records live in game::stat rather than a top-level stat: a
// namespace of that name would clash with POSIX stat() and struct stat in any
// translation unit that also includes <sys/stat.h>.
//
// The file "Data/balance" is a count followed by that many records, with no
// header; see byte_io.h for the encoding of integers and texts. The loaded
// table is shared by every thread and read-only while battles run: load it
// before starting any battle, never during one.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/byte_io.h"
#include "game/props.h"

namespace game::stat {

// One file record: the content of a Props with enumerations as text and the
// two flags as integers (1 = true). The nation is not stored.
struct Stat {
  std::string uid;
  std::string type;
  std::string attackType;
  int32_t width = 0;
  int32_t hp = 0;
  int32_t damage = 0;
  int32_t speed = 0;
  int32_t rotateSpeed = 0;
  int32_t minRange = 0;
  int32_t maxRange = 0;
  int32_t attackCoolFrame = 0;
  int32_t attackStartFrame = 0;
  int32_t multiFireCoolFrame = 0;
  int32_t multiFireSize = 0;
  int32_t destroyDelayFrame = 0;
  int32_t radius = 0;
  int32_t coin = 0;
  int32_t weight = 0;
  int32_t firePosX = 0;
  int32_t firePosY = 0;
  int32_t firePosHeight = 0;
  int32_t muzzleVelocity = 0;
  int32_t scatter = 0;
  int32_t accuracy = 0;
  int32_t turret = 0;
  int32_t physics = 0;
  std::string deploy;
  std::string arm2uid;
  int32_t arm2count = 0;
  std::string tier;
  int32_t criticalRatio = 0;
  int32_t criticalDamage = 0;
  int32_t gem = 0;

  // The record of props, as Pack would store it.
  static Stat FromProps(const Props& props);
  // The Props the loader makes of this record: false, leaving props as it
  // was, when uid, type, attackType or tier names no member (or uid is
  // "Size"); an unknown deploy or arm2uid becomes None.
  bool ToProps(Props& props) const;

  void Pack(ByteWriter& writer) const;
  // Throws EndOfDataError when the stream ends inside the record.
  void Unpack(ByteReader& reader);

  bool operator==(const Stat&) const = default;
};

// The file's root record.
struct Stats {
  std::vector<Stat> stats;

  void Pack(ByteWriter& writer) const;
  // Throws EndOfDataError when the stream ends inside the count or a
  // record, and DataError for a negative count. Bytes after the last
  // record are left unread.
  void Unpack(ByteReader& reader);

  bool operator==(const Stats&) const = default;
};

}  // namespace game::stat

namespace game {

class Stat {
 public:
  // Indexed by UID value; an empty slot is a kind the file did not define.
  static std::array<std::unique_ptr<Props>, UID_COUNT> _stats;

  // Replaces the whole table by the records in bytes. Records with an
  // unknown uid, type, attackType or tier (or the uid "Size") are skipped; an
  // unknown deploy or arm2uid loads as None; a later record of the same uid
  // replaces an earlier one. Returns true once the stream was read to its
  // last record. A stream that ends early throws EndOfDataError (a negative
  // count throws DataError) and leaves the table empty.
  static bool LoadData(std::span<const uint8_t> bytes);

  // The shared record of uid, or nullptr when the table has none. Callers
  // must not change it; to vary fields they copy it.
  static const Props* Get(UID uid);

  // Changes on every LoadData, so that caches built from the table (the
  // damage objects) can tell that they are stale.
  static uint32_t Generation() { return _generation.load(std::memory_order_acquire); }

 private:
  static std::atomic<uint32_t> _generation;
};

// The nation a kind's member name implies: "G_" gives GER, "U_" gives USA,
// anything else NONE.
NATION NationOf(UID uid);

}  // namespace game
