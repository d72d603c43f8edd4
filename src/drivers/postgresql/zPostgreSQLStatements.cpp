// The catalogue statements of the PostgreSQL driver: the texts the base runs
// for each kind, and the statements that read one kind for all tables at
// once. Names and values go into them as SQL literals (%Q) or quoted names,
// never as statement text.
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/postgresql/zPostgreSQLStatements.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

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
// columns have no default). The column's default must be that sequence's
// next value and nothing else: any other default ('INV-' || nextval(...),
// another sequence's nextval) is the column's own text, kept as written.
const char* const kOwnSequence =
    "(CASE WHEN a.attidentity = '' AND d.adbin IS NOT NULL AND sq.deptype = 'a' AND pg_get_expr(d.adbin, "
    "d.adrelid) = 'nextval(' || quote_literal(sq.seqoid::regclass::text) || '::regclass)' THEN sq.seqoid END)";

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
// The column rows of current servers. Identity columns, and columns numbered
// by a sequence of their own, were written as auto-number columns: they read
// back as such, with their sequence's start and increment, without the
// default that auto-numbering implies.
// A generated column's expression is its pg_attrdef row, which is no
// default: attgenerated tells them apart (servers before 12 have no such
// column). Every value is read from the joined rows: a subquery or a whole
// row made JSON for each column costs more than the rest of the statement.
std::string ColumnList(int serverVersion) {
  return pgcatalogue::StoredColumnName("a.attname") +
         " as re_columnname , a.attname AS pf_columnname, a.attnotnull::int as re_required , CASE WHEN " + kOwnSequence +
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
         "AS pf_quotedname, c.relname AS pf_tablename, a.atttypid AS pf_typeoid, a.atttypmod AS pf_typmod, "
         "(NOT a.attislocal)::int AS pf_inherited, CASE WHEN "
         "a.attidentity = '' AND sq.deptype = 'a' AND " + kOwnSequence +
         " IS NULL THEN (SELECT quote_ident(sn.nspname) FROM pg_namespace sn WHERE sn.oid = sq.seqnamespace) || '.' "
         "|| quote_ident(sq.seqname) END AS pf_ownedsequence, CASE WHEN a.attstorage <> t.typstorage THEN "
         "a.attstorage::text END AS pf_storage";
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
  return "k.conname AS re_conname, " + pgcatalogue::StoredColumnName("a.attname") +
         " AS re_columnname, concat_ws(' ', CASE WHEN (to_jsonb(ui) ->> "
         "'indnullsnotdistinct')::boolean THEN 'NULLS NOT DISTINCT' END, " +
         KeyIndexClauses("ui", "uc", include) +
         ", CASE WHEN k.condeferrable THEN 'DEFERRABLE' END, CASE WHEN k.condeferred THEN 'INITIALLY DEFERRED' END) AS "
         "re_constraintoptions";
}
const char* const kUniqueSource =
    " FROM pg_constraint k INNER JOIN pg_class c ON k.conrelid = c.oid INNER JOIN pg_namespace n ON c.relnamespace = "
    "n.oid LEFT OUTER JOIN pg_index ui ON ui.indexrelid = k.conindid LEFT OUTER JOIN pg_class uc ON uc.oid = "
    "k.conindid CROSS JOIN LATERAL unnest(k.conkey) WITH "
    "ORDINALITY AS kc(attnum, position) INNER JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = kc.attnum "
    "WHERE k.contype = 'u' AND k.conislocal";

}  // namespace

