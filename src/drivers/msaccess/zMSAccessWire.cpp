/*
 * Writes a catalogue, a SELECT result or a refusal as escaped, tab-separated lines, and parses
 * such text back under strict checks. TWireWriter appends line by line; TWireReader hands out one
 * split line at a time and raises through Damaged, which names the line reached. Nesting is
 * carried by order alone: a column or index belongs to the last table above it, a key to the last
 * index, a part to the last query. A change to a record's fields therefore has to be made in the
 * writing function, in the parsing function and in the count given to Expect.
 */
#include "drivers/msaccess/zMSAccessWire.h"

#include <charconv>
#include <vector>

#include "utils/zError.h"

// Built into the reader program too, which loads nothing but libmdb: the
// standard library alone here.

std::string CannotOpenAccessText(std::string_view engineFileName) {
  return "Cannot open MS Access database \"" + std::string(engineFileName) + "\".";
}

namespace {

// The reader compares the whole header line, number included, so text written under any other
// header is refused before a record is read.
constexpr std::string_view kWireCatalogueHeader = "varlo-access-catalogue 1";
constexpr std::string_view kWireSelectHeader = "varlo-access-select 1";

// A field named in a message: cut short, so that a damaged answer cannot
// fill the message.
std::string WireQuoted(std::string_view field) {
  // Counted in bytes: a field of 40 is shown whole, one of 41 loses its last byte and gets the
  // dots.
  constexpr std::size_t kShown = 40;
  return "\"" + std::string(field.substr(0, kShown)) + (field.size() > kShown ? "...\"" : "\"");
}

// The tab goes in front of the field, so a tag can be followed by any number of fields, and an
// empty field still leaves its tab. The backslash must be escaped with the rest: otherwise a text
// holding a backslash and an n would come back as a line feed.
void WireField(std::string& out, std::string_view field) {
  out += '\t';
  for (const char c : field) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

// Builds the answer in the order Tag, Field as often as needed, EndLine, and Finish once at the
// last. Tags are written without escaping, so they must hold no tab, line feed or backslash.
class TWireWriter {
public:
  explicit TWireWriter(std::string_view header) : text_(header) { text_ += '\n'; }
  TWireWriter& Tag(std::string_view tag) {
    text_ += tag;
    return *this;
  }
  TWireWriter& Field(std::string_view field) {
    WireField(text_, field);
    return *this;
  }
  TWireWriter& Field(long long number) { return Field(std::to_string(number)); }
  void EndLine() { text_ += '\n'; }
  // Moves the text out, so the writer must not be used afterwards.
  std::string Finish() {
    text_ += "end\n";
    return std::move(text_);
  }

private:
  std::string text_;
};

// Keeps only a view: the text must outlive the reader. Position and line number move forward only,
// so a line can be read once.
class TWireReader {
public:
  explicit TWireReader(std::string_view text) : text_(text) {}

  // The next line split into its unescaped fields; false at the end of the text.
  bool Next(std::vector<std::string>& fields) {
    if (position_ >= text_.size()) return false;
    ++line_;
    const std::size_t end = text_.find('\n', position_);
    // Even the last line must end in a line feed. Without one the text was cut off mid-line, and
    // what is left could pass for a shorter valid field.
    if (end == std::string_view::npos) Damaged("its last line is cut short");
    const std::string_view line = text_.substr(position_, end - position_);
    position_ = end + 1;
    // Drops the previous line's fields and starts with one empty field. An empty line thus still
    // yields one field, and callers can read fields[0] without a check.
    fields.assign(1, std::string());
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      // Only a raw tab separates fields. An escaped one is a backslash and a t here, and is turned
      // into a tab below without starting a new field.
      if (c == '\t') {
        fields.emplace_back();
      } else if (c != '\\') {
        fields.back() += c;
      } else {
        // Steps from the backslash to the character it escapes; a backslash at the very end of the
        // line has none.
        if (++i == line.size()) Damaged("a field ends inside an escape");
        switch (line[i]) {
          case 't': fields.back() += '\t'; break;
          case 'n': fields.back() += '\n'; break;
          case 'r': fields.back() += '\r'; break;
          case '\\': fields.back() += '\\'; break;
          default: Damaged("a field holds an unknown escape");
        }
      }
    }
    return true;
  }

  // The count includes the tag: a key line with its column and direction has 3.
  void Expect(const std::vector<std::string>& fields, std::size_t count) const {
    if (fields.size() != count)
      Damaged(WireQuoted(fields[0]) + " has " + std::to_string(fields.size()) + " fields instead of " +
              std::to_string(count));
  }

  // The whole field must be an int in decimal: "12x" fails because parsing stops early, 3000000000
  // because it is out of range, and a leading space or plus sign is not accepted. Negative numbers
  // pass, so callers that need a range check it themselves.
  int Number(const std::string& field) const {
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || field.empty())
      Damaged(WireQuoted(field) + " is no number");
    return value;
  }

