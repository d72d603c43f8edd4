// The entity's check, the collections of its constraints, its clipboard
// statements, the order of its attributes and the indexes on its keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class EntityCheck : public ::testing::Test {
protected:
  void SetUp() override {
    AppContext().Relationships = TVELRelationshipSettings{};
    Use("full");
  }
  void TearDown() override { AppContext().Relationships = TVELRelationshipSettings{}; }

  void Use(const std::string& target) {
    // A type the target has, so that attribute checks stay quiet.
    type_ = target == "poor" ? "NUMBER" : "INTEGER";
    model_ = NewModel(target);
    entity_ = AddEntity("ORDERS");
  }
  TVELEntity* AddEntity(const std::string& name) { return AddNamedEntity(*model_, name); }
  TVELAttribute* Attr(TVELEntity* entity, const std::string& name) {
    TVELAttribute* a = entity->AddChild<TVELAttribute>(false);
    a->Name = name;
    a->DataType->SetPropertyValue("DataType", type_);
    return a;
  }
  TVELAttribute* Attr(const std::string& name) { return Attr(entity_, name); }
  TVELConstraint* Table(TVELConstraintKind kind, const std::string& name, std::vector<TVELAttribute*> attributes = {}) {
    TVELConstraint* c = entity_->AddConstraint(kind, TVELConstraintLevel::TableConstraint);
    c->NameTemplate = name;
    for (TVELAttribute* a : attributes) c->AttributeIDs.AddAttribute(*a);
    return c;
  }
  TVELRelationship* Relate(TVELEntity* parent, TVELEntity* child, TVELRelationshipType type) {
    return AddRelationshipBetween(*model_, parent, child, type);
  }
  std::vector<std::string> RunCheck() {
    collector_.messages.clear();
    EXPECT_TRUE(entity_->Check(false, collector_.Event()));
    return collector_.Texts();
  }
  static std::vector<std::string> Names(const std::vector<TVELConstraint*>& constraints) {
    std::vector<std::string> names;
    for (const TVELConstraint* c : constraints) names.push_back(c->GetName());
    return names;
  }
  static std::vector<std::string> AttributeNames(const TVELEntity* entity) {
    std::vector<std::string> names;
    for (const TVELNamedObject* o : entity->Attributes) names.push_back(o->GetName());
    return names;
  }
  int Count(const std::string& text) const {
    const std::vector<std::string> texts = collector_.Texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  TVELMessageKind KindOf(const std::string& text) const {
    for (const TCollectedMessage& m : collector_.messages)
      if (m.text == text) return m.kind;
    ADD_FAILURE() << "no message " << text;
    return TVELMessageKind::Info;
  }

  std::string type_;
  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* entity_ = nullptr;
  TMessageCollector collector_;
};

}  // namespace

// ---------------------------------------------------------------- check

TEST_F(EntityCheck, EmptyEntityWarnsOfKeyThenAttributes) {
  EXPECT_EQ(RunCheck(), (std::vector<std::string>{"Entity has no primary key.", "Entity has no attributes."}));
  for (const TCollectedMessage& m : collector_.messages) EXPECT_EQ(m.kind, TVELMessageKind::Warning);
  // Warnings never raise.
  EXPECT_EQ(ErrorOf([&] { entity_->Check(false, nullptr); }), "(no error)");
}

TEST_F(EntityCheck, KeyNotOnTop) {
  Use("poor");
  Attr("A");
  Attr("B")->SetPrimaryKey(true);
  RunCheck();
  EXPECT_EQ(KindOf("Entity's primary key attributes not on top."), TVELMessageKind::Error);

  entity_->SortAttributes("P");
  EXPECT_EQ(Count("Entity's primary key attributes not on top."), 1);
  RunCheck();
  EXPECT_EQ(Count("Entity's primary key attributes not on top."), 0);
}

