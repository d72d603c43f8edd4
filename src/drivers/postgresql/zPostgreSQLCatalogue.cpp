// The PostgreSQL side of the catalogue import: pg_catalog statements for the
// kinds the base reads, and the readers of keys, indexes, triggers,
// relationships, enumeration types, sequences and functions, which need more
// than one statement each.
//
// Names and values go into statements as SQL literals (%Q) or quoted names,
// never as statement text. libpq gives booleans as "t" and "f".
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "dbaccess/zImportFixups.h"
#include "dbaccess/zSQLParserTokens.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

bool IsTrue(std::string_view text) { return text == "t" || IsAffirmativeText(text); }

std::string TrimmedText(std::string_view text) { return std::string(TrimView(text)); }

std::string QualifiedName(const std::string& schema, const std::string& name) {
  return schema.empty() ? name : schema + "." + name;
}

// A statement the table's closing script runs after the table is made, once.
void AppendEndTableStatement(TVELEntity& table, const std::string& statement) {
  if (table.EndTableScript.find(statement) != std::string::npos) return;
  table.EndTableScript += (table.EndTableScript.empty() ? "" : "\r\n") + statement;
}

TStringList SplitAtBlanks(std::string_view text) {
  TStringList parts;
  if (TrimView(text).empty()) return parts;
  SplitString(TrimView(text), parts, " ");
  std::erase(parts, std::string());
  return parts;
}

// Argument names as quote_ident writes them, blank-separated, "-" for an
// argument without a name: a quoted name may hold blanks itself.
TStringList SplitQuotedNames(std::string_view text) {
  TStringList names;
  std::string name;
  bool quoted = false, any = false;
  const auto flush = [&] {
    if (any) names.push_back(name == "-" ? std::string() : name);
    name.clear();
    any = false;
  };
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ' ' && !quoted) {
      flush();
      continue;
    }
    name += c;
    any = true;
  }
  flush();
  return names;
}

// pg_proc's argument modes; a column of RETURNS TABLE reads as OUT.
const char* ArgumentMode(std::string_view mode) {
  if (mode == "i") return "IN ";
  if (mode == "b") return "INOUT ";
  if (mode == "v") return "VARIADIC ";
  return "OUT ";
}

// A check as the server writes it, "CHECK ((a > 0))", without the CHECK and
// its parentheses; the base then removes the expression's own pair.
const char* const kCheckText = "regexp_replace(pg_get_constraintdef(ch.oid), '^CHECK \\((.*)\\)$', '\\1')";

// The sequence that numbers a column: one a serial column owns (deptype
// 'a') or an identity column's own ('i'), with its settings, one row per
// column (the lowest oid where a column owns several), joined to the
// column rows once instead of looked up for each column.
const char* const kColumnSequenceSource =
    " LEFT OUTER JOIN (SELECT DISTINCT ON (dp.refobjid, dp.refobjsubid) dp.refobjid, dp.refobjsubid, dp.deptype, "
    "ps.seqstart, ps.seqincrement, ps.seqmin, ps.seqmax, ps.seqcache, ps.seqcycle, ps.seqtypid, sc.oid AS seqoid, "
    "sc.relname AS seqname, sc.relnamespace AS seqnamespace FROM pg_depend dp INNER JOIN pg_sequence ps ON "
    "ps.seqrelid = dp.objid INNER JOIN pg_class sc ON sc.oid = dp.objid WHERE dp.classid = 'pg_class'::regclass AND "
    "dp.refclassid = 'pg_class'::regclass AND dp.refobjsubid > 0 AND dp.deptype IN ('i', 'a') ORDER BY "
    "dp.refobjid, dp.refobjsubid, dp.objid) sq ON sq.refobjid = c.oid AND sq.refobjsubid = a.attnum";

// The sequence a serial column owns, NULL for any other column (identity
// columns have no default).
const char* const kOwnSequence =
    "(CASE WHEN a.attidentity = '' AND d.adbin IS NOT NULL AND sq.deptype = 'a' THEN sq.seqoid END)";

// The start or increment of the sequence that numbers an identity or serial
// column (NULL for any other column, and for a value the model's 32-bit seed
// and increment cannot hold, which then keep their defaults).
std::string NumberingSequenceValue(const char* field) {
  return std::string("(CASE WHEN (a.attidentity <> '' OR d.adbin IS NOT NULL) AND sq.") + field +
         " BETWEEN -2147483648 AND 2147483647 THEN sq." + field + " END)";
}

// The name of the sequence a column owns (kOwnSequence) where it has what
// "serial" gives one: in the table's schema, with the column's type and the
// default options, numbering the column by default. The column is written
// as SERIAL again where the name is the one the server chooses too
// (SerialSequenceName).
std::string SerialSequenceCandidate() {
  return std::string("(CASE WHEN ") + kOwnSequence +
         " IS NOT NULL AND sq.seqstart = 1 AND sq.seqincrement = 1 AND sq.seqmin = 1 AND sq.seqcache = 1 AND NOT "
         "sq.seqcycle AND sq.seqtypid = a.atttypid AND sq.seqmax = CASE a.atttypid WHEN 21 THEN 32767 WHEN 23 THEN "
         "2147483647 ELSE 9223372036854775807 END AND sq.seqnamespace = c.relnamespace AND pg_get_expr(d.adbin, "
         "d.adrelid) = 'nextval(' || quote_literal(sq.seqoid::regclass::text) || '::regclass)' THEN sq.seqname END)";
}

// The name CREATE TABLE gives the sequence of a serial column: table,
// column and "seq" joined by "_", the longer of the two names cut first
// (a character at a time, never inside one) until the whole fits the
// server's 63 bytes.
std::string SerialSequenceName(std::string_view table, std::string_view column) {
  constexpr std::size_t kAvailable = 63 - std::string_view("_seq").size() - 1;
  std::size_t tableBytes = table.size(), columnBytes = column.size();
  while (tableBytes + columnBytes > kAvailable) {
    if (tableBytes > columnBytes)
      --tableBytes;
    else
      --columnBytes;
  }
  auto clipped = [](std::string_view name, std::size_t bytes) {
    while (bytes > 0 && bytes < name.size() && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) --bytes;
    return std::string(name.substr(0, bytes));
  };
  return clipped(table, tableBytes) + "_" + clipped(column, columnBytes) + "_seq";
}

// The column rows of current servers. Identity columns, and columns numbered
// by a sequence of their own, were written as auto-number columns: they read
// back as such, with their sequence's start and increment, without the
// default that auto-numbering implies.
// A generated column's expression is its pg_attrdef row, which is no
// default: attgenerated tells them apart (servers before 12 have no such
// column). Every value is read from the joined rows: a subquery or a whole
// row made JSON for each column costs more than the rest of the statement.
std::string ColumnList(int serverVersion) {
  return std::string("a.attname as re_columnname , a.attnotnull::int as re_required , CASE WHEN ") + kOwnSequence +
         " IS NULL THEN pg_get_expr(d.adbin, d.adrelid) END as re_defaultvalue , (a.attidentity <> '' OR " +
         kOwnSequence +
         " IS NOT NULL)::int as re_autonumber , ds.description as re_comment , format_type(a.atttypid, a.atttypmod) "
         "AS re_scriptdatatype, n.nspname AS re_schemaname, " +
         (serverVersion >= 120000 ? "a.attgenerated::text" : "''::text") +
         " AS pf_generated, a.attidentity AS pf_identity, a.attndims AS pf_dimensions, " +
         NumberingSequenceValue("seqstart") + " AS re_seed, " + NumberingSequenceValue("seqincrement") +
         " AS re_increment, " + SerialSequenceCandidate() +
         " AS pf_serialsequence, CASE WHEN a.attcollation <> t.typcollation THEN (SELECT quote_ident(cn.nspname) || "
         "'.' || quote_ident(co.collname) FROM pg_collation co INNER JOIN pg_namespace cn ON cn.oid = "
         "co.collnamespace WHERE co.oid = a.attcollation) END AS pf_collation, array_to_string(a.attoptions, ', ') AS "
         "pf_options, CASE WHEN a.attstattarget > 0 THEN a.attstattarget END AS pf_statistics, quote_ident(a.attname) "
         "AS pf_quotedname, c.relname AS pf_tablename";
}
const std::string kColumnSource =
    std::string(" FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid INNER JOIN pg_type t ON a.atttypid "
                "= t.oid LEFT OUTER JOIN pg_description ds ON ds.objoid = a.attrelid AND ds.classoid = "
                "'pg_class'::regclass AND ds.objsubid=a.attnum LEFT OUTER JOIN pg_attrdef d ON d.adrelid = c.oid AND "
                "d.adnum = a.attnum") +
    kColumnSequenceSource +
    " INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE a.attnum > 0 AND NOT a.attisdropped";
const std::string kCheckList = std::string("conname AS re_conname , ") + kCheckText +
                               " AS re_constraint ,        ds.description as re_comment, n.nspname AS re_schemaname";
// A partition's copies of its parent's checks come with the partition.
const char* const kCheckSource =
    "  FROM pg_constraint ch INNER JOIN pg_class t ON ch.conrelid = t.oid LEFT OUTER JOIN      pg_description ds ON "
    "ds.objoid = ch.oid, pg_namespace n  WHERE ch.contype = 'c'  AND ch.conislocal AND t.relnamespace = n.oid";
// Objects the server made itself for a partition from its parent's (index
// partitions, cloned foreign keys and triggers) are made again when the
// partition is; they depend on the parent's object with deptype 'P'.
std::string NotPartitionClone(const char* catalogue, const char* oid) {
  return std::string(" AND NOT EXISTS (SELECT 1 FROM pg_depend pd WHERE pd.classid = '") + catalogue +
         "'::regclass AND pd.objid = " + oid + " AND pd.deptype = 'P')";
}
// What a key's index holds beyond its key columns, as the key's clauses
// write it, each part NULL where it has none: INCLUDE (columns), WITH
// (storage parameters), USING INDEX TABLESPACE. index and indexClass are
// the index's pg_index and pg_class rows; servers before 11 have no
// INCLUDE (nor indnkeyatts). The subqueries run only for the keys that
// have such a part.
std::string KeyIndexClauses(const std::string& index, const std::string& indexClass, bool include) {
  const std::string keyCount = index + (include ? ".indnkeyatts" : ".indnatts");
  return "CASE WHEN " + index + ".indnatts > " + keyCount +
         " THEN 'INCLUDE (' || (SELECT string_agg(quote_ident(ia.attname), ', ' ORDER BY ik.n) FROM unnest(" + index +
         ".indkey::int2[]) WITH ORDINALITY AS ik(attnum, n) INNER JOIN pg_attribute ia ON ia.attrelid = " + index +
         ".indrelid AND ia.attnum = ik.attnum WHERE ik.n > " + keyCount + ") || ')' END, 'WITH (' || array_to_string(" +
         indexClass + ".reloptions, ', ') || ')', CASE WHEN " + indexClass +
         ".reltablespace <> 0 THEN 'USING INDEX TABLESPACE ' || quote_ident((SELECT xt.spcname FROM pg_tablespace xt "
         "WHERE xt.oid = " +
         indexClass + ".reltablespace)) END";
}
// A UNIQUE constraint's columns in key order, one row each, with its
// clauses as a script writes them (NULLS NOT DISTINCT, which servers before
// 15 do not have, first: it stands before the column list).
std::string UniqueList(bool include) {
  return "k.conname AS re_conname, a.attname AS re_columnname, concat_ws(' ', CASE WHEN (to_jsonb(ui) ->> "
         "'indnullsnotdistinct')::boolean THEN 'NULLS NOT DISTINCT' END, " +
         KeyIndexClauses("ui", "uc", include) +
         ", CASE WHEN k.condeferrable THEN 'DEFERRABLE' END, CASE WHEN k.condeferred THEN 'INITIALLY DEFERRED' END) AS "
         "re_constraintoptions";
}
// A primary key's clauses, and how many of its index's columns are key
// columns (the others are its INCLUDE columns). Only a deferrable key's
// index is not checked at once, which spares the look-up of the others.
std::string KeyList(bool include) {
  return std::string(include ? "i.indnkeyatts" : "i.indnatts") + " AS pf_keycount, concat_ws(' ', " +
         KeyIndexClauses("i", "ic", include) +
         ", CASE WHEN NOT i.indimmediate THEN (SELECT concat_ws(' ', 'DEFERRABLE', CASE WHEN k.condeferred THEN "
         "'INITIALLY DEFERRED' END) FROM pg_constraint k WHERE k.conindid = i.indexrelid AND k.conrelid = i.indrelid "
         "AND k.contype = 'p') END) AS pf_keyoptions";
}
const char* const kUniqueSource =
    " FROM pg_constraint k INNER JOIN pg_class c ON k.conrelid = c.oid INNER JOIN pg_namespace n ON c.relnamespace = "
    "n.oid LEFT OUTER JOIN pg_index ui ON ui.indexrelid = k.conindid LEFT OUTER JOIN pg_class uc ON uc.oid = "
    "k.conindid CROSS JOIN LATERAL unnest(k.conkey) WITH "
    "ORDINALITY AS kc(attnum, position) INNER JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = kc.attnum "
    "WHERE k.contype = 'u' AND k.conislocal";
const std::string kKeySource =
    " FROM pg_index i INNER JOIN pg_class c ON i.indrelid = c.oid INNER JOIN pg_class ic ON i.indexrelid = ic.oid "
    "INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE indisprimary = true" +
    NotPartitionClone("pg_class", "ic.oid");
// The server's whole definition of each index; its key columns, the
// expressions among them, come apart from it (the catalogue keeps the
// expressions in one list).
const char* const kIndexList =
    "ic.relname as CONSTRAINT_NAME, ds.description,  i.indisunique, i.indkey, c.relkind, n.nspname, am.amname, "
    "pg_get_indexdef(i.indexrelid) AS def";
