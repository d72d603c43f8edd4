// Moving a model to another target, and the model check against its target.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zPackages.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "zModelTestSupport.h"

namespace {

class TargetChange : public ::testing::Test {
protected:
  std::unique_ptr<TVELDataDictionary> Model(const std::string& target) {
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS(target);
    model->OnMessage = messages_.Event();
    return model;
  }
  static TVELEntity* AddEntity(TVELDataDictionary& model, const std::string& name) {
    auto* entity = model.AddObject<TVELEntity>(true);
    entity->SetName(name);
    return entity;
  }
  static TVELAttribute* AddAttribute(TVELEntity& entity, const std::string& name, const std::string& type,
                                     const std::string& length = "0") {
    auto* attribute = entity.AddChild<TVELAttribute>(false);
    attribute->Name = name;
    attribute->DataType->SetDataType(type);
    attribute->DataType->SetLength(length);
    return attribute;
  }
  static TVELAttribute* Attribute(const TVELEntity& entity, const std::string& name) {
    return dynamic_cast<TVELAttribute*>(entity.Attributes.FindByName(name));
  }

  TFixtureTargetsScope scope_;
  TMessageCollector messages_;
};

// ---- Vendor-specific settings ---------------------------------------------------------------

struct TVendorModel {
  TVELDomain* domain;
  TVELEntity* entity;
  TVELAttribute* attribute;
  TVELIndex* index;
};

TVendorModel AddVendorSettings(TVELDataDictionary& model) {
  TVendorModel m{};
  m.domain = model.AddObject<TVELDomain>(true);
  m.domain->Schema = "S";
  m.domain->Collate = "D_COLL";
  m.domain->DataType->SetCharacterSet("D_CS");
  m.entity = model.AddObject<TVELEntity>(true);
  m.entity->Schema = "S";
  m.entity->TableOptions = "ENGINE=X";
  m.attribute = m.entity->AddChild<TVELAttribute>(true);
  m.attribute->Collate = "A_COLL";
  m.attribute->DataType->SetCharacterSet("A_CS");
  m.index = m.entity->AddChild<TVELIndex>(true);
  m.index->IndexOptions = "FILLFACTOR 80";
  m.index->AddColumn(m.attribute, "");
  m.index->AddColumn(nullptr, "LOWER(X)");
  return m;
}

TEST_F(TargetChange, VendorSettingsFollowTheDriverAndTheSourceTarget) {
  struct Case {
    const char* from;
    const char* to;
    bool collations, characterSets, options, expressions, schemas;
  };
  for (const Case& c : {Case{"full", "full2", true, true, true, true, true},
                        Case{"full", "poor", false, false, false, false, false},
                        Case{"dbindependent", "collate", true, true, false, false, true},
                        Case{"full", "collate", false, false, false, false, true}}) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    auto model = Model(c.from);
    const TVendorModel m = AddVendorSettings(*model);
    model->SetTargetDBMS(c.to);
    model->ChangeTargetDBMS(c.from);

    EXPECT_EQ(model->GetTargetDBMSId(), c.to);
    EXPECT_EQ(m.domain->Collate, c.collations ? "D_COLL" : "");
    EXPECT_EQ(m.attribute->Collate, c.collations ? "A_COLL" : "");
    EXPECT_EQ(m.domain->DataType->CharacterSet, c.characterSets ? "D_CS" : "");
    EXPECT_EQ(m.attribute->DataType->CharacterSet, c.characterSets ? "A_CS" : "");
    EXPECT_EQ(m.entity->TableOptions, c.options ? "ENGINE=X" : "");
    EXPECT_EQ(m.index->IndexOptions, c.options ? "FILLFACTOR 80" : "");
    ASSERT_EQ(m.index->Columns.Count(), c.expressions ? 2 : 1);
    EXPECT_FALSE(m.index->GetColumn(0)->IsExpression);
    EXPECT_EQ(m.entity->Schema, c.schemas ? "S" : "");
    EXPECT_EQ(m.domain->Schema, c.schemas ? "S" : "");
  }
}

