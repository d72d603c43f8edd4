#pragma once
// Fills the engine's message texts ("%s", "%d", "%%") from typed arguments.
// The format must be a string literal: a model or database text is always an
// argument, never the format, so a stray "%" in a name cannot misfire.
//
// Statements put names and values in with "%Q" (an SQL string literal) and
// "%I" (an identifier in its target's delimiters, from a TSQLIdentifier), so
// no outside text can end a literal or a quoted name and go on as SQL.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <initializer_list>
#include <vector>

#include "utils/zRareString.h"

// The text in single quotes, every single quote inside doubled: the
// standard literal, which both SQLite and PostgreSQL (with its standard
// conforming strings) read back as the text.
std::string QuoteSQLString(std::string_view text);

// One name in the delimiters begin / end, every end delimiter inside doubled
// ("a""b", [a]]b], `a``b`). Without delimiters only a plain word (letters,
// digits after the first, "_", "$") can be written; anything else raises
// EVELError rather than reach a statement bare.
std::string QuoteSQLName(std::string_view name, std::string_view begin, std::string_view end);

// A name for "%I": its parts (schema, table) are quoted one by one and joined
// by "."; a dot inside a part stays part of that name.
struct TSQLIdentifier {
  std::vector<std::string> Parts;
  std::string Begin, End;

  TSQLIdentifier(std::string_view name, std::string_view begin, std::string_view end)
      : Parts{std::string(name)}, Begin(begin), End(end) {}
  TSQLIdentifier(std::vector<std::string> parts, std::string_view begin, std::string_view end)
      : Parts(std::move(parts)), Begin(begin), End(end) {}
  std::string Quoted() const;
};

class TFmtArg {
public:
  enum class TKind : uint8_t { Text, Number, Identifier };

  TFmtArg(const std::string& s) : text_(s) {}
  TFmtArg(std::string_view s) : text_(s) {}
  TFmtArg(const char* s) : text_(s ? s : "") {}
  TFmtArg(const TRareString& s) : text_(s.Str()) {}
  // A path shows as engine text; without this it would pass its UTF-8 bytes.
  TFmtArg(const std::filesystem::path& path);
  TFmtArg(const TSQLIdentifier& name) : text_(name.Quoted()), kind_(TKind::Identifier) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
  TFmtArg(T v) : text_(std::to_string(v)), kind_(TKind::Number) {}
  const std::string& Text() const { return text_; }
  bool IsNumber() const { return kind_ == TKind::Number; }
  TKind Kind() const { return kind_; }

private:
  std::string text_;
  TKind kind_ = TKind::Text;
};

// "%Q" takes a text or a number, "%I" only a TSQLIdentifier: a plain text
// given as a name is a programming error and raises, as too few arguments do.
std::string FormatArgs(std::string_view format, std::initializer_list<TFmtArg> args);

template <std::size_t N, class... A>
std::string Fmt(const char (&format)[N], const A&... args) {
  return FormatArgs(std::string_view(format, N - 1), {TFmtArg(args)...});
}