// The indexes of UNIQUE constraints are read as those constraints; an
// EXCLUDE constraint's index is no index of its own (the constraint is
// named in the log, see LogUnmodelledObjects).
const std::string kIndexSource =
    "  FROM pg_index i INNER JOIN  pg_class c ON i.indrelid = c.oid INNER JOIN  pg_class ic ON i.indexrelid = ic.oid "
    "INNER JOIN pg_am am ON am.oid = ic.relam LEFT OUTER JOIN  pg_description ds ON ds.objoid = ic.oid, pg_namespace "
    "n  WHERE indisprimary = false  AND c.relnamespace = n.oid AND NOT EXISTS (SELECT 1 FROM pg_constraint uk WHERE "
    "uk.conindid = i.indexrelid AND uk.conrelid = i.indrelid AND uk.contype IN ('u', 'x'))" +
    NotPartitionClone("pg_class", "ic.oid");
const std::string kTriggerSource =
    " FROM pg_trigger t INNER JOIN pg_class c ON t.tgrelid = c.oid INNER JOIN pg_namespace n ON c.relnamespace = n.oid "
    "LEFT OUTER JOIN pg_description ds ON ds.objoid = t.oid WHERE c.relkind IN ('r', 'p')" +
    NotPartitionClone("pg_trigger", "t.oid") + " AND ";
const char* const kTriggerList =
    "t.oid, t.tgname AS TRIGGER_NAME, c.relname AS TABLE_NAME , n.nspname, pg_get_triggerdef(t.oid) AS def, "
    "ds.description";

// The sequence of an identity column, and one a column owns and is numbered
// by (see kOwnSequence): the column, read as auto-numbered, makes it again.
const char* const kNotColumnSequence =
    "NOT EXISTS (SELECT 1 FROM pg_depend sd LEFT OUTER JOIN pg_attrdef sdd ON sdd.adrelid = sd.refobjid AND sdd.adnum "
    "= sd.refobjsubid WHERE sd.classid = 'pg_class'::regclass AND sd.objid = c.oid AND sd.refclassid = "
    "'pg_class'::regclass AND sd.refobjsubid > 0 AND (sd.deptype = 'i' OR (sd.deptype = 'a' AND sdd.adbin IS NOT "
    "NULL)))";

// Functions an extension made (CREATE EXTENSION makes them again).
const char* const kNotExtensionMember =
    "NOT EXISTS (SELECT 1 FROM pg_depend xd WHERE xd.classid = 'pg_proc'::regclass AND xd.objid = p.oid AND "
    "xd.deptype = 'e')";
const char* const kNotExtensionType =
    "NOT EXISTS (SELECT 1 FROM pg_depend xd WHERE xd.classid = 'pg_type'::regclass AND xd.objid = t.oid AND "
    "xd.deptype = 'e')";

// The words for one per-table kind in a log line.
const char* AllTablesKindName(TRevEngQueryKind kind) {
  switch (kind) {
    case rqColumns: return "columns";
    case rqCheckConstraints: return "check constraints";
    case rqPrimaryKey: return "primary keys";
    case rqUniqueConstraints: return "unique constraints";
    case rqIndexes: return "indexes";
    case rqTriggers: return "triggers";
    default: return "catalogue rows";
  }
}

// Rows handed in whole: what a reader gets when every table's rows were read at once.
class TRowsDataSet : public TDBDataSet {
public:
  TRowsDataSet(const std::vector<TDBFieldDef>& columns, const std::vector<TDBRow>& rows)
      : columns_(columns), rows_(rows) {}

protected:
  void DoOpen() override { SetResult(columns_, rows_); }

private:
  std::vector<TDBFieldDef> columns_;
  std::vector<TDBRow> rows_;
};

}  // namespace

TVELReferentialAction PostgreSQLReferentialAction(std::string_view letter) {
  if (SameText(letter, "r")) return TVELReferentialAction::Restrict;
  if (SameText(letter, "c")) return TVELReferentialAction::Cascade;
  if (SameText(letter, "n")) return TVELReferentialAction::SetNull;
  if (SameText(letter, "d")) return TVELReferentialAction::SetDefault;
  return TVELReferentialAction::None;
}

std::string PostgreSQLScriptType(std::string_view formatted) {
  // The type list names the zoned types by their short names; its reader
  // takes two words at most, so "with time zone" would be left behind.
  static const std::pair<std::string_view, std::string_view> kZoned[] = {
      {"timestamp", "timestamptz"}, {"time", "timetz"}};
  std::string text(formatted);
  for (const auto& [base, zoned] : kZoned) {
    if (!StartsWithText(text, base)) continue;
    std::size_t at = base.size();
    if (at < text.size() && text[at] == '(') at = text.find(')', at) + 1;
    if (at == 0 || at > text.size()) continue;
    const std::string_view rest = std::string_view(text).substr(at);
    const std::string typmod = text.substr(base.size(), at - base.size());
    for (const auto& [words, name] : {std::pair{std::string_view(" with time zone"), zoned},
                                      std::pair{std::string_view(" without time zone"), base}})
      if (StartsWithText(rest, words)) return std::string(name) + typmod + std::string(rest.substr(words.size()));
  }
  return text;
}

bool TPostgreSQLConnection::CurrentServerTarget() const { return SameText(DBID(), "postgresql9"); }

std::string TPostgreSQLConnection::SchemaParameter() const { return Parameters.GetValue("SCHEMANAME"); }

std::string TPostgreSQLConnection::GetExcludedSchemasSQL() {
  if (ExcludedSchemas.empty()) return {};
  std::string text = "(";
  for (std::size_t i = 0; i < ExcludedSchemas.size(); ++i) text += (i ? "," : "") + QuoteSQLString(ExcludedSchemas[i]);
  return text + ")";
}

std::string TPostgreSQLConnection::GetRevEngSQL(TRevEngQueryKind kind) {
  const bool current = CurrentServerTarget();
  const std::string schema = SchemaParameter();
  // The schema condition of the listings; the domain text is formatted by
  // the base before it runs, so its percent signs are written doubled.
  auto schemaCondition = [&](const char* column, bool formatted) {
    if (schema.empty()) return std::string(" AND ") + column + " not in " + GetExcludedSchemasSQL();
    std::string literal = QuoteSQLString(schema);
    if (formatted) literal = ReplaceAllIgnoringCase(literal, "%", "%%");
    return std::string(" AND ") + column + " = " + literal;
  };
  switch (kind) {
    // The lists are ordered: without it the server gives the order of the
    // plan it chose, which changes when its statistics of the catalogue do.
    case rqTableNames:
    case rqTables:
      // One row a table: a description is keyed by object, catalogue and
      // sub-object.
      return "SELECT c.relname AS re_tablename , ds.description as re_comment , n.nspname as re_schemaname FROM "
             "pg_class c LEFT OUTER JOIN pg_description ds ON ds.objoid = c.oid AND ds.classoid = "
             "'pg_class'::regclass AND ds.objsubid = 0 INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE "
             "c.relkind IN ('r', 'p')" +
             schemaCondition("n.nspname", false) + " ORDER BY n.nspname, c.relname";
    case rqColumns:
      if (current)
        return "Select " + ColumnList(ServerVersion()) + kColumnSource +
               " AND c.relname = '%s' and n.nspname = '%schemaobject'  ORDER BY a.attnum";
      return "Select a.attname as re_columnname , a.attnotnull as re_required , d.adsrc as re_defaultvalue , "
             "ds.description as re_comment , format_type(a.atttypid, a.atttypmod) AS re_scriptdatatype, n.nspname AS "
             "re_schemaname FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid INNER JOIN pg_type t ON "
             "a.atttypid = t.oid LEFT OUTER JOIN pg_description ds ON ds.objoid = a.attrelid AND "
             "ds.objsubid=a.attnum LEFT OUTER JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum, "
             "pg_namespace n WHERE attnum > 0 AND attisdropped <> 't' AND c.relname = '%s' and c.relnamespace = n.oid "
             " and n.nspname = '%schemaobject'  ORDER BY a.attnum";
    case rqCheckConstraints:
      if (current)
        return std::string("SELECT ") + kCheckList + kCheckSource +
               "  AND t.relname = '%s'  AND n.nspname = '%schemaobject'  ORDER BY ch.oid";
      return "SELECT conname AS re_conname , consrc AS re_constraint ,        ds.description as re_comment, n.nspname "
             "AS re_schemaname  FROM pg_constraint ch INNER JOIN pg_class t ON ch.conrelid = t.oid LEFT OUTER JOIN     "
             " "
             "pg_description ds ON ds.objoid = ch.oid, pg_namespace n  WHERE ch.contype = 'c'  AND t.relname = '%s'  "
             "AND "
             "t.relnamespace = n.oid  AND n.nspname = '%schemaobject' ";
    case rqViews:
      return "SELECT c.relname AS re_viewname , ds.description AS re_comment , n.nspname AS re_schemaname , "
             "pg_get_viewdef(quote_ident(n.nspname) || '.' || quote_ident(c.relname)) AS re_body FROM pg_class c LEFT "
             "OUTER JOIN pg_description ds ON ds.objoid = c.oid AND ds.classoid = 'pg_class'::regclass AND "
             "ds.objsubid = 0 INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE "
             "c.relkind IN ('v', 'm')" +
             schemaCondition("n.nspname", false) + " ORDER BY n.nspname, c.relname";
    case rqUniqueConstraints:
      if (!current) return {};
      return "SELECT " + UniqueList(ServerVersion() >= 110000) + kUniqueSource +
             " AND c.relname = '%s' AND n.nspname = '%schemaobject' ORDER BY k.oid, kc.position";
    case rqProcedures:
      return "SELECT n.nspname as re_schemaname, p.proname AS re_procname FROM pg_proc p LEFT OUTER JOIN "
             "pg_description "
             "ds ON ds.objoid = p.oid INNER JOIN pg_namespace n ON p.pronamespace = n.oid LEFT JOIN pg_type t ON t.oid "
             "= p.prorettype INNER JOIN pg_language l ON l.oid = p.prolang WHERE true" +
             schemaCondition("n.nspname", false);
    case rqDomains:
      return std::string("SELECT t.typname AS re_domainname , n.nspname as re_schemaname , format_type(bt.oid, "
                         "t.typtypmod) AS re_scriptdatatype , t.typdefault as re_defaultvalue , ds.description as "
                         "re_comment , conname as re_checkconname , ") +
             (current ? kCheckText : "consrc") +
             " as re_checkconstraint FROM pg_type t LEFT OUTER JOIN pg_description ds ON ds.objoid = t.oid INNER JOIN "
             "pg_namespace n ON t.typnamespace = n.oid LEFT OUTER JOIN pg_type bt ON t.typbasetype = bt.oid LEFT OUTER "
             "JOIN pg_constraint ch ON ch.contypid = t.oid" +
             std::string(current ? " AND ch.contype = 'c'" : "") +
             " LEFT OUTER JOIN pg_description conds ON conds.objoid  = ch.oid WHERE t.typtype = 'd' AND " +
             kNotExtensionType + schemaCondition("n.nspname", true) + (current ? " ORDER BY n.nspname, t.typname, ch.oid" : "");
    case rqSequences:
      return "SELECT n.nspname as re_schemaname, c.relname AS RE_SEQUENCENAME FROM pg_class c INNER JOIN pg_namespace "
             "n "
             "ON c.relnamespace = n.oid WHERE c.relkind = 'S'" +
             schemaCondition("n.nspname", false);
    default:
      return {};
  }
}

bool TPostgreSQLConnection::AddDomainCheck(TVELDataDictionary* model, std::string_view domainName, std::string_view,
                                           std::string_view check) {
  if (check.empty()) return false;
  TVELDomain* domain = model->FindDomainByName(domainName);
  if (domain == nullptr) return false;
  const std::string present = domain->GetCheckConstraint();
  domain->SetCheckConstraint(present.empty() ? std::string(check)
                                             : present + " AND (" + std::string(check) + ")");
  return true;
}

// ---------------------------------------------------------------- columns and checks

namespace {

// An IN list on a character column is kept as ANY ((ARRAY['a', 'b'])::text[]);
// the same text run again is kept as ANY (ARRAY['a', 'b']). For an array of
// string literals the cast names the type the literals take anyway, so it
// goes with its parentheses and the text reads back as it was written.
std::string WithoutLiteralArrayCasts(std::string text) {
  static const std::string kOpen = "(ARRAY[";
  static const std::string kClose = "])::TEXT[]";
  for (std::size_t at = UpperCase(text).find(kOpen); at != std::string::npos;
       at = UpperCase(text).find(kOpen, at + 1)) {
    std::size_t i = at + kOpen.size();
    bool literalsOnly = true;
    while (i < text.size() && text[i] != ']') {
      if (text[i] == '\'') {
        for (++i; i < text.size(); ++i)
          if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') ++i;
            else break;
          }
        if (i < text.size()) ++i;
      } else if (text[i] == ',' || text[i] == ' ') {
        ++i;
      } else {
        literalsOnly = false;
        break;
      }
    }
    if (!literalsOnly || i >= text.size() || UpperCase(text.substr(i, kClose.size())) != kClose) continue;
    text.erase(i + 1, kClose.size() - 1);
    text.erase(at, 1);
  }
  return text;
}

