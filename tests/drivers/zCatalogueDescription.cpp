/*
 * Reads the system catalogue of a PostgreSQL, MariaDB, Firebird or SQLite database into pairs of
 * key and detail text that can be compared with another database's. Each catalogue reader runs its
 * queries through Rows, shapes the rows and files them through Add, which merges entries that
 * share a key. Names the server chose itself stay out of the keys of constraints and indexes and
 * are shown as "named by the server", so that counters in them make no difference. The functions
 * that take a server or a file connect, call the matching reader and disconnect, and CatalogueText
 * prints the result.
 */
#include "zCatalogueDescription.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"
#include "zFbTestServer.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"

namespace {

using TRow = std::vector<std::string>;

// Every row of the statement, each column as text ("" for NULL).
std::vector<TRow> Rows(TDBConnection& connection, const std::string& sql) {
  // The connection's own Query object is used, so the result is copied out and the query closed
  // before returning. That lets callers loop over one result and call Rows again inside the loop,
  // as the Firebird and SQLite readers do.
  connection.OpenSQL(sql);
  TDBQuery& q = *connection.Query;
  std::vector<TRow> rows;
  for (q.First(); !q.Eof(); q.Next()) {
    TRow row;
    // From here on a NULL and an empty string look the same, which is why the readers test
    // optional columns with empty().
    for (const auto& field : q.Fields()) row.push_back(q.FieldAsString(field.get()));
    rows.push_back(std::move(row));
  }
  q.Close();
  return rows;
}

// Writes a carriage return as a backslash and the letter r, so that a text stored with CR LF
// differs visibly from one stored with LF. Line feeds stay, so a detail can span several lines.
std::string Shown(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// Two objects under one key (two checks of one table with the same text)
// are both kept, in a stable order.
void Add(TCatalogueDescription& out, const std::string& key, const std::string& detail) {
  // emplace leaves an existing entry alone and answers false in fresh; at->second is then the
  // earlier detail, or several joined by " | ".
  auto [at, fresh] = out.emplace(key, Shown(detail));
  if (fresh) return;
  // Sorted as a whole, so three or more come out in one order whatever
  // order the server listed them in.
  std::vector<std::string> parts;
  // Splits the stored text at each bar into copies, since at->second is overwritten below while
  // rest still looks into it. When no bar is left, find gives npos and substr takes the remainder,
  // so the last part is kept before the loop ends.
  for (std::string_view rest = at->second;;) {
    const std::size_t bar = rest.find(" | ");
    parts.emplace_back(rest.substr(0, bar));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 3);
  }
  // The stored parts went through Shown when they were added, so the new one has to as well before
  // they are sorted together.
  parts.push_back(Shown(detail));
  std::sort(parts.begin(), parts.end());
  // With "a | c" stored and "b" new, the entry becomes "a | b | c". Equal details are not dropped,
  // so two identical objects still differ from one.
  at->second = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) at->second += " | " + parts[i];
}

bool EndsWithSuffixAndDigits(std::string_view name, std::string_view suffix) {
  while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  // With the digits gone, item_qty_check1 ends with _check just as item_qty_check does. The view
  // is passed by value, so the caller's name keeps its digits.
  return name.ends_with(suffix);
}

// The name PostgreSQL gives an unnamed constraint or index: the table's name,
// the columns', and the kind's suffix, numbered when taken.
bool PgGeneratedName(std::string_view name, std::string_view table) {
  // The underscore is part of the prefix, so table item does not claim a name that starts with
  // items_. For table item, item_pkey passes, its one underscore serving both prefix and suffix,
  // while CK_item_price stops here.
  if (!name.starts_with(std::string(table) + "_")) return false;
  for (std::string_view suffix : {"_pkey", "_fkey", "_key", "_check", "_excl", "_idx"})
    if (EndsWithSuffixAndDigits(name, suffix)) return true;
  return false;
}

// Schemas of the server's own, and objects an extension made (they come with
// CREATE EXTENSION, never from a script of ours).
const std::string kPgUserSchema =
    "n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%' "
    "AND n.nspname NOT LIKE 'pg\\_temp\\_%' ";

// Gives a condition on pg_depend, where type e marks a member of an extension. The catalogue is
// compared along with the oid, because an oid is unique only within its own catalogue. The text
// ends with a space, so a caller can append AND directly.
std::string PgNotFromExtension(const std::string& catalog, const std::string& oid) {
  return "NOT EXISTS (SELECT 1 FROM pg_depend x WHERE x.classid = '" + catalog + "'::regclass AND x.objid = " + oid +
         " AND x.deptype = 'e') ";
}

// For statements that call pg_class c and pg_namespace n, since the text uses those aliases. It
// has to stay below kPgUserSchema: objects at namespace level are initialised in the order they
// are defined, and this one reads the other.
const std::string kPgRelationFilter = kPgUserSchema + "AND " + PgNotFromExtension("pg_class", "c.oid");

// Joining text to NULL with || gives NULL, so an object without a comment yields NULL here and the
// concat_ws around it leaves the part out. The catalog is the one the oid belongs to, as
// obj_description asks.
std::string PgComment(const std::string& oid, const std::string& catalog) {
  return "'comment ' || quote_literal(obj_description(" + oid + ", '" + catalog + "'))";
}

