/*
 * Answers the import engine's questions about a DB2 catalogue with SQL text and passes connecting
 * on to an ODBC backend. The connection keeps that backend, and the queries it creates work on the
 * same one. GetRevEngSQL picks a statement by its kind and by whether a schema parameter is set,
 * then puts the schema in; the table name and the object's own schema stay as placeholders. Result
 * columns get re_ aliases, and two mapping methods translate the codes found in the rule and sort
 * columns.
 */
#include "drivers/db2/zDB2Driver.h"

#include "drivers/odbc/zODBCBackend.h"
#include "generation/zDBRestructure.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

// Spliced in right after "not in", so the text must remain a complete SQL list with its
// parentheses and quotes. It is used when no schema is chosen, to keep DB2's own objects out.
constexpr const char* kDB2SystemSchemas = "('SYSCAT', 'SYSIBM', 'SYSIBMADM', 'SYSSTAT','SYSTOOLS', 'SYSFUN', 'SYSPROC')";

// The statements the import engine formats before they run (the per-table
// kinds, procedures, functions and relationships): a "%" of the schema name
// there must be written doubled to stay one.
bool DB2FormattedKind(TRevEngQueryKind kind) {
  // Tables and views fall to the default, as a doubled "%" would reach DB2 as two characters
  // there. A kind added to GetRevEngSQL must be sorted in here too.
  switch (kind) {
    case rqColumns:
    case rqPrimaryKey:
    case rqUniqueConstraints:
    case rqCheckConstraints:
    case rqTriggers:
    case rqIndexes:
    case rqProcedures:
    case rqFunctions:
    case rqRelationships:
      return true;
    default:
      return false;
  }
}

// Index columns belong to the index of the same schema: joined on the name
// alone, a namesake index of another schema would add its columns.
std::string DB2KeyIndexSQL(const char* uniqueRule, bool withSchema) {
  // The rule is 'P' for the primary key or 'U' for unique indexes. GetRevEngSQL fills
  // '%schemaname'; "%s" and '%schemaobject' stay in the text for its caller. The LEFT JOIN keeps
  // an index without column rows, with a null column name, and COLSEQ puts the columns of a
  // composite key in key order.
  return std::string(
             "SELECT ind.INDNAME as re_conname, cols.COLNAME as re_columnname, cols.COLSEQ as re_pos, ind.REMARKS as "
             "re_comment FROM SYSCAT.INDEXES ind LEFT JOIN SYSCAT.INDEXCOLUSE cols on cols.INDSCHEMA = ind.INDSCHEMA "
             "AND cols.INDNAME = ind.INDNAME WHERE ind.UNIQUERULE = '") +
         uniqueRule + "' AND ind.TABNAME = '%s'" +
         (withSchema ? " AND ind.TABSCHEMA = '%schemaname'" : " AND ind.TABSCHEMA = '%schemaobject'") +
         " ORDER BY cols.COLSEQ ASC";
}

}  // namespace

// ---- query

TDB2Query::TDB2Query(TDB2Connection* connection) : TDBBackendQuery(connection, connection->Backend()) {}

TDBParam* TDB2Query::FindParam(std::string_view name) {
  TDBParams* params = GetParams();
  if (params == nullptr) return nullptr;
  // Escaped first, as the row statements name their parameters: a column
  // "Order Date" is the parameter Order_DS_Date.
  const std::string escaped = EscapeParamName(name);
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  // Without settings there are no delimiters to apply, so the escaped name alone is tried.
  if (settings == nullptr) return params->FindParam(escaped);
  if (TDBParam* p = params->FindParam(settings->QuoteDDLName(escaped))) return p;
  return params->FindParam(settings->UnquoteDDLName(escaped));
}

void TDB2Query::LoadParamFromFile(TDBParam* param, const std::string& fileName, TDBFieldType) {
  if (param == nullptr) return;
  param->DataType = TDBFieldType::Blob;
  param->LoadFromFile(fileName);
}

// ---- connection

TDB2Connection::TDB2Connection(std::shared_ptr<IVELDBBackend> backend) : backend_(std::move(backend)) {
  // backend_ is set by now, which CreateQuery relies on: TDB2Query takes the backend from the
  // connection in its constructor. A virtual call from here reaches this class's CreateQuery, not
  // that of a derived class.
  AttachRestructure(std::make_unique<TDBRestructure>(this));
  AttachQuery(CreateQuery());
}

