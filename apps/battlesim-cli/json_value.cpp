#include "json_value.h"

#include <limits>

#include "cli_io.h"

namespace cli {

namespace {

// Bounds the recursion, so that a long run of brackets cannot exhaust the stack. The outermost
// value has depth 0: seventeen nested empty arrays pass, but a value inside the seventeenth has
// depth 17 and is refused.
constexpr int MAX_DEPTH = 16;

class Parser {
 public:
  Parser(const std::string& text, size_t maxValues, bool fractions)
      : _s(text), _left(maxValues), _fractions(fractions) {}

  bool tooMany() const { return _tooMany; }

  bool Whole(JsonValue& v, std::string& error) {
    if (!Value(v, 0)) {
      error = _error + " at column " + std::to_string(_pos + 1);
      return false;
    }
    Blanks();
    if (_pos != _s.size()) {
      error = "unexpected text after the value at column " + std::to_string(_pos + 1);
      return false;
    }
    return true;
  }

 private:
  // Returns false so that a reader can fail in one statement; the first message is kept.
  bool Fail(const char* message) {
    if (_error.empty()) _error = message;
    return false;
  }
  void Blanks() {
    while (_pos < _s.size() && (_s[_pos] == ' ' || _s[_pos] == '\t' || _s[_pos] == '\r' || _s[_pos] == '\n')) ++_pos;
  }
  bool Word(const char* word) {
    const std::string w = word;
    // compare stops at the end of the text, so a cut-off "tru" is simply unequal.
    if (_s.compare(_pos, w.size(), w) != 0) return Fail("unknown word");
    _pos += w.size();
    return true;
  }

