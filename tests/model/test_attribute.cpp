// The attribute: its column constraints, key and not-null answers, links to
// domains, sequences and autonumber triggers, properties, check and element.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zNumberText.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

// Each test starts with a fresh model holding one entity, Orders, and adds its attributes to that
// entity. The model owns the entity and everything added to it; the tests work with plain pointers
// into it.
class Attribute : public ::testing::Test {
protected:
  void SetUp() override { Use(NewModel("full")); }

  // Replacing model_ destroys the earlier model, so pointers taken from it must not be used after
  // a second call. entity_ is set anew for that reason.
  void Use(std::unique_ptr<TVELDataDictionary> model) {
    model_ = std::move(model);
    auto entity = std::make_unique<TVELEntity>(model_.get());
    entity->Name = "Orders";
    entity->ID = model_->NewID();
    entity_ = model_->Add(std::move(entity));
  }
  // The name is assigned without any check for uniqueness, which lets the first test add two
  // attributes called A for each of its cases. The type goes in through the property, the same
  // path the domain tests use for names starting with @.
  TVELAttribute* Attr(const std::string& name, const char* type = "INTEGER") {
    TVELAttribute* a = entity_->AddChild<TVELAttribute>(false);
    a->Name = name;
    a->SetPropertyValue("DataType", type);
    return a;
  }
  // The identifier is chosen by the caller, because the tests link attributes to these objects by
  // number, and also try numbers that belong to no object or to one of the wrong type.
  TVELDatabaseObject* AddModelObject(const std::string& name, TVELObjectType type, int32_t id,
                                     const std::string& schema = "") {
    auto object = std::make_unique<TVELDatabaseObject>(model_.get());
    object->Name = name;
    object->ObjectType = type;
    object->ID = id;
    object->Schema = schema;
    return model_->Add(std::move(object));
  }
  // Writes the attribute out and reads it into a new one of the same entity, so that links in the
  // text are read against the same model. The original stays as it was and can be compared with
  // the result.
  TVELAttribute* Reload(const TVELAttribute& a) {
    TVELAttribute* back = entity_->AddChild<TVELAttribute>(false);
    back->ReadXMLBody(a.ToXML("ATTR"));
    return back;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* entity_ = nullptr;
};

}  // namespace

