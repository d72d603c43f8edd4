// The database object's own fields and their copy.
#include <gtest/gtest.h>

#include "model/zDatabaseObject.h"
#include "utils/zError.h"

TEST(DatabaseObject, DefaultsAndNoTargetOutsideAModel) {
  TVELDatabaseObject o(nullptr);
  EXPECT_EQ(o.ObjectType, TVELObjectType::None);
  EXPECT_EQ(o.GenerationState, 0);
  EXPECT_EQ(o.CommentState, 0);
  EXPECT_FALSE(o.Changed || o.Removed || o.Added || o.Moved || o.Shifted);
  EXPECT_EQ(o.GetDatabaseSettings(), nullptr);
  EXPECT_EQ(o.GetDataTypes(), nullptr);
}

TEST(DatabaseObject, AssignFromCopiesEveryField) {
  TVELDatabaseObject source(nullptr);
  source.Name = "T1";
  source.ID = 7;
  source.ObjectType = TVELObjectType::Entity;
  source.Schema = "sales";
  source.Comment = "c";
  source.CommentState = 2;
  source.Note = "n";
  source.GenerationState = 1;
  source.Changed = source.Removed = source.Added = source.Moved = source.Shifted = true;
  source.DateModified = "2024-01-02 03:04:05";

  TVELDatabaseObject copy(nullptr);
  copy.AssignFrom(&source, false);
  EXPECT_EQ(copy.Name, "T1");
  EXPECT_EQ(copy.ID, 7);
  EXPECT_EQ(copy.ObjectType, TVELObjectType::Entity);
  EXPECT_EQ(copy.Schema + copy.Comment + copy.Note + copy.DateModified, "salescn2024-01-02 03:04:05");
  EXPECT_EQ(copy.CommentState, 2);
  EXPECT_EQ(copy.GenerationState, 1);
  EXPECT_TRUE(copy.Changed && copy.Removed && copy.Added && copy.Moved && copy.Shifted);

  // A plain named object gives its named fields only.
  TVELNamedObject named(nullptr);
  named.Name = "N";
  copy.AssignFrom(&named, false);
  EXPECT_EQ(copy.Name, "N");
  EXPECT_EQ(copy.Schema, "sales");

  TVELObject other;
  EXPECT_THROW(copy.AssignFrom(&other, false), EVELError);
}

// ---------------------------------------------------------------- inside a model

#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

TVELDatabaseObject* AddObject(TVELDataDictionary& model, const std::string& name, const std::string& schema = "",
                              TVELObjectType type = TVELObjectType::Entity) {
  auto object = std::make_unique<TVELDatabaseObject>(&model);
  object->Name = name;
  object->Schema = schema;
  object->ObjectType = type;
  object->ID = model.NewID();
  return model.Add(std::move(object));
}

class TOtherObject : public TVELDatabaseObject {
public:
  using TVELDatabaseObject::TVELDatabaseObject;
};

}  // namespace

TEST(DatabaseObject, ReachesTheTargetOfItsModel) {
  auto model = NewModel("full");
  TVELDatabaseObject* o = AddObject(*model, "T");
  EXPECT_EQ(o->GetDatabaseSettings(), model->DatabaseSettings.get());
  EXPECT_EQ(o->GetDataTypes(), model->DataTypes.get());
  EXPECT_EQ(model->GetTargetDBMSId(), "full");
}

TEST(DatabaseObject, QualifiedNamesQuotedAndUnquoted) {
  auto model = NewModel("full");
  TVELDatabaseObject* orders = AddObject(*model, "[Orders]", "sales");
  TVELDatabaseObject* plain = AddObject(*model, "Items");
  EXPECT_EQ(orders->GetNonQuotedQualifiedName(), "sales.Orders");
  EXPECT_EQ(orders->GetDMLNonQuotedQualifiedName(), "sales.Orders");
  EXPECT_EQ(orders->GetQuotedQualifiedName(), "\"sales\".\"Orders\"");
  EXPECT_EQ(orders->GetDMLQuotedQualifiedName(), "\"sales\".\"Orders\"");
  EXPECT_EQ(orders->GetQuotedName(), "\"Orders\"");
  EXPECT_EQ(orders->GetNonQuotedName(), "Orders");
  EXPECT_EQ(plain->GetNonQuotedQualifiedName(), "Items");
  EXPECT_EQ(plain->GetQuotedQualifiedName(), "\"Items\"");

  EXPECT_EQ(model->FindByQualifiedName("[SALES].[orders]"), orders);
  EXPECT_EQ(model->FindByQualifiedName("\"items\""), plain);
  EXPECT_EQ(model->FindByQualifiedName("orders"), nullptr);
  EXPECT_TRUE(model->IsQualifiedNameUnique("sales.orders", orders));
  EXPECT_FALSE(model->IsQualifiedNameUnique("SALES.orders", plain));
}

