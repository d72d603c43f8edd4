/*
 * Runs the whole alter road on an old and a new model of one ORDERS table and checks what it
 * writes. The usual test builds objects in the new model, copies it into the old one with
 * Snapshot, changes the new model and then generates, so that only the later changes can give
 * statements. Results are read from the script, as bare statements or as an outline with step
 * titles, and from the log. One test runs live on the fixture's connection, which refuses a chosen
 * statement and records what it received.
 */
#include <functional>

#include "compare/zDifferences.h"
#include "generation/zTemplateFiller.h"
#include "utils/zError.h"
#include "zGeneratorTestSupport.h"
#include "zTestHelpers.h"

namespace {

// A rebuilding driver whose final rename raises halfway through the rebuild.
class TRefusingRename : public TRebuildingMovedColumns {
public:
  using TRebuildingMovedColumns::TRebuildingMovedColumns;
  // Comes after the create, copy and drop steps of the rebuild, at a point where the tables do not
  // yet have their own names back.
  bool RenameTable(TVELEntity&) override { throw EVELError("rename refused"); }
};

// A driver whose data-type change raises.
class TRefusingTypeChange : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;
  bool ModifyColumnDataType(TVELAttribute&) override { throw EVELError("type change refused"); }
};

// ORDERS in an old and a new model with the same identifiers, so that every
// difference between them is one the test makes.
class AlterRoad : public GeneratorTest {
protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    Fresh();
    // Filled for a new column QTY this reads ALTER TABLE "ORDERS" ADD "QTY" INTEGER; with the
    // quotes and the semicolon coming from the filler. The templates are put on the generator's
    // target, which Fresh does not touch, so they hold through all cases of a test that calls
    // Fresh in a loop.
    Target().SQLAddColumn = "ALTER TABLE %tablename% ADD %columnname% %datatype%%terminator%";
    Target().SQLRenameColumn = "ALTER TABLE %tablename% RENAME COLUMN %oldcolumnname% TO %columnname%%terminator%";
    Target().SQLModifyPosition = "ALTER TABLE %tablename% MOVE %columnname%%terminator%";
    // Here %constraintcolumns% stands where the type template has %columnname%. For a change of
    // one column it fills with just that column, such as "NAME".
    Target().SQLModifyColumnSetNotNull = "ALTER TABLE %tablename% ALTER %constraintcolumns% SET NOT NULL%terminator%";
    Target().SQLModifyColumnDataType = "ALTER TABLE %tablename% ALTER %columnname% TYPE %datatype%%terminator%";
    Target().SQLModifyColumnSetDefault =
        "ALTER TABLE %tablename% ALTER %constraintcolumns% SET DEFAULT %defaultvalue%%terminator%";
    Target().SQLDropSequence = "DROP SEQUENCE %seqname%%terminator%";
    Target().SQLDropView = "DROP VIEW %viewname%%terminator%";
    Target().SQLDropTrigger = "DROP TRIGGER %triggername%%terminator%";
    Target().SQLDropFKConstraint = "ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%%terminator%";
    Target().SQLCreateTempTable = "CREATE TABLE %tablename% LIKE %oldtablename%%terminator%";
    Target().SQLCopyData = "INSERT INTO %tablename% (%intofields%) SELECT %selectfields% FROM %oldtablename%%terminator%";
    Target().SQLRenameTable = "ALTER TABLE %oldtablename% RENAME TO %tablename%%terminator%";
    // Leaves title and header text out of the script of gen_. Tests that need step titles make
    // their own generator with comments on.
    gen_->IncludeHeader = false;
    gen_->IncludeComments = false;
  }

  // Both models afresh, each with ORDERS(ID, NAME), and an empty log.
  void Fresh() {
    // The scope ends with this method, while the models it helped to set up are used long after.
    TFixtureTargetsScope targets;
    model_ = std::make_unique<TVELDataDictionary>();
    model_->SetTargetDBMS("t1");
    old_ = std::make_unique<TVELDataDictionary>();
    old_->SetTargetDBMS("t1");
    // The earlier models are destroyed by the assignments above, so these raw pointers must be
    // taken anew. The same holds for whatever a test fetched from a model before calling Fresh: it
    // dangles afterwards.
    oldOrders_ = Orders(*old_);
    newOrders_ = Orders(*model_);
    // Without this a message from an earlier case could satisfy Logged, or raise the count from
    // ErrorLines, in the next one.
    log_.clear();
  }

  // The old model becomes a copy of the new one as built so far: what the
  // test changes afterwards is the whole difference.
  void Snapshot() {
    TFixtureTargetsScope targets;
    old_->Assign(*model_);
    // The old model now holds a copy of the table, so the pointer taken in Fresh is looked up
    // again instead of being trusted to survive Assign. newOrders_ stays as it is, because the new
    // model is only read here.
    oldOrders_ = old_->FindEntity("ORDERS");
  }

  // A template that also decides what the comparison sees: on the
  // generator's target and on both models' own.
  void SetEverywhere(std::string TVELDatabaseSettings::*field, const std::string& value) {
    // The pointer to member names one template field, and the same text goes into that field of
    // three separate settings objects.
    Target().*field = value;
    model_->DatabaseSettings.get()->*field = value;
    old_->DatabaseSettings.get()->*field = value;
  }

  // Identifiers 100 to 102 are the same in both models and pair the table and its columns. Names
  // could not do that, because tests rename them: NAME becoming TITLE under 102 is a rename, not a
  // drop and an add. Columns that a test adds go on from 103 where the number matters.
  static TVELEntity* Orders(TVELDataDictionary& model) {
    auto entity = std::make_unique<TVELEntity>(&model);
    entity->Name = "ORDERS";
    entity->ID = 100;
    TVELEntity* table = model.Add(std::move(entity));
    TVELAttribute* id = AddColumn(table, "ID");
    id->ID = 101;
    // The key lists its columns by identifier: the final one goes in.
    id->SetPrimaryKey(true);
    AddColumn(table, "NAME")->ID = 102;
    return table;
  }

  // Hands the caller a generator of the wanted class that logs into log_, so the fixture's Logged
  // and ErrorLines work for it too. Pass true for comments when the script goes to Outline, which
  // finds the step titles in them, and false when it goes to Statements. The log handler holds
  // this fixture, so the generator must not outlive it.
  template <class T = TDBRestructure>
  std::unique_ptr<T> Generator(bool comments) {
    auto gen = std::make_unique<T>(connection_.get());
    gen->OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject* object, const std::string& text) {
      // A log subject that is not a named object casts to null; the message is then kept without
      // an object.
      log_.push_back({kind, dynamic_cast<TVELNamedObject*>(object), text});
    };
    gen->IncludeHeader = false;
    gen->IncludeComments = comments;
    return gen;
  }

  // For tests that use gen_ as SetUp left it. The null list means that no object is left out, and
  // the final true asks for the script alone, with nothing sent to the database. A run that
  // returns false fails the test but still hands back its statements.
  std::vector<std::string> Run() {
    EXPECT_TRUE(gen_->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    return Statements(gen_->Script);
  }

  // The script as step titles ("== caption") and statements, in order.
  static std::vector<std::string> Outline(const TStringList& script) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < script.size(); ++i) {
      const std::string& entry = script[i];
      if (StartsWithText(entry, "\r\n/* ---")) {
        const std::size_t from = entry.find("\r\n/* ", 4) + 5;
        const std::size_t to = entry.find(" */", from);
        std::string caption = entry.substr(from, to - from);
        // For a caption of blanks only, find_last_not_of gives npos, and adding 1 wraps it to 0,
        // so the whole text is erased and nothing is thrown.
        caption.erase(caption.find_last_not_of(' ') + 1);
        out.push_back("== " + caption);
      } else if (i > 0 && script[i - 1].empty() && !entry.empty()) {
        // An entry counts as a statement only when the one before it is empty. Text that directly
        // follows another entry is skipped, and so is the very first entry, which has nothing
        // before it.
        out.push_back(entry);
      }
    }
    return out;
  }

  std::unique_ptr<TVELDataDictionary> old_;
  TVELEntity* oldOrders_ = nullptr;
  TVELEntity* newOrders_ = nullptr;
};

