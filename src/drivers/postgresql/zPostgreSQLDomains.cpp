// The PostgreSQL catalogue import's domains, enumeration types and
// sequences, and the composite types the model has no place for.
#include "drivers/postgresql/zPostgreSQLCatalogueRows.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/postgresql/zPostgreSQLStatements.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zSequence.h"
#include "targets/zNameLength.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

// The sequence of an identity column, and one a column owns and is numbered
// by, its default being the sequence's next value alone (see kOwnSequence):
// the column, read as auto-numbered, makes it again. A sequence whose owner
// column's default does more is a sequence of its own, which that default
// and others name.
const char* const kNotColumnSequence =
    "NOT EXISTS (SELECT 1 FROM pg_depend sd LEFT OUTER JOIN pg_attrdef sdd ON sdd.adrelid = sd.refobjid AND sdd.adnum "
    "= sd.refobjsubid WHERE sd.classid = 'pg_class'::regclass AND sd.objid = c.oid AND sd.refclassid = "
    "'pg_class'::regclass AND sd.refobjsubid > 0 AND (sd.deptype = 'i' OR (sd.deptype = 'a' AND sdd.adbin IS NOT "
    "NULL AND pg_get_expr(sdd.adbin, sdd.adrelid) = 'nextval(' || quote_literal(c.oid::regclass::text) || "
    "'::regclass)')))";


}  // namespace

// Folds one more check into the domain's single constraint text. It returns false, leaving the
// model as it was, when the check is empty or no domain has that name. The third parameter has no
// name and is ignored.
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

// The passes run in this order because the later ones look domains up in the model: the inherited
// import comes first, then the NOT NULL marks and check names are put on domains already there.
// Enumeration types follow and are stored as domains of type ENUM, created here when the model has
// none of that name.
void TPostgreSQLConnection::RevEngDomains(TVELDataDictionary* model) {
  TDBConnection::RevEngDomains(model);
  if (CurrentServerTarget()) {
    // A domain that refuses NULL itself, as the script import keeps it.
    try {
      const std::unique_ptr<TDBQuery> query = OpenCatalogue(
          std::string("SELECT n.nspname, t.typname FROM pg_type t INNER JOIN pg_namespace n ON n.oid = "
                      "t.typnamespace WHERE t.typtype = 'd' AND t.typnotnull AND ") +
          pgcatalogue::kNotExtensionType + SchemaFilter());
      // This pass only marks domains: a row whose domain is not in the model is passed over, and
      // none is added for it.
      for (; !query->Eof(); query->Next())
        if (TVELDomain* domain = model->FindDomain(
                pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("typname"))))
          domain->ExtraProps.SetValue("ep_notnull", "1");
    } catch (const std::exception& e) {
      // A fault here costs only the NOT NULL marks, and the import goes on. The enumeration pass
      // further down differs: it rethrows to the caller.
      LogImportError("Error while retrieving the NOT NULL of domains.", e);
    }
    KeepDomainCheckNames(*model);
    LogCompositeTypes();
  }
  if (!(CurrentServerTarget() || SameText(DBID(), "postgresql83"))) return;
  // BEGIN is sent only when the session is idle. Inside a transaction already open nothing is
  // sent, and the Commit calls below then end that one.
  StartTransaction();
  try {
    // The join goes from the type to its array type and back through typelem, so pge holds the
    // labels of pgt itself. The result has one row per label, and an enumeration without labels
    // gives no row and is not imported. The sort on enumsortorder matters, as labels are appended
    // in the order the rows arrive.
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
      const std::string qualified = pgcatalogue::QualifiedName(schema, name);
      // The statement has no schema condition, so this test on the qualified name decides which
      // types come in.
      if (!NameAccepted(qualified)) continue;
      // The first label of a type finds no domain and creates it; the rows for its other labels
      // find that domain again and add to it.
      TVELDomain* domain = model->FindDomain(qualified);
      if (domain == nullptr) {
        // Name and schema are both set before the next row is read, since the next label's lookup
        // goes by the qualified name.
        domain = model->AddObject<TVELDomain>(true);
        domain->SetName(name);
        domain->Schema = schema;
        SetDataTypeFromScript(domain, "ENUM");
      }
      const std::string label = query->FieldAsStringByName("re_label");
      // This test stands after the domain is made, so a type whose label is empty still comes in,
      // just without that item.
      if (label.empty()) continue;
      TStringList items;
      // The item list is one comma-separated text, taken apart and rebuilt for each label: with
      // \"low\" present and \"mid\" read, it becomes \"low,mid\".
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

// A domain's one check keeps the name it was given, where that is not the
// one the server gives a nameless check. The model's domain has one check:
// several come in joined with AND, as one check of the server's name, and
// a Warning names what that changes.
void TPostgreSQLConnection::KeepDomainCheckNames(TVELDataDictionary& model) {
  try {
    // The grouping gives one row per domain that has at least one check. min(ch.conname) is merely
    // a way to get the name through the GROUP BY: it is used only when the count is 1, where it is
    // the sole name. The names column serves the warning and lists the checks in oid order.
    const std::unique_ptr<TDBQuery> query = OpenCatalogue(
        std::string("SELECT n.nspname, t.typname, count(*) AS checks, min(ch.conname) AS name, string_agg(quote_ident("
                    "ch.conname), ', ' ORDER BY ch.oid) AS names FROM pg_type t INNER JOIN pg_namespace n ON n.oid = "
                    "t.typnamespace INNER JOIN pg_constraint ch ON ch.contypid = t.oid AND ch.contype = 'c' WHERE "
                    "t.typtype = 'd' AND ") +
        pgcatalogue::kNotExtensionType + SchemaFilter() + " GROUP BY n.nspname, t.typname");
    for (; !query->Eof(); query->Next()) {
      const std::string name = query->FieldAsStringByName("typname");
      TVELDomain* domain =
          model.FindDomain(pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), name));
      if (domain == nullptr) continue;
      if (query->FieldAsStringByName("checks") != "1") {
        Log(TVELMessageKind::Warning, domain,
            Fmt("Domain \"%s\" has %s checks (%s); the model keeps one check a domain, so they come in joined with "
                "AND as one check of the name the server chooses.",
                domain->GetName(), query->FieldAsStringByName("checks"), query->FieldAsStringByName("names")));
        // The name template is left untouched here, which is what lets the server choose the name
        // of the joined check.
        continue;
      }
      const std::string check = query->FieldAsStringByName("name");
      // For a domain price the server's own choice is price_check, so a check of that name stays
      // nameless in the model, while one called price_positive keeps its name.
      if (check != ServerObjectName(name, "", "check")) domain->CheckCon->SetNameTemplate(check);
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving the names of domain checks.", e);
  }
}

