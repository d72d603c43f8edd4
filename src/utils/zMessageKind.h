#pragma once
// The kind of a message: shared by the model's checks, the logger and the
// messages panel. It sits at the bottom so the logger can name it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum class TVELMessageKind : uint8_t {
  Found = 0,
  Hint = 1,
  Warning = 2,
  Error = 3,
  Info = 4,
};

constexpr int kMessageKindCount = 5;

// "Found", "Hint", "Warning", "Error", "Info"; empty outside the range.
inline const std::string& MessageKindName(TVELMessageKind kind) {
  static const std::array<std::string, kMessageKindCount + 1> names = {"Found", "Hint", "Warning", "Error", "Info", ""};
  auto i = static_cast<std::size_t>(kind);
  return names[i < kMessageKindCount ? i : kMessageKindCount];
}
