// Byte loads of the little-endian file formats and the ASCII case fold: written once, so every
// reader decodes a number the same way and no reader depends on the host's byte order.
#pragma once

#include <cstdint>

// The 32-bit little-endian number at p (four bytes, any alignment).
inline uint32_t LoadU32LE(const void* p) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// The same four bytes as a signed number (two's complement).
inline int32_t LoadI32LE(const void* p) { return static_cast<int32_t>(LoadU32LE(p)); }

// 'A' to 'Z' become 'a' to 'z'; every other byte stays, so the fold never depends on a locale.
inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