// The server keeps "c IN ('a', 'b')" on a character varying column as
// "(c)::text = ANY ((ARRAY['a'::character varying, 'b'::character
// varying])::text[])" (NOT IN as "<> ALL"). Without its casts that would run
// as an array of text, which the server keeps otherwise; the IN list it was
// made from gives the same text again. Other forms are left as they are.
std::string CharacterInLists(std::string text) {
  static constexpr std::string_view kCast = "::text";
  static constexpr std::string_view kItemCast = "::character varying";
  static constexpr std::string_view kEnd = "])::text[])";
  for (std::size_t at = text.find(kCast); at != std::string::npos; at = text.find(kCast, at + 1)) {
    const std::string_view rest = std::string_view(text).substr(at + kCast.size());
    bool negated = false;
    std::size_t item = 0;
    if (rest.starts_with(" = ANY ((ARRAY[")) item = 15;
    else if (rest.starts_with(" <> ALL ((ARRAY[")) item = 16, negated = true;
    else continue;
    // The left side: a parenthesised operand, a quoted name or a bare one.
    std::size_t start = at;
    if (start > 0 && text[start - 1] == ')') {
      int depth = 0;
      bool literal = false;
      while (start > 0) {
        const char c = text[--start];
        if (c == '\'') literal = !literal;
        else if (!literal && c == ')') ++depth;
        else if (!literal && c == '(' && --depth == 0) break;
      }
      if (depth != 0) continue;
    } else if (start > 0 && text[start - 1] == '"') {
      // A doubled quote inside the name is one of its characters.
      std::size_t open = start - 1;
      do open = open == 0 ? std::string::npos : text.rfind('"', open - 1);
      while (open != std::string::npos && open > 0 && text[open - 1] == '"' && open-- > 1);
      if (open == std::string::npos) continue;
      start = open;
    } else {
      while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
        --start;
      if (start == at) continue;
    }
    // The items: string literals, each cast to character varying.
    TStringList items;
    std::size_t i = at + kCast.size() + item;
    bool matched = false;
    while (i < text.size() && text[i] == '\'') {
      std::size_t close = i + 1;
      for (; close < text.size(); ++close)
        if (text[close] == '\'') {
          if (close + 1 < text.size() && text[close + 1] == '\'') ++close;
          else break;
        }
      if (close >= text.size() || std::string_view(text).substr(close + 1, kItemCast.size()) != kItemCast) break;
      items.push_back(text.substr(i, close + 1 - i));
      i = close + 1 + kItemCast.size();
      if (std::string_view(text).substr(i, 2) == ", ") {
        i += 2;
      } else {
        matched = std::string_view(text).substr(i, kEnd.size()) == kEnd;
        break;
      }
    }
    if (!matched) continue;
    const std::string list =
        text.substr(start, at - start) + (negated ? " NOT IN (" : " IN (") + JoinStrings(items, ", ") + ")";
    text.replace(start, i + kEnd.size() - start, list);
    at = start + list.size() - 1;
  }
  return text;
}

}  // namespace

void TPostgreSQLConnection::RemoveCasts(TVELEntity& entity) {
  auto withoutCasts = [](std::string text) {
    // A literal cast to text and then to its type is read at each call:
    // nextval(('seq'::text)::regclass) looks its sequence up, and
    // ('now'::text)::date gives the day of the insert. Without the casts the
    // literal would be read once, when the table is made.
    if (UpperCase(text).find("::TEXT)::") != std::string::npos) return text;
    // Only a whole cast goes: ::text[] is an array cast that needs its type,
    // and ::date is no cast in ::daterange.
    for (std::string_view cast : {"::text", "::date", "::regclass", "::character varying"}) {
      const std::string upper = UpperCase(cast);
      for (std::size_t at = UpperCase(text).find(upper); at != std::string::npos;
           at = UpperCase(text).find(upper, at)) {
        const std::size_t end = at + cast.size();
        const bool whole = end >= text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) ||
                                                   text[end] == '_' || text[end] == '[');
        if (whole)
          text.erase(at, cast.size());
        else
          at = end;
      }
    }
    return WithoutLiteralArrayCasts(text);
  };
  for (TVELAttribute* attribute : entity.Attributes) {
    attribute->SetDefaultValue(withoutCasts(attribute->GetDefaultValue()));
    attribute->CheckConstraint->Value = withoutCasts(CharacterInLists(attribute->CheckConstraint->Value));
  }
  for (TVELConstraint* constraint : entity.GetAllConstraints())
    if (constraint->Kind == TVELConstraintKind::Check)
      constraint->Value = withoutCasts(CharacterInLists(constraint->Value));
}

void TPostgreSQLConnection::RevEngColumns(TVELEntity* entity) {
  TDBConnection::RevEngColumns(entity);
  RemoveCasts(*entity);
}

TVELAttribute* TPostgreSQLConnection::AddColumnFromRow(TVELEntity* entity, TDBQuery& query) {
  TVELAttribute* attribute = TDBConnection::AddColumnFromRow(entity, query);
  // The type's text has one pair of brackets whatever the declaration had;
  // the column keeps the declared dimensions.
  const int dimensions = std::atoi(query.FieldAsStringByName("pf_dimensions").c_str());
  if (attribute != nullptr && dimensions > 1 && attribute->DataType->ArrayOptions == "[]") {
    std::string brackets;
    for (int i = 0; i < dimensions; ++i) brackets += "[]";
    attribute->DataType->SetArrayOptions(brackets);
  }
  const std::string generated = query.FieldAsStringByName("pf_generated");
  if (attribute != nullptr && !generated.empty()) {
    // The expression came in as the default, which the server refuses on a
    // generated column.
    attribute->ExtraProps.SetValue("ep_generated", attribute->GetDefaultValue());
    attribute->ExtraProps.SetValue("ep_generatedkind", generated == "v" ? "VIRTUAL" : "STORED");
    attribute->SetDefaultValue("");
  }
  if (attribute != nullptr && attribute->GetDomain() != nullptr) {
    // Taking the domain gave the column the domain's default; the column's
    // own default (or none, when the domain's applies) is the row's.
    attribute->SetDefaultValue(
        std::string(TrimView(StripEnclosingParens(query.FieldAsStringByName("re_defaultvalue")))));
  }
  const std::string serialSequence = query.FieldAsStringByName("pf_serialsequence");
  const bool serial = attribute != nullptr && !serialSequence.empty() &&
                      serialSequence == SerialSequenceName(query.FieldAsStringByName("pf_tablename"),
                                                           query.FieldAsStringByName("re_columnname")) &&
                      attribute->GetDomain() == nullptr &&
                      (SameText(attribute->DataType->DataType, "INTEGER") ||
                       SameText(attribute->DataType->DataType, "BIGINT"));
  if (serial) {
    // "serial" is no type the server keeps: it is the column's type numbered
    // by a sequence the column owns. Written as an identity it would make
    // another kind of column.
    static const std::pair<std::string_view, std::string_view> kSerials[] = {{"INTEGER", "SERIAL"},
                                                                             {"BIGINT", "BIGSERIAL"}};
    for (const auto& [type, name] : kSerials)
      if (SameText(attribute->DataType->DataType, type)) {
        // The type numbers the column itself: the auto-number flag would
        // have the target choose an identity for it again.
        attribute->DataType->SetAutoNumber(false);
        attribute->DataType->SetDataType(name);
        break;
      }
  } else if (attribute != nullptr && attribute->DataType->AutoNumber &&
             query.FieldAsStringByName("pf_identity").empty()) {
    const TVELEntity* table = attribute->GetEntity();
    Log(TVELMessageKind::Warning, attribute,
        Fmt("Column \"%s.%s\" is numbered by a sequence of its own that no serial type of the target makes as it is "
            "(its type, name or options differ); it comes in as an identity column.",
            table != nullptr ? table->GetName() : std::string(), attribute->GetName()));
  }
  // An identity numbered ALWAYS refuses the values an insert gives; the
  // target writes that kind again.
  if (attribute != nullptr && query.FieldAsStringByName("pf_identity") == "a")
    attribute->ExtraProps.SetValue("ep_identitykind", "ALWAYS");
  if (attribute != nullptr) {
    const std::string collation = query.FieldAsStringByName("pf_collation");
    if (!collation.empty()) attribute->Collate = collation;
    // The planner's settings of a column have no place in a column's
    // definition: the table's closing script sets them again.
    const std::string options = query.FieldAsStringByName("pf_options");
    const std::string statistics = query.FieldAsStringByName("pf_statistics");
    const std::string column = query.FieldAsStringByName("pf_quotedname");
    if (!options.empty())
      AppendEndTableStatement(*entity, "ALTER TABLE ONLY %tablename% ALTER COLUMN " + column + " SET (" + options + ");");
    if (!statistics.empty())
      AppendEndTableStatement(*entity,
                              "ALTER TABLE ONLY %tablename% ALTER COLUMN " + column + " SET STATISTICS " + statistics + ";");
  }
  return attribute;
}

void TPostgreSQLConnection::SetDataTypeFromScript(TVELDatabaseObject* object, std::string_view typeText) {
  TDBConnection::SetDataTypeFromScript(object, PostgreSQLScriptType(typeText));
  // A type the target's list lacks (a range, a geometric or an extension's
  // type) becomes the list's nearest when the import ends: say so here,
  // where the column is known.
  auto* attribute = dynamic_cast<TVELAttribute*>(object);
  auto* model = dynamic_cast<TVELDataDictionary*>(GetRootOwner(object));
  if (attribute == nullptr || model == nullptr || model->DataTypes == nullptr || attribute->GetDomain() != nullptr)
    return;
  const std::string name = attribute->DataType->DataType;
  if (name.empty() || model->DataTypes->FindListName(name) != nullptr) return;
  TDefRec chosen;
  std::string ignored;
  model->DataTypes->FindBestMatch(-1, name, chosen, ignored);
  const TVELEntity* table = attribute->GetEntity();
  Log(TVELMessageKind::Warning, attribute,
      Fmt("Column \"%s.%s\" is of type \"%s\", which %s does not list; it comes in as \"%s\".",
          table != nullptr ? table->GetName() : std::string(), attribute->GetName(), std::string(TrimView(typeText)),
          Settings.dbmsname, chosen.ListName));
}

void TPostgreSQLConnection::RevEngCheckConstraints(TVELEntity* entity) {
  TDBConnection::RevEngCheckConstraints(entity);
  RemoveCasts(*entity);
}

void TPostgreSQLConnection::BeforeReverseEngineer() {
  columnNumbers_.clear();
  columnNumbersRead_ = false;
  typeNames_.clear();
  serverVersion_ = -1;
  allTables_.clear();
  importing_ = true;
  // The catalogue statements join many small tables, and their cost
  // estimate passes the point where the server compiles a statement before
  // running it: the compiling takes longer than running it plainly. Servers
  // before 11 do not compile statements.
  try {
    if (IsConnected() && ServerVersion() >= 110000) ExecCommand("SET jit = off");
  } catch (const std::exception&) {
    // The import only runs slower.
  }
}

void TPostgreSQLConnection::AfterReverseEngineer() {
  importing_ = false;
  allTables_.clear();
  try {
    if (IsConnected() && ServerVersion() >= 110000) ExecCommand("RESET jit");
  } catch (const std::exception&) {
  }
}

std::string TPostgreSQLConnection::SchemaFilter() const {
  const std::string schema = SchemaParameter();
  return schema.empty() ? " AND n.nspname not in " + const_cast<TPostgreSQLConnection*>(this)->GetExcludedSchemasSQL()
                        : Fmt(" AND n.nspname = %Q", schema);
}

std::string TPostgreSQLConnection::AllTablesStatement(TRevEngQueryKind kind) const {
  const std::string filter = SchemaFilter();
  // Keys with INCLUDE columns came with servers 11.
  const bool include = const_cast<TPostgreSQLConnection*>(this)->ServerVersion() >= 110000;
  switch (kind) {
    case rqColumns:
      return "SELECT n.nspname AS pf_schema, c.relname AS pf_table, " +
             ColumnList(const_cast<TPostgreSQLConnection*>(this)->ServerVersion()) + kColumnSource +
             " AND c.relkind IN ('r', 'p')" + filter + " ORDER BY n.nspname, c.relname, a.attnum";
    case rqCheckConstraints:
      return "SELECT n.nspname AS pf_schema, t.relname AS pf_table, " + kCheckList + kCheckSource + filter +
             " ORDER BY ch.oid";
    case rqPrimaryKey:
      return "SELECT n.nspname AS pf_schema, c.relname AS pf_table, ic.relname AS INDEX_NAME, i.indkey, " +
             KeyList(include) + kKeySource + filter;
    case rqUniqueConstraints:
      return "SELECT n.nspname AS pf_schema, c.relname AS pf_table, " + UniqueList(include) + kUniqueSource +
             filter + " ORDER BY k.oid, kc.position";
    case rqIndexes:
      return std::string("SELECT n.nspname AS pf_schema, c.relname AS pf_table, ") + kIndexList + kIndexSource +
             filter + " ORDER BY ic.relname";
    case rqTriggers:
      return std::string("SELECT n.nspname AS pf_schema, c.relname AS pf_table, ") + kTriggerList + kTriggerSource +
             "t.tgisinternal = 'f'" + filter + " ORDER BY t.tgname";
    default:
      return {};
  }
}

const TPostgreSQLConnection::TAllTablesRows* TPostgreSQLConnection::AllTablesRows(TRevEngQueryKind kind) {
  if (!importing_ || !CurrentServerTarget()) return nullptr;
  TAllTablesRows& rows = allTables_[kind];
  if (!rows.Read) {
    rows.Read = true;
    const std::string statement = AllTablesStatement(kind);
    if (statement.empty()) return nullptr;
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(statement);
      for (const auto& field : query->Fields()) rows.Columns.push_back({field->Name, field->DataType});
      for (; !query->Eof(); query->Next()) {
        TDBRow row;
        for (const auto& field : query->Fields()) row.push_back(field->Value);
        rows.ByTable[query->FieldAsStringByName("pf_schema") + '\0' + query->FieldAsStringByName("pf_table")]
            .push_back(std::move(row));
      }
      rows.Usable = true;
    } catch (const std::exception& e) {
      // Each table is read with its own statement instead; a fault that
      // lasts shows there, table by table.
      rows.ByTable.clear();
      rows.Columns.clear();
      Log(TVELMessageKind::Warning, nullptr,
          Fmt("The %s of all tables could not be read at once; each table is read on its own. ",
              AllTablesKindName(kind)) +
              e.what());
    }
  }
  return rows.Usable ? &rows : nullptr;
}