// A column constraint is made when first reached. Every way an attribute
// changes is run on one whose constraints were reached at once (as when they
// were made with it) and on one whose constraints were not: both write the
// same text, and their constraints, once reached, are the same.
TEST_F(Attribute, ColumnConstraintsMadeOnFirstUseActAsIfMadeWithTheAttribute) {
  TVELAttribute* valued = Attr("Source");
  valued->SetID(40);
  valued->SetNotNull(true);
  valued->SetDefaultValue("0");
  // The arrow makes the check constraint, and the option is something a bare value could not hold.
  // This source therefore hands over a made constraint, while the ones below hand over values at
  // most.
  valued->CheckConstraint->Options = "NOVALIDATE";
  TVELAttribute* plain = Attr("Plain");
  plain->SetID(41);
  // Required only: its not null holds "1" without being made.
  TVELAttribute* required = Attr("Required");
  required->SetID(42);
  required->SetNotNull(true);
  // A default and a check: their values are kept without making them.
  TVELAttribute* defaulted = Attr("Defaulted");
  defaulted->SetID(43);
  defaulted->SetDefaultValue("'none'");
  defaulted->SetCheckConstraint("Defaulted <> ''");
  const std::string noConstraints = "<NAME>Read</NAME><ID>9</ID><DT><DATATYPE>INTEGER</DATATYPE></DT>";
  // Each case pairs a description, shown when an expectation fails, with a change that is run once
  // on each of two attributes. The change must therefore give the same result both times and leave
  // its source attributes as they were.
  const std::vector<std::pair<std::string, std::function<void(TVELAttribute&)>>> cases = {
      {"new", [](TVELAttribute&) {}},
      {"numbered", [](TVELAttribute& a) { a.SetID(7); }},
      {"numbered, then written over", [](TVELAttribute& a) {
         a.SetID(7);
         // Writes the field without going through SetID. A constraint made afterwards must still
         // refer to the same attribute identifier as one that was there all along.
         a.ID = 9;
       }},
      {"read without constraints", [&](TVELAttribute& a) { a.ReadXMLBody(noConstraints); }},
      {"set and cleared", [](TVELAttribute& a) {
         // Values that were set and then cleared must leave no trace, whether a constraint held
         // them or the attribute did.
         a.SetNotNull(true);
         a.SetNotNull(false);
         a.SetDefaultValue("");
         a.SetCheckConstraint("");
       }},
      {"assigned from constraints, then from none", [&](TVELAttribute& a) {
         a.AssignFrom(valued, false);
         // The second assignment must also clear what the first one brought, including the check's
         // option.
         a.AssignFrom(plain, false);
       }},
      {"assigned from constraints", [&](TVELAttribute& a) { a.AssignFrom(valued, false); }},
      {"required", [](TVELAttribute& a) { a.SetNotNull(true); }},
      {"required, then numbered", [](TVELAttribute& a) {
         a.SetNotNull(true);
         // The value is held without a constraint at this point, and has to survive the
         // renumbering on its own.
         a.SetID(8);
       }},
      {"required, then read without constraints", [&](TVELAttribute& a) {
         a.SetNotNull(true);
         a.ReadXMLBody(noConstraints);
       }},
      {"required, then assigned from none", [&](TVELAttribute& a) {
         a.SetNotNull(true);
         a.AssignFrom(plain, false);
       }},
      {"assigned from a required column", [&](TVELAttribute& a) { a.AssignFrom(required, false); }},
      {"assigned from a required column, then numbered", [&](TVELAttribute& a) {
         a.AssignFrom(required, false);
         a.SetID(9);
       }},
      {"given a default and a check", [](TVELAttribute& a) {
         a.SetDefaultValue("1");
         a.SetCheckConstraint("A > 0");
       }},
      {"given a default, then numbered and read without constraints", [&](TVELAttribute& a) {
         a.SetDefaultValue("'x'");
         a.SetID(8);
         a.ReadXMLBody(noConstraints);
       }},
      {"given a default, then another, then none", [](TVELAttribute& a) {
         a.SetDefaultValue("0");
         // A kept value has to be replaced and finally dropped without disturbing the check set
         // between the two steps.
         a.SetDefaultValue("CURRENT_DATE");
         a.SetCheckConstraint("A > 0");
         a.SetDefaultValue("");
       }},
      {"assigned from a column with a default and a check", [&](TVELAttribute& a) { a.AssignFrom(defaulted, false); }},
      {"read from a column with a default and a check", [&](TVELAttribute& a) {
         a.ReadXMLBody(defaulted->WriteXMLBody());
       }},
  };
  // Joins the element text with the original identifier, the attribute references and the level,
  // so that a difference in any of them shows up as one unequal string, whether or not the element
  // text carries it.
  auto fingerprint = [](TVELConstraint* c) {
    return c->ToXML("C") + "|" + IntToStr(c->OriginalID) + "|" + c->AttributeIDs.GetCommaText() + "|" +
           IntToStr(static_cast<int>(c->Level));
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    TVELAttribute* early = Attr("A");
    TVELAttribute* late = Attr("A");
    // Calling get() makes a constraint, so from here on early has all three. Late is left
    // untouched until the fingerprints are taken.
    for (TVELConstraint* c : {early->NotNullConstraint.get(), early->DefaultConstraint.get(),
                              early->CheckConstraint.get()})
      ASSERT_NE(c, nullptr);
    // Both under one identifier, as the entity numbered them apart.
    early->SetID(100);
    late->SetID(100);
    change(*early);
    change(*late);
    // The text and the plain answers are compared before the fingerprints, because get() below
    // makes the constraints of late and so ends the difference this test is about.
    EXPECT_EQ(late->WriteXMLBody(), early->WriteXMLBody());
    EXPECT_EQ(late->IsNotNull(), early->IsNotNull());
    EXPECT_EQ(late->GetDefaultValue(), early->GetDefaultValue());
    EXPECT_EQ(fingerprint(late->NotNullConstraint.get()), fingerprint(early->NotNullConstraint.get()));
    EXPECT_EQ(fingerprint(late->DefaultConstraint.get()), fingerprint(early->DefaultConstraint.get()));
    EXPECT_EQ(fingerprint(late->CheckConstraint.get()), fingerprint(early->CheckConstraint.get()));
  }
  TVELAttribute* untouched = Attr("Untouched");
  EXPECT_FALSE(untouched->IsNotNull());
  EXPECT_EQ(untouched->GetCheckConstraint(), "");
  // The result is dropped on purpose: the call is here to show that writing does not make a
  // constraint as a side effect.
  untouched->WriteXMLBody();
  EXPECT_EQ(untouched->NotNullConstraint.Made(), nullptr) << "reading and writing make no constraint";
  EXPECT_EQ(untouched->CheckConstraint.Made(), nullptr);
  // Values alone, written out, copied and checked, make no constraint either.
  TVELAttribute* copy = Attr("Copy");
  copy->AssignFrom(defaulted, false);
  for (TVELAttribute* a : {defaulted, copy, required}) {
    a->WriteXMLBody();
    // Existing() only looks and gives null when nothing was made. Using the arrow or get() here
    // would make the constraint and defeat the expectation.
    for (const TVELColumnConstraint* c : {&a->NotNullConstraint, &a->DefaultConstraint, &a->CheckConstraint})
      EXPECT_EQ(c->Existing(), nullptr) << a->Name;
  }
  EXPECT_EQ(copy->GetDefaultValue(), "'none'");
  EXPECT_EQ(copy->GetCheckConstraint(), "Defaulted <> ''");
  // The arrow makes the copy's constraint from the kept value. The two lines after it show that
  // the copy has one from now on, while the attribute it was copied from still has none.
  EXPECT_EQ(copy->DefaultConstraint->Value, "'none'") << "made on first use with the value it kept";
  EXPECT_NE(copy->DefaultConstraint.Existing(), nullptr);
  EXPECT_EQ(defaulted->DefaultConstraint.Existing(), nullptr);
}