// Each statement answers key, detail, and for the objects the server may
// name itself the name, its table and the name as the server quotes it.
std::vector<std::string> PgStatements() {
  // A part written as a word || value turns NULL when the value is NULL, and concat_ws skips
  // NULLs, so an unset property leaves no trace in the detail; nullif does the same for a default
  // such as 0. The number of columns is an agreement with AddPgRow: the constraint and index
  // statements answer five, the others two. A new statement with five or more columns would have
  // its third to fifth read as name, table and quoted name.
  return {
      // schemas
      "SELECT format('schema %I', n.nspname), concat_ws(' ; ', " + PgComment("n.oid", "pg_namespace") +
          ") FROM pg_namespace n WHERE " + kPgUserSchema + "AND " + PgNotFromExtension("pg_namespace", "n.oid"),
      // extensions (the server's, installed before a script runs)
      "SELECT format('extension %I', e.extname), 'in ' || quote_ident(n.nspname) FROM pg_extension e "
      "JOIN pg_namespace n ON n.oid = e.extnamespace",
      // relations
      "SELECT format('%s %I.%I', CASE c.relkind WHEN 'r' THEN 'table' WHEN 'p' THEN 'table' WHEN 'v' THEN 'view' "
      "WHEN 'm' THEN 'materialized view' WHEN 'f' THEN 'foreign table' END, n.nspname, c.relname), "
      "concat_ws(' ; ', 'kind ' || c.relkind::text, CASE WHEN c.relpersistence = 'u' THEN 'unlogged' END, "
      "CASE WHEN c.relkind IN ('v', 'm') THEN 'as ' || pg_get_viewdef(c.oid) END, "
      "CASE WHEN c.relkind = 'p' THEN 'partitioned by ' || pg_get_partkeydef(c.oid) END, "
      "CASE WHEN c.relispartition THEN 'partition ' || pg_get_expr(c.relpartbound, c.oid) END, "
      "(SELECT 'inherits ' || string_agg(i.inhparent::regclass::text, ', ' ORDER BY i.inhseqno) FROM pg_inherits i "
      "WHERE i.inhrelid = c.oid AND NOT c.relispartition), "
      "'options ' || array_to_string(c.reloptions, ','), "
      "(SELECT 'toast options ' || array_to_string(t.reloptions, ',') FROM pg_class t WHERE t.oid = c.reltoastrelid), "
      "CASE WHEN c.relrowsecurity THEN 'row security' END, "
      "CASE WHEN c.relforcerowsecurity THEN 'forced row security' END, "
      "CASE WHEN c.relkind = 'm' AND NOT c.relispopulated THEN 'not populated' END, "
      "(SELECT 'server ' || quote_ident(s.srvname) || coalesce(' options ' || array_to_string(ft.ftoptions, ','), '') "
      "FROM pg_foreign_table ft JOIN pg_foreign_server s ON s.oid = ft.ftserver WHERE ft.ftrelid = c.oid), "
      "(SELECT 'access method ' || am.amname FROM pg_am am WHERE am.oid = c.relam AND am.amname <> 'heap'), " +
          PgComment("c.oid", "pg_class") +
          ") FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND " +
          kPgRelationFilter,
      // columns, and the attributes of composite types
      "SELECT format('column %I.%I.%I', n.nspname, c.relname, a.attname), "
      "concat_ws(' ; ', 'position ' || row_number() OVER (PARTITION BY c.oid ORDER BY a.attnum), "
      "format_type(a.atttypid, a.atttypmod), CASE WHEN a.attnotnull THEN 'not null' END, "
      "CASE WHEN a.attgenerated = 's' THEN 'generated always as ' || pg_get_expr(d.adbin, d.adrelid) "
      "WHEN d.adbin IS NOT NULL THEN 'default ' || pg_get_expr(d.adbin, d.adrelid) END, "
      "CASE a.attidentity WHEN 'a' THEN 'identity always' WHEN 'd' THEN 'identity by default' END, "
      // whether the table declares the column itself, and from how many parents it comes
      "CASE WHEN NOT a.attislocal THEN 'not local' END, 'inherited ' || nullif(a.attinhcount, 0), "
      "CASE WHEN a.attcollation <> 0 AND a.attcollation <> t.typcollation THEN 'collate ' || "
      "(SELECT quote_ident(co.collname) FROM pg_collation co WHERE co.oid = a.attcollation) END, "
      "CASE WHEN a.attstattarget > 0 THEN 'statistics ' || a.attstattarget END, "
      "CASE WHEN a.attstorage <> t.typstorage THEN 'storage ' || a.attstorage::text END, "
      "'options ' || array_to_string(a.attoptions, ','), "
      "'comment ' || quote_literal(col_description(c.oid, a.attnum))) "
      "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
      "JOIN pg_type t ON t.oid = a.atttypid LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
      "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'c') AND " +
          kPgRelationFilter,
      // table constraints, keyed by their text: the server names unnamed ones
      "SELECT format('%s %I.%I %s', CASE con.contype WHEN 'p' THEN 'primary key' WHEN 'u' THEN 'unique' "
      "WHEN 'f' THEN 'foreign key' WHEN 'c' THEN 'check' WHEN 'x' THEN 'exclusion' WHEN 't' THEN 'constraint trigger' "
      "ELSE con.contype::text END, n.nspname, c.relname, pg_get_constraintdef(con.oid)), "
      // (a key's text leaves out its index's storage parameters)
      "concat_ws(' ; ', 'options ' || (SELECT array_to_string(kc.reloptions, ',') FROM pg_class kc WHERE kc.oid = "
      "con.conindid AND con.contype IN ('p', 'u')), "
      // (the comment of a key's index is the index's, not the key's)
      "CASE WHEN con.contype IN ('p', 'u') THEN 'index comment ' || quote_literal(obj_description(con.conindid, "
      "'pg_class')) END, " +
          PgComment("con.oid", "pg_constraint") +
          "), con.conname, c.relname, quote_ident(con.conname) "
          "FROM pg_constraint con JOIN pg_class c ON c.oid = con.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE con.conrelid <> 0 AND " +
          kPgRelationFilter,
      // indexes that no constraint made, keyed by their text without their name
      "SELECT format('index %I.%I %s', n.nspname, c.relname, pg_get_indexdef(i.indexrelid)), "
      "concat_ws(' ; ', CASE WHEN i.indisclustered THEN 'clustered' END, "
      "CASE WHEN i.indisreplident THEN 'replica identity' END, "
      "'options ' || array_to_string(ic.reloptions, ','), " +
          PgComment("ic.oid", "pg_class") +
          "), ic.relname, c.relname, quote_ident(ic.relname) "
          "FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_class c ON c.oid = i.indrelid "
          "JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid AND k.conrelid = i.indrelid "
          "AND k.contype IN ('p', 'u', 'x')) AND " +
          kPgRelationFilter,
      // routines; an aggregate has no definition text of its own
      "SELECT format('%s %I.%I(%s)', CASE p.prokind WHEN 'f' THEN 'function' WHEN 'p' THEN 'procedure' "
      "WHEN 'a' THEN 'aggregate' WHEN 'w' THEN 'window function' END, n.nspname, p.proname, "
      "pg_get_function_identity_arguments(p.oid)), "
      "concat_ws(' ; ', CASE WHEN p.prokind = 'a' THEN (SELECT concat_ws(' ', 'sfunc ' || a.aggtransfn::regproc::text, "
      "'stype ' || format_type(a.aggtranstype, NULL), 'finalfunc ' || nullif(a.aggfinalfn::regproc::text, '-'), "
      "'initcond ' || quote_literal(a.agginitval), 'combinefunc ' || nullif(a.aggcombinefn::regproc::text, '-'), "
      "'sortop ' || nullif(a.aggsortop::regoper::text, '0'), 'kind ' || a.aggkind::text, "
      "'returns ' || pg_get_function_result(p.oid)) FROM pg_aggregate a WHERE a.aggfnoid = p.oid) "
      "ELSE pg_get_functiondef(p.oid) END, " +
          PgComment("p.oid", "pg_proc") +
          ") FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE " + kPgUserSchema + "AND " +
          PgNotFromExtension("pg_proc", "p.oid"),
      // triggers
      "SELECT format('trigger %I.%I.%I', n.nspname, c.relname, t.tgname), "
      "concat_ws(' ; ', pg_get_triggerdef(t.oid), CASE WHEN t.tgenabled <> 'O' THEN 'enabled ' || t.tgenabled::text END, " +
          PgComment("t.oid", "pg_trigger") +
          ") FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE NOT t.tgisinternal AND " +
          kPgRelationFilter,
      // rules other than a view's own
      "SELECT format('rule %I.%I.%I', n.nspname, c.relname, r.rulename), pg_get_ruledef(r.oid) "
      "FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE r.rulename <> '_RETURN' AND " +
          kPgRelationFilter,
      // sequences with their options and the column that owns them
      "SELECT format('sequence %I.%I', n.nspname, c.relname), "
      "concat_ws(' ; ', format_type(s.seqtypid, NULL), 'start ' || s.seqstart, 'increment ' || s.seqincrement, "
      "'min ' || s.seqmin, 'max ' || s.seqmax, 'cache ' || s.seqcache, CASE WHEN s.seqcycle THEN 'cycle' END, "
      "CASE WHEN c.relpersistence = 'u' THEN 'unlogged' END, "
      "(SELECT CASE d.deptype WHEN 'i' THEN 'identity of ' ELSE 'owned by ' END || "
      "format('%I.%I.%I', rn.nspname, r.relname, a.attname) FROM pg_depend d JOIN pg_class r ON r.oid = d.refobjid "
      "JOIN pg_namespace rn ON rn.oid = r.relnamespace "
      "JOIN pg_attribute a ON a.attrelid = r.oid AND a.attnum = d.refobjsubid "
      "WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid AND d.refclassid = 'pg_class'::regclass "
      "AND d.deptype IN ('a', 'i') LIMIT 1), " +
          PgComment("c.oid", "pg_class") +
          ") FROM pg_sequence s JOIN pg_class c ON c.oid = s.seqrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE " +
          kPgRelationFilter,
      // domains, enums, composite, range and base types
      "SELECT format('%s %I.%I', CASE t.typtype WHEN 'd' THEN 'domain' WHEN 'e' THEN 'enum' "
      "WHEN 'c' THEN 'composite type' WHEN 'r' THEN 'range type' WHEN 'b' THEN 'base type' ELSE 'type' END, "
      "n.nspname, t.typname), "
      "concat_ws(' ; ', CASE WHEN t.typtype = 'd' THEN 'over ' || format_type(t.typbasetype, t.typtypmod) END, "
      "CASE WHEN t.typnotnull THEN 'not null' END, 'default ' || t.typdefault, "
      "CASE WHEN t.typtype = 'd' AND t.typcollation <> 0 AND t.typcollation <> "
      "(SELECT b.typcollation FROM pg_type b WHERE b.oid = t.typbasetype) THEN 'collate ' || "
      "(SELECT quote_ident(co.collname) FROM pg_collation co WHERE co.oid = t.typcollation) END, "
      // each check with its name, unless the server chose it (<domain>_check, numbered)
      "(SELECT 'checks ' || string_agg(d.def, ', ' ORDER BY d.def) FROM (SELECT CASE WHEN left(k.conname, "
      "length(t.typname) + 6) = t.typname || '_check' AND substr(k.conname, length(t.typname) + 7) ~ '^[0-9]*$' "
      "THEN '' ELSE 'CONSTRAINT ' || quote_ident(k.conname) || ' ' END || pg_get_constraintdef(k.oid) AS def "
      "FROM pg_constraint k WHERE k.contypid = t.oid) d), "
      "(SELECT 'labels ' || string_agg(quote_literal(e.enumlabel), ', ' ORDER BY e.enumsortorder) "
      "FROM pg_enum e WHERE e.enumtypid = t.oid), "
      "(SELECT 'subtype ' || format_type(r.rngsubtype, NULL) FROM pg_range r WHERE r.rngtypid = t.oid), " +
          PgComment("t.oid", "pg_type") +
          ") FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace WHERE " + kPgUserSchema + "AND " +
          PgNotFromExtension("pg_type", "t.oid") +
          "AND (t.typtype IN ('d', 'e', 'r') "
          "OR (t.typtype = 'c' AND (SELECT rc.relkind FROM pg_class rc WHERE rc.oid = t.typrelid) = 'c') "
          "OR (t.typtype = 'b' AND t.typcategory <> 'A'))",
      // extended statistics, by name: the server names a copy's (LIKE ... INCLUDING STATISTICS)
      "SELECT format('statistics %I.%I', n.nspname, s.stxname), concat_ws(' ; ', pg_get_statisticsobjdef(s.oid), "
      "'target ' || nullif(s.stxstattarget, -1), " +
          PgComment("s.oid", "pg_statistic_ext") +
          ") FROM pg_statistic_ext s JOIN pg_class c ON c.oid = s.stxrelid "
          "JOIN pg_namespace n ON n.oid = s.stxnamespace WHERE " +
          kPgRelationFilter,
      // row-level security
      "SELECT format('policy %I.%I.%I', n.nspname, c.relname, p.polname), "
      "concat_ws(' ; ', 'for ' || p.polcmd::text, CASE WHEN p.polpermissive THEN 'permissive' ELSE 'restrictive' END, "
      "(SELECT 'to ' || string_agg(CASE WHEN r = 0 THEN 'public' ELSE pg_get_userbyid(r)::text END, ',' ORDER BY 1) "
      "FROM unnest(p.polroles) r), 'using ' || pg_get_expr(p.polqual, p.polrelid), "
      "'with check ' || pg_get_expr(p.polwithcheck, p.polrelid)) "
      "FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE " +
          kPgRelationFilter,
      // event triggers
      "SELECT format('event trigger %I', e.evtname), concat_ws(' ; ', 'on ' || e.evtevent, "
      "'executes ' || e.evtfoid::regproc::text, 'enabled ' || e.evtenabled::text, 'tags ' || array_to_string(e.evttags, ','), " +
          PgComment("e.oid", "pg_event_trigger") + ") FROM pg_event_trigger e WHERE " +
          PgNotFromExtension("pg_event_trigger", "e.oid"),
      // foreign servers
      "SELECT format('server %I', s.srvname), concat_ws(' ; ', 'wrapper ' || quote_ident(w.fdwname), "
      "'type ' || s.srvtype, 'version ' || s.srvversion, 'options ' || array_to_string(s.srvoptions, ',')) "
      "FROM pg_foreign_server s JOIN pg_foreign_data_wrapper w ON w.oid = s.srvfdw WHERE " +
          PgNotFromExtension("pg_foreign_server", "s.oid"),
      // publications
      "SELECT format('publication %I', p.pubname), concat_ws(' ; ', CASE WHEN p.puballtables THEN 'all tables' END, "
      "'publishes' || CASE WHEN p.pubinsert THEN ' insert' ELSE '' END || CASE WHEN p.pubupdate THEN ' update' ELSE '' END "
      "|| CASE WHEN p.pubdelete THEN ' delete' ELSE '' END || CASE WHEN p.pubtruncate THEN ' truncate' ELSE '' END, "
      "(SELECT 'tables ' || string_agg(format('%I.%I', pt.schemaname, pt.tablename), ', ' ORDER BY 1) "
      "FROM pg_publication_tables pt WHERE pt.pubname = p.pubname AND NOT p.puballtables)) FROM pg_publication p",
      // collations of the database's own
      "SELECT format('collation %I.%I', n.nspname, co.collname), concat_ws(' ; ', 'provider ' || co.collprovider::text, "
      "'collate ' || co.collcollate, 'ctype ' || co.collctype, 'locale ' || co.colliculocale, "
      "CASE WHEN NOT co.collisdeterministic THEN 'nondeterministic' END) "
      "FROM pg_collation co JOIN pg_namespace n ON n.oid = co.collnamespace WHERE " +
          kPgUserSchema + "AND " + PgNotFromExtension("pg_collation", "co.oid"),
  };
}