// An expression is the old vendor's code: an index that loses one is named,
// and one left over nothing, or unique over fewer columns, goes.
TEST_F(TargetChange, IndexesThatLoseTheirExpressionsAreNamedAndGoWhenEmptyOrUnique) {
  struct Case {
    const char* to;
    bool unique, withColumn;
    int columnsLeft;  // -1: the index is gone
    const char* warning;
  };
  const Case cases[] = {
      {"poor", false, true, 1,
       "Index \"IX\" of table \"T\": its expression LOWER(X) was written for Full Test SQL 1 and is not carried to "
       "Poor Test Files 2; the index keeps its other columns."},
      {"poor", false, false, -1,
       "Index \"IX\" of table \"T\": its expression LOWER(X) was written for Full Test SQL 1 and is not carried to "
       "Poor Test Files 2; the index is left out."},
      {"poor", true, true, -1,
       "Index \"IX\" of table \"T\": its expression LOWER(X) was written for Full Test SQL 1 and is not carried to "
       "Poor Test Files 2; the index is left out."},
      {"full2", false, false, 1, nullptr},  // one driver: the expression stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.to) + (c.unique ? " unique" : "") + (c.withColumn ? " with a column" : ""));
    messages_.messages.clear();
    auto model = Model("full");
    TVELEntity* entity = AddEntity(*model, "T");
    TVELAttribute* attribute = AddAttribute(*entity, "X", "INTEGER");
    auto* index = entity->AddChild<TVELIndex>(true);
    index->SetNameTemplate("IX");
    if (c.unique) index->IndexType = "UNIQUE";
    if (c.withColumn) index->AddColumn(attribute, "");
    index->AddColumn(nullptr, "LOWER(X)");
    model->SetTargetDBMS(c.to);
    model->ChangeTargetDBMS("full");
    if (c.columnsLeft < 0) {
      EXPECT_EQ(entity->Indexes.Count(), 0);
    } else {
      ASSERT_EQ(entity->Indexes.Count(), 1);
      EXPECT_EQ(entity->Indexes.GetItem(0)->Columns.Count(), c.columnsLeft);
    }
    const std::vector<std::string> texts = messages_.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), c.warning ? c.warning : ""), c.warning ? 1 : 0)
        << JoinStrings(texts, "\n");
  }
}

// ---- Data-type conversion ---------------------------------------------------------------------

TEST_F(TargetChange, ConversionRulesDefinitionIdsDefaultsAndAutoNumbers) {
  auto model = Model("full");
  TVELEntity* entity = AddEntity(*model, "E");
  AddAttribute(*entity, "SHORT", "VARCHAR", "255");
  AddAttribute(*entity, "LONG", "VARCHAR", "256");
  AddAttribute(*entity, "COUNT", "INTEGER");
  TVELAttribute* xml = AddAttribute(*entity, "DOC", "XML");
  AddAttribute(*entity, "NUMBERED", "INTEGER")->DataType->SetAutoNumber(true);
  AddAttribute(*entity, "SERIALNO", "SERIAL");
  TVELAttribute* stamp = AddAttribute(*entity, "STAMP", "TIMESTAMP");
  stamp->SetDefaultValue("getdate()");
  auto* domain = model->AddObject<TVELDomain>(true);
  domain->DataType->SetDataType("INTEGER");
  domain->SetDefaultValue("GETDATE()");

  model->SetTargetDBMS("collate");
  model->ConvertDataTypes("full");
  EXPECT_EQ(model->GetTargetDBMSId(), "collate");

  struct Expect {
    const char* attribute;
    const char* type;
    const char* length;
    bool autoNumber;
  };
  for (const Expect& e : {Expect{"SHORT", "SHORTTEXT", "255", false}, Expect{"LONG", "CLOB", "0", false},
                          Expect{"COUNT", "INT32", "0", false}, Expect{"DOC", "SHORTTEXT", "50", false},
                          Expect{"NUMBERED", "IDENTITY", "0", true}, Expect{"SERIALNO", "AUTOINC", "0", true},
                          Expect{"STAMP", "TIMESTAMP", "0", false}}) {
    SCOPED_TRACE(e.attribute);
    const TVELAttribute* attribute = Attribute(*entity, e.attribute);
    EXPECT_EQ(attribute->DataType->DataType, e.type);
    EXPECT_EQ(attribute->DataType->Length, e.length);
    EXPECT_EQ(attribute->DataType->AutoNumber, e.autoNumber);
  }
  EXPECT_EQ(stamp->GetDefaultValue(), "CURRENT_TIMESTAMP");
  EXPECT_EQ(domain->DataType->DataType, "INT32");
  EXPECT_EQ(domain->GetDefaultValue(), "CURRENT_TIMESTAMP");

  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_EQ(messages_.messages[0].kind, TVELMessageKind::Warning);
  EXPECT_EQ(messages_.messages[0].text,
            "No exact match found for source data type \"XML\". Overall default data type will be used:\"SHORTTEXT\".");
  EXPECT_EQ(messages_.messages[0].object, xml);
}

