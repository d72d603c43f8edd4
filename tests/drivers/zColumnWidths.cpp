#include "zColumnWidths.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

namespace {

constexpr double kUnbounded = 1e9;
const double kBitsPerDigit = std::log2(10.0);

// The words of the type's name, its arguments and whether it is unsigned.
struct TParsedType {
  std::string Name;
  std::vector<std::string> Arguments;
  bool Unsigned = false;
};

TParsedType Parse(std::string_view text) {
  TParsedType out;
  std::string upper = UpperCase(std::string(TrimView(text)));
  // An autonumber's words (int IDENTITY(1,1), INT AUTO_INCREMENT) are no
  // part of the type, and their numbers no width.
  for (const char* word : {" IDENTITY", " AUTO_INCREMENT", " AUTOINCREMENT", " GENERATED", " PRIMARY KEY"})
    if (const std::size_t at = upper.find(word); at != std::string::npos) upper.resize(at);
  const std::size_t open = upper.find('(');
  std::string head = upper.substr(0, open);
  std::string tail;
  if (open != std::string::npos) {
    const std::size_t close = upper.find(')', open);
    std::string arguments = upper.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    std::stringstream in(arguments);
    for (std::string item; std::getline(in, item, ',');) out.Arguments.emplace_back(TrimView(item));
    if (close != std::string::npos) tail = upper.substr(close + 1);
  }
  std::stringstream words(head + " " + tail);
  for (std::string word; words >> word;) {
    if (word == "UNSIGNED") {
      out.Unsigned = true;
      continue;
    }
    if (word == "SIGNED" || word == "ZEROFILL") continue;
    // What follows the name (WITH TIME ZONE, CHARACTER SET x, COLLATE y, NOT NULL) is no part of its width.
    if (!out.Name.empty() && (word == "WITH" || word == "WITHOUT" || word == "COLLATE" || word == "NOT" ||
                              word == "NULL" || word == "DEFAULT" || (word == "CHARACTER" && out.Name != "NATIONAL")))
      break;
    out.Name += (out.Name.empty() ? "" : " ") + word;
  }
  return out;
}

double Argument(const TParsedType& type, std::size_t at, double otherwise) {
  if (at >= type.Arguments.size()) return otherwise;
  const std::string& text = type.Arguments[at];
  if (text == "MAX") return kUnbounded;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? otherwise : value;
}

}  // namespace

