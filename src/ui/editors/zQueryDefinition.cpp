#include "ui/editors/zQueryDefinition.h"

#include <algorithm>

#include "utils/zCaseFold.h"

std::string TQueryField::Get(int column) const {
  switch (column) {
    case qfShow: return Show ? "Yes" : "No";
    case qfField: return Field;
    case qfTable: return Table;
    case qfAlias: return Alias;
    case qfSort: return Sort;
    case qfFunction: return Function;
    case qfCriteria: return Criteria;
    case qfOr: return Or;
    case qfHaving: return Having;
    default: return {};
  }
}

void TQueryField::Set(int column, const std::string& value) {
  switch (column) {
    case qfShow: Show = SameText(value, "Yes") || value == "1"; break;
    case qfField: Field = value; break;
    case qfTable: Table = value; break;
    case qfAlias: Alias = value; break;
    case qfSort: Sort = UpperCase(value); break;
    case qfFunction: Function = UpperCase(value); break;
    case qfCriteria: Criteria = value; break;
    case qfOr: Or = value; break;
    case qfHaving: Having = value; break;
    default: break;
  }
}

const TQueryTable* TQueryDefinition::FindTable(std::string_view name) const {
  const auto it = std::find_if(Tables.begin(), Tables.end(), [&](const TQueryTable& t) { return t.Name == name; });
  return it != Tables.end() ? &*it : nullptr;
}

bool TQueryDefinition::AddTable(const std::string& name, const TStringList& fields) {
  if (name.empty() || FindTable(name) != nullptr) return false;
  Tables.push_back({name, fields});
  return true;
}

void TQueryDefinition::RemoveTable(const std::string& name) {
  std::erase_if(Tables, [&](const TQueryTable& t) { return t.Name == name; });
  std::erase_if(Fields, [&](const TQueryField& f) { return f.Table == name; });
}

void TQueryDefinition::RemoveLinksOf(const std::string& name) {
  for (int i = static_cast<int>(Links.size()) - 1; i >= 0; --i) {
    const TQueryLink& link = Links[static_cast<std::size_t>(i)];
    if (link.Table1 == name || link.Table2 == name) Links.erase(Links.begin() + i);
  }
}

bool TQueryDefinition::AddLink(const TQueryLink& link) {
  if (link.Table1 == link.Table2) return false;
  for (const auto& [table, field] : {std::pair{link.Table1, link.Field1}, std::pair{link.Table2, link.Field2}}) {
    const TQueryTable* found = FindTable(table);
    if (found == nullptr || std::find(found->Fields.begin(), found->Fields.end(), field) == found->Fields.end())
      return false;
  }
  const bool present = std::any_of(Links.begin(), Links.end(), [&](const TQueryLink& l) {
    return (l.Table1 == link.Table1 && l.Field1 == link.Field1 && l.Table2 == link.Table2 && l.Field2 == link.Field2) ||
           (l.Table1 == link.Table2 && l.Field1 == link.Field2 && l.Table2 == link.Table1 && l.Field2 == link.Field1);
  });
  if (present) return false;
  Links.push_back(link);
  return true;
}

void TQueryDefinition::AddField(const std::string& table, const std::string& field) {
  TQueryField row;
  row.Table = table;
  row.Field = field;
  Fields.push_back(row);
}

namespace {

TQueryField QueryLinkEnd(const std::string& table, const std::string& field) {
  TQueryField end;
  end.Table = table;
  end.Field = field;
  return end;
}

}  // namespace

std::string TQueryDefinition::Quoted(std::string_view name) const {
  return QuoteName ? QuoteName(name) : std::string(name);
}

std::string TQueryDefinition::Column(const TQueryField& field) const {
  // A field name is one name even when it holds a dot.
  const std::string quotedField = QuoteName ? QuoteName(field.Field) : field.Field;
  return field.Table.empty() ? quotedField : Quoted(field.Table) + "." + quotedField;
}

std::string TQueryDefinition::Expression(const TQueryField& field) const {
  return field.Function.empty() ? Column(field) : field.Function + "(" + Column(field) + ")";
}

TStringList TQueryDefinition::SQLLines() const {
  TStringList lines;
  if (Tables.empty()) return lines;

  TStringList selected;
  for (const TQueryField& field : Fields) {
    if (!field.Show) continue;
    selected.push_back(Expression(field) + (field.Alias.empty() ? std::string() : " AS " + Quoted(field.Alias)));
  }
  lines.push_back("SELECT " + (selected.empty() ? std::string("*") : JoinStrings(selected, ", ")));

  // Tables joined in work-area order: each one linked to a table already in
  // the statement joins on all its links to those; a table linked to none
  // of them stands in the FROM list.
  std::vector<std::string> inStatement{Tables.front().Name};
  TStringList fromList{Quoted(Tables.front().Name)};
  TStringList joins;
  auto placed = [&](const std::string& name) {
    return std::find(inStatement.begin(), inStatement.end(), name) != inStatement.end();
  };
  while (inStatement.size() < Tables.size()) {
    bool progress = false;
    for (const TQueryTable& table : Tables) {
      if (placed(table.Name)) continue;
      TStringList conditions;
      for (const TQueryLink& link : Links) {
        if (link.Table1 == table.Name && placed(link.Table2))
          conditions.push_back(Column(QueryLinkEnd(link.Table2, link.Field2)) + " = " + Column(QueryLinkEnd(link.Table1, link.Field1)));
        else if (link.Table2 == table.Name && placed(link.Table1))
          conditions.push_back(Column(QueryLinkEnd(link.Table1, link.Field1)) + " = " + Column(QueryLinkEnd(link.Table2, link.Field2)));
      }
      if (conditions.empty()) continue;
      joins.push_back("INNER JOIN " + Quoted(table.Name) + " ON " + JoinStrings(conditions, " AND "));
      inStatement.push_back(table.Name);
      progress = true;
    }
    if (progress) continue;
    for (const TQueryTable& table : Tables)
      if (!placed(table.Name)) {
        fromList.push_back(Quoted(table.Name));
        inStatement.push_back(table.Name);
        break;
      }
  }
  lines.push_back("FROM " + JoinStrings(fromList, ", "));
  lines.insert(lines.end(), joins.begin(), joins.end());

  TStringList where;
  for (const TQueryField& field : Fields) {
    const std::string column = Column(field);
    if (!field.Criteria.empty() && !field.Or.empty())
      where.push_back("(" + column + " " + field.Criteria + " OR " + column + " " + field.Or + ")");
    else if (!field.Criteria.empty())
      where.push_back(column + " " + field.Criteria);
    else if (!field.Or.empty())
      where.push_back(column + " " + field.Or);
  }
  if (!where.empty()) lines.push_back("WHERE " + JoinStrings(where, " AND "));

  if (GroupBy) {
    TStringList groups, having;
    for (const TQueryField& field : Fields) {
      if (field.Show && field.Function.empty()) groups.push_back(Column(field));
      if (!field.Having.empty()) having.push_back(Expression(field) + " " + field.Having);
    }
    if (!groups.empty()) lines.push_back("GROUP BY " + JoinStrings(groups, ", "));
    if (!having.empty()) lines.push_back("HAVING " + JoinStrings(having, " AND "));
  }

  TStringList order;
  for (const TQueryField& field : Fields) {
    if (field.Sort == "ASC") order.push_back(Expression(field));
    else if (field.Sort == "DESC") order.push_back(Expression(field) + " DESC");
  }
  if (!order.empty()) lines.push_back("ORDER BY " + JoinStrings(order, ", "));
  return lines;
}
