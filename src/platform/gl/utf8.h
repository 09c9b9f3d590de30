#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Code point substituted for every malformed sequence: a stray continuation
// byte, a truncated sequence, an overlong form, a surrogate or a value above
// U+10FFFF. Each bad sequence yields one replacement and decoding resumes at
// the next byte, so text from any source can be drawn without checks.
inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point starting at text[pos] and advances pos past it.
// pos must be below text.size().
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace platform