TEST(DatabaseObject, CheckNameReportsEveryFindingWithACallbackAndRaisesTheFirstWithout) {
  auto model = NewModel("full");
  AddObject(*model, "A");
  TVELDatabaseObject* other = AddObject(*model, "B");
  struct TCase {
    std::string name;
    int maxLength;
    std::vector<std::string> expected;
  };
  const std::vector<TCase> cases = {
      {"", 30, {"Attribute name may not be empty."}},
      {"  ", 30, {"Attribute name may not be empty."}},
      {"a", 30, {"Attribute name \"a\" is not unique."}},
      {"Amount", 5, {"Attribute name \"Amount\" is too long. Max length is 5."}},
      {"Amount", -1, {}},
      {"select", 30, {"Attribute name \"select\" contains a reserved word."}},
      {"line\r\nbreak", 30,
       {"Attribute name \"line\\x0D\\x0Abreak\" holds a control character (\\x0D), which names may not hold."}},
      {std::string("nul\0", 4) + "x", 30,
       {"Attribute name \"nul\\x00x\" holds a control character (\\x00), which names may not hold."}},
      {"tab\tand\x7F", 30,
       {"Attribute name \"tab\\x09and\\x7F\" holds a control character (\\x09), which names may not hold."}},
      {"sales." + std::string(30, 'x'), 30, {}},
      {"sales." + std::string(31, 'x'), 30,
       {"Attribute name \"sales." + std::string(31, 'x') + "\" is too long. Max length is 30."}},
  };
  for (const TCase& c : cases) {
    TMessageCollector collected;
    other->CheckName(c.name, "Attribute name", false, false, collected.Event(), c.maxLength, model.get());
    EXPECT_EQ(collected.Texts(), c.expected) << c.name;
    for (const TCollectedMessage& m : collected.messages) EXPECT_EQ(m.kind, TVELMessageKind::Error);
  }

  // Findings do not stop one another; without a callback the first raises.
  TMessageCollector both;
  AddObject(*model, "Table");
  other->CheckName("table", "Attribute name", false, false, both.Event(), 3, model.get());
  EXPECT_EQ(both.Texts(), (std::vector<std::string>{"Attribute name \"table\" is not unique.",
                                                    "Attribute name \"table\" is too long. Max length is 3.",
                                                    "Attribute name \"table\" contains a reserved word."}));
  EXPECT_EQ(ErrorOf([&] { other->CheckName("table", "Attribute name", false, false, nullptr, 3, model.get()); }),
            "Attribute name \"table\" is not unique.");
  // Skipping the uniqueness test, allowing an empty name.
  TMessageCollector none;
  other->CheckName("a", "Attribute name", true, false, none.Event(), 30, model.get());
  other->CheckName(" ", "Attribute name", false, true, none.Event(), 30, model.get());
  EXPECT_TRUE(none.messages.empty());

  // Outside a model no reserved word is known.
  TVELDatabaseObject loose(nullptr);
  EXPECT_NO_THROW(loose.CheckName("select", "Attribute name", false, false, nullptr, 30, nullptr));
}

TEST(DatabaseObject, CheckQualifiedNameTestsUniquenessByQualifiedName) {
  auto model = NewModel("full");
  AddObject(*model, "Orders", "sales");
  TVELDatabaseObject* other = AddObject(*model, "Orders", "stock");
  TMessageCollector collected;
  other->CheckQualifiedName("stock.Orders", "View name", false, false, collected.Event(), 30, model.get());
  other->CheckQualifiedName("SALES.orders", "View name", false, false, collected.Event(), 30, model.get());
  EXPECT_EQ(collected.Texts(), std::vector<std::string>{"View name \"SALES.orders\" is not unique."});
}

TEST(DatabaseObject, CheckWarnsOfAReservedName) {
  auto model = NewModel("full");
  TVELDatabaseObject* o = AddObject(*model, "Orders");
  TMessageCollector collected;
  EXPECT_TRUE(o->Check(false, collected.Event()));
  EXPECT_TRUE(collected.messages.empty());
  o->Name = "where";
  EXPECT_TRUE(o->Check(false, collected.Event()));
  ASSERT_EQ(collected.messages.size(), 1u);
  EXPECT_EQ(collected.messages[0].kind, TVELMessageKind::Warning);
  EXPECT_EQ(collected.messages[0].text, "Name \"where\" contains a reserved word.");
  EXPECT_NO_THROW(o->Check(false, nullptr));  // a warning never raises
}

