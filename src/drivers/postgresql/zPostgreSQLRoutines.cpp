// The PostgreSQL catalogue import's routines: functions, and what is kept
// as a routine whose code makes it (aggregates, text search
// configurations, rules, schema comments); the functions left out are
// named.
#include <cstdlib>
#include <vector>

#include "dbaccess/zImportFixups.h"
#include "dbaccess/zRoutineSignature.h"
#include "drivers/postgresql/zPostgreSQLCatalogueRows.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "model/zDataDictionary.h"
#include "model/zProcedure.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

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

// Whether the model holds a routine of this name whose input arguments have
// the types of `arguments` (the text inside its parentheses): the server
// tells routines of one name apart by those types alone, so each overload
// is a routine of its own.
bool HoldsRoutine(const TVELDataDictionary& model, const std::string& schema, const std::string& name,
                  std::string_view arguments) {
  const TBareNameFold fold = [](std::string word) { return LowerCase(word); };
  const std::vector<std::string> wanted = InputArgumentTypes(arguments, model.DataTypes.get(), fold);
  return model.FindFirstNamed(name, [&](const TVELNamedObject* object) {
    const auto* routine = dynamic_cast<const TVELProcedure*>(object);
    return routine != nullptr && routine->GetName() == name && routine->Schema == schema &&
           InputArgumentTypes(RoutineArgumentList(routine->Code), model.DataTypes.get(), fold) == wanted;
  }) != nullptr;
}