  bool Flag(const std::string& field) const { return Number(field) != 0; }

  // Never returns, which lets the parsing functions end on a call to it without a return value.
  [[noreturn]] void Damaged(const std::string& what) const {
    throw EVELError("The answer of the MS Access reader is damaged: line " + std::to_string(line_) + ": " + what + ".");
  }

  // Reads the header line, or raises the message of a refusal.
  void Header(std::string_view expected) {
    std::vector<std::string> fields;
    if (!Next(fields)) Damaged("it is empty");
    if (fields[0] == "error" && fields.size() == 2) {
      // A refusal is the whole answer.
      std::vector<std::string> rest;
      // The order of the tests matters: the first Next must find the "end" line, and the second,
      // run only when that line is right, must find nothing more.
      if (!Next(rest) || rest.size() != 1 || rest[0] != "end" || Next(rest)) Damaged("a refusal does not end");
      // The reader's own message is raised as it stands, without the wording and line number that
      // Damaged adds.
      throw EVELError(fields[1]);
    }
    if (fields.size() != 1 || fields[0] != expected) Damaged("it names no format this program reads");
  }

  // After "end" nothing may follow.
  void End() {
    // A single empty line after "end" is already too much, since Next returns it as a line.
    std::vector<std::string> fields;
    if (Next(fields)) Damaged("text follows its end");
  }

private:
  std::string_view text_;
  std::size_t position_ = 0;
  int line_ = 0;
};

}  // namespace

// The catalogue line goes first because the parser refuses other records before it. Enumerators
// travel as their numbers, so reordering TAccessTableKind or TAccessIndexKind changes what the
// written text means.
std::string AccessCatalogueText(const TAccessCatalogue& catalogue) {
  TWireWriter out(kWireCatalogueHeader);
  out.Tag("catalogue").Field(catalogue.BytesPerCharacter).EndLine();
  for (const TAccessTableRecord& table : catalogue.Tables) {
    out.Tag("table").Field(table.Name).Field(static_cast<int>(table.Kind)).Field(table.Description).EndLine();
    for (const TAccessColumnRecord& column : table.Columns) {
      // Twelve fields, which with the tag make the 13 the parser expects. They are matched by
      // position, so the order here must be that of f[1] to f[12] there.
      out.Tag("column")
          .Field(column.Name)
          .Field(column.JetType)
          .Field(column.Size)
          .Field(column.Precision)
          .Field(column.Scale)
          .Field(column.AutoNumber ? 1 : 0)
          .Field(column.Required ? 1 : 0)
          .Field(column.HasDefault ? 1 : 0)
          .Field(column.DefaultValue)
          .Field(column.Description)
          .Field(column.ValidationRule)
          .Field(column.Expression)
          .EndLine();
    }
    for (const TAccessIndexRecord& index : table.Indexes) {
      out.Tag("index").Field(index.Name).Field(static_cast<int>(index.Kind)).Field(index.Unique ? 1 : 0).EndLine();
      for (const TAccessIndexRecord::TKey& key : index.Keys)
        out.Tag("key").Field(key.Column).Field(key.Descending ? 1 : 0).EndLine();
    }
  }
  for (const TAccessRelationRecord& relation : catalogue.Relations) {
    out.Tag("relation")
        .Field(relation.Name)
        .Field(relation.Table)
        .Field(relation.Column)
        .Field(relation.ReferencedTable)
        .Field(relation.ReferencedColumn)
        .Field(relation.Flags)
        .Field(relation.ColumnIndex)
        .EndLine();
  }
  for (const TAccessQueryRecord& query : catalogue.Queries) {
    out.Tag("query").Field(query.Name).Field(query.ObjectFlags).EndLine();
    for (const TAccessQueryRow& row : query.Rows)
      out.Tag("part").Field(row.Attribute).Field(row.Flag).Field(row.Name1).Field(row.Name2).Field(row.Expression).EndLine();
  }
  return out.Finish();
}