TVELTrigger* AddTrigger(TVELEntity* table, const std::string& name, const std::string& code) {
  auto* trigger = table->AddChild<TVELTrigger>(false);
  trigger->Name = name;
  trigger->Code = code;
  return trigger;
}

// Keys and indexes name themselves through their templates, also in the old
// model's copy, which keeps the template but not a fixed name.
void NamedByTemplate(TVELNamedObject* object) {
  // The template is taken from the present name, so the name must be set before this call. To
  // rename such an object later a test changes NameTemplate, as the case of the renamed key does,
  // and not Name.
  object->NameTemplate = object->Name;
  object->UseNameTemplate = true;
}
// The name that appears in ADD CONSTRAINT belongs to the relationship's constraint object, so that
// one gets the template and the relationship itself is left as it is.
void NamedByTemplate(TVELRelationship* relationship) { NamedByTemplate(relationship->FKConstraint.get()); }

}  // namespace

TEST_F(AlterRoad, ColumnAddedAtTheEndIsOneAddStatement) {
  // Identifier 103 is in neither model yet, so the column counts as new. It stands last, and
  // therefore no MOVE statement follows although the position template is set.
  AddColumn(newOrders_, "QTY")->ID = 103;
  EXPECT_EQ(Run(), std::vector<std::string>{"ALTER TABLE \"ORDERS\" ADD \"QTY\" INTEGER;"});
  EXPECT_TRUE(Logged("Column \"ORDERS.QTY\" added."));
}

TEST_F(AlterRoad, RenamedColumnIsOnlyTheRenameStatement) {
  newOrders_->GetAttribute(1)->Name = "TITLE";
  EXPECT_EQ(Run(), std::vector<std::string>{"ALTER TABLE \"ORDERS\" RENAME COLUMN \"NAME\" TO \"TITLE\";"});
  EXPECT_TRUE(Logged("Column renamed to \"TITLE\"."));
}

// Beside a new name, a default that only changed its case is still a change.
TEST_F(AlterRoad, RenamedColumnWithAnotherChangeGetsBothStatements) {
  Target().SQLModifyColumnDropDefault = "ALTER TABLE %tablename% ALTER %constraintcolumns% DROP DEFAULT%terminator%";
  TVELAttribute* name = newOrders_->GetAttribute(1);
  name->DataType->SetPropertyValue("DataType", "VARCHAR");
  name->SetDefaultValue("abc");
  // Type and first default are set before the copy, so the old model has them too. What differs
  // afterwards is the name and the default's case, abc against ABC.
  Snapshot();
  name->Name = "TITLE";
  name->SetDefaultValue("ABC");
  // The rename must come first, because the two statements after it already address the column as
  // TITLE.
  EXPECT_EQ(Run(), (std::vector<std::string>{"ALTER TABLE \"ORDERS\" RENAME COLUMN \"NAME\" TO \"TITLE\";",
                                             "ALTER TABLE \"ORDERS\" ALTER \"TITLE\" DROP DEFAULT;",
                                             "ALTER TABLE \"ORDERS\" ALTER \"TITLE\" SET DEFAULT 'ABC';"}));
}

TEST_F(AlterRoad, InsertedColumnGetsThePositionStatement) {
  AddColumn(newOrders_, "QTY")->ID = 103;
  // Turns ID, NAME, QTY into ID, QTY, NAME. NAME also ends up in another place, but only because
  // QTY pushed it along, so it must get no MOVE of its own.
  newOrders_->Attributes.Move(2, 1);
  EXPECT_EQ(Run(), (std::vector<std::string>{"ALTER TABLE \"ORDERS\" ADD \"QTY\" INTEGER;",
                                             "ALTER TABLE \"ORDERS\" MOVE \"QTY\";"}));
}

