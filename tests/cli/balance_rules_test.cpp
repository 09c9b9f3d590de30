/*
 * Tests the balance table's text parser, rule checker and packed-byte reader. ShippedSource parses
 * the shipped table anew at each call, so a rule test can spoil one field through Find without
 * touching the others. Problems come back as lines of text which the tests compare, so their
 * wording and place prefixes are fixed here too. The parser and byte tests use small inputs built
 * in place.
 */
#include "balance_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cli_io.h"

namespace {

using cli::BalanceRecord;

std::vector<BalanceRecord> ShippedSource() {
  cli::ProblemList problems;
  const std::string path = BS_SOURCE_DIR "/data/balance.tsv";
  std::vector<BalanceRecord> records = cli::ParseBalanceTsv(path, cli::ReadText(path), problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  return records;
}

// The reference points into the caller's vector, so it can go bad once records are added or
// erased; copy the record first if the table is about to grow.
BalanceRecord& Find(std::vector<BalanceRecord>& records, const std::string& uid) {
  auto it = std::find_if(records.begin(), records.end(), [&](const BalanceRecord& r) { return r.stat.uid == uid; });
  EXPECT_NE(it, records.end()) << uid;
  return *it;
}

bool Contains(const std::vector<std::string>& problems, const std::string& needle) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& p) { return p.find(needle) != std::string::npos; });
}