TEST_F(EntityCheck, UniqueOnTheOnlyKeyAttribute) {
  const std::string message =
      "Unique constraint \"UQ_ID\" not allowed because the constraint's attribute is the only attribute in the "
      "primary key. Primary key is already unique.";
  TVELAttribute* id = Attr("ID");
  id->SetPrimaryKey(true);
  Table(TVELConstraintKind::Unique, "UQ_ID", {id});
  RunCheck();
  EXPECT_EQ(KindOf(message), TVELMessageKind::Error);
  EXPECT_EQ(Count(message), 1);

  // With a two-attribute key the constraint is allowed.
  Attr("LINE")->SetPrimaryKey(true);
  RunCheck();
  EXPECT_EQ(Count(message), 0);

  Use("poor");
  TVELAttribute* poorID = Attr("ID");
  poorID->SetPrimaryKey(true);
  Table(TVELConstraintKind::Unique, "UQ_ID", {poorID});
  for (const std::string& text : RunCheck()) EXPECT_EQ(text.find("Unique constraint"), std::string::npos) << text;
}

TEST_F(EntityCheck, OneMessageForSeveralIdentities) {
  TVELAttribute* a = Attr("A");
  TVELAttribute* b = Attr("B");
  a->DataType->AutoNumber = true;
  b->DataType->AutoNumber = true;
  RunCheck();
  EXPECT_EQ(Count("Entity has more than one identity attribute."), 1);
  EXPECT_EQ(KindOf("Entity has more than one identity attribute."), TVELMessageKind::Error);
  // It follows the checks of both attributes.
  const auto& m = collector_.messages;
  const auto identity = std::find_if(m.begin(), m.end(), [](const TCollectedMessage& x) {
    return x.text == "Entity has more than one identity attribute.";
  });
  EXPECT_TRUE(std::any_of(m.begin(), identity, [&](const TCollectedMessage& x) { return x.object == b; }));
  EXPECT_FALSE(
      std::any_of(identity, m.end(), [&](const TCollectedMessage& x) { return x.object == a || x.object == b; }));

  b->DataType->AutoNumber = false;
  RunCheck();
  EXPECT_EQ(Count("Entity has more than one identity attribute."), 0);
}

TEST_F(EntityCheck, TriggersOnATargetWithoutThem) {
  const std::string message = "Target DBMS does not support triggers. Trigger will be removed.";
  Use("poor");
  for (int i = 0; i < 3; ++i) entity_->AddChild<TVELTrigger>(true);
  RunCheck();
  EXPECT_EQ(Count(message), 3);
  EXPECT_EQ(KindOf(message), TVELMessageKind::Error);
  EXPECT_EQ(entity_->Triggers.Count(), 0);

  // Without a callback the report raises before the trigger goes.
  entity_->AddChild<TVELTrigger>(true);
  EXPECT_EQ(ErrorOf([&] { entity_->Check(false, nullptr); }), message);
  EXPECT_EQ(entity_->Triggers.Count(), 1);

  // A target with triggers checks and keeps them.
  Use("full");
  entity_->AddChild<TVELTrigger>(true);
  RunCheck();
  EXPECT_EQ(Count(message), 0);
  EXPECT_EQ(entity_->Triggers.Count(), 1);
}

TEST_F(EntityCheck, TableTextsTheTargetCannotHold) {
  Use("poor");
  Attr("ID")->SetPrimaryKey(true);
  entity_->TableOptions = "ENGINE=X";
  entity_->BeginTableScript = "-- before";
  entity_->EndTableScript = "-- after";
  EXPECT_EQ(RunCheck(), (std::vector<std::string>{
                            "Table options are not supported by the target DBMS. Table options made empty.",
                            "Pre table scripts are not supported by the target DBMS. Pre table scripts made empty.",
                            "Post table scripts are not supported by the target DBMS. Post table scripts made empty.",
                        }));
  EXPECT_EQ(entity_->TableOptions, "");
  EXPECT_EQ(entity_->BeginTableScript, "");
  EXPECT_EQ(entity_->EndTableScript, "");

  Use("full");
  Attr("ID")->SetPrimaryKey(true);
  entity_->TableOptions = "ENGINE=X";
  entity_->BeginTableScript = "-- before";
  EXPECT_EQ(RunCheck(), std::vector<std::string>{});
  EXPECT_EQ(entity_->TableOptions, "ENGINE=X");
  EXPECT_EQ(entity_->BeginTableScript, "-- before");
}

