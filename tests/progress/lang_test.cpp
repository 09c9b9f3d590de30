#include "progress/lang.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace {

// A line break ends a line and does not start another, so "a\n" is one line while "\n" is one
// empty line. A UTF-8 byte order mark at the start is dropped; otherwise it would become part of
// the first header cell.
TEST(LineReader, SplitsAtLfAndCrLf) {
  struct Row {
    std::string text;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"a\r", {"a\r"}},  // a CR alone does not end a line
      {"\xEF\xBB\xBFkey\tEnglish\n", {"key\tEnglish"}},
  };
  for (const Row& r : rows) {
    LineReader reader(r.text);
    std::vector<std::string> got;
    std::string_view line;
    while (reader.ReadLine(line)) got.emplace_back(line);
    EXPECT_EQ(got, r.lines) << "text: " << r.text;
  }
}

// Blanks are kept, and two tabs in a row give an empty cell instead of being merged.
TEST(LangSplit, CellsAreTakenAsTheyAre) {
  const auto cells = Lang::SplitCells(" a \t\tb ");
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], " a ");
  EXPECT_EQ(cells[1], "");
  EXPECT_EQ(cells[2], "b ");
}

// The name must match the whole cell, including case and blanks: "English " does not count as
// "English". The first of two equal columns wins, and -1 means there is none.
TEST(LangHeader, ColumnOfTheLanguage) {
  struct Row {
    std::string lang;
    std::string text;
    int column;
  };
  const Row rows[] = {
      {"English", "Key\tEnglish\tKorean\n", 1},
      {"Korean", "Key\tEnglish\tKorean\n", 2},
      {"Korean", "Key\tEnglish\tKorean\r\nHP\ta\tb\r\n", 2},
      {"Japanese", "Key\tEnglish\tKorean\n", -1},
      {"english", "Key\tEnglish\tKorean\n", -1},
      {"English", "", -1},
      {"English", "Key\tEnglish \tKorean\n", -1},
      {"English", "Key\tEnglish\tEnglish\n", 1},
  };
  for (const Row& r : rows) {
    // Set directly because the function takes the language from this static field, not from an
    // argument.
    Lang::_lang = r.lang;
    LineReader reader(r.text);
    EXPECT_EQ(Lang::GetHeaderColumnNoByLang(reader), r.column) << r.lang << " in " << r.text;
  }
}

// A second Init replaces the texts of the first, so changing the language needs no clearing in
// between.
TEST(LangInit, PicksTheDeviceLanguageColumn) {
  const std::string table = "Key\tEnglish\tKorean\nHP\tHit points\t체력\n";
  ASSERT_TRUE(Lang::Init("English", table));
  EXPECT_EQ(Lang::Get("HP"), "Hit points");
  ASSERT_TRUE(Lang::Init("Korean", table));
  EXPECT_EQ(Lang::Get("HP"), "체력");
  EXPECT_EQ(Lang::_lang, "Korean");
}

TEST(LangInit, EntriesAndSkippedLines) {
  const std::string table =
      "Key\tEnglish\tKorean\r\n"
      "HP\tHit points\t체력\r\n"
      "ONLYKEY\r\n"
      "\r\n"
      "SHORT\tShort only\r\n"
      "EMPTY\t\t\r\n"
      "SPACED\t  padded  \tx\r\n"
      "LAST\tno break\tk";
  ASSERT_TRUE(Lang::Init("Korean", table));
  // HP, EMPTY, SPACED and LAST remain. SHORT has no third cell and is left out, whereas EMPTY has
  // one that is merely empty, so it counts as present.
  EXPECT_EQ(Lang::_map.size(), 4u);
  EXPECT_EQ(Lang::Get("HP"), "체력");
  EXPECT_FALSE(Lang::Has("ONLYKEY"));
  EXPECT_FALSE(Lang::Has(""));
  EXPECT_FALSE(Lang::Has("SHORT"));
  EXPECT_TRUE(Lang::Has("EMPTY"));
  EXPECT_EQ(Lang::Get("EMPTY"), "");
  EXPECT_EQ(Lang::Get("LAST"), "k");

  ASSERT_TRUE(Lang::Init("English", table));
  // SHORT does reach the English column, which makes five entries.
  EXPECT_EQ(Lang::_map.size(), 5u);
  EXPECT_EQ(Lang::Get("SHORT"), "Short only");
  EXPECT_EQ(Lang::Get("SPACED"), "  padded  ");
  EXPECT_EQ(Lang::Get("HP"), "Hit points");  // no CR left at the end of a cell
}