// Takes a two-column row as it stands. A longer row also brings a name, which goes into the detail
// and not the key: the same constraint under another name then shows as a changed detail, not as
// one object missing and another added.
void AddPgRow(TCatalogueDescription& out, const TRow& row) {
  // Copies, because both texts are rewritten below while the name, table and quoted name are still
  // read from the row.
  std::string key = row.at(0), detail = row.at(1);
  if (row.size() >= 5) {
    const std::string& name = row[2];
    const std::string& table = row[3];
    const std::string& quoted = row[4];
    // An index's text holds its name: the key is the text without it.
    if (key.starts_with("index ")) {
      // PostgreSQL writes an index as CREATE INDEX ix ON public.item USING btree (label).
      // Searching for the quoted name together with the words around it avoids a column of the
      // same name; the key then reads CREATE INDEX ON public.item and so on.
      const std::string named = "INDEX " + quoted + " ON ";
      if (const std::size_t at = key.find(named); at != std::string::npos)
        key.replace(at, named.size(), "INDEX ON ");
    }
    // item_pkey on table item is shown as "named by the server", and UQ_a as its quoted name after
    // the word name. The table decides too: item_pkey on table tag would count as a chosen name.
    const std::string shown = PgGeneratedName(name, table) ? "named by the server" : "name " + quoted;
    detail = detail.empty() ? shown : shown + " ; " + detail;
  }
  Add(out, key, detail);
}

}  // namespace

// Needs an open connection and leaves it open. The rows of all statements go into one description,
// so the first word of a key, such as table or index, keeps the kinds apart.
TCatalogueDescription DescribePostgreSQLCatalogue(TDBConnection& connection) {
  TCatalogueDescription out;
  for (const std::string& statement : PgStatements())
    for (const TRow& row : Rows(connection, statement)) AddPgRow(out, row);
  return out;
}

namespace {

// The database of a server reached by host and port, described.
template <class TConnection, class TServer>
TCatalogueDescription DescribeOnServer(const TServer& server, const std::string& database,
                                       TCatalogueDescription (*describe)(TDBConnection&)) {
  // The caller names the connection class, as it cannot be deduced from the arguments, while the
  // server type is. The parameters have to be set before Connect. The description holds its own
  // strings, so it outlives the connection.
  TConnection connection;
  connection.Parameters.SetValue("Host", server.Host);
  connection.Parameters.SetValue("Port", server.Port);
  connection.Parameters.SetValue("DatabaseName", database);
  connection.Parameters.SetValue("UserName", server.User);
  connection.Parameters.SetValue("Password", server.Password);
  connection.Connect();
  TCatalogueDescription out = describe(connection);
  connection.Disconnect();
  return out;
}

}  // namespace

TCatalogueDescription DescribePgDatabase(const TPgTestServer& server, const std::string& database) {
  // The connection class and the reader have to belong to the same kind of server, since the
  // reader sends that server's own catalogue queries.
  return DescribeOnServer<TPostgreSQLConnection>(server, database, DescribePostgreSQLCatalogue);
}