TEST_F(EntityCheck, WithoutCallbackTheFirstErrorEndsTheCheck) {
  Use("poor");
  Attr("A");
  Attr("B")->SetPrimaryKey(true);
  entity_->TableOptions = "ENGINE=X";
  EXPECT_EQ(ErrorOf([&] { entity_->Check(false, nullptr); }), "Entity's primary key attributes not on top.");
  // Steps after the error did not run.
  EXPECT_EQ(entity_->TableOptions, "ENGINE=X");
}

TEST_F(EntityCheck, NamesOfEntityAttributesAndKey) {
  TVELAttribute* id = Attr("ID");
  id->SetPrimaryKey(true);
  Attr("id");
  entity_->PKConstraint->NameTemplate = "PK_ORDERS";
  Table(TVELConstraintKind::Unique, "pk_orders", {id});
  entity_->Name = "";
  RunCheck();
  EXPECT_EQ(Count("Entity name may not be empty."), 1);
  EXPECT_EQ(Count("Attribute name \"id\" is not unique."), 2);
  EXPECT_EQ(KindOf("Primary Key constraint name \"PK_ORDERS\" is not unique."), TVELMessageKind::Error);
}

// A schema without a name is no name: "sales." would reach the DDL as one.
TEST_F(EntityCheck, AQualifiedNameIsEmptyWhenItsLastPartIs) {
  const struct {
    const char* Schema;
    const char* Name;
    int Empty;
  } cases[] = {{"sales", "", 1}, {"", "", 1}, {"sales", "orders", 0}, {"", "orders", 0}};
  for (const auto& c : cases) {
    entity_->Schema = c.Schema;
    entity_->Name = c.Name;
    RunCheck();
    EXPECT_EQ(Count("Entity name may not be empty."), c.Empty) << c.Schema << "." << c.Name;
  }
}

// ---------------------------------------------------------------- constraint collections

TEST_F(EntityCheck, AllConstraintsInTheirOrder) {
  TVELAttribute* a = Attr("A");
  TVELAttribute* b = Attr("B");
  a->SetPrimaryKey(true);
  a->SetNotNull(true);
  a->NotNullConstraint->NameTemplate = "NN_A";
  a->SetDefaultValue("0");
  a->DefaultConstraint->NameTemplate = "DF_A";
  b->SetCheckConstraint("VALUE > 0");
  b->CheckConstraint->NameTemplate = "CK_B";
  entity_->PKConstraint->NameTemplate = "PK_ORDERS";
  Table(TVELConstraintKind::Unique, "UQ_B", {b});
  TVELConstraint* tableCheck = Table(TVELConstraintKind::Check, "CK_A", {b});
  tableCheck->Value = "A < 10";

  TVELEntity* customer = AddEntity("CUSTOMER");
  Attr(customer, "CID")->SetPrimaryKey(true);
  TVELRelationship* rel = Relate(customer, entity_, TVELRelationshipType::NonIdentifying);
  rel->CreateMissingFKAttributes();
  rel->FKConstraint->NameTemplate = "FK_ORDERS";
  // A relationship without pairs has no constraint to collect.
  Relate(customer, entity_, TVELRelationshipType::NonIdentifying)->FKConstraint->NameTemplate = "FK_NONE";

  const std::vector<TVELConstraint*> all = entity_->GetAllConstraints();
  EXPECT_EQ(Names(all), (std::vector<std::string>{"NN_A", "DF_A", "PK_ORDERS", "CK_A", "CK_B", "UQ_B", "FK_ORDERS"}));
  // The table check's attributes come from its text; the foreign key is bound
  // to the child's foreign-key attribute.
  EXPECT_EQ(tableCheck->AttributeIDs.Items(), (std::vector<std::string>{std::to_string(a->ID)}));
  TVELNamedObject* fk = entity_->Attributes.FindByName("CID");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(rel->FKConstraint->AttributeIDs.Items(), (std::vector<std::string>{std::to_string(fk->ID)}));
  EXPECT_EQ(rel->FKConstraint->AttributeIDs.Entity, entity_);

  // What a caller holds survives the next call, which refills the work lists.
  b->SetNotNull(true);
  const std::vector<TVELConstraint*> again = entity_->GetAllConstraints();
  EXPECT_EQ(all.size(), 7u);
  EXPECT_EQ(again.size(), 8u);
  EXPECT_EQ(entity_->AllConstraints.Count(), 8);
  EXPECT_EQ(Names(entity_->GetFKConstraints()), (std::vector<std::string>{"FK_ORDERS"}));

  TVELObjectRefs collected;
  entity_->CollectConstraints(collected);
  EXPECT_EQ(collected.Count(), 7);
  // An owning TVELConstraintsList does not compile here: it would free the constraints a second time.
}

