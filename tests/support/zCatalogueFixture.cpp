#include "zCatalogueFixture.h"

#include <fstream>
#include <map>

#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

TStringList SplitTabs(const std::string& line) {
  TStringList out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

TRevEngQueryKind FixtureKind(const std::string& name, int lineNumber) {
  static const std::map<std::string, TRevEngQueryKind> kinds = {
      {"tables", rqTables},           {"columns", rqColumns},   {"primarykey", rqPrimaryKey},
      {"unique", rqUniqueConstraints}, {"checks", rqCheckConstraints}, {"triggers", rqTriggers},
      {"indexes", rqIndexes},         {"views", rqViews},       {"procedures", rqProcedures},
      {"functions", rqFunctions},     {"relationships", rqRelationships}, {"domains", rqDomains},
      {"sequences", rqSequences}};
  const auto it = kinds.find(name);
  if (it == kinds.end()) throw EVELError(Fmt("Line %d: unknown catalogue kind \"%s\".", lineNumber, name));
  return it->second;
}

}  // namespace

TCatalogueFixture LoadCatalogueFixture(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EVELError(Fmt("Cannot read the catalogue fixture \"%s\".", fileName));
  TCatalogueFixture fixture;
  std::string line;
  int lineNumber = 0;
  TCatalogueFixtureEntry* entry = nullptr;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1) {
      fixture.Source = line;
      continue;
    }
    if (line.empty()) continue;
    if (line.starts_with("@ ")) {
      const std::string key = line.substr(2);
      const std::size_t blank = key.find(' ');
      TCatalogueFixtureEntry next;
      if (key.starts_with("sql ")) {
        next.Label = key.substr(4);
      } else {
        next.Kind = FixtureKind(key.substr(0, blank), lineNumber);
      }
      if (next.Label.empty() && blank != std::string::npos) {
        const std::string table = key.substr(blank + 1);
        const std::size_t dot = table.find('.');
        next.Schema = dot == std::string::npos ? std::string() : table.substr(0, dot);
        next.Table = dot == std::string::npos ? table : table.substr(dot + 1);
      }
      fixture.Entries.push_back(std::move(next));
      entry = &fixture.Entries.back();
      continue;
    }
    if (entry == nullptr) throw EVELError(Fmt("Line %d: rows before the first key.", lineNumber));
    TStringList values = SplitTabs(line);
    if (entry->Columns.empty()) {
      entry->Columns = std::move(values);
      continue;
    }
    if (values.size() != entry->Columns.size())
      throw EVELError(Fmt("Line %d: %d values for %d columns.", lineNumber, static_cast<int>(values.size()),
                          static_cast<int>(entry->Columns.size())));
    for (std::string& value : values)
      if (value == "\\N") value = kRecordedNull;
    entry->Rows.push_back(std::move(values));
  }
  return fixture;
}

void RecordCatalogueFixture(TRecordedAnswers& answers, const TCatalogueFixture& fixture,
                            const TCatalogueStatementOf& statementOf, const TCatalogueLabelStatementOf& labelOf) {
  for (const TCatalogueFixtureEntry& entry : fixture.Entries) {
    if (!entry.Label.empty()) {
      if (!labelOf) throw EVELError(Fmt("No statement for the label \"%s\".", entry.Label));
      answers.RecordRows(labelOf(entry.Label), entry.Columns, entry.Rows);
      continue;
    }
    answers.RecordRows(statementOf(entry.Kind, entry.Schema, entry.Table), entry.Columns, entry.Rows);
  }
}
