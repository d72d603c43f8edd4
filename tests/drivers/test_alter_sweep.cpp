// Every single change a user makes to a small model, on every shipped target:
// the alter script of each cell is pinned by a golden file per target
// (tests/fixtures/altersweep), and each cell is one of three things: the
// change's statements, each written once; a rebuild that copies the rows; or
// a Warning or Error in the log saying the target cannot make the change in a
// script. An empty script reported as success is the fault this hunts.
//
// VARLO_UPDATE_GOLDEN=1 rewrites the golden files from what the engine writes
// now; read the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zView.h"
#include "utils/zStringUtils.h"
#include "zAlterSweep.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"
#include "zTestPaths.h"

namespace {

std::vector<std::string> ShippedTargets() {
  std::vector<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/data/definitions"))
    if (entry.path().extension() == ".def" && entry.path().stem() != "builtinrepository")
      ids.push_back(entry.path().stem().string());
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::string GoldenPath(const std::string& target) {
  return FixturesDir() + "/altersweep/" + target + ".sql";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The statements of a cell that may legitimately repeat: the transaction
// words a rebuild or a server's own rules put between steps.
bool MayRepeat(const std::string& statement) {
  std::string s = statement;
  while (!s.empty() && (s.back() == ';' || s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s == "COMMIT" || s == "COMMIT WORK" || s == "GO" || s == "BEGIN TRANSACTION" || s.empty() ||
         s.rfind("PRAGMA ", 0) == 0 || s.rfind("COMMIT;", 0) == 0;
}

// The statements a script's one transaction puts around the changes.
bool IsTransactionEntry(const std::string& entry) {
  for (const char* word : {"BEGIN", "COMMIT", "SET AUTODDL", "PRAGMA"})
    if (entry.rfind(word, 0) == 0) return true;
  return false;
}

}  // namespace

TEST(AlterSweep, EveryChangeOnEveryTargetIsWrittenOnceRebuiltOrRefusedInWords) {
  TShippedTargetsScope scope;
  const bool update = std::getenv("VARLO_UPDATE_GOLDEN") != nullptr;
  const std::vector<std::string> targets = ShippedTargets();
  ASSERT_EQ(targets.size(), 21u);
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    // What the target says of the model whatever changed (a feature it
    // lacks) says nothing about a change.
    const TSweepChange unchanged{"unchanged", [](TVELDataDictionary&, const std::string&, const std::string&) {}};
    const TSweepCell baseline = RunSweepCell(target, unchanged);
    // The MS Access driver writes every foreign key again on each alter;
    // that is its own choice, pinned by the golden file.
    if (target.rfind("msaccess", 0) != 0) {
      EXPECT_TRUE(baseline.Statements.empty()) << baseline.Text();
    }
    std::string golden = "-- ==== unchanged ====\n" + baseline.Text();
    for (const TSweepChange& change : SweepChanges()) {
      SCOPED_TRACE(change.Name);
      const TSweepCell cell = RunSweepCell(target, change);
      golden += "-- ==== " + std::string(change.Name) + " ====\n" + cell.Text();
      std::vector<std::string> said;
      for (const std::string& line : cell.LogLines)
        if (std::find(baseline.LogLines.begin(), baseline.LogLines.end(), line) == baseline.LogLines.end())
          said.push_back(line);
      // Never an empty script reported as success.
      EXPECT_TRUE(!cell.Statements.empty() || !said.empty()) << "no statement and no word in the log";
      // A refusal is not success.
      if (cell.Statements.empty()) {
        EXPECT_TRUE(!cell.Succeeded || !said.empty());
      }
      // Each statement once.
      std::map<std::string, int> seen;
      for (const std::string& statement : cell.Statements)
        if (!MayRepeat(statement) && ++seen[statement] == 2) {
          ADD_FAILURE() << "written twice:\n" << statement;
        }
    }
    if (update) {
      std::filesystem::create_directories(FixturesDir() + "/altersweep");
      std::ofstream(GoldenPath(target), std::ios::binary) << golden;
      continue;
    }
    const std::string expected = ReadFile(GoldenPath(target));
    EXPECT_EQ(golden, expected) << "alter scripts differ from " << GoldenPath(target)
                                << " (VARLO_UPDATE_GOLDEN=1 rewrites it)";
  }
}

// A column of a type the target does not know would be written without a
// type; the road says which column and type instead and fails.
TEST(AlterSweep, ColumnOfATypeTheTargetLacksIsAnErrorNotATypelessColumn) {
  TShippedTargetsScope scope;
  // PostgreSQL and SQL Server keep a type they do not list as written (a type
  // of the user's), and SQLite keeps any type as declared.
  for (const char* target : {"firebird3"}) {
    SCOPED_TRACE(target);
    auto before = BuildSweepModel(target, nullptr);
    auto now = BuildSweepModel(target, nullptr);
    TVELAttribute* review = AddTypedAttribute(*now->FindEntity("item"), "ReviewText", "NOSUCHTYPE");
    (void)review;
    now->SelectAllObjects();
    before->SelectAllObjects();
    auto connection = TargetEngine(target);
    std::vector<std::string> errors;
    connection->Restructure->OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
      if (kind == TVELMessageKind::Error) errors.push_back(text);
    };
    EXPECT_FALSE(connection->Restructure->GenerateAlterScript(now.get(), before.get(), nullptr, true));
    const std::string script = Joined(connection->Restructure->Script);
    EXPECT_EQ(script.find("ReviewText"), std::string::npos) << script;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"ReviewText\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("NOSUCHTYPE"), std::string::npos) << errors[0];
  }
}

// Twelve tables in a chain of foreign keys, each with an index and a
// default: a column added to the table in the middle, which has keys into
// it and out of it, is the only statement.
TEST(AlterSweep, ColumnAddedToOneTableOfTwelveWritesOnlyThatColumn) {
  TShippedTargetsScope scope;
  const auto build = [](const std::string& target, bool withNote) {
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS(target);
    TVELEntity* previous = nullptr;
    std::vector<TVELEntity*> tables;
    for (int i = 1; i <= 12; ++i) {
      TVELEntity* table = AddNamedEntity(*model, "T" + std::to_string(i));
      AddTypedAttribute(*table, "id", "INTEGER")->SetPrimaryKey(true);
      TVELAttribute* parent = AddTypedAttribute(*table, "parent_id", "INTEGER");
      AddTypedAttribute(*table, "state", "INTEGER")->SetDefaultValue("0");
      auto* index = table->AddChild<TVELIndex>(false);
      index->Name = "IX_T" + std::to_string(i) + "_parent";
      index->AddColumn(parent, "");
      if (previous != nullptr) {
        auto* key = AddRelationshipBetween(*model, previous, table, TVELRelationshipType::NonIdentifying,
                                           "FK_T" + std::to_string(i));
        key->FKConstraint->Name = key->Name;
        key->AddPair(previous->Attributes.FindByName("id")->ID, parent->ID);
      }
      previous = table;
      tables.push_back(table);
    }
    if (withNote) AddTypedAttribute(*tables[5], "note", "VARCHAR")->DataType->SetLength("20");
    model->SelectAllObjects();
    return model;
  };
  for (const char* target : {"postgresql9", "firebird3", "mysql8", "mssqlserver2016", "oracle11", "db2luw11"}) {
    SCOPED_TRACE(target);
    auto before = build(target, false);
    auto now = build(target, true);
    auto connection = TargetEngine(target);
    TDBRestructure& engine = *connection->Restructure;
    engine.IncludeHeader = engine.IncludeComments = false;
    ASSERT_TRUE(engine.GenerateAlterScript(now.get(), before.get(), nullptr, true));
    std::vector<std::string> statements;
    for (const std::string& entry : engine.Script)
      if (!IsBlankText(entry) && !IsTransactionEntry(entry)) statements.push_back(entry);
    ASSERT_EQ(statements.size(), 1u) << Joined(engine.Script);
    EXPECT_NE(statements[0].find("note"), std::string::npos) << statements[0];
  }
}

// A type change of a column with a default: SQL Server refuses ALTER COLUMN
// while a default constraint holds the column, so the default goes first and
// comes back after; nowhere is a statement written twice.
TEST(AlterSweep, TypeChangeOfAColumnWithADefaultDropsItFirstAndAddsItOnce) {
  TShippedTargetsScope scope;
  const TSweepChange widen{"widen price", [](TVELDataDictionary& m, const std::string&, const std::string&) {
                             FindColumn(m, "item", "price")->DataType->SetLength("12");
                           }};
  for (const char* target : {"mssqlserver2016", "postgresql9", "firebird3", "oracle11"}) {
    SCOPED_TRACE(target);
    const TSweepCell cell = RunSweepCell(target, widen);
    EXPECT_TRUE(cell.Succeeded) << cell.Text();
    std::map<std::string, int> seen;
    for (const std::string& statement : cell.Statements)
      if (!MayRepeat(statement)) {
        EXPECT_EQ(++seen[statement], 1) << cell.Text();
      }
    std::size_t drop = std::string::npos, type = std::string::npos, set = std::string::npos;
    for (std::size_t i = 0; i < cell.Statements.size(); ++i) {
      const std::string& s = cell.Statements[i];
      if (s.find("default_constraints") != std::string::npos || s.find("DROP DEFAULT") != std::string::npos) drop = i;
      if (s.find("(12,2)") != std::string::npos) type = i;
      if ((s.find("DEFAULT 0") != std::string::npos || s.find("DEFAULT (0)") != std::string::npos) &&
          s.find("(12,2)") == std::string::npos)
        set = i;
    }
    ASSERT_NE(type, std::string::npos) << cell.Text();
    if (std::string(target) == "mssqlserver2016") {
      SCOPED_TRACE(cell.Text());
      ASSERT_NE(drop, std::string::npos) << cell.Text();
      ASSERT_NE(set, std::string::npos) << cell.Text();
      EXPECT_LT(drop, type);
      EXPECT_GT(set, type);
    }
  }
}

namespace {

// The sweep model with a view on item's id and label, and a view on that view.
std::unique_ptr<TVELDataDictionary> ModelWithViews(const std::string& target,
                                                   void (*change)(TVELDataDictionary&, const std::string&)) {
  auto model = BuildSweepModel(target, nullptr);
  AddSweepView(*model, target, "item_label", "item", {"id", "label"});
  AddSweepView(*model, target, "label_ids", "item_label", {"id"});
  if (change != nullptr) change(*model, target);
  model->SelectAllObjects();
  return model;
}

struct TViewCase {
  const char* Name;
  void (*Change)(TVELDataDictionary&, const std::string&);
  enum { Kept, DroppedAndCreated, Refused } Views;
};

// Whether the statement holds the words and then the name, quoted or not.
bool NamesAfter(const std::string& statement, const std::string& words, const std::string& name) {
  const std::size_t at = statement.find(words);
  if (at == std::string::npos) return false;
  std::size_t i = at + words.size();
  while (i < statement.size() && (statement[i] == ' ' || statement[i] == '"' || statement[i] == '[' || statement[i] == '`'))
    ++i;
  if (statement.compare(i, name.size(), name) != 0) return false;
  const std::size_t end = i + name.size();
  return end == statement.size() || !(std::isalnum(static_cast<unsigned char>(statement[end])) || statement[end] == '_');
}

void RetypeLabel(TVELDataDictionary& m, const std::string&) { FindColumn(m, "item", "label")->DataType->SetLength("40"); }

const TViewCase kViewCases[] = {
    {"a type change of a column the view reads", RetypeLabel, TViewCase::DroppedAndCreated},
    {"a column renamed in the view too",
     [](TVELDataDictionary& m, const std::string& target) {
       FindColumn(m, "item", "label")->Name = "caption";
       auto* view = static_cast<TVELView*>(m.FindByName("item_label"));
       view->Code = ReplaceAllIgnoringCase(view->Code, SweepQuoted(target, "label"), SweepQuoted(target, "caption"));
     },
     TViewCase::DroppedAndCreated},
    {"a new default", [](TVELDataDictionary& m, const std::string&) { FindColumn(m, "item", "label")->SetDefaultValue("'x'"); },
     TViewCase::Kept},
    {"a column of another table dropped",
     [](TVELDataDictionary& m, const std::string&) {
       m.FindEntity("customer")->Attributes.DeleteObject(FindColumn(m, "customer", "note"));
     },
     TViewCase::Kept},
    {"a dropped column the view reads",
     [](TVELDataDictionary& m, const std::string&) {
       m.FindEntity("item")->Attributes.DeleteObject(FindColumn(m, "item", "label"));
     },
     TViewCase::Refused},
    {"a renamed column the view still reads by its old name",
     [](TVELDataDictionary& m, const std::string&) { FindColumn(m, "item", "label")->Name = "caption"; },
     TViewCase::Refused},
};

}  // namespace

// Views that read a table or column a change drops, renames, retypes or
// rebuilds go before the change (the view on the view first) and come back
// after it from the new model, each once; a view that could not come back
// stops the road before its first statement with an Error naming it.
TEST(AlterSweep, ViewsReadingAChangeAreDroppedBeforeItAndCreatedAfterOrTheRoadStops) {
  TShippedTargetsScope scope;
  for (const std::string& target : ShippedTargets()) {
    const bool hasViews = !IsBlankText(TargetEngine(target)->Settings.SQLCreateView);
    for (const TViewCase& c : kViewCases) {
      SCOPED_TRACE(target + ": " + c.Name);
      auto before = ModelWithViews(target, nullptr);
      auto now = ModelWithViews(target, c.Change);
      auto connection = TargetEngine(target);
      TDBRestructure& engine = *connection->Restructure;
      engine.IncludeHeader = engine.IncludeComments = false;
      std::vector<std::string> errors;
      engine.OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
        if (kind == TVELMessageKind::Error) errors.push_back(text);
      };
      const bool done = engine.GenerateAlterScript(now.get(), before.get(), nullptr, true);
      std::vector<std::string> statements;
      for (const std::string& entry : engine.Script)
        if (!IsBlankText(entry) && !MayRepeat(entry) && !IsTransactionEntry(entry)) statements.push_back(entry);
      const std::string script = Joined(engine.Script);
      if (c.Views == TViewCase::Refused && hasViews) {
        EXPECT_FALSE(done);
        EXPECT_TRUE(statements.empty()) << script;
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find("\"item_label\""), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("item."), std::string::npos) << errors[0];
        continue;
      }
      if (c.Views == TViewCase::Refused) continue;  // the view was never made there
      const auto at = [&](const std::string& verb, const char* view) {
        int found = -1, count = 0;
        for (std::size_t i = 0; i < statements.size(); ++i)
          // A view only made again is dropped in the form that tolerates its absence.
          if (NamesAfter(statements[i], verb, view) || NamesAfter(statements[i], verb + " IF EXISTS", view)) {
            found = static_cast<int>(i);
            ++count;
          }
        EXPECT_LE(count, 1) << verb << " " << view << " written twice\n" << script;
        return found;
      };
      const int dropFirst = at("DROP VIEW", "label_ids"), dropSecond = at("DROP VIEW", "item_label");
      const int createFirst = at("CREATE VIEW", "item_label"), createSecond = at("CREATE VIEW", "label_ids");
      // A target that rebuilds the table for the change moves the views too.
      bool rebuilt = false;
      for (const std::string& statement : statements) rebuilt = rebuilt || NamesAfter(statement, "DROP TABLE", "item");
      if ((c.Views == TViewCase::Kept && !rebuilt) || !hasViews) {
        EXPECT_EQ(dropFirst + dropSecond + createFirst + createSecond, -4) << script;
        continue;
      }
      EXPECT_TRUE(done) << script;
      ASSERT_EQ(dropFirst, 0) << script;
      ASSERT_EQ(dropSecond, 1) << script;
      EXPECT_EQ(createSecond, static_cast<int>(statements.size()) - 1) << script;
      EXPECT_EQ(createFirst, createSecond - 1) << script;
    }
  }
}