// Functions an extension made (CREATE EXTENSION makes them again).
const char* const kNotExtensionMember =
    "NOT EXISTS (SELECT 1 FROM pg_depend xd WHERE xd.classid = 'pg_proc'::regclass AND xd.objid = p.oid AND "
    "xd.deptype = 'e')";

}  // namespace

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
  const TStringList types = pgcatalogue::SplitAtBlanks(TrimView(allArgumentTypes).empty() ? argumentTypes : allArgumentTypes);
  const TStringList modes = pgcatalogue::SplitAtBlanks(argumentModes);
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
        values += (values.empty() ? "" : ", ") + Fmt("%Q", pgcatalogue::TrimmedText(element));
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
  if (pgcatalogue::IsTrue(query.FieldAsStringByName("proleakproof"))) out += "LEAKPROOF ";
  const std::string parallel = query.FieldAsStringByName("proparallel");
  if (parallel == "s") out += "PARALLEL SAFE ";
  if (parallel == "r") out += "PARALLEL RESTRICTED ";
  const std::string language = query.FieldAsStringByName("lanname");
  const std::string cost = pgcatalogue::TrimmedText(query.FieldAsStringByName("procost"));
  const char* defaultCost = SameText(language, "c") || SameText(language, "internal") ? "1" : "100";
  if (!cost.empty() && std::strtod(cost.c_str(), nullptr) != std::strtod(defaultCost, nullptr))
    out += "COST " + cost + " ";
  const std::string rows = pgcatalogue::TrimmedText(query.FieldAsStringByName("prorows"));
  if (pgcatalogue::IsTrue(query.FieldAsStringByName("proretset")) && !rows.empty() && std::strtod(rows.c_str(), nullptr) != 1000)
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
      "p.proleakproof, p.procost, p.prorows, COALESCE(to_jsonb(p) ->> 'prokind', 'f') AS prokind, "
      "pg_get_function_identity_arguments(p.oid) AS identity ";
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
      const std::string name = pgcatalogue::TrimmedText(query->FieldAsStringByName("NAME"));
      const std::string rowSchema = pgcatalogue::TrimmedText(query->FieldAsStringByName("re_schemaname"));
      const std::string qualified = pgcatalogue::QualifiedName(rowSchema, name);
      if (!NameAccepted(qualified) || HoldsRoutine(*model, rowSchema, name, query->FieldAsStringByName("identity")))
        continue;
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
                                  : (pgcatalogue::IsTrue(query->FieldAsStringByName("proretset")) ? "SETOF " : "") +
                                        query->FieldAsStringByName("RETURN_TYPE");
        // A C function's body is its symbol in a library file: both are
        // literals, the file first.
        const std::string library = query->FieldAsStringByName("LIBRARY");
        const std::string body = library.empty()
                                     ? "$BODY$" + query->FieldAsStringByName("BODY") + "$BODY$"
                                     : Fmt("%Q, %Q", library, query->FieldAsStringByName("BODY"));
        // A procedure returns nothing and takes none of a function's marks
        // (volatility, STRICT, cost): CALL finds no function of its name.
        const bool isProcedure = query->FieldAsStringByName("prokind") == "p";
        procedure->Code =
            (isProcedure ? "CREATE OR REPLACE PROCEDURE %procname% (" + arguments + ") AS\r\n"
                         : "CREATE OR REPLACE FUNCTION %procname% (" + arguments + ") RETURNS " + returns + " AS\r\n") +
            body + "\r\nLANGUAGE '" + query->FieldAsStringByName("lanname") + "' " +
            (isProcedure         ? ""
             : volatility == "i" ? "IMMUTABLE "
             : volatility == "s" ? "STABLE "
                                 : "VOLATILE ") +
            (!isProcedure && pgcatalogue::IsTrue(query->FieldAsStringByName("proisstrict")) ? "STRICT " : "") +
            (pgcatalogue::IsTrue(query->FieldAsStringByName("prosecdef")) ? "SECURITY DEFINER " : "") +
            (isProcedure ? "" : RoutineMarks(*query)) + RoutineSettings(query->FieldAsStringByName("SETTINGS"));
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
      if (!NameAccepted(pgcatalogue::QualifiedName(name, name + "_comment"))) continue;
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
        "CASE WHEN a.aggsortop <> 0 THEN a.aggsortop::regoperator::text END AS sortop, "
        "obj_description(p.oid, 'pg_proc') AS description";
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
      const std::string qualified = pgcatalogue::QualifiedName(rowSchema, name);
      auto field = [&](const char* column) { return query->FieldAsStringByName(column); };
      // An aggregate over (*) has no arguments to list, and "()" is no
      // argument list CREATE AGGREGATE takes.
      const std::string arguments = field("arguments").empty() ? "*" : field("arguments");
      if (!NameAccepted(qualified) || HoldsRoutine(*model, rowSchema, name, arguments)) continue;
      // Each clause the aggregate sets beyond what CREATE AGGREGATE assumes.
      const bool ordered = field("aggkind") != "n";
      std::vector<std::string> clauses = {"SFUNC = " + field("aggtransfn"), "STYPE = " + field("stype")};
      auto add = [&](const char* clause, const std::string& value) {
        if (!value.empty() && value != "0") clauses.push_back(std::string(clause) + " = " + value);
      };
      add("SSPACE", field("aggtransspace"));
      add("FINALFUNC", field("aggfinalfn"));
      if (pgcatalogue::IsTrue(field("aggfinalextra"))) clauses.push_back("FINALFUNC_EXTRA");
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
      if (pgcatalogue::IsTrue(field("aggmfinalextra"))) clauses.push_back("MFINALFUNC_EXTRA");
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
      procedure->Comment = field("description");
      Log(TVELMessageKind::Info, procedure, Fmt("Adding aggregate \"%s\".", qualified));
      DoObjectAdded(procedure);
      std::string code = "CREATE AGGREGATE %procname% (" + arguments + ") (";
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
      const std::string qualified = pgcatalogue::QualifiedName(rowSchema, name);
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
      const std::string qualified = pgcatalogue::QualifiedName(rowSchema, name);
      if (!NameAccepted(pgcatalogue::QualifiedName(rowSchema, query->FieldAsStringByName("relname")))) continue;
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
      std::string code = pgcatalogue::TrimmedText(query->FieldAsStringByName("def"));
      if (code.ends_with(';')) code.pop_back();
      procedure->Code = code;
      if (!query->FieldAsStringByName("description").empty())
        Log(TVELMessageKind::Warning, procedure, Fmt("The comment of rule \"%s\" is not kept.", name));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving rules.", e);
  }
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
              pgcatalogue::QualifiedName(aggregates->FieldAsStringByName("nspname"), aggregates->FieldAsStringByName("proname"))));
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
              pgcatalogue::QualifiedName(collations->FieldAsStringByName("nspname"), collations->FieldAsStringByName("collname")),
              collations->FieldAsStringByName("schema"), collations->FieldAsStringByName("qualified"), collations->FieldAsStringByName("provider"),
              collations->FieldAsStringByName("locale"),
              pgcatalogue::IsTrue(collations->FieldAsStringByName("deterministic")) ? "" : ", deterministic = false"));
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving collations.", e);
  }
}
