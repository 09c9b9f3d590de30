/*
 * Pins down the byte format of the balance table and the rules by which it is loaded. Typically a
 * case takes RifleRecord, changes a field or two, turns it into bytes with Pack, perhaps cuts or
 * overwrites those bytes, and hands them to Stat::LoadData; Stat::Get then shows which kinds
 * reached the table. That table is static and outlives a test, so a case that looks up a kind
 * loads its own data first. The ByteIo cases cover the reader and writer that the rest builds on.
 */
#include "game/stat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/byte_io.h"

namespace game {
namespace {

// Uses the same ByteWriter as the code under test, so expected bytes built with it are only as
// good as the hand-written bytes in the first ByteIo test.
std::vector<uint8_t> Le(std::initializer_list<int32_t> ints) {
  ByteWriter w;
  for (int32_t v : ints) w.WriteInt32(v);
  return w.Take();
}

// The low byte comes first: 0x01020304 becomes 4, 3, 2, 1 and -2 becomes FE FF FF FF. A text is
// its byte count as an integer followed by the raw characters, with no terminator.
TEST(ByteIo, IntegersAreLittleEndianTwosComplement) {
  ByteWriter w;
  w.WriteInt32(0x01020304);
  w.WriteInt32(-2);
  w.WriteString("ab");
  const std::vector<uint8_t> expected = {4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'a', 'b'};
  EXPECT_EQ(w.Bytes(), expected);

  ByteReader r(expected);
  EXPECT_EQ(r.ReadInt32(), 0x01020304);
  EXPECT_EQ(r.ReadInt32(), -2);
  EXPECT_EQ(r.ReadString(), "ab");
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteIo, EndOfDataNeverReadsPastTheBuffer) {
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
    bool text;
    size_t offset;  // where the missing value starts
  };
  // An integer cut short is reported at its first byte, so three bytes give offset 0, not 3. A
  // text has two places to fail: a missing or negative length is blamed on the length at 0, a
  // length larger than the rest on the characters at 4.
  const Row rows[] = {
      {"empty int", {}, false, 0},
      {"three bytes of an int", {1, 2, 3}, false, 0},
      {"text without its length", {1, 0}, true, 0},
      {"negative text length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, true, 0},
      {"most negative text length", {0, 0, 0, 0x80}, true, 0},
      {"text longer than the rest", {5, 0, 0, 0, 'a', 'b'}, true, 4},
      {"huge text length", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, true, 4},
  };
  for (const Row& row : rows) {
    ByteReader r(row.bytes);
    try {
      if (row.text) {
        r.ReadString();
      } else {
        r.ReadInt32();
      }
      // Reached only when the read returned a value, which would otherwise let the row pass
      // unnoticed.
      ADD_FAILURE() << row.name << ": no error";
    } catch (const EndOfDataError& e) {
      EXPECT_EQ(e.Offset(), row.offset) << row.name;
      EXPECT_NE(std::strstr(e.what(), "end of data"), nullptr) << row.name << ": " << e.what();
    }
  }
}

// A zero length at the very end of the buffer is complete data, not a missing text.
TEST(ByteIo, EmptyTextIsValid) {
  const std::vector<uint8_t> bytes = {0, 0, 0, 0};
  ByteReader r(bytes);
  EXPECT_EQ(r.ReadString(), "");
}

// The baseline record. Turret is 0 and physics is 1, so one load exercises both values of a flag.
stat::Stat RifleRecord() {
  stat::Stat s;
  s.uid = "U_Rifle";
  s.type = "H";
  s.attackType = "G";
  s.width = 50;
  s.hp = 100;
  s.damage = 10;
  s.speed = 4;
  s.rotateSpeed = 900;
  s.minRange = 0;
  s.maxRange = 1200;
  s.attackCoolFrame = 30;
  s.attackStartFrame = 10;
  s.multiFireCoolFrame = 3;
  s.multiFireSize = 2;
  s.destroyDelayFrame = 50;
  s.radius = 0;
  s.coin = 10;
  s.weight = 1;
  s.firePosX = 30;
  s.firePosY = 5;
  s.firePosHeight = 80;
  s.muzzleVelocity = 150;
  s.scatter = 300;
  s.accuracy = 60;
  s.turret = 0;
  s.physics = 1;
  s.deploy = "GunProjectile";
  s.arm2uid = "U_Grenade";
  s.arm2count = 1;
  s.tier = "S";
  s.criticalRatio = 5;
  s.criticalDamage = 150;
  s.gem = 0;
  return s;
}

// Gives the whole file image, with the record count in front, so the first record starts at byte
// 4.
std::vector<uint8_t> Pack(const std::vector<stat::Stat>& records) {
  stat::Stats file;
  file.stats = records;
  ByteWriter w;
  file.Pack(w);
  return w.Take();
}

void AppendText(std::vector<uint8_t>& out, const std::string& text) {
  const std::vector<uint8_t> len = Le({static_cast<int32_t>(text.size())});
  out.insert(out.end(), len.begin(), len.end());
  out.insert(out.end(), text.begin(), text.end());
}

void AppendInts(std::vector<uint8_t>& out, std::initializer_list<int32_t> ints) {
  const std::vector<uint8_t> b = Le(ints);
  out.insert(out.end(), b.begin(), b.end());
}

// The record is built by hand in file order: three texts, 23 integers, two texts, one integer, one
// text, three integers. Any reordering of fields in Pack breaks existing balance files and fails
// here.
TEST(BalanceFile, PackWritesTheLayoutToTheByte) {
  std::vector<uint8_t> expected;
  AppendInts(expected, {1});
  AppendText(expected, "U_Rifle");
  AppendText(expected, "H");
  AppendText(expected, "G");
  AppendInts(expected, {50, 100, 10, 4, 900, 0, 1200, 30, 10, 3, 2, 50, 0, 10, 1, 30, 5, 80, 150, 300, 60, 0, 1});
  AppendText(expected, "GunProjectile");
  AppendText(expected, "U_Grenade");
  AppendInts(expected, {1});
  AppendText(expected, "S");
  AppendInts(expected, {5, 150, 0});

  EXPECT_EQ(Pack({RifleRecord()}), expected);
  // Six texts and 27 integers, plus the count.
  EXPECT_EQ(expected.size(), 4u + 6u * 4u + 7 + 1 + 1 + 13 + 9 + 1 + 27u * 4u);
}

// The second record adds what the first lacks: an empty text and a negative integer. The count
// alone decides where reading stops, so the offset ends at the packed size and the two extra bytes
// stay unread.
TEST(BalanceFile, UnpackRoundTripsAndIgnoresTrailingBytes) {
  stat::Stat tiger = RifleRecord();
  tiger.uid = "G_Tiger";
  tiger.type = "M";
  tiger.turret = 1;
  tiger.deploy = "CannonProjectile";
  tiger.arm2uid = "";
  tiger.firePosY = -12;
  std::vector<uint8_t> bytes = Pack({RifleRecord(), tiger});
  const size_t packed = bytes.size();
  bytes.push_back(0xAB);
  bytes.push_back(0xCD);

  stat::Stats file;
  ByteReader r(bytes);
  file.Unpack(r);
  ASSERT_EQ(file.stats.size(), 2u);
  EXPECT_EQ(file.stats[0], RifleRecord());
  EXPECT_EQ(file.stats[1], tiger);
  EXPECT_EQ(r.Offset(), packed);
}

// Goes the other way round: enums and flags of the loaded Props must turn back into the same texts
// and numbers.
TEST(BalanceFile, FromPropsMatchesTheLoadedRecord) {
  const std::vector<uint8_t> bytes = Pack({RifleRecord()});
  ASSERT_TRUE(Stat::LoadData(bytes));
  const Props* p = Stat::Get(UID::U_Rifle);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(stat::Stat::FromProps(*p), RifleRecord());
}

TEST(LoadData, ConvertsEveryField) {
  ASSERT_TRUE(Stat::LoadData(Pack({RifleRecord()})));
  const Props* p = Stat::Get(UID::U_Rifle);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Name(), "U_Rifle");
  EXPECT_EQ(p->_type, UNIT_TYPE::H);
  EXPECT_EQ(p->_attackType, ATTACK_TYPE::G);
  EXPECT_EQ(p->_width, 50);
  EXPECT_EQ(p->_hp, 100);
  EXPECT_EQ(p->_maxRange, 1200);
  EXPECT_EQ(p->_multiFireSize, 2);
  EXPECT_EQ(p->_firePosHeight, 80);
  EXPECT_EQ(p->_accuracy, 60);
  EXPECT_FALSE(p->_turret);
  EXPECT_TRUE(p->_physics);
  EXPECT_EQ(p->_deploy, UID::GunProjectile);
  EXPECT_EQ(p->_arm2uid, UID::U_Grenade);
  EXPECT_EQ(p->_arm2count, 1);
  EXPECT_EQ(p->_tier, TIER::S);
  // The record has no nation field; the loader has to derive it from the uid.
  EXPECT_EQ(p->_nation, NATION::USA);
  EXPECT_EQ(p->_criticalRatio, 5);
  EXPECT_EQ(p->_criticalDamage, 150);
  EXPECT_EQ(Stat::Get(UID::G_Rifle), nullptr);
}

// One load holds a record for each rule, so it also shows that an odd record does not disturb its
// neighbours. An unknown deploy or arm2uid text becomes None and the record stays, whereas a bad
// uid, type, attackType or tier drops the record.
TEST(LoadData, RecordRules) {
  stat::Stat first = RifleRecord();
  first.hp = 1;
  stat::Stat second = RifleRecord();
  second.hp = 2;
  stat::Stat none = RifleRecord();
  none.uid = "None";
  stat::Stat flags2 = RifleRecord();
  flags2.uid = "G_Rifle";
  flags2.turret = 2;
  flags2.physics = 2;
  stat::Stat badDeploy = RifleRecord();
  badDeploy.uid = "G_SMG";
  badDeploy.deploy = "gunprojectile";
  badDeploy.arm2uid = "";
  stat::Stat size = RifleRecord();
  size.uid = "Size";
  stat::Stat shell = RifleRecord();
  shell.uid = "G_GrenadeShell";

  // The order matters: first must precede second for the hp of 2 to prove that the later record
  // replaced the earlier one.
  ASSERT_TRUE(Stat::LoadData(Pack({first, none, second, flags2, badDeploy, size, shell})));
  ASSERT_NE(Stat::Get(UID::U_Rifle), nullptr);
  EXPECT_EQ(Stat::Get(UID::U_Rifle)->_hp, 2) << "a later record of the same uid wins";
  ASSERT_NE(Stat::Get(UID::None), nullptr);
  EXPECT_EQ(Stat::Get(UID::None)->_nation, NATION::NONE);
  ASSERT_NE(Stat::Get(UID::G_Rifle), nullptr);
  EXPECT_FALSE(Stat::Get(UID::G_Rifle)->_turret) << "only 1 is true";
  EXPECT_FALSE(Stat::Get(UID::G_Rifle)->_physics);
  EXPECT_EQ(Stat::Get(UID::G_Rifle)->_nation, NATION::GER);
  ASSERT_NE(Stat::Get(UID::G_SMG), nullptr);
  EXPECT_EQ(Stat::Get(UID::G_SMG)->_deploy, UID::None);
  EXPECT_EQ(Stat::Get(UID::G_SMG)->_arm2uid, UID::None);
  // Size is a member of the enum but not a kind, so its record is left out even though the name
  // exists.
  EXPECT_EQ(Stat::Get(UID::Size), nullptr);
  ASSERT_NE(Stat::Get(UID::G_GrenadeShell), nullptr);
  EXPECT_EQ(Stat::Get(UID::G_GrenadeShell)->_nation, NATION::GER);
}

TEST(LoadData, InvalidEnumTextSkipsOnlyThatRecord) {
  struct Row {
    const char* field;
    void (*spoil)(stat::Stat&);
  };
  const Row rows[] = {
      {"uid", [](stat::Stat& s) { s.uid = std::string("U_Tank"); }},
      {"uid case", [](stat::Stat& s) { s.uid = std::string("u_rifle"); }},
      {"empty uid", [](stat::Stat& s) { s.uid.clear(); }},
      {"type", [](stat::Stat& s) { s.type = std::string("X"); }},
      {"attackType", [](stat::Stat& s) { s.attackType = std::string("g"); }},
      {"tier", [](stat::Stat& s) { s.tier = std::string("EPIC"); }},
  };
  for (const Row& row : rows) {
    stat::Stat bad = RifleRecord();
    row.spoil(bad);
    stat::Stat good = RifleRecord();
    good.uid = "G_MG";
    // The bad record goes first, so finding G_MG proves that the loader read past all of its
    // fields and stayed aligned on the next record.
    ASSERT_TRUE(Stat::LoadData(Pack({bad, good}))) << row.field;
    EXPECT_EQ(Stat::Get(UID::U_Rifle), nullptr) << row.field;
    EXPECT_NE(Stat::Get(UID::G_MG), nullptr) << row.field;
  }
}

TEST(LoadData, CountZeroGivesAnEmptyTable) {
  // Fills the table first; otherwise the empty result could simply be the state before any load.
  ASSERT_TRUE(Stat::LoadData(Pack({RifleRecord()})));
  ASSERT_TRUE(Stat::LoadData(Le({0})));
  for (const auto& entry : EnumMembers<UID>()) EXPECT_EQ(Stat::Get(entry.value), nullptr);
}

TEST(LoadData, TruncatedStreamThrowsAndLeavesTheEmptyTable) {
  const std::vector<uint8_t> full = Pack({RifleRecord(), RifleRecord()});
  struct Row {
    const char* name;
    size_t keep;
  };
  // A packed rifle takes 164 bytes, so two take 4 + 328 = 332, and 332 / 2 + 2 = 168 ends exactly
  // after the first record. Keeping 9 leaves one character of the uid, and 40 stops in the fourth
  // integer.
  const Row rows[] = {
      {"no count", 0},
      {"truncated count", 3},
      {"count only", 4},
      {"inside the first text", 9},
      {"inside the integers", 40},
      {"second record missing", full.size() / 2 + 2},
      {"last byte missing", full.size() - 1},
  };
  for (const Row& row : rows) {
    // Reloads a good table for each row, so the null afterwards shows that the failed load removed
    // the old records and kept none of the new ones, not even a complete first one.
    ASSERT_TRUE(Stat::LoadData(Pack({RifleRecord()})));
    const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(row.keep));
    EXPECT_THROW(Stat::LoadData(cut), EndOfDataError) << row.name;
    EXPECT_EQ(Stat::Get(UID::U_Rifle), nullptr) << row.name;
  }
}