// Faults are caught at two levels: one in a single sequence is logged and the loop moves to the
// next, while one in the list query or in stepping through it ends the import of sequences, also
// with a log entry.
void TPostgreSQLConnection::RevEngSequences(TVELDataDictionary* model) {
  // An empty value selects every schema outside the excluded ones; otherwise only the named schema
  // is read.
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
      if (!NameAccepted(pgcatalogue::QualifiedName(rowSchema, name))) continue;
      // The sequence joins the model before its settings are read, so when they are missing or
      // reading them fails it stays there with whatever was set by then.
      auto* sequence = model->AddObject<TVELSequence>(true);
      try {
        sequence->SetName(name);
        sequence->Schema = pgcatalogue::TrimmedText(rowSchema);
        Log(TVELMessageKind::Info, sequence, Fmt("Adding sequence \"%s\".", sequence->GetName()));
        DoObjectAdded(sequence);
        // Declared outside the branch because settings below may refer to it, and it has to live
        // until the last field is read. It stays null for current servers.
        std::unique_ptr<TDBQuery> own;
        if (!current)
          own = OpenCatalogue("SELECT LAST_VALUE, INCREMENT_BY, MAX_VALUE  , MIN_VALUE, CACHE_VALUE, LOG_CNT, "
                              "IS_CYCLED, IS_CALLED FROM " +
                              QuoteSQLName(rowSchema, "\"", "\"") + "." + QuoteSQLName(name, "\"", "\""));
        // For current servers this is the list query itself, standing on this sequence's row, so
        // it must not be advanced here.
        TDBQuery& settings = current ? *query : *own;
        // The two layouts show missing settings differently: the outer join still returns the row,
        // with found false, while the sequence's own query returns no row.
        if (current ? !pgcatalogue::IsTrue(settings.FieldAsStringByName("found")) : settings.Eof()) {
          Log(TVELMessageKind::Warning, sequence,
              Fmt("The settings of sequence \"%s\" were not found; it comes in with the defaults.", name));
          continue;
        }
        sequence->Increment = static_cast<int32_t>(settings.FieldByName("INCREMENT_BY")->Value.AsInteger());
        // The seed is where the sequence stands, not where it was declared to start: one that
        // began at 1 and last gave 57 comes in with 57. On current servers one never used, with a
        // start of 100, gets 100 through the COALESCE.
        sequence->Seed = static_cast<int32_t>(settings.FieldByName("LAST_VALUE")->Value.AsInteger());
        // The bounds and the cache size are kept as text, so a bigint limit such as
        // 9223372036854775807 keeps its digits.
        sequence->MinValue = settings.FieldAsStringByName("MIN_VALUE");
        sequence->MaxValue = settings.FieldAsStringByName("MAX_VALUE");
        sequence->Cache = settings.FieldAsStringByName("CACHE_VALUE");
        // The model holds the keyword itself or an empty text, not a flag.
        sequence->Cycle = pgcatalogue::IsTrue(settings.FieldAsStringByName("IS_CYCLED")) ? "cycle" : "";
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving sequence \"%s\".", name), e);
      }
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving sequences.", e);
  }
}

// Only reports; the model is not changed. The relkind 'c' condition keeps to types made on their
// own, as a table's row type also stands in pg_type but belongs to a relation of another kind.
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
        pgcatalogue::kNotExtensionType + " AND n.nspname" +
        (schema.empty() ? " not in " + GetExcludedSchemasSQL() : Fmt(" = %Q", schema)) +
        " ORDER BY n.nspname, t.typname");
    for (; !query->Eof(); query->Next()) {
      const std::string name =
          pgcatalogue::QualifiedName(query->FieldAsStringByName("nspname"), query->FieldAsStringByName("typname"));
      // DISTINCT lists overloads sharing a name once. With no matching function the aggregate is
      // NULL, which is taken as empty text below.
      const std::string users = query->FieldAsStringByName("users");
      // The warning is tied to no object, as the type has none in the model.
      Log(TVELMessageKind::Warning, nullptr,
          Fmt("Composite type \"%s\" is not imported: the model has no composite types. ", name) +
              (users.empty() ? std::string("No function uses it.")
                             : "Functions that use it will fail without it: " + users + "."));
    }
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving composite types.", e);
  }
}
