/*
 * Tells what kind a saved query is and rebuilds the SQL text of a select query from its stored
 * rows. The rebuilding goes in three steps: one pass sorts the rows by attribute into lists of
 * finished clause pieces, the join rows then merge the inputs into fewer FROM items, and the lists
 * are written out in SQL clause order. Joining has to wait for the end of the pass, because a join
 * row may come before the inputs it names. No state is kept between calls.
 */
#include "drivers/msaccess/zMSAccessQueries.h"

#include <vector>

#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

// MSysQueries.Attribute: what one row of a query describes.
enum TAccessQueryPart : int {
  qpKind = 1,
  qpParameter = 2,
  qpOptions = 3,
  qpInput = 5,
  qpColumn = 6,
  qpJoin = 7,
  qpWhere = 8,
  qpGroupBy = 9,
  qpHaving = 10,
  qpOrderBy = 11,
};

// The Flag of the options row.
constexpr int kQueryAllColumns = 1;
constexpr int kQueryDistinct = 2;
constexpr int kQueryOwnerAccess = 4;
constexpr int kQueryDistinctRow = 8;
constexpr int kQueryTop = 16;
// The options are bits that add up: 50 is 2 + 16 + 32 and gives DISTINCT TOP n PERCENT. This bit
// has an effect only together with kQueryTop.
constexpr int kQueryTopPercent = 32;

constexpr const char* kQueryLineBreak = "\r\n";

std::string QueryBracketed(const std::string& name) { return "[" + name + "]"; }

// A parameter's type, from the Jet column type code its row carries.
std::string QueryParameterType(int code) {
  switch (code) {
    case 1: return "Bit";
    case 2: return "Byte";
    case 3: return "Short";
    case 4: return "Long";
    case 5: return "Currency";
    case 6: return "IEEESingle";
    case 7: return "IEEEDouble";
    case 8: return "DateTime";
    case 9: return "Binary";
    case 10: return "Text";
    case 11: return "LongBinary";
    case 12: return "LongText";
    case 15: return "Guid";
    // A code outside the list, such as 13, still gives a declaration instead of an error.
    default: return "Value";
  }
}

// Tables joined so far: the FROM text and the names (aliases, or table
// names) a join row may refer to.
struct TQueryJoinedInputs {
  std::string Text;
  std::vector<std::string> Names;
  // True once Text holds a JOIN; Operand then needs parentheses to keep that join whole inside the
  // next one.
  bool Joined = false;

  std::string Operand() const { return Joined ? "(" + Text + ")" : Text; }
  bool Holds(const std::string& name) const {
    for (const std::string& n : Names)
      if (SameText(n, name)) return true;
    return false;
  }
};

std::string QueryJoinWord(int flag) {
  switch (flag) {
    case 2: return " LEFT JOIN ";
    case 3: return " RIGHT JOIN ";
    // Flags other than 2 and 3 all give an inner join.
    default: return " INNER JOIN ";
  }
}

// The separator goes in once there is text before it, so a single item comes back unchanged and an
// empty list gives empty text.
std::string QueryListed(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

}  // namespace

TAccessQueryKind AccessQueryKind(const TAccessQueryRecord& query) {
  for (const TAccessQueryRow& row : query.Rows) {
    // The first kind row decides, even when its flag is not known: the result is then Unknown and
    // the object flags are not consulted.
    if (row.Attribute != qpKind) continue;
    switch (row.Flag) {
      case 1: return TAccessQueryKind::Select;
      case 2: return TAccessQueryKind::MakeTable;
      case 3: return TAccessQueryKind::Append;
      case 4: return TAccessQueryKind::Update;
      case 5: return TAccessQueryKind::Delete;
      case 6: return TAccessQueryKind::Crosstab;
      case 7: return TAccessQueryKind::DataDefinition;
      case 8: return TAccessQueryKind::PassThrough;
      case 9: return TAccessQueryKind::Union;
      default: return TAccessQueryKind::Unknown;
    }
  }
  // The low bits of the flags tell whether the object is hidden; the kind
  // is in the next four.
  switch (query.ObjectFlags & 0xF0) {
    // Kinds step by 16 here and are numbered differently from the kind row. Flags of 35 masked
    // with 0xF0 leave 32, a Delete, while a kind row says 5 for the same thing.
    case 0: return TAccessQueryKind::Select;
    case 16: return TAccessQueryKind::Crosstab;
    case 32: return TAccessQueryKind::Delete;
    case 48: return TAccessQueryKind::Update;
    case 64: return TAccessQueryKind::Append;
    case 80: return TAccessQueryKind::MakeTable;
    case 96: return TAccessQueryKind::DataDefinition;
    case 112: return TAccessQueryKind::PassThrough;
    case 128: return TAccessQueryKind::Union;
    default: return TAccessQueryKind::Unknown;
  }
}

std::string AccessQueryKindName(TAccessQueryKind kind) {
  switch (kind) {
    case TAccessQueryKind::Select: return "SELECT";
    case TAccessQueryKind::MakeTable: return "MAKE TABLE";
    case TAccessQueryKind::Append: return "APPEND";
    case TAccessQueryKind::Update: return "UPDATE";
    case TAccessQueryKind::Delete: return "DELETE";
    case TAccessQueryKind::Crosstab: return "CROSSTAB";
    case TAccessQueryKind::DataDefinition: return "DATA DEFINITION";
    case TAccessQueryKind::PassThrough: return "PASS-THROUGH";
    case TAccessQueryKind::Union: return "UNION";
    case TAccessQueryKind::Unknown: break;
  }
  return "UNKNOWN";
}