std::unique_ptr<TDBQuery> TPostgreSQLConnection::TableRows(TRevEngQueryKind kind, const TVELEntity& entity,
                                                           const std::string& statement) {
  const TAllTablesRows* rows = AllTablesRows(kind);
  if (rows == nullptr) return OpenCatalogue(statement);
  static const std::vector<TDBRow> kNone;
  const auto found = rows->ByTable.find(entity.Schema + '\0' + entity.GetName());
  std::unique_ptr<TDBQuery> query = CreateQuery();
  query->DataSet = std::make_unique<TRowsDataSet>(rows->Columns, found == rows->ByTable.end() ? kNone : found->second);
  query->Open();
  return query;
}

std::unique_ptr<TDBQuery> TPostgreSQLConnection::OpenTableCatalogue(TRevEngQueryKind kind, const TVELEntity& entity,
                                                                    const std::string& statement) {
  if (AllTablesRows(kind) != nullptr) return TableRows(kind, entity, statement);
  return TDBConnection::OpenTableCatalogue(kind, entity, statement);
}

TVELAttribute* TPostgreSQLConnection::FindAttributeByNumber(TVELEntity* table, std::string_view number) {
  // Keys, indexes and foreign keys name their columns by number, several
  // times per table: the numbers of all tables come in one statement.
  if (!columnNumbersRead_) {
    columnNumbersRead_ = true;
    const std::string schema = SchemaParameter();
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          "SELECT n.nspname, c.relname, a.attnum, a.attname FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid "
          "= c.oid INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE a.attnum > 0 AND NOT a.attisdropped AND "
          "c.relkind IN ('r', 'p') AND n.nspname" +
          (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)));
      for (; !query->Eof(); query->Next())
        columnNumbers_.emplace(query->FieldAsStringByName("nspname") + '\0' + query->FieldAsStringByName("relname") +
                                   '\0' + query->FieldAsStringByName("attnum"),
                               query->FieldAsStringByName("attname"));
    } catch (const std::exception& e) {
      // Read one by one below.
      columnNumbers_.clear();
      Log(TVELMessageKind::Warning, nullptr,
          std::string("The column numbers of all tables could not be read at once; each is read on its own. ") +
              e.what());
    }
  }
  const auto known = columnNumbers_.find(table->Schema + '\0' + table->GetName() + '\0' + std::string(number));
  if (known != columnNumbers_.end())
    return dynamic_cast<TVELAttribute*>(table->Attributes.FindByName(known->second));
  const std::unique_ptr<TDBQuery> query = OpenCatalogue(
      Fmt("SELECT attname, attnum, c.relname FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid INNER "
          "JOIN pg_namespace n ON c.relnamespace = n.oid WHERE attnum = %Q AND c.relname = %Q AND n.nspname = %Q",
          number, table->GetName(), table->Schema));
  if (query->Eof()) return nullptr;
  return dynamic_cast<TVELAttribute*>(table->Attributes.FindByName(query->FieldAsStringByName("attname")));
}

void TPostgreSQLConnection::RevEngPrimaryKey(TVELEntity* entity) {
  entity->PKConstraint->SetNameTemplate("");
  try {
    const std::unique_ptr<TDBQuery> query = TableRows(
        rqPrimaryKey, *entity,
        FormatArgs("SELECT c.relname as TABLE_NAME, ic.relname AS INDEX_NAME, i.indkey, " +
                       KeyList(ServerVersion() >= 110000) + kKeySource +
                       " AND c.relname = %Q AND n.nspname = %Q",
                   {TFmtArg(entity->GetName()), TFmtArg(entity->Schema)}));
    for (; !query->Eof(); query->Next()) {
      entity->PKConstraint->SetNameTemplate(query->FieldAsStringByName("INDEX_NAME"));
      Log(TVELMessageKind::Info, entity,
          Fmt("Adding primary key constraint \"%s.%s\".", entity->GetName(), entity->PKConstraint->GetName()));
      entity->PKConstraint->Options = query->FieldAsStringByName("pf_keyoptions");
      TStringList numbers = SplitAtBlanks(query->FieldAsStringByName("indkey"));
      // The columns after the key's own are its INCLUDE columns, which the
      // options name.
      const int keyCount = StrToIntDef(query->FieldAsStringByName("pf_keycount"), static_cast<int>(numbers.size()));
      if (keyCount >= 0 && static_cast<std::size_t>(keyCount) < numbers.size()) numbers.resize(static_cast<std::size_t>(keyCount));
      for (const std::string& number : numbers) {
        if (TVELAttribute* attribute = FindAttributeByNumber(entity, number))
          entity->PKConstraint->GetAttributeIDs().AddAttribute(*attribute);
        else
          Log(TVELMessageKind::Warning, entity,
              Fmt("Primary key \"%s.%s\" leaves out column number %s: the table has no such column.",
                  entity->GetName(), entity->PKConstraint->GetName(), number));
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving primary key for table \"%s\".", entity->GetName()), e);
  }
}

// ---------------------------------------------------------------- indexes and triggers

namespace {

// An index as pg_get_indexdef writes it: the elements of its key column
// list, each with its collation, operator class, order and NULLS placing,
// and what follows the list (INCLUDE, NULLS NOT DISTINCT, WITH, WHERE).
struct TPgIndexDefinition {
  TStringList Elements;
  std::string After;
};

// The list is the first parenthesis outside quoted names; its elements part
// at commas outside parentheses, brackets, literals and quoted names.
TPgIndexDefinition SplitPgIndexDefinition(std::string_view def) {
  TPgIndexDefinition parts;
  char quote = 0;
  int depth = 0;
  std::size_t from = std::string_view::npos;
  for (std::size_t i = 0; i < def.size(); ++i) {
    const char c = def[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || (c == '\'' && from != std::string_view::npos)) {
      quote = c;
    } else if (c == '(' || c == '[') {
      if (depth++ == 0 && from == std::string_view::npos) from = i + 1;
    } else if ((c == ')' || c == ']') && --depth == 0 && from != std::string_view::npos) {
      parts.Elements.push_back(TrimmedText(def.substr(from, i - from)));
      parts.After = TrimmedText(def.substr(i + 1));
      return parts;
    } else if (c == ',' && depth == 1 && from != std::string_view::npos) {
      parts.Elements.push_back(TrimmedText(def.substr(from, i - from)));
      from = i + 1;
    }
  }
  parts.Elements.clear();
  return parts;
}

// The words after a column's name in its element: the name is a quoted
// name with its doubled quotes, or a bare word.
std::string WordsAfterColumnName(std::string_view element) {
  std::size_t end = 0;
  if (!element.empty() && element.front() == '"') {
    for (end = 1; end < element.size(); ++end)
      if (element[end] == '"') {
        if (end + 1 < element.size() && element[end + 1] == '"') ++end;
        else break;
      }
    ++end;
  } else {
    end = element.find(' ');
  }
  return end >= element.size() ? std::string() : TrimmedText(element.substr(end));
}

// The expression an element of the list begins with, as the server writes
// an expression key column: a call ("lower(b)", "public.f(a)",
// "COALESCE(a, 2)") or anything else in parentheses ("((a + 1))"); the
// words after it are the column's collation, operator class and order.
// Empty where the element begins otherwise.
std::string LeadingIndexExpression(std::string_view element) {
  std::size_t at = 0;
  if (element.empty()) return {};
  if (element.front() != '(') {
    // The function's name, schema-qualified or quoted as the server writes it.
    while (at < element.size() && element[at] != '(') {
      const char c = element[at];
      if (c == '"') {
        for (++at; at < element.size(); ++at)
          if (element[at] == '"') {
            if (at + 1 < element.size() && element[at + 1] == '"') ++at;
            else break;
          }
        if (at >= element.size()) return {};
        ++at;
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' ||
                 static_cast<unsigned char>(c) >= 0x80) {
        ++at;
      } else {
        return {};
      }
    }
    if (at == 0 || at >= element.size()) return {};
  }
  // The parentheses, with literals and quoted names inside them.
  int depth = 0;
  char quote = 0;
  for (; at < element.size(); ++at) {
    const char c = element[at];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '(') ++depth;
    else if (c == ')' && --depth == 0) return std::string(element.substr(0, at + 1));
  }
  return {};
}

}  // namespace