  bool Value(JsonValue& v, int depth) {
    if (depth > MAX_DEPTH) return Fail("nested too deep");
    Blanks();
    if (_pos >= _s.size()) return Fail("a value is missing");
    if (_left == 0) {
      _tooMany = true;
      return Fail("value past the limit");
    }
    --_left;
    v.column = _pos + 1;
    const char c = _s[_pos];
    if (c == '{') return Object(v, depth);
    if (c == '[') return Array(v, depth);
    if (c == '"') {
      v.kind = JsonValue::Kind::String;
      return String(v.text);
    }
    if (c == 't' || c == 'f') {
      v.kind = JsonValue::Kind::Bool;
      v.boolean = c == 't';
      return Word(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      v.kind = JsonValue::Kind::Null;
      return Word("null");
    }
    return Number(v);
  }

  bool Number(JsonValue& v) {
    v.kind = JsonValue::Kind::Number;
    bool negative = false;
    if (_s[_pos] == '-') {
      negative = true;
      ++_pos;
    }
    if (_pos >= _s.size() || _s[_pos] < '0' || _s[_pos] > '9') return Fail("not a value");
    const size_t start = _pos - (negative ? 1 : 0);
    // The magnitude int64 can hold with this sign; checked before every
    // step, so that it never wraps.
    const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t n = 0;
    while (_pos < _s.size() && _s[_pos] >= '0' && _s[_pos] <= '9') {
      const uint64_t digit = static_cast<uint64_t>(_s[_pos] - '0');
      if (v.exact && n > (limit - digit) / 10) v.exact = false;
      if (v.exact) n = n * 10 + digit;
      ++_pos;
    }
    if (_pos < _s.size() && (_s[_pos] == '.' || _s[_pos] == 'e' || _s[_pos] == 'E')) {
      if (!_fractions) return Fail("only whole numbers are accepted");
      if (!Fraction()) return Fail("not a number");
      v.exact = false;
    }
    v.text = _s.substr(start, _pos - start);
    if (!v.exact) {
      v.number = 0;
    } else if (negative) {
      v.number = n == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(n);
    } else {
      v.number = static_cast<int64_t>(n);
    }
    return true;
  }

  // The rest of a number after its whole part: ".digits", then an optional
  // exponent "e", a sign and digits.
  bool Fraction() {
    auto digits = [this] {
      const size_t from = _pos;
      while (_pos < _s.size() && _s[_pos] >= '0' && _s[_pos] <= '9') ++_pos;
      return _pos > from;
    };
    if (_s[_pos] == '.') {
      ++_pos;
      if (!digits()) return false;
    }
    if (_pos < _s.size() && (_s[_pos] == 'e' || _s[_pos] == 'E')) {
      ++_pos;
      if (_pos < _s.size() && (_s[_pos] == '+' || _s[_pos] == '-')) ++_pos;
      if (!digits()) return false;
    }
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Encodes one code point below 0x10000 in one to three bytes: 0xE9 becomes C3 A9, and 0x20AC
  // becomes E2 82 AC.
  void Utf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool String(std::string& out) {
    ++_pos;
    while (_pos < _s.size()) {
      const char c = _s[_pos++];
      if (c == '"') return true;
      // Without the cast, a UTF-8 byte of 0x80 or more would be negative where char is signed and
      // be taken for a control character.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character leaves the loop and is reported as an unterminated
      // string.
      if (_pos >= _s.size()) break;
      const char e = _s[_pos++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (_pos + 4 > _s.size()) return Fail("short \\u escape");
          uint32_t cp = 0;
          for (int k = 0; k < 4; ++k) {
            const int h = Hex(_s[_pos++]);
            if (h < 0) return Fail("bad \\u escape");
            cp = cp * 16 + static_cast<uint32_t>(h);
          }
          // Surrogate halves stand for nothing alone; paths and kind names
          // never need characters beyond the basic plane.
          if (cp >= 0xD800 && cp <= 0xDFFF) return Fail("surrogate \\u escape");
          Utf8(cp, out);
          break;
        }
        default:
          return Fail("bad escape in a string");
      }
    }
    return Fail("unterminated string");
  }

  bool Array(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Array;
    ++_pos;
    Blanks();
    if (_pos < _s.size() && _s[_pos] == ']') {
      ++_pos;
      return true;
    }
    for (;;) {
      v.items.emplace_back();
      // The nested call fills only the new element and never grows v.items, so the reference from
      // back() stays valid.
      if (!Value(v.items.back(), depth + 1)) return false;
      Blanks();
      if (_pos >= _s.size()) return Fail("unterminated array");
      if (_s[_pos] == ']') {
        ++_pos;
        return true;
      }
      if (_s[_pos] != ',') return Fail("expected ',' or ']'");
      ++_pos;
    }
  }

  bool Object(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Object;
    ++_pos;
    Blanks();
    if (_pos < _s.size() && _s[_pos] == '}') {
      ++_pos;
      return true;
    }
    for (;;) {
      Blanks();
      if (_pos >= _s.size() || _s[_pos] != '"') return Fail("expected a key");
      std::string key;
      if (!String(key)) return false;
      // Checked before the member is added, or the key would find itself.
      if (v.Find(key) != nullptr) return Fail("repeated key");
      Blanks();
      if (_pos >= _s.size() || _s[_pos] != ':') return Fail("expected ':'");
      ++_pos;
      v.members.push_back(JsonMember{std::move(key), JsonValue{}});
      if (!Value(v.members.back().second, depth + 1)) return false;
      Blanks();
      if (_pos >= _s.size()) return Fail("unterminated object");
      if (_s[_pos] == '}') {
        ++_pos;
        return true;
      }
      if (_s[_pos] != ',') return Fail("expected ',' or '}'");
      ++_pos;
    }
  }

  const std::string& _s;
  size_t _pos = 0;
  size_t _left;  // values that may still be read
  bool _fractions;
  bool _tooMany = false;
  std::string _error;
};

}  // namespace

// Searches in text order and returns null for an absent key; a key whose value is null gives a
// pointer to a value of kind Null. The pointer lasts only while members is unchanged.
const JsonValue* JsonValue::Find(const std::string& key) const {
  for (const auto& [k, v] : members) {
    if (k == key) return &v;
  }
  return nullptr;
}

bool ParseJson(const std::string& text, JsonValue& value, std::string& error, size_t maxValues, bool* tooMany,
               bool fractions) {
  value = JsonValue{};
  Parser parser(text, maxValues, fractions);
  const bool ok = parser.Whole(value, error);
  if (!ok) value = JsonValue{};
  if (tooMany != nullptr) *tooMany = parser.tooMany();
  return ok;
}

bool NumberInRange(const JsonValue& v, const std::string& field, int64_t low, int64_t high, std::string& error) {
  const std::string range = " (" + std::to_string(low) + ".." + std::to_string(high) + ")";
  const std::string at = "column " + std::to_string(v.column) + ": " + field + " ";
  if (v.kind != JsonValue::Kind::Number) {
    error = at + "is not a whole number" + range;
    return false;
  }
  if (!v.exact || v.number < low || v.number > high) {
    error = at + Quoted(v.text) + " is out of range" + range;
    return false;
  }
  return true;
}

std::string JsonQuoted(const std::string& text) {
  static const char* HEX = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += HEX[u >> 4];
      out += HEX[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace cli