// The query's kind is not checked here. Pieces of one clause keep the order of their rows, which
// sets the order of columns and sort keys.
std::string AccessSelectText(const TAccessQueryRecord& query) {
  int options = 0;
  std::string top;
  std::vector<std::string> parameters, columns, where, groups, having, orders;
  std::vector<TQueryJoinedInputs> inputs;
  // Points into query.Rows, which stays unchanged for the whole call.
  std::vector<const TAccessQueryRow*> joins;
  for (const TAccessQueryRow& row : query.Rows) {
    switch (row.Attribute) {
      case qpParameter: parameters.push_back(QueryBracketed(row.Name1) + " " + QueryParameterType(row.Flag)); break;
      case qpOptions:
        options = row.Flag;
        top = row.Name1;
        break;
      case qpInput: {
        TQueryJoinedInputs input;
        // An input with an expression is a query written in place.
        input.Text = row.Expression.empty() ? QueryBracketed(row.Name1) : "(" + row.Expression + ")";
        if (!row.Name2.empty()) input.Text += " AS " + QueryBracketed(row.Name2);
        // An alias replaces the table name for lookups, so a table read twice under two aliases
        // can be told apart by the join rows.
        input.Names.push_back(row.Name2.empty() ? row.Name1 : row.Name2);
        inputs.push_back(std::move(input));
        break;
      }
      case qpColumn:
        columns.push_back(row.Expression + (row.Name1.empty() ? "" : " AS " + QueryBracketed(row.Name1)));
        break;
      case qpJoin: joins.push_back(&row); break;
      case qpWhere: where.push_back(row.Expression); break;
      case qpGroupBy: groups.push_back(row.Expression); break;
      case qpHaving: having.push_back(row.Expression); break;
      case qpOrderBy: orders.push_back(row.Expression + (SameText(row.Name1, "D") ? " DESC" : "")); break;
      default: break;
    }
  }

  // Each join row joins the two groups of inputs that hold its tables; a
  // second join row between tables already joined adds to the last ON.
  for (const TAccessQueryRow* join : joins) {
    // Gives the index of the first group holding the name. Indexes are looked up again for every
    // join row, since each merge shortens the list.
    auto find = [&](const std::string& name) {
      for (std::size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].Holds(name)) return i;
      throw EVELError(Fmt("The join of \"%s\" and \"%s\" in query \"%s\" names a table the query does not read.",
                          join->Name1, join->Name2, query.Name));
    };
    const std::size_t left = find(join->Name1);
    const std::size_t right = find(join->Name2);
    if (left == right) {
      // Text of a joined group ends with its last ON condition, so appending extends it: [A] INNER
      // JOIN [B] ON x becomes [A] INNER JOIN [B] ON x AND y.
      inputs[left].Text += " AND " + join->Expression;
      continue;
    }
    TQueryJoinedInputs& into = inputs[left];
    // With A and B joined on x, a row of flag 2 from B to C on y gives ([A] INNER JOIN [B] ON x)
    // LEFT JOIN [C] ON y. Joined is set afterwards, because Operand must still see the state
    // before this merge.
    into.Text = into.Operand() + QueryJoinWord(join->Flag) + inputs[right].Operand() + " ON " + join->Expression;
    into.Names.insert(into.Names.end(), inputs[right].Names.begin(), inputs[right].Names.end());
    into.Joined = true;
    // Erasing comes last: it moves the later elements, so the reference into must not be used
    // after it.
    inputs.erase(inputs.begin() + static_cast<std::ptrdiff_t>(right));
  }

  std::string text;
  if (!parameters.empty()) text += "PARAMETERS " + QueryListed(parameters, ", ") + ";" + kQueryLineBreak;
  text += "SELECT";
  if ((options & kQueryDistinct) != 0) text += " DISTINCT";
  if ((options & kQueryDistinctRow) != 0) text += " DISTINCTROW";
  if ((options & kQueryTop) != 0) text += " TOP " + top + ((options & kQueryTopPercent) != 0 ? " PERCENT" : "");
  // The star goes before any listed columns, and stands alone when there are none, so the select
  // list is not left empty.
  if ((options & kQueryAllColumns) != 0 || columns.empty()) columns.insert(columns.begin(), "*");
  text += " " + QueryListed(columns, ", ");
  std::vector<std::string> from;
  // Inputs that no join row merged stay separate items and are listed with commas.
  for (const TQueryJoinedInputs& input : inputs) from.push_back(input.Text);
  // The std::string is needed because two character pointers cannot be added.
  if (!from.empty()) text += kQueryLineBreak + std::string("FROM ") + QueryListed(from, ", ");
  if (!where.empty()) text += kQueryLineBreak + std::string("WHERE ") + QueryListed(where, " AND ");
  if (!groups.empty()) text += kQueryLineBreak + std::string("GROUP BY ") + QueryListed(groups, ", ");
  if (!having.empty()) text += kQueryLineBreak + std::string("HAVING ") + QueryListed(having, " AND ");
  if (!orders.empty()) text += kQueryLineBreak + std::string("ORDER BY ") + QueryListed(orders, ", ");
  if ((options & kQueryOwnerAccess) != 0) text += kQueryLineBreak + std::string("WITH OWNERACCESS OPTION");
  return text;
}
