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

struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t number = 0;
  std::string text;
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
// message naming the column (1-based) otherwise.
bool ParseJson(const std::string& text, JsonValue& value, std::string& error);

// text as a JSON string literal, quotes included.
std::string JsonQuoted(const std::string& text);

}  // namespace cli
