// The PostgreSQL catalogue import's views: their code as the server writes
// it, with what the model's view has no place for (a materialized view's
// indexes, its columns' comments) kept in it; triggers on views are named.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "drivers/postgresql/zPostgreSQLCatalogueRows.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zDataDictionary.h"
#include "model/zView.h"
#include "utils/zFormat.h"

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
          pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname"));
      Log(TVELMessageKind::Warning, nullptr,
          Fmt("%s trigger \"%s\" on view \"%s\" is not imported: the model keeps triggers on tables only.",
              pgcatalogue::IsTrue(query->FieldAsStringByName("insteadof")) ? "INSTEAD OF" : "The",
              query->FieldAsStringByName("tgname"), view));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving triggers of views.", e);
  }
}

void TPostgreSQLConnection::RevEngViews(TVELDataDictionary* model) {
  // Read as the server writes the query: a line break or a blank at a line's
  // end inside a literal is the literal's. The import's closing fix-ups
  // give the lines outside literals CR LF.
  if (ImportOptionOn("RevEngViews")) ReadCodeObjectRows(model, rqViews, true);
  std::set<std::string> materialized;
  // The model keeps no index of a view: a materialized view's indexes go
  // with its code, as the script import keeps them, which the create script
  // runs whole.
  // The index CLUSTER orders a materialized view by is named after its
  // statement, as for a table.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> viewIndexes;
  // The comments of a view's columns: the model's view has no columns, so
  // they go with the view's code, after the statement that makes it.
  std::map<std::string, std::vector<std::string>> columnComments;
  std::map<std::string, std::string> viewComments;
  std::set<std::string> unpopulated;
  // Each keyed by the view's name as the server keeps it: "Bar" and bar are
  // two views.
  if (CurrentServerTarget()) {
    const std::string schema = SchemaParameter();
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          "SELECT n.nspname, c.relname, d.description FROM pg_class c INNER JOIN pg_namespace n ON n.oid = "
          "c.relnamespace INNER JOIN pg_description d ON d.objoid = c.oid AND d.classoid = 'pg_class'::regclass AND "
          "d.objsubid = 0 WHERE c.relkind IN ('v', 'm') AND n.nspname" +
          (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)));
      for (; !query->Eof(); query->Next())
        viewComments[pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"),
                                                query->FieldAsStringByName("relname"))] =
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
        columnComments[pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"),
                                                  query->FieldAsStringByName("relname"))]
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
            pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname")));
    } catch (const std::exception& e) {
      LogImportError("Error while retrieving materialized views made WITH NO DATA.", e);
    }
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          "SELECT n.nspname, c.relname, ic.relname AS indexname, pg_get_indexdef(i.indexrelid) || CASE WHEN "
          "i.indisclustered THEN ';\r\nALTER MATERIALIZED VIEW %viewname% CLUSTER ON ' || quote_ident(ic.relname) "
          "ELSE '' END AS indexdef FROM "
          "pg_class c INNER JOIN pg_namespace n ON n.oid = c.relnamespace LEFT OUTER JOIN pg_index i ON i.indrelid "
          "= c.oid LEFT OUTER JOIN pg_class ic ON ic.oid = i.indexrelid WHERE c.relkind = 'm' AND n.nspname" +
          (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
          " ORDER BY n.nspname, c.relname, ic.relname");
      for (; !query->Eof(); query->Next()) {
        const std::string view =
            pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("relname"));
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
    const bool isMaterialized = materialized.contains(pgcatalogue::QualifiedName(view->Schema, view->GetName()));
    if (isMaterialized) view->ExtraProps.SetValue("ep_materialized", "1");
    // The query as the server writes it, its line breaks and indentation
    // kept: breaking lines at commas and keywords by text replacement would
    // also break the string literals and quoted names that hold them.
    std::string code = std::string(isMaterialized ? "CREATE MATERIALIZED VIEW" : "CREATE OR REPLACE VIEW") +
                       " %viewname%\r\nAS\r\n" + view->Code;
    const std::string key = pgcatalogue::QualifiedName(view->Schema, view->GetName());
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
