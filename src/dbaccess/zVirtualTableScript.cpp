#include "dbaccess/zVirtualTableScript.h"

#include <cctype>

#include "dbaccess/zSQLParser.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "sqltext/zSQLTextUtils.h"
#include "utils/zCaseFold.h"

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Where a name (quoted parts, name characters and the dots between them)
// that starts at i ends. The script import has put its quoted parts into the
// strings table: "%s3%" stands for one.
std::size_t NameEnd(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    if (const std::size_t skipped = SkipSQLQuoted(text, i); skipped != i) {
      i = skipped;
      continue;
    }
    if (!IsNameChar(text[i]) && text[i] != '.' && text[i] != '%') break;
    ++i;
  }
  return i;
}

}  // namespace

bool SplitVirtualTableStatement(std::string_view text, TVirtualTableStatement& statement) {
  std::size_t at = 0;
  auto skipBlanks = [&] {
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
  };
  auto word = [&] {
    skipBlanks();
    const std::size_t start = at;
    while (at < text.size() && IsNameChar(text[at])) ++at;
    return text.substr(start, at - start);
  };
  if (!SameText(word(), "CREATE") || !SameText(word(), "VIRTUAL") || !SameText(word(), "TABLE")) return false;
  const std::size_t afterTable = at;
  if (SameText(word(), "IF")) {
    if (!SameText(word(), "NOT") || !SameText(word(), "EXISTS")) return false;
  } else {
    at = afterTable;
  }
  skipBlanks();
  const std::size_t nameStart = at;
  at = NameEnd(text, at);
  if (at == nameStart) return false;
  statement.Name = std::string(text.substr(nameStart, at - nameStart));
  if (!SameText(word(), "USING")) return false;
  std::string_view module = TrimView(text.substr(at));
  while (!module.empty() && module.back() == ';') module = TrimView(module.substr(0, module.size() - 1));
  if (module.empty() || !IsNameChar(module.front())) return false;
  statement.Module = std::string(module);
  statement.Arguments.clear();
  const std::size_t open = module.find('(');
  if (open != std::string_view::npos && module.back() == ')')
    for (const std::string& argument : SplitColumnList(module.substr(open + 1, module.size() - open - 2)))
      if (!IsBlankText(argument)) statement.Arguments.emplace_back(TrimView(argument));
  return true;
}

TStringList VirtualTableColumns(const TVirtualTableStatement& statement) {
  TStringList columns;
  for (const std::string& argument : statement.Arguments) {
    // An option sets a value; a column is a name, perhaps with words after it.
    bool option = false;
    for (std::size_t i = 0; i < argument.size() && !option;) {
      if (const std::size_t skipped = SkipSQLQuoted(argument, i); skipped != i) {
        i = skipped;
        continue;
      }
      option = argument[i++] == '=';
    }
    if (option) continue;
    const std::size_t start = argument.starts_with('+') ? 1 : 0;
    const std::size_t end = NameEnd(argument, start);
    const std::string name = argument.substr(start, end - start);
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())) || SameText(name, "tokenize"))
      continue;
    columns.push_back(name);
  }
  return columns;
}

bool ParseCreateVirtualTable(TVELSQLParser& parser, const std::string& text) {
  TVirtualTableStatement statement;
  if (parser.Model == nullptr || !SplitVirtualTableStatement(text, statement)) return false;
  std::string create = "CREATE TABLE " + statement.Name;
  if (const TStringList columns = VirtualTableColumns(statement); !columns.empty()) {
    create += " (";
    for (std::size_t i = 0; i < columns.size(); ++i) create += (i == 0 ? "" : ", ") + columns[i];
    create += ")";
  }
  TStringList tokens;
  SplitTokens(create, tokens);
  const int before = parser.Model->Count();
  parser.ParseCreateTable(tokens);
  for (int i = before; i < parser.Model->Count(); ++i)
    if (auto* table = dynamic_cast<TVELEntity*>(parser.Model->GetObject(i))) {
      table->ExtraProps.SetValue("ep_virtualtable", parser.ExpandStringRefs(statement.Module));
      break;
    }
  return true;
}
