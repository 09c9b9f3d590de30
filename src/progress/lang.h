#pragma once
// The localization table: one language column of the tab-separated resource
// "Data/lang", loaded at start-up by Initializer and read by the screens.
//
// The table is UTF-8 text. Lines end with LF or CR LF; cells are split at
// every TAB and kept exactly as written (no trimming, quoting or escapes). The
// first line names the languages; each further line is a key and its texts.
// A line without a cell in the loaded language's column is skipped.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Reads a text line by line, without copying it.
class LineReader {
 public:
  explicit LineReader(std::string_view text);
  // The next line without its LF or CR LF; false at the end of the text. A
  // final line without a line break is still a line; the break after the last
  // line does not start another one.
  bool ReadLine(std::string_view& line);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

class Lang {
 public:
  static std::string _lang;
  // Key to text. Entries are also listed in the order the file gives them, so
  // that DebugPrint shows the file's order.
  static std::unordered_map<std::string, std::string> _map;

  // Loads the column headed `language` from `text`. False when the header has
  // no such column; the previous table is gone either way.
  static bool Init(const std::string& language, std::string_view text);
  // Changes with every Init, so that what keeps texts made from the table
  // knows when to make them again.
  static unsigned Generation() { return generation_; }
  // Reads the header line; the index of the first cell equal to _lang (exact,
  // case-sensitive), or -1 when there is no line or no such cell.
  static int GetHeaderColumnNoByLang(LineReader& reader);
  // The text of `key`; a key not in the table gives no text (an empty
  // string, which a widget shows as nothing).
  static std::string Get(const std::string& key);
  static bool Has(const std::string& key);
  // What a player reads for key: its text, or the key itself when the table
  // lacks it (or failed to load), so that a screen never goes blank over a
  // missing entry. The system's own strings ("胜利", "钻石不足!!!") are keys;
  // logs keep them as they are.
  static std::string Text(const std::string& key);
  // Text(key) with "{0}", "{1}", ... replaced by the arguments in turn; a
  // number without an argument stays as written.
  static std::string Format(const std::string& key, const std::vector<std::string>& args);
  // Format(key, {n}) for a count: when n is 1 and the table holds key
  // followed by " (one)", that entry's text instead, so that English reads
  // "1 unit" where the key says "{0} units".
  static std::string Count(const std::string& key, long long n);
  // Logs "LangStr:" key "/" text for every entry, in file order.
  static void DebugPrint();

  // Splits one line at every TAB.
  static std::vector<std::string_view> SplitCells(std::string_view line);

 private:
  static std::vector<const std::string*> order_;
  static unsigned generation_;
};
