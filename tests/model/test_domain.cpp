// Domains: element, properties, check, deletion guard, and the attributes that
// take their type, check and default from a domain.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zModelFactory.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class Domain : public ::testing::Test {
protected:
  void SetUp() override { Use(NewModel("full")); }

  void Use(std::unique_ptr<TVELDataDictionary> model) {
    model_ = std::move(model);
    entity_ = AddNamedEntity(*model_, "Orders");
  }
  TVELDomain* AddDomain(const std::string& name, const char* type, const char* check = "",
                        const char* def = "") {
    auto domain = std::make_unique<TVELDomain>(model_.get());
    domain->Name = name;
    domain->ID = model_->NewID();
    domain->SetPropertyValue("DataType", type);
    domain->SetCheckConstraint(check);
    domain->SetDefaultValue(def);
    return model_->Add(std::move(domain));
  }
  TVELAttribute* Attr(const std::string& name, const char* type, TVELEntity* entity = nullptr) {
    TVELAttribute* a = (entity ? entity : entity_)->AddChild<TVELAttribute>(false);
    a->Name = name;
    a->SetPropertyValue("DataType", type);
    return a;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* entity_ = nullptr;
};

}  // namespace

TEST_F(Domain, NewDomainAndFactory) {
  TVELDomain* d = AddDomain("Money", "DECIMAL");
  EXPECT_EQ(d->ObjectType, TVELObjectType::Domain);
  EXPECT_EQ(d->CheckCon->Kind, TVELConstraintKind::Check);
  EXPECT_EQ(d->DefaultCon->Kind, TVELConstraintKind::Default);
  EXPECT_EQ(d->CheckCon->Level, TVELConstraintLevel::ColumnConstraint);
  EXPECT_EQ(d->CheckCon->Owner, d);
  EXPECT_EQ(d->GetPropertyValue("Length"), "10");  // the type's default length
  TVELDomain fresh(model_.get());
  EXPECT_EQ(fresh.DataType->DataType, "VARCHAR");  // the target's default type
  auto made = CreateModelObject(TVELObjectType::Domain, model_.get());
  EXPECT_NE(dynamic_cast<TVELDomain*>(made.get()), nullptr);
}

TEST_F(Domain, ElementRoundTrip) {
  TVELDomain* d = AddDomain("Money", "DECIMAL", "VALUE >= 0", "0");
  d->DataType->SetLength("12");
  d->DataType->SetPrecision(2);
  d->Schema = "sales";
  d->Note = "a <b> & \"c\"";
  d->Collate = "C";
  d->CheckCon->SetNameTemplate("CK_MONEY");
  const std::string xml = d->ToXML("");
  ASSERT_EQ(xml.find("<DOMAIN>"), xml.find_first_not_of("\r\n")) << xml;

  TVELDomain back(model_.get());
  EXPECT_TRUE(back.ReadXMLBody(xml));
  EXPECT_EQ(back.GetName(), "Money");
  EXPECT_EQ(back.ID, d->ID);
  EXPECT_EQ(back.Schema, "sales");
  EXPECT_EQ(back.Note, d->Note);
  EXPECT_EQ(back.Collate, "C");
  EXPECT_EQ(back.DataType->DataType, "DECIMAL");
  EXPECT_EQ(back.DataType->Length, "12");
  EXPECT_EQ(back.DataType->Precision, 2);
  EXPECT_EQ(back.GetCheckConstraint(), "VALUE >= 0");
  EXPECT_EQ(back.CheckCon->NameTemplate, "CK_MONEY");
  EXPECT_EQ(back.GetDefaultValue(), "0");
  EXPECT_EQ(back.ToXML(""), xml);
}

