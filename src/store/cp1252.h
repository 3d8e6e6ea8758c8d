// Conversion between Unicode code points and the single bytes of code page 1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace musik {

// The Unicode code point of a code page 1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points of the same value.
char32_t Cp1252ToUnicode(unsigned char byte);

// The code page 1252 byte of a code point, or '?' when the code page has none.
unsigned char UnicodeToCp1252(char32_t code_point);

// Whole strings: UTF-8 <-> code page 1252 bytes. Invalid UTF-8 sequences become '?'.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view cp1252);

}  // namespace musik
