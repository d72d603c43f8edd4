// The InterBase and Firebird side of the catalogue import: the RDB$ system
// tables read directly. Names read from CHAR columns come back padded and
// are trimmed; names put into statements are quoted values, never text.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include "drivers/interbase/zInterBaseDriver.h"
#include "dbaccess/zSQLParser.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

// Joins the lines of the statements built below for triggers, procedures, packages and views.
// Source text read from the server is appended with whatever line ends it already has.
const char* const kLineBreak = "\r\n";

// Reads a column as text without the padding of CHAR columns, so that names can be compared and
// looked up in the model. Where a leading blank or line break carries meaning, as in view and
// package sources, the callers read the column with FieldAsStringByName instead.
std::string Field(TDBQuery& query, std::string_view name) {
  return TrimBlanksAndBreaks(query.FieldAsStringByName(name));
}

// A COMPUTED BY source as the server keeps it, "(expr)", without the one
// pair of parentheses the statement wrote around the expression (the type
// writes them again): "((a + 1) * 3)" is "(a + 1) * 3", "(a) + (b)" stays.
std::string ComputedExpression(std::string_view source) {
  const std::string text = TrimBlanksAndBreaks(source);
  // Without an outer pair there is nothing to take off, and the size test keeps front() and back()
  // away from an empty text.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
  // Counts open parentheses to learn whether the first one closes at the very end. In "(a) + (b)"
  // the depth is back at 0 at index 2, before the last character, so the two outer ones are no
  // pair and the text is returned whole. In "((a + 1) * 3)" it reaches 0 at the last character,
  // and both ends are cut.
  int depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Quoted parts are stepped over as a whole, so a parenthesis inside a literal, as in "(a ||
    // ')')", does not change the depth.
    if (const std::size_t skipped = SkipSQLQuoted(text, i); skipped != i) {
      i = skipped;
      continue;
    }
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0 && i + 1 < text.size()) return text;
    ++i;
  }
  // The cut text is trimmed again, so "( a + b )" gives "a + b".
  return TrimBlanksAndBreaks(std::string_view(text).substr(1, text.size() - 2));
}

// A column the result does not have counts as NULL too. RevEngProcedures relies on this: its
// SELECT * brings RDB$PACKAGE_NAME only from servers whose catalogue has that column.
bool FieldNull(TDBQuery& query, std::string_view name) {
  const TDBField* field = query.FieldByName(name);
  return field == nullptr || field->IsNull();
}

// NULL and a column that is not there both read as 0. That suits flags, where NULL means not set,
// but a caller for whom NULL and 0 differ has to ask FieldNull first, as ReadColumns does for
// RDB$IDENTITY_TYPE.
int64_t FieldInteger(TDBQuery& query, std::string_view name) {
  const TDBField* field = query.FieldByName(name);
  return field == nullptr || field->IsNull() ? 0 : field->Value.AsInteger();
}

// The catalogue keeps a default with its keyword, while the model takes the bare value: "DEFAULT
// 0" gives "0". A text that does not start with the word comes back trimmed, and an empty one,
// meaning no default, stays empty.
std::string WithoutDefaultWord(std::string_view source) {
  std::string text = TrimBlanksAndBreaks(source);
  // No blank is asked for after the word, because a literal may follow at once: "DEFAULT'x'" gives
  // "'x'".
  if (text.size() >= 7 && SameText(std::string_view(text).substr(0, 7), "DEFAULT"))
    text = TrimBlanksAndBreaks(std::string_view(text).substr(7));
  return text;
}

// The name the server gave a constraint written without one ("INTEG_12"):
// kept, it would collide with the server's own names in a new database.
bool IsServerConstraintName(std::string_view name) { return name.starts_with("INTEG_"); }

// Text blobs are a type of their own in the type list.
std::string ColumnTypeName(int type, int subType) {
  // The type name has to be tested along with the sub type, because sub type 1 means something
  // else elsewhere: on an integer type it marks a NUMERIC. The returned text is also compared and
  // looked up in the target's type list, so its spelling matters to the callers.
  const std::string name = InterBaseTypeName(type, subType);
  return name == "BLOB" && subType == 1 ? "BLOB SUB_TYPE TEXT" : name;
}

// Finds a column that ReadColumns has already added; a name read with padding is trimmed here. The
// answer is a null pointer when the table has no such column. The index, primary key and unique
// readers then pass the column over, while RevEngRelationships raises an error.
TVELAttribute* FindIBColumn(TVELEntity* entity, std::string_view name) {
  return dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(TrimBlanksAndBreaks(name)));
}

}  // namespace

// A name as a statement must write it: quoted unless it is a plain
// upper-case identifier, which the server keeps as written.
std::string InterBaseStatementName(const std::string& name) {
  // An empty name is not plain, which also keeps name[0] from being read in vain. The casts are
  // needed because isupper and isdigit are undefined for negative char values, which the bytes of
  // a non-ASCII name can be.
  const bool plain = !name.empty() && std::isupper(static_cast<unsigned char>(name[0])) &&
                     std::all_of(name.begin(), name.end(), [](char c) {
                       return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                              c == '_' || c == '$';
                     });
  if (plain) return name;
  std::string quoted = "\"";
  // A double quote inside the name is doubled, as a delimited identifier requires: a"b becomes
  // "a""b". A name with a blank or lower-case letters, such as Order Items, only gains the outer
  // quotes.
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}


// The copy starts where the source stands: the value is data the catalogue
// does not hold, and a generator made START WITH n stands at n.
void TInterBaseConnection::ReadGeneratorValue(TVELSequence& sequence, const std::string& name) {
  // Changes Seed, and for a negative value MinValue, only when the value was read and fits; on the
  // other paths the caller's start value of 0 stands. Errors are caught here because the caller's
  // own handler would delete the whole generator for the sake of its value.
  int64_t value = 0;
  try {
    // GEN_ID with a step of 0 returns the current value without moving the generator, so the
    // import leaves the source as it was. RDB$DATABASE has a single row, which gives a single
    // result. The generator is an identifier in this call, so its name is written by
    // InterBaseStatementName and not as a quoted value.
    const auto query =
        OpenCatalogue("SELECT GEN_ID(" + InterBaseStatementName(name) + ", 0) AS CURRENT_VALUE FROM RDB$DATABASE");
    if (query->Eof()) return;
    value = FieldInteger(*query, "CURRENT_VALUE");
  } catch (const std::exception& e) {
    Log(TVELMessageKind::Warning, &sequence,
        Fmt("The value of generator \"%s\" could not be read (%s); the copy starts at 0.", sequence.GetName(),
            e.what()));
    return;
  }
  // Tested before the cast to int32_t below, which would otherwise turn a large value into a
  // different number: 2147483647 still fits, 2147483648 is reported and not used.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    Log(TVELMessageKind::Warning, &sequence,
        Fmt("Generator \"%s\" stands at %lld, beyond the 32-bit start values the model holds; the copy starts at 0.",
            sequence.GetName(), static_cast<long long>(value)));
    return;
  }
  sequence.Seed = static_cast<int32_t>(value);
  // The caller has set the minimum to "0", and a start below the minimum would contradict it. A
  // generator that stands at -5 therefore gets "-5" as both its start and its minimum.
  if (value < 0) sequence.MinValue = std::to_string(value);
}