TEST_F(Attribute, ColumnConstraintsReferToTheAttribute) {
  TVELAttribute* a = Attr("Id");
  EXPECT_EQ(a->ObjectType, TVELObjectType::Attribute);
  // The identifiers are fixed by kind: 1 for not null, 2 for default and 3 for check. They do not
  // come from the model's numbering, and reading an attribute back keeps them.
  EXPECT_EQ(a->NotNullConstraint->ID, 1);
  EXPECT_EQ(a->DefaultConstraint->ID, 2);
  EXPECT_EQ(a->CheckConstraint->ID, 3);
  for (TVELConstraint* c : {a->NotNullConstraint.get(), a->DefaultConstraint.get(), a->CheckConstraint.get()}) {
    EXPECT_EQ(c->AttributeIDs.GetCommaText(), "2");
    EXPECT_EQ(c->Level, TVELConstraintLevel::ColumnConstraint);
    EXPECT_EQ(c->GetEntity(), entity_);
    EXPECT_TRUE(c->NameTemplate.empty());
  }
  EXPECT_EQ(a->NotNullConstraint->Kind, TVELConstraintKind::NotNull);
  EXPECT_EQ(a->DefaultConstraint->Kind, TVELConstraintKind::Default);
  EXPECT_EQ(a->CheckConstraint->Kind, TVELConstraintKind::Check);
  a->SetID(7);
  // SetID has to carry the new number into constraints that are already made: their reference
  // moves from 2 to 7.
  for (TVELConstraint* c : {a->NotNullConstraint.get(), a->DefaultConstraint.get(), a->CheckConstraint.get()})
    EXPECT_EQ(c->AttributeIDs.GetCommaText(), "7");
  // Constructed outside an entity, they refer to the identifier it has.
  TVELAttribute loose(nullptr);
  EXPECT_EQ(loose.CheckConstraint->AttributeIDs.GetCommaText(), "0");
  EXPECT_EQ(a->GetDisplayName(), "Orders.Id");
}

TEST_F(Attribute, NotNullHoldsOnlyForOne) {
  TVELAttribute* a = Attr("A");
  // The value is compared as exact text. Only "1" counts, so "Yes" does not, and neither does " 1"
  // with its leading space.
  for (auto [value, expected] : std::vector<std::pair<const char*, bool>>{
           {"1", true}, {"Yes", false}, {"", false}, {"0", false}, {" 1", false}}) {
    a->NotNullConstraint->Value = value;
    EXPECT_EQ(a->IsNotNull(), expected) << value;
    EXPECT_EQ(a->GetPropertyValue("NotNull"), expected ? "Yes" : "No");
  }
  // Neither the property's name nor its value depends on case, and "yes" is stored as "1". Turning
  // the setting off stores an empty text, not "0".
  a->SetPropertyValue("notnull", "yes");
  EXPECT_EQ(a->NotNullConstraint->Value, "1");
  a->SetNotNull(false);
  EXPECT_EQ(a->NotNullConstraint->Value, "");
}