namespace {

// The sweep's columns that catalogue look-ups name, under names holding a
// single quote. (A table name loses its quotes in every quoted form.)
void QuoteInNames(TVELDataDictionary& m) {
  for (auto [table, column, name] : {std::tuple{"item", "qty", "q'ty"}, std::tuple{"item", "price", "p'rice"},
                                      std::tuple{"customer", "note", "no'te"}})
    if (TVELAttribute* a = FindColumn(m, table, column)) a->SetName(name);
}

struct TLookUpCase {
  const char* Target;
  const char* Change;
  // As the script must hold it: the name inside a literal, its quote doubled.
  const char* Literal;
};

const TLookUpCase kLookUpCases[] = {
    {"mssqlserver2016", "drop default", "PARSENAME(N'[p''rice]', 1)"},
    {"mssqlserver2005", "drop default", "PARSENAME(N'[p''rice]', 1)"},
    {"mssqlserver2016", "drop column", "N'no''te'"},
    {"mssqlserver2016", "drop column check", "PARSENAME(N'[q''ty]', 1)"},
    {"oracle11", "drop column check", "'\"q''ty\" IS NOT NULL'"},
    {"oracle10", "drop column check", "FROM '\"q''ty\"')"},
    {"oracle9", "drop column check", "FROM '\"q''ty\"')"},
    {"db2luw11", "drop column check", "FROM '\"q''ty\"')"},
    {"firebird3", "drop column check", "FROM '\"q''ty\"')"},
    {"mysql8", "drop column check", "INSTR(cc.CHECK_CLAUSE, '`q''ty`')"},
};

}  // namespace

