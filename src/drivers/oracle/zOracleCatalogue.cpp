// The catalogue side of the Oracle driver: the ALL_* dictionary statements
// the engine runs, and the driver's own steps that read keys, checks, unique
// constraints, indexes, triggers and physical table options with one
// statement each for the whole schema, the sequences, and the source text of
// procedures, functions and triggers.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "dbaccess/zSQLParserTokens.h"
#include "dbaccess/zImportedEntities.h"
#include "drivers/oracle/zOracleServerDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

// A list with its parentheses, ready to stand after NOT IN. It keeps Oracle's own schemas out when
// the import is not limited to one schema; IndexesSQL applies it in both cases.
const char* const kOracleSystemOwners =
    "('CTXSYS', 'DBSNMP', 'FLOWS_020100', 'MDSYS', 'SYS', 'OUTLN', 'ORDSYS', 'DSSYS', 'ORDPLUGINS', 'WKSYS', "
    "'WMSYS', 'CHANGEMANAGER', 'SYSTEM', 'XDB', 'TSMSYS', 'OLAPSYS', 'FLOWS_FILES')";

namespace {

std::string OracleColumn(const TDBQuery& query, std::string_view name) { return query.FieldAsStringByName(name); }

// A column the result does not have counts as NULL. RevEngTableOptions reads a SELECT *, whose
// columns depend on the server, and so leaves out what is not there.
bool OracleIsNull(const TDBQuery& query, std::string_view name) {
  const TDBField* field = query.FieldByName(name);
  return field == nullptr || field->Value.IsNull();
}

// The statements the import engine formats before they run: a "%" of the
// schema name there must be written doubled to stay one.
bool OracleFormattedKind(TRevEngQueryKind kind) {
  return kind == rqColumns || kind == rqProcedures || kind == rqFunctions || kind == rqRelationships ||
         kind == rqDomains;
}

// The imported tables by "OWNER.TABLE" (or the table alone), any case.
class TOracleTables {
public:
  // Each import step makes its own index over the model, after the base class has imported the
  // tables.
  explicit TOracleTables(const TVELDataDictionary& model) : index_(model) {}
  // Gives null for a table that is not in the model. The statements for the whole schema also
  // return rows of such tables, and the steps skip them on that answer.
  TVELEntity* Find(const std::string& schema, const std::string& table) const {
    return index_.ByQualified(TrimBlanksAndBreaks(schema), table);
  }

private:
  TImportedEntityIndex index_;
};

// LF line ends as CR LF; CR LF stays as it is.
std::string WithCRLF(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looks back in the source, not in the output: "a\nb\r\nc" becomes "a\r\nb\r\nc". A line feed
    // at the very start has nothing before it and gets its CR too.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// A sequence bound that is a whole number within 64 bits, as its digits;
// empty for any other text.
std::string OracleWholeNumber(std::string_view text) {
  const std::string trimmed = TrimBlanksAndBreaks(text);
  if (trimmed.empty()) return {};
  // strtoll sets errno only on failure, so an older value has to be cleared first. Oracle's
  // 28-digit default maximum sets it to ERANGE and gives the empty text, which tells the caller
  // that the bound does not fit.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(trimmed.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0') return {};
  return std::to_string(value);
}

std::string LeftTrimmed(std::string_view text) { return TrimLeadingBlanksAndBreaks(text); }

// A whole number that fits the model's 32 bits; raises for any other text
// rather than keep a wrapped or half-read value.
int32_t OracleInteger(std::string_view text) {
  const std::string trimmed = TrimBlanksAndBreaks(text);
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(trimmed.c_str(), &end, 10);
  // Empty text needs its own test, because strtoll reads it as 0 without an error. 3000000000 is
  // read in full as 64 bits but passes 2147483647 and is refused.
  if (trimmed.empty() || errno != 0 || end == nullptr || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
    throw EVELError(Fmt("\"%s\" is not a valid integer value.", trimmed));
  return static_cast<int32_t>(value);
}

// The dictionary writes the sizes of some types inside their names:
// TIMESTAMP(6) WITH TIME ZONE, INTERVAL DAY(2) TO SECOND(6). The script
// reader would keep only the first word of such a name (a TIMESTAMP without
// its zone, an INTERVAL no Oracle target lists), so a name of several words
// that the target lists once its sizes are taken out is set by that name,
// with its first size as the length. False for any other name.
bool SetSizedTypeName(TVELDatabaseObject* object, TVELDataType& dataType, std::string_view typeName) {
  // Splits the name in one pass: what stands in parentheses is collected as a size, the rest as
  // the bare name. "INTERVAL DAY(2) TO SECOND(6)" gives "INTERVAL DAY TO SECOND" and the first
  // size "2"; the 6 is read but not kept.
  std::string bare, firstSize, size;
  bool inSize = false, sized = false;
  for (char c : typeName) {
    if (c == '(') {
      inSize = true;
      size.clear();
    } else if (c == ')') {
      inSize = false;
      if (!sized) firstSize = size;
      sized = true;
    } else if (inSize) {
      // The blank after a size is kept once, and a blank that follows another is dropped, so the
      // bare name has single blanks as in the target's list of types.
      size += c;
    } else if (c != ' ' || (!bare.empty() && bare.back() != ' ')) {
      bare += c;
    }
  }
  bare = TrimBlanksAndBreaks(bare);
  // A single word such as "TIMESTAMP(6)" is left to the script reader, which handles a word with
  // its size.
  if (!sized || bare.find(' ') == std::string::npos) return false;
  // The list of types hangs on the model at the root of the object's owners. An object outside a
  // model, or a model without a list, gives false, and nothing has been changed by then.
  const auto* model = dynamic_cast<const TVELDataDictionary*>(GetRootOwner(object));
  if (model == nullptr || !model->DataTypes || model->DataTypes->IndexOfTypeName(bare) < 0) return false;
  dataType.SetDataType(bare);
  dataType.SetLength(TrimBlanksAndBreaks(firstSize));
  return true;
}

}  // namespace

// ---------------------------------------------------------------- statements

bool TOracleConnection::HasSchema() const { return !Parameters.GetValue("SCHEMANAME").empty(); }

// Puts the schema's literal in place of the placeholder together with the quotes around it. With
// formatted set, a schema A%B is written 'A%%B', which the engine's later formatting turns back
// into A%B. '%schemaobject' is another text and stays for the engine.
std::string TOracleConnection::WithSchema(std::string statement, bool formatted) const {
  std::string literal = QuoteSQLString(Parameters.GetValue("SCHEMANAME"));
  if (formatted) literal = ReplaceAllIgnoringCase(literal, "%", "%%");
  static constexpr std::string_view kPlaceholder = "'%schemaname'";
  std::size_t at = 0;
  while ((at = statement.find(kPlaceholder, at)) != std::string::npos) {
    statement.replace(at, kPlaceholder.size(), literal);
    // Goes on behind the inserted literal, so a schema name that itself holds the placeholder's
    // text is not replaced again and the loop ends.
    at += literal.size();
  }
  return statement;
}

// Builds the statement for one kind of object, for one schema or for all but the system's. The
// result columns are renamed to re_ names, by which the import reads them, so a changed alias must
// be changed at its reader too. An empty answer means that there is no statement for this kind.
std::string TOracleConnection::GetRevEngSQL(TRevEngQueryKind kind) {
  const bool withSchema = HasSchema();
  const std::string owners = kOracleSystemOwners;
  std::string sql;
  switch (kind) {
    case rqTableNames:
      sql = withSchema ? "SELECT owner as re_schemaname, table_name as re_tablename FROM all_tables WHERE "
                         "owner='%schemaname'"
                       : "SELECT owner as re_schemaname, table_name as re_tablename FROM all_tables WHERE OWNER NOT "
                         "IN " + owners;
      break;
    case rqTables:
      sql = std::string("SELECT t.owner as re_schemaname, t.table_name as re_tablename, c.comments as re_comment "
                        "FROM all_tables t, all_tab_comments c WHERE t.owner = c.owner AND t.table_name = "
                        "c.table_name AND ") +
            (withSchema ? "t.owner='%schemaname'" : "t.OWNER NOT IN " + owners);
      break;
    // '%s' and '%schemaobject' stay in the text for the engine, which asks for the columns of one
    // table at a time. The order by COLUMN_ID brings them in the order of the table.
    case rqColumns:
      sql = std::string("select col.column_name as re_columnname ,col.data_type as re_datatype ,col.data_length as "
                        "re_length ,col.char_length as re_char_length ,col.data_precision as re_precision "
                        ",col.data_scale as re_scale ,col.nullable as re_notrequired ,col.column_id as re_pos "
                        ",col.data_default as re_defaultvalue ,col.character_set_name as re_characterset , "
                        "c.COMMENTS as re_comment FROM ALL_TAB_COLUMNS col, ALL_COL_COMMENTS c WHERE "
                        "col.TABLE_NAME = '%s' AND col.TABLE_NAME = c.TABLE_NAME AND col.COLUMN_NAME = "
                        "c.COLUMN_NAME AND col.OWNER = '%schemaobject'  AND col.OWNER = c.OWNER") +
            (withSchema ? " AND (col.OWNER='%schemaname')" : "") + " ORDER BY col.COLUMN_ID";
      break;
    case rqViews:
      sql = std::string("SELECT VIEW_NAME AS re_viewname ,TEXT AS re_body, OWNER as RE_SCHEMANAME FROM ALL_VIEWS "
                        "WHERE ") +
            (withSchema ? "OWNER='%schemaname'" : "OWNER NOT IN " + owners);
      break;
    // Gives only owners and names. The code is read afterwards from ALL_SOURCE by RevEngProcedures
    // and RevEngFunctions, with one statement for each object.
    case rqProcedures:
    case rqFunctions:
      sql = std::string("SELECT OWNER as re_schemaname,OBJECT_NAME as re_procname FROM ALL_OBJECTS WHERE "
                        "OBJECT_TYPE='") +
            (kind == rqProcedures ? "PROCEDURE" : "FUNCTION") + "'" +
            (withSchema ? " AND (OWNER='%schemaname')" : " AND OWNER NOT IN " + owners);
      break;
    case rqSequences:
      sql = std::string("SELECT SEQUENCE_OWNER RE_SCHEMANAME, SEQUENCE_NAME RE_SEQUENCENAME FROM ALL_SEQUENCES ") +
            (withSchema ? " WHERE SEQUENCE_OWNER='%schemaname' " : " WHERE SEQUENCE_OWNER NOT IN " + owners);
      break;
    // One row for each pair of columns: the parent's and the child's key columns are joined on the
    // same position. The parent key can be a primary or a unique one. The rows are ordered by
    // position alone, so those of several keys can be mixed, as in A1, B1, A2, B2, and only
    // re_conname with the schema tells them apart.
    case rqRelationships: {
      const std::string select =
          "SELECT pkc.OWNER as re_parentschema , pkc.TABLE_NAME as re_parent , pkacc.COLUMN_NAME as re_parentcolumn "
          ", fkc.OWNER as re_childschema , fkc.TABLE_NAME as re_child , fkacc.COLUMN_NAME as re_childcolumn , "
          "pkacc.POSITION as re_pos , fkc.DELETE_RULE as re_deleterule , fkc.constraint_name as re_conname , "
          "pkc.constraint_name as re_parentconname , fkc.deferrable as re_deferrable FROM ALL_CONS_COLUMNS pkacc, "
          "ALL_CONS_COLUMNS fkacc, ALL_CONSTRAINTS pkc, ALL_CONSTRAINTS fkc";
      sql = withSchema
                ? select +
                      " WHERE pkacc.constraint_name = pkc.constraint_name AND pkacc.owner = pkc.owner AND pkacc.owner "
                      "= '%schemaname' AND pkacc.table_name = pkc.table_name AND fkacc.constraint_name = "
                      "fkc.constraint_name AND fkacc.owner = fkc.owner AND fkacc.table_name = fkc.table_name AND "
                      "pkacc.position = fkacc.position AND pkc.constraint_name = fkc.r_constraint_name AND pkc.owner "
                      "= fkc.r_owner AND (pkc.constraint_type = 'U' or pkc.constraint_type = 'P') AND "
                      "fkc.constraint_type = 'R' ORDER BY pkacc.POSITION ASC"
                : select +
                      " WHERE (pkc.constraint_type = 'U' OR pkc.constraint_type = 'P') AND fkc.constraint_type = 'R' "
                      "AND pkacc.constraint_name = pkc.constraint_name AND pkacc.owner = pkc.owner AND "
                      "pkacc.table_name = pkc.table_name AND fkacc.constraint_name = fkc.constraint_name AND "
                      "fkacc.owner = fkc.owner AND fkacc.table_name = fkc.table_name AND pkacc.position = "
                      "fkacc.position AND pkc.constraint_name = fkc.r_constraint_name AND pkc.owner = fkc.r_owner "
                      "ORDER BY pkacc.POSITION ASC";
      break;
    }
    default:
      // Keys, checks, unique constraints, triggers and indexes are read for
      // all tables at once by RevEngTables; Oracle has no domains or rules.
      return {};
  }
  // Without a schema the text holds no '%schemaname', so there is nothing to replace.
  return withSchema ? WithSchema(sql, OracleFormattedKind(kind)) : sql;
}

// The order is part of the contract with RevEngAllPrimaryKeys: the rows of a table must stand
// together, and its columns in key order.
std::string TOracleConnection::PrimaryKeysSQL() const {
  return WithSchema(std::string("SELECT C.CONSTRAINT_NAME as re_conname, COLS.COLUMN_NAME as re_columnname, "
                                "C.TABLE_NAME as re_tablename ,COLS.POSITION as re_pos, C.OWNER as re_schemaname "
                                "FROM ALL_CONSTRAINTS C,ALL_CONS_COLUMNS COLS WHERE C.CONSTRAINT_TYPE = 'P' AND "
                                "COLS.TABLE_NAME=C.TABLE_NAME AND COLS.CONSTRAINT_NAME=C.CONSTRAINT_NAME AND "
                                "c.OWNER=COLS.OWNER") +
                        (HasSchema() ? " AND COLS.OWNER='%schemaname' " : "") +
                        " ORDER BY C.TABLE_NAME, C.OWNER, COLS.POSITION ASC",
                    false);
}

// Oracle keeps NOT NULL as a constraint of type C as well, with a condition such as "ID" IS NOT
// NULL, so these rows hold more than the table checks. RevEngAllCheckConstraints sorts them out.
std::string TOracleConnection::CheckConstraintsSQL() const {
  return WithSchema(std::string("SELECT C.CONSTRAINT_NAME as re_conname,C.SEARCH_CONDITION as re_constraint,  "
                                "C.TABLE_NAME as re_tablename, C.OWNER as re_schemaname  FROM ALL_CONSTRAINTS C "
                                "WHERE C.CONSTRAINT_TYPE = 'C' ") +
                        (HasSchema() ? " AND (OWNER='%schemaname')" : ""),
                    false);
}

// Ordered by position only, so the rows of different constraints can be mixed. The reader finds
// its constraint by name on every row and needs no grouping; the columns within one constraint
// still arrive in order.
std::string TOracleConnection::UniqueConstraintsSQL() const {
  return WithSchema(std::string("SELECT C.CONSTRAINT_NAME as re_conname, COLS.COLUMN_NAME as re_columnname, "
                                "COLS.POSITION as re_pos, C.TABLE_NAME as re_tablename, C.OWNER as re_schemaname  "
                                "FROM ALL_CONSTRAINTS C,ALL_CONS_COLUMNS COLS WHERE C.CONSTRAINT_TYPE = 'U' AND "
                                "COLS.TABLE_NAME=C.TABLE_NAME AND COLS.CONSTRAINT_NAME=C.CONSTRAINT_NAME AND "
                                "c.OWNER= COLS.OWNER") +
                        (HasSchema() ? " AND COLS.OWNER='%schemaname' " : "") + " ORDER BY COLS.POSITION ASC",
                    false);
}

// The outer joins (+) keep the index columns that have no expression, which is the usual case;
// their re_expression is then NULL. An inner join would leave only function-based and descending
// columns. The order by position gives the columns of an index their sequence.
std::string TOracleConnection::IndexesSQL() const {
  return WithSchema(std::string("SELECT IND.INDEX_NAME AS re_indexname,  IND.TABLE_OWNER AS re_schemaname,  "
                                "COLS.COLUMN_NAME AS re_columnname,  COLS.DESCEND AS re_sortoption,  IND.UNIQUENESS "
                                "AS re_indextype,  IND.TABLE_NAME as re_tablename,  EXPS.COLUMN_EXPRESSION as "
                                "re_expression  FROM ALL_INDEXES IND, ALL_IND_COLUMNS COLS, ALL_IND_EXPRESSIONS "
                                "EXPS  WHERE IND.TABLE_OWNER NOT IN ") +
                        kOracleSystemOwners +
                        " AND IND.TABLE_NAME = COLS.TABLE_NAME  AND IND.TABLE_OWNER = COLS.TABLE_OWNER  AND "
                        "IND.INDEX_NAME = COLS.INDEX_NAME  AND COLS.TABLE_NAME = EXPS.TABLE_NAME(+)  AND "
                        "COLS.INDEX_NAME = EXPS.INDEX_NAME(+)  AND COLS.TABLE_OWNER = EXPS.TABLE_OWNER(+)  AND "
                        "COLS.COLUMN_POSITION = EXPS.COLUMN_POSITION(+) " +
                        (HasSchema() ? " AND IND.TABLE_OWNER='%schemaname' " : "") +
                        " ORDER BY IND.INDEX_NAME, COLS.COLUMN_POSITION ASC ",
                    false);
}

// The schema in the result is the owner of the table, because the rows are matched to the imported
// tables.
std::string TOracleConnection::TableTriggersSQL() const {
  return WithSchema(std::string("SELECT TRIGGER_NAME as re_triggername, table_OWNER as RE_SCHEMANAME, table_name as "
                                "RE_TABLENAME  FROM ALL_TRIGGERS ") +
                        (HasSchema() ? "WHERE OWNER = '%schemaname' " : ""),
                    false);
}

// Takes all columns under the server's own names, without re_ aliases. DBA_TABLES needs more
// rights than the ALL_* views; where the user lacks them the statement fails, and
// RevEngTableOptions logs that while the import goes on.
std::string TOracleConnection::TableOptionsSQL() const {
  return WithSchema(std::string("SELECT * FROM DBA_TABLES") + (HasSchema() ? " WHERE OWNER='%schemaname' " : "") +
                        " ORDER BY TABLE_NAME, OWNER ASC",
                    false);
}

std::string TOracleConnection::SequencesSQL() const {
  if (HasSchema())
    return "SELECT * FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER=" + QuoteSQLString(Parameters.GetValue("SCHEMANAME"));
  return std::string("SELECT * FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER NOT IN ") + kOracleSystemOwners;
}

// ALL_SOURCE holds one row for each line of code, so the text comes out right only in the order of
// LINE. Without an owner the search is by name and type alone.
std::string TOracleConnection::SourceCodeSQL(std::string_view name, std::string_view owner, std::string_view type) {
  std::string sql = "SELECT * FROM ALL_SOURCE WHERE NAME=" + QuoteSQLString(name) + " AND TYPE=" + QuoteSQLString(type);
  if (!owner.empty()) sql += " AND OWNER=" + QuoteSQLString(owner);
  return sql + " ORDER BY LINE ASC";
}

std::string TOracleConnection::ClusterColumnsSQL(std::string_view table, std::string_view cluster,
                                                 std::string_view owner) {
  std::string sql = "SELECT * FROM dba_clu_columns WHERE TABLE_NAME = " + QuoteSQLString(table) + "  AND " +
                    "CLUSTER_NAME = " + QuoteSQLString(cluster) + " ";
  if (!owner.empty()) sql += " AND OWNER = " + QuoteSQLString(owner);
  return sql;
}

std::string TOracleConnection::TriggerStateSQL(std::string_view triggerName) {
  return "SELECT TRIGGER_NAME as re_triggername, table_OWNER as RE_SCHEMANAME,  table_name as RE_TABLENAME, status "
         "as RE_DISABLED FROM ALL_TRIGGERS  WHERE TRIGGER_NAME = " +
         QuoteSQLString(triggerName) + " ";
}

// ---------------------------------------------------------------- columns

void TOracleConnection::SetDataType(TVELDatabaseObject* object, std::string_view typeName, std::string_view length,
                                    int32_t precision, std::string_view scale, bool, int32_t, int32_t) {
  // Columns and domains carry a data type; for any other object nothing is done.
  TVELDataType* dataType = nullptr;
  if (auto* attribute = dynamic_cast<TVELAttribute*>(object))
    dataType = attribute->DataType.get();
  else if (auto* domain = dynamic_cast<TVELDomain*>(object))
    dataType = domain->DataType.get();
  if (dataType == nullptr) return;
  // TIMESTAMP(6), INTERVAL DAY(2) TO SECOND(6): the name carries its sizes.
  if (typeName.find('(') != std::string_view::npos) {
    // Names of several words are tried first, since the script reader would shorten them; all
    // others, such as TIMESTAMP(6), go to it.
    if (!SetSizedTypeName(object, *dataType, typeName)) SetDataTypeFromScript(object, typeName);
    return;
  }
  dataType->SetDataType(typeName);
  // The model's length holds Oracle's precision, and its precision holds Oracle's scale: NUMBER
  // with precision 10 and scale 2 becomes length "10" and precision 2. Other types go the same way
  // when they have a precision. VARCHAR2 has none and takes the length given, such as "30".
  if (SameText(dataType->DataType, "NUMBER") || precision != 0) {
    dataType->SetLength(std::to_string(precision));
    const std::string scaleText = TrimBlanksAndBreaks(scale);
    // An empty scale, as read from a NULL, becomes 0.
    dataType->SetPrecision(scaleText.empty() ? 0 : static_cast<int32_t>(std::strtol(scaleText.c_str(), nullptr, 10)));
  } else {
    dataType->SetLength(length);
  }
}

// ---------------------------------------------------------------- tables

void TOracleConnection::RevEngTables(TVELDataDictionary* model) {
  // The base class comes first because the steps after it look up tables and columns by name and
  // skip what they do not find. Each step catches its own errors, so a failing one does not keep
  // the next from running.
  TDBConnection::RevEngTables(model);
  RevEngAllPrimaryKeys(model);
  RevEngAllCheckConstraints(model);
  RevEngAllUniqueConstraints(model);
  RevEngAllIndexes(model);
  RevEngAllTableTriggers(model);
  RevEngTableOptions(model);
}

// Reads all primary keys in one pass. A change of table or schema between two rows starts a new
// group, where the table is looked up and its key named once; the rows of the group then add their
// columns. This counts on the order that PrimaryKeysSQL asks for.
void TOracleConnection::RevEngAllPrimaryKeys(TVELDataDictionary* model) {
  const TOracleTables tables(*model);
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(PrimaryKeysSQL());
    std::string groupTable, groupSchema;
    bool inGroup = false;
    TVELEntity* entity = nullptr;
    for (; !query->Eof(); query->Next()) {
      const std::string table = OracleColumn(*query, "RE_TABLENAME");
      const std::string schema = OracleColumn(*query, "RE_SCHEMANAME");
      // Both parts are compared, as two schemas can have a table of the same name. inGroup makes
      // the first row start a group whatever its names are.
      if (!inGroup || table != groupTable || schema != groupSchema) {
        inGroup = true;
        groupTable = table;
        groupSchema = schema;
        entity = tables.Find(schema, table);
        if (entity != nullptr) entity->PKConstraint->SetNameTemplate(OracleColumn(*query, "RE_CONNAME"));
      }
      // The table is not in the model; its remaining rows are passed over without another lookup.
      if (entity == nullptr) continue;
      if (TVELNamedObject* column = entity->Attributes.FindByName(OracleColumn(*query, "RE_COLUMNNAME")))
        entity->PKConstraint->GetAttributeIDs().AddAttribute(*column);
    }
  } catch (const std::exception& e) {
    // Ends this step only. The keys and columns added before the error stay in the model.
    LogImportError("Error while retrieving primary keys for tables. ", e);
  }
}

// Tells whether a check is only a column's NOT NULL. If so, the column is marked NOT NULL and
// returned, so that the caller can give it the constraint's name; otherwise the answer is null and
// nothing is changed. "ID" IS NOT NULL leaves the quoted name, and then ID, which is looked up
// among the table's columns.
TVELAttribute* NotNullCheckAttribute(TVELEntity& entity, std::string_view condition) {
  static constexpr std::string_view kIsNotNull = "IS NOT NULL";
  const std::string_view text = TrimView(condition);
  if (!EndsWithText(text, kIsNotNull)) return nullptr;
  std::string_view name = TrimView(text.substr(0, text.size() - kIsNotNull.size()));
  // Only a condition on one column alone: "A IS NOT NULL AND B IS NOT NULL"
  // or "NVL(A, B) IS NOT NULL" stay table checks.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
    // A quote inside means that the outer two belong to different names. For "A" IS NOT NULL AND
    // "B" IS NOT NULL the part before the last IS NOT NULL begins and ends with a quote too, but
    // is no single name.
    if (name.empty() || name.find('"') != std::string_view::npos) return nullptr;
  } else {
    if (name.empty()) return nullptr;
    for (char c : name) {
      // isalnum is undefined for negative values, which a plain char can have for bytes from 0x80
      // up. Those bytes are let through as parts of UTF-8 letters; a blank, a comma or a
      // parenthesis shows an expression.
      const auto u = static_cast<unsigned char>(c);
      if (!(std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80)) return nullptr;
    }
  }
  // A name that is no column of this table gives null, and the condition stays a table check.
  auto* attribute = dynamic_cast<TVELAttribute*>(entity.Attributes.FindByName(name));
  if (attribute != nullptr) attribute->SetNotNull(true);
  return attribute;
}