void TInterBaseConnection::RevEngSequences(TVELDataDictionary* model) {
  try {
    // A NULL system flag is accepted next to 0, since user objects can carry either.
    const auto query =
        OpenCatalogue("SELECT * FROM RDB$GENERATORS WHERE ((RDB$SYSTEM_FLAG = 0) OR (RDB$SYSTEM_FLAG IS NULL))");
    for (; !query->Eof(); query->Next()) {
      const std::string name = Field(*query, "RDB$GENERATOR_NAME");
      auto* sequence = model->AddObject<TVELSequence>(true);
      // The inner try covers one generator: if it fails, its half-filled object is deleted and the
      // loop goes on with the next row. The outer try catches errors of the query itself, which
      // end the import of generators.
      try {
        sequence->SetName(name);
        Log(TVELMessageKind::Info, sequence, Fmt("Adding generator \"%s\".", sequence->GetName()));
        DoObjectAdded(sequence);
        // These defaults have to be set before ReadGeneratorValue, which replaces the start and
        // the minimum when it can and otherwise leaves them as they are.
        sequence->Increment = 1;
        sequence->MinValue = "0";
        sequence->Seed = 0;
        // The description is asked for on Firebird targets other than firebird15. On the rest the
        // column is not touched, so the generator is imported without a comment.
        if (IsFirebird() && !SameText(DBID(), "firebird15")) sequence->Comment = Field(*query, "RDB$DESCRIPTION");
        ReadGeneratorValue(*sequence, name);
      } catch (const std::exception& e) {
        model->DeleteObject(sequence);
        LogImportError(Fmt("Error while retrieving generator \"%s\".", name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving generators.", e);
  }
}

void TInterBaseConnection::RevEngDomains(TVELDataDictionary* model) {
  // Stands outside the try, so an unsupported target raises to the caller and is not merely
  // logged.
  if (!IsFirebird() && !IsInterBase()) throw EVELError(Fmt("unsupported database dbid: \"%s\" found", DBID()));
  try {
    // RDB$FIELDS holds a row for each domain and also for each column declared with a plain type,
    // so the query returns more than the domains a user has made; the name test in the loop sorts
    // them out.
    const auto query = OpenCatalogue(
        "select RDB$FIELD_NAME as DomainName, RDB$FIELD_LENGTH as DomainLen, RDB$FIELD_SCALE as DomainScale, "
        "RDB$FIELD_TYPE as DomainType, RDB$FIELD_SUB_TYPE as SubType, RDB$DEFAULT_SOURCE as DefaultSource, "
        "RDB$COLLATION_ID as CollateId, RDB$CHARACTER_SET_ID as CharSetId, RDB$VALIDATION_SOURCE as "
        "CheckConstraint, RDB$DESCRIPTION as Description, RDB$FIELD_PRECISION, RDB$CHARACTER_LENGTH as CharLen, "
        "RDB$NULL_FLAG as DomainNullFlag from RDB$FIELDS f");
    for (; !query->Eof(); query->Next()) {
      const std::string name = Field(*query, "DomainName");
      // The row the server makes for a column of a plain type has a name of its own making, such
      // as RDB$12. Passing such names over here is also why ReadColumns finds no domain for these
      // columns and takes their properties from the joined row.
      if (IsInterBaseSystemName(name)) continue;
      auto* domain = model->AddObject<TVELDomain>(true);
      try {
        domain->SetName(name);
        Log(TVELMessageKind::Info, domain, Fmt("Adding domain \"%s\".", domain->GetName()));
        DoObjectAdded(domain);
        const std::string type = ColumnTypeName(static_cast<int>(FieldInteger(*query, "DomainType")),
                                                   static_cast<int>(FieldInteger(*query, "SubType")));
        // The three values are reshaped for SetDataType, whose length is the number of digits for
        // exact numerics and whose precision is then the scale. NUMERIC(15,2) is stored with
        // precision 15 and scale -2, and is passed on as length "15" and precision 2.
        std::string length = std::to_string(FieldInteger(*query, "DomainLen"));
        int32_t precision = static_cast<int32_t>(FieldInteger(*query, "RDB$FIELD_PRECISION"));
        if (type == "NUMERIC" || type == "DECIMAL") {
          length = std::to_string(precision);
          // The catalogue stores a scale as a negative power of ten, hence the absolute value.
          precision = static_cast<int32_t>(std::llabs(FieldInteger(*query, "DomainScale")));
        } else if (type == "VARCHAR" || type == "CHAR") {
          // The length in characters replaces the one in bytes: a VARCHAR(20) in UTF8 has a
          // DomainLen of 80 and a CharLen of 20.
          length = std::to_string(FieldInteger(*query, "CharLen"));
        }
        SetDataType(domain, type, length, precision, "", false, 0, 0);
        // Collation 0 is the character set's own default, which a script
        // that named none made too.
        if (!FieldNull(*query, "CollateId") && !FieldNull(*query, "CharSetId") && FieldInteger(*query, "CollateId") != 0) {
          // Collation ids are numbered within a character set, so the same id occurs under several
          // sets and the lookup needs both values.
          const auto collation = OpenCatalogue(Fmt("select * from rdb$collations where rdb$collation_id = %d and "
                                             "rdb$character_set_id = %d",
                                             FieldInteger(*query, "CollateId"), FieldInteger(*query, "CharSetId")));
          if (!collation->Eof()) {
            const std::string text = Field(*collation, "RDB$COLLATION_NAME");
            if (!text.empty()) domain->Collate = text;
          }
        }
        const auto charset = OpenCatalogue(Fmt("select * from rdb$character_sets where rdb$character_set_id = %d",
                                         FieldInteger(*query, "CharSetId")));
        if (!charset->Eof()) domain->DataType->CharacterSet = Field(*charset, "RDB$CHARACTER_SET_NAME");
        domain->SetDefaultValue(WithoutDefaultWord(query->FieldAsStringByName("DefaultSource")));
        domain->SetCheckConstraint(InterBaseCheckText(query->FieldAsStringByName("CheckConstraint")));
        domain->Comment = Field(*query, "Description");
        // The domain refuses NULL itself; its columns refuse it through the
        // domain, not by a NOT NULL of their own.
        if (FieldInteger(*query, "DomainNullFlag") == 1) domain->ExtraProps.SetValue("ep_notnull", "1");
      } catch (const std::exception& e) {
        // The domain stays in the model with what was read before the error, and the loop goes on
        // with the next row.
        LogImportError(Fmt("Error while retrieving domain \"%s\".", name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving domains.", e);
  }
}

void TInterBaseConnection::RevEngTables(TVELDataDictionary* model) {
  RevEngNamedTables(model, [this](TVELEntity* entity, const std::string& name) {
    // The columns have to come first. Indexes, primary key and unique constraints find their
    // columns by name among those of the table, and pass over without a message the ones that are
    // not there.
    ReadColumns(entity);
    ReadIndexes(entity);
    ReadPrimaryKey(entity);
    if (ImportOptionOn("RevEngCheckConstraints")) ReadCheckConstraints(entity);
    if (ImportOptionOn("RevEngUniqueConstraints")) ReadUniqueConstraints(entity);
    try {
      const auto comment =
          OpenCatalogue("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = " + QuoteValue(name));
      if (!comment->Eof()) entity->Comment = comment->FieldAsString(comment->Fields()[0].get());
    } catch (const std::exception&) {
      // A table without its comment is still the table.
    }
    // Has a try of its own, apart from the one for the comment, so that a server without
    // RDB$RELATION_TYPE still gives the table its comment.
    try {
      // A global temporary table keeps its rows to the end of the session
      // (4) or of the transaction (5).
      const auto kind =
          OpenCatalogue("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = " + QuoteValue(name));
      // No row gives an empty text, which matches neither 4 nor 5, and the table is treated as an
      // ordinary one.
      const std::string type = kind->Eof() ? std::string() : TrimBlanksAndBreaks(kind->FieldAsString(kind->Fields()[0].get()));
      if (type == "4" || type == "5") {
        entity->ExtraProps.SetValue("ep_temporary", "GLOBAL TEMPORARY");
        entity->ExtraProps.SetValue("ep_oncommit", type == "4" ? "PRESERVE ROWS" : "DELETE ROWS");
      }
    } catch (const std::exception&) {
      // A server whose catalogue has no relation types has no such tables.
    }
  });
}

bool TInterBaseConnection::HasIdentityColumns() {
  // A negative identityColumns_ means the question has not been asked yet; 0 and 1 are the kept
  // answers. ReadColumns asks twice while building one statement, and the kept answer makes both
  // parts agree and saves a query for each further table.
  if (identityColumns_ < 0) {
    // Set to "no" before the query, so that a failure also counts as an answer and is not tried
    // again for the next table.
    identityColumns_ = 0;
    try {
      // The system tables describe themselves: the query looks for the column RDB$IDENTITY_TYPE in
      // the catalogue's own entry for RDB$RELATION_FIELDS, which costs no failing statement on a
      // server without it.
      const auto query = OpenCatalogue(
          "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'RDB$RELATION_FIELDS' "
          "AND RDB$FIELD_NAME = 'RDB$IDENTITY_TYPE'");
      identityColumns_ = query->Eof() ? 0 : 1;
    } catch (const std::exception&) {
      // An older server: no identity columns.
    }
  }
  return identityColumns_ == 1;
}

// One query brings each column with its type row, character set and collation, and each result row
// becomes an attribute, in the table's column order. The domains must be in the model before this
// runs: a column whose domain is not found there is treated as one of a plain type.
void TInterBaseConnection::ReadColumns(TVELEntity* entity) {
  // An array column keeps its bounds as the type's array options, which the
  // type writes after its name where the target's list says so; elsewhere
  // the log names the bounds it loses.
  auto readArray = [&](TVELAttribute& column, const std::string& fieldSource) {
    // Collects one "lower:upper" pair for each dimension, in order: a column declared [1:4, 0:9]
    // gives "1:4, 0:9". The brackets are added where the text is used.
    std::string bounds;
    try {
      const auto query = OpenCatalogue(
          "SELECT RDB$LOWER_BOUND, RDB$UPPER_BOUND FROM RDB$FIELD_DIMENSIONS WHERE RDB$FIELD_NAME = " +
          QuoteValue(fieldSource) + " ORDER BY RDB$DIMENSION");
      for (; !query->Eof(); query->Next())
        bounds += (bounds.empty() ? "" : ", ") + std::to_string(FieldInteger(*query, "RDB$LOWER_BOUND")) + ":" +
                  std::to_string(FieldInteger(*query, "RDB$UPPER_BOUND"));
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving the bounds of array column \"%s.%s\".", entity->GetName(),
                         column.GetName()),
                     e);
      return;
    }
    // The type list can be missing, and then the bounds cannot be kept either, so that case ends
    // in the warning below like a type without array options.
    const TSLDatatypes* types = column.DataType->GetDataTypes();
    if (types != nullptr && (types->GetCapabilities(column.DataType->DataType) & tcArrayOptions) != 0) {
      column.DataType->SetArrayOptions("[" + bounds + "]");
      return;
    }
    Log(TVELMessageKind::Warning, &column,
        Fmt("Column \"%s.%s\" is an array (%s[%s]); the target writes no array of that type, so it comes in as a "
            "single %s.",
            entity->GetName(), column.GetName(), column.DataType->DataType, bounds, column.DataType->DataType));
  };
  try {
    // The identity columns are replaced by NULLs under the same names on servers that lack them,
    // so the loop can read one set of columns everywhere. The left joins keep a column that has no
    // character set, collation or generator. The collation is matched by the column's own id
    // together with the character set, as collation ids repeat between sets.
    const auto query = OpenCatalogue(
        "select f.rdb$field_name, f.rdb$field_source, f.rdb$null_flag, f.rdb$default_source, fs.rdb$field_type, "
        "fs.rdb$field_length, fs.rdb$field_scale, fs.rdb$field_sub_type, cr.rdb$character_set_name, "
        "co.rdb$collation_name, fs.rdb$computed_source, fs.rdb$character_length, fs.rdb$field_precision, "
        "f.rdb$description, fs.rdb$default_source as domain_default, fs.rdb$null_flag as domain_null_flag, "
        "fs.rdb$dimensions, fs.rdb$segment_length, cr.rdb$bytes_per_character" +
        std::string(HasIdentityColumns() ? ", f.rdb$identity_type, g.rdb$initial_value as identity_start "
                                           : ", null as rdb$identity_type, null as identity_start ") +
        " from rdb$relation_fields f left join rdb$fields fs on fs.rdb$field_name = f.rdb$field_source "
        "left join rdb$character_sets cr on fs.rdb$character_set_id = cr.rdb$character_set_id "
        "left join rdb$collations co on ((f.rdb$collation_id = co.rdb$collation_id) and "
        "(fs.rdb$character_set_id = co.rdb$character_set_id)) " +
        std::string(HasIdentityColumns() ? "left join rdb$generators g on g.rdb$generator_name = f.rdb$generator_name "
                                         : "") +
        "where f.rdb$relation_name = " +
        QuoteValue(entity->GetName()) + " order by f.rdb$field_position");
    for (; !query->Eof(); query->Next()) {
      auto* attribute = entity->AddChild<TVELAttribute>(true);
      try {
        attribute->SetName(Field(*query, "RDB$FIELD_NAME"));
        Log(TVELMessageKind::Info, attribute, Fmt("Adding column \"%s.%s\".", entity->GetName(), attribute->GetName()));
        const std::string type = ColumnTypeName(static_cast<int>(FieldInteger(*query, "RDB$FIELD_TYPE")),
                                                   static_cast<int>(FieldInteger(*query, "RDB$FIELD_SUB_TYPE")));
        // Stays null when the source is one of the server's implicit domains, which RevEngDomains
        // leaves out. Several steps below depend on this: with a domain, the null flag and segment
        // size of the type row are left to the domain.
        TVELDomain* domain = nullptr;
        if (TVELDataDictionary* owner = dynamic_cast<TVELDataDictionary*>(entity->Owner))
          domain = owner->FindDomain(Field(*query, "RDB$FIELD_SOURCE"));
        std::string length;
        int32_t precision = 0;
        if (type == "NUMERIC" || type == "DECIMAL") {
          // Follows the same convention as in RevEngDomains: the digits go in as the length, and
          // the scale, stored negative, as the precision.
          length = std::to_string(FieldInteger(*query, "RDB$FIELD_PRECISION"));
          precision = static_cast<int32_t>(std::llabs(FieldInteger(*query, "RDB$FIELD_SCALE")));
        } else {
          // A UTF8 column holds four bytes a character: the length the
          // user wrote is the one in characters. The server's own domains
          // (RDB$EDIT_STRING, ...) record none: their length in bytes is in
          // characters of their character set.
          const int64_t bytes = FieldInteger(*query, "RDB$FIELD_LENGTH");
          length = std::to_string(bytes);
          // For text the length in bytes is replaced by the one in characters. If the catalogue
          // has none, it is worked out: 80 bytes at 4 bytes a character give 20. An unknown number
          // of bytes reads as 0 and is raised to 1, which avoids a division by zero.
          if (type == "VARCHAR" || type == "CHAR")
            length = std::to_string(FieldNull(*query, "RDB$CHARACTER_LENGTH")
                                        ? bytes / std::max<int64_t>(1, FieldInteger(*query, "RDB$BYTES_PER_CHARACTER"))
                                        : FieldInteger(*query, "RDB$CHARACTER_LENGTH"));
          precision = static_cast<int32_t>(FieldInteger(*query, "RDB$FIELD_PRECISION"));
        }
        SetDataType(attribute, type, length, precision, "", false, 0, 0);
        // RDB$FIELD_LENGTH is filled for types that take no length too; an INTEGER has 4 there,
        // which must not end up as INTEGER(4). Where the target's list knows the type and gives it
        // no length, the length is set to "0". A type the list does not know keeps the length it
        // was read with.
        if (TVELDataDictionary* owner = dynamic_cast<TVELDataDictionary*>(entity->Owner);
            owner != nullptr && owner->DataTypes != nullptr && owner->DataTypes->IndexOfListName(type) >= 0 &&
            (owner->DataTypes->GetCapabilities(type) & tcLength) == 0)
          attribute->DataType->SetLength("0");
        // The domain is applied before the column's own collation, character set, not-null flag
        // and default are set below, so that the values read for the column are the ones that
        // last.
        if (domain != nullptr) {
          attribute->SetDomainID(domain->ID);
          attribute->ApplyDomain();
        }
        // A column of a domain may name a collation of its own, which wins.
        // The domain writes its own collation: the column names one only
        // where it has its own.
        attribute->Collate = Field(*query, "RDB$COLLATION_NAME");
        attribute->DataType->CharacterSet = Field(*query, "RDB$CHARACTER_SET_NAME");
        // The domain's null flag counts only when the domain is not in the model. For an imported
        // domain that refuses NULL, the column's own flag alone decides, and the script does not
        // repeat a NOT NULL the domain already carries.
        attribute->SetNotNull(FieldInteger(*query, "RDB$NULL_FLAG") == 1 ||
                              (domain == nullptr && FieldInteger(*query, "DOMAIN_NULL_FLAG") == 1));
        // Comes after SetDataType, because readArray looks up what the target allows for the
        // element type that was set there.
        if (FieldInteger(*query, "RDB$DIMENSIONS") > 0) readArray(*attribute, Field(*query, "RDB$FIELD_SOURCE"));
        // A BLOB's segment size where it is not the server's own.
        if (const int64_t segment = FieldInteger(*query, "RDB$SEGMENT_LENGTH");
            domain == nullptr && (type == "BLOB" || type == "BLOB SUB_TYPE TEXT") && segment > 0 && segment != 80)
          attribute->DataType->SetSegmentSize(std::to_string(segment));
        attribute->SetDefaultValue(WithoutDefaultWord(query->FieldAsStringByName("RDB$DEFAULT_SOURCE")));
        const std::string computed = query->FieldAsStringByName("RDB$COMPUTED_SOURCE");
        // A blank source means an ordinary column, so the test is made on the trimmed text, not on
        // whether the field is NULL.
        if (!TrimView(computed).empty()) {
          // The server keeps a type for every computed column, the one its
          // statement declared or the one it worked out: written before
          // COMPUTED BY, it gives the column the same type again.
          const std::string declared = attribute->GetScriptDataType();
          // Replaces the column's type, so the declared type had to be taken just before.
          // ComputedExpression removes the outer parentheses, because the COMPUTED BY type writes
          // its own pair.
          SetDataType(attribute, "COMPUTED BY", "0", 0, "", false, 0, 0);
          attribute->DataType->SetDTOptions(declared);
          attribute->DataType->Expression = ComputedExpression(computed);
          attribute->Collate.clear();
        }
        // An identity column (GENERATED BY DEFAULT AS IDENTITY) numbers its
        // rows itself, from its generator's start.
        if (!FieldNull(*query, "RDB$IDENTITY_TYPE")) {
          attribute->DataType->SetAutoNumber(true);
          attribute->DataType->SetSeed(static_cast<int32_t>(FieldInteger(*query, "IDENTITY_START")));
        }
        attribute->Comment = Field(*query, "RDB$DESCRIPTION");
      } catch (const std::exception& e) {
        // A column that fails stays in the table with what was read before the error, and the next
        // row is still read.
        LogImportError(Fmt("Error while retrieving column \"%s.%s\".", entity->GetName(), attribute->GetName()), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving columns for table \"%s\".", entity->GetName()), e);
  }
}

void TInterBaseConnection::ReadIndexes(TVELEntity* entity) {
  try {
    // Indexes that back a primary key, unique or foreign key constraint are left out, as they come
    // in with the constraint. The inner IS NOT NULL is essential: CHECK and NOT NULL constraints
    // have no index name, and a single NULL in the list would keep NOT IN from being true for any
    // index, so none would be found.
    const auto query = OpenCatalogue(
        "SELECT RDB$INDEX_NAME, RDB$UNIQUE_FLAG, RDB$INDEX_TYPE FROM RDB$INDICES WHERE RDB$RELATION_NAME = " +
        QuoteValue(entity->GetName()) +
        " AND RDB$INDEX_NAME NOT IN (SELECT RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$INDEX_NAME "
        "IS NOT NULL) ORDER BY RDB$INDEX_NAME");
    for (; !query->Eof(); query->Next()) {
      const std::string name = Field(*query, "RDB$INDEX_NAME");
      if (IsInterBaseSystemName(name)) continue;
      auto* index = entity->AddChild<TVELIndex>(true);
      try {
        index->SetNameTemplate(name);
        Log(TVELMessageKind::Info, index, Fmt("Adding index \"%s.%s\".", entity->GetName(), name));
        index->IndexType = FieldInteger(*query, "RDB$UNIQUE_FLAG") == 1 ? "UNIQUE" : "";
        // A NULL or 0 index type is ascending, which is written as no option at all; 1 is
        // descending.
        index->IndexSortOption = FieldInteger(*query, "RDB$INDEX_TYPE") >= 1 ? "DESCENDING" : "";
        // The segments are read by position because the order of the columns is part of the index:
        // one on (A, B) does not serve the same searches as one on (B, A).
        const auto segments = OpenCatalogue("select RDB$FIELD_NAME from rdb$index_segments where RDB$INDEX_NAME = " +
                                      QuoteValue(name) + " order by RDB$FIELD_POSITION");
        for (; !segments->Eof(); segments->Next())
          if (TVELAttribute* column = FindIBColumn(entity, segments->FieldAsStringByName("RDB$FIELD_NAME")))
            index->AddColumn(column, {});
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving index \"%s.%s\".", entity->GetName(), name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving indexes for table \"%s\".", entity->GetName()), e);
  }
}

void TInterBaseConnection::ReadPrimaryKey(TVELEntity* entity) {
  // Cleared first, so a table without a key, or with a key that carries only the server's own
  // name, is left without a constraint name.
  entity->PKConstraint->SetNameTemplate("");
  try {
    const auto query = OpenCatalogue("SELECT RDB$CONSTRAINT_NAME, RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                               "RDB$RELATION_NAME = " +
                               QuoteValue(entity->GetName()) + " AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'");
    for (; !query->Eof(); query->Next()) {
      const std::string name = Field(*query, "RDB$CONSTRAINT_NAME");
      // The server's own names ("INTEG_12") stand for a key written without one.
      if (!name.starts_with("INTEG_")) entity->PKConstraint->SetNameTemplate(name);
      Log(TVELMessageKind::Info, entity, Fmt("Adding primary key constraint \"%s.%s\".", entity->GetName(), name));
      // The catalogue does not list a key's columns with the constraint. They are reached through
      // the index that backs it, whose segments give them in key order.
      const auto segments = OpenCatalogue("SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = " +
                                    QuoteValue(Field(*query, "RDB$INDEX_NAME")) + " ORDER BY RDB$FIELD_POSITION");
      for (; !segments->Eof(); segments->Next())
        if (TVELAttribute* column = FindIBColumn(entity, segments->FieldAsStringByName("RDB$FIELD_NAME")))
          entity->PKConstraint->GetAttributeIDs().AddAttribute(*column);
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving primary key for table \"%s\".", entity->GetName()), e);
  }
}

void TInterBaseConnection::ReadCheckConstraints(TVELEntity* entity) {
  // The server implements a CHECK constraint by triggers, one for insert and one for update, both
  // with the same source. Taking only trigger type 1, before insert, gives one row for each
  // constraint instead of two.
  const auto query = OpenCatalogue(
      "select A.RDB$CONSTRAINT_NAME, C.RDB$TRIGGER_SOURCE from RDB$RELATION_CONSTRAINTS A, RDB$CHECK_CONSTRAINTS "
      "B, RDB$TRIGGERS C where (A.RDB$CONSTRAINT_TYPE = 'CHECK') and (A.RDB$CONSTRAINT_NAME = "
      "B.RDB$CONSTRAINT_NAME) and (B.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME) and (C.RDB$TRIGGER_TYPE = 1) and "
      "(A.RDB$RELATION_NAME = " +
      QuoteValue(entity->GetName()) + ")");
  for (; !query->Eof(); query->Next()) {
    auto* check = entity->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
    const std::string name = Field(*query, "RDB$CONSTRAINT_NAME");
    if (!IsServerConstraintName(name)) check->SetNameTemplate(name);
    check->Value = InterBaseCheckText(query->FieldAsStringByName("RDB$TRIGGER_SOURCE"));
  }
}

void TInterBaseConnection::ReadUniqueConstraints(TVELEntity* entity) {
  try {
    // Returns one row for each column of each constraint. The sort by constraint name keeps the
    // rows of one constraint together, which the grouping in the loop depends on.
    const auto query = OpenCatalogue(
        "SELECT RC.RDB$CONSTRAINT_NAME, S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS RC INNER JOIN "
        "RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME WHERE RC.RDB$CONSTRAINT_TYPE = 'UNIQUE' AND "
        "RC.RDB$RELATION_NAME = " +
        QuoteValue(entity->GetName()) + " ORDER BY RC.RDB$CONSTRAINT_NAME, S.RDB$FIELD_POSITION");
    TVELConstraint* unique = nullptr;
    std::string current;
    for (; !query->Eof(); query->Next()) {
      const std::string name = Field(*query, "RDB$CONSTRAINT_NAME");
      // A change of name starts a new constraint. The rows (UQ_A, X), (UQ_A, Y), (UQ_B, Z) give
      // one constraint on X and Y and a second on Z. The comparison uses the name as read, so two
      // unnamed constraints, INTEG_3 and INTEG_4, stay apart although neither passes its name on
      // to the model.
      if (unique == nullptr || name != current) {
        current = name;
        unique = entity->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
        if (!IsServerConstraintName(name)) unique->SetNameTemplate(name);
      }
      if (TVELAttribute* column = FindIBColumn(entity, query->FieldAsStringByName("RDB$FIELD_NAME")))
        unique->GetAttributeIDs().AddAttribute(*column);
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving unique table constraints for table \"%s\".", entity->GetName()), e);
  }
}

void TInterBaseConnection::KeepExceptions(TVELDataDictionary* model) {
  try {
    // Each exception with the procedures and triggers that raise it (an
    // exception is dependency object type 7), and the statement that makes
    // it, so the user can make it before them.
    std::map<std::string, std::set<std::string>> raisers;
    {
      // The block around this query ends it before the next one is opened.
      const auto users = OpenCatalogue(
          "SELECT RDB$DEPENDED_ON_NAME, RDB$DEPENDENT_NAME FROM RDB$DEPENDENCIES WHERE RDB$DEPENDED_ON_TYPE = 7");
      // A set, because the catalogue can hold several dependency rows for the same pair; each
      // raiser is then named once in the log, in sorted order.
      for (; !users->Eof(); users->Next())
        raisers[Field(*users, "RDB$DEPENDED_ON_NAME")].insert(Field(*users, "RDB$DEPENDENT_NAME"));
    }
    const auto query = OpenCatalogue(
        "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS "
        "NULL ORDER BY RDB$EXCEPTION_NAME");
    for (; !query->Eof(); query->Next()) {
      const std::string name = Field(*query, "RDB$EXCEPTION_NAME");
      std::string users;
      // Builds a list such as "P1", "P2" with the names in quotes. An exception that nobody raises
      // has no entry in the map, gives an empty list, and is reported as such below.
      for (const std::string& user : raisers[name]) users += (users.empty() ? "\"" : ", \"") + user + "\"";
      // The model has no exceptions: a routine whose code is the statement
      // that makes one keeps it, and the create script, which orders
      // routines by the names their code holds, makes it before its raisers.
      auto* routine = model->AddObject<TVELProcedure>(true);
      routine->SetName(name);
      DoObjectAdded(routine);
      routine->Code = Fmt("CREATE EXCEPTION %s %Q", InterBaseStatementName(name), query->FieldAsStringByName("RDB$MESSAGE"));
      Log(TVELMessageKind::Info, routine,
          Fmt("Exception \"%s\" is kept as a routine whose code makes it; %s.", name,
              users.empty() ? std::string("nothing here raises it") : users + " raise it"));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving exceptions.", e);
  }
}

void TInterBaseConnection::RevEngTriggers(TVELDataDictionary* model) {
  try {
    // The triggers behind CHECK constraints are left out, because the constraint itself is
    // imported by ReadCheckConstraints and would make them again.
    const auto query = OpenCatalogue(
        "SELECT * FROM RDB$TRIGGERS WHERE ((RDB$SYSTEM_FLAG = 0) or (RDB$SYSTEM_FLAG is NULL)) and "
        "(RDB$TRIGGER_NAME not in (SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS))");
    for (; !query->Eof(); query->Next()) {
      // Triggers belong to a table in the model, so the tables have to be imported first. A
      // trigger whose table is not there is passed over without a message.
      TVELEntity* entity = model->FindEntity(Field(*query, "RDB$RELATION_NAME"));
      if (entity == nullptr) continue;
      auto* trigger = entity->AddChild<TVELTrigger>(true);
      try {
        trigger->SetName(Field(*query, "RDB$TRIGGER_NAME"));
        Log(TVELMessageKind::Info, trigger, Fmt("Adding trigger \"%s.%s\".", entity->GetName(), trigger->GetName()));
        // Written as a script would make it again: a name of lower-case
        // letters quoted, an inactive trigger and a position other than the
        // first said, as the server keeps them.
        const bool inactive = !FieldNull(*query, "RDB$TRIGGER_INACTIVE") && FieldInteger(*query, "RDB$TRIGGER_INACTIVE") != 0;
        const int64_t position = FieldNull(*query, "RDB$TRIGGER_SEQUENCE") ? 0 : FieldInteger(*query, "RDB$TRIGGER_SEQUENCE");
        // Builds the whole statement. An inactive trigger of type 1 at position 3 reads: CREATE
        // TRIGGER with both names, then INACTIVE BEFORE INSERT POSITION 3, then the source. No AS
        // is added, unlike for procedures and views, since the source the server keeps for a
        // trigger begins with it.
        trigger->Code = "CREATE TRIGGER " + InterBaseStatementName(trigger->GetName()) + " FOR " +
                        InterBaseStatementName(entity->GetName()) + kLineBreak + (inactive ? "INACTIVE " : "") +
                        InterBaseTriggerTiming(static_cast<int>(FieldInteger(*query, "RDB$TRIGGER_TYPE"))) +
                        (position != 0 ? " POSITION " + std::to_string(position) : std::string()) + kLineBreak +
                        Field(*query, "RDB$TRIGGER_SOURCE");
        trigger->Comment = Field(*query, "RDB$DESCRIPTION");
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving trigger \"%s.%s\".", entity->GetName(), trigger->GetName()), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving triggers.", e);
  }
}

std::string TInterBaseConnection::GetProcedureHeader(const std::string& procedure) {
  // Sorted by parameter type and then number, so inputs and outputs each come in the order in
  // which they were declared, which callers of the procedure depend on.
  const auto query = OpenCatalogue(
      "select pp.rdb$parameter_type, pp.rdb$parameter_name, fs.rdb$field_length, fs.rdb$field_precision, "
      "fs.rdb$field_scale, fs.rdb$character_length, fs.rdb$field_type as field_type, fs.rdb$field_sub_type as "
      "field_sub_type, fs.rdb$field_name as field_name from rdb$procedure_parameters pp left join rdb$fields fs on "
      "fs.rdb$field_name = pp.rdb$field_source where pp.rdb$procedure_name = " +
      QuoteValue(procedure) + " order by pp.rdb$parameter_type, pp.rdb$parameter_number");
  std::string inputs, outputs;
  // Whether a type takes a length is the target's word.
  TSLDatatypes types;
  // If the target's type list cannot be loaded, the test below is skipped and the lengths stay as
  // read.
  const bool typesKnown = types.LoadForTarget(DBID());
  for (; !query->Eof(); query->Next()) {
    const std::string fieldName = Field(*query, "field_name");
    std::string type, length;
    int64_t scale = 0;
    // A parameter of a plain type has an implicit domain whose name starts with RDB$, and its type
    // has to be spelled out from the catalogue. With any other name the parameter was declared
    // with a domain, and the domain's name is its type.
    if (SameText(std::string_view(fieldName).substr(0, std::min<std::size_t>(4, fieldName.size())), "RDB$")) {
      type = ColumnTypeName(static_cast<int>(FieldInteger(*query, "field_type")),
                               static_cast<int>(FieldInteger(*query, "field_sub_type")));
      if (type == "NUMERIC" || type == "DECIMAL") {
        length = std::to_string(FieldInteger(*query, "rdb$field_precision"));
        scale = std::llabs(FieldInteger(*query, "rdb$field_scale"));
      } else if (type == "VARCHAR" || type == "CHAR") {
        length = std::to_string(FieldInteger(*query, "rdb$character_length"));
      } else {
        length = std::to_string(FieldInteger(*query, "rdb$field_length"));
      }
      // As in ReadColumns, a length the type cannot take is set to "0", which leaves out the
      // parentheses below.
      if (typesKnown && types.IndexOfListName(type) >= 0 && (types.GetCapabilities(type) & tcLength) == 0)
        length = "0";
    } else {
      // The length stays empty, so the domain's name is written without parentheses; the length is
      // part of the domain.
      type = fieldName;
    }
    std::string item = Field(*query, "rdb$parameter_name") + " " + TrimBlanksAndBreaks(type);
    // Both endings close with a comma and a blank, so the last two characters can be cut off later
    // whichever was used. A VARCHAR parameter B of 20 characters gives "B VARCHAR(20), ", and an
    // INTEGER parameter A gives "A INTEGER , ".
    if (!length.empty() && length != "0")
      item += "(" + length + (scale > 0 ? "," + std::to_string(scale) : std::string()) + "), ";
    else
      item += " , ";
    (FieldInteger(*query, "rdb$parameter_type") == 0 ? inputs : outputs) += item;
  }
  std::string header;
  // Each list is written only when it has entries, since empty parentheses are not valid here. The
  // cut removes the separator after the last parameter.
  if (!inputs.empty()) header += "(" + inputs.substr(0, inputs.size() - 2) + ")" + kLineBreak;
  if (!outputs.empty()) header += "RETURNS (" + outputs.substr(0, outputs.size() - 2) + ")" + kLineBreak;
  return header + kLineBreak;
}

void TInterBaseConnection::RevEngProcedures(TVELDataDictionary* model) {
  // Exceptions are added ahead of the procedures that may raise them. KeepExceptions logs its own
  // errors, so a failure there does not stop the import of procedures.
  KeepExceptions(model);
  try {
    // All columns are asked for instead of a list of names, because RDB$PACKAGE_NAME does not
    // exist on servers without packages and naming it would make the statement fail there.
    const auto query = OpenCatalogue("SELECT * FROM RDB$PROCEDURES");
    for (; !query->Eof(); query->Next()) {
      // A package's procedures are its own: its code makes them (KeepPackages).
      if (!FieldNull(*query, "RDB$PACKAGE_NAME")) continue;
      auto* procedure = model->AddObject<TVELProcedure>(true);
      try {
        procedure->SetName(Field(*query, "RDB$PROCEDURE_NAME"));
        Log(TVELMessageKind::Info, procedure, Fmt("Adding procedure \"%s\".", procedure->GetName()));
        DoObjectAdded(procedure);
        // When both parameter counts are NULL the header query is saved. Counts of 0 still go
        // through GetProcedureHeader, which then finds no rows and returns just a line break.
        const std::string header = FieldNull(*query, "RDB$PROCEDURE_INPUTS") && FieldNull(*query, "RDB$PROCEDURE_OUTPUTS")
                                       ? std::string()
                                       : GetProcedureHeader(procedure->GetName());
        // The name goes in as the placeholder %procname% and not as the text read, so the code
        // does not repeat the procedure's name. The server keeps the source from after AS, so that
        // word has to be put back before it.
        procedure->Code = "CREATE PROCEDURE %procname%" + std::string(kLineBreak) + header + "AS" + kLineBreak +
                          query->FieldAsStringByName("RDB$PROCEDURE_SOURCE");
        procedure->Comment = query->FieldAsStringByName("RDB$DESCRIPTION");
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving procedure \"%s\".", procedure->GetName()), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving procedures.", e);
  }
  KeepPackages(model);
}

void TInterBaseConnection::KeepPackages(TVELDataDictionary* model) {
  // Declared outside the try so that only opening the query is guarded this way: a failure there
  // is taken to mean that the server has no packages.
  std::unique_ptr<TDBQuery> query;
  try {
    query = OpenCatalogue(
        "SELECT RDB$PACKAGE_NAME, RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE, RDB$DESCRIPTION FROM "
        "RDB$PACKAGES WHERE coalesce(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$PACKAGE_NAME");
  } catch (const std::exception&) {
    return;  // a server before packages
  }
  // The server keeps each source from after its AS; a source that starts at
  // once with its first word was written on the AS's line.
  const auto made = [](std::string_view words, const std::string& name, const std::string& source) {
    // Without a blank, AS and the first word would run together: the source "BEGIN" has to give
    // "AS BEGIN". A source that starts with a line break is appended directly and keeps the layout
    // it was written in.
    const bool separated = !source.empty() && std::isspace(static_cast<unsigned char>(source.front()));
    return std::string(words) + InterBaseStatementName(name) + kLineBreak + "AS" + (separated ? "" : " ") + source;
  };
  for (; !query->Eof(); query->Next()) {
    const std::string name = Field(*query, "RDB$PACKAGE_NAME");
    try {
      // The model has no packages: a routine whose code makes the package
      // and then its body keeps both.
      auto* routine = model->AddObject<TVELProcedure>(true);
      routine->SetName(name);
      DoObjectAdded(routine);
      routine->Code = made("CREATE PACKAGE ", name, query->FieldAsStringByName("RDB$PACKAGE_HEADER_SOURCE"));
      // The body is a second statement and must follow the package it belongs to, with the
      // statement end between them. A package that has only a header has a NULL body, and the code
      // stops after the first statement.
      if (!FieldNull(*query, "RDB$PACKAGE_BODY_SOURCE"))
        routine->Code += RoutineStatementEnd(Settings) + kLineBreak +
                         made("CREATE PACKAGE BODY ", name, query->FieldAsStringByName("RDB$PACKAGE_BODY_SOURCE"));
      routine->Comment = query->FieldAsStringByName("RDB$DESCRIPTION");
      Log(TVELMessageKind::Info, routine, Fmt("Package \"%s\" is kept as a routine whose code makes it.", name));
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving package \"%s\".", name), e);
    }
  }
}

void TInterBaseConnection::RevEngViews(TVELDataDictionary* model) {
  try {
    // Views share RDB$RELATIONS with tables; the view source is what tells them apart, as it is
    // NULL for a table.
    const auto query = OpenCatalogue("select r.rdb$relation_name, r.rdb$view_source, r.rdb$description from rdb$relations r "
                               "where not (rdb$view_source is null)");
    for (; !query->Eof(); query->Next()) {
      auto* view = model->AddObject<TVELView>(true);
      try {
        view->SetName(Field(*query, "RDB$RELATION_NAME"));
        Log(TVELMessageKind::Info, view, Fmt("Adding view \"%s\".", view->GetName()));
        DoObjectAdded(view);
        // The server keeps the text after AS, which may start at once with
        // SELECT; the view's column names are the list the source may have
        // given, written always.
        const std::string source = query->FieldAsStringByName("RDB$VIEW_SOURCE");
        const bool separated = !source.empty() && std::isspace(static_cast<unsigned char>(source.front()));
        // Collects the column names in order, quoted where needed. A view whose query has an
        // expression without an alias can only be made with such a list, and the source alone does
        // not show whether one was given.
        std::string columns;
        const auto names = OpenCatalogue(
            "select rdb$field_name from rdb$relation_fields where rdb$relation_name = " +
            QuoteValue(view->GetName()) + " order by rdb$field_position");
        for (; !names->Eof(); names->Next())
          columns += (columns.empty() ? "" : ", ") + InterBaseStatementName(Field(*names, "RDB$FIELD_NAME"));
        // As in the package code, a source that begins at once with its first word is kept apart
        // from AS, here by a line break. The view's name goes in as the placeholder %viewname%.
        view->Code = "CREATE VIEW %viewname%" + (columns.empty() ? std::string() : " (" + columns + ")") +
                     std::string(kLineBreak) + "AS" + (separated ? "" : kLineBreak) + source;
        view->Comment = query->FieldAsStringByName("RDB$DESCRIPTION");
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving view \"%s\".", view->GetName()), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving views.", e);
  }
}

void TInterBaseConnection::RevEngRelationships(TVELDataDictionary* model) {
  try {
    // Runs on tables already in the model: both ends of a foreign key and their columns are looked
    // up there, not read from the catalogue again.
    const auto query = OpenCatalogue("SELECT RDB$CONSTRAINT_NAME, RDB$RELATION_NAME, RDB$INDEX_NAME FROM "
                               "RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'");
    for (; !query->Eof(); query->Next()) {
      const std::string name = Field(*query, "RDB$CONSTRAINT_NAME");
      if (IsInterBaseSystemName(name)) continue;
      const std::string childName = Field(*query, "RDB$RELATION_NAME");
      TVELEntity* child = model->FindEntity(childName);
      // Checked before anything is added, so a foreign key whose child table was not imported
      // leaves only a log entry.
      if (child == nullptr) {
        Log(TVELMessageKind::Error, nullptr,
            Fmt("Error while retrieving relationship \"%s\". Child table \"%s\" not found.", name, childName));
        continue;
      }
      auto* relationship = model->AddObject<TVELRelationship>(true);
      try {
        // The relationship and its foreign key constraint carry the same name. For a constraint
        // the server named itself, neither is given it.
        const bool named = !IsServerConstraintName(name);
        if (named) relationship->SetNameTemplate(name);
        relationship->SetChildObjectID(child->ID);
        if (named) relationship->FKConstraint->SetNameTemplate(name);
        Log(TVELMessageKind::Info, relationship, Fmt("Adding relationship \"%s\".", relationship->GetName()));
        DoObjectAdded(relationship);
        // Errors in reading the rules are caught here, so the relationship survives without them,
        // whereas an error in the column pairs below removes it.
        try {
          const auto rules = OpenCatalogue("SELECT RDB$DELETE_RULE, RDB$UPDATE_RULE FROM RDB$REF_CONSTRAINTS WHERE "
                                     "RDB$CONSTRAINT_NAME = " +
                                     QuoteValue(name));
          if (!rules->Eof()) {
            relationship->DeleteRule = InterBaseReferentialAction(rules->FieldAsStringByName("RDB$DELETE_RULE"));
            relationship->UpdateRule = InterBaseReferentialAction(rules->FieldAsStringByName("RDB$UPDATE_RULE"));
          }
        } catch (const std::exception& e) {
          LogImportError(Fmt("Error while retrieving referential integrity rules for relationship \"%s\".", name), e);
        }
        // Goes from the foreign key's index F to its row FT in RDB$INDICES, whose RDB$FOREIGN_KEY
        // names the parent's key index P. Segments are then matched by position: a key (A, B) that
        // refers to (X, Y) gives the pairs A-X and B-Y. Without the position test each column
        // would meet each column of the other side, four rows instead of two.
        const auto pairs = OpenCatalogue(
            "SELECT FT.RDB$RELATION_NAME AS FKTABLE, F.RDB$FIELD_NAME AS FKFIELD, PT.RDB$RELATION_NAME AS PKTABLE, "
            "P.RDB$FIELD_NAME AS PKFIELD FROM RDB$INDEX_SEGMENTS F, RDB$INDEX_SEGMENTS P, RDB$INDICES FT, "
            "RDB$INDICES PT WHERE (F.RDB$INDEX_NAME = " +
            QuoteValue(Field(*query, "RDB$INDEX_NAME")) +
            ") AND (FT.RDB$INDEX_NAME = F.RDB$INDEX_NAME) AND (P.RDB$INDEX_NAME = FT.RDB$FOREIGN_KEY) AND "
            "(PT.RDB$INDEX_NAME = FT.RDB$FOREIGN_KEY) AND (F.RDB$FIELD_POSITION = P.RDB$FIELD_POSITION) ORDER BY "
            "P.RDB$FIELD_POSITION");
        for (; !pairs->Eof(); pairs->Next()) {
          const std::string childColumn = Field(*pairs, "FKFIELD");
          TVELAttribute* foreign = FindIBColumn(child, childColumn);
          // A column or table that cannot be found raises an error instead of being skipped,
          // because a foreign key with one of its pairs missing would be a different constraint.
          // The handler below then takes the relationship out.
          if (foreign == nullptr) throw EVELError(Fmt("FK column \"%s\" not found.", childColumn));
          const std::string parentName = Field(*pairs, "PKTABLE");
          TVELEntity* parent = model->FindEntity(parentName);
          if (parent == nullptr) throw EVELError(Fmt("Parent table \"%s\" not found.", parentName));
          const std::string parentColumn = Field(*pairs, "PKFIELD");
          TVELAttribute* key = FindIBColumn(parent, parentColumn);
          if (key == nullptr) throw EVELError(Fmt("Parent column \"%s\" not found.", parentColumn));
          // Repeated on each row with the same value, since all rows of one foreign key name the
          // same parent table. It stands before AddPair, so the parent is known when the first
          // pair is added.
          relationship->SetParentObjectID(parent->ID);
          relationship->AddPair(key->ID, foreign->ID);
        }
      } catch (const std::exception& e) {
        // Removes the relationship with whatever pairs it had already received, and the loop goes
        // on with the next foreign key.
        model->DeleteObject(relationship);
        LogImportError(Fmt("Error while retrieving relationship \"%s\".", name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving relationships.", e);
  }
}
