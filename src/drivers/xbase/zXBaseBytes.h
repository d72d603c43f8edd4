#pragma once
// The little-endian numbers of xBase files, and the big-endian ones FoxPro
// keeps inside interior index nodes. Callers check the bounds first.
#include <cstddef>
#include <cstdint>
#include <string>

inline uint32_t XBaseU16(const std::string& b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
inline uint32_t XBaseU32(const std::string& b, std::size_t at) {
  return XBaseU16(b, at) | (XBaseU16(b, at + 2) << 16);
}
inline uint32_t XBaseU32BigEndian(const std::string& b, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(b[at + i]);
  return value;
}
inline void XBasePutU16(std::string& b, std::size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void XBasePutU32(std::string& b, std::size_t at, uint32_t v) {
  XBasePutU16(b, at, v & 0xFFFF);
  XBasePutU16(b, at + 2, v >> 16);
}