// The loop shared by checks, unique constraints, indexes and triggers: it runs the statement,
// finds each row's table and hands both to readRow. The statement must return RE_SCHEMANAME and
// RE_TABLENAME. rowError has a "%s" for the table's name; stepError is logged as it is.
void TOracleConnection::ReadAllTablesRows(TVELDataDictionary* model, const std::string& statement,
                                          const char* rowError, const char* stepError,
                                          const std::function<void(TVELEntity&, TDBQuery&)>& readRow) {
  const TOracleTables tables(*model);
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(statement);
    for (; !query->Eof(); query->Next()) {
      TVELEntity* entity =
          tables.Find(OracleColumn(*query, "RE_SCHEMANAME"), OracleColumn(*query, "RE_TABLENAME"));
      if (entity == nullptr) continue;
      // The inner catch costs one row: it is logged with its table and the loop goes on. An error
      // in the statement itself or in moving to the next row reaches the outer catch and ends the
      // step.
      try {
        readRow(*entity, *query);
      } catch (const std::exception& e) {
        LogImportError(FormatArgs(rowError, {TFmtArg(entity->GetName())}), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError(stepError, e);
  }
}

void TOracleConnection::RevEngAllCheckConstraints(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngCheckConstraints")) return;
  ReadAllTablesRows(model, CheckConstraintsSQL(), "Error while retrieving check table constraint for table \"%s\". ",
                    "Error while retrieving check constraints for tables. ", [](TVELEntity& entity, TDBQuery& query) {
                      const std::string name = OracleColumn(query, "RE_CONNAME");
                      const std::string condition = StripEnclosingParens(OracleColumn(query, "RE_CONSTRAINT"));
                      // A NOT NULL condition becomes the column's own constraint, under the name
                      // it has in the database. Were it added as a table check as well, the model
                      // would hold the same rule twice.
                      if (TVELAttribute* column = NotNullCheckAttribute(entity, condition)) {
                        column->NotNullConstraint->SetNameTemplate(name);
                        return;
                      }
                      // A check comes as a single row, so each one is added without looking for an
                      // earlier one.
                      TVELConstraint* check =
                          entity.AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
                      check->SetNameTemplate(name);
                      check->Value = condition;
                    });
}

void TOracleConnection::RevEngAllUniqueConstraints(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngUniqueConstraints")) return;
  ReadAllTablesRows(model, UniqueConstraintsSQL(), "Error while retrieving unique constraints for table \"%s\". ",
                    "Error while retrieving unique constraints for tables. ", [](TVELEntity& entity, TDBQuery& query) {
                      const std::string name = OracleColumn(query, "RE_CONNAME");
                      // There is a row for each column: the first creates the constraint and the
                      // later ones find it by name. UQ_A on X and Y comes as two rows and ends as
                      // one constraint with both columns, in the order of their positions.
                      auto* unique = dynamic_cast<TVELConstraint*>(entity.TableConstraints.FindByName(name));
                      if (unique == nullptr)
                        unique = entity.AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
                      unique->SetNameTemplate(name);
                      if (TVELNamedObject* column = entity.Attributes.FindByName(OracleColumn(query, "RE_COLUMNNAME")))
                        unique->GetAttributeIDs().AddAttribute(*column);
                    });
}

void TOracleConnection::RevEngAllIndexes(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngIndexes")) return;
  ReadAllTablesRows(
      model, IndexesSQL(), "Error while retrieving index for table \"%s\". ",
      "Error while retrieving indexes for tables. ", [this](TVELEntity& entity, TDBQuery& query) {
        const std::string name = OracleColumn(query, "RE_INDEXNAME");
        const std::string sortOption = OracleColumn(query, "RE_SORTOPTION");
        // As with unique constraints, the first row of an index creates it and sets what holds for
        // the whole index; every row, the first included, then adds one column.
        auto* index = dynamic_cast<TVELIndex*>(entity.Indexes.FindByName(name));
        if (index == nullptr) {
          index = entity.AddChild<TVELIndex>(true);
          index->SetNameTemplate(name);
          Log(TVELMessageKind::Info, index, Fmt("Adding index \"%s.%s\".", entity.GetName(), index->GetName()));
          const std::string type = TargetIndexType(OracleColumn(query, "RE_INDEXTYPE"));
          // A type with no counterpart in the target leaves the new index's own type as it is.
          if (!type.empty()) index->IndexType = type;
          index->Clustering = UpperCase(OracleColumn(query, "RE_CLUSTERING"));
          index->IndexSortOption = MapSortOption(sortOption);
        }
        // Oracle names the columns of function-based indexes itself
        // (SYS_NC00003$); a descending column's expression is its quoted name.
        const std::string columnName = OracleColumn(query, "RE_COLUMNNAME");
        const std::string expression = OracleColumn(query, "RE_EXPRESSION");
        // There are three cases. A plain column is found by its name. A descending one comes as
        // SYS_NC00003$ with the expression "CREATED" in quotes, and is found by the text between
        // them. For UPPER("NAME") neither lookup finds a column, so the expression itself becomes
        // the index column.
        auto* attribute = dynamic_cast<const TVELAttribute*>(entity.Attributes.FindByName(columnName));
        // The size test leaves out a bare pair of quotes. An expression such as "A"||"B" also
        // begins and ends with a quote, but the text between is no column name, so it stays an
        // expression.
        if (attribute == nullptr && expression.size() > 2 && expression.front() == '"' && expression.back() == '"')
          attribute = dynamic_cast<const TVELAttribute*>(
              entity.Attributes.FindByName(expression.substr(1, expression.size() - 2)));
        TVELIndexColumn* column = index->AddColumn(attribute, attribute != nullptr ? std::string() : expression);
        // The order of a single column is set only where the settings list codes for it.
        if (!Settings.idxcolumnordercodes.empty()) column->SortOption = MapSortOption(sortOption);
      });
}

void TOracleConnection::RevEngAllTableTriggers(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngTriggers")) return;
  ReadAllTablesRows(model, TableTriggersSQL(), "Error while retrieving trigger for table \"%s\". ",
                    "Error while retrieving triggers for tables. ", [this](TVELEntity& entity, TDBQuery& query) {
                      const std::string name = OracleColumn(query, "RE_TRIGGERNAME");
                      auto* trigger = dynamic_cast<TVELTrigger*>(entity.Triggers.FindByName(name));
                      // A trigger of that name already on the table is kept and only gets its code
                      // anew, so it is neither added nor logged twice.
                      if (trigger == nullptr) {
                        trigger = entity.AddChild<TVELTrigger>(true);
                        trigger->SetName(name);
                        Log(TVELMessageKind::Info, trigger,
                            Fmt("Adding trigger \"%s.%s\".", entity.GetName(), trigger->GetName()));
                      }
                      // The stored source begins at the word TRIGGER, so the words before it are
                      // put back to make a statement that can be run.
                      trigger->Code = "CREATE OR REPLACE " + GetSourceCode(name, entity.Schema, "TRIGGER");
                    });
}

// Writes each table's physical options as the lines of a CREATE TABLE tail, in a fixed order, and
// sets them in place of the options the table had. Columns that are NULL or not in the result give
// no line. The settings of temporary tables go to the extra properties instead.
void TOracleConnection::RevEngTableOptions(TVELDataDictionary* model) {
  const TOracleTables tables(*model);
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(TableOptionsSQL());
    for (; !query->Eof(); query->Next()) {
      const std::string table = OracleColumn(*query, "TABLE_NAME");
      const std::string owner = OracleColumn(*query, "OWNER");
      TVELEntity* entity = tables.Find(owner, table);
      if (entity == nullptr) continue;
      TStringList lines;
      const auto value = [&](std::string_view column) { return OracleColumn(*query, column); };
      const auto isNull = [&](std::string_view column) { return OracleIsNull(*query, column); };
      // A global temporary table keeps its rows to the end of the session
      // or of the transaction.
      if (SameText(TrimView(value("TEMPORARY")), "Y")) {
        entity->ExtraProps.SetValue("ep_temporary", "GLOBAL TEMPORARY");
        // DURATION is SYS$SESSION when the rows live as long as the session. Any other value is
        // taken as the end of the transaction, which is DELETE ROWS.
        entity->ExtraProps.SetValue("ep_oncommit", SameText(TrimView(value("DURATION")), "SYS$SESSION")
                                                       ? "PRESERVE ROWS"
                                                       : "DELETE ROWS");
      }
      // A clustered table takes its space settings from the cluster, and Oracle does not accept
      // them beside a CLUSTER clause. So there is either the storage part or the cluster part,
      // never both.
      if (isNull("CLUSTER_NAME")) {
        if (!isNull("PCT_FREE")) lines.push_back("PCTFREE " + value("PCT_FREE"));
        if (!isNull("PCT_USED")) lines.push_back("PCTUSED " + value("PCT_USED"));
        if (!isNull("INI_TRANS")) lines.push_back("INITRANS " + value("INI_TRANS"));
        // The group is opened only when one of these columns has a value, as empty parentheses
        // would not be valid SQL.
        if (!isNull("MIN_EXTENTS") || !isNull("MAX_EXTENTS") || !isNull("BUFFER_POOL") || !isNull("INITIAL_EXTENT") ||
            !isNull("NEXT_EXTENT")) {
          lines.push_back("STORAGE (");
          static const std::pair<const char*, const char*> kStorage[] = {
              {"INITIAL", "INITIAL_EXTENT"},   {"NEXT", "NEXT_EXTENT"},       {"MINEXTENTS", "MIN_EXTENTS"},
              {"MAXEXTENTS", "MAX_EXTENTS"},   {"PCTINCREASE", "PCT_INCREASE"}, {"FREELISTS", "FREELISTS"},
              {"FREELIST GROUPS", "FREELIST_GROUPS"}, {"BUFFER_POOL", "BUFFER_POOL"}};
          // Each value takes its own indented line, so an INITIAL_EXTENT of 65536 gives "
          // INITIAL 65536". The table pairs the keyword of the clause with the column it is read
          // from, as the two often differ.
          for (const auto& [keyword, column] : kStorage)
            if (!isNull(column)) lines.push_back(std::string("    ") + keyword + " " + value(column));
          lines.push_back(") ");
        }
        if (!isNull("TABLESPACE_NAME")) lines.push_back("TABLESPACE " + value("TABLESPACE_NAME"));
      } else {
        const std::string cluster = value("CLUSTER_NAME");
        // The cluster clause names the table's own columns, which stand in another view, so a
        // clustered table costs one more statement. With the column DEPTNO in the cluster EMP_DEPT
        // the line is CLUSTER EMP_DEPT(DEPTNO).
        const std::unique_ptr<TDBQuery> columns = OpenCatalogue(ClusterColumnsSQL(table, cluster, owner));
        std::string names;
        for (; !columns->Eof(); columns->Next())
          names += (names.empty() ? "" : ",") + OracleColumn(*columns, "TAB_COLUMN_NAME");
        // Without any column the clause would not be valid, so it is left out.
        if (!names.empty()) lines.push_back("CLUSTER " + cluster + "(" + names + ")");
      }
      // LOGGING and MONITORING are written only for YES, while the caching and row dependency
      // lines always name one of their two words.
      if (SameText(value("LOGGING"), "YES")) lines.push_back("LOGGING");
      // The dictionary pads this flag with blanks on the left, so a direct comparison with "Y"
      // would fail.
      lines.push_back(LeftTrimmed(value("CACHE")) == "Y" ? "CACHE" : "NOCACHE");
      if (SameText(value("MONITORING"), "YES")) lines.push_back("MONITORING");
      lines.push_back(SameText(value("DEPENDENCIES"), "ENABLED") ? "ROWDEPENDENCIES" : "NOROWDEPENDENCIES");
      entity->TableOptions = JoinLines(lines, false);
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving table options. ", e);
  }
}

// ---------------------------------------------------------------- code objects

std::string TOracleConnection::GetSourceCode(std::string_view name, std::string_view owner, std::string_view type) {
  // Joins the lines of the source, which bring their own line ends, and turns those into CR LF. An
  // error is logged here and not passed on; the caller then gets the text read so far, which can
  // be empty.
  std::string text;
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(SourceCodeSQL(name, owner, type));
    for (; !query->Eof(); query->Next()) text += WithCRLF(OracleColumn(*query, "TEXT"));
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving code for object \"%s\".", std::string(name)), e);
  }
  return text;
}

