#pragma once
// Fills the engine's message texts ("%s", "%d", "%%") from typed arguments.
// The format must be a string literal: a model or database text is always an
// argument, never the format, so a stray "%" in a name cannot misfire.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <initializer_list>

class TFmtArg {
public:
  TFmtArg(const std::string& s) : text_(s), isNumber_(false) {}
  TFmtArg(std::string_view s) : text_(s), isNumber_(false) {}
  TFmtArg(const char* s) : text_(s ? s : ""), isNumber_(false) {}
  // A path shows as engine text; without this it would pass its UTF-8 bytes.
  TFmtArg(const std::filesystem::path& path);
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
  TFmtArg(T v) : text_(std::to_string(v)), isNumber_(true) {}
  const std::string& Text() const { return text_; }
  bool IsNumber() const { return isNumber_; }

private:
  std::string text_;
  bool isNumber_;
};

std::string FormatArgs(std::string_view format, std::initializer_list<TFmtArg> args);

template <std::size_t N, class... A>
std::string Fmt(const char (&format)[N], const A&... args) {
  return FormatArgs(std::string_view(format, N - 1), {TFmtArg(args)...});
}