TEST(DatabaseObjectsList, QualifiedNamesHeldSeveralTimesAreReportedOnEachHolder) {
  auto model = NewModel("full");
  TVELDatabaseObject* a = AddObject(*model, "Orders");
  AddObject(*model, "Items");
  TVELDatabaseObject* b = AddObject(*model, "ORDERS");
  AddObject(*model, " ");
  TVELDatabaseObject* c = AddObject(*model, "[orders]");
  TVELDatabaseObject* d = AddObject(*model, "Items", "x");
  TMessageCollector collected;
  model->CheckQualifiedNamesUnique("Entity name", collected.Event());
  std::vector<TVELNamedObject*> objects;
  for (const TCollectedMessage& m : collected.messages) objects.push_back(m.object);
  EXPECT_EQ(objects, (std::vector<TVELNamedObject*>{a, b, c}));
  // The first holder is reported when the second is met, with that name.
  EXPECT_EQ(collected.Texts(), (std::vector<std::string>{"Entity name \"ORDERS\" is not unique.",
                                                         "Entity name \"ORDERS\" is not unique.",
                                                         "Entity name \"orders\" is not unique."}));
  EXPECT_EQ(collected.messages[0].kind, TVELMessageKind::Error);
  EXPECT_EQ(d->Schema, "x");  // same plain name, other qualified name: no message
  EXPECT_EQ(ErrorOf([&] { model->CheckQualifiedNamesUnique("Entity name", nullptr); }),
            "Entity name \"ORDERS\" is not unique.");
}

TEST(DatabaseObjectsList, DuplicateNamesAndNamesWithSchema) {
  auto model = NewModel("full");
  AddObject(*model, "Orders", "A");
  AddObject(*model, "Items");
  AddObject(*model, "Orders", "B");
  AddObject(*model, "ORDERS");
  TVELObjectRefs duplicates;
  model->FindDuplicateNames(duplicates);
  EXPECT_EQ(duplicates.Count(), 3);
  EXPECT_EQ(duplicates.GetObject(0), model->GetObject(0));  // joins when the second holder is met
  EXPECT_EQ(duplicates.GetObject(1), model->GetObject(2));
  TStringList names;
  model->GetNamesWithSchema(names);
  EXPECT_EQ(names, (TStringList{"Orders (A)", "Items", "Orders (B)", "ORDERS"}));

  auto unique = NewModel("full");
  AddObject(*unique, "Orders", "A");
  AddObject(*unique, "Items", "B");
  names.clear();
  unique->GetNamesWithSchema(names);
  EXPECT_EQ(names, (TStringList{"Orders", "Items"}));
}

TEST(DatabaseObjectsList, LookupsByTypeSchemaAndClass) {
  auto model = NewModel("full");
  TVELDatabaseObject* e = AddObject(*model, "Orders", "s");
  TVELDatabaseObject* v = AddObject(*model, "Orders", "", TVELObjectType::View);
  auto other = std::make_unique<TOtherObject>(model.get());
  other->ID = e->ID;
  EXPECT_EQ(model->FindByTypeAndName(TVELObjectType::View, "ORDERS"), v);
  TStringList names;
  model->GetNamesOfType(TVELObjectType::Entity, names);
  EXPECT_EQ(names, TStringList{"Orders"});
  TVELObjectRefs inSchema;
  model->GetObjectsInSchema("s", inSchema);
  EXPECT_EQ(inSchema.Count(), 1);
  model->GetObjectsInSchema("S", inSchema);
  EXPECT_EQ(inSchema.Count(), 1);  // schemas compare exactly

  // Matching across models asks for the identifier and exactly the class.
  TVELDatabaseObject twin(nullptr);
  twin.ID = e->ID;
  EXPECT_EQ(model->FindMatching(&twin), e);
  EXPECT_EQ(model->FindMatching(other.get()), nullptr);
  EXPECT_EQ(model->FindMatching(nullptr), nullptr);
}

TEST(DatabaseObjectsList, SortByQualifiedNameTakesTheLastOfEqualNames) {
  auto model = NewModel("full");
  TVELDatabaseObject* b = AddObject(*model, "b");
  TVELDatabaseObject* a1 = AddObject(*model, "A");
  TVELDatabaseObject* sa = AddObject(*model, "a", "s");
  TVELDatabaseObject* a2 = AddObject(*model, "[a]");
  model->SortByQualifiedName();
  EXPECT_EQ(model->Items(), (std::vector<TVELNamedObject*>{a2, a1, b, sa}));
}