namespace {

std::string Collapsed(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // White space is only remembered here and written as one space once another character
      // follows. Nothing is remembered while the output is empty, and a run at the end is never
      // written, so leading and trailing space vanish: "  a \n b " becomes "a b".
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
  // An empty search text would be found at every position, so the loop below would never finish.
  if (from.empty()) return text;
  // The search goes on behind the inserted text. This matters when a quote is replaced by two:
  // starting again at the same place would find the new quotes and double them without end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// "AUTO_INCREMENT=n" and "DEFINER=`u`@`h` " are the server's counters and the
// loading user, and a view's text names its tables with the database's name:
// none belongs to the schema.
std::string MyNormalised(std::string text, const std::string& database) {
  // The 16 is the length of the searched text with its leading space, so end starts at the first
  // digit: "ENGINE=InnoDB AUTO_INCREMENT=42 DEFAULT" becomes "ENGINE=InnoDB DEFAULT". The equals
  // sign keeps the AUTO_INCREMENT attribute of a column, which has none, in place.
  if (const std::size_t at = text.find(" AUTO_INCREMENT="); at != std::string::npos) {
    std::size_t end = at + 16;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    text.erase(at, end - at);
  }
  if (const std::size_t at = text.find("DEFINER="); at != std::string::npos) {
    // Cuts from DEFINER= through the next space, so the words on either side are again one space
    // apart. If no space follows, the rest of the text goes.
    const std::size_t end = text.find(' ', at);
    text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  // With the database shop, a reference to shop.item keeps just the quoted item, so databases of
  // different names can give the same text.
  return ReplacedAll(std::move(text), "`" + database + "`.", "");
}

// A back quote inside the name is doubled, as MySQL's quoting asks, so the name stays one
// identifier in the SHOW CREATE statements.
std::string MyQuoted(const std::string& name) { return "`" + ReplacedAll(name, "`", "``") + "`"; }

// The inner line of SHOW CREATE TABLE as an object: "column `c`",
// "PRIMARY KEY", "KEY `k`", "CONSTRAINT `f`" and so on.
std::string MyLineObject(const std::string& line) {
  if (line.starts_with("`")) {
    std::size_t end = 1;
    // Steps over a doubled back quote as a pair, so a column name that contains one stays whole.
    // The loop stops on the closing quote itself, hence the end + 1 below.
    while (end < line.size()) {
      if (line[end] == '`' && (end + 1 >= line.size() || line[end + 1] != '`')) break;
      end += line[end] == '`' ? 2 : 1;
    }
    return "column " + line.substr(0, end + 1);
  }
  if (line.starts_with("CONSTRAINT ")) {
    // Position 12 lies behind the word CONSTRAINT, its space and the opening back quote. The name
    // ends at a back quote followed by a space; the definition after it stays out of the key and
    // shows in the detail.
    const std::size_t end = line.find("` ", 12);
    return line.substr(0, end == std::string::npos ? line.size() : end + 1);
  }
  // Everything before the first " (" names the object, so a primary key line gives PRIMARY KEY and
  // an index line gives KEY with its name. A line without that text is its own name.
  const std::size_t paren = line.find(" (");
  return line.substr(0, paren == std::string::npos ? line.size() : paren);
}

}  // namespace

TCatalogueDescription DescribeMariaDBCatalogue(TDBConnection& connection) {
  TCatalogueDescription out;
  // Read once, because MyNormalised takes this name out of the texts below.
  const std::string database = Rows(connection, "SELECT DATABASE()").at(0).at(0);
  for (const TRow& table : Rows(connection,
                                "SELECT table_name, table_type FROM information_schema.tables "
                                "WHERE table_schema = DATABASE()")) {
    const std::string& name = table.at(0);
    const std::string& type = table.at(1);
    // A view is kept as one text, taken from the second column of SHOW CREATE VIEW, and is not
    // split into lines as a table is.
    if (type == "VIEW") {
      const auto rows = Rows(connection, "SHOW CREATE VIEW " + MyQuoted(name));
      Add(out, "view " + name, rows.empty() ? "" : MyNormalised(rows[0].at(1), database));
      continue;
    }
    const auto rows = Rows(connection, "SHOW CREATE TABLE " + MyQuoted(name));
    if (rows.empty()) continue;
    // A MariaDB sequence is listed among the tables and answers SHOW CREATE TABLE as well, so just
    // the word in its keys differs.
    const std::string kind = type == "SEQUENCE" ? "sequence " : "table ";
    // Counts the column lines, so a column that moved shows up in its detail. Keys and constraints
    // get no position.
    int position = 0;
    for (const std::string& raw : SplitLines(MyNormalised(rows[0].at(1), database))) {
      std::string line(TrimView(raw));
      // The opening line adds nothing but the table's name, which the key has already. The line
      // that starts with the closing parenthesis carries the table's options and becomes the entry
      // of the table itself.
      if (line.starts_with("CREATE ")) continue;
      if (line.starts_with(")")) {
        Add(out, kind + name, line);
        continue;
      }
      // Whether a line ends with a comma depends on what follows it. If the comma stayed, adding a
      // column or key after the last line would make that unchanged line differ.
      if (line.ends_with(",")) line.pop_back();
      // The object is read before the position is put in front, since MyLineObject recognises a
      // column by the back quote that starts its line. The second column of item thus gets a key
      // with "table item column" and its name, and a detail that starts with "position 2".
      std::string object = MyLineObject(line);
      if (object.starts_with("column ")) line = "position " + std::to_string(++position) + " ; " + line;
      Add(out, kind + name + " " + object, line);
    }
  }
  for (const TRow& routine : Rows(connection,
                                  "SELECT routine_type, routine_name FROM information_schema.routines "
                                  "WHERE routine_schema = DATABASE()")) {
    // The routine's type, such as PROCEDURE or FUNCTION, goes into the statement as the catalogue
    // spells it. The answer holds the name, the SQL mode and then the definition, hence the third
    // column; without it the routine still gets an entry, with an empty detail.
    const auto rows = Rows(connection, "SHOW CREATE " + routine.at(0) + " " + MyQuoted(routine.at(1)));
    Add(out, LowerCase(routine.at(0)) + " " + routine.at(1),
        rows.empty() || rows[0].size() < 3 ? "" : MyNormalised(rows[0][2], database));
  }
  for (const TRow& trigger :
       Rows(connection, "SELECT trigger_name FROM information_schema.triggers WHERE trigger_schema = DATABASE()")) {
    // The definition is again in the third column, after the trigger's name and SQL mode.
    const auto rows = Rows(connection, "SHOW CREATE TRIGGER " + MyQuoted(trigger.at(0)));
    Add(out, "trigger " + trigger.at(0), rows.empty() || rows[0].size() < 3 ? "" : MyNormalised(rows[0][2], database));
  }
  for (const TRow& event :
       Rows(connection, "SELECT event_name FROM information_schema.events WHERE event_schema = DATABASE()")) {
    // An event's answer has the time zone before the definition, so the text is in the fourth
    // column here, not the third.
    const auto rows = Rows(connection, "SHOW CREATE EVENT " + MyQuoted(event.at(0)));
    Add(out, "event " + event.at(0), rows.empty() || rows[0].size() < 4 ? "" : MyNormalised(rows[0][3], database));
  }
  return out;
}

TCatalogueDescription DescribeMyDatabase(const TMyTestServer& server, const std::string& database) {
  // MariaDB is reached through the MySQL driver's connection class, as the two speak the same
  // protocol.
  return DescribeOnServer<TMySQLConnection>(server, database, DescribeMariaDBCatalogue);
}

namespace {

// Names Firebird gives what the script left unnamed: a column's own domain
// (RDB$n), a constraint (INTEG_n), its index (RDB$PRIMARYn, RDB$FOREIGNn,
// RDB$n) and an identity column's generator.
bool FbGeneratedName(std::string_view name) { return name.starts_with("RDB$") || name.starts_with("INTEG_"); }

// INTEG_12 in one database and INTEG_47 in another give the same text here, so the order in which
// constraints were created makes no difference.
std::string FbName(const std::string& name) { return FbGeneratedName(name) ? "named by the server" : "name " + name; }

// A field's type as RDB$FIELDS records it (type code, sub-type, length in
// characters, precision, scale, character set, collation).
constexpr const char* kFbFieldType =
    "'type ' || f.RDB$FIELD_TYPE || coalesce(' sub_type ' || f.RDB$FIELD_SUB_TYPE, '') "
    "|| coalesce(' chars ' || f.RDB$CHARACTER_LENGTH, '') || coalesce(' precision ' || f.RDB$FIELD_PRECISION, '') "
    "|| coalesce(' scale ' || f.RDB$FIELD_SCALE, '') || coalesce(' charset ' || f.RDB$CHARACTER_SET_ID, '') "
    "|| coalesce(' segment ' || f.RDB$SEGMENT_LENGTH, '') || coalesce(' dimensions ' || f.RDB$DIMENSIONS, '')";

// The segments of an index, in order, joined by ", ".
std::string FbSegments(TDBConnection& connection, const std::string& index) {
  // The catalogue has one row for each column of the index. Names are trimmed because Firebird can
  // pad them with spaces. An index without segments, such as one on an expression, gives an empty
  // text.
  std::string out;
  for (const TRow& row : Rows(connection, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = '" +
                                              ReplacedAll(index, "'", "''") + "' ORDER BY RDB$FIELD_POSITION"))
    out += (out.empty() ? "" : ", ") + row.at(0);
  return out;
}

}  // namespace

TCatalogueDescription DescribeFirebirdCatalogue(TDBConnection& connection) {
  // User objects have a system flag of 0 or NULL, which is why the flag is wrapped in coalesce
  // wherever it is tested.
  TCatalogueDescription out;
  for (const TRow& row :
       Rows(connection,
            "SELECT TRIM(r.RDB$RELATION_NAME), CASE WHEN r.RDB$VIEW_BLR IS NULL THEN 'table' ELSE 'view' END, "
            "coalesce(r.RDB$RELATION_TYPE, 0), r.RDB$VIEW_SOURCE, r.RDB$DESCRIPTION, r.RDB$EXTERNAL_FILE "
            "FROM RDB$RELATIONS r WHERE coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"))
    Add(out, row.at(1) + " " + row.at(0),
        "relation type " + row.at(2) + (row.at(3).empty() ? "" : " ; as " + Collapsed(row[3])) +
            (row.at(4).empty() ? "" : " ; comment " + row[4]) + (row.at(5).empty() ? "" : " ; external " + row[5]));
  // SQL that the server evaluates into one text, using the aliases f, rf and g of the query below.
  // A NULL operand makes its part NULL and coalesce turns that into nothing. For the null flag, 1
  // stays 1 and gives " not null1", while 0 becomes NULL through nullif and gives an empty text.
  // The collation is added here, as kFbFieldType stops at the character set.
  const std::string fieldDetail = std::string(kFbFieldType) +
                                  " || coalesce(' not null' || nullif(coalesce(rf.RDB$NULL_FLAG, 0), 0), '') "
                                  "|| coalesce(' collation ' || rf.RDB$COLLATION_ID, '') "
                                  "|| coalesce(' identity ' || rf.RDB$IDENTITY_TYPE, '') "
                                  "|| coalesce(' start ' || g.RDB$INITIAL_VALUE, '')";
  for (const TRow& row :
       Rows(connection, "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), TRIM(rf.RDB$FIELD_SOURCE), " +
                            fieldDetail +
                            ", rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE, f.RDB$COMPUTED_SOURCE, rf.RDB$DESCRIPTION, "
                            "rf.RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS rf "
                            "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                            "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                            "LEFT JOIN RDB$GENERATORS g ON g.RDB$GENERATOR_NAME = rf.RDB$GENERATOR_NAME "
                            "WHERE coalesce(r.RDB$SYSTEM_FLAG, 0) = 0")) {
    // Column 8 is the position and column 3 the text that fieldDetail built; the columns between
    // hold the sources and the comment that are added below when present.
    std::string detail = "position " + row.at(8) + " ; " + row.at(3);
    // A column declared with a plain type gets a domain of its own named RDB$ and a number. That
    // number says nothing about the schema, so only a domain with a chosen name is shown.
    if (!FbGeneratedName(row.at(2))) detail += " ; domain " + row[2];
    if (!row.at(4).empty()) detail += " ; " + Collapsed(row[4]);
    // The default of a generated domain belongs to this one column. A named domain's default is
    // left to the domain's own entry further down.
    if (FbGeneratedName(row.at(2)) && !row.at(5).empty()) detail += " ; " + Collapsed(row[5]);
    if (!row.at(6).empty()) detail += " ; computed " + Collapsed(row[6]);
    if (!row.at(7).empty()) detail += " ; comment " + row[7];
    Add(out, "column " + row.at(0) + "." + row.at(1), detail);
  }
  // Keys, uniques and foreign keys by their columns; checks by their text.
  for (const TRow& row : Rows(connection,
                              "SELECT TRIM(c.RDB$CONSTRAINT_NAME), TRIM(c.RDB$CONSTRAINT_TYPE), "
                              "TRIM(c.RDB$RELATION_NAME), TRIM(c.RDB$INDEX_NAME), coalesce(i.RDB$INDEX_TYPE, 0), "
                              "TRIM(rc.RDB$CONST_NAME_UQ), TRIM(rc.RDB$UPDATE_RULE), TRIM(rc.RDB$DELETE_RULE) "
                              "FROM RDB$RELATION_CONSTRAINTS c LEFT JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                              "LEFT JOIN RDB$REF_CONSTRAINTS rc ON rc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
                              "WHERE c.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY')")) {
    // The constraint's row names its index, not its columns, so the columns come from the index's
    // segments. A key reads for example "primary key ITEM (ID)", without the constraint's name,
    // which goes into the detail.
    std::string key = LowerCase(row.at(1)) + " " + row.at(2) + " (" + FbSegments(connection, row.at(3)) + ")";
    std::string detail = FbName(row.at(0)) + " ; index " + (FbGeneratedName(row.at(3)) ? "named by the server" : row[3]) +
                         (row.at(4) == "1" ? " descending" : "");
    // Filled by the left join for foreign keys alone, so primary keys and uniques skip this part.
    // It names the parent's constraint, whose own index supplies the referenced columns, as in
    // "foreign key ITEM (CUSTOMER_ID) references CUSTOMER (ID)".
    if (!row.at(5).empty()) {
      const auto referenced = Rows(connection,
                                   "SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS "
                                   "WHERE RDB$CONSTRAINT_NAME = '" + ReplacedAll(row[5], "'", "''") + "'");
      if (!referenced.empty())
        key += " references " + referenced[0].at(0) + " (" + FbSegments(connection, referenced[0].at(1)) + ")";
      detail += " ; on update " + row.at(6) + " ; on delete " + row.at(7);
    }
    Add(out, key, detail);
  }
  // Firebird enforces a check through triggers and keeps its text there, so the path runs from the
  // constraint over RDB$CHECK_CONSTRAINTS to the trigger's source. The text is the key and the
  // name the detail.
  for (const TRow& row : Rows(connection,
                              "SELECT DISTINCT TRIM(c.RDB$CONSTRAINT_NAME), TRIM(c.RDB$RELATION_NAME), t.RDB$TRIGGER_SOURCE "
                              "FROM RDB$RELATION_CONSTRAINTS c JOIN RDB$CHECK_CONSTRAINTS cc "
                              "ON cc.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
                              "JOIN RDB$TRIGGERS t ON t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME "
                              "WHERE c.RDB$CONSTRAINT_TYPE = 'CHECK'"))
    Add(out, "check " + row.at(1) + " " + Collapsed(row.at(2)), FbName(row.at(0)));
  // Indexes that belong to a constraint are left out, as the key, unique or foreign key above has
  // already described them.
  for (const TRow& row : Rows(connection,
                              "SELECT TRIM(i.RDB$INDEX_NAME), TRIM(i.RDB$RELATION_NAME), coalesce(i.RDB$UNIQUE_FLAG, 0), "
                              "coalesce(i.RDB$INDEX_TYPE, 0), i.RDB$EXPRESSION_SOURCE, coalesce(i.RDB$INDEX_INACTIVE, 0), "
                              "i.RDB$DESCRIPTION FROM RDB$INDICES i "
                              "WHERE coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
                              "RDB$RELATION_CONSTRAINTS c WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME)")) {
    // An index on an expression has no segments, so its expression stands in for the column list.
    // The name stays out of the key, which reads for example "unique index ITEM (LABEL)".
    const std::string on = row.at(4).empty() ? "(" + FbSegments(connection, row.at(0)) + ")"
                                              : "computed by " + Collapsed(row[4]);
    std::string detail = FbName(row.at(0));
    // An inactive index is still described; its state is part of the detail, so switching it off
    // shows as a change.
    if (row.at(5) != "0") detail += " ; inactive";
    if (!row.at(6).empty()) detail += " ; comment " + row[6];
    Add(out,
        std::string(row.at(2) == "1" ? "unique " : "") + (row.at(3) == "1" ? "descending " : "") + "index " + row.at(1) +
            " " + on,
        detail);
  }
  // Triggers that carry out a check constraint are left out, since that check has an entry of its
  // own. A trigger on the database has no relation, so coalesce gives an empty name after "on".
  for (const TRow& row : Rows(connection,
                              "SELECT TRIM(t.RDB$TRIGGER_NAME), TRIM(coalesce(t.RDB$RELATION_NAME, '')), "
                              "t.RDB$TRIGGER_TYPE, t.RDB$TRIGGER_SEQUENCE, coalesce(t.RDB$TRIGGER_INACTIVE, 0), "
                              "t.RDB$TRIGGER_SOURCE, t.RDB$DESCRIPTION FROM RDB$TRIGGERS t "
                              "WHERE coalesce(t.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
                              "RDB$CHECK_CONSTRAINTS cc WHERE cc.RDB$TRIGGER_NAME = t.RDB$TRIGGER_NAME)"))
    Add(out, "trigger " + row.at(0),
        "on " + row.at(1) + " ; type " + row.at(2) + " ; position " + row.at(3) +
            (row.at(4) != "0" ? " ; inactive" : "") + " ; " + row.at(5) +
            (row.at(6).empty() ? "" : " ; comment " + row[6]));
  // Procedures inside a package are left out, because the package's entry below holds their
  // source.
  for (const TRow& row : Rows(connection,
                              "SELECT TRIM(p.RDB$PROCEDURE_NAME), p.RDB$PROCEDURE_SOURCE, p.RDB$DESCRIPTION, "
                              "coalesce(p.RDB$PROCEDURE_TYPE, 0) FROM RDB$PROCEDURES p "
                              "WHERE coalesce(p.RDB$SYSTEM_FLAG, 0) = 0 AND p.RDB$PACKAGE_NAME IS NULL")) {
    std::string parameters;
    // The procedure's source holds the body without its parameters, so they are read separately.
    // Sorting by type and then number puts inputs, type 0, before outputs, each in declared order.
    // A parameter of a plain type shows the type text, and one of a named domain the domain's
    // name.
    for (const TRow& parameter :
         Rows(connection, "SELECT TRIM(pp.RDB$PARAMETER_NAME), pp.RDB$PARAMETER_TYPE, TRIM(pp.RDB$FIELD_SOURCE), " +
                              std::string(kFbFieldType) +
                              " FROM RDB$PROCEDURE_PARAMETERS pp JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = pp.RDB$FIELD_SOURCE "
                              "WHERE pp.RDB$PROCEDURE_NAME = '" + ReplacedAll(row.at(0), "'", "''") +
                              "' ORDER BY pp.RDB$PARAMETER_TYPE, pp.RDB$PARAMETER_NUMBER"))
      parameters += (parameter.at(1) == "0" ? " ; in " : " ; out ") + parameter.at(0) + " " +
                    (FbGeneratedName(parameter.at(2)) ? parameter.at(3) : "domain " + parameter[2]);
    Add(out, "procedure " + row.at(0),
        "kind " + row.at(3) + parameters + " ; " + row.at(1) + (row.at(2).empty() ? "" : " ; comment " + row[2]));
  }
  // A package by its header's and its body's source, as the server keeps them.
  for (const TRow& row : Rows(connection,
                              "SELECT TRIM(p.RDB$PACKAGE_NAME), p.RDB$PACKAGE_HEADER_SOURCE, p.RDB$PACKAGE_BODY_SOURCE, "
                              "p.RDB$DESCRIPTION FROM RDB$PACKAGES p WHERE coalesce(p.RDB$SYSTEM_FLAG, 0) = 0"))
    Add(out, "package " + row.at(0),
        "header " + row.at(1) + " ; body " + row.at(2) + (row.at(3).empty() ? "" : " ; comment " + row[3]));
  // A generator by the value it holds now: SET GENERATOR ... TO n and
  // START WITH n leave the same one.
  for (const TRow& row : Rows(connection,
                              "SELECT TRIM(g.RDB$GENERATOR_NAME), coalesce(g.RDB$GENERATOR_INCREMENT, 1), "
                              "g.RDB$DESCRIPTION FROM RDB$GENERATORS g WHERE coalesce(g.RDB$SYSTEM_FLAG, 0) = 0"))
    if (!FbGeneratedName(row.at(0))) {
      // A step of 0 reads the value without moving the generator; another step would change the
      // database that is being described. The name is written as a quoted identifier with inner
      // quotes doubled, so names in mixed case are found too. RDB$DATABASE serves as a table of
      // exactly one row.
      const auto value = Rows(connection, "SELECT GEN_ID(\"" + ReplacedAll(row.at(0), "\"", "\"\"") +
                                              "\", 0) FROM RDB$DATABASE");
      Add(out, "generator " + row.at(0),
          "value " + (value.empty() ? std::string("?") : value[0].at(0)) + " ; increment " + row.at(1) +
              (row.at(2).empty() ? "" : " ; comment " + row[2]));
    }
  // Domains the server made for single columns are skipped below, since the columns show their
  // type directly. The collation is appended here for the same reason as for columns: the shared
  // type text does not have it.
  for (const TRow& row : Rows(connection,
                              "SELECT TRIM(f.RDB$FIELD_NAME), " + std::string(kFbFieldType) +
                                  " || coalesce(' collation ' || f.RDB$COLLATION_ID, '')"
                                  ", coalesce(f.RDB$NULL_FLAG, 0), f.RDB$DEFAULT_SOURCE, f.RDB$VALIDATION_SOURCE, "
                                  "f.RDB$DESCRIPTION FROM RDB$FIELDS f WHERE coalesce(f.RDB$SYSTEM_FLAG, 0) = 0"))
    if (!FbGeneratedName(row.at(0)))
      Add(out, "domain " + row.at(0),
          row.at(1) + (row.at(2) != "0" ? " ; not null" : "") + (row.at(3).empty() ? "" : " ; " + Collapsed(row[3])) +
              (row.at(4).empty() ? "" : " ; " + Collapsed(row[4])) + (row.at(5).empty() ? "" : " ; comment " + row[5]));
  // An exception is fully told by its name and message, so the message alone is the detail.
  for (const TRow& row : Rows(connection,
                              "SELECT TRIM(e.RDB$EXCEPTION_NAME), e.RDB$MESSAGE FROM RDB$EXCEPTIONS e "
                              "WHERE coalesce(e.RDB$SYSTEM_FLAG, 0) = 0"))
    Add(out, "exception " + row.at(0), row.at(1));
  return out;
}

TCatalogueDescription DescribeFbDatabase(const TFbTestServer& server, const std::string& database) {
  // Host and Port are not set here, unlike in DescribeOnServer, so the database text has to
  // identify the database by itself. The DBID is chosen before Connect.
  TInterBaseConnection connection;
  connection.Parameters.SetValue("DatabaseName", database);
  connection.Parameters.SetValue("UserName", server.User);
  connection.Parameters.SetValue("Password", server.Password);
  connection.SetDBID("firebird3");
  connection.Connect();
  TCatalogueDescription out = DescribeFirebirdCatalogue(connection);
  connection.Disconnect();
  return out;
}

namespace {

std::string SqliteQuoted(const std::string& text) { return "'" + ReplacedAll(text, "'", "''") + "'"; }

// Where a quoted piece of SQLite text that opens at `at` ends (one past its
// closing quote); `at` itself when nothing opens there.
std::size_t SqliteQuotedEnd(std::string_view sql, std::size_t at) {
  // The position has to lie inside the text, as this character is read without a check. A bracket
  // closes with its counterpart; the other three quotes close with the same character that opened
  // them.
  const char open = sql[at];
  const char close = open == '[' ? ']' : open;
  if (open != '\'' && open != '"' && open != '`' && open != '[') return at;
  for (std::size_t i = at + 1; i < sql.size(); ++i)
    if (sql[i] == close) {
      // A doubled quote is content and is passed as a pair: for 'a''b' from position 0, the quotes
      // at 2 and 3 are skipped and the result is 6. Names in brackets have no such doubling, so
      // the first closing bracket ends them.
      if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
        ++i;
        continue;
      }
      return i + 1;
    }
  // A quote that is never closed reaches to the end of the text, so the loops that jump to this
  // position still finish.
  return sql.size();
}

// The elements of a table's text between its outer parentheses: column
// definitions and table constraints.
std::vector<std::string_view> SqliteTableElements(std::string_view sql) {
  // The results are views into sql, so the table's text has to outlive them.
  std::vector<std::string_view> definitions;
  int depth = 0;
  std::size_t from = std::string_view::npos;
  for (std::size_t i = 0; i < sql.size();) {
    // Quoted parts are jumped over whole, so a comma or parenthesis inside a name or literal does
    // not split an element.
    if (const std::size_t end = SqliteQuotedEnd(sql, i); end != i) {
      i = end;
      continue;
    }
    // The opening test looks at the depth before counting up, the closing test after counting
    // down, so both react to the outer pair alone. In "t (a NUMERIC(10,2), b)" the comma between
    // 10 and 2 is at depth 2 and is passed; the elements are "a NUMERIC(10,2)" and " b".
    if (sql[i] == '(' && depth++ == 0) from = i + 1;
    else if (sql[i] == ')' && --depth == 0) {
      definitions.push_back(sql.substr(from, i - from));
      // Reading stops at the outer closing parenthesis, so table options after it, such as WITHOUT
      // ROWID, do not become elements.
      break;
    } else if (sql[i] == ',' && depth == 1) {
      definitions.push_back(sql.substr(from, i - from));
      from = i + 1;
    }
    ++i;
  }
  return definitions;
}

// The words of a table element: names and literals whole, a parenthesised
// part as one word, names unquoted and upper-cased.
std::vector<std::string> SqliteElementWords(std::string_view element) {
  // For "a b" INT DEFAULT (1 + 2), with the name in double quotes, the words are A B, INT, DEFAULT
  // and (1 + 2). Keywords can then be compared in upper case and a whole list taken as a single
  // word.
  std::vector<std::string> words;
  for (std::size_t i = 0; i < element.size();) {
    if (std::isspace(static_cast<unsigned char>(element[i]))) {
      ++i;
      continue;
    }
    std::size_t end = SqliteQuotedEnd(element, i);
    if (end != i) {
      // The end is one past the closing quote, so the content starts at i + 1 and is two
      // characters shorter than the span. Literals in single quotes keep their case; names are
      // upper-cased, since SQLite compares them without regard to case.
      std::string word(element.substr(i + 1, end - i - 2));
      if (element[i] != '\'') word = UpperCase(word);
      words.push_back(std::move(word));
    } else if (element[i] == '(') {
      int level = 0;
      // Looks for the matching parenthesis, skipping quoted parts so that one inside a literal
      // does not count. After the loop, end is one past the closing parenthesis, or at the end of
      // the text if there is none.
      for (end = i; end < element.size();) {
        if (const std::size_t skipped = SqliteQuotedEnd(element, end); skipped != end) {
          end = skipped;
          continue;
        }
        if (element[end] == '(') ++level;
        if (element[end] == ')' && --level == 0) {
          ++end;
          break;
        }
        ++end;
      }
      words.push_back(UpperCase(Collapsed(element.substr(i, end - i))));
    } else {
      // A bare word also ends at an opening parenthesis, so UNIQUE(a) and UNIQUE (a) give the same
      // two words. The first character is neither a space nor a parenthesis here, so the word has
      // at least one character and the outer loop moves on.
      while (end < element.size() && !std::isspace(static_cast<unsigned char>(element[end])) && element[end] != '(')
        ++end;
      words.push_back(UpperCase(element.substr(i, end - i)));
    }
    i = end;
  }
  return words;
}

// The ON CONFLICT clauses of a table's constraints, which only its text
// holds: each under the constraint it follows, a column's own constraint
// written as the table's over that column, as the engine reads both.
void AddSqliteConflictClauses(TCatalogueDescription& out, const std::string& table, std::string_view sql) {
  for (std::string_view element : SqliteTableElements(sql)) {
    const std::vector<std::string> words = SqliteElementWords(element);
    if (words.empty()) continue;
    // An element that starts with one of these words is a table constraint; otherwise its first
    // word is taken as a column's name.
    const bool tableLevel = words[0] == "CONSTRAINT" || words[0] == "PRIMARY" || words[0] == "UNIQUE" ||
                            words[0] == "CHECK" || words[0] == "FOREIGN";
    std::string kind;
    std::string over;
    // For a column the search starts behind the name, so the name itself is not taken for a
    // keyword.
    for (std::size_t i = tableLevel ? 0 : 1; i < words.size(); ++i) {
      const std::string& word = words[i];
      const std::string next = i + 1 < words.size() ? words[i + 1] : std::string();
      if (word == "PRIMARY" || word == "UNIQUE" || word == "CHECK" || (word == "NOT" && next == "NULL")) {
        // The kind and what it covers are remembered until an ON CONFLICT follows. A later
        // constraint in the same element replaces them, so in "a INT NOT NULL UNIQUE ON CONFLICT
        // IGNORE" the clause goes to the unique.
        kind = word == "PRIMARY" ? "primary key" : word == "NOT" ? "not null" : LowerCase(word);
        over = "(" + LowerCase(words[0]) + ")";
        if (tableLevel) {
          // PRIMARY KEY has one more word before its list than UNIQUE, which is why KEY is stepped
          // over. The list (A, B) becomes (a,b) once lower-cased and freed of spaces, and a list
          // of one column equals the form built above for a column's own constraint.
          std::size_t list = i + 1;
          if (list < words.size() && words[list] == "KEY") ++list;
          over = list < words.size() ? LowerCase(words[list]) : std::string();
          // A column list as the names it holds, however they are quoted.
          std::erase_if(over, [](char c) { return c == '"' || c == '`' || c == '[' || c == ']' || c == ' '; });
        }
      } else if (word == "ON" && next == "CONFLICT" && i + 2 < words.size() && !kind.empty()) {
        // Column a of table t with UNIQUE ON CONFLICT IGNORE gives the key "on conflict t unique
        // (a)" and the detail IGNORE, the same as a table constraint UNIQUE (a) with that clause.
        // ON DELETE and ON UPDATE do not come here, as their second word is not CONFLICT.
        Add(out, "on conflict " + table + " " + kind + " " + over, words[i + 2]);
        // Moves to the word that names the resolution; the loop's own step then passes it.
        i += 2;
      }
    }
  }
}

// The expression of a generated column as its table's text writes it (no
// pragma gives it): the parenthesis after AS in the column's definition.
std::string SqliteGeneratedExpression(std::string_view sql, std::string_view column) {
  for (std::string_view definition : SqliteTableElements(sql)) {
    std::size_t at = 0;
    while (at < definition.size() && std::isspace(static_cast<unsigned char>(definition[at]))) ++at;
    // An element of nothing but white space has no name to compare, and reading at this position
    // would go past its end.
    if (at == definition.size()) continue;
    std::size_t end = SqliteQuotedEnd(definition, at);
    std::string name;
    if (end != at) {
      name = std::string(definition.substr(at + 1, end - at - 2));
      if (definition[at] != '[') name = ReplacedAll(name, std::string(2, definition[at]), std::string(1, definition[at]));
    } else {
      while (end < definition.size() && !std::isspace(static_cast<unsigned char>(definition[end])) &&
             definition[end] != '(')
        ++end;
      name = std::string(definition.substr(at, end - at));
    }
    if (!SameText(name, column)) continue;
    // AS, a word of its own, then the parenthesis.
    for (std::size_t i = end; i + 2 < definition.size();) {
      // Jumps over quoted parts, so an AS inside a literal or a quoted name is not taken for the
      // keyword.
      if (const std::size_t skipped = SqliteQuotedEnd(definition, i); skipped != i) {
        i = skipped;
        continue;
      }
      // The neighbours decide whether AS stands alone: in CASE a letter comes before it and in ASC
      // one follows. Reading i - 1 is within the text because the search starts behind the name,
      // and reading i + 2 because of the loop's condition.
      const bool word = SameText(definition.substr(i, 2), "AS") &&
                        !std::isalnum(static_cast<unsigned char>(definition[i - 1])) &&
                        !std::isalnum(static_cast<unsigned char>(definition[i + 2])) && definition[i + 2] != '_';
      std::size_t open = i + 2;
      while (word && open < definition.size() && std::isspace(static_cast<unsigned char>(definition[open]))) ++open;
      if (word && open < definition.size() && definition[open] == '(') {
        // Counts parentheses to find the partner of the one after AS, so "c INT AS (a * (b + 1))
        // STORED" gives "a * (b + 1)". The outer pair is dropped and the spacing collapsed.
        int level = 0;
        for (std::size_t k = open; k < definition.size();) {
          if (const std::size_t skipped = SqliteQuotedEnd(definition, k); skipped != k) {
            k = skipped;
            continue;
          }
          if (definition[k] == '(') ++level;
          if (definition[k] == ')' && --level == 0) return Collapsed(definition.substr(open + 1, k - open - 1));
          ++k;
        }
      }
      ++i;
    }
  }
  // No matching column, or none with AS and a parenthesis: the question mark keeps the gap visible
  // in the detail.
  return "?";
}

}  // namespace

// SQLite keeps the text each object was made with; the pragmas read what the
// engine made of it. A declared type is compared upper-cased and a view's or
// trigger's text with its white space collapsed, since SQLite itself reads
// neither case nor spacing there. A check constraint lives only in its
// table's text, which no pragma reads: it is not described; the ON CONFLICT
// clauses of constraints, which live there too, are read from that text.
TCatalogueDescription DescribeSQLiteCatalogue(TDBConnection& connection) {
  TCatalogueDescription out;
  for (const TRow& table : Rows(connection,
                                "SELECT l.name, l.type, l.wr, l.strict, coalesce(m.sql, '') FROM pragma_table_list l "
                                "LEFT JOIN sqlite_master m ON m.name = l.name AND m.type = 'table' WHERE l.schema = 'main' "
                                "AND l.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND l.type <> 'shadow'")) {
    const std::string& name = table.at(0);
    // Views are described at the end, from sqlite_master, together with the triggers.
    if (table.at(1) == "view") continue;
    Add(out, table.at(1) + " " + name,
        std::string(table.at(2) == "1" ? "without rowid" : "rowid") + (table.at(3) == "1" ? " ; strict" : ""));
    // A virtual table gets this one entry; the columns, indexes and keys below are read for
    // ordinary tables.
    if (table.at(1) == "virtual") continue;
    AddSqliteConflictClauses(out, name, table.at(4));
    // table_xinfo is used because table_info leaves out generated columns. In its hidden column 2
    // means a virtual generated column and 3 a stored one, and just these two get an expression
    // from the table's text. The pk value is the column's place within the primary key, counted
    // from 1, and 0 for a column outside it.
    for (const TRow& column : Rows(connection, "SELECT cid, name, type, \"notnull\", dflt_value, pk, hidden "
                                               "FROM pragma_table_xinfo(" + SqliteQuoted(name) + ")"))
      Add(out, "column " + name + "." + column.at(1),
          "position " + column.at(0) + " ; " + UpperCase(Collapsed(column.at(2))) +
              (column.at(3) == "1" ? " ; not null" : "") +
              (column.at(4).empty() ? "" : " ; default " + Collapsed(column[4])) +
              (column.at(5) != "0" ? " ; key position " + column[5] : "") +
              (column.at(6) != "0" ? " ; hidden " + column[6] : "") +
              (column.at(6) == "2" || column.at(6) == "3"
                   ? " ; generated " + SqliteGeneratedExpression(table.at(4), column.at(1))
                   : ""));
    // The origin tells how an index came about: c for CREATE INDEX, u for a UNIQUE constraint and
    // pk for a primary key. It goes into the detail, so an index and a constraint over the same
    // columns have the same key but differ there.
    for (const TRow& index : Rows(connection, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(" +
                                                  SqliteQuoted(name) + ")")) {
      std::string columns;
      // Rows with key = 1 are the indexed columns; the others are what SQLite appends to find the
      // table's row. A part without a name is an expression. Descending order and a collation
      // other than BINARY, the default, become part of the key.
      for (const TRow& part : Rows(connection, "SELECT coalesce(name, '<expression>'), \"desc\", coll "
                                               "FROM pragma_index_xinfo(" + SqliteQuoted(index.at(0)) +
                                               ") WHERE key = 1 ORDER BY seqno"))
        columns += (columns.empty() ? "" : ", ") + part.at(0) + (part.at(1) == "1" ? " DESC" : "") +
                   (SameText(part.at(2), "BINARY") ? "" : " COLLATE " + part.at(2));
      // SQLite gives the indexes behind constraints names with this prefix, the table's name and a
      // number; the number is no part of the schema.
      const bool serverNamed = index.at(0).starts_with("sqlite_autoindex_");
      Add(out,
          std::string(index.at(1) == "1" ? "unique " : "") + "index " + name + " (" + columns + ")" +
              (index.at(3) == "1" ? " partial" : ""),
          "origin " + index.at(2) + (serverNamed ? " ; named by the server" : " ; name " + index.at(0)));
    }
    std::map<std::string, std::pair<std::string, std::string>> keys;  // id -> (from, rest)
    // A key over several columns comes as one row for each, all with the same id, and seq gives
    // their order. The first row starts the fixed part of rest; each row then adds its child
    // column to from and its parent column to the end, so a key over a and b to x and y gives "a,
    // b" and a detail ending in "to x y".
    for (const TRow& fk : Rows(connection, "SELECT id, \"table\", \"from\", \"to\", on_update, on_delete, \"match\" "
                                           "FROM pragma_foreign_key_list(" + SqliteQuoted(name) + ") ORDER BY id, seq")) {
      auto& [from, rest] = keys[fk.at(0)];
      from += (from.empty() ? "" : ", ") + fk.at(2);
      if (rest.empty())
        rest = "references " + fk.at(1) + " ; on update " + fk.at(4) + " ; on delete " + fk.at(5) + " ; match " + fk.at(6) + " ; to";
      rest += " " + fk.at(3);
    }
    // The id served to group the rows and is left out of the entry, as it is just a running
    // number. Two keys over the same columns meet under one key and are merged by Add.
    for (const auto& [id, key] : keys) Add(out, "foreign key " + name + " (" + key.first + ")", key.second);
  }
  for (const TRow& row : Rows(connection, "SELECT type, name, tbl_name, sql FROM sqlite_master "
                                          "WHERE type IN ('view', 'trigger')"))
    Add(out, row.at(0) + " " + row.at(1), "on " + row.at(2) + " ; " + Collapsed(row.at(3)));
  return out;
}

TCatalogueDescription DescribeSqliteDatabase(const std::filesystem::path& file) {
  // A SQLite database is a file, so its path is the one parameter set; there is no server, user or
  // password.
  TSQLiteConnection connection;
  connection.Parameters.SetValue("databasefile", file.string());
  connection.Connect();
  TCatalogueDescription out = DescribeSQLiteCatalogue(connection);
  connection.Disconnect();
  return out;
}

std::string CatalogueText(const TCatalogueDescription& description) {
  // Gives one "key: detail" entry after another, each ended by a line feed, in the order the
  // description holds them. A detail with line feeds of its own takes several lines, and an empty
  // description gives an empty text.
  std::string text;
  for (const auto& [key, detail] : description) text += key + ": " + detail + "\n";
  return text;
}
