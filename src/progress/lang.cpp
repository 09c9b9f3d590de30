#include "progress/lang.h"

#include "engine/log.h"

std::string Lang::_lang;
std::unordered_map<std::string, std::string> Lang::_map;
std::vector<const std::string*> Lang::order_;
unsigned Lang::generation_ = 0;

LineReader::LineReader(std::string_view text) : text_(text) {
  // A byte-order mark belongs to the encoding, not to the first cell.
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

bool LineReader::ReadLine(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', pos_);
  std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
  if (end == std::string_view::npos) end = text_.size();
  line = text_.substr(pos_, end - pos_);
  // A CR is dropped when an LF follows it; on a last line without an LF it stays part of the text.
  if (end < text_.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos_ = next;
  return true;
}

std::vector<std::string_view> Lang::SplitCells(std::string_view line) {
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // Without a further TAB the rest is the last cell, so an empty line gives one empty cell and a
    // line ending in a TAB gives an empty last cell.
    if (tab == std::string_view::npos) {
      cells.push_back(line.substr(start));
      return cells;
    }
    cells.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

int Lang::GetHeaderColumnNoByLang(LineReader& reader) {
  std::string_view header;
  if (!reader.ReadLine(header)) return -1;
  const std::vector<std::string_view> cells = SplitCells(header);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] == _lang) return static_cast<int>(i);
  }
  return -1;
}

bool Lang::Init(const std::string& language, std::string_view text) {
  ++generation_;
  _lang = language;
  _map.clear();
  order_.clear();
  LineReader reader(text);
  const int column = GetHeaderColumnNoByLang(reader);
  if (column < 0) return false;
  std::string_view line;
  while (reader.ReadLine(line)) {
    if (line.empty()) continue;
    const std::vector<std::string_view> cells = SplitCells(line);
    if (cells.size() <= static_cast<std::size_t>(column)) continue;
    auto [it, added] =
        _map.emplace(std::string(cells[0]), std::string(cells[static_cast<std::size_t>(column)]));
    if (added) {
      order_.push_back(&it->first);
    } else {
      // Keys are meant to be unique; the first text stays.
      engine::Debug::LogWarning(">>>>> duplicate lang key: " + it->first);
    }
  }
  return true;
}

std::string Lang::Get(const std::string& key) {
  const auto it = _map.find(key);
  return it == _map.end() ? std::string() : it->second;
}

bool Lang::Has(const std::string& key) { return _map.count(key) != 0; }

std::string Lang::Text(const std::string& key) {
  const auto it = _map.find(key);
  return it == _map.end() ? key : it->second;
}

std::string Lang::Count(const std::string& key, long long n) {
  const std::string one = key + " (one)";
  return Format(n == 1 && Has(one) ? one : key, {std::to_string(n)});
}

std::string Lang::Format(const std::string& key, const std::vector<std::string>& args) {
  const std::string pattern = Text(key);
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const std::size_t close = pattern.find('}', i);
      if (close != std::string::npos && close > i + 1 && close - i <= 3) {
        std::size_t n = 0;
        bool digits = true;
        for (std::size_t k = i + 1; k < close; ++k) {
          digits = digits && pattern[k] >= '0' && pattern[k] <= '9';
          n = n * 10 + static_cast<std::size_t>(pattern[k] - '0');
        }
        if (digits && n < args.size()) {
          out += args[n];
          i = close;
          continue;
        }
      }
    }
    out += pattern[i];
  }
  return out;
}

void Lang::DebugPrint() {
  for (const std::string* key : order_) {
    engine::Debug::Log("LangStr:" + *key + "/" + _map.at(*key));
  }
}
