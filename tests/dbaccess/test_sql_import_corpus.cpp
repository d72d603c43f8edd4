// The script import over the public corpus: each script through its
// target's driver into a fresh model, with the tables, keys, foreign keys,
// indexes and views its schema has, and no Error line it should not give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/zRegisterDrivers.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

// Runs whole SQL scripts through ImportSQLFile and compares the resulting model with expected
// counts, names and links. ImportCorpus builds a new model for each script and returns it with the
// import's messages, and the tests read both from that result. CorpusCases holds the expected
// figures as data, which the first test walks; the other tests look at details of single scripts.
// Pointers gathered on the way belong to the model, so the import result has to stay in scope
// while they are used.
struct TCorpusImport {
  std::unique_ptr<TVELDataDictionary> Model;
  TStringList Messages;
};

// The shipped targets, without import options unless given.
TCorpusImport ImportCorpus(const std::string& file, const std::string& target, TVELSettingsList* options = nullptr) {
  // The drivers are registered before SetTargetDBMS names one of them. This happens on every call,
  // so a test can import several scripts, or run alone, without any set-up.
  RegisterDBDrivers();
  TCorpusImport run;
  run.Model = std::make_unique<TVELDataDictionary>();
  run.Model->SetTargetDBMS(target);
  ImportSQLFile(*run.Model, options, (std::filesystem::path(CorpusSqlDir()) / file).string(), nullptr,
                &run.Messages);
  return run;
}

template <class T>
std::vector<T*> ObjectsOf(const TVELDataDictionary& model) {
  std::vector<T*> objects;
  for (TVELNamedObject* object : model)
    if (auto* typed = dynamic_cast<T*>(object)) objects.push_back(typed);
  return objects;
}

// Works on a copy, so the caller's list keeps its order. Duplicates stay, which makes a comparison
// of two sorted lists a count as well: Sakila's film>language must turn up exactly twice.
TStringList Sorted(TStringList names) {
  std::sort(names.begin(), names.end());
  return names;
}