TEST(BalanceRulesTest, ShippedTableHasNoProblems) {
  cli::ProblemList problems;
  cli::CheckBalanceRules(ShippedSource(), problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(BalanceRulesTest, ShippedTableMeetsTheDesignLimits) {
  const std::vector<BalanceRecord> records = ShippedSource();
  int usa = 0;
  int ger = 0;
  for (const BalanceRecord& r : records) {
    const auto& s = r.stat;
    const bool deployable = s.tier == "S" || s.tier == "V" || s.tier == "E";
    // rfind at position 0 is a prefix test. A kind without the U_ prefix counts for the German
    // side, so a deployable kind with neither prefix would show as a wrong total there.
    if (deployable) (s.uid.rfind("U_", 0) == 0 ? usa : ger) += 1;
    if (s.physics == 1) {
      EXPECT_LE(s.width, 200) << s.uid;
    }
    // Kinds of type H keep the tighter limit of 70 on top of the general 200; kinds with physics 0
    // are held to neither.
    if (s.type == "H" && s.physics == 1) {
      EXPECT_LE(s.width, 70) << s.uid;
    }
    if (s.tier == "E") {
      EXPECT_GE(s.gem, 500) << s.uid;
      EXPECT_LE(s.gem, 3000) << s.uid;
    }
  }
  EXPECT_EQ(usa, 17);
  EXPECT_EQ(ger, 17);
  std::vector<BalanceRecord> copy = records;
  EXPECT_EQ(Find(copy, "U_Rifle").stat.arm2uid, "U_Grenade");
  EXPECT_EQ(Find(copy, "G_Rifle").stat.arm2uid, "G_Grenade");
}

// One way to break the shipped table: edit spoils a fresh copy, and problem is text that must
// occur within one reported line. The label what only serves to name a failing case.
struct RuleCase {
  const char* what;
  std::function<void(std::vector<BalanceRecord>&)> edit;
  const char* problem;
};

TEST(BalanceRulesTest, EachBrokenRuleIsReportedWithItsLine) {
  // A problem may name another kind than the one edited: spoiling G_Grenade is reported under
  // G_Rifle, which throws it. The tier case works because USA already has 7 kinds of tier S, so
  // moving U_Jeep there makes 8.
  const std::vector<RuleCase> cases = {
      {"projectile with physics",
       [](auto& r) { Find(r, "GunProjectile").stat.physics = 1; },
       "GunProjectile: a projectile or shell kind needs physics 0"},
      {"firing kind without muzzle speed",
       [](auto& r) { Find(r, "U_Sherman").stat.muzzleVelocity = 0; },
       "U_Sherman: muzzleVelocity must be at least 1, not 0"},
      {"direct fire deploying a shell",
       [](auto& r) { Find(r, "U_MG").stat.deploy = "MortarShell"; },
       "U_MG: deploy must name a projectile kind, not 'MortarShell'"},
      {"artillery deploying a projectile",
       [](auto& r) { Find(r, "U_Priest").stat.deploy = "CannonProjectile"; },
       "U_Priest: deploy must name a shell kind"},
      {"body wider than a cell",
       [](auto& r) { Find(r, "G_Tiger").stat.width = 250; },
       "G_Tiger: width must lie in 1..200, not 250"},
      {"rifleman without grenade",
       [](auto& r) { Find(r, "U_Rifle").stat.arm2uid = "None"; },
       "U_Rifle: arm2uid must name the grenade record"},
      {"grenade that throws nothing",
       [](auto& r) { Find(r, "G_Grenade").stat.muzzleVelocity = 0; },
       "G_Rifle: its grenade G_Grenade must deploy a shell kind"},
      {"epic gem price",
       [](auto& r) { Find(r, "G_Tiger").stat.gem = 5000; },
       "G_Tiger: gem must lie in 500..3000, not 5000"},
      {"deployable kind for free",
       [](auto& r) { Find(r, "U_Jeep").stat.coin = 0; },
       "U_Jeep: coin must be at least 1, not 0"},
      {"eighth kind of one tier",
       [](auto& r) { Find(r, "U_Jeep").stat.tier = "S"; },
       "USA has 8 deployable kinds of tier S; at most 7 are allowed"},
      {"flag stored as 2",
       [](auto& r) { Find(r, "U_Sherman").stat.turret = 2; },
       "U_Sherman: turret must be 0 or 1, not 2"},
      {"lower-case enumeration",
       [](auto& r) { Find(r, "U_SMG").stat.type = "h"; },
       "U_SMG: type 'h' is not one of H L M B A E; the loader skips the record"},
      {"unknown deploy name",
       [](auto& r) { Find(r, "U_AT").stat.deploy = "Rocket"; },
       "U_AT: deploy 'Rocket' is not a kind; it would load as None"},
      {"missing kind",
       [](auto& r) { std::erase_if(r, [](const BalanceRecord& b) { return b.stat.uid == "MortarShell"; }); },
       "the table has no record for MortarShell"},
      {"range band upside down",
       [](auto& r) { Find(r, "U_Mortar").stat.maxRange = 500; },
       "U_Mortar: maxRange must be larger than minRange"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BalanceRecord> records = ShippedSource();
    c.edit(records);
    cli::ProblemList problems;
    cli::CheckBalanceRules(records, problems);
    // Only the expected line is searched for; further problems caused by the same edit do not fail
    // the case.
    EXPECT_TRUE(Contains(problems, c.problem)) << (problems.empty() ? "no problem" : problems.front());
  }
}

TEST(BalanceRulesTest, RepeatedKindNamesBothPlaces) {
  std::vector<BalanceRecord> records = ShippedSource();
  // Copied by value, since push_back may move the records a reference points to.
  BalanceRecord copy = Find(records, "U_Rifle");
  copy.where = "t.tsv:99";
  records.push_back(copy);
  cli::ProblemList problems;
  cli::CheckBalanceRules(records, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("t.tsv:99: U_Rifle: repeats the record at "), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("balance.tsv:"), std::string::npos) << problems[0];
}

TEST(BalanceTsvTest, MalformedLinesAreReportedByLine) {
  // Built from the parser's own field names, so the columns stay in step with it.
  const std::string header = [] {
    std::string h;
    for (const char* name : cli::BalanceFieldNames()) h += std::string(h.empty() ? "" : "\t") + name;
    return h;
  }();
  // 3 texts, 23 ones and 7 closing fields make the 33 the parser expects.
  std::string good = "U_Rifle\tH\tG";
  for (int i = 0; i < 23; ++i) good += "\t1";
  good += "\tGunProjectile\tU_Grenade\t2\tS\t0\t100\t0";
  std::string badNumber = good;
  // The first field that is just 1 is the fourth, width, so that is the name the problem must
  // give.
  badNumber.replace(badNumber.find("\t1\t"), 3, "\tx1\t");
  const std::string text = "# comment\n\n" + header + "\r\n" + good + "\n" + badNumber + "\nU_SMG\tH\n";
  cli::ProblemList problems;
  const auto records = cli::ParseBalanceTsv("t.tsv", text, problems);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].where, "t.tsv:4");
  EXPECT_EQ(records[0].stat.arm2count, 2);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "t.tsv:5: width: 'x1' is not a whole number");
  EXPECT_EQ(problems[1], "t.tsv:6: expected 33 tab-separated fields, found 2");

  problems.clear();
  // attackType is the first field this header lacks. Only three lines are compared, so further
  // missing fields may be reported after them.
  cli::ParseBalanceTsv("h.tsv", "uid\ttype\tcolour\ttype\n", problems);
  EXPECT_EQ(problems.front(), "h.tsv:1: header: unknown field 'colour'");
  EXPECT_EQ(problems[1], "h.tsv:1: header: field 'type' appears twice");
  EXPECT_EQ(problems[2], "h.tsv:1: header: field 'attackType' is missing");
}