TEST_F(AlterRoad, SeparateStatementsForNullabilityTypeAndDefaultInThatOrder) {
  // An empty template leaves out the combined modify statement. Where it is set, as in the live
  // test, that statement is written ahead of the separate ones for nullability, type and default.
  Target().SQLModifyColumn.clear();
  TVELAttribute* name = newOrders_->GetAttribute(1);
  name->SetNotNull(true);
  name->DataType->SetPropertyValue("DataType", "DATE");
  name->SetDefaultValue("0");
  EXPECT_EQ(Run(), (std::vector<std::string>{"ALTER TABLE \"ORDERS\" ALTER \"NAME\" SET NOT NULL;",
                                             "ALTER TABLE \"ORDERS\" ALTER \"NAME\" TYPE DATE;",
                                             "ALTER TABLE \"ORDERS\" ALTER \"NAME\" SET DEFAULT '0';"}));
}

TEST_F(AlterRoad, UnselectedChangedTableIsLeftAloneOnlyWithADifferenceList) {
  AddColumn(newOrders_, "QTY")->ID = 103;
  TVELDifferences differences;
  auto* record = differences.Add(std::make_unique<TVELDifference>(nullptr));
  record->ObjectID = newOrders_->ID;
  record->Status = TVELDifferenceStatus::Changed;
  // Leaving a table out is no failure: the run returns true and the script simply has no statement
  // for it.
  EXPECT_TRUE(gen_->GenerateAlterScript(model_.get(), old_.get(), &differences, true));
  EXPECT_TRUE(Statements(gen_->Script).empty());
  record->Selected = true;
  // The same record, now selected, goes to a second generator, so that its script can be checked
  // without anything from the first run.
  auto selected = NewGenerator();
  selected->IncludeHeader = false;
  selected->IncludeComments = false;
  EXPECT_TRUE(selected->GenerateAlterScript(model_.get(), old_.get(), &differences, true));
  EXPECT_EQ(Statements(selected->Script), std::vector<std::string>{"ALTER TABLE \"ORDERS\" ADD \"QTY\" INTEGER;"});
}

TEST_F(AlterRoad, RebuildReaddsKeptCommentsAndGivesNamesBack) {
  Target().SQLCreateTempTable = "CREATE TABLE %tablename% (%tablecolumns%)%terminator%";
  Target().SQLCopyData = "INSERT INTO %tablename% (%intofields%) SELECT %selectfields% FROM %oldtablename%%terminator%";
  Target().SQLRenameTable = "ALTER TABLE %oldtablename% RENAME TO %tablename%%terminator%";
  oldOrders_->Comment = "kept";
  newOrders_->Comment = "kept";
  // RecreateTable is called directly here and not through the alter road, so the test itself sets
  // script mode and both models, and also gives the filler its old model, which is a separate
  // field.
  gen_->ScriptMode = true;
  gen_->Model = model_.get();
  gen_->OldModel = old_.get();
  gen_->Filler->OldModel = old_.get();
  ASSERT_TRUE(gen_->RecreateTable(*newOrders_, *oldOrders_));
  const std::vector<std::string> statements = Statements(gen_->Script);
  // The size is checked with ASSERT because the entries are read by index below: create at 0, then
  // copy, drop and rename at 1 to 3, and the comment last.
  ASSERT_GE(statements.size(), 5u);
  EXPECT_EQ(statements[1], "INSERT INTO \"ORDERS_TMP\" (\"ID\",\"NAME\") SELECT \"ID\",\"NAME\" FROM \"ORDERS\";");
  EXPECT_EQ(statements[2], "DROP TABLE \"ORDERS\";");
  EXPECT_EQ(statements[3], "ALTER TABLE \"ORDERS_TMP\" RENAME TO \"ORDERS\";");
  // The comment is the same in both models, so a plain comparison would write nothing. The renamed
  // copy is a new table, however, and must be given it again.
  EXPECT_EQ(statements.back(), "COMMENT ON TABLE \"ORDERS\" IS 'kept';");
  EXPECT_EQ(newOrders_->GetName(), "ORDERS");
  EXPECT_EQ(oldOrders_->GetName(), "ORDERS");
}