TEST_F(Domain, OwnLeavesBeforeNestedOnes) {
  // The check comes first and carries leaves of the same tags as the domain's.
  const std::string text =
      "<CCON><NAME>CK</NAME><ID>77</ID><SCHEMA>inner</SCHEMA><VALUE>VALUE &gt; 0</VALUE>"
      "<CONLEVEL>2</CONLEVEL><CONTYPE>6</CONTYPE><COLLATE>X</COLLATE></CCON>"
      "<NAME>Qty</NAME><ID>5</ID><DT><DTLISTNAME>INTEGER</DTLISTNAME></DT>";
  TVELDomain d(model_.get());
  d.ReadXMLBody(text);
  EXPECT_EQ(d.GetName(), "Qty");
  EXPECT_EQ(d.ID, 5);
  EXPECT_EQ(d.Schema, "");
  EXPECT_EQ(d.Collate, "");
  EXPECT_EQ(d.DataType->DataType, "INTEGER");
  EXPECT_EQ(d.GetCheckConstraint(), "VALUE > 0");
  EXPECT_EQ(d.CheckCon->Kind, TVELConstraintKind::Check);  // forced whatever the file says
  // No DEFCON: an empty default that is still a default.
  EXPECT_EQ(d.GetDefaultValue(), "");
  EXPECT_EQ(d.DefaultCon->Kind, TVELConstraintKind::Default);
}

TEST_F(Domain, BlankCheckAndDefaultAreNotWritten) {
  TVELDomain* d = AddDomain("Code", "VARCHAR", "   ", " ");
  const std::string xml = d->WriteXMLBody();
  EXPECT_EQ(ReadRawLeafFromXML("CCON", xml, "(absent)"), "(absent)");
  EXPECT_EQ(ReadRawLeafFromXML("DEFCON", xml, "(absent)"), "(absent)");
  EXPECT_EQ(ReadRawLeafFromXML("COLLATE", xml, "(absent)"), "(absent)");
  TVELDomain back(model_.get());
  back.ReadXMLBody(xml);
  EXPECT_EQ(back.GetCheckConstraint(), "");
  EXPECT_EQ(back.CheckCon->Kind, TVELConstraintKind::Check);
  EXPECT_EQ(back.GetDefaultValue(), "");
}

TEST_F(Domain, Properties) {
  TVELDomain* d = AddDomain("Money", "DECIMAL");
  d->SetPropertyValue("checkconstraint", "VALUE > 0");
  d->SetPropertyValue("DefaultValue", "1");
  d->SetPropertyValue("Collate", "C");
  d->SetPropertyValue("Length", "14");
  d->SetPropertyValue("Precision", "3");
  EXPECT_EQ(d->GetPropertyValue("CheckConstraint"), "VALUE > 0");
  EXPECT_EQ(d->GetPropertyValue("DefaultValue"), "1");
  EXPECT_EQ(d->GetPropertyValue("Collate"), "C");
  EXPECT_EQ(d->GetPropertyValue("Length"), "14");
  EXPECT_EQ(d->GetPropertyValue("Precision"), "3");
  EXPECT_EQ(d->GetPropertyValue("DataType"), "DECIMAL");
  EXPECT_EQ(d->GetPropertyValue("ObjectName"), "Money");  // the base answers first

  EXPECT_EQ(d->GetPropertyState("Comment"), TVELPropertyState::NotApplicable);
  EXPECT_EQ(d->GetPropertyState("Collate"), TVELPropertyState::Editable);
  EXPECT_EQ(d->GetPropertyState("CheckConstraint"), TVELPropertyState::Editable);
  // The data type's own answer: DECIMAL has no items.
  EXPECT_EQ(d->GetPropertyState("Items"), d->DataType->GetPropertyState("Items"));
  EXPECT_NE(d->GetPropertyState("Items"), TVELPropertyState::Editable);

  AddDomain("Code", "VARCHAR");
  EXPECT_EQ(ErrorOf([&] { d->ValidatePropertyValue("ObjectName", "code"); }),
            "Domain name \"code\" is not unique.");
  EXPECT_EQ(ErrorOf([&] { d->ValidatePropertyValue("ObjectName", ""); }), "Domain name may not be empty.");
  EXPECT_EQ(ErrorOf([&] { d->ValidatePropertyValue("ObjectName", std::string(64, 'D')); }),
            "Domain name \"" + std::string(64, 'D') + "\" is too long. Max length is 63.");
  EXPECT_EQ(ErrorOf([&] { d->ValidatePropertyValue("ObjectName", "Amount"); }), "(no error)");
  EXPECT_EQ(ErrorOf([&] { d->ValidatePropertyValue("Length", "x"); }), "(no error)");

  auto poor = NewModel("poor");
  TVELDomain elsewhere(poor.get());
  EXPECT_EQ(elsewhere.GetPropertyState("Collate"), TVELPropertyState::NotApplicable);
}