TEST_F(Attribute, KeyMembership) {
  TVELAttribute* a = Attr("A");
  EXPECT_EQ(a->GetPropertyValue("Key"), "");
  // "PK" and "PrimaryKey" reach the same key membership, whereas "Key" gives the display text:
  // "(PK)" for a member and empty for the rest.
  a->SetPropertyValue("PK", "Yes");
  EXPECT_TRUE(a->IsPrimaryKey());
  EXPECT_TRUE(a->IsNotNull());  // the target's keys are always required
  EXPECT_EQ(a->GetPropertyValue("Key"), "(PK)");
  EXPECT_EQ(a->GetPropertyValue("PrimaryKey"), "Yes");
  EXPECT_EQ(a->GetPropertyState("Key"), TVELPropertyState::ReadOnly);

  // A required key column cannot be made nullable in the editor.
  EXPECT_EQ(a->GetPropertyState("NotNull"), TVELPropertyState::ReadOnly);
  // Asking for the state of "NotNull" is a query: a key column made
  // nullable stays so (the model check reports it), and its box is open
  // so that the user can mend it without unsetting the key.
  a->SetNotNull(false);
  // The state follows from two facts together: the property is read-only only while the column is
  // both in the key and required. Either one missing makes it editable.
  EXPECT_EQ(a->GetPropertyState("NotNull"), TVELPropertyState::Editable);
  EXPECT_FALSE(a->IsNotNull());
  // Without a message handler Check throws its first finding, and ErrorOf turns that into the text
  // compared here.
  EXPECT_EQ(ErrorOf([&] { a->Check(false, nullptr); }), "Primary key attribute must be not null (required).");
  a->SetPropertyValue("NotNull", "Yes");
  EXPECT_TRUE(a->IsNotNull());
  EXPECT_EQ(a->GetPropertyState("NotNull"), TVELPropertyState::ReadOnly);
  a->SetNotNull(false);
  // The column is already in the key, yet setting it again still makes it required. Taking it out
  // of the key below opens the property again.
  a->SetPrimaryKey(true);
  EXPECT_TRUE(a->IsNotNull());
  a->SetPrimaryKey(false);
  EXPECT_EQ(a->GetPropertyState("NotNull"), TVELPropertyState::Editable);
}

TEST_F(Attribute, DataTypeNamesAndDomainLinks) {
  TVELAttribute* a = Attr("A");
  // A leading @ asks for a domain by name. When none is found the text is kept as the type's name
  // and no link is made, so what was typed is not lost.
  a->SetPropertyValue("DataType", "@Nothing");
  EXPECT_EQ(a->DomainID, -1);
  EXPECT_EQ(a->DataType->DataType, "@Nothing");
  EXPECT_EQ(a->GetPropertyValue("DataType"), "@Nothing");

  auto money = std::make_unique<TVELDomain>(model_.get());
  money->Name = "Money";
  money->ID = 40;
  money->DataType->SetDataType("DECIMAL");
  money->DataType->SetLength("10");
  model_->Add(std::move(money));
  // An object with a valid identifier but of another type, used at the end of the test to show
  // that a domain link looks at the type as well as the number.
  AddModelObject("NotADomain", TVELObjectType::Sequence, 41);
  // The lookup ignores case, and the property then answers with the domain's own spelling,
  // "@Money".
  a->SetPropertyValue("DataType", "@money");
  EXPECT_EQ(a->DomainID, 40);
  EXPECT_EQ(a->GetPropertyValue("DataType"), "@Money");
  EXPECT_EQ(a->GetPropertyValue("DomainName"), "Money");
  EXPECT_EQ(a->DataType->DataType, "DECIMAL");  // the domain supplies the type
  // While the link stands the domain's length of 10 wins and the 12 has no effect. After a plain
  // type name ends the link, the same call is accepted and gives VARCHAR(12).
  a->SetPropertyValue("Length", "12");
  EXPECT_EQ(a->DataType->Length, "10");
  a->SetPropertyValue("DataType", "VARCHAR");
  EXPECT_EQ(a->DomainID, -1);
  EXPECT_EQ(a->DataType->DataType, "VARCHAR");
  a->SetPropertyValue("Length", "12");
  EXPECT_EQ(a->GetPropertyValue("Length"), "12");
  EXPECT_EQ(a->GetPropertyValue("GetScriptDataType"), "VARCHAR(12)");

  // An identifier of something else is no domain link.
  a->SetDomainID(41);
  EXPECT_EQ(a->DomainID, -1);
}

TEST_F(Attribute, SequenceAsDefaultFillsTheTemplate) {
  // The expectations below depend on this setting, which the model named "full" brings along.
  // Other tests here set it to 0 or 1 to put sequence defaults out of use.
  ASSERT_EQ(model_->DatabaseSettings->simulateautonumber, 3);
  // Both placeholders are filled from the linked sequence: the first becomes "sales"."SEQ_ORDERS"
  // with quotes and schema, the second the bare SEQ_ORDERS.
  model_->DatabaseSettings->autonumberdefaulttemplate = "NEXT VALUE FOR %QuotedQualifiedSeqName% /* %seqname% */";
  AddModelObject("SEQ_ORDERS", TVELObjectType::Sequence, 12, "sales");
  TVELAttribute* a = Attr("Id");
  a->SetPropertyValue("AttributeSequence", "seq_orders");
  EXPECT_EQ(a->SequenceID, 12);
  EXPECT_TRUE(a->HasAutoNumberDefault());
  EXPECT_EQ(a->GetDefaultValue(), "NEXT VALUE FOR \"sales\".\"SEQ_ORDERS\" /* SEQ_ORDERS */");
  EXPECT_EQ(a->GetPropertyValue("AttributeSequence"), "SEQ_ORDERS");
  EXPECT_EQ(ReadRawLeafFromXML("SEQID", a->WriteXMLBody(), "(absent)"), "12");
  // An unknown name clears the link instead of keeping the old one, and the default text goes with
  // it because it was derived from the sequence.
  a->SetSequenceByName("nothing of that name");
  EXPECT_EQ(a->SequenceID, -1);
  EXPECT_FALSE(a->HasAutoNumberDefault());
  EXPECT_EQ(a->GetDefaultValue(), "");

  // A text type cannot be numbered.
  TVELAttribute* text = Attr("Code", "VARCHAR");
  // Writing the field directly leaves the 12 in place. GetSequenceID is the one that takes the
  // data type into account and answers -1.
  text->SequenceID = 12;
  EXPECT_EQ(text->GetSequenceID(), -1);
  EXPECT_EQ(text->GetPropertyState("AttributeSequence"), TVELPropertyState::ReadOnly);
  EXPECT_EQ(a->GetPropertyState("AttributeSequence"), TVELPropertyState::Editable);
  EXPECT_EQ(a->GetPropertyState("AutoNumberDefault"), TVELPropertyState::Editable);
  EXPECT_EQ(a->GetPropertyState("AutoNumberTrigger"), TVELPropertyState::NotApplicable);
}

