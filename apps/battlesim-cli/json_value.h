#pragma once
// A small JSON reader for the one-line inputs of the batch command: null,
// booleans, whole numbers, strings with the standard escapes, arrays and
// objects. Fractions and exponents are refused, since no input of the tools
// holds one; nesting deeper than 16 is refused too.
//
// A whole number of any length is read without wrapping: one that int64
// holds is its value, a longer one keeps its digits for the message of the
// field that refuses it (NumberInRange), so that the error names the field
// and the column instead of a wrapped value passing its range test.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cli {

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t number = 0;
  // Number only: false when the value is beyond int64; number is then 0.
  bool exact = true;
  // String: the text. Number: the literal as written, for messages.
  std::string text;
  // 1-based column of the value's first character in the parsed text.
  size_t column = 0;
  std::vector<JsonValue> items;
  // Keys in text order; a repeated key is refused by the parser. (A vector
  // of a type declared below: a std::pair would need JsonValue complete
  // here, which Clang's checks of the standard library insist on.)
  std::vector<JsonMember> members;

  const JsonValue* Find(const std::string& key) const;
};

// A key and its value, named as the pair it stands for.
struct JsonMember {
  std::string first;
  JsonValue second;
};

// The value of the whole text (blanks around it allowed); false with a
// message naming the column (1-based) otherwise. A text of more than
// maxValues values (every number, string, array and object counts) is
// refused at the first one too many, with tooMany set, so that a line of
// millions of values costs no memory before it is refused. Numbers are
// whole unless fractions is set; a number with a fraction or an exponent
// then reads with exact false and its literal in text.
inline constexpr size_t MAX_JSON_VALUES = 65536;
bool ParseJson(const std::string& text, JsonValue& value, std::string& error, size_t maxValues = MAX_JSON_VALUES,
               bool* tooMany = nullptr, bool fractions = false);

// Whether v is a whole number in [low, high]; otherwise false with a
// message naming the field and the column: "column 9: level
// '18446744073709551617' is out of range (1..1000000)".
bool NumberInRange(const JsonValue& v, const std::string& field, int64_t low, int64_t high, std::string& error);

// text as a JSON string literal, quotes included.
std::string JsonQuoted(const std::string& text);

}  // namespace cli