TEST_F(Domain, AssignFromCopiesTypeConstraintsAndCollation) {
  TVELDomain* d = AddDomain("Money", "DECIMAL", "VALUE > 0", "0");
  d->Collate = "C";
  TVELDomain copy(model_.get());
  copy.AssignFrom(d, false);
  EXPECT_EQ(copy.GetName(), "Money");
  EXPECT_EQ(copy.DataType->DataType, "DECIMAL");
  EXPECT_EQ(copy.Collate, "C");
  EXPECT_EQ(copy.GetCheckConstraint(), "VALUE > 0");
  EXPECT_EQ(copy.GetDefaultValue(), "0");
  EXPECT_EQ(copy.CheckCon->Owner, &copy);
}

TEST_F(Domain, Check) {
  struct Case {
    const char* what;
    std::string name;
    const char* type;
    const char* def;
    bool used;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"valid and used", "Money", "DECIMAL", "0", true, {}},
      {"valid, unused", "Money", "DECIMAL", "", false, {"Domain declared but never used."}},
      {"binary with default", "Image", "BLOB", "x", true, {"Binary data type \"BLOB\" does not allow a default value."}},
      {"empty name", "", "INTEGER", "", true, {"Domain name may not be empty."}},
      {"reserved word", "Order", "INTEGER", "", true, {"Domain name \"Order\" contains a reserved word."}},
      {"too long", std::string(64, 'D'), "INTEGER", "", true,
       {"Domain name \"" + std::string(64, 'D') + "\" is too long. Max length is 63."}},
  };
  for (const Case& c : cases) {
    Use(NewModel("full"));
    TVELDomain* d = AddDomain(c.name, c.type, "", c.def);
    if (c.used) Attr("A", "INTEGER")->SetDomainID(d->ID);
    TMessageCollector collected;
    EXPECT_TRUE(d->Check(false, collected.Event()));
    EXPECT_EQ(collected.Texts(), c.expected) << c.what;
    for (const TCollectedMessage& m : collected.messages) EXPECT_EQ(m.object, d) << c.what;
    EXPECT_EQ(d->GetDefaultValue(), c.def) << c.what;  // reported, never cleared
  }
  // The data type's own findings speak for the domain.
  Use(NewModel("full"));
  TVELDomain* unknown = AddDomain("Odd", "NO_SUCH_TYPE");
  Attr("A", "INTEGER")->SetDomainID(unknown->ID);
  TMessageCollector collected;
  unknown->Check(false, collected.Event());
  ASSERT_EQ(collected.messages.size(), 1u);
  EXPECT_EQ(collected.messages[0].kind, TVELMessageKind::Error);
  EXPECT_EQ(collected.messages[0].object, unknown);
  EXPECT_EQ(unknown->DataType->DataType, "NO_SUCH_TYPE");
  // Without a callback the binary default raises.
  TVELDomain* image = AddDomain("Image", "BLOB", "", "x");
  EXPECT_EQ(ErrorOf([&] { image->Check(false, nullptr); }),
            "Binary data type \"BLOB\" does not allow a default value.");
}

TEST_F(Domain, NameIsNotCheckedWhereTheTargetHasNoDomains) {
  Use(NewModel("poor"));
  TVELDomain* d = AddDomain("", "NUMBER");
  TMessageCollector collected;
  d->Check(false, collected.Event());
  EXPECT_EQ(collected.Texts(), std::vector<std::string>{"Domain declared but never used."});
}

