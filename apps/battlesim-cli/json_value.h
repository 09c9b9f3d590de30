#pragma once
// A small JSON reader for the one-line inputs of the batch command: null,
// booleans, whole numbers (int64), strings with the standard escapes,
// arrays and objects. Fractions and exponents are refused, since no input
// of the tools holds one; nesting deeper than 16 is refused too.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cli {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t number = 0;
  std::string text;
  std::vector<JsonValue> items;
  // Keys in text order; a repeated key is refused by the parser.
  std::vector<std::pair<std::string, JsonValue>> members;

  const JsonValue* Find(const std::string& key) const;
};

// The value of the whole text (blanks around it allowed); false with a
// message naming the column (1-based) otherwise.
bool ParseJson(const std::string& text, JsonValue& value, std::string& error);

// text as a JSON string literal, quotes included.
std::string JsonQuoted(const std::string& text);

}  // namespace cli