// The base class puts the procedures into the model by name, and their code is added here. A
// procedure that already has code is left alone.
void TOracleConnection::RevEngProcedures(TVELDataDictionary* model) {
  TDBConnection::RevEngProcedures(model);
  TVELObjectRefs procedures;
  model->GetProcedures(procedures);
  for (TVELNamedObject* object : procedures) {
    auto* procedure = static_cast<TVELProcedure*>(object);
    if (!procedure->Code.empty()) continue;
    std::string text = LeftTrimmed(GetSourceCode(procedure->GetName(), procedure->Schema, "PROCEDURE"));
    // One blank after the keyword, whatever whitespace the source has there.
    if (text.starts_with("PROCEDURE")) text = "PROCEDURE " + LeftTrimmed(std::string_view(text).substr(9));
    // ALL_SOURCE begins at the word PROCEDURE, without the CREATE before it. The 9 above is the
    // length of that word, so "PROCEDURE", a line break and "P1" become "PROCEDURE P1".
    procedure->Code = "CREATE OR REPLACE " + text;
  }
  // The engine never reads functions; they are procedures of the model too.
  RevEngFunctions(model);
}

// The option for procedures governs functions as well. The functions join the same list, and those
// still without code are taken to be functions. That holds only because RevEngProcedures has given
// code to every procedure before it calls this.
void TOracleConnection::RevEngFunctions(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngProcedures")) return;
  TDBConnection::RevEngFunctions(model);
  TVELObjectRefs procedures;
  model->GetProcedures(procedures);
  for (TVELNamedObject* object : procedures) {
    auto* procedure = static_cast<TVELProcedure*>(object);
    if (procedure->Code.empty())
      procedure->Code = "CREATE OR REPLACE " + GetSourceCode(procedure->GetName(), procedure->Schema, "FUNCTION");
  }
}