// Fills the catalogue record by record but returns it only at a well-formed "end"; damage anywhere
// raises, so no caller sees a partial catalogue.
TAccessCatalogue AccessCatalogueFromText(std::string_view text) {
  TWireReader in(text);
  in.Header(kWireCatalogueHeader);
  TAccessCatalogue catalogue;
  std::vector<std::string> f;
  bool started = false;
  while (in.Next(f)) {
    // Refers into f, which the next call of Next overwrites; it holds for this round of the loop
    // only.
    const std::string& tag = f[0];
    if (tag == "end") {
      in.Expect(f, 1);
      if (!started) in.Damaged("it has no catalogue line");
      in.End();
      return catalogue;
    }
    if (tag == "catalogue") {
      in.Expect(f, 2);
      if (started) in.Damaged("a second catalogue line");
      catalogue.BytesPerCharacter = in.Number(f[1]);
      if (catalogue.BytesPerCharacter != 1 && catalogue.BytesPerCharacter != 2) in.Damaged("no character width");
      started = true;
      continue;
    }
    if (!started) in.Damaged(WireQuoted(tag) + " comes before the catalogue line");
    if (tag == "table") {
      in.Expect(f, 4);
      const int kind = in.Number(f[2]);
      // Checked before the cast, so that no value outside the enumeration gets into a record. The
      // upper bound names the last enumerator and has to move when a kind is added after it.
      if (kind < 0 || kind > static_cast<int>(TAccessTableKind::Query)) in.Damaged("no table kind");
      catalogue.Tables.push_back({f[1], static_cast<TAccessTableKind>(kind), f[3], {}, {}});
    } else if (tag == "column") {
      in.Expect(f, 13);
      if (catalogue.Tables.empty()) in.Damaged("a column comes before its table");
      TAccessColumnRecord column;
      column.Name = f[1];
      column.JetType = in.Number(f[2]);
      column.Size = in.Number(f[3]);
      column.Precision = in.Number(f[4]);
      column.Scale = in.Number(f[5]);
      column.AutoNumber = in.Flag(f[6]);
      column.Required = in.Flag(f[7]);
      column.HasDefault = in.Flag(f[8]);
      column.DefaultValue = f[9];
      column.Description = f[10];
      column.ValidationRule = f[11];
      column.Expression = f[12];
      catalogue.Tables.back().Columns.push_back(std::move(column));
    } else if (tag == "index") {
      in.Expect(f, 4);
      if (catalogue.Tables.empty()) in.Damaged("an index comes before its table");
      const int kind = in.Number(f[2]);
      if (kind < 0 || kind > static_cast<int>(TAccessIndexKind::ForeignKey)) in.Damaged("no index kind");
      catalogue.Tables.back().Indexes.push_back({f[1], static_cast<TAccessIndexKind>(kind), in.Flag(f[3]), {}});
    } else if (tag == "key") {
      in.Expect(f, 3);
      // The index must belong to the last table: after table A with an index and then table B
      // without one, a key line raises and is not attached to A's index.
      if (catalogue.Tables.empty() || catalogue.Tables.back().Indexes.empty()) in.Damaged("a key comes before its index");
      catalogue.Tables.back().Indexes.back().Keys.push_back({f[1], in.Flag(f[2])});
    } else if (tag == "relation") {
      in.Expect(f, 8);
      catalogue.Relations.push_back({f[1], f[2], f[3], f[4], f[5], in.Number(f[6]), in.Number(f[7])});
    } else if (tag == "query") {
      in.Expect(f, 3);
      catalogue.Queries.push_back({f[1], in.Number(f[2]), {}});
    } else if (tag == "part") {
      in.Expect(f, 6);
      if (catalogue.Queries.empty()) in.Damaged("a query part comes before its query");
      catalogue.Queries.back().Rows.push_back({in.Number(f[1]), in.Number(f[2]), f[3], f[4], f[5]});
    } else {
      in.Damaged(WireQuoted(tag) + " is no record this program reads");
    }
  }
  // Reached when the text stops exactly between two lines; a cut inside a line is already caught
  // by Next.
  in.Damaged("it has no end");
}