// A name holding a single quote, placed by a catalogue look-up inside a
// string literal, is written with the quote doubled: the literal ends where
// the template ends it, not inside the name.
TEST(AlterSweep, LookUpsDoubleTheQuoteOfANameInsideTheirLiterals) {
  TShippedTargetsScope scope;
  for (const TLookUpCase& c : kLookUpCases) {
    SCOPED_TRACE(std::string(c.Target) + ": " + c.Change);
    const TSweepChange* change = nullptr;
    for (const TSweepChange& s : SweepChanges())
      if (std::string(s.Name) == c.Change) change = &s;
    ASSERT_NE(change, nullptr);
    auto before = BuildSweepModel(c.Target, nullptr);
    auto now = BuildSweepModel(c.Target, change);
    QuoteInNames(*before);
    QuoteInNames(*now);
    auto connection = TargetEngine(c.Target);
    TDBRestructure& engine = *connection->Restructure;
    engine.IncludeHeader = engine.IncludeComments = false;
    EXPECT_TRUE(engine.GenerateAlterScript(now.get(), before.get(), nullptr, true));
    const std::string script = Joined(engine.Script);
    EXPECT_NE(script.find(c.Literal), std::string::npos) << script;
    // Every literal the script opens, it closes; a name in its delimiters
    // keeps its apostrophe as it stands.
    std::string outsideNames = script;
    for (const char* name : {"q'ty", "p'rice", "no'te"})
      for (const auto& [begin, end] : {std::pair{"\"", "\""}, std::pair{"[", "]"}, std::pair{"`", "`"}})
        outsideNames = ReplaceAllIgnoringCase(outsideNames, std::string(begin) + name + end, "");
    EXPECT_EQ(std::count(outsideNames.begin(), outsideNames.end(), '\'') % 2, 0) << script;
  }
}