TEST_F(EntityCheck, OutsideAModelThereAreNoForeignKeys) {
  TVELEntity loose(nullptr);
  EXPECT_TRUE(loose.GetFKConstraints().empty());
  EXPECT_TRUE(loose.GetAllConstraints().empty());
}

// The collection sorts by the case-insensitive name order ("_" after the
// letters), the script order by the exact text order; both take part in the
// order of a table script.
TEST_F(EntityCheck, NameOrdersOfCollectionAndScript) {
  TVELAttribute* a = Attr("A");
  struct Case {
    std::vector<std::string> names;  // in list order
    std::vector<std::string> collected;
    std::vector<std::string> script;
  };
  for (const Case& c : std::vector<Case>{
           {{"IDX_A", "IDXA"}, {"IDXA", "IDX_A"}, {"IDXA", "IDX_A"}},
           {{"IDX_A", "IDXa"}, {"IDXa", "IDX_A"}, {"IDX_A", "IDXa"}},
           {{"idx_a", "IDXA"}, {"IDXA", "idx_a"}, {"IDXA", "idx_a"}},
           {{"b", "A"}, {"A", "b"}, {"A", "b"}},
           {{"B", "a"}, {"a", "B"}, {"B", "a"}},
       }) {
    Use("full");
    a = Attr("A");
    std::vector<TVELConstraint*> made;
    for (const std::string& name : c.names) made.push_back(Table(TVELConstraintKind::Unique, name, {a}));
    EXPECT_EQ(Names(entity_->GetAllConstraints()), c.collected) << c.names[0] << " " << c.names[1];
    std::vector<TVELConstraint*> script = made;
    TVELEntity::SortConstraintsForScript(script);
    EXPECT_EQ(Names(script), c.script) << c.names[0] << " " << c.names[1];
  }
}

TEST_F(EntityCheck, EqualNamesInTheCollection) {
  TVELAttribute* a = Attr("A");
  TVELConstraint* first = Table(TVELConstraintKind::Unique, "SAME", {a});
  TVELConstraint* second = Table(TVELConstraintKind::Unique, "same", {a});
  // Of equal names the later one is taken first.
  EXPECT_EQ(entity_->GetAllConstraints(), (std::vector<TVELConstraint*>{second, first}));
}

TEST_F(EntityCheck, ScriptOrderByKindNameAndValue) {
  TVELAttribute* a = Attr("A");
  a->SetPrimaryKey(true);
  a->SetNotNull(true);
  a->SetDefaultValue("1");
  a->NotNullConstraint->NameTemplate = "A1";
  a->DefaultConstraint->NameTemplate = "A0";
  entity_->PKConstraint->NameTemplate = "Z";
  TVELConstraint* c2 = Table(TVELConstraintKind::Check, "CK", {a});
  c2->Value = "A > 2";
  TVELConstraint* c1 = Table(TVELConstraintKind::Check, "CK", {a});
  c1->Value = "A > 1";
  TVELConstraint* unique = Table(TVELConstraintKind::Unique, "B", {a});
  std::vector<TVELConstraint*> list = entity_->GetAllConstraints();
  TVELEntity::SortConstraintsForScript(list);
  EXPECT_EQ(list, (std::vector<TVELConstraint*>{c1, c2, unique, entity_->PKConstraint.get(),
                                                a->NotNullConstraint.get(), a->DefaultConstraint.get()}));
}

