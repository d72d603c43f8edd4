#pragma once
// The query the query builder composes, without widgets: the tables on the
// work area with their fields, the links between their fields, the rows of
// the field grid and the group-by switch, and the SELECT statement they make,
// one clause a line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zStringUtils.h"

struct TQueryTable {
  std::string Name;  // as the table list shows it: schema "." name, unquoted
  TStringList Fields;
};

struct TQueryLink {
  std::string Table1, Field1, Table2, Field2;
};

// The nine columns of the field grid.
enum TQueryFieldColumn {
  qfShow,      // "Yes" when the field is in the select list
  qfField,
  qfTable,
  qfAlias,
  qfSort,      // "", "ASC" or "DESC"
  qfFunction,  // "", "COUNT", "SUM", "MIN", "MAX", "AVG"
  qfCriteria,  // the condition after the field, such as "> 10"
  qfOr,        // an alternative condition, joined to the criteria by OR
  qfHaving,    // the condition after the aggregate, with group-by on
  qfColumnCount
};

struct TQueryField {
  bool Show = true;
  std::string Field, Table, Alias, Sort, Function, Criteria, Or, Having;
  std::string Get(int column) const;
  void Set(int column, const std::string& value);
};

class TQueryDefinition {
public:
  std::vector<TQueryTable> Tables;
  std::vector<TQueryLink> Links;
  std::vector<TQueryField> Fields;
  bool GroupBy = false;
  // Quotes a name (a qualified one part by part) as the target writes it in
  // statements; unset, names go in as they are.
  std::function<std::string(std::string_view)> QuoteName;

  // False when a table of the name is there already.
  bool AddTable(const std::string& name, const TStringList& fields);
  // The table and its field rows; the caller removes its links.
  void RemoveTable(const std::string& name);
  // Every link one of whose two ends is the table, exactly by name.
  void RemoveLinksOf(const std::string& name);
  // False when either end is unknown, the two tables are one, or the link is there.
  bool AddLink(const TQueryLink& link);
  void AddField(const std::string& table, const std::string& field);
  const TQueryTable* FindTable(std::string_view name) const;

  // SELECT, FROM, the INNER JOIN ... ON lines, WHERE, GROUP BY, HAVING and
  // ORDER BY, each clause a line; empty without a table.
  TStringList SQLLines() const;

private:
  std::string Quoted(std::string_view name) const;
  std::string Column(const TQueryField& field) const;
  std::string Expression(const TQueryField& field) const;
};