namespace pgcatalogue {

std::string StoredColumnName(const std::string& column) {
  return "CASE WHEN ascii(" + column + ") <= 32 OR ascii(right(" + column + ", 1)) <= 32 OR (length(" + column +
         ") >= 2 AND left(" + column + ", 1) = '\"' AND right(" + column + ", 1) = '\"') THEN '\"' || replace(" + column + ", '\"', '\"\"') || '\"' ELSE " +
         column + " END";
}

std::string KeyList(bool include) {
  return std::string(include ? "i.indnkeyatts" : "i.indnatts") + " AS pf_keycount, concat_ws(' ', " +
         KeyIndexClauses("i", "ic", include) +
         ", CASE WHEN NOT i.indimmediate THEN (SELECT concat_ws(' ', 'DEFERRABLE', CASE WHEN k.condeferred THEN "
         "'INITIALLY DEFERRED' END) FROM pg_constraint k WHERE k.conindid = i.indexrelid AND k.conrelid = i.indrelid "
         "AND k.contype = 'p') END) AS pf_keyoptions";
}
const std::string kKeySource =
    " FROM pg_index i INNER JOIN pg_class c ON i.indrelid = c.oid INNER JOIN pg_class ic ON i.indexrelid = ic.oid "
    "INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE indisprimary = true" +
    NotPartitionClone("pg_class", "ic.oid");
const char* const kIndexList =
    "ic.relname as CONSTRAINT_NAME, ds.description,  i.indisunique, i.indkey, c.relkind, n.nspname, am.amname, "
    "pg_get_indexdef(i.indexrelid) AS def";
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
const char* const kNotExtensionType =
    "NOT EXISTS (SELECT 1 FROM pg_depend xd WHERE xd.classid = 'pg_type'::regclass AND xd.objid = t.oid AND "
    "xd.deptype = 'e')";

}  // namespace pgcatalogue

std::string TPostgreSQLConnection::GetExcludedSchemasSQL() {
  if (ExcludedSchemas.empty()) return {};
  std::string text = "(";
  for (std::size_t i = 0; i < ExcludedSchemas.size(); ++i) text += (i ? "," : "") + QuoteSQLString(ExcludedSchemas[i]);
  return text + ")";
}

std::string TPostgreSQLConnection::GetRevEngSQL(TRevEngQueryKind kind) {
  // The readers ask for a per-table kind's statement once per table; within
  // an import it does not change.
  if (!importing_) return RevEngStatement(kind);
  const auto known = revEngStatements_.find(kind);
  if (known != revEngStatements_.end()) return known->second;
  return revEngStatements_.emplace(kind, RevEngStatement(kind)).first->second;
}

std::string TPostgreSQLConnection::RevEngStatement(TRevEngQueryKind kind) {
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
      return "Select " + pgcatalogue::StoredColumnName("a.attname") +
             " as re_columnname , a.attnotnull as re_required , d.adsrc as re_defaultvalue , "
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
             pgcatalogue::kNotExtensionType + schemaCondition("n.nspname", true) + (current ? " ORDER BY n.nspname, t.typname, ch.oid" : "");
    case rqSequences:
      return "SELECT n.nspname as re_schemaname, c.relname AS RE_SEQUENCENAME FROM pg_class c INNER JOIN pg_namespace "
             "n "
             "ON c.relnamespace = n.oid WHERE c.relkind = 'S'" +
             schemaCondition("n.nspname", false);
    default:
      return {};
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
             pgcatalogue::KeyList(include) + pgcatalogue::kKeySource + filter;
    case rqUniqueConstraints:
      return "SELECT n.nspname AS pf_schema, c.relname AS pf_table, " + UniqueList(include) + kUniqueSource +
             filter + " ORDER BY k.oid, kc.position";
    case rqIndexes:
      return std::string("SELECT n.nspname AS pf_schema, c.relname AS pf_table, ") + pgcatalogue::kIndexList + pgcatalogue::kIndexSource +
             filter + " ORDER BY ic.relname";
    case rqTriggers:
      return std::string("SELECT n.nspname AS pf_schema, c.relname AS pf_table, ") + pgcatalogue::kTriggerList + pgcatalogue::kTriggerSource +
             "t.tgisinternal = 'f'" + filter + " ORDER BY t.tgname";
    default:
      return {};
  }
}