TEST_F(AlterRoad, ChangedObjectsGoThroughTheirDropAndRepairSteps) {
  struct TCase {
    const char* Name;
    // Build runs before Snapshot and so ends up in both models; Change runs after it and makes the
    // difference. Both reach their objects through the fixture's members or by name when they are
    // called, since Fresh has replaced the models by then.
    std::function<void()> Build, Change;
    bool Rebuilding;
    std::vector<std::string> Outline;
  };
  const std::vector<TCase> cases = {
      {"changed sequence",
       [&] { AddTop<TVELSequence>("S1"); },
       [&] { model_->FindSequence("S1")->Increment = 2; },
       false,
       {"== Drop sequences", "DROP SEQUENCE \"S1\";", "== Add sequences",
        "CREATE SEQUENCE \"S1\" START WITH 0 INCREMENT BY 2;"}},
      {"changed view",
       [&] { AddTop<TVELView>("V1")->Code = "CREATE VIEW V1 AS SELECT 1 AS X;"; },
       [&] { model_->FindByClassAndName<TVELView>("V1")->Code = "CREATE VIEW V1 AS SELECT 2 AS X;"; },
       false,
       {"== Drop views", "DROP VIEW \"V1\";", "== Repair/add views", "CREATE VIEW V1 AS SELECT 2 AS X;"}},
      // The trigger's code stays; the rebuild alone takes it down. That the
      // driver already sees the inserted column when the trigger step asks
      // is the point: the marks come before that step.
      {"trigger of a rebuilt table",
       [&] { AddTrigger(newOrders_, "TR_ORDERS", "CREATE TRIGGER TR_ORDERS BEFORE INSERT ON ORDERS;"); },
       [&] {
         // QTY is put between ID and NAME, which this driver answers with a rebuild. The old table
         // has no QTY, so the copy statement lists only ID and NAME.
         AddColumn(newOrders_, "QTY")->ID = 103;
         newOrders_->Attributes.Move(2, 1);
       },
       true,
       {"== Drop triggers", "DROP TRIGGER \"TR_ORDERS\";", "== Drop and recreate table \"ORDERS\"",
        "CREATE TABLE \"ORDERS_TMP\" LIKE \"ORDERS\";",
        "INSERT INTO \"ORDERS_TMP\" (\"ID\",\"NAME\") SELECT \"ID\",\"NAME\" FROM \"ORDERS\";",
        "DROP TABLE \"ORDERS\";", "ALTER TABLE \"ORDERS_TMP\" RENAME TO \"ORDERS\";",
        "ALTER TABLE \"ORDERS\" ADD PRIMARY KEY (\"ID\");", "== Repair/add triggers",
        "CREATE TRIGGER TR_ORDERS BEFORE INSERT ON ORDERS;"}},
      {"trigger of a table altered in place",
       [&] { AddTrigger(newOrders_, "TR_ORDERS", "CREATE TRIGGER TR_ORDERS BEFORE INSERT ON ORDERS;"); },
       [&] {
         // The same change as in the case before, but with the plain generator, which adds and
         // moves the column in place. The table is never dropped, so its trigger must not appear
         // in the outline at all.
         AddColumn(newOrders_, "QTY")->ID = 103;
         newOrders_->Attributes.Move(2, 1);
       },
       false,
       {"== Alter table \"ORDERS\"", "ALTER TABLE \"ORDERS\" ADD \"QTY\" INTEGER;",
        "ALTER TABLE \"ORDERS\" MOVE \"QTY\";"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    c.Build();
    Snapshot();
    c.Change();
    // The two branches give different pointer types, so the rebuilding one is converted to the
    // base type to let the conditional compile.
    std::unique_ptr<TDBRestructure> gen =
        c.Rebuilding ? std::unique_ptr<TDBRestructure>(Generator<TRebuildingMovedColumns>(true)) : Generator(true);
    EXPECT_TRUE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    EXPECT_EQ(Outline(gen->Script), c.Outline);
  }
}

// The old domain loses its default and check before the type changes, and
// the new one gets them back after; a new name needs a target that can rename.
TEST_F(AlterRoad, ChangedDomainIsAlteredStepByStep) {
  // Kept as a variable because one case passes an empty template in its place, standing for a
  // target that cannot rename.
  const std::string rename = "ALTER DOMAIN %olddomainname% RENAME TO %domainname%%terminator%";
  struct TCase {
    const char* Name;
    std::string OldDefault, OldCheck, NewName, NewType, NewDefault, NewCheck, RenameTemplate;
    std::vector<std::string> Statements;
  };
  const std::vector<TCase> cases = {
      {"everything changed",
       "0", "VALUE > 0", "D1", "DATE", "1", "VALUE > 1", rename,
       {"ALTER DOMAIN \"D1\" DROP DEFAULT;", "ALTER DOMAIN \"D1\" DROP CHECK;", "ALTER DOMAIN \"D1\" TYPE DATE;",
        "ALTER DOMAIN \"D1\" ADD CHECK (VALUE > 1);", "ALTER DOMAIN \"D1\" SET DEFAULT '1';"}},
      {"renamed as well",
       "0", "VALUE > 0", "D2", "DATE", "1", "VALUE > 1", rename,
       {"ALTER DOMAIN \"D1\" DROP DEFAULT;", "ALTER DOMAIN \"D1\" DROP CHECK;", "ALTER DOMAIN \"D1\" RENAME TO \"D2\";",
        "ALTER DOMAIN \"D2\" TYPE DATE;", "ALTER DOMAIN \"D2\" ADD CHECK (VALUE > 1);",
        "ALTER DOMAIN \"D2\" SET DEFAULT '1';"}},
      {"only the type", "", "", "D1", "DATE", "", "", rename, {"ALTER DOMAIN \"D1\" TYPE DATE;"}},
      {"default and check taken away",
       "0", "VALUE > 0", "D1", "INTEGER", "", "", rename,
       {"ALTER DOMAIN \"D1\" DROP DEFAULT;", "ALTER DOMAIN \"D1\" DROP CHECK;"}},
      {"renamed where the target cannot rename", "", "", "D2", "INTEGER", "", "", "", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    Target().SQLModifyDomainDropDefault = "ALTER DOMAIN %domainname% DROP DEFAULT%terminator%";
    Target().SQLModifyDomainDropCheck = "ALTER DOMAIN %domainname% DROP CHECK%terminator%";
    Target().SQLModifyDomainDataType = "ALTER DOMAIN %domainname% TYPE %datatype%%terminator%";
    Target().SQLModifyDomainAddCheck = "ALTER DOMAIN %domainname% ADD CHECK (%checkconstraint%)%terminator%";
    Target().SQLModifyDomainSetDefault = "ALTER DOMAIN %domainname% SET DEFAULT %defaultvalue%%terminator%";
    // With the empty template a new name alone gives the step title and no statement under it.
    // With the rename template, the drops before the rename still say D1 and the statements after
    // it say D2.
    Target().SQLRenameDomain = c.RenameTemplate;
    auto* domain = AddTop<TVELDomain>("D1");
    domain->DataType->SetPropertyValue("DataType", "INTEGER");
    // An empty default or check means that the domain has none. The case with both empty on each
    // side therefore expects only the type statement, and the one that empties them afterwards
    // expects only the two drops.
    domain->SetDefaultValue(c.OldDefault);
    domain->SetCheckConstraint(c.OldCheck);
    Snapshot();
    domain->Name = c.NewName;
    domain->DataType->SetPropertyValue("DataType", c.NewType);
    domain->SetDefaultValue(c.NewDefault);
    domain->SetCheckConstraint(c.NewCheck);
    auto gen = Generator(true);
    EXPECT_TRUE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    // The title carries the old name in every case, also where the domain becomes D2.
    std::vector<std::string> expected{"== Alter domain \"D1\""};
    expected.insert(expected.end(), c.Statements.begin(), c.Statements.end());
    EXPECT_EQ(Outline(gen->Script), expected);
  }
}

// With the comment inside the create statement a changed comment changes the
// table; the alter must still write the comment, not count it as written.
TEST_F(AlterRoad, TableCommentInTheCreateStatementIsStillAltered) {
  struct TCase {
    const char* Name;
    std::string Old, New, Statement;
  };
  const std::vector<TCase> cases = {
      {"changed", "old text", "new text", "ALTER TABLE \"ORDERS\" COMMENT 'new text';"},
      {"added", "", "new text", "COMMENT ON TABLE \"ORDERS\" IS 'new text';"},
      {"taken away", "old text", "", "COMMENT ON TABLE \"ORDERS\" IS NULL;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    SetEverywhere(&TVELDatabaseSettings::SQLCreateTable,
                  "CREATE TABLE %tablename% (%tablecolumns%) COMMENT %tablecomment%%terminator%");
    // Which template is used depends on both comments. Text replaced by other text takes this one,
    // text replaced by nothing takes the drop template below, and a first comment takes the plain
    // COMMENT ON TABLE statement, whose template this test does not set.
    Target().SQLModifyTableComment = "ALTER TABLE %tablename% COMMENT %tablecomment%%terminator%";
    Target().SQLDropTableComment = "COMMENT ON TABLE %tablename% IS NULL%terminator%";
    newOrders_->Comment = c.Old;
    Snapshot();
    newOrders_->Comment = c.New;
    auto gen = Generator(false);
    EXPECT_TRUE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    EXPECT_EQ(Statements(gen->Script), std::vector<std::string>{c.Statement});
  }
}

TEST_F(AlterRoad, SwappedColumnsAreMovedAndMovedOrRebuiltAsTheDriverDecides) {
  struct TCase {
    const char* Name;
    bool Rebuilding;
    std::vector<std::string> Statements;
  };
  const std::vector<TCase> cases = {
      {"moved in place", false, {"ALTER TABLE \"ORDERS\" MOVE \"NAME\";", "ALTER TABLE \"ORDERS\" MOVE \"ID\";"}},
      {"rebuilt",
       true,
       {"CREATE TABLE \"ORDERS_TMP\" LIKE \"ORDERS\";",
        "INSERT INTO \"ORDERS_TMP\" (\"NAME\",\"ID\") SELECT \"NAME\",\"ID\" FROM \"ORDERS\";",
        "DROP TABLE \"ORDERS\";", "ALTER TABLE \"ORDERS_TMP\" RENAME TO \"ORDERS\";",
        "ALTER TABLE \"ORDERS\" ADD PRIMARY KEY (\"ID\");"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    Snapshot();
    // ID, NAME becomes NAME, ID. Neither column is new, so both count as moved, and the MOVE
    // statements follow the new order, NAME before ID. In a rebuild the copy names its columns on
    // both sides, which keeps each value in its own column despite the swap.
    newOrders_->Attributes.Move(1, 0);
    std::unique_ptr<TDBRestructure> gen =
        c.Rebuilding ? std::unique_ptr<TDBRestructure>(Generator<TRebuildingMovedColumns>(false)) : Generator(false);
    EXPECT_TRUE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    // The marks are left on the new model's columns after the run, whichever way the driver took.
    EXPECT_TRUE(newOrders_->GetAttribute(0)->Moved);
    EXPECT_TRUE(newOrders_->GetAttribute(1)->Moved);
    EXPECT_EQ(Statements(gen->Script), c.Statements);
  }
}

TEST_F(AlterRoad, FailedDataTypeChangeIsAnErrorAndTheRoadGoesOn) {
  Snapshot();
  TVELAttribute* name = newOrders_->GetAttribute(1);
  name->DataType->SetPropertyValue("DataType", "DATE");
  name->SetDefaultValue("0");
  auto gen = Generator<TRefusingTypeChange>(false);
  // One failed step makes the whole result false, although the steps after it are still carried
  // out.
  EXPECT_FALSE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_TRUE(Logged("Problem modifying data type for column \"NAME\". \r\ntype change refused"));
  // The refused change raised before it wrote anything, so the type statement is absent while the
  // default, which comes later, is there.
  EXPECT_EQ(Statements(gen->Script), std::vector<std::string>{"ALTER TABLE \"ORDERS\" ALTER \"NAME\" SET DEFAULT '0';"});
}

// ORDERS changes with its trigger's code and the keys on both its sides;
// only the sequence is chosen in the list. Without a list all of it is made.
TEST_F(AlterRoad, UnselectedTableKeepsItsTriggersAndForeignKeys) {
  AddTop<TVELSequence>("S1");
  TVELEntity* customers = AddTable("CUSTOMERS");
  TVELAttribute* customerID = AddColumn(customers, "ID", true);
  TVELAttribute* orderCustomer = AddColumn(newOrders_, "CUST_ID");
  // ORDERS is the child in this relationship and the parent in FK_LINES below, so the test covers
  // a key on either side of the table.
  NamedByTemplate(AddRelationship(customers, newOrders_, customerID, orderCustomer, "FK_ORDERS"));
  TVELEntity* lines = AddTable("ORDER_LINES");
  TVELAttribute* lineOrder = AddColumn(lines, "ORDER_ID");
  NamedByTemplate(AddRelationship(newOrders_, lines, newOrders_->GetAttribute(0), lineOrder, "FK_LINES"));
  TVELTrigger* trigger = AddTrigger(newOrders_, "TR_ORDERS", "CREATE TRIGGER TR_ORDERS AS 1;");
  Snapshot();
  model_->FindSequence("S1")->Increment = 2;
  AddColumn(newOrders_, "QTY");
  trigger->Code = "CREATE TRIGGER TR_ORDERS AS 2;";

  const std::vector<std::string> sequence{"== Drop sequences", "DROP SEQUENCE \"S1\";", "== Add sequences",
                                          "CREATE SEQUENCE \"S1\" START WITH 0 INCREMENT BY 2;"};
  TVELDifferences differences;
  // Adds a changed record for the object, tied to it by identifier. Only the selected flag tells
  // the two records apart, so whatever is missing from the chosen script is missing because of
  // that flag.
  auto choose = [&](TVELNamedObject* object, bool selected) {
    auto* record = differences.Add(std::make_unique<TVELDifference>(nullptr));
    record->ObjectID = object->ID;
    record->Status = TVELDifferenceStatus::Changed;
    record->Selected = selected;
  };
  choose(newOrders_, false);
  choose(model_->FindSequence("S1"), true);
  auto chosen = Generator(true);
  EXPECT_TRUE(chosen->GenerateAlterScript(model_.get(), old_.get(), &differences, true));
  // The trigger has no record of its own, and its code did change. It must still stay out, because
  // the table it belongs to is not selected.
  EXPECT_EQ(Outline(chosen->Script), sequence);

  // A new column leaves the keys into and out of its table alone.
  auto all = Generator(true);
  EXPECT_TRUE(all->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
  // Nothing is left out without a list. The trigger goes down before the table changes and comes
  // back last, and the sequence's four entries stand between its drop and the table's step.
  EXPECT_EQ(Outline(all->Script),
            (std::vector<std::string>{
                "== Drop triggers", "DROP TRIGGER \"TR_ORDERS\";", sequence[0], sequence[1], sequence[2], sequence[3],
                "== Alter table \"ORDERS\"", "ALTER TABLE \"ORDERS\" ADD \"QTY\" INTEGER;",
                "== Repair/add triggers", "CREATE TRIGGER TR_ORDERS AS 2;"}));
}


// A code object or sequence that the road drops and creates again loses its
// comment in the database with it, however equal the two models' comments are.
TEST_F(AlterRoad, RecreatedObjectsGetTheirKeptCommentsBack) {
  Target().SQLAddViewComment = "COMMENT ON VIEW %viewname% IS %viewcomment%%terminator%";
  Target().SQLAddSequenceComment = "COMMENT ON SEQUENCE %seqname% IS %seqcomment%%terminator%";
  struct TCase {
    const char* Name;
    std::function<TVELDatabaseObject*()> Build;
    // Each Change casts down without a check, which holds because it is only handed the object
    // that the Build of the same case returned.
    std::function<void(TVELDatabaseObject*)> Change;
    std::vector<std::string> Statements;
  };
  const std::vector<TCase> cases = {
      {"view",
       [&] {
         auto* view = AddTop<TVELView>("V1");
         view->Code = "CREATE VIEW V1 AS SELECT 1 AS X;";
         return view;
       },
       [](TVELDatabaseObject* view) { static_cast<TVELView*>(view)->Code = "CREATE VIEW V1 AS SELECT 2 AS X;"; },
       {"DROP VIEW \"V1\";", "CREATE VIEW V1 AS SELECT 2 AS X;", "COMMENT ON VIEW \"V1\" IS 'kept';"}},
      {"sequence", [&] { return AddTop<TVELSequence>("S1"); },
       [](TVELDatabaseObject* sequence) { static_cast<TVELSequence*>(sequence)->Increment = 2; },
       {"DROP SEQUENCE \"S1\";", "CREATE SEQUENCE \"S1\" START WITH 0 INCREMENT BY 2;",
        "COMMENT ON SEQUENCE \"S1\" IS 'kept';"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    TVELDatabaseObject* object = c.Build();
    // Set before the copy, so both models say 'kept' and the comment itself is no difference. Only
    // the drop and create caused by Change can bring the COMMENT statement about.
    object->Comment = "kept";
    Snapshot();
    c.Change(object);
    auto gen = Generator(false);
    EXPECT_TRUE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    EXPECT_EQ(Statements(gen->Script), c.Statements);
  }
}

// Live, on a server that commits each statement, the first statement the
// database refuses ends the run: nothing after it is sent, and the log
// lists what ran, what failed and what was not run. The road connects first
// and disconnects at its end, also when the first error ends it.
TEST_F(AlterRoad, LiveRefusedStatementStopsTheRunAndListsWhatDidNotRun) {
  Target().SQLModifyColumn = "ALTER TABLE %tablename% MODIFY %columnname% %datatype%%terminator%";
  const std::string whole = "ALTER TABLE \"ORDERS\" MODIFY \"NAME\" DATE;";
  // The refusal is tied to the full statement text, so the expected text and the template above
  // must agree to the letter.
  connection_->FailOn(whole, "cannot modify");
  Snapshot();
  TVELAttribute* name = newOrders_->GetAttribute(1);
  name->SetNotNull(true);
  name->DataType->SetPropertyValue("DataType", "DATE");
  name->SetDefaultValue("0");

  auto gen = Generator(false);
  // The final false makes this a live run, where statements go to the connection and are not just
  // collected in the script.
  EXPECT_FALSE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, false));
  EXPECT_EQ(connection_->ReceivedTexts(), TStringList{whole});
  EXPECT_TRUE(Logged("cannot modify\r\n" + whole));
  // Four statements were planned: the combined MODIFY, then nullability, type and default. The
  // first is refused, which leaves 0 that ran, 1 that failed and 3 that were not run.
  EXPECT_TRUE(Logged("The alteration stopped at its first failing statement. " + Target().dbmsname +
                     " commits each statement, so the database is changed in part: 0 statement(s) ran and stay, 3 "
                     "were not run.\r\nRan: none\r\nFailed:\r\n" + whole +
                     "\r\nNot run:\r\nALTER TABLE \"ORDERS\" ALTER \"NAME\" SET NOT NULL;"
                     "\r\nALTER TABLE \"ORDERS\" ALTER \"NAME\" TYPE DATE;"
                     "\r\nALTER TABLE \"ORDERS\" ALTER \"NAME\" SET DEFAULT '0';"));
  // One error is the database's refusal together with its statement, the other the summary of the
  // stopped run.
  EXPECT_EQ(ErrorLines(), 2);
  EXPECT_EQ(connection_->Events, (std::vector<std::string>{"connect", "disconnect"}));

  // Events and received texts add up over runs, so they are emptied before the second one. The
  // refusal set above still applies to it.
  connection_->Events.clear();
  connection_->Received.clear();
  auto strict = Generator(false);
  // With this off the refusal comes out as an EVELError and not as a false result. The connection
  // must be closed on that way out too, which the events below show.
  strict->ContinueOnError = false;
  EXPECT_THROW(strict->GenerateAlterScript(model_.get(), old_.get(), nullptr, false), EVELError);
  EXPECT_EQ(connection_->ReceivedTexts(), TStringList{whole});
  EXPECT_EQ(connection_->Events, (std::vector<std::string>{"connect", "disconnect"}));
}

// Every relationship's key carries the same identifier inside its own
// relationship: an unchanged table with two keys must compare each key with
// its own counterpart, so only the key that changed is dropped and added.
TEST_F(AlterRoad, OnlyTheChangedKeyOfAnUnchangedTableIsDroppedAndAdded) {
  // Both keys take a turn as the changed one. With a single turn, a comparison that always took
  // the first key's counterpart could still pass.
  for (const char* changed : {"CUSTOMERS", "SHOPS"}) {
    SCOPED_TRACE(changed);
    Fresh();
    TVELAttribute* customerID = AddColumn(AddTable("CUSTOMERS"), "ID", true);
    TVELAttribute* shopID = AddColumn(AddTable("SHOPS"), "ID", true);
    TVELAttribute* orderCustomer = AddColumn(newOrders_, "CUST_ID");
    TVELAttribute* orderShop = AddColumn(newOrders_, "SHOP_ID");
    TVELRelationship* keys[] = {
        AddRelationship(model_->FindEntity("CUSTOMERS"), newOrders_, customerID, orderCustomer, "FK_CUSTOMERS"),
        AddRelationship(model_->FindEntity("SHOPS"), newOrders_, shopID, orderShop, "FK_SHOPS")};
    for (TVELRelationship* key : keys) NamedByTemplate(key);
    Snapshot();
    // The array has the CUSTOMERS key at 0 and the SHOPS key at 1. In the SHOPS turn the expected
    // statements therefore name FK_SHOPS and SHOP_ID, and nothing may mention FK_CUSTOMERS.
    TVELRelationship* key = keys[std::string(changed) == "CUSTOMERS" ? 0 : 1];
    // Changed after the copy, so the old model keeps the earlier rule and the new statement ends
    // in ON DELETE CASCADE.
    key->DeleteRule = TVELReferentialAction::Cascade;
    const std::string column = key == keys[0] ? "CUST_ID" : "SHOP_ID";
    auto gen = Generator(false);
    EXPECT_TRUE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    EXPECT_EQ(Statements(gen->Script),
              (std::vector<std::string>{"ALTER TABLE \"ORDERS\" DROP CONSTRAINT \"FK_" + std::string(changed) + "\";",
                                        "ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"FK_" + std::string(changed) +
                                            "\" FOREIGN KEY (\"" + column + "\") REFERENCES \"" + changed +
                                            "\" (\"ID\") ON DELETE CASCADE;"}));
  }
}

// The server keeps a key through a rename of its parent, of its own table
// or of its column: only a change of what the key means drops and adds it.
TEST_F(AlterRoad, KeysStayThroughRenamesAndGoOnlyWhenTheirMeaningChanges) {
  struct TCase {
    const char* What;
    // A case gets the parent table, the key's column and the key by reference, all from the new
    // model; the child table it reaches through the fixture.
    std::function<void(TVELEntity& customers, TVELAttribute& column, TVELRelationship& key)> Change;
    bool KeyRemade;
  };
  const TCase cases[] = {
      {"parent renamed", [](TVELEntity& customers, TVELAttribute&, TVELRelationship&) { customers.Name = "CLIENTS"; },
       false},
      {"child renamed", [this](TVELEntity&, TVELAttribute&, TVELRelationship&) { newOrders_->Name = "PURCHASES"; },
       false},
      {"key column renamed", [](TVELEntity&, TVELAttribute& column, TVELRelationship&) { column.Name = "CLIENT_ID"; },
       false},
      {"rule changed",
       [](TVELEntity&, TVELAttribute&, TVELRelationship& key) { key.DeleteRule = TVELReferentialAction::Cascade; },
       true},
      {"key renamed",
       [](TVELEntity&, TVELAttribute&, TVELRelationship& key) { key.FKConstraint->NameTemplate = "FK_OTHER"; }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Fresh();
    TVELEntity* customers = AddTable("CUSTOMERS");
    TVELAttribute* customerID = AddColumn(customers, "ID", true);
    TVELAttribute* orderCustomer = AddColumn(newOrders_, "CUST_ID");
    TVELRelationship* key = AddRelationship(customers, newOrders_, customerID, orderCustomer, "FK_CUSTOMERS");
    NamedByTemplate(key);
    Snapshot();
    c.Change(*customers, *orderCustomer, *key);
    auto gen = Generator(false);
    ASSERT_TRUE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    const std::vector<std::string> statements = Statements(gen->Script);
    // The renames write statements of their own, which this test does not pin down, so only drops
    // and adds of keys are counted. Each comparison adds 0 or 1. Drops are sought by the old name
    // and adds by FOREIGN KEY, because the renamed key is dropped as FK_CUSTOMERS but added as
    // FK_OTHER.
    int drops = 0, adds = 0;
    for (const std::string& statement : statements) {
      drops += statement.find("DROP CONSTRAINT \"FK_CUSTOMERS\"") != std::string::npos;
      adds += statement.find("FOREIGN KEY") != std::string::npos;
    }
    EXPECT_EQ(drops, c.KeyRemade ? 1 : 0) << JoinLines(statements, false);
    EXPECT_EQ(adds, c.KeyRemade ? 1 : 0) << JoinLines(statements, false);
    // Zero drops and adds would also come from a change that went unnoticed, so the script must
    // contain something in each case.
    EXPECT_FALSE(statements.empty());
  }
}

TEST_F(AlterRoad, WithoutEitherModelTheRoadRefusesToStart) {
  // A null model on either side raises the same message, and the empty script afterwards shows
  // that nothing was written before the check.
  EXPECT_EQ(ErrorOf([&] { gen_->GenerateAlterScript(nullptr, old_.get(), nullptr, true); }),
            "No data model to generate.");
  EXPECT_EQ(ErrorOf([&] { gen_->GenerateAlterScript(model_.get(), nullptr, nullptr, true); }),
            "No data model to generate.");
  EXPECT_TRUE(gen_->Script.empty());
}

// An index or check goes down before the columns change and comes back after
// them when it is still in the new model.
TEST_F(AlterRoad, IndexesAndChecksAreDroppedAndAddedAroundTheColumns) {
  Target().SQLDropIndex = "DROP INDEX %indexname%%terminator%";
  Target().SQLDropCheckConstraint = "ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%%terminator%";
  Target().SQLDropColumn = "ALTER TABLE %tablename% DROP %columnname%%terminator%";
  const std::string dropIndex = "DROP INDEX \"IX_NAME\";";
  const std::string createIndex = "CREATE INDEX \"IX_NAME\" ON \"ORDERS\" (\"NAME\");";
  const std::string dropCheck = "ALTER TABLE \"ORDERS\" DROP CONSTRAINT \"CK_ID\";";
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    std::vector<std::string> Statements;
  };
  const std::vector<TCase> cases = {
      {"index on another column",
       [&] {
         // The index is already on NAME, so ID becomes its second column and the new statement
         // lists both in that order.
         newOrders_->GetIndex(0)->AddColumn(newOrders_->GetAttribute(0), "");
       },
       {dropIndex, "CREATE INDEX \"IX_NAME\" ON \"ORDERS\" (\"NAME\",\"ID\");"}},
      {"indexed column dropped",
       [&] {
         // The index leaves the new model ahead of the column it uses. Being gone from there it is
         // dropped but not created again, unlike in the case where the column only changes its
         // type.
         newOrders_->Indexes.DeleteObject(newOrders_->GetIndex(0));
         newOrders_->Attributes.DeleteObject(newOrders_->GetAttribute(1));
       },
       {dropIndex, "ALTER TABLE \"ORDERS\" DROP \"NAME\";"}},
      {"indexed column retyped",
       [&] { newOrders_->GetAttribute(1)->DataType->SetPropertyValue("DataType", "DATE"); },
       {dropIndex, "ALTER TABLE \"ORDERS\" ALTER \"NAME\" TYPE DATE;", createIndex}},
      {"check changed",
       [&] { newOrders_->GetTableConstraint(0)->Value = "ID > 1"; },
       {dropCheck, "ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"CK_ID\" CHECK (ID > 1);"}},
      {"check added",
       [&] { AddCheck(newOrders_, "CK_NAME", "NAME <> 0"); },
       {"ALTER TABLE \"ORDERS\" ADD CONSTRAINT \"CK_NAME\" CHECK (NAME <> 0);"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    // The index and the check go into both models, while a case changes at most one of them. The
    // exact statement lists thus also show that the one left alone is neither dropped nor added.
    NamedByTemplate(AddIndex(newOrders_, "IX_NAME", newOrders_->GetAttribute(1)));
    NamedByTemplate(AddCheck(newOrders_, "CK_ID", "ID > 0"));
    Snapshot();
    c.Change();
    auto gen = Generator(false);
    EXPECT_TRUE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    EXPECT_EQ(Statements(gen->Script), c.Statements);
  }
}

// An index and a key named through their plain names, as a copy of the
// model names them: nothing to alter. Objects the alter road would have to
// write without a name are Errors, and the road ends false.
TEST_F(AlterRoad, PlainNamesSurviveTheCopyAndNamelessObjectsAreErrors) {
  Target().SQLDropIndex = "DROP INDEX %indexname%%terminator%";
  Target().SQLDropCheckConstraint = "ALTER TABLE %tablename% DROP CONSTRAINT %constraintname%%terminator%";
  // Unlike in the test before, neither object gets a name template here, so the copy has to carry
  // the plain name itself. If it did not, old and new would differ and the run below would not be
  // empty.
  AddIndex(newOrders_, "IX_NAME", newOrders_->GetAttribute(1));
  AddCheck(newOrders_, "CK_ID", "ID > 0");
  Snapshot();
  EXPECT_EQ(old_->FindEntity("ORDERS")->GetIndex(0)->GetName(), "IX_NAME");
  EXPECT_EQ(old_->FindEntity("ORDERS")->GetTableConstraint(0)->GetName(), "CK_ID");
  EXPECT_EQ(Run(), std::vector<std::string>{});

  struct TCase {
    const char* Name;
    std::function<void()> Change;
    std::string Error;
  };
  const std::vector<TCase> cases = {
      {"new index without a name",
       [&] { AddIndex(newOrders_, "", newOrders_->GetAttribute(0))->ID = 7; },
       "Index with identifier 7 of table \"ORDERS\" has no name; no statement is written for it."},
      {"column renamed to nothing",
       [&] { newOrders_->GetAttribute(1)->Name = ""; },
       "Column with identifier 102 of table \"ORDERS\" has no name; no statement is written for table "
       "\"ORDERS\"."},
      {"table renamed to nothing",
       [&] { newOrders_->Name = ""; },
       "Table with identifier 100 has no name; no statement is written for it."},
  };
  // The index on NAME is there in each case, so that the road has a properly named object beside
  // the nameless one.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    AddIndex(newOrders_, "IX_NAME", newOrders_->GetAttribute(1));
    Snapshot();
    c.Change();
    auto gen = Generator(false);
    EXPECT_FALSE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
    EXPECT_TRUE(Logged(c.Error)) << JoinLines(LogTexts(), false);
    // A name that is lacking can show up as an empty pair of quotes or as two blanks in a row
    // where it should stand. These searches make sure that no statement with such a gap is written
    // beside the logged error.
    for (const std::string& statement : Statements(gen->Script)) {
      EXPECT_EQ(statement.find("\"\""), std::string::npos) << statement;
      EXPECT_EQ(statement.find(" ON  "), std::string::npos) << statement;
      EXPECT_EQ(statement.find("INDEX  ON"), std::string::npos) << statement;
    }
  }
}

// The rebuild names the tables after its copy while it runs; a step that
// raises still gives both their names back, and the road ends false.
TEST_F(AlterRoad, RaisingRebuildGivesTheNamesBackAndIsAnError) {
  Snapshot();
  // Swapping the two columns is what makes this driver rebuild the table, and the rebuild is the
  // only way to reach the rename that raises.
  newOrders_->Attributes.Move(1, 0);
  auto gen = Generator<TRefusingRename>(false);
  EXPECT_FALSE(gen->GenerateAlterScript(model_.get(), old_.get(), nullptr, true));
  EXPECT_TRUE(Logged("Problem recreating table \"ORDERS\". \r\nrename refused"));
  EXPECT_EQ(ErrorLines(), 1);
  // The refused rename must not leave ORDERS_TMP behind in either model, since the caller goes on
  // using both after a failed run.
  EXPECT_EQ(newOrders_->GetName(), "ORDERS");
  EXPECT_EQ(oldOrders_->GetName(), "ORDERS");
  // The schema was empty from the start and is checked along with the name, so that a rebuild
  // which ends early leaves neither changed on the old table.
  EXPECT_EQ(oldOrders_->Schema, "");
}