TEST_F(Attribute, SequenceLinksTheTargetCannotUse) {
  AddModelObject("SEQ", TVELObjectType::Sequence, 12);
  TVELAttribute* a = Attr("Id");
  model_->DatabaseSettings->simulateautonumber = 0;
  a->SetSequenceID(12);
  EXPECT_EQ(a->GetSequenceID(), -1);
  // The field still holds 12, as the "12" written further down shows. Only the effective answer
  // and the written text are -1 on this target, so a reloaded attribute really loses the link.
  EXPECT_EQ(ReadRawLeafFromXML("SEQID", a->WriteXMLBody(), "(absent)"), "-1");
  EXPECT_EQ(Reload(*a)->SequenceID, -1);
  EXPECT_EQ(a->GetPropertyState("AttributeSequence"), TVELPropertyState::NotApplicable);

  // Without a data-type list the link is kept as long as the object exists.
  model_->DatabaseSettings->simulateautonumber = 3;
  // With an empty list GetSequenceID still gives no effective link, but writing keeps the stored
  // number, so the link survives saving and loading.
  model_->DataTypes = std::make_unique<TSLDatatypes>();
  EXPECT_EQ(a->GetSequenceID(), -1);
  EXPECT_EQ(ReadRawLeafFromXML("SEQID", a->WriteXMLBody(), "(absent)"), "12");
  EXPECT_EQ(Reload(*a)->SequenceID, 12);
  // No object has the identifier 13, so a link that is set but leads nowhere is written as -1. A
  // link that was never set, as below, leaves the element out altogether.
  a->SequenceID = 13;
  EXPECT_EQ(ReadRawLeafFromXML("SEQID", a->WriteXMLBody(), "(absent)"), "-1");
  a->SequenceID = -1;
  EXPECT_EQ(ReadRawLeafFromXML("SEQID", a->WriteXMLBody(), "(absent)"), "(absent)");
}

TEST_F(Attribute, AutonumberTriggerComesAndGoesWithTheSwitch) {
  model_->DatabaseSettings->simulateautonumber = 1;
  TVELAttribute* a = Attr("Id");
  // Turning the switch on creates the trigger inside the entity, fills its code from the settings'
  // template and stores its identifier in the attribute.
  a->SetPropertyValue("AutoNumberTrigger", "Yes");
  ASSERT_EQ(entity_->Triggers.Count(), 1);
  TVELTrigger* trigger = entity_->GetTrigger(0);
  EXPECT_EQ(a->TriggerID, trigger->ID);
  EXPECT_EQ(trigger->GetName(), "Trg_Orders1");
  EXPECT_EQ(trigger->Code, model_->DatabaseSettings->autonumbertriggertemplate);
  EXPECT_EQ(a->GetTriggerID(), trigger->ID);
  EXPECT_EQ(trigger->FindAttribute(), a);
  // As long as the attribute uses the trigger, it cannot be deleted on its own; the attribute's
  // switch is the way to remove it.
  EXPECT_THROW(trigger->CanDelete(), EVELError);
  EXPECT_EQ(ReadRawLeafFromXML("AUTONUMBERTRIGGER", a->WriteXMLBody(), "(absent)"), "1");
  EXPECT_EQ(ReadRawLeafFromXML("TRIGID", a->WriteXMLBody(), "(absent)"), "2");

  const int32_t firstID = a->TriggerID;
  // Turning the switch off deletes the trigger but leaves its number in TriggerID. GetTriggerID is
  // therefore the one to ask, as it answers -1 by then.
  a->SetAutoNumberTrigger(false);
  EXPECT_EQ(entity_->Triggers.Count(), 0);
  EXPECT_EQ(a->TriggerID, firstID);
  EXPECT_EQ(a->GetTriggerID(), -1);
  a->SetAutoNumberTrigger(true);
  ASSERT_EQ(entity_->Triggers.Count(), 1);
  // A new trigger with a new identifier is made. The stale number is replaced and does not lead
  // back to the deleted trigger.
  EXPECT_NE(a->TriggerID, firstID);
  EXPECT_EQ(a->TriggerID, entity_->GetTrigger(0)->ID);

  // On a target without trigger numbering the link is not effective.
  model_->DatabaseSettings->simulateautonumber = 0;
  EXPECT_FALSE(a->HasAutoNumberTrigger());
  // The number is still stored but written as -1, and the flag's element is left out, so the saved
  // text claims no trigger on this target.
  EXPECT_EQ(ReadRawLeafFromXML("TRIGID", a->WriteXMLBody(), "(absent)"), "-1");
  EXPECT_EQ(ReadRawLeafFromXML("AUTONUMBERTRIGGER", a->WriteXMLBody(), "(absent)"), "(absent)");
}

