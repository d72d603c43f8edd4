#pragma once
// Little-endian numbers inside the bytes of a binary file header. The
// caller has checked that the bytes reach far enough.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline uint16_t GetLE16(std::string_view bytes, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}
inline uint32_t GetLE32(std::string_view bytes, std::size_t at) {
  return static_cast<uint32_t>(GetLE16(bytes, at)) | (static_cast<uint32_t>(GetLE16(bytes, at + 2)) << 16);
}
inline void SetLE16(std::string& bytes, std::size_t at, uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
inline void SetLE32(std::string& bytes, std::size_t at, uint32_t value) {
  SetLE16(bytes, at, value & 0xFFFF);
  SetLE16(bytes, at + 2, value >> 16);
}