TEST_F(Domain, CanDeleteOnlyWhenUnused) {
  TVELDomain* money = AddDomain("Money", "DECIMAL");
  EXPECT_TRUE(money->CanDelete());
  TVELAttribute* price = Attr("Price", "INTEGER");
  price->SetPropertyValue("DataType", "@Money");
  EXPECT_EQ(ErrorOf([&] { money->CanDelete(); }),
            "Unable to delete domain \"Money\" because one or more attributes use this domain.");
  EXPECT_EQ(model_->IndexOf(money) >= 0, true);
}

TEST_F(Domain, AttributesOfDomain) {
  TVELDomain* money = AddDomain("Money", "DECIMAL");
  TVELDomain* other = AddDomain("Other", "INTEGER");
  TVELEntity* items = AddNamedEntity(*model_, "Items");
  TVELAttribute* a = Attr("A", "@Money");
  Attr("B", "INTEGER");
  TVELAttribute* c = Attr("C", "@Money", items);
  EXPECT_TRUE(IsDomainUsed(money->ID, *model_));
  EXPECT_FALSE(IsDomainUsed(other->ID, *model_));
  TVELObjectRefs users;
  users.Add(other);
  CollectAttributesOfDomain(money->ID, *model_, users);
  ASSERT_EQ(users.Count(), 2);
  EXPECT_EQ(users.GetObject(0), a);
  EXPECT_EQ(users.GetObject(1), c);

  TVELObjectRefs all;
  model_->GetAllAttributes(all);
  ASSERT_EQ(all.Count(), 3);
  EXPECT_EQ(all.GetObject(0)->GetName(), "A");
  EXPECT_EQ(all.GetObject(1)->GetName(), "B");
  EXPECT_EQ(all.GetObject(2), c);
}

TEST_F(Domain, LinkedAttributeTakesTypeCheckAndDefault) {
  TVELDomain* money = AddDomain("Money", "DECIMAL", "VALUE >= 0", "0");
  money->DataType->SetLength("12");
  money->DataType->SetPrecision(2);
  TVELAttribute* price = Attr("Price", "VARCHAR");
  price->SetPropertyValue("DataType", "@Money");
  EXPECT_EQ(price->GetDomain(), money);
  EXPECT_EQ(price->DataType->DataType, "DECIMAL");
  EXPECT_EQ(price->DataType->Length, "12");
  EXPECT_EQ(price->DataType->Precision, 2);
  EXPECT_EQ(price->GetCheckConstraint(), "VALUE >= 0");
  EXPECT_EQ(price->GetDefaultValue(), "0");
  EXPECT_EQ(price->GetPropertyValue("DataType"), "@Money");
  EXPECT_EQ(price->GetScriptDataType(), "\"Money\"");
  EXPECT_EQ(price->GetPropertyState("CheckConstraint"), TVELPropertyState::ReadOnly);
  EXPECT_EQ(price->GetPropertyState("DefaultValue"), TVELPropertyState::ReadOnly);
  EXPECT_EQ(price->GetPropertyState("Length"), TVELPropertyState::ReadOnly);
  // The domain supplies both: the column has no check or default of its own.
  EXPECT_FALSE(price->CheckConstraint->IsDefined());
  EXPECT_FALSE(price->DefaultConstraint->IsDefined());

  // Read back from the element, the link is found again.
  TVELAttribute* back = entity_->AddChild<TVELAttribute>(false);
  back->ReadXMLBody(price->ToXML("ATTR"));
  EXPECT_EQ(back->DomainID, money->ID);
  EXPECT_EQ(back->GetPropertyValue("DataType"), "@Money");
  EXPECT_EQ(back->GetCheckConstraint(), "VALUE >= 0");

  // A plain type name drops the link and keeps what the domain gave.
  price->SetPropertyValue("DataType", "INTEGER");
  EXPECT_EQ(price->DomainID, -1);
  EXPECT_EQ(price->GetPropertyState("CheckConstraint"), TVELPropertyState::Editable);
  EXPECT_TRUE(price->CheckConstraint->IsDefined());
}