namespace {

// The script of the road on the target, with its header and log.
struct TRoadRun {
  std::string Script, Log;
  bool Done = false;
};

TRoadRun RunRoad(const std::string& target, TVELDataDictionary* now, TVELDataDictionary* before) {
  auto connection = TargetEngine(target);
  TDBRestructure& engine = *connection->Restructure;
  engine.IncludeComments = false;
  TRoadRun run;
  engine.OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
    if (kind == TVELMessageKind::Warning || kind == TVELMessageKind::Error)
      run.Log += MessageKindName(kind) + ": " + text + "\n";
  };
  run.Done = before != nullptr ? engine.GenerateAlterScript(now, before, nullptr, true)
                               : engine.GenerateCreateScript(now, true);
  run.Script = Joined(engine.Script);
  return run;
}

}  // namespace

// What the roads wrote wrong before, one case each on the targets it
// touched: what the script must hold, must not hold, and what the log says.
TEST(AlterSweep, FormerFaultsOfTheScriptRoads) {
  TShippedTargetsScope scope;
  using TChange = std::function<void(TVELDataDictionary&)>;
  struct TCase {
    const char* Name;
    const char* Target;
    bool Alter;        // else the create road of the changed model
    TChange Change;
    std::vector<std::string> Holds, Lacks;
    std::string Said;  // in the log; empty: no Warning or Error
    bool Done = true;
  };
  const TChange moveLabel = [](TVELDataDictionary& m) {
    TVELEntity* item = m.FindEntity("item");
    item->Attributes.Move(item->Attributes.IndexOf(FindColumn(m, "item", "label")), 1);
  };
  const TChange dropNotNull = [](TVELDataDictionary& m) { FindColumn(m, "customer", "name")->SetNotNull(false); };
  const TChange restrict = [](TVELDataDictionary& m) {
    TVELObjectRefs keys;
    m.GetRelationships(keys);
    static_cast<TVELRelationship*>(keys.GetObject(0))->DeleteRule = TVELReferentialAction::Restrict;
  };
  const TChange unknownType = [](TVELDataDictionary& m) {
    AddTypedAttribute(*m.FindEntity("tag"), "shade", "NOSUCHTYPE");
  };
  const TChange renameAndChecks = [](TVELDataDictionary& m) {
    m.FindEntity("tag")->Name = "tag_list";
    FindColumn(m, "item", "qty")->SetCheckConstraint("");
  };
  const std::string oneTransaction = "The script runs in one transaction";
  const std::string oneByOne = "commits these statements one by one";
  const std::vector<TCase> cases = {
      {"transaction around the script", "postgresql9", true, dropNotNull,
       {oneTransaction, "BEGIN;\r\n\r\nALTER TABLE", "DROP NOT NULL;\r\n\r\nCOMMIT;"}, {oneByOne}, ""},
      {"transaction around the script", "sqlite3", true,
       [](TVELDataDictionary& m) { FindColumn(m, "tag", "name")->SetNotNull(true); },
       {oneTransaction, "PRAGMA foreign_keys=OFF;\r\nPRAGMA legacy_alter_table=ON;\r\nBEGIN TRANSACTION;",
        "COMMIT;\r\nPRAGMA legacy_alter_table=OFF;"},
       {"COMMIT;\r\nPRAGMA legacy_alter_table=OFF;\r\n\r\nCOMMIT"}, ""},
      {"transaction around the script", "firebird3", true, dropNotNull,
       {oneTransaction, "SET AUTODDL OFF;", "DROP NOT NULL;\r\n\r\nCOMMIT;"}, {oneByOne}, ""},
      {"statements one by one, said", "mysql8", true, dropNotNull, {oneByOne}, {oneTransaction, "START TRANSACTION"}, ""},
      // A rebuild's rows must be committed before the old table goes; the
      // look-up block is committed around, or isql deadlocks on it.
      {"look-up block in a script that commits part-way", "firebird3", true, renameAndChecks,
       {oneByOne, "COMMIT;\r\n\r\nSET TERM ^ ;", "SET TERM ; ^\r\n\r\nCOMMIT;"}, {"SET AUTODDL"}, ""},
      {"column order", "firebird3", true, moveLabel,
       {"ALTER TABLE \"item\" ALTER COLUMN \"label\" POSITION 2;"}, {}, ""},
      {"column order", "interbase2020", true, moveLabel, {"POSITION 2;"}, {}, ""},
      {"column order", "oracle11", true, moveLabel, {}, {"POSITION"},
       "Warning: Oracle 11g has no statement to move column \"label\" to position 2 of table \"item\""},
      {"column order", "db2luw11", true, moveLabel, {}, {}, "to move column \"label\" to position 2"},
      {"delete rule the target lacks", "firebird3", false, restrict, {"REFERENCES \"customer\""}, {"RESTRICT"},
       "has no delete rule RESTRICT; the key is written without it"},
      {"delete rule the target has", "postgresql9", false, restrict, {"ON DELETE RESTRICT"}, {}, ""},
      {"type the target lacks", "firebird3", false, unknownType, {"CREATE TABLE \"customer\""},
       {"\"shade\"", "CREATE TABLE \"tag\""},
       "Error: Column \"tag.shade\" has the data type \"NOSUCHTYPE\", which Firebird 3 does not know", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " on " + c.Target);
    auto before = BuildSweepModel(c.Target, nullptr);
    auto now = BuildSweepModel(c.Target, nullptr);
    c.Change(*now);
    now->SelectAllObjects();
    const TRoadRun run = RunRoad(c.Target, now.get(), c.Alter ? before.get() : nullptr);
    EXPECT_EQ(run.Done, c.Done) << run.Log;
    for (const std::string& text : c.Holds) EXPECT_NE(run.Script.find(text), std::string::npos) << text << "\n" << run.Script;
    for (const std::string& text : c.Lacks) EXPECT_EQ(run.Script.find(text), std::string::npos) << text << "\n" << run.Script;
    if (c.Said.empty())
      EXPECT_EQ(run.Log, "");
    else
      EXPECT_NE(run.Log.find(c.Said), std::string::npos) << run.Log;
  }
}

// The model check names a type the target does not know and keeps it as
// written, where it put the list's default type in its place.
TEST(AlterSweep, ModelCheckNamesATypeTheTargetLacksAndKeepsIt) {
  TShippedTargetsScope scope;
  auto model = BuildSweepModel("firebird3", nullptr);
  AddTypedAttribute(*model->FindEntity("tag"), "shade", "NOSUCHTYPE");
  std::string said;
  model->OnMessage = [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject*) {
    if (kind == TVELMessageKind::Error || kind == TVELMessageKind::Warning) said += MessageKindName(kind) + ": " + text + "\n";
  };
  model->ValidateForTarget();
  EXPECT_EQ(FindColumn(*model, "tag", "shade")->DataType->DataType, "NOSUCHTYPE");
  EXPECT_NE(said.find("Error: Data type \"NOSUCHTYPE\" is not known to Firebird 3; the type is kept as written."),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("default data type"), std::string::npos) << said;
}