TEST(DatabaseObject, PropertiesByName) {
  auto model = NewModel("full");
  TVELDatabaseObject* a = AddObject(*model, "A", "s");
  TVELDatabaseObject* b = AddObject(*model, "B");
  TVELDatabaseObject* c = AddObject(*model, "C");
  EXPECT_EQ(a->GetPropertyValue("pos"), "0");
  a->SetPropertyValue("Pos", "99");
  EXPECT_EQ(model->Items(), (std::vector<TVELNamedObject*>{b, c, a}));
  c->SetPropertyValue("Pos", "-4");
  EXPECT_EQ(model->Items(), (std::vector<TVELNamedObject*>{c, b, a}));
  EXPECT_THROW(b->SetPropertyValue("Pos", "x"), EVELConvertError);

  a->SetPropertyValue("SchemaName", "t");
  a->SetPropertyValue("comment", "c");
  a->SetPropertyValue("NOTE", "n");
  a->SetPropertyValue("PhysObjectDesc", "ignored");
  EXPECT_EQ(a->GetPropertyValue("SchemaName") + a->GetPropertyValue("Comment") + a->GetPropertyValue("Note"), "tcn");
  EXPECT_EQ(a->GetPropertyValue("PhysObjectDesc"), "table");
  EXPECT_EQ(a->GetPropertyValue("GetNonQuotedQualifiedName"), "t.A");
  EXPECT_EQ(a->GetPropertyValue("OwnerName"), "");
  EXPECT_EQ(a->GetPropertyValue("ObjectName"), "A");  // inherited names still answer

  TVELDatabaseObject child(a);
  EXPECT_EQ(child.GetPropertyValue("OwnerName"), "A");
  EXPECT_EQ(child.GetPropertyValue("Pos"), "0");
  child.SetPropertyValue("Pos", "2");  // not in a list: nothing to move

  // Schemas are editable only where the target has them.
  EXPECT_EQ(a->GetPropertyState("SchemaName"), TVELPropertyState::Editable);
  auto poor = NewModel("poor");
  EXPECT_EQ(AddObject(*poor, "P")->GetPropertyState("schemaname"), TVELPropertyState::NotApplicable);
}

TEST(DatabaseObject, ElementBodyRoundTrip) {
  TVELDatabaseObject o(nullptr);
  o.Name = "Orders";
  o.ID = 5;
  o.ObjectType = TVELObjectType::Entity;
  o.Schema = "s";
  o.Note = "a <note>";
  const std::string plain = o.ToXML("");
  EXPECT_EQ(plain.substr(0, 7), "\r\n<ENT>");
  EXPECT_NE(plain.find("\r\n<DESC></DESC>"), std::string::npos);  // always written
  EXPECT_EQ(plain.find("DATEMOD"), std::string::npos);

  o.DateModified = "2024-05-06 07:08:09";
  TVELDatabaseObject back(nullptr);
  EXPECT_TRUE(back.ReadXMLBody(o.WriteXMLBody()));
  EXPECT_EQ(back.Schema, "s");
  EXPECT_EQ(back.Note, "a <note>");
  EXPECT_EQ(back.DateModified, "2024-05-06 07:08:09");
  EXPECT_EQ(back.WriteXMLBody(), o.WriteXMLBody());
}

TEST(CodeObject, CodeReadsBackWithCRLFAndIsCopied) {
  TVELCodeObject o(nullptr);
  o.Name = "V";
  o.Code = "SELECT 1\nFROM t\rWHERE x\r\nAND y";
  TVELCodeObject back(nullptr);
  back.ReadXMLBody(o.WriteXMLBody());
  EXPECT_EQ(back.Code, "SELECT 1\r\nFROM t\r\nWHERE x\r\nAND y");
  EXPECT_EQ(back.GetPropertyValue("code"), back.Code);
  back.SetPropertyValue("Code", "X");
  EXPECT_EQ(back.Code, "X");
  EXPECT_EQ(back.GetPropertyState("Comment"), TVELPropertyState::NotApplicable);

  TVELCodeObject copy(nullptr);
  copy.AssignFrom(&o, false);
  EXPECT_EQ(copy.Code, o.Code);
  TVELDatabaseObject notCode(nullptr);
  copy.AssignFrom(&notCode, false);
  EXPECT_EQ(copy.Code, o.Code);
}