TEST(LoadData, OversizedCountAndTextLengthAreEndOfData) {
  std::vector<uint8_t> hugeCount = Pack({RifleRecord()});
  // Byte 3 is the highest byte of the count. The loader must run out of data here, not fail while
  // reserving room for two billion records.
  hugeCount[3] = 0x7F;  // count 0x7F000001
  EXPECT_THROW(Stat::LoadData(hugeCount), EndOfDataError);

  std::vector<uint8_t> hugeText = Pack({RifleRecord()});
  // Skips the 4 count bytes and then goes to the highest byte of the length.
  hugeText[4 + 3] = 0x7F;  // the uid's length
  EXPECT_THROW(Stat::LoadData(hugeText), EndOfDataError);

  std::vector<uint8_t> negativeText = Pack({RifleRecord()});
  // Sets the sign bit, which makes the length negative.
  negativeText[4 + 3] = 0x80;
  EXPECT_THROW(Stat::LoadData(negativeText), EndOfDataError);
}

TEST(LoadData, NegativeCountIsReported) {
  try {
    Stat::LoadData(Le({-1}));
    ADD_FAILURE() << "no error";
  } catch (const EndOfDataError&) {
    // Handlers are tried in order, so this one has to stand before DataError to catch an end of
    // data error that is also a DataError.
    ADD_FAILURE() << "a negative count is not an end of data";
  } catch (const DataError& e) {
    EXPECT_EQ(e.Offset(), 0u);
  }
}

// Even an empty table counts as a new load. Only a difference is required, not a step of one.
TEST(LoadData, EachLoadChangesTheGeneration) {
  const uint32_t before = Stat::Generation();
  ASSERT_TRUE(Stat::LoadData(Le({0})));
  EXPECT_NE(Stat::Generation(), before);
}

TEST(Props, CopyTakesAllFields) {
  ASSERT_TRUE(Stat::LoadData(Pack({RifleRecord()})));
  Props copy;
  copy.Copy(*Stat::Get(UID::U_Rifle));
  EXPECT_EQ(stat::Stat::FromProps(copy), RifleRecord());
  // Checked apart because FromProps yields a record without a nation, so the comparison above
  // cannot see it.
  EXPECT_EQ(copy._nation, NATION::USA);
}

}  // namespace
}  // namespace game
