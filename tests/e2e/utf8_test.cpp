#include "platform/gl/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

std::vector<char32_t> DecodeAll(std::string_view s) {
  std::vector<char32_t> out;
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(DecodeUtf8(s, pos));
  return out;
}

TEST(Utf8, DecodesValidAndReplacesMalformedSequences) {
  struct Row {
    std::string text;
    std::vector<char32_t> cps;
  };
  const char32_t R = kReplacementChar;
  const Row rows[] = {
      {"Ab", {'A', 'b'}},
      {"\xc3\xa9", {0xE9}},                        // e acute
      {"\xe6\x88\x98", {0x6218}},                  // Chinese "battle"
      {"\xec\xa0\x84", {0xC804}},                  // Hangul syllable
      {"\xf0\x9f\x98\x80", {0x1F600}},             // four bytes
      {"\x80" "A", {R, 'A'}},                      // stray continuation byte
      {"\xe6\x88", {R}},                           // truncated at the end
      {"\xe6\x88" "A", {R, 'A'}},                  // truncated before ASCII
      {"\xc0\xaf", {R}},                           // overlong '/'
      {"\xed\xa0\x80", {R}},                       // surrogate
      {"\xf4\x90\x80\x80", {R}},                   // above U+10FFFF
      {"\xff" "x", {R, 'x'}},                      // invalid lead byte
      {std::string("a\0b", 3), {'a', 0, 'b'}},
  };
  for (const Row& row : rows) EXPECT_EQ(DecodeAll(row.text), row.cps) << row.text;
}

}  // namespace
}  // namespace platform