TEST_F(EntityCheck, CheckConstraintColumnsFollowTheirText) {
  TVELAttribute* qty = Attr("QTY");
  TVELAttribute* price = Attr("PRICE");
  TVELConstraint* check = Table(TVELConstraintKind::Check, "CK", {price});
  check->Value = "QTY > 0";
  TVELConstraint* unique = Table(TVELConstraintKind::Unique, "UQ", {price});
  entity_->RefreshCheckConstraintColumns();
  EXPECT_EQ(check->AttributeIDs.Items(), (std::vector<std::string>{std::to_string(qty->ID)}));
  EXPECT_EQ(unique->AttributeIDs.Items(), (std::vector<std::string>{std::to_string(price->ID)}));
}

// ---------------------------------------------------------------- clipboard statements

TEST_F(EntityCheck, StatementTexts) {
  Use("poor");
  entity_->Name = "T";
  Attr("a");
  Attr("b");
  EXPECT_EQ(entity_->GetStatementText(1),
            "INSERT INTO T\r\n(\r\n    a,\r\n    b\r\n)VALUES\r\n(\r\n    :a,\r\n    :b\r\n)");
  EXPECT_EQ(entity_->GetStatementText(0), "SELECT\r\n    a,\r\n    b\r\nFROM T");
  EXPECT_EQ(entity_->GetStatementText(2), "UPDATE T\r\nSET\r\n    a = :a,\r\n    b = :b\r\nWHERE <condition>");
  EXPECT_EQ(entity_->GetStatementText(3), "");

  Use("full");
  entity_->Name = "T";
  Attr("a");
  EXPECT_EQ(entity_->GetColumnListText("    :"), "\r\n    :\"a\"");
  EXPECT_EQ(entity_->GetStatementText(2), "UPDATE \"T\"\r\nSET\r\n    \"a\" = :\"a\"\r\nWHERE <condition>");

  TVELEntity* empty = AddEntity("E");
  EXPECT_EQ(empty->GetColumnListText("x"), "");
  EXPECT_EQ(empty->GetStatementText(2), "UPDATE \"E\"\r\nSET\r\nWHERE <condition>");
}

// ---------------------------------------------------------------- attribute order

TEST_F(EntityCheck, SortAttributesByScore) {
  enum Role { Plain, Key, Required, KeyRequired };
  struct Case {
    std::string code;
    std::vector<std::pair<std::string, Role>> attributes;
    std::vector<std::string> order;
  };
  for (const Case& c : std::vector<Case>{
           {"PR", {{"X", Plain}, {"K", KeyRequired}, {"R", Required}}, {"K", "R", "X"}},
           {"P", {{"R", Required}, {"K", Key}}, {"K", "R"}},
           {"PR", {{"R1", Required}, {"X", Plain}, {"K1", Key}}, {"K1", "R1", "X"}},
           {"PR", {{"R1", Required}, {"X", Plain}, {"Y", Plain}, {"K1", Key}}, {"R1", "K1", "X", "Y"}},
           {"RP", {{"K", Key}, {"R", Required}}, {"R", "K"}},
       }) {
    Use("poor");
    for (const auto& [name, role] : c.attributes) {
      TVELAttribute* a = Attr(name);
      if (role == Key || role == KeyRequired) entity_->AddToPrimaryKey(*a);
      if (role == Required || role == KeyRequired) a->SetNotNull(true);
    }
    int changes = 0;
    entity_->OnChange = [&](TVELNamedObject*) { ++changes; };
    EXPECT_TRUE(entity_->SortAttributes(c.code)) << c.code;
    EXPECT_EQ(AttributeNames(entity_), c.order) << c.code;
    EXPECT_EQ(changes, 1);
  }
  // Scores count positions too, so only some orders are final; this one is,
  // and the entity announces a change all the same.
  int changes = 0;
  entity_->OnChange = [&](TVELNamedObject*) { ++changes; };
  EXPECT_FALSE(entity_->SortAttributes("RP"));
  EXPECT_EQ(AttributeNames(entity_), (std::vector<std::string>{"R", "K"}));
  EXPECT_EQ(changes, 1);
  Use("poor");
  Attr("R")->SetNotNull(true);
  Attr("K")->SetPrimaryKey(true);
  Attr("Y");
  EXPECT_TRUE(entity_->SortAttributes("PR"));
  EXPECT_EQ(AttributeNames(entity_), (std::vector<std::string>{"K", "R", "Y"}));
  EXPECT_FALSE(entity_->SortAttributes("PR"));
  EXPECT_EQ(AttributeNames(entity_), (std::vector<std::string>{"K", "R", "Y"}));
}