// Rows are written as they are, without a width check; the parser refuses a row whose number of
// values differs from the number of columns.
std::string AccessSelectResultText(const TAccessSelectResult& result) {
  TWireWriter out(kWireSelectHeader);
  out.Tag("columns");
  for (const std::string& column : result.Columns) out.Field(column);
  out.EndLine();
  for (const std::vector<std::string>& row : result.Rows) {
    out.Tag("row");
    for (const std::string& value : row) out.Field(value);
    out.EndLine();
  }
  return out.Finish();
}

TAccessSelectResult AccessSelectResultFromText(std::string_view text) {
  TWireReader in(text);
  in.Header(kWireSelectHeader);
  TAccessSelectResult result;
  std::vector<std::string> f;
  bool started = false;
  while (in.Next(f)) {
    if (f[0] == "end") {
      in.Expect(f, 1);
      if (!started) in.Damaged("it has no columns line");
      in.End();
      return result;
    }
    if (f[0] == "columns") {
      if (started) in.Damaged("a second columns line");
      // Skips the tag. A line with the tag alone is valid and gives a result of no columns.
      result.Columns.assign(f.begin() + 1, f.end());
      started = true;
    } else if (f[0] == "row") {
      if (!started) in.Damaged("a row comes before the columns line");
      // One more than the columns because of the tag: with 3 columns a row line must have 4
      // fields.
      in.Expect(f, result.Columns.size() + 1);
      result.Rows.emplace_back(f.begin() + 1, f.end());
    } else {
      in.Damaged(WireQuoted(f[0]) + " is no record this program reads");
    }
  }
  in.Damaged("it has no end");
}

// Made without TWireWriter, since a refusal carries no format header: its "error" line stands
// where the header would. Escaping keeps a message of several lines within that one record.
std::string AccessRefusalText(std::string_view message) {
  std::string text = "error";
  WireField(text, message);
  return text + "\nend\n";
}

// Tests without raising: text that Next finds damaged counts as no refusal, as does a normal
// answer. The message is assigned only after the whole text has matched, so it is left untouched
// when the result is false.
bool AccessRefusal(std::string_view text, std::string& message) {
  TWireReader in(text);
  std::vector<std::string> fields, end;
  try {
    if (!in.Next(fields) || fields.size() != 2 || fields[0] != "error") return false;
    if (!in.Next(end) || end.size() != 1 || end[0] != "end" || in.Next(end)) return false;
  } catch (const EVELError&) {
    return false;
  }
  message = fields[1];
  return true;
}