std::string TDB2Connection::GetConnectionDescription() { return Parameters.GetValue("DatabaseFile"); }

std::string TDB2Connection::GetConnectionString() const {
  TODBCConnectionString text;
  text.AddDriver(ODBCDriverName("db2", "DB2"));
  text.Add("Database", Parameters.GetValue("Databasename"));
  text.Add("UID", Parameters.GetValue("UserName"));
  text.Add("PWD", Parameters.GetValue("PassWord"));
  return text.Text();
}

void TDB2Connection::Connect() {
  try {
    backend_->Connect(GetConnectionString());
  } catch (const std::exception& e) {
    throw EVELError(std::string(e.what()) + ";\r\n" +
                    "For connecting to DB2 you need to install the DB2 client software. " +
                    " You can download it as part of DB2 express software for free, search for DB2 express download "
                    "on the internet.");
  }
}

void TDB2Connection::Disconnect() { backend_->Disconnect(); }

bool TDB2Connection::IsConnected() { return backend_->IsConnected(); }

std::unique_ptr<TDBQuery> TDB2Connection::CreateQuery() {
  auto query = std::make_unique<TDB2Query>(this);
  // Handed on so that the query uses the connection's marker for empty text.
  query->EmptyStringMarker = EmptyStringMarker;
  return query;
}

TVELReferentialAction TDB2Connection::ReferentialRuleCode(std::string_view text) {
  if (SameText(text, "C")) return TVELReferentialAction::Cascade;
  if (SameText(text, "N")) return TVELReferentialAction::SetNull;
  if (SameText(text, "R")) return TVELReferentialAction::Restrict;
  return TVELReferentialAction::None;
}

std::string TDB2Connection::MapSortOption(std::string_view text) {
  if (text == "A") return "ASC";
  if (text == "D") return "DESC";
  return {};
}