// The dictionary keeps only the query of a view, so the head of the statement is put before it.
// %viewname% is left as a placeholder and not filled in here. All views of the model are gone
// through, so this must run once for a model, or the head would be added again.
void TOracleConnection::RevEngViews(TVELDataDictionary* model) {
  TDBConnection::RevEngViews(model);
  TVELObjectRefs views;
  model->GetViews(views);
  for (TVELNamedObject* object : views) {
    auto* view = static_cast<TVELView*>(object);
    view->Code = "CREATE OR REPLACE VIEW %viewname%\r\nAS\r\n" + view->Code;
  }
}

// ---------------------------------------------------------------- sequences

void TOracleConnection::RevEngSequences(TVELDataDictionary* model) {
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(SequencesSQL());
    for (; !query->Eof(); query->Next()) {
      // The sequence joins the model before its values are read. If one of them is refused, the
      // error is logged and the sequence stays with what was set up to then, and the next row
      // follows.
      auto* sequence = model->AddObject<TVELSequence>(true);
      try {
        sequence->SetName(OracleColumn(*query, "SEQUENCE_NAME"));
        sequence->Schema = OracleColumn(*query, "SEQUENCE_OWNER");
        Log(TVELMessageKind::Info, sequence, Fmt("Adding sequence \"%s\".", sequence->GetName()));
        DoObjectAdded(sequence);
        sequence->Increment = OracleInteger(OracleColumn(*query, "INCREMENT_BY"));
        // A bound keeps its digits; Oracle's default bounds (28 digits) pass
        // 64 bits: the maximum keeps the server's text, the minimum stays.
        if (const std::string min = OracleWholeNumber(OracleColumn(*query, "MIN_VALUE")); !min.empty())
          sequence->MinValue = min;
        const std::string max = OracleWholeNumber(OracleColumn(*query, "MAX_VALUE"));
        // Example: a maximum of 5000 is kept as "5000", while one of 28 nines fits no 64 bits and
        // is kept as the server wrote it.
        sequence->MaxValue = max.empty() ? OracleColumn(*query, "MAX_VALUE") : max;
        // LAST_NUMBER is where the database would go on, not the first value the sequence was
        // created with. With cached values it lies past those handed out: a new sequence from 1
        // with a cache of 20 shows 21 after its first value.
        sequence->Seed = OracleInteger(OracleColumn(*query, "LAST_NUMBER"));
        // Only "N" switches the word off; any other text counts as set. The order flag below is
        // read the same way.
        sequence->Cycle = SameText(OracleColumn(*query, "CYCLE_FLAG"), "N") ? "nocycle" : "cycle";
        sequence->Order = SameText(OracleColumn(*query, "ORDER_FLAG"), "N") ? "noorder" : "order";
        // Stands for a cache size of 0, and also for text that is no number, which strtoll reads
        // as 0. A size of 20 replaces it with "20".
        sequence->Cache = "nocache";
        const long long cache = std::strtoll(TrimBlanksAndBreaks(OracleColumn(*query, "CACHE_SIZE")).c_str(), nullptr, 10);
        if (cache > 0) sequence->Cache = std::to_string(cache);
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving sequence \"%s\".", sequence->GetName()), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving sequences.", e);
  }
}

// Answers false for no trigger and for one the database does not know. Unlike the import steps it
// catches nothing, so an error of the statement reaches the caller.
bool TOracleConnection::IsTriggerDisabled(const TVELTrigger* trigger) {
  if (trigger == nullptr) return false;
  const std::unique_ptr<TDBQuery> query = OpenCatalogue(TriggerStateSQL(trigger->GetName()));
  return !query->Eof() && OracleColumn(*query, "RE_DISABLED") == "DISABLED";
}