TEST(BalanceBytesTest, TruncationAndTrailingBytesGiveOffsets) {
  game::stat::Stats stats;
  stats.stats.resize(2);
  stats.stats[0].uid = "U_Rifle";
  stats.stats[1].uid = "U_SMG";
  game::ByteWriter writer;
  stats.Pack(writer);
  std::vector<uint8_t> bytes = writer.Bytes();
  const size_t whole = bytes.size();

  cli::ProblemList problems;
  EXPECT_EQ(cli::ReadBalanceBytes("b", bytes, problems).size(), 2u);
  EXPECT_TRUE(problems.empty());

  // The surplus byte sits at index whole, counted from 0, which is the offset the message must
  // give.
  bytes.push_back(7);
  cli::ReadBalanceBytes("b", bytes, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "b: byte " + std::to_string(whole) + ": 1 bytes after the last record");

  problems.clear();
  // Drops the added byte and the last 3 of the second record. The first record is still returned,
  // and the problem calls the second one record 1, counting from 0.
  bytes.resize(whole - 3);
  EXPECT_EQ(cli::ReadBalanceBytes("b", bytes, problems).size(), 1u);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("b: record 1 at byte "), std::string::npos) << problems[0];
  EXPECT_NE(problems[0].find("end of data"), std::string::npos) << problems[0];
}

// Texts the text source cannot carry unchanged: cells are split at tabs and
// trimmed, and a line starting with '#' is a comment.
TEST(BalanceBytesTest, TextsThatCannotBeUnpackedAreNamed) {
  struct Case {
    std::string value;
    const char* why;  // nullptr: the text unpacks as it is
  };
  const Case cases[] = {
      {"U_Rifle", nullptr},
      {"", nullptr},
      {"U_Ri#fle", nullptr},
      {"#U_Rifle", "starts with '#'"},
      {" U_Rifle", "starts or ends with a blank"},
      {"U_Rifle ", "starts or ends with a blank"},
      {"U_\tRifle", "a tab or a line break"},
      {"U_Rifle\n", "a tab or a line break"},
      {"U_\rRifle", "a tab or a line break"},
  };
  for (const Case& c : cases) {
    // Every value is tried in two fields, so the problem must name the right one and a check of
    // uid alone would not pass.
    for (const bool inUid : {true, false}) {
      SCOPED_TRACE(c.value + (inUid ? " as uid" : " as arm2uid"));
      BalanceRecord r;
      r.where = "b: byte 4";
      (inUid ? r.stat.uid : r.stat.arm2uid) = c.value;
      const std::vector<std::string> problems = cli::TextCellProblems({r});
      if (!c.why) {
        EXPECT_TRUE(problems.empty()) << problems.front();
        continue;
      }
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0].rfind(std::string("b: byte 4: field '") + (inUid ? "uid" : "arm2uid") + "'", 0), 0u)
          << problems[0];
      EXPECT_TRUE(Contains(problems, c.why)) << problems[0];
    }
  }
}

}  // namespace