TEST_F(Attribute, CopiesRunNoSetter) {
  model_->DatabaseSettings->simulateautonumber = 1;
  TVELAttribute* a = Attr("Id");
  a->SetAutoNumberTrigger(true);
  a->SetCheckConstraint("Id > 0");
  a->Collate = "C";
  a->SetNullability("NULL");
  a->AutoNum = true;
  TVELAttribute* copy = entity_->AddChild<TVELAttribute>(false);
  copy->AssignFrom(a, false);
  // Copying with the setter would have added a second trigger to the entity. Instead the copy
  // takes the flag and the number as they are, and both attributes name the same trigger.
  EXPECT_EQ(entity_->Triggers.Count(), 1);
  EXPECT_TRUE(copy->AutoNumberTrigger);
  EXPECT_EQ(copy->TriggerID, a->TriggerID);
  EXPECT_EQ(copy->GetCheckConstraint(), "Id > 0");
  // The two texts are compared joined together: "C" and "NULL" give "CNULL".
  EXPECT_EQ(copy->Collate + copy->GetNullability(), "CNULL");
  EXPECT_TRUE(copy->AutoNum);
  EXPECT_EQ(copy->DataType->DataType, "INTEGER");
  EXPECT_EQ(copy->CheckConstraint->AttributeIDs.GetCommaText(), IntToStr(a->ID));
}

TEST_F(Attribute, ElementFormReadsBack) {
  TVELAttribute* a = Attr("Price", "DECIMAL");
  a->SetNotNull(true);
  a->SetDefaultValue("0");
  a->SetCheckConstraint("VALUE >= 0");
  a->NotNullConstraint->NameTemplate = "NN_%colname%";
  a->SetPackageName("Money");
  a->PackageItem = 1;
  a->AutoNum = true;
  a->SetAttributeOptions("opt");
  const std::string body = a->WriteXMLBody();
  // The domain link is written even when there is none, as -1, unlike the sequence and trigger
  // links, which are left out when unset.
  EXPECT_EQ(ReadRawLeafFromXML("DOMAINID", body, "(absent)"), "-1");
  EXPECT_EQ(ReadRawLeafFromXML("PKGITEM", body, "(absent)"), "1");
  TVELAttribute* back = Reload(*a);
  // Writing the reloaded attribute must give the very same text, so a value lost or altered on the
  // way shows up without a separate expectation for it.
  EXPECT_EQ(back->WriteXMLBody(), body);
  EXPECT_EQ(back->NotNullConstraint->NameTemplate, "NN_%colname%");
  EXPECT_EQ(back->CheckConstraint->ID, 3);
  EXPECT_EQ(back->DefaultConstraint->AttributeIDs.GetCommaText(), IntToStr(back->ID));

  // Unset values leave their elements out; an empty check keeps its identifier.
  TVELAttribute* plain = Attr("Plain");
  const std::string plainBody = plain->WriteXMLBody();
  for (const char* tag : {"NNCON", "CCON", "DEFCON", "PKGNAME", "SEQID", "TRIGID", "AUTONUM", "COLLATE"})
    EXPECT_EQ(ReadRawLeafFromXML(tag, plainBody, "(absent)"), "(absent)") << tag;
  EXPECT_EQ(Reload(*plain)->CheckConstraint->ID, 3);

  // Flags also read as YES; bad numbers fail the read.
  TVELAttribute* flags = entity_->AddChild<TVELAttribute>(false);
  // The number is taken as it stands, although no object with identifier 5 was added; whether the
  // link can be used is not decided while reading.
  flags->ReadXMLBody("<NAME>F</NAME><AUTONUM>yes</AUTONUM><SEQID>5</SEQID>");
  EXPECT_TRUE(flags->AutoNum);
  EXPECT_EQ(flags->SequenceID, 5);
  EXPECT_THROW(flags->ReadXMLBody("<NAME>F</NAME><PKGITEM>x</PKGITEM>"), EVELConvertError);
}