TEST(LangInit, MissingColumnFailsAndEmptiesTheTable) {
  ASSERT_TRUE(Lang::Init("English", "Key\tEnglish\nHP\tHit points\n"));
  EXPECT_FALSE(Lang::Init("English", "Key\tKorean\nHP\t체력\n"));
  // A failed load leaves no texts behind, not even those of the earlier successful one.
  EXPECT_TRUE(Lang::_map.empty());
  EXPECT_FALSE(Lang::Init("English", ""));
}

TEST(LangGet, MissingKeyGivesNoText) {
  ASSERT_TRUE(Lang::Init("English", "Key\tEnglish\nHP\tHit points\n"));
  EXPECT_EQ(Lang::Get("SPEED"), "");
  // The lookup before this did not add the missing key. Since Get returns an empty text both for a
  // missing key and for an empty entry, Has is what tells them apart.
  EXPECT_FALSE(Lang::Has("SPEED"));
}

TEST(LangInit, RepeatedKeyKeepsTheFirstText) {
  ASSERT_TRUE(Lang::Init("English", "Key\tEnglish\nHP\tfirst\nHP\tsecond\n"));
  EXPECT_EQ(Lang::Get("HP"), "first");
}

}  // namespace

namespace {

// The keys Z, A, M are deliberately out of alphabetical order, so sorted output would fail. An
// entry with an empty text is printed too.
TEST(LangDebugPrint, EveryEntryInFileOrder) {
  ASSERT_TRUE(Lang::Init("English", "Key\tEnglish\nZ\tlast letter\nA\tfirst letter\nM\t\n"));
  engine::LogCapture log;
  Lang::DebugPrint();
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].text, "LangStr:Z/last letter");
  EXPECT_EQ(log.lines()[1].text, "LangStr:A/first letter");
  EXPECT_EQ(log.lines()[2].text, "LangStr:M/");
}

}  // namespace

namespace {

// A count reads in the singular where the table has the key's "(one)"
// entry, and through the plain key for every other count and where it has none.
TEST(LangCount, OneTakesTheSingularEntryWhereTheTableHasIt) {
  const std::string table =
      "Key\tEnglish\tKorean\n"
      "{0} units\t{0} units\t유닛 {0}개\n"
      "{0} units (one)\t{0} unit\t유닛 {0}개\n"
      "{0} shots\t{0} shots\t{0}발\n";
  ASSERT_TRUE(Lang::Init("English", table));
  const struct {
    const char* key;
    long long n;
    const char* text;
  } rows[] = {
      {"{0} units", 0, "0 units"},   {"{0} units", 1, "1 unit"},    {"{0} units", 2, "2 units"},
      {"{0} units", -1, "-1 units"}, {"{0} units", 11, "11 units"}, {"{0} shots", 1, "1 shots"},
      {"{0} lost", 1, "1 lost"},
  };
  for (const auto& row : rows) EXPECT_EQ(Lang::Count(row.key, row.n), row.text) << row.key << " " << row.n;
  ASSERT_TRUE(Lang::Init("Korean", table));
  EXPECT_EQ(Lang::Count("{0} units", 1), "유닛 1개");
  EXPECT_EQ(Lang::Count("{0} units", 3), "유닛 3개");
}

}  // namespace