TColumnWidth WidthOfType(std::string_view typeText, TTypeWords words) {
  const bool mysqlSizes = words == TTypeWords::MySql;
  static const std::map<std::string, int> integers = {
      {"TINYINT", 8},  {"INT1", 8},          {"SMALLINT", 16}, {"INT2", 16},    {"SMALLSERIAL", 16},
      {"SERIAL2", 16}, {"MEDIUMINT", 24},    {"INT3", 24},     {"INT", 32},     {"INTEGER", 32},
      {"INT4", 32},    {"SERIAL", 32},       {"SERIAL4", 32},  {"BIGINT", 64},  {"INT8", 64},
      {"BIGSERIAL", 64}, {"SERIAL8", 64},
  };
  static const std::set<std::string> exact = {"NUMERIC", "DECIMAL", "DEC", "NUMBER", "FIXED"};
  static const std::set<std::string> characters = {
      "CHAR",           "CHARACTER",        "NCHAR",    "VARCHAR",   "NVARCHAR",          "VARCHAR2",
      "NVARCHAR2",      "CHARACTER VARYING", "BPCHAR",  "CHAR VARYING", "NATIONAL CHARACTER", "NATIONAL CHAR",
      "NATIONAL CHARACTER VARYING", "NATIONAL CHAR VARYING", "NCHAR VARYING", "VARYING", "STRING"};
  static const std::map<std::string, double> mysqlTexts = {
      {"TINYTEXT", 255}, {"TEXT", 65535}, {"MEDIUMTEXT", 16777215}, {"LONGTEXT", kUnbounded}};
  static const std::set<std::string> texts = {"TEXT",  "CLOB",       "NCLOB",    "NTEXT",  "LONGTEXT",
                                              "MEDIUMTEXT", "TINYTEXT", "LONG", "CITEXT", "BLOB SUB_TYPE TEXT"};

  const TParsedType type = Parse(typeText);
  TColumnWidth width;
  if (const auto found = integers.find(type.Name); found != integers.end()) {
    width.Kind = TColumnWidth::TKind::Number;
    width.Bits = words == TTypeWords::SQLite ? 63 : found->second - (type.Unsigned ? 0 : 1);
    return width;
  }
  if (exact.contains(type.Name)) {
    width.Kind = TColumnWidth::TKind::Number;
    // Without a precision: MySQL's DECIMAL is (10,0); elsewhere it holds any number.
    const double precision = Argument(type, 0, mysqlSizes ? 10 : kUnbounded);
    const double scale = Argument(type, 1, type.Arguments.empty() && !mysqlSizes ? kUnbounded : 0);
    width.Bits = precision >= kUnbounded ? kUnbounded : (precision - scale) * kBitsPerDigit;
    width.Fraction = scale;
    return width;
  }
  if (characters.contains(type.Name)) {
    width.Kind = TColumnWidth::TKind::Text;
    // CHAR alone is one character; VARCHAR alone (PostgreSQL, SQLite) any length.
    const bool fixed = type.Name == "CHAR" || type.Name == "CHARACTER" || type.Name == "NCHAR" ||
                       type.Name == "BPCHAR" || type.Name.starts_with("NATIONAL CHAR") && !type.Name.ends_with("VARYING");
    width.Length = Argument(type, 0, fixed ? 1 : kUnbounded);
    return width;
  }
  if (texts.contains(type.Name)) {
    width.Kind = TColumnWidth::TKind::Text;
    const auto sized = mysqlTexts.find(type.Name);
    width.Length = mysqlSizes && sized != mysqlTexts.end() ? sized->second : kUnbounded;
    return width;
  }
  return width;
}

std::string Narrowing(const TColumnWidth& source, const TColumnWidth& target) {
  auto shown = [](double value) {
    if (value >= kUnbounded) return std::string("unbounded");
    std::ostringstream out;
    out << std::round(value * 10) / 10;
    return out.str();
  };
  if (source.Kind != target.Kind) return "";
  if (source.Kind == TColumnWidth::TKind::Number) {
    if (target.Bits + 1e-6 < source.Bits) return "range " + shown(source.Bits) + " bits -> " + shown(target.Bits) + " bits";
    if (target.Fraction + 1e-6 < source.Fraction && source.Fraction < kUnbounded)
      return "scale " + shown(source.Fraction) + " -> " + shown(target.Fraction);
  }
  if (source.Kind == TColumnWidth::TKind::Text && target.Length + 1e-6 < source.Length)
    return "text " + shown(source.Length) + " -> " + shown(target.Length);
  return "";
}

std::string FirebirdTypeText(std::string_view fieldDetail) {
  std::map<std::string, long> values;
  std::stringstream in{std::string(fieldDetail)};
  for (std::string word, number; in >> word >> number;) values[word] = std::strtol(number.c_str(), nullptr, 10);
  const long type = values["type"], subType = values["sub_type"];
  const long precision = values["precision"], scale = -values["scale"];
  const std::string fraction = "(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
  switch (type) {
    case 7: return subType != 0 ? "NUMERIC" + fraction : "SMALLINT";
    case 8: return subType != 0 ? "NUMERIC" + fraction : "INTEGER";
    case 16: return subType != 0 ? "NUMERIC" + fraction : "BIGINT";
    case 14: return "CHAR(" + std::to_string(values["chars"]) + ")";
    case 37: return "VARCHAR(" + std::to_string(values["chars"]) + ")";
    case 261: return subType == 1 ? "BLOB SUB_TYPE TEXT" : "BLOB";
    default: return "type " + std::to_string(type);
  }
}