// The options, nullability, package name and script's sequence name share one
// store made on demand: each keeps its own value through sets, copies and
// reads however the others come and go.
TEST_F(Attribute, RarelySetTextsKeepTheirValuesApart) {
  TVELAttribute* a = Attr("Code");
  // Joining the four texts gives an empty string only if each one is empty.
  EXPECT_EQ(a->GetAttributeOptions() + a->GetNullability() + a->GetPackageName() + a->GetSequenceNameFromScript(), "");
  a->SetAttributeOptions("opt");
  a->SetNullability("NULL");
  a->SetSequenceNameFromScript("code_seq");
  // Emptying one leaves the others as they were; emptying all and setting
  // one again starts from empty values.
  a->SetNullability("");
  EXPECT_EQ(a->GetAttributeOptions(), "opt");
  EXPECT_EQ(a->GetSequenceNameFromScript(), "code_seq");
  a->SetAttributeOptions("");
  a->SetSequenceNameFromScript("");
  a->SetPackageName("Std");
  EXPECT_EQ(a->GetAttributeOptions() + a->GetNullability() + a->GetSequenceNameFromScript(), "");
  EXPECT_EQ(a->GetPackageName(), "Std");
  // A value set from another of the same attribute's texts.
  a->SetAttributeOptions(a->GetPackageName());
  EXPECT_EQ(a->GetAttributeOptions(), "Std");

  // A copy takes the options, nullability and package name, empty ones too,
  // and keeps its own script's sequence name.
  a->SetNullability("NULL");
  TVELAttribute* copy = Attr("Copy");
  copy->SetSequenceNameFromScript("own_seq");
  copy->AssignFrom(a, false);
  EXPECT_EQ(copy->GetAttributeOptions(), "Std");
  EXPECT_EQ(copy->GetNullability(), "NULL");
  EXPECT_EQ(copy->GetPackageName(), "Std");
  EXPECT_EQ(copy->GetSequenceNameFromScript(), "own_seq");
  // Copying from an attribute that has none of these texts must empty the three in the copy, not
  // skip them as absent.
  copy->AssignFrom(Attr("Plain"), false);
  EXPECT_EQ(copy->GetAttributeOptions() + copy->GetNullability() + copy->GetPackageName(), "");
  EXPECT_EQ(copy->GetSequenceNameFromScript(), "own_seq");

  // The element holds the options and the package name only; reading one
  // without them empties them and leaves the unsaved texts alone.
  const std::string body = a->WriteXMLBody();
  EXPECT_EQ(ReadRawLeafFromXML("ATTROPT", body, "(absent)"), "Std");
  EXPECT_EQ(ReadRawLeafFromXML("PKGNAME", body, "(absent)"), "Std");
  // Nothing else in this attribute's element contains the word, so not finding it shows that the
  // nullability is not saved.
  EXPECT_EQ(body.find("NULL"), std::string::npos);
  TVELAttribute* back = Reload(*a);
  EXPECT_EQ(back->GetAttributeOptions(), "Std");
  EXPECT_EQ(back->GetPackageName(), "Std");
  EXPECT_EQ(back->WriteXMLBody(), body);
  a->SetSequenceNameFromScript("code_seq");
  a->ReadXMLBody("<NAME>Code</NAME>");
  EXPECT_EQ(a->GetAttributeOptions() + a->GetPackageName(), "");
  EXPECT_EQ(a->GetNullability(), "NULL");
  EXPECT_EQ(a->GetSequenceNameFromScript(), "code_seq");
}
TEST_F(Attribute, StatesFollowTheTarget) {
  TVELAttribute* a = Attr("A");
  EXPECT_EQ(a->GetPropertyState("Collate"), TVELPropertyState::Editable);
  EXPECT_EQ(a->GetPropertyState("Comment"), TVELPropertyState::Editable);
  EXPECT_EQ(a->GetPropertyState("NotNullConstraintName"), TVELPropertyState::Editable);
  a->SetPackageName("P");
  EXPECT_EQ(a->GetPropertyState("Key"), TVELPropertyState::Editable);  // an unresolved package item

  // The first model is destroyed here together with the attribute a, so only p may be used from
  // now on.
  Use(NewModel("poor"));
  TVELAttribute* p = Attr("P");
  for (const char* name : {"Collate", "Comment", "CheckConstraintName", "NotNullConstraintNameTemplate",
                           "DefaultConstraintName", "AttributeSequence", "AutoNumberTrigger", "AutoNumberDefault"})
    EXPECT_EQ(p->GetPropertyState(name), TVELPropertyState::NotApplicable) << name;
}