// ---------------------------------------------------------------- key indexes

TEST_F(EntityCheck, KeyIndexes) {
  EXPECT_EQ(entity_->CreatePKIndex(), nullptr);
  TVELAttribute* a = Attr("A");
  TVELAttribute* b = Attr("B");
  entity_->AddToPrimaryKey(*b);
  entity_->AddToPrimaryKey(*a);
  TVELIndex* pk = entity_->CreatePKIndex();
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->IndexType, "UNIQUE");
  EXPECT_EQ(pk->GeneratedKind, TVELGeneratedIndexKind::PrimaryKey);
  ASSERT_EQ(pk->Columns.Count(), 2);
  EXPECT_EQ(pk->GetColumn(0)->AttributeID, a->ID);
  EXPECT_EQ(pk->GetColumn(1)->AttributeID, b->ID);

  std::vector<TVELIndex*> found;
  entity_->GetIndexesOfKind(TVELGeneratedIndexKind::PrimaryKey, found);
  EXPECT_EQ(found, std::vector<TVELIndex*>{pk});
  found.clear();
  entity_->GetIndexesOfKind(TVELGeneratedIndexKind::ForeignKey, found);
  EXPECT_TRUE(found.empty());
  TVELAttribute* c = Attr("C");
  entity_->GetIndexesUsingAttribute(*b, found);
  EXPECT_EQ(found, std::vector<TVELIndex*>{pk});
  found.clear();
  entity_->GetIndexesUsingAttribute(*c, found);
  EXPECT_TRUE(found.empty());
}

TEST_F(EntityCheck, ForeignKeyIndexes) {
  TVELEntity* customer = AddEntity("CUSTOMER");
  Attr(customer, "CID")->SetPrimaryKey(true);

  // Identifying: the foreign key is the child's whole key, which has its own index.
  TVELRelationship* identifying = Relate(customer, entity_, TVELRelationshipType::Identifying);
  identifying->CreateMissingFKAttributes();
  entity_->GetFKConstraints();
  EXPECT_EQ(entity_->CreateFKIndex(*identifying->FKConstraint), nullptr);
  // Not even before the constraint was collected.
  identifying->FKConstraint->AttributeIDs.Clear();
  EXPECT_EQ(entity_->CreateFKIndex(*identifying->FKConstraint), nullptr);

  TVELEntity* lines = AddEntity("LINES");
  Attr(lines, "LID")->SetPrimaryKey(true);
  TVELRelationship* plain = Relate(entity_, lines, TVELRelationshipType::NonIdentifying);
  EXPECT_EQ(lines->CreateFKIndex(*plain->FKConstraint), nullptr);  // no pair yet
  plain->CreateMissingFKAttributes();
  TVELIndex* index = lines->CreateFKIndex(*plain->FKConstraint);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->IndexType, "");
  EXPECT_EQ(index->GeneratedKind, TVELGeneratedIndexKind::ForeignKey);
  EXPECT_EQ(index->RelationshipID, plain->ID);
  ASSERT_EQ(index->Columns.Count(), 1);
  EXPECT_EQ(index->GetColumn(0)->GetName(), "CID");
}

TEST_F(EntityCheck, AutoNumberAttribute) {
  TVELAttribute* a = Attr("A");
  EXPECT_FALSE(entity_->HasAutoNumberAttribute());
  a->DataType->SetPropertyValue("DataType", "SERIAL");
  EXPECT_TRUE(entity_->HasAutoNumberAttribute());
  a->DataType->SetPropertyValue("DataType", "INTEGER");
  a->DataType->AutoNumber = true;
  EXPECT_TRUE(entity_->HasAutoNumberAttribute());
}