TEST_F(Domain, EmptyDomainValuesLeaveTheAttributesOwn) {
  TVELDomain* code = AddDomain("Code", "VARCHAR");
  TVELAttribute* a = Attr("A", "INTEGER");
  a->SetCheckConstraint("A > 1");
  a->SetDefaultValue("5");
  a->SetDomainID(code->ID);
  EXPECT_EQ(a->DataType->DataType, "VARCHAR");
  EXPECT_EQ(a->GetCheckConstraint(), "A > 1");
  EXPECT_EQ(a->GetDefaultValue(), "5");
  EXPECT_EQ(a->GetPropertyState("CheckConstraint"), TVELPropertyState::Editable);
  EXPECT_TRUE(a->CheckConstraint->IsDefined());
  EXPECT_TRUE(a->DefaultConstraint->IsDefined());
}

TEST_F(Domain, AutonumberSurvivesWhereTheDomainTypeAllowsIt) {
  TVELDomain* counter = AddDomain("Counter", "BIGINT");
  TVELDomain* text = AddDomain("Text", "VARCHAR");
  TVELAttribute* a = Attr("Id", "INTEGER");
  a->DataType->SetAutoNumber(true);
  a->DataType->SetSeed(100);
  a->DataType->SetIncrement(5);
  a->SetDomainID(counter->ID);
  EXPECT_EQ(a->DataType->DataType, "BIGINT");
  EXPECT_TRUE(a->DataType->AutoNumber);
  EXPECT_EQ(a->DataType->Seed, 100);
  EXPECT_EQ(a->DataType->Increment, 5);
  EXPECT_EQ(a->GetScriptDataType(), "\"Counter\" IDENTITY(100,5)");

  TVELAttribute* b = Attr("B", "INTEGER");
  b->DataType->SetAutoNumber(true);
  b->SetDomainID(text->ID);
  EXPECT_FALSE(b->DataType->AutoNumber);  // VARCHAR cannot number itself
}

TEST_F(Domain, DomainLinksFailQuietly) {
  TVELAttribute* a = Attr("A", "INTEGER");
  a->SetDomainID(4711);
  EXPECT_EQ(a->DomainID, -1);
  EXPECT_EQ(a->DataType->DataType, "INTEGER");
  TVELAttribute* loose = entity_->AddChild<TVELAttribute>(false);
  loose->ReadXMLBody("<NAME>L</NAME><ID>9</ID><DOMAINID>4711</DOMAINID><DT><DTLISTNAME>DATE</DTLISTNAME></DT>");
  EXPECT_EQ(loose->DomainID, -1);
  EXPECT_EQ(loose->DataType->DataType, "DATE");
}

TEST_F(Domain, DefaultValueForScripts) {
  TVELDomain* code = AddDomain("Code", "VARCHAR", "", "0");
  TVELDomain* qty = AddDomain("Qty", "INTEGER", "", "0");
  TVELDomain* image = AddDomain("Image", "BLOB", "", "0");
  TVELDomain* stamp = AddDomain("Stamp", "TIMESTAMP", "", "[CURRENT_TIMESTAMP]");
  EXPECT_EQ(code->DefaultCon->GetValueSQL(), "'0'");
  EXPECT_EQ(qty->DefaultCon->GetValueSQL(), "0");
  EXPECT_EQ(image->DefaultCon->GetValueSQL(), "0");
  EXPECT_EQ(stamp->DefaultCon->GetValueSQL(), "CURRENT_TIMESTAMP");
  TVELAttribute* a = Attr("A", "@Code");
  EXPECT_EQ(a->DefaultConstraint->GetValueSQL(), "'0'");
  // A domain's check keeps VALUE: it is no column's.
  code->SetCheckConstraint("VALUE <> ''");
  EXPECT_EQ(code->CheckCon->GetValueSQL(), "VALUE <> ''");
}