void TPostgreSQLConnection::RevEngIndexes(TVELEntity* entity) {
  if (!ImportOptionOn("RevEngIndexes")) return;
  const bool expressions = !EndsWithText(DBID(), "7");
  try {
    const std::unique_ptr<TDBQuery> query = TableRows(
        rqIndexes, *entity,
        FormatArgs(std::string(" select ") + kIndexList + kIndexSource + "  AND c.relname = %Q AND n.nspname = %Q "
                                                                          "ORDER BY ic.relname",
                   {TFmtArg(entity->GetName()), TFmtArg(entity->Schema)}));
    for (; !query->Eof(); query->Next()) {
      TVELIndex* index = nullptr;
      const std::string name = query->FieldAsStringByName("CONSTRAINT_NAME");
      try {
        index = entity->AddChild<TVELIndex>(true);
        index->SetNameTemplate(name);
        Log(TVELMessageKind::Info, index, Fmt("Adding index \"%s.%s\".", entity->GetName(), index->GetName()));
        index->Comment = query->FieldAsStringByName("description");
        index->IndexType = IsTrue(query->FieldAsStringByName("indisunique")) ? "UNIQUE" : "";
        index->IndexSortOption = "ASC";
        // Each key column with the words the server writes after it (a
        // collation, an operator class other than the type's default, DESC,
        // a NULLS placing other than the order's own), as the script import
        // keeps them; the columns after the key ones are INCLUDE columns,
        // which stay with the text after the list.
        const TPgIndexDefinition definition = SplitPgIndexDefinition(query->FieldAsStringByName("def"));
        const TStringList numbers = SplitAtBlanks(query->FieldAsStringByName("indkey"));
        for (std::size_t at = 0; at < std::min(numbers.size(), definition.Elements.size()); ++at) {
          const std::string& element = definition.Elements[at];
          if (numbers[at] != "0") {
            if (TVELAttribute* attribute = FindAttributeByNumber(entity, numbers[at])) {
              index->AddColumn(attribute, {})->SortOption = WordsAfterColumnName(element);
            } else {
              Log(TVELMessageKind::Warning, index,
                  Fmt("Index \"%s.%s\" leaves out column number %s: the table has no such column.",
                      entity->GetName(), name, numbers[at]));
            }
            continue;
          }
          if (!expressions) continue;
          const std::string expression = LeadingIndexExpression(element);
          if (!expression.empty())
            index->AddColumn(nullptr, expression)->SortOption = TrimmedText(element.substr(expression.size()));
          else
            index->AddColumn(nullptr, element);
        }
        if (expressions) index->IndexOptions = definition.After;
        const std::string method = query->FieldAsStringByName("amname");
        if (!method.empty() && method != "btree") {
          index->ExtraProps.SetValue("ep_indexmethod", method);
          // Only btree indexes are ordered; the others refuse ASC and DESC.
          index->IndexSortOption.clear();
        }
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving index \"%s.%s\".", entity->GetName(), name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError(Fmt("Error while retrieving indexes for table \"%s\".", entity->GetName()), e);
  }
}

void TPostgreSQLConnection::RevEngTableTriggers(TVELEntity* entity) {
  if (!ImportOptionOn("RevEngTriggers")) return;
  const std::string internal = CurrentServerTarget() ? "t.tgisinternal" : "t.tgisconstraint";
  try {
    const std::unique_ptr<TDBQuery> query = TableRows(
        rqTriggers, *entity,
        std::string("SELECT ") + kTriggerList + kTriggerSource + internal +
            Fmt(" = 'f' AND c.relname=%Q AND n.nspname = %Q ORDER BY t.tgname", entity->GetName(), entity->Schema));
    for (; !query->Eof(); query->Next()) {
      const std::string name = TrimmedText(query->FieldAsStringByName("TRIGGER_NAME"));
      if (!NameAccepted(name)) continue;
      try {
        auto* trigger = entity->AddChild<TVELTrigger>(true);
        trigger->SetName(name);
        Log(TVELMessageKind::Info, trigger, Fmt("Adding trigger \"%s.%s\".", entity->GetName(), trigger->GetName()));
        trigger->Code = query->FieldAsStringByName("def");
        trigger->Comment = TrimmedText(query->FieldAsStringByName("description"));
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving trigger \"%s.%s\".", entity->GetName(), name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving triggers.", e);
  }
}

bool TPostgreSQLConnection::IsTriggerDisabled(const TVELTrigger* trigger) {
  const TVELEntity* table = trigger->GetEntity();
  const std::string internal = CurrentServerTarget() ? "t.tgisinternal" : "t.tgisconstraint";
  const std::unique_ptr<TDBQuery> query = OpenCatalogue(
      "SELECT t.tgname AS TRIGGER_NAME, (t.tgenabled) AS re_enabled  FROM pg_trigger t INNER JOIN pg_class c ON "
      "t.tgrelid = c.oid  INNER JOIN pg_namespace n ON c.relnamespace = n.oid  LEFT OUTER JOIN pg_description ds ON "
      "ds.objoid = t.oid  WHERE " +
      internal +
      Fmt(" = 'f' AND (t.tgname = %Q)  AND (c.relname = %Q)", trigger->GetName(),
          table != nullptr ? table->GetName() : std::string()));
  if (query->Eof()) return false;
  const std::string enabled = UpperCase(query->FieldAsStringByName("re_enabled"));
  return enabled == "D" || enabled == "FALSE";
}

// ---------------------------------------------------------------- relationships

void TPostgreSQLConnection::RevEngRelationships(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngRelationships")) return;
  const std::string schema = SchemaParameter();
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT c.oid, c.conname AS constraint_name, t.relname AS child_table, ft.relname AS parent_table, "
        "c.confupdtype AS UPDATE_RULE, c.confdeltype AS DELETE_RULE , c.condeferrable AS tgdeferrable, c.condeferred "
        "AS "
        "tginitdeferred , c.convalidated, c.confmatchtype AS matchtype, array_to_string(c.conkey, ' ') AS child_attributes , "
        "array_to_string(c.confkey, ' ') AS parent_attributes, nft.nspname, ds.description , nft.nspname AS "
        "parent_schema, nt.nspname AS child_schema FROM pg_constraint c INNER JOIN pg_class t ON t.oid = c.conrelid "
        "INNER JOIN pg_class ft ON ft.oid = c.confrelid INNER JOIN pg_namespace nft ON nft.oid = ft.relnamespace INNER "
        "JOIN pg_namespace nt ON nt.oid = t.relnamespace LEFT OUTER JOIN pg_description ds ON ds.objoid = c.oid WHERE "
        "c.contype = 'f'" +
        // The server's copies of a foreign key into partitions, on either side.
        std::string(ServerVersion() >= 110000 ? " AND c.conparentid = 0" : "") +
        (schema.empty() ? std::string() : Fmt(" AND nft.nspname=%Q", schema)) + " ORDER BY c.oid");
    // Constraint names are unique per table only: a foreign key is its oid.
    std::map<std::string, TVELRelationship*> byOid;
    // A table the user left out of the import explains a missing end; any
    // other missing end, or a column not found, is a foreign key lost.
    std::set<std::string> selected;
    for (const std::string& table : SelectedObjects) selected.insert(FoldedText(table));
    auto chosen = [&](const std::string& table) { return selected.contains(FoldedText(table)) && NameAccepted(table); };
    for (; !query->Eof(); query->Next()) {
      const std::string oid = query->FieldAsStringByName("oid");
      const std::string name = query->FieldAsStringByName("constraint_name");
      const std::string parentName =
          QualifiedName(query->FieldAsStringByName("parent_schema"), query->FieldAsStringByName("parent_table"));
      const std::string childName =
          QualifiedName(query->FieldAsStringByName("child_schema"), query->FieldAsStringByName("child_table"));
      try {
        TVELEntity* parent = model->FindEntity(parentName);
        TVELEntity* child = model->FindEntity(childName);
        if (parent == nullptr || child == nullptr) {
          const std::string& missing = parent == nullptr ? parentName : childName;
          Log(chosen(missing) ? TVELMessageKind::Warning : TVELMessageKind::Info, nullptr,
              Fmt("Foreign key \"%s\" of table \"%s\" is not imported: table \"%s\" is not in the model.", name,
                  childName, missing));
          continue;
        }
        const TStringList parentNumbers = SplitAtBlanks(query->FieldAsStringByName("parent_attributes"));
        const TStringList childNumbers = SplitAtBlanks(query->FieldAsStringByName("child_attributes"));
        TStringList missingColumns;
        for (std::size_t i = 0; i < std::min(parentNumbers.size(), childNumbers.size()); ++i) {
          TVELAttribute* key = FindAttributeByNumber(parent, parentNumbers[i]);
          TVELAttribute* foreignKey = FindAttributeByNumber(child, childNumbers[i]);
          if (key == nullptr || foreignKey == nullptr) {
            missingColumns.push_back(key == nullptr ? Fmt("column %s of table \"%s\"", parentNumbers[i], parentName)
                                                    : Fmt("column %s of table \"%s\"", childNumbers[i], childName));
            continue;
          }
          TVELRelationship*& relationship = byOid[oid];
          if (relationship == nullptr) {
            relationship = AddImportedRelationship(model, *parent, *child, name);
            Log(TVELMessageKind::Info, relationship, Fmt("Adding relationship \"%s\".", relationship->GetName()));
            DoObjectAdded(relationship);
            relationship->DeleteRule = PostgreSQLReferentialAction(query->FieldAsStringByName("DELETE_RULE"));
            relationship->UpdateRule = PostgreSQLReferentialAction(query->FieldAsStringByName("UPDATE_RULE"));
            // A key added NOT VALID has left the rows there unchecked: made
            // valid it would refuse the data it stands over.
            // MATCH FULL refuses a key that is NULL in only some columns.
            TStringList clauses;
            if (query->FieldAsStringByName("matchtype") == "f") clauses.push_back("MATCH FULL");
            if (IsTrue(query->FieldAsStringByName("tgdeferrable"))) clauses.push_back("DEFERRABLE");
            if (IsTrue(query->FieldAsStringByName("tginitdeferred"))) clauses.push_back("INITIALLY DEFERRED");
            if (!IsTrue(query->FieldAsStringByName("convalidated"))) clauses.push_back("NOT VALID");
            relationship->FKConstraint->Options = JoinStrings(clauses, " ");
          }
          relationship->AddPair(key->ID, foreignKey->ID);
        }
        std::string columns;
        if (!missingColumns.empty())
          columns = JoinStrings(missingColumns, ", ") + " was not read";
        else if (parentNumbers.size() != childNumbers.size())
          columns = "its column lists differ in length";
        else if (!byOid.contains(oid))
          columns = "it names no columns";
        else
          continue;
        Log(TVELMessageKind::Warning, nullptr,
            byOid.contains(oid)
                ? Fmt("Foreign key \"%s\" of table \"%s\" is imported incomplete: %s.", name, childName, columns)
                : Fmt("Foreign key \"%s\" of table \"%s\" is not imported: %s.", name, childName, columns));
      } catch (const std::exception& e) {
        // One foreign key that cannot be read leaves the others.
        LogImportError(Fmt("Error while retrieving relationship \"%s\" of table \"%s\". ", name, childName), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving relationships.", e);
  }
}

// ---------------------------------------------------------------- domains and sequences

void TPostgreSQLConnection::RevEngDomains(TVELDataDictionary* model) {
  TDBConnection::RevEngDomains(model);
  if (CurrentServerTarget()) {
    // A domain that refuses NULL itself, as the script import keeps it.
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          std::string("SELECT n.nspname, t.typname FROM pg_type t INNER JOIN pg_namespace n ON n.oid = "
                      "t.typnamespace WHERE t.typtype = 'd' AND t.typnotnull AND ") +
          kNotExtensionType + SchemaFilter());
      for (; !query->Eof(); query->Next())
        if (TVELDomain* domain = model->FindDomain(
                QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("typname"))))
          domain->ExtraProps.SetValue("ep_notnull", "1");
    } catch (const std::exception& e) {
      LogImportError("Error while retrieving the NOT NULL of domains.", e);
    }
    LogCompositeTypes();
  }
  if (!(CurrentServerTarget() || SameText(DBID(), "postgresql83"))) return;
  StartTransaction();
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        " select pgt.typarray as re_id, n.nspname as re_schemaname, \r\n"
        " pgt.typname AS re_domainname, pge.enumlabel as re_label \r\n"
        " from pg_type pgt \r\n"
        " INNER JOIN pg_type pgt2 ON (pgt.typarray=pgt2.oid) \r\n"
        " INNER JOIN pg_enum pge ON (pgt2.typelem = pge.enumtypid) \r\n"
        " INNER JOIN pg_namespace n ON pgt.typnamespace = n.oid \r\n"
        " where pgt.typtype = 'e' \r\n"
        " order by n.nspname, pgt.typname, pge.enumsortorder ");
    for (; !query->Eof(); query->Next()) {
      const std::string schema = query->FieldAsStringByName("re_schemaname");
      const std::string name = query->FieldAsStringByName("re_domainname");
      const std::string qualified = QualifiedName(schema, name);
      if (!NameAccepted(qualified)) continue;
      TVELDomain* domain = model->FindDomain(qualified);
      if (domain == nullptr) {
        domain = model->AddObject<TVELDomain>(true);
        domain->SetName(name);
        domain->Schema = schema;
        SetDataTypeFromScript(domain, "ENUM");
      }
      const std::string label = query->FieldAsStringByName("re_label");
      if (label.empty()) continue;
      TStringList items;
      if (!domain->DataType->Items.empty()) SplitString(domain->DataType->Items, items, ",");
      items.push_back(label);
      domain->DataType->SetItems(JoinStrings(items, ","));
    }
  } catch (...) {
    // The transaction ends either way; the fault goes to the caller.
    Commit();
    throw;
  }
  Commit();
}