std::string TDB2Connection::GetRevEngSQL(TRevEngQueryKind kind) {
  // An empty SCHEMANAME means no restriction to one schema. It decides how many of the statements
  // end: with a filter on the chosen schema, or else on the table's own schema or against the
  // system schemas.
  const std::string schema = Parameters.GetValue("SCHEMANAME");
  const bool withSchema = !schema.empty();
  std::string sql;
  switch (kind) {
    // Listing names and importing tables share one statement. TYPE 'T' stands for ordinary tables
    // and leaves out views and aliases.
    case rqTableNames:
    case rqTables:
      sql = std::string("SELECT TABSCHEMA as re_schemaname, TABNAME as re_tablename, REMARKS as re_comment FROM "
                        "SYSCAT.TABLES WHERE TYPE = 'T'") +
            (withSchema ? " AND TABSCHEMA = '%schemaname'" : std::string(" AND TABSCHEMA not in ") + kDB2SystemSchemas);
      break;
    // Goes by the table's own schema in both cases, so the replacement at the end finds nothing to
    // fill here.
    case rqColumns:
      sql = "SELECT COLNAME as re_columnname, TYPENAME as re_datatype, LENGTH as re_length, SCALE as re_precision, "
            "IDENTITY as re_autonumber, NULLS as re_notrequired, COLNO as re_pos, DEFAULT as re_defaultvalue, REMARKS "
            "as re_comment FROM SYSCAT.COLUMNS WHERE TABNAME = '%s' AND TABSCHEMA = '%schemaobject' ORDER BY COLNO";
      break;
    case rqPrimaryKey:
      sql = DB2KeyIndexSQL("P", withSchema);
      break;
    case rqUniqueConstraints:
      sql = DB2KeyIndexSQL("U", withSchema);
      break;
    case rqCheckConstraints:
      sql = std::string("SELECT CONSTNAME as re_conname, TEXT as re_constraint FROM SYSCAT.CHECKS WHERE TABNAME = "
                        "'%s'") +
            (withSchema ? " AND TABSCHEMA = '%schemaname'" : " AND TABSCHEMA = '%schemaobject'");
      break;
    case rqTriggers:
      sql = std::string("SELECT TRIGNAME as re_triggername, TEXT as re_body, REMARKS as re_comment FROM "
                        "SYSCAT.TRIGGERS WHERE TABNAME = '%s'") +
            (withSchema ? " AND TABSCHEMA = '%schemaname'" : " AND TABSCHEMA = '%schemaobject'");
      break;
    // The primary key's index is left out because rqPrimaryKey delivers it. The schema condition
    // on cols sits in the WHERE, so an index without column rows gives no row, unlike in
    // DB2KeyIndexSQL. COLORDER carries the codes that MapSortOption translates.
    case rqIndexes:
      sql = std::string("SELECT ind.INDNAME as re_indexname, cols.COLNAME as re_columnname, cols.COLORDER as "
                        "re_sortoption, cols.COLSEQ as re_pos, REMARKS as re_comment FROM SYSCAT.INDEXES ind LEFT "
                        "JOIN SYSCAT.INDEXCOLUSE cols on cols.INDNAME = ind.INDNAME WHERE ind.UNIQUERULE <> 'P' AND "
                        "ind.TABNAME = '%s' AND cols.INDSCHEMA = ind.INDSCHEMA ") +
            (withSchema ? " AND ind.TABSCHEMA = '%schemaname'" : " AND ind.TABSCHEMA = '%schemaobject'") +
            " ORDER BY cols.COLSEQ ASC";
      break;
    case rqViews:
      sql = std::string("SELECT VIEWNAME AS re_viewname, TEXT AS re_body FROM SYSCAT.VIEWS") +
            (withSchema ? " WHERE VIEWSCHEMA = '%schemaname'"
                        : std::string(" WHERE VIEWSCHEMA not in ") + kDB2SystemSchemas);
      break;
    case rqProcedures:
      sql = std::string("SELECT PROCSCHEMA as re_schemaname, PROCNAME as re_procname, TEXT as re_body, REMARKS as "
                        "re_comment FROM SYSCAT.PROCEDURES") +
            (withSchema ? " WHERE PROCSCHEMA = '%schemaname'"
                        : std::string(" WHERE PROCSCHEMA not in ") + kDB2SystemSchemas);
      break;
    // No TEXT is selected, so functions come without a re_body, unlike procedures.
    case rqFunctions:
      sql = std::string("SELECT FUNCSCHEMA as re_schemaname, FUNCNAME as re_procname, REMARKS as re_comment FROM "
                        "SYSCAT.FUNCTIONS") +
            (withSchema ? " WHERE FUNCSCHEMA = '%schemaname'"
                        : std::string(" WHERE FUNCSCHEMA not in ") + kDB2SystemSchemas);
      break;
    // Parent and child columns are paired by position: a key (A, B) referenced by (X, Y) gives the
    // rows A-X and B-Y instead of all four combinations. With a schema set, the child table's
    // schema decides, so the parent may lie in another one.
    case rqRelationships:
      // A key's columns are those of the constraint on its own table: joined
      // on the constraint name alone, a namesake of another table would add
      // its columns.
      sql = std::string(
                "SELECT ref.REFTABSCHEMA as re_parentschema, ref.REFTABNAME as re_parent, ref.TABSCHEMA as "
                "re_childschema, ref.TABNAME as re_child, pkcols.COLNAME as re_parentcolumn, pkcols.COLSEQ as re_pos, "
                "fkcols.COLNAME as re_childcolumn, ref.DELETERULE as re_deleterule, ref.UPDATERULE as re_updaterule, "
                "ref.CONSTNAME as re_conname FROM SYSCAT.REFERENCES ref LEFT JOIN SYSCAT.KEYCOLUSE pkcols ON "
                "pkcols.CONSTNAME = ref.REFKEYNAME AND pkcols.TABSCHEMA = ref.REFTABSCHEMA AND pkcols.TABNAME = "
                "ref.REFTABNAME LEFT JOIN SYSCAT.KEYCOLUSE fkcols ON fkcols.CONSTNAME = ref.CONSTNAME AND "
                "fkcols.TABSCHEMA = ref.TABSCHEMA AND fkcols.TABNAME = ref.TABNAME WHERE pkcols.COLSEQ = "
                "fkcols.COLSEQ") +
            (withSchema ? " AND ref.TABSCHEMA = '%schemaname'" : "") + " ORDER BY pkcols.COLSEQ ASC";
      break;
    default:
      return {};  // no domains, sequences or rules
  }
  if (!withSchema) return sql;
  // The placeholder is searched for together with its quotes, since the literal brings its own. A
  // schema A%B goes into the views statement as 'A%B' and into the triggers statement as 'A%%B',
  // which the later formatting turns back into 'A%B'.
  std::string literal = QuoteSQLString(schema);
  if (DB2FormattedKind(kind)) literal = ReplaceAllIgnoringCase(literal, "%", "%%");
  return SearchReplaceText(sql, "'%schemaname'", literal, false, true, false, true).Text;
}
