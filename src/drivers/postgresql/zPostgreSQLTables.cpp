// The PostgreSQL catalogue import's tables beyond their columns and keys:
// partitions, inheritance, storage parameters, row-level security, the index
// a table is clustered on, triggers, and the lines that name what the model
// has no place for.
#include <vector>

#include "dbaccess/zImportFixups.h"
#include "drivers/postgresql/zPostgreSQLCatalogueRows.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/postgresql/zPostgreSQLStatements.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zTrigger.h"
#include "sqltext/zStorageParameters.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"

// Reads the triggers of one table into the model, and does nothing when the import option for
// triggers is off. The outer try covers opening the statement and stepping through its rows, the
// inner one a single trigger, so one trigger that fails is logged and the rest are still read.
void TPostgreSQLConnection::RevEngTableTriggers(TVELEntity* entity) {
  if (!ImportOptionOn("RevEngTriggers")) return;
  // Triggers the server makes itself, such as those behind foreign keys, have to stay out of the
  // model, as their constraint makes them again. The column that tells them apart depends on the
  // server, and the name chosen here goes into the WHERE clause.
  const std::string internal = CurrentServerTarget() ? "t.tgisinternal" : "t.tgisconstraint";
  try {
    // The statement is joined from the shared column list and source. The source has to end where
    // a column name may follow, since the text goes on with the column chosen above and then " =
    // 'f'". Ordering by name gives the triggers the same order on each import.
    const std::unique_ptr<TDBQuery> query = TableRows(
        rqTriggers, *entity,
        std::string("SELECT ") + pgcatalogue::kTriggerList + pgcatalogue::kTriggerSource + internal +
            Fmt(" = 'f' AND c.relname=%Q AND n.nspname = %Q ORDER BY t.tgname", entity->GetName(), entity->Schema));
    for (; !query->Eof(); query->Next()) {
      const std::string name = pgcatalogue::TrimmedText(query->FieldAsStringByName("TRIGGER_NAME"));
      if (!NameAccepted(name)) continue;
      try {
        auto* trigger = entity->AddChild<TVELTrigger>(true);
        trigger->SetName(name);
        Log(TVELMessageKind::Info, trigger, Fmt("Adding trigger \"%s.%s\".", entity->GetName(), trigger->GetName()));
        // The definition is kept just as the server gives it, while the name and the comment are
        // trimmed.
        trigger->Code = query->FieldAsStringByName("def");
        trigger->Comment = pgcatalogue::TrimmedText(query->FieldAsStringByName("description"));
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving trigger \"%s.%s\".", entity->GetName(), name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving triggers.", e);
  }
}

// Asks the server for the state of one trigger, found by its own name and its table's. A trigger
// the server doesn't return counts as enabled. Nothing is caught here, so a failing query reaches
// the caller, unlike in the methods that read into the model.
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
  // The server keeps a letter here: D is disabled, while O, R and A are states in which the
  // trigger still fires in some replication role, so these three give false. A server that keeps a
  // boolean instead is covered by the test for FALSE.
  const std::string enabled = UpperCase(query->FieldAsStringByName("re_enabled"));
  return enabled == "D" || enabled == "FALSE";
}

// Writes one warning for each object found that the model has no place for, so that the user
// learns what the create script will lack. The server builds the whole line with format(), and
// where a definition can be had, as for policies and EXCLUDE constraints, the line holds the
// statement that makes the object again.
void TPostgreSQLConnection::LogUnmodelledObjects() {
  const std::string schemaTest = SchemaFilter();
  const bool wholeDatabase = SchemaParameter().empty();
  // Each statement gives one line per object; objects an extension made come
  // back with CREATE EXTENSION. The objects of the whole database (servers,
  // event triggers, publications) are named when the whole database is read.
  const auto notFromExtension = [](const char* oid, const char* catalogue) {
    // Gives a condition that drops members of an extension, which pg_depend marks with deptype
    // 'e'. The catalogue has to be tested along with the oid, because an oid is unique only within
    // its own catalogue. The text begins with AND, so it can only follow a WHERE clause that is
    // already there.
    return std::string(" AND NOT EXISTS (SELECT 1 FROM pg_depend xd WHERE xd.objid = ") + oid +
           " AND xd.classid = '" + catalogue + "'::regclass AND xd.deptype = 'e')";
  };
  // What names the kind in the error line, SQL returns a single text column, and WholeDatabaseOnly
  // marks a kind that is passed over when one schema is imported.
  struct TStatement {
    const char* What;
    std::string SQL;
    bool WholeDatabaseOnly;
  };
  // Several statements say WHERE true just so that the conditions joined on have something to
  // follow. Those with the schema test name pg_namespace n, the policies too, though their view
  // has the schema's name already. A policy without USING or WITH CHECK has NULL there, which
  // format() prints as nothing. Only local EXCLUDE constraints are named, as inherited ones come
  // with the parent's. In 'pg\_%' the backslash makes the underscore literal: pg_toast is left
  // out, but a schema pgdata is still looked at.
  const std::vector<TStatement> statements = {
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
  // Each statement has a try of its own, so a catalogue that this server lacks or the user may not
  // read costs one error line, and the kinds after it are still named.
  for (const TStatement& statement : statements) {
    if (statement.WholeDatabaseOnly && !wholeDatabase) continue;
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(statement.SQL);
      // The text is read by position, since the statements give their only column no name of their
      // own. The warning is tied to no model object, as there is none for it.
      for (; !query->Eof(); query->Next())
        Log(TVELMessageKind::Warning, nullptr, query->FieldAsString(query->Fields().front().get()));
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving %s.", statement.What), e);
    }
  }
}

// Builds one statement that counts, by kind, further objects the import doesn't read, with up to
// three names of each. It only returns the text and runs nothing; the text is empty when
// CurrentServerTarget() is false, so a caller has to test for that. A kind without objects gives
// no row.
std::string TPostgreSQLConnection::UnreadKindsStatement() {
  if (!CurrentServerTarget()) return {};
  const std::string schemaTest = SchemaFilter();
  const bool wholeDatabase = SchemaParameter().empty();
  const int version = ServerVersion();
  // One row a kind, with what an extension made left to CREATE EXTENSION.
  std::vector<std::string> parts;
  // Adds the SELECT for one kind. The kind goes in as a quoted literal, but name and oid are SQL
  // expressions and go in as they are. The from text must already hold a WHERE clause, because the
  // extension test is joined on with AND.
  auto add = [&parts](const char* kind, const std::string& name, const std::string& from, const char* oid,
                      const char* catalogue) {
    parts.push_back(Fmt("SELECT %Q AS kind, ", kind) + name + " AS name FROM " + from +
                    " AND NOT EXISTS (SELECT 1 FROM pg_depend xd WHERE xd.objid = " + oid + " AND xd.classid = '" +
                    catalogue + "'::regclass AND xd.deptype = 'e')");
  };
  // Covers a kind whose catalogue has a schema column. For operators it gives n.nspname || '.' ||
  // o.oprname from pg_operator o, joined to pg_namespace n on o.oprnamespace. The alias can't be
  // n, which the join takes and the schema test relies on. The table's name serves twice, as the
  // source and as the catalogue in the extension test.
  auto inSchema = [&](const char* kind, const char* table, const char* alias, const char* nameColumn,
                      const char* namespaceColumn) {
    add(kind, std::string("n.nspname || '.' || ") + alias + "." + nameColumn,
        std::string(table) + " " + alias + " INNER JOIN pg_namespace n ON n.oid = " + alias + "." + namespaceColumn +
            " WHERE true" + schemaTest,
        (std::string(alias) + ".oid").c_str(), table);
  };
  // The version is a number such as 100000 for 10 or 90600 for 9.6. The tests matter because all
  // parts become one statement: a single catalogue the server doesn't know would make the whole of
  // it fail, not just its own kind.
  if (version >= 100000) inSchema("statistics objects", "pg_statistic_ext", "s", "stxname", "stxnamespace");
  inSchema("operators", "pg_operator", "o", "oprname", "oprnamespace");
  inSchema("operator classes", "pg_opclass", "c", "opcname", "opcnamespace");
  // Only families without an operator class are listed. CREATE OPERATOR CLASS makes a family of
  // its own when none is named, so such a pair would otherwise be counted twice, once under each
  // kind. The extra condition is why this goes through add and not inSchema.
  add("operator families", "n.nspname || '.' || f.opfname",
      "pg_opfamily f INNER JOIN pg_namespace n ON n.oid = f.opfnamespace WHERE NOT EXISTS (SELECT 1 FROM pg_opclass "
      "c WHERE c.opcfamily = f.oid)" + schemaTest,
      "f.oid", "pg_opfamily");
  inSchema("conversions", "pg_conversion", "v", "conname", "connamespace");
  inSchema("text search dictionaries", "pg_ts_dict", "d", "dictname", "dictnamespace");
  inSchema("text search parsers", "pg_ts_parser", "p", "prsname", "prsnamespace");
  inSchema("text search templates", "pg_ts_template", "t", "tmplname", "tmplnamespace");
  // An extension isn't a member of itself, so the extension test leaves its own row in, while the
  // objects it made are dropped from the other kinds.
  inSchema("extensions", "pg_extension", "e", "extname", "extnamespace");
  if (wholeDatabase) {
    // Objects of the database, not of a schema; below 16384 are the server's own.
    add("languages", "l.lanname", "pg_language l WHERE l.oid >= 16384", "l.oid", "pg_language");
    // CREATE TRANSFORM came with 9.5, and pg_transform with it. A transform has no name, so it is
    // shown by its type and language, as in "hstore for plperl".
    if (version >= 90500)
      add("transforms", "format_type(t.trftype, NULL) || ' for ' || l.lanname",
          "pg_transform t INNER JOIN pg_language l ON l.oid = t.trflang WHERE t.oid >= 16384", "t.oid", "pg_transform");
    // pg_am is older than this version, but only from 9.6 on can users add access methods to it.
    if (version >= 90600) add("access methods", "a.amname", "pg_am a WHERE a.oid >= 16384", "a.oid", "pg_am");
    add("foreign data wrappers", "w.fdwname", "pg_foreign_data_wrapper w WHERE true", "w.oid",
        "pg_foreign_data_wrapper");
  }
  std::string all;
  // UNION ALL keeps equal rows, which the count needs: two operators with the same name and schema
  // but other operand types are two objects. The list is never empty here, since kinds such as
  // operators are added whatever the version and schema.
  for (const std::string& part : parts) all += (all.empty() ? "" : " UNION ALL ") + part;
  // The names are sorted before the slice [1:3] is taken, so seven operators give objects = 7 and
  // the first three names in order. The count still covers all seven.
  return "SELECT kind, count(*) AS objects, array_to_string((array_agg(name ORDER BY name))[1:3], ', ') AS names "
         "FROM (" + all + ") u GROUP BY kind ORDER BY kind";
}

// Adds to the tables of the base import what only the PostgreSQL catalogue tells. The base import
// has to run first, because each pass below looks its tables up in the model and passes over those
// it doesn't find. Every pass has its own try, so a failure in one leaves the others to run.
void TPostgreSQLConnection::RevEngTables(TVELDataDictionary* model) {
  TDBConnection::RevEngTables(model);
  if (!CurrentServerTarget()) return;
  LogUnmodelledObjects();
  // With no schema given, the passes read all but the excluded schemas; otherwise just the one
  // named.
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
      // The look-up goes by schema and name together, as tables in two schemas may share a name.
      TVELEntity* entity = model->FindEntity(
          pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
      if (entity == nullptr) continue;
      const std::string partitionBy = query->FieldAsStringByName("partitionby");
      // Only a partitioned table (relkind 'p') has a key here, such as RANGE (sold_on). A
      // partition that is itself partitioned gets this property and the two below.
      if (!partitionBy.empty()) entity->ExtraProps.SetValue("ep_partitionby", partitionBy);
      const std::string parent = query->FieldAsStringByName("parent");
      // The join to pg_inherits is made for partitions only, so a table at the top of a partition
      // tree has no parent and is done here.
      if (parent.empty()) continue;
      // The parent is named with its schema only when the model works with schemas, the same
      // choice the INHERITS clause below makes.
      entity->ExtraProps.SetValue(
          "ep_partitionof",
          Settings.enableschemas ? pgcatalogue::QualifiedName(query->FieldAsStringByName("parentschema"), parent) : parent);
      // The bound is the server's own text, such as FOR VALUES FROM ('2024-01-01') TO
      // ('2025-01-01'), or DEFAULT for the default partition.
      entity->ExtraProps.SetValue("ep_partitionbound", query->FieldAsStringByName("bound"));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving partitions.", e);
  }
  try {
    // A table that inherits from others (no partition) names them as the
    // script import keeps the clause: among its options, in the order the
    // server keeps. The columns it holds only from them are marked so
    // (ep_inherited) and left to them.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, c.relname, string_agg(" +
        std::string(Settings.enableschemas ? "quote_ident(pn.nspname) || '.' || " : "") +
        "quote_ident(pc.relname), ', ' ORDER BY i.inhseqno) AS parents FROM pg_inherits i INNER JOIN pg_class c ON "
        "c.oid = i.inhrelid INNER JOIN pg_namespace n ON n.oid = c.relnamespace INNER JOIN pg_class pc ON pc.oid = "
        "i.inhparent INNER JOIN pg_namespace pn ON pn.oid = pc.relnamespace WHERE NOT c.relispartition AND c.relkind "
        "IN ('r', 'p') AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
        " GROUP BY n.nspname, c.relname");
    // Grouping gives one row a child, with all its parents in one list, so the clause is put on
    // each table once. The names come quoted by the server where they need it.
    for (; !query->Eof(); query->Next()) {
      TVELEntity* entity = model->FindEntity(
          pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
      if (entity == nullptr) continue;
      const std::string clause = "INHERITS (" + query->FieldAsStringByName("parents") + ")";
      // The clause goes in front, since CREATE TABLE wants INHERITS before WITH. Parents a and b
      // with the options WITH (fillfactor=70) give INHERITS (a, b) WITH (fillfactor=70).
      entity->TableOptions = entity->TableOptions.empty() ? clause : clause + " " + entity->TableOptions;
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving inherited tables.", e);
  }
  try {
    // Storage parameters (the TOAST table's with their "toast." prefix, as
    // ALTER TABLE sets them) join the table's options as the script import
    // keeps them; row-level security becomes the table's own statements.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, c.relname, CASE WHEN c.relrowsecurity THEN 1 ELSE 0 END AS rowsecurity, CASE WHEN "
        "c.relforcerowsecurity THEN 1 ELSE 0 END AS forcerowsecurity, (SELECT string_agg(o.prefix || "
        "split_part(o.setting, '=', 1) || '=' || CASE WHEN substr(o.setting, strpos(o.setting, '=') + 1) ~ "
        "'^[A-Za-z0-9_.+-]+$' THEN substr(o.setting, strpos(o.setting, '=') + 1) ELSE quote_literal(substr(o.setting, "
        "strpos(o.setting, '=') + 1)) END, ', ' ORDER BY o.toast, o.n) FROM (SELECT 0 AS toast, ''::text AS prefix, "
        "u.setting, u.n FROM unnest(c.reloptions) WITH ORDINALITY AS u(setting, n) UNION ALL SELECT 1, 'toast.', "
        "u.setting, u.n FROM unnest(t.reloptions) WITH ORDINALITY AS u(setting, n)) o) AS parameters FROM pg_class c "
        "INNER JOIN pg_namespace n ON n.oid = c.relnamespace LEFT OUTER JOIN pg_class t ON t.oid = c.reltoastrelid "
        "WHERE c.relkind IN ('r', 'p') AND (c.relrowsecurity OR c.reloptions IS NOT NULL OR t.reloptions IS NOT "
        "NULL) AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)));
    // Each setting is split at its first equals sign, and a value with characters beyond letters,
    // digits and _ . + - is quoted. A table with fillfactor=70 whose TOAST table has
    // autovacuum_enabled=false gives "fillfactor=70, toast.autovacuum_enabled=false", the table's
    // own settings first.
    for (; !query->Eof(); query->Next()) {
      TVELEntity* entity = model->FindEntity(
          pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
      if (entity == nullptr) continue;
      // A table may be in the result for its row-level security alone; it then has no parameters,
      // and its options stay untouched.
      if (const std::string parameters = query->FieldAsStringByName("parameters"); !parameters.empty())
        entity->TableOptions = WithStorageParameters(entity->TableOptions, parameters, false);
      // The statement turns the flags into 1 and 0, so the test doesn't depend on how a boolean is
      // written as text.
      if (query->FieldAsStringByName("rowsecurity") == "1") KeepRowSecurity(*entity, "ENABLE", true);
      if (query->FieldAsStringByName("forcerowsecurity") == "1") KeepRowSecurity(*entity, "FORCE", true);
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving storage parameters and row-level security.", e);
  }
  try {
    // The index CLUSTER orders a table by: an index of the model's is marked
    // (ep_clustered); a key's index is named in the table's own script.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, c.relname, ic.relname AS indexname FROM pg_index i INNER JOIN pg_class c ON c.oid = "
        "i.indrelid INNER JOIN pg_class ic ON ic.oid = i.indexrelid INNER JOIN pg_namespace n ON n.oid = "
        "c.relnamespace WHERE i.indisclustered AND c.relkind IN ('r', 'p', 'm') AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)));
    // CLUSTER marks at most one index of a table, so a table comes up once at most. Materialized
    // views (relkind 'm') can be clustered too and are looked up in the same way.
    for (; !query->Eof(); query->Next()) {
      TVELEntity* entity = model->FindEntity(
          pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
      if (entity != nullptr) KeepClusterIndex(*entity, query->FieldAsStringByName("indexname"));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving the indexes tables are clustered on.", e);
  }
  try {
    // The index of a key is no index of the model's, and its comment is the
    // index's, not the key's: a unique key keeps it (ep_indexcomment), which
    // the create road sets once the key is made; the primary key, made with
    // its table, by a statement of the table's.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        "SELECT n.nspname, c.relname, k.contype, k.conname, d.description, format('COMMENT ON INDEX %I.%I IS %L;', "
        "n.nspname, ic.relname, d.description) AS statement FROM pg_constraint k INNER JOIN pg_class c ON c.oid = "
        "k.conrelid INNER JOIN pg_class ic ON ic.oid = k.conindid INNER JOIN pg_namespace n ON n.oid = "
        "c.relnamespace INNER JOIN pg_description d ON d.objoid = ic.oid AND d.classoid = 'pg_class'::regclass AND "
        "d.objsubid = 0 WHERE c.relkind IN ('r', 'p') AND k.contype IN ('p', 'u') AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) + " ORDER BY ic.relname");
    // Only keys whose index has a comment come back, as the join to pg_description drops the
    // others. The test of contype also keeps out foreign keys, whose conindid points to the index
    // of the table they refer to.
    for (; !query->Eof(); query->Next()) {
      TVELEntity* entity = model->FindEntity(
          pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
      if (entity == nullptr) continue;
      if (query->FieldAsStringByName("contype") == "p") {
        // The server has quoted the names and the text already, so the statement is added as it
        // is, for example COMMENT ON INDEX sales.orders_pkey IS 'By number';
        AppendEndTableStatement(*entity, query->FieldAsStringByName("statement"));
        continue;
      }
      // The kind is tested as well as the name, so only a unique key can take the comment. When
      // the model has no such key, nothing is set.
      for (TVELConstraint* key : entity->GetAllConstraints())
        if (key->Kind == TVELConstraintKind::Unique && key->GetName() == query->FieldAsStringByName("conname"))
          key->ExtraProps.SetValue("ep_indexcomment", query->FieldAsStringByName("description"));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving the comments of keys' indexes.", e);
  }
}