TEST_F(TargetChange, WithoutPreviousTargetEveryTypeGoesThroughBestMatch) {
  // The model check's conversion: no rule applies, not even to a type a rule
  // of the file names, and only a type without counterpart is reported.
  auto model = Model("collate");
  TVELEntity* entity = AddEntity(*model, "E");
  TVELAttribute* known = AddAttribute(*entity, "A", "CLOB");
  TVELAttribute* unknown = AddAttribute(*entity, "B", "VARCHAR", "300");
  unknown->SetDefaultValue("getdate()");
  model->ConvertDataTypes("");
  EXPECT_EQ(known->DataType->DataType, "CLOB");
  EXPECT_EQ(unknown->DataType->DataType, "SHORTTEXT");
  EXPECT_EQ(unknown->DataType->Length, "300");
  EXPECT_EQ(unknown->GetDefaultValue(), "getdate()");
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{"No exact match found for source data type \"VARCHAR\". "
                                                         "Overall default data type will be used:\"SHORTTEXT\"."}));
}

// ---- Model check ----------------------------------------------------------------------------

TEST_F(TargetChange, ModelCheckRemovesWhatTheTargetCannotHold) {
  auto model = Model("poor");
  for (const char* name : {"FIRST", "SECOND"}) {
    TVELEntity* entity = AddEntity(*model, name);
    AddAttribute(*entity, "ID", "VARCHAR", "10");
    auto* index = entity->AddChild<TVELIndex>(false);
    index->UseNameTemplate = false;
    index->Name = "IX";
  }
  model->AddObject<TVELView>(true);
  model->AddObject<TVELView>(true);
  model->AddObject<TVELSequence>(true);
  model->AddObject<TVELProcedure>(true);
  model->AddObject<TVELRule>(true);
  const int objects = model->Count();

  std::vector<TVELNamedObject*> progress;
  model->OnProgress = [&](TVELNamedObject* object) { progress.push_back(object); };
  model->ValidateForTarget();

  std::vector<std::string> removals;
  std::vector<TVELNamedObject*> indexErrors;
  for (const TCollectedMessage& m : messages_.messages) {
    if (m.text == "Index name \"IX\" is not unique.") {
      EXPECT_EQ(m.kind, TVELMessageKind::Error);
      indexErrors.push_back(m.object);
    }
    if (m.object == nullptr) {
      EXPECT_EQ(m.kind, TVELMessageKind::Error) << m.text;
      removals.push_back(m.text);
    }
  }
  // Walked from the last object to the first.
  EXPECT_EQ(removals, (std::vector<std::string>{
                          "Target DBMS does not support rules. Rules will be removed.",
                          "Target DBMS does not support procedures. Procedure will be removed.",
                          "Target DBMS does not support sequences/generators. Sequence/generator will be removed.",
                          "Target DBMS does not support views. View will be removed.",
                          "Target DBMS does not support views. View will be removed."}));
  ASSERT_EQ(indexErrors.size(), 2u);
  EXPECT_NE(indexErrors[0], indexErrors[1]);
  EXPECT_EQ(model->Count(), 2);

  ASSERT_EQ(progress.size(), static_cast<std::size_t>(objects) + 1);
  EXPECT_EQ(progress.back(), nullptr);
  EXPECT_EQ(std::count(progress.begin(), progress.end(), nullptr), 1);
}

TEST_F(TargetChange, ModelCheckKeepsSupportedObjectsAndTheirMessages) {
  auto model = Model("collate");
  model->AddObject<TVELView>(true)->Code = "CREATE VIEW V AS SELECT 1";
  model->AddObject<TVELSequence>(true);
  const int objects = model->Count();
  model->ValidateForTarget();
  EXPECT_EQ(model->Count(), objects);
  for (const TCollectedMessage& m : messages_.messages) EXPECT_NE(m.object, nullptr) << m.text;
}

TEST_F(TargetChange, ModelCheckPutsThePackagesHandlerBack) {
  auto model = Model("poor");
  int calls = 0;
  model->Packages->OnMessage = [&](TVELObject*, TVELMessageKind, const std::string&, TVELNamedObject*) { ++calls; };
  model->ValidateForTarget();
  ASSERT_TRUE(model->Packages->OnMessage);
  model->Packages->OnMessage(nullptr, TVELMessageKind::Info, "", nullptr);
  EXPECT_EQ(calls, 1);
}

}  // namespace