void TPostgreSQLConnection::RevEngSequences(TVELDataDictionary* model) {
  const std::string schema = SchemaParameter();
  const bool current = CurrentServerTarget();
  try {
    // Current servers keep a sequence's settings in pg_sequences, read with
    // the list; its last_value is NULL until the first nextval. Older ones
    // are read a sequence at a time.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        std::string("SELECT n.nspname as re_schemaname, c.relname AS SEQUENCE_NAME") +
        (current ? ", COALESCE(ps.last_value, ps.start_value) AS LAST_VALUE, ps.increment_by AS INCREMENT_BY, "
                   "ps.max_value AS MAX_VALUE, ps.min_value AS MIN_VALUE, ps.cache_size AS CACHE_VALUE, ps.cycle AS "
                   "IS_CYCLED, ps.sequencename IS NOT NULL AS found"
                 : "") +
        " FROM pg_class c INNER JOIN pg_namespace n ON c.relnamespace = n.oid" +
        (current ? " LEFT OUTER JOIN pg_sequences ps ON ps.schemaname = n.nspname AND ps.sequencename = c.relname"
                 : "") +
        " WHERE c.relkind = 'S' AND " + kNotColumnSequence + " AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt("=%Q", schema)) + " ORDER BY c.relname");
    for (; !query->Eof(); query->Next()) {
      const std::string name = query->FieldAsStringByName("SEQUENCE_NAME");
      const std::string rowSchema = query->FieldAsStringByName("re_schemaname");
      if (!NameAccepted(QualifiedName(rowSchema, name))) continue;
      auto* sequence = model->AddObject<TVELSequence>(true);
      try {
        sequence->SetName(name);
        sequence->Schema = TrimmedText(rowSchema);
        Log(TVELMessageKind::Info, sequence, Fmt("Adding sequence \"%s\".", sequence->GetName()));
        DoObjectAdded(sequence);
        std::unique_ptr<TDBQuery> own;
        if (!current)
          own = OpenCatalogue("SELECT LAST_VALUE, INCREMENT_BY, MAX_VALUE  , MIN_VALUE, CACHE_VALUE, LOG_CNT, "
                              "IS_CYCLED, IS_CALLED FROM " +
                              QuoteSQLName(rowSchema, "\"", "\"") + "." + QuoteSQLName(name, "\"", "\""));
        TDBQuery& settings = current ? *query : *own;
        if (current ? !IsTrue(settings.FieldAsStringByName("found")) : settings.Eof()) {
          Log(TVELMessageKind::Warning, sequence,
              Fmt("The settings of sequence \"%s\" were not found; it comes in with the defaults.", name));
          continue;
        }
        sequence->Increment = static_cast<int32_t>(settings.FieldByName("INCREMENT_BY")->Value.AsInteger());
        sequence->Seed = static_cast<int32_t>(settings.FieldByName("LAST_VALUE")->Value.AsInteger());
        sequence->MinValue = settings.FieldAsStringByName("MIN_VALUE");
        sequence->MaxValue = settings.FieldAsStringByName("MAX_VALUE");
        sequence->Cache = settings.FieldAsStringByName("CACHE_VALUE");
        sequence->Cycle = IsTrue(settings.FieldAsStringByName("IS_CYCLED")) ? "cycle" : "";
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving sequence \"%s\".", name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving sequences.", e);
  }
}

// ---------------------------------------------------------------- functions and views

std::string TPostgreSQLConnection::TypeName(const std::string& oid) {
  const auto known = typeNames_.find(oid);
  if (known != typeNames_.end()) return known->second;
  const std::unique_ptr<TDBQuery> query =
      OpenCatalogue(Fmt("SELECT format_type(t.oid, null) as typname FROM pg_type t WHERE t.oid = %Q", oid));
  std::string name = query->Eof() ? std::string() : query->FieldAsStringByName("typname");
  if (name.empty())
    Log(TVELMessageKind::Warning, nullptr,
        Fmt("The type of oid %s, which a function names, was not found; the function's text leaves it out.", oid));
  typeNames_.emplace(oid, name);
  return name;
}

std::string TPostgreSQLConnection::GetArgumentList(std::string_view argumentTypes, std::string_view allArgumentTypes,
                                                   std::string_view argumentModes, std::string_view argumentNames,
                                                   std::string* tableColumns) {
  const TStringList types = SplitAtBlanks(TrimView(allArgumentTypes).empty() ? argumentTypes : allArgumentTypes);
  const TStringList modes = SplitAtBlanks(argumentModes);
  const TStringList names = SplitQuotedNames(argumentNames);
  std::string list;
  for (std::size_t i = 0; i < types.size(); ++i) {
    const std::string name = i < names.size() && !names[i].empty() ? names[i] + " " : std::string();
    if (tableColumns != nullptr && i < modes.size() && modes[i] == "t") {
      *tableColumns += (tableColumns->empty() ? "" : ", ") + name + TypeName(types[i]);
      continue;
    }
    if (!list.empty()) list += ", ";
    if (i < modes.size()) list += ArgumentMode(modes[i]);
    list += name + TypeName(types[i]);
  }
  return list;
}

namespace {

// The SET clauses of a routine from its settings ("name=value", split by
// \x01): a body that names objects without a schema finds them through its
// own search_path. A list setting gives each element as a literal, as the
// server writes them; any other setting its value.
std::string RoutineSettings(std::string_view settings) {
  std::string out;
  TStringList list;
  SplitString(settings, list, "\x01");
  for (const std::string& setting : list) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    const std::string name = setting.substr(0, equals), value = setting.substr(equals + 1);
    std::string values;
    if (SameText(name, "search_path") || SameText(name, "temp_tablespaces")) {
      TStringList elements;
      SplitString(value, elements, ",");
      for (const std::string& element : elements)
        values += (values.empty() ? "" : ", ") + Fmt("%Q", TrimmedText(element));
    } else {
      values = Fmt("%Q", value);
    }
    out += "SET " + name + " TO " + values + " ";
  }
  return out;
}

// What else the server keeps of a routine and pg_get_functiondef writes:
// LEAKPROOF, PARALLEL, and COST and ROWS where they differ from the
// defaults CREATE FUNCTION gives (a cost of 1 for C and internal routines,
// 100 for the others; 1000 rows for a set-returning one).
std::string RoutineMarks(TDBQuery& query) {
  std::string out;
  if (IsTrue(query.FieldAsStringByName("proleakproof"))) out += "LEAKPROOF ";
  const std::string parallel = query.FieldAsStringByName("proparallel");
  if (parallel == "s") out += "PARALLEL SAFE ";
  if (parallel == "r") out += "PARALLEL RESTRICTED ";
  const std::string language = query.FieldAsStringByName("lanname");
  const std::string cost = TrimmedText(query.FieldAsStringByName("procost"));
  const char* defaultCost = SameText(language, "c") || SameText(language, "internal") ? "1" : "100";
  if (!cost.empty() && std::strtod(cost.c_str(), nullptr) != std::strtod(defaultCost, nullptr))
    out += "COST " + cost + " ";
  const std::string rows = TrimmedText(query.FieldAsStringByName("prorows"));
  if (IsTrue(query.FieldAsStringByName("proretset")) && !rows.empty() && std::strtod(rows.c_str(), nullptr) != 1000)
    out += "ROWS " + rows + " ";
  return out;
}

}  // namespace

void TPostgreSQLConnection::RevEngProcedures(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngProcedures")) return;
  const std::string schema = SchemaParameter();
  const std::string prefix =
      "SELECT n.nspname as re_schemaname,p.proname AS NAME, ds.description AS DESCRIPTION, p.prosrc AS BODY , "
      "p.provolatile, p.proargtypes, p.proretset, p.proisstrict, p.prosecdef, l.lanname, p.probin AS LIBRARY, "
      "array_to_string(p.proconfig, chr(1)) AS SETTINGS, COALESCE(to_jsonb(p) ->> 'proparallel', 'u') AS proparallel, "
      "p.proleakproof, p.procost, p.prorows ";
  const std::string arguments = ", array_to_string(p.proallargtypes, ' ') as proallargtypes , "
                                "array_to_string(p.proargmodes, ' ') as proargmodes , "
                                "(SELECT string_agg(CASE WHEN a.n = '' THEN '-' ELSE quote_ident(a.n) END, ' ' "
                                "ORDER BY a.o) FROM unnest(p.proargnames) WITH ORDINALITY AS a(n, o)) as proargnames , "
                                "p.pronargdefaults, pg_get_function_arguments(p.oid) AS fullarguments ";
  const std::string tail =
      ", format_type(t.oid, null) AS RETURN_TYPE FROM pg_proc p LEFT OUTER JOIN pg_description ds ON ds.objoid = p.oid "
      "AND ds.classoid = 'pg_proc'::regclass AND ds.objsubid = 0 INNER JOIN pg_namespace n ON p.pronamespace = n.oid LEFT JOIN pg_type t ON t.oid = p.prorettype INNER JOIN "
      "pg_language l ON l.oid = p.prolang WHERE n.nspname" +
      (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt("=%Q", schema)) + " AND " + kNotExtensionMember +
      " AND NOT " + AggregateTest() + " ORDER BY p.oid";
  typeNames_.clear();
  LogLeftOutFunctions(schema);
  try {
    std::unique_ptr<TDBQuery> query;
    try {
      query = OpenCatalogue(prefix + arguments + tail);
    } catch (const std::exception&) {
      // Servers without the argument columns.
      query = OpenCatalogue(prefix + tail);
    }
    for (; !query->Eof(); query->Next()) {
      const std::string name = TrimmedText(query->FieldAsStringByName("NAME"));
      const std::string rowSchema = TrimmedText(query->FieldAsStringByName("re_schemaname"));
      const std::string qualified = QualifiedName(rowSchema, name);
      if (!NameAccepted(qualified) || model->FindProcedure(qualified) != nullptr) continue;
      auto* procedure = model->AddObject<TVELProcedure>(true);
      try {
        procedure->SetName(name);
        procedure->Schema = rowSchema;
        procedure->Comment = query->FieldAsStringByName("DESCRIPTION");
        Log(TVELMessageKind::Info, procedure, Fmt("Adding procedure \"%s\".", procedure->GetName()));
        DoObjectAdded(procedure);
        const std::string volatility = query->FieldAsStringByName("provolatile");
        // A RETURNS TABLE function is a SETOF record with OUT arguments to
        // the caller, but the server keeps which of the two it was made as.
        std::string tableColumns;
        std::string arguments =
            GetArgumentList(query->FieldAsStringByName("proargtypes"), query->FieldAsStringByName("proallargtypes"),
                            query->FieldAsStringByName("proargmodes"), query->FieldAsStringByName("proargnames"),
                            &tableColumns);
        // Callers may leave out the arguments that have defaults: the list
        // the server writes keeps them.
        if (query->FieldByName("pronargdefaults") != nullptr &&
            std::atoi(query->FieldAsStringByName("pronargdefaults").c_str()) > 0)
          arguments = query->FieldAsStringByName("fullarguments");
        const std::string returns =
            !tableColumns.empty() ? "TABLE (" + tableColumns + ")"
                                  : (IsTrue(query->FieldAsStringByName("proretset")) ? "SETOF " : "") +
                                        query->FieldAsStringByName("RETURN_TYPE");
        // A C function's body is its symbol in a library file: both are
        // literals, the file first.
        const std::string library = query->FieldAsStringByName("LIBRARY");
        const std::string body = library.empty()
                                     ? "$BODY$" + query->FieldAsStringByName("BODY") + "$BODY$"
                                     : Fmt("%Q, %Q", library, query->FieldAsStringByName("BODY"));
        procedure->Code =
            "CREATE OR REPLACE FUNCTION %procname% (" + arguments + ") RETURNS " + returns + " AS\r\n" + body +
            "\r\nLANGUAGE '" + query->FieldAsStringByName("lanname") + "' " +
            (volatility == "i"   ? "IMMUTABLE "
             : volatility == "s" ? "STABLE "
                                 : "VOLATILE ") +
            (IsTrue(query->FieldAsStringByName("proisstrict")) ? "STRICT " : "") +
            (IsTrue(query->FieldAsStringByName("prosecdef")) ? "SECURITY DEFINER " : "") +
            RoutineMarks(*query) + RoutineSettings(query->FieldAsStringByName("SETTINGS"));
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving procedure \"%s\".", name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving procedures.", e);
  }
  RevEngAggregates(model, schema);
  RevEngTextSearchConfigurations(model, schema);
  RevEngRules(model, schema);
  RevEngSchemaComments(model, schema);
}

// The model has no schema object: a schema's comment is kept as a routine of
// the schema whose code sets it, as the script import keeps COMMENT ON
// SCHEMA. The comment every new database gives its public schema is left
// out: the database the create script runs in has it already.
void TPostgreSQLConnection::RevEngSchemaComments(TVELDataDictionary* model, const std::string& schema) {
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, format('COMMENT ON SCHEMA %I IS %L', n.nspname, d.description) AS statement FROM "
        "pg_namespace n INNER JOIN pg_description d ON d.objoid = n.oid AND d.classoid = 'pg_namespace'::regclass "
        "WHERE n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema' AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
        " AND NOT (n.nspname = 'public' AND d.description = 'standard public schema') AND NOT EXISTS (SELECT 1 "
        "FROM pg_depend xd WHERE xd.classid = 'pg_namespace'::regclass AND xd.objid = n.oid AND xd.deptype = 'e') "
        "ORDER BY n.nspname");
    for (; !query->Eof(); query->Next()) {
      const std::string name = query->FieldAsStringByName("nspname");
      if (!NameAccepted(QualifiedName(name, name + "_comment"))) continue;
      TVELProcedure* routine = KeepSchemaComment(*model, name, query->FieldAsStringByName("statement"));
      Log(TVELMessageKind::Info, routine,
          Fmt("The comment of schema \"%s\" is kept as routine \"%s\", whose code sets it.", name,
              routine->GetName()));
      DoObjectAdded(routine);
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving comments of schemas.", e);
  }
}

namespace {

// The name of the routine an aggregate column holds, with its schema, or
// nothing for none.
std::string AggregateRoutine(const char* column) {
  return Fmt("(SELECT quote_ident(fn.nspname) || '.' || quote_ident(f.proname) FROM pg_proc f INNER JOIN "
             "pg_namespace fn ON fn.oid = f.pronamespace WHERE f.oid = a.%s) AS %s",
             column, column);
}

}  // namespace

// An aggregate is kept as a routine whose code is its CREATE AGGREGATE
// statement, with every routine and operator it names given with its
// schema, so the create script makes it wherever the search path points.
// It comes after the functions, which it names and which do not name it.
void TPostgreSQLConnection::RevEngAggregates(TVELDataDictionary* model, const std::string& schema) {
  if (ServerVersion() < 110000) return;
  try {
    std::string sql =
        "SELECT n.nspname, p.proname, pg_get_function_arguments(p.oid) AS arguments, a.aggkind, "
        "format_type(a.aggtranstype, NULL) AS stype, a.aggtransspace, a.aggfinalextra, a.aggfinalmodify, "
        "a.agginitval, CASE WHEN a.aggmtranstype <> 0 THEN format_type(a.aggmtranstype, NULL) END AS mstype, "
        "a.aggmtransspace, a.aggmfinalextra, a.aggmfinalmodify, a.aggminitval, p.proparallel, "
        "CASE WHEN a.aggsortop <> 0 THEN a.aggsortop::regoperator::text END AS sortop";
    for (const char* column : {"aggtransfn", "aggfinalfn", "aggcombinefn", "aggserialfn", "aggdeserialfn",
                               "aggmtransfn", "aggminvtransfn", "aggmfinalfn"})
      sql += ", " + AggregateRoutine(column);
    sql += " FROM pg_proc p INNER JOIN pg_aggregate a ON a.aggfnoid = p.oid INNER JOIN pg_namespace n ON "
           "p.pronamespace = n.oid WHERE n.nspname" +
           (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) + " AND " +
           kNotExtensionMember + " ORDER BY n.nspname, p.proname, p.oid";
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(sql);
    for (; !query->Eof(); query->Next()) {
      const std::string name = query->FieldAsStringByName("proname");
      const std::string rowSchema = query->FieldAsStringByName("nspname");
      const std::string qualified = QualifiedName(rowSchema, name);
      if (!NameAccepted(qualified) || model->FindProcedure(qualified) != nullptr) continue;
      auto field = [&](const char* column) { return query->FieldAsStringByName(column); };
      // Each clause the aggregate sets beyond what CREATE AGGREGATE assumes.
      const bool ordered = field("aggkind") != "n";
      std::vector<std::string> clauses = {"SFUNC = " + field("aggtransfn"), "STYPE = " + field("stype")};
      auto add = [&](const char* clause, const std::string& value) {
        if (!value.empty() && value != "0") clauses.push_back(std::string(clause) + " = " + value);
      };
      add("SSPACE", field("aggtransspace"));
      add("FINALFUNC", field("aggfinalfn"));
      if (IsTrue(field("aggfinalextra"))) clauses.push_back("FINALFUNC_EXTRA");
      const char* modify[] = {"READ_ONLY", "SHAREABLE", "READ_WRITE"};
      auto modifyWord = [&](const std::string& code) {
        return code == "r" ? modify[0] : code == "s" ? modify[1] : modify[2];
      };
      if (!field("aggfinalfn").empty() && field("aggfinalmodify") != (ordered ? "w" : "r"))
        clauses.push_back(std::string("FINALFUNC_MODIFY = ") + modifyWord(field("aggfinalmodify")));
      add("COMBINEFUNC", field("aggcombinefn"));
      add("SERIALFUNC", field("aggserialfn"));
      add("DESERIALFUNC", field("aggdeserialfn"));
      if (!IsVariantNull(query->FieldByName("agginitval")->Value)) clauses.push_back(Fmt("INITCOND = %Q", field("agginitval")));
      add("MSFUNC", field("aggmtransfn"));
      add("MINVFUNC", field("aggminvtransfn"));
      add("MSTYPE", field("mstype"));
      add("MSSPACE", field("aggmtransspace"));
      add("MFINALFUNC", field("aggmfinalfn"));
      if (IsTrue(field("aggmfinalextra"))) clauses.push_back("MFINALFUNC_EXTRA");
      if (!field("aggmfinalfn").empty() && field("aggmfinalmodify") != (ordered ? "w" : "r"))
        clauses.push_back(std::string("MFINALFUNC_MODIFY = ") + modifyWord(field("aggmfinalmodify")));
      if (!IsVariantNull(query->FieldByName("aggminitval")->Value)) clauses.push_back(Fmt("MINITCOND = %Q", field("aggminitval")));
      if (!field("sortop").empty()) clauses.push_back("SORTOP = OPERATOR(" + field("sortop").substr(0, field("sortop").find('(')) + ")");
      if (field("proparallel") == "s") clauses.push_back("PARALLEL = SAFE");
      if (field("proparallel") == "r") clauses.push_back("PARALLEL = RESTRICTED");
      if (field("aggkind") == "h") clauses.push_back("HYPOTHETICAL");
      auto* procedure = model->AddObject<TVELProcedure>(true);
      procedure->SetName(name);
      procedure->Schema = rowSchema;
      Log(TVELMessageKind::Info, procedure, Fmt("Adding aggregate \"%s\".", qualified));
      DoObjectAdded(procedure);
      std::string code = "CREATE AGGREGATE %procname% (" + field("arguments") + ") (";
      for (std::size_t i = 0; i < clauses.size(); ++i) code += (i == 0 ? "\r\n  " : ",\r\n  ") + clauses[i];
      procedure->Code = code + "\r\n)";
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving aggregates.", e);
  }
}

// A text search configuration is kept as a routine whose code makes it on its
// parser and maps each token type to its dictionaries, named with their
// schemas: a SQL function naming it by a regconfig literal is refused
// without it.
void TPostgreSQLConnection::RevEngTextSearchConfigurations(TVELDataDictionary* model, const std::string& schema) {
  try {
    const std::string sql =
        "SELECT n.nspname, c.cfgname, quote_ident(pn.nspname) || '.' || quote_ident(pr.prsname) AS parser, "
        "(SELECT string_agg(t.alias || ' WITH ' || m.dictionaries, chr(1) ORDER BY t.tokid) FROM "
        "ts_token_type(c.cfgparser) t INNER JOIN (SELECT mm.maptokentype, string_agg(quote_ident(dn.nspname) || "
        "'.' || quote_ident(d.dictname), ', ' ORDER BY mm.mapseqno) AS dictionaries FROM pg_ts_config_map mm INNER "
        "JOIN pg_ts_dict d ON d.oid = mm.mapdict INNER JOIN pg_namespace dn ON dn.oid = d.dictnamespace WHERE "
        "mm.mapcfg = c.oid GROUP BY mm.maptokentype) m ON m.maptokentype = t.tokid) AS mappings FROM pg_ts_config c "
        "INNER JOIN pg_namespace n ON n.oid = c.cfgnamespace INNER JOIN pg_ts_parser pr ON pr.oid = c.cfgparser "
        "INNER JOIN pg_namespace pn ON pn.oid = pr.prsnamespace WHERE n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
        " AND NOT EXISTS (SELECT 1 FROM pg_depend xd WHERE xd.classid = 'pg_ts_config'::regclass AND xd.objid = "
        "c.oid AND xd.deptype = 'e') ORDER BY n.nspname, c.cfgname";
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(sql);
    for (; !query->Eof(); query->Next()) {
      const std::string name = query->FieldAsStringByName("cfgname");
      const std::string rowSchema = query->FieldAsStringByName("nspname");
      const std::string qualified = QualifiedName(rowSchema, name);
      if (!NameAccepted(qualified) || model->FindProcedure(qualified) != nullptr) continue;
      auto* procedure = model->AddObject<TVELProcedure>(true);
      procedure->SetName(name);
      procedure->Schema = rowSchema;
      Log(TVELMessageKind::Info, procedure, Fmt("Adding text search configuration \"%s\".", qualified));
      DoObjectAdded(procedure);
      std::string code =
          "CREATE TEXT SEARCH CONFIGURATION %procname% (PARSER = " + query->FieldAsStringByName("parser") + ")";
      const std::string mappings = query->FieldAsStringByName("mappings");
      for (std::size_t at = 0; at < mappings.size();) {
        const std::size_t end = std::min(mappings.find('\x01', at), mappings.size());
        code += ";\r\nALTER TEXT SEARCH CONFIGURATION %procname% ADD MAPPING FOR " + mappings.substr(at, end - at);
        at = end + 1;
      }
      procedure->Code = code;
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving text search configurations.", e);
  }
}

// A rule (other than a view's own) is kept as a routine whose code makes
// it, as the server writes it: its actions may name any table or view, so
// it is made with the routines, after the tables.
void TPostgreSQLConnection::RevEngRules(TVELDataDictionary* model, const std::string& schema) {
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, r.rulename, c.relname, pg_get_ruledef(r.oid) AS def, ds.description FROM pg_rewrite r "
        "INNER JOIN pg_class c ON c.oid = r.ev_class INNER JOIN pg_namespace n ON n.oid = c.relnamespace LEFT OUTER "
        "JOIN pg_description ds ON ds.objoid = r.oid AND ds.classoid = 'pg_rewrite'::regclass WHERE r.rulename <> "
        "'_RETURN' AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
        " AND NOT EXISTS (SELECT 1 FROM pg_depend xd WHERE xd.classid = 'pg_rewrite'::regclass AND xd.objid = "
        "r.oid AND xd.deptype = 'e') ORDER BY n.nspname, c.relname, r.rulename");
    for (; !query->Eof(); query->Next()) {
      const std::string name = query->FieldAsStringByName("rulename");
      const std::string rowSchema = query->FieldAsStringByName("nspname");
      const std::string qualified = QualifiedName(rowSchema, name);
      if (!NameAccepted(QualifiedName(rowSchema, query->FieldAsStringByName("relname")))) continue;
      if (model->FindProcedure(qualified) != nullptr) {
        Log(TVELMessageKind::Warning, nullptr,
            Fmt("Leaving out rule \"%s\" of table \"%s\": a routine of the model has its name already.", name,
                query->FieldAsStringByName("relname")));
        continue;
      }
      auto* procedure = model->AddObject<TVELProcedure>(true);
      procedure->SetName(name);
      procedure->Schema = rowSchema;
      Log(TVELMessageKind::Info, procedure,
          Fmt("Adding rule \"%s\" of table \"%s\" as a routine whose code makes it.", name,
              query->FieldAsStringByName("relname")));
      DoObjectAdded(procedure);
      std::string code = TrimmedText(query->FieldAsStringByName("def"));
      if (code.ends_with(';')) code.pop_back();
      procedure->Code = code;
      if (!query->FieldAsStringByName("description").empty())
        Log(TVELMessageKind::Warning, procedure, Fmt("The comment of rule \"%s\" is not kept.", name));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving rules.", e);
  }
}

int TPostgreSQLConnection::ServerVersion() {
  // libpq learns the version when the session starts: a statement that
  // failed once would have turned every later statement into an old
  // server's, whose columns current servers lack.
  if (serverVersion_ <= 0) serverVersion_ = PQserverVersion(Session());
  return serverVersion_;
}

std::string TPostgreSQLConnection::AggregateTest() {
  return ServerVersion() >= 110000 ? "(p.prokind = 'a')" : "p.proisagg";
}

void TPostgreSQLConnection::LogLeftOutFunctions(const std::string& schema) {
  const std::string schemaTest =
      schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema);
  try {
    // An extension's functions come back with CREATE EXTENSION; as functions
    // of their own they would be made again in a language they cannot be
    // written in.
    const std::unique_ptr<TDBQuery> members = OpenCatalogue(
        "SELECT e.extname, count(*) AS functions FROM pg_proc p INNER JOIN pg_namespace n ON p.pronamespace = n.oid "
        "INNER JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e' INNER "
        "JOIN pg_extension e ON e.oid = d.refobjid WHERE n.nspname" +
        schemaTest + " GROUP BY e.extname ORDER BY e.extname");
    for (; !members->Eof(); members->Next())
      Log(TVELMessageKind::Info, nullptr,
          Fmt("Leaving out the %s functions of extension \"%s\": CREATE EXTENSION makes them.",
              members->FieldAsStringByName("functions"), members->FieldAsStringByName("extname")));
    // Aggregates come in as routines of their own (RevEngAggregates) from
    // servers that keep them as 11 and later do; older ones are named.
    if (ServerVersion() < 110000) {
    const std::unique_ptr<TDBQuery> aggregates = OpenCatalogue(
        "SELECT n.nspname, p.proname FROM pg_proc p INNER JOIN pg_namespace n ON p.pronamespace = n.oid WHERE "
        "n.nspname" +
        schemaTest + " AND " + kNotExtensionMember + " AND " + AggregateTest() + " ORDER BY n.nspname, p.proname");
    for (; !aggregates->Eof(); aggregates->Next())
      Log(TVELMessageKind::Info, nullptr,
          Fmt("Leaving out aggregate \"%s\": the model has no aggregates.",
              QualifiedName(aggregates->FieldAsStringByName("nspname"), aggregates->FieldAsStringByName("proname"))));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving extension functions and aggregates.", e);
  }
  try {
    // The model has no collations, but columns, indexes and routine bodies
    // name them: the user makes each before the create script runs. The
    // locale column moved between server versions, so it is read by name
    // from the row as a whole.
    const std::unique_ptr<TDBQuery> collations = OpenCatalogue(
        "SELECT n.nspname, c.collname, quote_ident(n.nspname) AS schema, "
        "quote_ident(n.nspname) || '.' || quote_ident(c.collname) AS qualified, "
        "CASE c.collprovider WHEN 'i' THEN 'icu' ELSE 'libc' END AS provider, "
        "COALESCE(to_jsonb(c) ->> 'colllocale', to_jsonb(c) ->> 'colliculocale', c.collcollate) AS locale, "
        "COALESCE(to_jsonb(c) ->> 'collisdeterministic', 'true') AS deterministic FROM pg_collation c INNER JOIN "
        "pg_namespace n ON n.oid = c.collnamespace WHERE c.collprovider <> 'd' AND n.nspname" +
        schemaTest + " AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_collation'::regclass AND "
        "d.objid = c.oid AND d.deptype = 'e') ORDER BY n.nspname, c.collname");
    for (; !collations->Eof(); collations->Next())
      Log(TVELMessageKind::Warning, nullptr,
          Fmt("Leaving out collation \"%s\": the model has no collations. Make it in the new database before the "
              "create script runs: CREATE SCHEMA IF NOT EXISTS %s; CREATE COLLATION %s (provider = %s, locale = %Q%s);",
              QualifiedName(collations->FieldAsStringByName("nspname"), collations->FieldAsStringByName("collname")),
              collations->FieldAsStringByName("schema"), collations->FieldAsStringByName("qualified"), collations->FieldAsStringByName("provider"),
              collations->FieldAsStringByName("locale"),
              IsTrue(collations->FieldAsStringByName("deterministic")) ? "" : ", deterministic = false"));
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving collations.", e);
  }
}

void TPostgreSQLConnection::LogCompositeTypes() {
  const std::string schema = SchemaParameter();
  try {
    // The functions that take or give the type (or an array of it), which
    // fail without it.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        std::string("SELECT n.nspname, t.typname, (SELECT string_agg(DISTINCT pn.nspname || '.' || p.proname, ', ') FROM pg_proc "
        "p INNER JOIN pg_namespace pn ON pn.oid = p.pronamespace WHERE p.prorettype IN (t.oid, t.typarray) OR t.oid "
        "= ANY (p.proargtypes::oid[]) OR t.typarray = ANY (p.proargtypes::oid[]) OR t.oid = ANY (p.proallargtypes) "
        "OR t.typarray = ANY (p.proallargtypes)) AS users FROM pg_type t INNER JOIN pg_class c ON c.oid = "
        "t.typrelid AND c.relkind = 'c' INNER JOIN pg_namespace n ON n.oid = t.typnamespace WHERE ") +
        kNotExtensionType + " AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
        " ORDER BY n.nspname, t.typname");
    for (; !query->Eof(); query->Next()) {
      const std::string name =
          QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("typname"));
      const std::string users = query->FieldAsStringByName("users");
      Log(TVELMessageKind::Warning, nullptr,
          Fmt("Composite type \"%s\" is not imported: the model has no composite types. ", name) +
              (users.empty() ? std::string("No function uses it.")
                             : "Functions that use it will fail without it: " + users + "."));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving composite types.", e);
  }
}

void TPostgreSQLConnection::RevEngTriggers(TVELDataDictionary*) {
  const std::string schema = SchemaParameter();
  try {
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, c.relname, t.tgname, (t.tgtype & 64) <> 0 AS insteadof FROM pg_trigger t INNER JOIN "
        "pg_class c ON c.oid = t.tgrelid INNER JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind IN "
        "('v', 'm') AND NOT t.tgisinternal AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
        " ORDER BY n.nspname, c.relname, t.tgname");
    for (; !query->Eof(); query->Next()) {
      const std::string view =
          QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname"));
      Log(TVELMessageKind::Warning, nullptr,
          Fmt("%s trigger \"%s\" on view \"%s\" is not imported: the model keeps triggers on tables only.",
              IsTrue(query->FieldAsStringByName("insteadof")) ? "INSTEAD OF" : "The",
              query->FieldAsStringByName("tgname"), view));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving triggers of views.", e);
  }
}

void TPostgreSQLConnection::LogUnmodelledObjects() {
  const std::string schemaTest = SchemaFilter();
  const bool wholeDatabase = SchemaParameter().empty();
  // Each statement gives one line per object; objects an extension made come
  // back with CREATE EXTENSION. The objects of the whole database (servers,
  // event triggers, publications) are named when the whole database is read.
  const auto notFromExtension = [](const char* oid, const char* catalogue) {
    return std::string(" AND NOT EXISTS (SELECT 1 FROM pg_depend xd WHERE xd.objid = ") + oid +
           " AND xd.classid = '" + catalogue + "'::regclass AND xd.deptype = 'e')";
  };
  struct TStatement {
    const char* What;
    std::string SQL;
    bool WholeDatabaseOnly;
  };
  const std::vector<TStatement> statements = {
      {"row-level security",
       "SELECT format('Row-level security of table \"%s.%s\" is not imported: the model has no place for it. Set it "
       "again with: ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY;%s', n.nspname, c.relname, n.nspname, c.relname, "
       "CASE WHEN c.relforcerowsecurity THEN format(' ALTER TABLE %I.%I FORCE ROW LEVEL SECURITY;', n.nspname, "
       "c.relname) ELSE '' END) FROM pg_class c INNER JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
       "c.relrowsecurity AND c.relkind IN ('r', 'p')" +
           schemaTest + " ORDER BY n.nspname, c.relname",
       false},
      {"policies",
       "SELECT format('Policy \"%s\" of table \"%s.%s\" is not imported: the model has no policies. Make it again "
       "with: CREATE POLICY %I ON %I.%I AS %s FOR %s TO %s%s%s;', p.policyname, p.schemaname, p.tablename, "
       "p.policyname, p.schemaname, p.tablename, p.permissive, p.cmd, (SELECT string_agg(CASE WHEN r = 'public' "
       "THEN r ELSE quote_ident(r) END, ', ') FROM unnest(p.roles) AS r), ' USING (' || p.qual || ')', ' WITH "
       "CHECK (' || p.with_check || ')') FROM pg_policies p INNER JOIN pg_namespace n ON n.nspname = p.schemaname "
       "WHERE true" +
           schemaTest + " ORDER BY p.schemaname, p.tablename, p.policyname",
       false},
      {"foreign tables",
       "SELECT format('Foreign table \"%s.%s\" of server \"%s\" is not imported: the model has no foreign tables.', "
       "n.nspname, c.relname, s.srvname) FROM pg_foreign_table ft INNER JOIN pg_class c ON c.oid = ft.ftrelid INNER "
       "JOIN pg_namespace n ON n.oid = c.relnamespace INNER JOIN pg_foreign_server s ON s.oid = ft.ftserver WHERE "
       "true" +
           schemaTest + notFromExtension("c.oid", "pg_class") + " ORDER BY n.nspname, c.relname",
       false},
      {"foreign servers",
       "SELECT format('Foreign server \"%s\" of wrapper \"%s\" is not imported: the model has no foreign "
       "servers.', s.srvname, w.fdwname) FROM pg_foreign_server s INNER JOIN pg_foreign_data_wrapper w ON w.oid = "
       "s.srvfdw WHERE true" +
           notFromExtension("s.oid", "pg_foreign_server") + " ORDER BY s.srvname",
       true},
      {"event triggers",
       "SELECT format('Event trigger \"%s\" on %s is not imported: the model has no event triggers.', e.evtname, "
       "e.evtevent) FROM pg_event_trigger e WHERE true" +
           notFromExtension("e.oid", "pg_event_trigger") + " ORDER BY e.evtname",
       true},
      {"exclusion constraints",
       "SELECT format('EXCLUDE constraint \"%s\" of table \"%s.%s\" is not imported: the model has no exclusion "
       "constraints. Make it again with: ALTER TABLE %I.%I ADD CONSTRAINT %I %s;', k.conname, n.nspname, c.relname, "
       "n.nspname, c.relname, k.conname, pg_get_constraintdef(k.oid)) FROM pg_constraint k INNER JOIN pg_class c ON "
       "c.oid = k.conrelid INNER JOIN pg_namespace n ON n.oid = c.relnamespace WHERE k.contype = 'x' AND "
       "k.conislocal" +
           schemaTest + " ORDER BY n.nspname, c.relname, k.conname",
       false},
      {"casts",
       "SELECT format('Cast from %s to %s is not imported: the model has no casts.', format_type(k.castsource, NULL), "
       "format_type(k.casttarget, NULL)) FROM pg_cast k WHERE k.oid >= 16384" +
           notFromExtension("k.oid", "pg_cast") + " ORDER BY 1",
       true},
      {"publications",
       "SELECT format('Publication \"%s\" is not imported: the model has no publications.', p.pubname) FROM "
       "pg_publication p ORDER BY p.pubname",
       true},
      // The create script makes the schemas its objects live in; one that
      // holds no table, view, sequence, routine or type is not made, unless
      // its comment comes in as a routine of it.
      {"schemas",
       "SELECT format('Schema \"%s\" holds no object the model keeps: the create script does not make it.', "
       "n.nspname) FROM pg_namespace n WHERE n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema' AND "
       "n.nspname <> current_schema()" +
           schemaTest + notFromExtension("n.oid", "pg_namespace") +
           (ImportOptionOn("RevEngProcedures") ? " AND NOT EXISTS (SELECT 1 FROM pg_description d WHERE d.objoid = "
                                                 "n.oid AND d.classoid = 'pg_namespace'::regclass)"
                                               : "") +
           " AND NOT EXISTS (SELECT 1 FROM pg_class c WHERE c.relnamespace = n.oid AND c.relkind IN ('r', 'p', 'v', "
           "'m', 'S')) AND NOT EXISTS (SELECT 1 FROM pg_proc p WHERE p.pronamespace = n.oid) AND NOT EXISTS (SELECT "
           "1 FROM pg_type t WHERE t.typnamespace = n.oid AND t.typtype IN ('d', 'e')) ORDER BY n.nspname",
       false},
  };
  for (const TStatement& statement : statements) {
    if (statement.WholeDatabaseOnly && !wholeDatabase) continue;
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(statement.SQL);
      for (; !query->Eof(); query->Next())
        Log(TVELMessageKind::Warning, nullptr, query->FieldAsString(query->Fields().front().get()));
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving %s.", statement.What), e);
    }
  }
}