TEST_F(Attribute, NameValidation) {
  Attr("Id");
  TVELAttribute* a = Attr("Name");
  // Names are compared without regard to case: "ID" collides with the existing "Id", and the
  // message quotes the name as typed.
  EXPECT_EQ(ErrorOf([&] { a->ValidatePropertyValue("ObjectName", "ID"); }),
            "Attribute name \"ID\" is not unique.");
  EXPECT_EQ(ErrorOf([&] { a->ValidatePropertyValue("ObjectName", ""); }), "Attribute name may not be empty.");
  // An attribute's own present name is no duplicate of itself.
  EXPECT_EQ(ErrorOf([&] { a->ValidatePropertyValue("ObjectName", "Name"); }), "(no error)");
  // A domain name that leads nowhere passes validation, in line with the setter, which keeps such
  // a text as the type's name.
  EXPECT_EQ(ErrorOf([&] { a->ValidatePropertyValue("DataType", "@Anything"); }), "(no error)");
}

TEST_F(Attribute, CheckReportsEachCase) {
  // The set-up builds an attribute on the shared entity and returns it. What it adds stays there
  // for the following cases, which is why each one uses column names of its own.
  struct TCase {
    const char* what;
    std::function<TVELAttribute*()> setUp;
    std::vector<std::string> expected;
  };
  const std::vector<TCase> cases = {
      {"key not required",
       [&] {
         TVELAttribute* a = Attr("K1");
         // Adds the column to the key without making it required, which SetPrimaryKey would have
         // done, so that the fault to be reported exists.
         entity_->AddToPrimaryKey(*a);
         return a;
       },
       {"Primary key attribute must be not null (required)."}},
      {"binary default",
       [&] {
         TVELAttribute* a = Attr("B1", "BLOB");
         a->SetDefaultValue("0");
         return a;
       },
       {"Binary data type \"BLOB\" does not allow a default value."}},
      {"unique not required",
       [&] {
         TVELAttribute* a = Attr("U1");
         // Two unique constraints contain the column, but the expected list has one message: the
         // finding is reported per attribute, not per constraint.
         for (int i = 0; i < 2; ++i)
           entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint)
               ->AttributeIDs.AddAttribute(*a);
         return a;
       },
       {"Attribute is part of one or more unique constraint(s) but is not defined as not null."}},
      {"autonumber not required",
       [&] {
         TVELAttribute* a = Attr("N1");
         a->DataType->AutoNumber = true;
         // An index on this column alone satisfies the other autonumber rule, leaving the missing
         // not null as the only finding.
         entity_->AddChild<TVELIndex>(false)->AddColumn(a, "");
         return a;
       },
       {"Autonumber/AUTO_INCREMENT attribute must be required."}},
      {"autonumber not indexed",
       [&] {
         TVELAttribute* a = Attr("I1");
         a->DataType->AutoNumber = true;
         a->SetNotNull(true);
         // An index over two columns does not satisfy the rule, even with the autonumber column
         // first. The column is made required above so that no second message appears.
         TVELIndex* wider = entity_->AddChild<TVELIndex>(false);
         wider->AddColumn(a, "");
         wider->AddColumn(Attr("Other"), "");
         return a;
       },
       {"Autonumber/AUTO_INCREMENT attribute must be indexed (Primary key or user defined index)."}},
      {"autonumber key", [&] {
         TVELAttribute* a = Attr("I2");
         a->DataType->AutoNumber = true;
         // This one call satisfies both rules, as it makes the column required and key membership
         // counts as being indexed.
         a->SetPrimaryKey(true);
         return a;
       },
       {}},
  };
  for (const TCase& c : cases) {
    TVELAttribute* a = c.setUp();
    TMessageCollector collected;
    // With a handler the findings go to the collector and Check still returns true. The result
    // alone therefore does not tell whether there were errors.
    EXPECT_TRUE(a->Check(false, collected.Event()));
    EXPECT_EQ(collected.Texts(), c.expected) << c.what;
    for (const TCollectedMessage& m : collected.messages) {
      EXPECT_EQ(m.kind, TVELMessageKind::Error);
      EXPECT_EQ(m.object, a);
    }
    if (!c.expected.empty()) {
      EXPECT_EQ(ErrorOf([&] { a->Check(false, nullptr); }), c.expected.front());
    }
  }

  // A lost domain is dropped without a message.
  TVELAttribute* orphan = Attr("O");
  // No object has the identifier 77. Check repairs the attribute here by resetting the link, so it
  // can change what it examines.
  orphan->DomainID = 77;
  TMessageCollector quiet;
  orphan->Check(false, quiet.Event());
  EXPECT_EQ(orphan->DomainID, -1);
  EXPECT_TRUE(quiet.messages.empty());
}
