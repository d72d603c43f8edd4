#pragma once
// The numbers of xBase files: little-endian, but for the big-endian ones
// FoxPro keeps inside interior index nodes. Callers check the bounds first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "utils/zByteOrder.h"

inline uint32_t XBaseU32BigEndian(const std::string& b, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(b[at + i]);
  return value;
}