void TPostgreSQLConnection::RevEngTables(TVELDataDictionary* model) {
  TDBConnection::RevEngTables(model);
  if (!CurrentServerTarget()) return;
  LogUnmodelledObjects();
  const std::string schema = SchemaParameter();
  try {
    // The partitioning of a parent, and a partition's parent and bounds, as
    // the script import keeps them.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, c.relname, c.relkind, CASE WHEN c.relkind = 'p' THEN pg_get_partkeydef(c.oid) END AS "
        "partitionby, pg_get_expr(c.relpartbound, c.oid) AS bound, pn.nspname AS parentschema, pc.relname AS "
        "parent FROM pg_class c INNER JOIN pg_namespace n ON n.oid = c.relnamespace LEFT OUTER JOIN pg_inherits i ON "
        "c.relispartition AND i.inhrelid = c.oid LEFT OUTER JOIN pg_class pc ON pc.oid = i.inhparent LEFT OUTER JOIN "
        "pg_namespace pn ON pn.oid = pc.relnamespace WHERE (c.relkind = 'p' OR c.relispartition) AND c.relkind IN "
        "('r', 'p') AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)));
    for (; !query->Eof(); query->Next()) {
      TVELEntity* entity = model->FindEntity(
          QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
      if (entity == nullptr) continue;
      const std::string partitionBy = query->FieldAsStringByName("partitionby");
      if (!partitionBy.empty()) entity->ExtraProps.SetValue("ep_partitionby", partitionBy);
      const std::string parent = query->FieldAsStringByName("parent");
      if (parent.empty()) continue;
      entity->ExtraProps.SetValue(
          "ep_partitionof",
          Settings.enableschemas ? QualifiedName(query->FieldAsStringByName("parentschema"), parent) : parent);
      entity->ExtraProps.SetValue("ep_partitionbound", query->FieldAsStringByName("bound"));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving partitions.", e);
  }
  try {
    // A table that inherits from others (no partition) names them as the
    // script import keeps the clause: among its options, in the order the
    // server keeps. Its inherited columns, written again, merge with the
    // parents' ones.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, c.relname, string_agg(" +
        std::string(Settings.enableschemas ? "quote_ident(pn.nspname) || '.' || " : "") +
        "quote_ident(pc.relname), ', ' ORDER BY i.inhseqno) AS parents FROM pg_inherits i INNER JOIN pg_class c ON "
        "c.oid = i.inhrelid INNER JOIN pg_namespace n ON n.oid = c.relnamespace INNER JOIN pg_class pc ON pc.oid = "
        "i.inhparent INNER JOIN pg_namespace pn ON pn.oid = pc.relnamespace WHERE NOT c.relispartition AND c.relkind "
        "IN ('r', 'p') AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
        " GROUP BY n.nspname, c.relname");
    for (; !query->Eof(); query->Next()) {
      TVELEntity* entity = model->FindEntity(
          QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
      if (entity == nullptr) continue;
      const std::string clause = "INHERITS (" + query->FieldAsStringByName("parents") + ")";
      entity->TableOptions = entity->TableOptions.empty() ? clause : clause + " " + entity->TableOptions;
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving inherited tables.", e);
  }
  try {
    // The index CLUSTER orders a table by: an index of the model's is marked
    // (ep_clustered); a key's index is named in the table's own script.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, c.relname, ic.relname AS indexname FROM pg_index i INNER JOIN pg_class c ON c.oid = "
        "i.indrelid INNER JOIN pg_class ic ON ic.oid = i.indexrelid INNER JOIN pg_namespace n ON n.oid = "
        "c.relnamespace WHERE i.indisclustered AND c.relkind IN ('r', 'p', 'm') AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)));
    for (; !query->Eof(); query->Next()) {
      TVELEntity* entity = model->FindEntity(
          QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
      if (entity != nullptr) KeepClusterIndex(*entity, query->FieldAsStringByName("indexname"));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving the indexes tables are clustered on.", e);
  }
}

void TPostgreSQLConnection::RevEngViews(TVELDataDictionary* model) {
  TDBConnection::RevEngViews(model);
  std::set<std::string> materialized;
  // The model keeps no index of a view: a materialized view's indexes go
  // with its code, as the script import keeps them, which the create script
  // runs whole.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> viewIndexes;
  // The comments of a view's columns: the model's view has no columns, so
  // they go with the view's code, after the statement that makes it.
  std::map<std::string, std::vector<std::string>> columnComments;
  std::map<std::string, std::string> viewComments;
  std::set<std::string> unpopulated;
  if (CurrentServerTarget()) {
    const std::string schema = SchemaParameter();
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          "SELECT n.nspname, c.relname, d.description FROM pg_class c INNER JOIN pg_namespace n ON n.oid = "
          "c.relnamespace INNER JOIN pg_description d ON d.objoid = c.oid AND d.classoid = 'pg_class'::regclass AND "
          "d.objsubid = 0 WHERE c.relkind IN ('v', 'm') AND n.nspname" +
          (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)));
      for (; !query->Eof(); query->Next())
        viewComments[FoldedText(
            QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")))] =
            query->FieldAsStringByName("description");
    } catch (const std::exception& e) {
      LogImportError("Error while retrieving the comments of views.", e);
    }
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          "SELECT n.nspname, c.relname, format('COMMENT ON COLUMN %s.%I IS %L', '%viewname%', a.attname, "
          "d.description) AS statement FROM pg_class c INNER JOIN pg_namespace n ON n.oid = c.relnamespace INNER "
          "JOIN pg_attribute a ON a.attrelid = c.oid INNER JOIN pg_description d ON d.objoid = c.oid AND d.classoid "
          "= 'pg_class'::regclass AND d.objsubid = a.attnum WHERE c.relkind IN ('v', 'm') AND a.attnum > 0 AND "
          "n.nspname" +
          (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
          " ORDER BY n.nspname, c.relname, a.attnum");
      for (; !query->Eof(); query->Next())
        columnComments[FoldedText(
                           QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")))]
            .push_back(query->FieldAsStringByName("statement"));
    } catch (const std::exception& e) {
      LogImportError("Error while retrieving the comments of views' columns.", e);
    }
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          "SELECT n.nspname, c.relname FROM pg_class c INNER JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
          "c.relkind = 'm' AND NOT c.relispopulated AND n.nspname" +
          (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)));
      for (; !query->Eof(); query->Next())
        unpopulated.insert(
            FoldedText(QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname"))));
    } catch (const std::exception& e) {
      LogImportError("Error while retrieving materialized views made WITH NO DATA.", e);
    }
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          "SELECT n.nspname, c.relname, ic.relname AS indexname, pg_get_indexdef(i.indexrelid) AS indexdef FROM "
          "pg_class c INNER JOIN pg_namespace n ON n.oid = c.relnamespace LEFT OUTER JOIN pg_index i ON i.indrelid "
          "= c.oid LEFT OUTER JOIN pg_class ic ON ic.oid = i.indexrelid WHERE c.relkind = 'm' AND n.nspname" +
          (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
          " ORDER BY n.nspname, c.relname, ic.relname");
      for (; !query->Eof(); query->Next()) {
        const std::string view =
            FoldedText(QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
        materialized.insert(view);
        if (!query->FieldAsStringByName("indexdef").empty())
          viewIndexes[view].emplace_back(query->FieldAsStringByName("indexname"),
                                         query->FieldAsStringByName("indexdef"));
      }
    } catch (const std::exception& e) {
      LogImportError("Error while retrieving materialized views.", e);
    }
  }
  TVELObjectRefs views;
  model->GetViews(views);
  for (TVELNamedObject* object : views) {
    auto* view = static_cast<TVELView*>(object);
    const bool isMaterialized = materialized.contains(FoldedText(QualifiedName(view->Schema, view->GetName())));
    if (isMaterialized) view->ExtraProps.SetValue("ep_materialized", "1");
    // The query as the server writes it, its line breaks and indentation
    // kept: breaking lines at commas and keywords by text replacement would
    // also break the string literals and quoted names that hold them.
    std::string code = std::string(isMaterialized ? "CREATE MATERIALIZED VIEW" : "CREATE OR REPLACE VIEW") +
                       " %viewname%\r\nAS\r\n" + view->Code;
    const std::string key = FoldedText(QualifiedName(view->Schema, view->GetName()));
    if (const auto comment = viewComments.find(key); comment != viewComments.end()) view->Comment = comment->second;
    auto endStatement = [&code] {
      while (!code.empty() && (code.back() == ';' || code.back() == ' ' || code.back() == '\n' || code.back() == '\r'))
        code.pop_back();
    };
    if (isMaterialized && unpopulated.contains(key)) {
      endStatement();
      code += "\r\nWITH NO DATA";
    }
    if (const auto comments = columnComments.find(key); comments != columnComments.end())
      for (const std::string& statement : comments->second) {
        endStatement();
        code += ";\r\n" + statement;
      }
    const auto indexes = viewIndexes.find(key);
    if (indexes != viewIndexes.end())
      for (const auto& [name, statement] : indexes->second) {
        while (!code.empty() && (code.back() == ';' || code.back() == ' ' || code.back() == '\n' ||
                                 code.back() == '\r'))
          code.pop_back();
        code += ";\r\n" + statement;
        Log(TVELMessageKind::Info, view,
            Fmt("Index \"%s\" of view \"%s\" kept with the view's code.", name, view->GetName()));
      }
    view->Code = code;
  }
}