// "InvoiceLine" -> "invoice_line": Chinook's PostgreSQL names.
std::string Snake(std::string_view name) {
  std::string out;
  for (char c : name) {
    // The underscore is left out before the first character, so "Album" gives "album". Capitals
    // count one by one: "ID" would give "i_d". The casts are needed because isupper and tolower
    // are undefined for negative char values.
    if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += '_';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// A name pattern: "<table>", "<child>" and "<column>" stand for the object's
// names, "*" for anything.
bool NameFits(const std::string& name, std::string pattern, const std::string& table, const std::string& column) {
  // The pattern becomes a regular expression piece by piece. "FK_<child><column>" with
  // "InvoiceLine" and "TrackId" gives FK_InvoiceLineTrackId, which then has to match the whole
  // name. An empty pattern gives an empty expression and so fits nothing but an empty name.
  std::string regex;
  for (std::size_t i = 0; i < pattern.size();) {
    auto take = [&](std::string_view word, const std::string& value) {
      if (std::string_view(pattern).substr(i, word.size()) != word) return false;
      // An empty value means that the caller has no name to give, so the placeholder fits any
      // text. Otherwise characters special to a regular expression are escaped, $& being the
      // matched one, so that the name is compared literally.
      regex += value.empty() ? ".*" : std::regex_replace(value, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
      i += word.size();
      return true;
    };
    if (take("<table>", table) || take("<child>", table) || take("<column>", column)) continue;
    if (pattern[i] == '*') regex += ".*";
    else regex += std::regex_replace(std::string(1, pattern[i]), std::regex(R"([.^$|()\[\]{}+?\\])"), R"(\$&)");
    ++i;
  }
  return std::regex_match(name, std::regex(regex));
}

const TStringList kChinookTables = {"Album",   "Artist",     "Customer",  "Employee", "Genre",        "Invoice",
                                    "InvoiceLine", "MediaType", "Playlist", "PlaylistTrack", "Track"};
const TStringList kChinookLinks = {"Album>Artist",         "Customer>Employee",   "Employee>Employee",
                                   "Invoice>Customer",     "InvoiceLine>Invoice", "InvoiceLine>Track",
                                   "PlaylistTrack>Playlist", "PlaylistTrack>Track", "Track>Album",
                                   "Track>Genre",          "Track>MediaType"};
const TStringList kSakilaTables = {"actor",     "address", "category",  "city",     "country",  "customer",
                                   "film",      "film_actor", "film_category", "film_text", "inventory", "language",
                                   "payment",   "rental",  "staff",     "store"};
// film>language stands twice because two foreign keys lead there, and staff and store refer to
// each other. film_text has no link at all.
const TStringList kSakilaLinks = {
    "address>city",       "city>country",     "customer>address",  "customer>store",       "film>language",
    "film>language",      "film_actor>actor", "film_actor>film",   "film_category>film",   "film_category>category",
    "inventory>film",     "inventory>store",  "payment>customer",  "payment>rental",       "payment>staff",
    "rental>customer",    "rental>inventory", "rental>staff",      "staff>address",        "staff>store",
    "store>address",      "store>staff"};
const TStringList kSakilaViews = {"customer_list", "film_list", "staff_list", "sales_by_store",
                                  "sales_by_film_category"};

TStringList SnakeAll(const TStringList& names) {
  TStringList out;
  for (const std::string& name : names) {
    // The two names of a link are converted apart: Snake on the whole of "Album>Artist" would put
    // an underscore after the arrow and give "album>_artist".
    const std::size_t arrow = name.find('>');
    out.push_back(arrow == std::string::npos ? Snake(name)
                                             : Snake(name.substr(0, arrow)) + ">" + Snake(name.substr(arrow + 1)));
  }
  return out;
}

// One row of expectations. CorpusCases fills it by position, so a new field has to go into the
// rows at the same place. An empty KeyName or ForeignKeyName is still checked: it demands an empty
// name template, unlike an empty IndexName.
struct TCorpusCase {
  std::string File, Target;
  TStringList Tables;
  int Columns;
  std::string Schema;
  // Keys: how many tables have one, their name pattern and the keys of more
  // than one column, in attribute order.
  int Keys;
  std::string KeyName;
  std::map<std::string, TStringList> CompositeKeys;
  TStringList Links;  // child>parent, one per foreign key
  std::string ForeignKeyName;
  int Indexes;
  std::string IndexName;  // empty: not checked
  TStringList Views;
  TStringList Errors;
};

std::vector<TCorpusCase> CorpusCases() {
  // The 16 tables lose film_text and gain six partitions, which makes 21. The row below expects a
  // key on 15 of them.
  const TStringList pgSakilaTables = [] {
    TStringList tables = kSakilaTables;
    std::erase(tables, "film_text");
    for (int month = 1; month <= 6; ++month) tables.push_back("payment_p2007_0" + std::to_string(month));
    return tables;
  }();
  // Each partition repeats payment's three foreign keys: 6 x 3 = 18 links on top of the 22 shared
  // ones, 40 in all.
  TStringList pgSakilaLinks = kSakilaLinks;
  for (int month = 1; month <= 6; ++month)
    for (const char* parent : {"customer", "rental", "staff"})
      pgSakilaLinks.push_back("payment_p2007_0" + std::to_string(month) + ">" + parent);
  // pg_dump gives every sequence and view to its owner by ALTER TABLE: no
  // constraint there, so no Error for the missing "table".
  const TStringList pgSakilaErrors;
  TStringList pgSakilaViews = kSakilaViews;
  pgSakilaViews.insert(pgSakilaViews.end(), {"actor_info", "nicer_but_slower_film_list"});
  const TStringList mysqlSakilaViews = pgSakilaViews;

  const std::map<std::string, TStringList> chinookKeys = {{"PlaylistTrack", {"PlaylistId", "TrackId"}}};
  const std::map<std::string, TStringList> sakilaKeys = {{"film_actor", {"actor_id", "film_id"}},
                                                         {"film_category", {"film_id", "category_id"}}};
  auto chinook = [&](const std::string& file, const std::string& target, const std::string& foreignKeyName,
                     int indexes, const std::string& schema) {
    return TCorpusCase{"chinook/" + file, target,       kChinookTables, 64, schema, 11, "PK_<table>", chinookKeys,
                       kChinookLinks,     foreignKeyName, indexes,       "IFK_<table><column>", {}, {}};
  };
  // The DB2, Oracle and SQL Server scripts share the target "dbindependent". Of the 123 columns
  // expected for Sakila on PostgreSQL, 6 x 6 = 36 belong to the partitions and 87 to the other 15
  // tables.
  return {
      chinook("Chinook_Sqlite.sql", "sqlite3", "", 11, ""),
      chinook("Chinook_Db2.sql", "dbindependent", "FK_<child><column>", 11, ""),
      chinook("Chinook_MySql.sql", "mysql8", "FK_<child><column>", 11, ""),
      chinook("Chinook_Oracle.sql", "dbindependent", "FK_<child><column>", 0, ""),
      chinook("Chinook_SqlServer.sql", "dbindependent", "FK_<child><column>", 11, "dbo"),
      {"chinook/Chinook_PostgreSql.sql", "postgresql9", SnakeAll(kChinookTables), 64, "", 11, "<table>_pkey",
       {{"playlist_track", {"playlist_id", "track_id"}}}, SnakeAll(kChinookLinks), "<child>_<column>_fkey", 11,
       "<table>_<column>_idx", {}, {}},
      {"sakila/sqlite-sakila-schema.sql", "sqlite3", kSakilaTables, 89, "", 16, "", sakilaKeys, kSakilaLinks, "fk_*",
       24, "", kSakilaViews, {}},
      {"sakila/db2-sakila-schema.sql", "dbindependent", kSakilaTables, 89, "", 16, "pk_<table>", sakilaKeys,
       kSakilaLinks, "fk_*", 23, "", kSakilaViews, {}},
      {"sakila/mysql-sakila-schema.sql", "mysql8", kSakilaTables, 89, "", 16, "", sakilaKeys, kSakilaLinks, "fk_*",
       23, "", mysqlSakilaViews, {}},
      // The six payment_p2007_* tables INHERITS (payment) gives the parent's
      // six columns each, as the engine's catalogue lists them.
      {"sakila/postgres-sakila-schema.sql", "postgresql9", pgSakilaTables, 123, "", 15, "<table>_pkey", sakilaKeys,
       pgSakilaLinks, "<child>_<column>_fkey", 29, "", pgSakilaViews, pgSakilaErrors},
  };
}

}  // namespace

// The loop uses EXPECT and no ASSERT, so one wrong script does not hide the results of the next;
// the trace puts the script's file name on each failure.
TEST(SqlImportCorpus, EveryScriptGivesItsSchema) {
  REQUIRE_SQL_CORPUS();
  for (const TCorpusCase& c : CorpusCases()) {
    SCOPED_TRACE(c.File);
    const TCorpusImport run = ImportCorpus(c.File, c.Target);
    const TVELDataDictionary& model = *run.Model;

    TStringList tables, keyNames;
    int columns = 0, keys = 0;
    for (TVELEntity* entity : ObjectsOf<TVELEntity>(model)) {
      tables.push_back(entity->GetName());
      EXPECT_EQ(entity->Schema, c.Schema) << entity->GetName();
      columns += entity->Attributes.Count();
      std::vector<TVELAttribute*> key;
      entity->GetPKAttributes(key);
      if (key.empty()) continue;
      ++keys;
      EXPECT_TRUE(NameFits(entity->PKConstraint->NameTemplate, c.KeyName, entity->GetName(), ""))
          << entity->GetName() << ": " << entity->PKConstraint->NameTemplate;
      TStringList keyColumns;
      for (TVELAttribute* attribute : key) keyColumns.push_back(attribute->GetName());
      // A composite key is compared unsorted, so film_category must give film_id before
      // category_id. A table outside the map must have a key of one column; tables without a key
      // have left the loop by now.
      const auto composite = c.CompositeKeys.find(entity->GetName());
      if (composite != c.CompositeKeys.end()) EXPECT_EQ(keyColumns, composite->second) << entity->GetName();
      else EXPECT_EQ(keyColumns.size(), 1u) << entity->GetName();
    }
    EXPECT_EQ(Sorted(tables), Sorted(c.Tables));
    EXPECT_EQ(columns, c.Columns);
    EXPECT_EQ(keys, c.Keys);

    TStringList links;
    for (TVELRelationship* relationship : ObjectsOf<TVELRelationship>(model)) {
      TVELEntity* child = relationship->GetChildEntity();
      links.push_back(child->GetName() + ">" + relationship->GetParentEntity()->GetName());
      // pg_dump's partitions inherit their columns, so their keys pair none.
      EXPECT_EQ(relationship->PairCount() > 0, child->Attributes.Count() > 0) << relationship->GetName();
      // The name is checked against the first pair alone. Without a pair, column stays null and
      // NameFits gets an empty string, with which <column> fits any text.
      const TVELPair* pair = relationship->PairCount() > 0 ? relationship->GetPair(0) : nullptr;
      const TVELAttribute* column = pair ? relationship->GetChildAttribute(pair->ForeignKeyID) : nullptr;
      EXPECT_TRUE(NameFits(relationship->FKConstraint->NameTemplate, c.ForeignKeyName, child->GetName(),
                           column ? column->GetName() : ""))
          << relationship->FKConstraint->NameTemplate;
    }
    EXPECT_EQ(Sorted(links), Sorted(c.Links));

    TVELObjectRefs indexes;
    model.GetAllIndexes(indexes);
    EXPECT_EQ(indexes.Count(), c.Indexes);
    for (TVELNamedObject* object : indexes) {
      const auto* index = static_cast<TVELIndex*>(object);
      // The patterns have room for one column, so indexes over several are counted but not matched
      // by name. For an index on Track's AlbumId, "IFK_<table><column>" demands IFK_TrackAlbumId.
      if (c.IndexName.empty() || index->Columns.Count() != 1) continue;
      EXPECT_TRUE(NameFits(index->GetName(), c.IndexName, index->GetEntity()->GetName(),
                           index->Columns.GetItem(0)->GetName()))
          << index->GetName();
    }

    TStringList views;
    for (TVELView* view : ObjectsOf<TVELView>(model)) views.push_back(view->GetName());
    EXPECT_EQ(Sorted(views), Sorted(c.Views));

    // Other message lines pass unseen. The cases list no errors, so a single line that starts with
    // Error fails its script, and the comparison prints that line.
    TStringList errors;
    for (const std::string& line : run.Messages)
      if (line.starts_with("Error")) errors.push_back(line);
    EXPECT_EQ(Sorted(errors), Sorted(c.Errors));

    // The import ends with the model rebuilt from its text: another round
    // through the text changes nothing.
    const std::string text = model.SaveToXML();
    TVELDataDictionary copy;
    // The copy gets its target before the text is loaded, just as the first model got its own
    // before the import.
    copy.SetTargetDBMS(c.Target);
    copy.LoadFromXML(text);
    EXPECT_EQ(copy.SaveToXML(), text);
  }
}

TEST(SqlImportCorpus, SakilaDetails) {
  REQUIRE_SQL_CORPUS();
  auto column = [](const TCorpusImport& run, const char* table, const char* name) {
    return FindColumn(*run.Model, table, name);
  };
  auto triggerCodes = [](const TCorpusImport& run) {
    TStringList codes;
    TVELObjectRefs triggers;
    run.Model->GetAllTriggers(triggers);
    for (TVELNamedObject* trigger : triggers) codes.push_back(static_cast<TVELTrigger*>(trigger)->Code);
    return codes;
  };

  const TCorpusImport sqlite = ImportCorpus("sakila/sqlite-sakila-schema.sql", "sqlite3");
  // Stays empty when the constraint is missing, so the search below fails in that case too.
  std::string check;
  for (TVELNamedObject* object : sqlite.Model->FindEntity("film")->TableConstraints)
    if (object->GetName() == "CHECK_special_features") check = static_cast<TVELConstraint*>(object)->Value;
  EXPECT_NE(check.find("special_features like '%Trailers%' or"), std::string::npos) << check;
  const TVELIndex* unique = nullptr;
  for (TVELIndex* index : sqlite.Model->FindEntity("rental")->Indexes)
    if (index->GetName() == "idx_rental_uq") unique = index;
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->IndexType, "UNIQUE");
  EXPECT_EQ(unique->GetColumnsText("", ""), "rental_date, inventory_id, customer_id");
  const TStringList sqliteTriggers = triggerCodes(sqlite);
  EXPECT_EQ(sqliteTriggers.size(), 30u);
  // A trigger's body has semicolons of its own. Code that ends with END shows that the statement
  // was not cut at one of them, and that the closing semicolon is not kept.
  for (const std::string& code : sqliteTriggers) EXPECT_TRUE(code.ends_with("END")) << code;

  const TCorpusImport db2 = ImportCorpus("sakila/db2-sakila-schema.sql", "dbindependent");
  int identities = 0;
  for (TVELEntity* entity : ObjectsOf<TVELEntity>(*db2.Model))
    for (TVELAttribute* attribute : entity->Attributes)
      if (attribute->DataType->AutoNumber) {
        // An identity column numbers itself, so nothing of its clause may end up as a default
        // value.
        ++identities;
        EXPECT_EQ(attribute->GetDefaultValue(), "") << entity->GetName() << "." << attribute->GetName();
      }
  EXPECT_EQ(identities, 13);
  const TStringList db2Triggers = triggerCodes(db2);
  EXPECT_EQ(db2Triggers.size(), 15u);
  for (const std::string& code : db2Triggers) EXPECT_TRUE(code.ends_with("END")) << code;

  const TCorpusImport pg = ImportCorpus("sakila/postgres-sakila-schema.sql", "postgresql9");
  const std::vector<TVELSequence*> sequences = ObjectsOf<TVELSequence>(*pg.Model);
  EXPECT_EQ(sequences.size(), 13u);
  for (const TVELSequence* sequence : sequences) {
    // Empty means that the sequence has no bound; NO MINVALUE and NO MAXVALUE in a dump come in as
    // that.
    EXPECT_EQ(sequence->MinValue, "") << sequence->GetName();
    EXPECT_EQ(sequence->MaxValue, "") << sequence->GetName();
  }
  const TVELAttribute* filmID = column(pg, "film", "film_id");
  ASSERT_NE(filmID, nullptr);
  const TVELNamedObject* filmSequence = pg.Model->FindSequence("film_film_id_seq");
  ASSERT_NE(filmSequence, nullptr);
  // The attribute holds its sequence by ID, so both are looked up by name and then compared by ID.
  EXPECT_EQ(filmID->SequenceID, filmSequence->ID);
  EXPECT_EQ(std::count_if(pg.Messages.begin(), pg.Messages.end(),
                          [](const std::string& line) {
                            return line.starts_with("Sequence \"") && line.find(" associated with attribute ") !=
                                                                          std::string::npos;
                          }),
            13 + 6);  // the six payment partitions take payment_id's sequence as they inherit it
  const TVELAttribute* payment2007 = column(pg, "payment_p2007_01", "payment_id");
  ASSERT_NE(payment2007, nullptr);
  EXPECT_EQ(payment2007->SequenceID, column(pg, "payment", "payment_id")->SequenceID);
  const TVELAttribute* releaseYear = column(pg, "film", "release_year");
  ASSERT_NE(releaseYear, nullptr);
  const TVELDomain* year = pg.Model->FindDomain("year");
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(releaseYear->DomainID, year->ID);
  // FULLTEXT opens an index clause in MySQL; here it is the name of a column and must stay one.
  EXPECT_NE(column(pg, "film", "fulltext"), nullptr);
}

TEST(SqlImportCorpus, MySQLDetails) {
  REQUIRE_SQL_CORPUS();
  const TCorpusImport chinook = ImportCorpus("chinook/Chinook_MySql.sql", "mysql8");
  // NO ACTION, which the server keeps apart from RESTRICT, stays the key's
  // own clause.
  for (TVELRelationship* relationship : ObjectsOf<TVELRelationship>(*chinook.Model)) {
    EXPECT_EQ(relationship->DeleteRule, TVELReferentialAction::None) << relationship->GetName();
    EXPECT_EQ(relationship->UpdateRule, TVELReferentialAction::None) << relationship->GetName();
    // The rule None alone would not show that a clause was written, so the text of the clause is
    // checked as well.
    EXPECT_EQ(relationship->FKConstraint->Options, "ON DELETE NO ACTION ON UPDATE NO ACTION") << relationship->GetName();
  }

  const TCorpusImport sakila = ImportCorpus("sakila/mysql-sakila-schema.sql", "mysql8");
  const TVELDataDictionary& model = *sakila.Model;
  for (TVELEntity* entity : ObjectsOf<TVELEntity>(model))
    EXPECT_EQ(entity->PKConstraint->NameTemplate, "") << entity->GetName();
  const std::vector<TVELRelationship*> relationships = ObjectsOf<TVELRelationship>(model);
  EXPECT_EQ(relationships.size(), 22u);
  for (TVELRelationship* relationship : relationships) {
    SCOPED_TRACE(relationship->GetName());
    EXPECT_TRUE(relationship->GetName().starts_with("fk_"));
    // fk_payment_rental is the one key that deletes by SET NULL. The other 21 restrict, and all 22
    // cascade on update.
    const bool rentalKey = relationship->GetName() == "fk_payment_rental";
    EXPECT_EQ(relationship->DeleteRule,
              rentalKey ? TVELReferentialAction::SetNull : TVELReferentialAction::Restrict);
    EXPECT_EQ(relationship->UpdateRule, TVELReferentialAction::Cascade);
  }

  // Filled by name, so indexes that share a name overwrite each other. The unique index on rental
  // is therefore found by table, type and columns, and counted to show that it comes in once. A
  // missing name gives an empty type in the lookups below, which fails them.
  std::map<std::string, std::string> typeOf;
  int unnamedUniqueOnRental = 0;
  TVELObjectRefs indexes;
  model.GetAllIndexes(indexes);
  for (TVELNamedObject* object : indexes) {
    const auto* index = static_cast<TVELIndex*>(object);
    typeOf[index->GetName()] = index->IndexType;
    if (index->GetEntity()->GetName() == "rental" && index->IndexType == "UNIQUE" &&
        index->GetColumnsText("", "") == "rental_date, inventory_id, customer_id")
      ++unnamedUniqueOnRental;
  }
  EXPECT_EQ(typeOf["idx_title_description"], "FULLTEXT");
  EXPECT_EQ(typeOf["idx_unique_manager"], "UNIQUE");
  EXPECT_EQ(unnamedUniqueOnRental, 1);

  for (TVELView* view : ObjectsOf<TVELView>(model)) {
    if (view->GetName() == "customer_list") {
      // In MySQL _utf8 names the character set of the literal after it, so the stored text has to
      // keep the two joined. A missing customer_list would pass here; the first test compares the
      // list of views.
      EXPECT_NE(view->Code.find("_utf8''"), std::string::npos) << view->Code;
    }
  }

  TStringList filmTriggers;
  for (TVELTrigger* trigger : model.FindEntity("film")->Triggers) filmTriggers.push_back(trigger->GetName());
  EXPECT_EQ(Sorted(filmTriggers), (TStringList{"del_film", "ins_film", "upd_film"}));
  // Functions count here along with procedures, since both are kept as TVELProcedure.
  EXPECT_EQ(ObjectsOf<TVELProcedure>(model).size(), 6u);
}

TEST(SqlImportCorpus, KeyIndexOptionDropsChinooksForeignKeyIndexes) {
  REQUIRE_SQL_CORPUS();
  TVELSettingsList options;
  // Option values are text. Without this option the first test expects 11 indexes from the same
  // script.
  options.SetValue("RevEngIndexesOnFK", "0");
  const TCorpusImport run = ImportCorpus("chinook/Chinook_Db2.sql", "dbindependent", &options);
  TVELObjectRefs indexes;
  run.Model->GetAllIndexes(indexes);
  for (TVELNamedObject* index : indexes) EXPECT_FALSE(index->GetName().starts_with("IFK_")) << index->GetName();
  // The option concerns the indexes alone: the 11 foreign keys they served have to survive.
  EXPECT_EQ(ObjectsOf<TVELRelationship>(*run.Model).size(), 11u);
}
