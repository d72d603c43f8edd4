// Name templates expanded for entities, attributes, indexes, constraints,
// domains, relationships, triggers, views and sequences.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabels.h"
#include "model/zNameTemplates.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zModelTestSupport.h"

namespace {

// Checks what the placeholders of a name template turn into for the different kinds of model
// object. The base fixture builds one entity with two attributes; a derived fixture adds a second
// entity and a relationship between the two. Tests either set NameTemplate and read the result
// through GetName(), or hand a text to ExpandNameTemplate() together with the object whose
// placeholders should apply. Counters come from positions in lists, so the order in which a test
// adds its objects decides the numbers it expects. The raw pointers lead into the model and are
// good only while model_ lives.
class NameTemplates : public ::testing::Test {
protected:
  // ID is added before QTY, which makes them attributes 1 and 2 of ORDERS.
  void SetUp() override {
    model_ = NewModel("full");
    entity_ = NewEntity("ORDERS");
    entity_->Abbreviation = "ORD";
    id_ = Attr("ID");
    qty_ = Attr("QTY");
  }
  // The model takes the entity over through the moved unique_ptr, so the returned pointer must not
  // be deleted. No ID is set here; an entity that is to be the end of a relationship needs one
  // assigned afterwards.
  TVELEntity* NewEntity(const std::string& name) {
    auto entity = std::make_unique<TVELEntity>(model_.get());
    entity->Name = name;
    return model_->Add(std::move(entity));
  }
  // Leaving out the entity, or passing null, adds the attribute to ORDERS, so entity_ must already
  // be set by then.
  TVELAttribute* Attr(const std::string& name, TVELEntity* entity = nullptr) {
    TVELAttribute* a = (entity ? entity : entity_)->AddChild<TVELAttribute>(false);
    a->Name = name;
    return a;
  }
  TVELIndex* NewIndex(TVELEntity* entity = nullptr) { return (entity ? entity : entity_)->AddChild<TVELIndex>(false); }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* entity_ = nullptr;
  TVELAttribute* id_ = nullptr;
  TVELAttribute* qty_ = nullptr;
};

}  // namespace

// Two indexes on one table make the counter visible: it is the one-based position in the entity's
// index list, so the first index gives 1 and the second 2.
TEST_F(NameTemplates, Index) {
  TVELIndex* first = NewIndex();
  TVELIndex* second = NewIndex();
  // Only the second index gets a column; the first stays empty for the last check.
  second->AddColumn(qty_, "");
  // Letter case in a placeholder makes no difference: "%TableName%" gives ORDERS and "%COUNTER%"
  // gives 2.
  second->NameTemplate = "%TableName%_%COUNTER%";
  EXPECT_EQ(second->GetName(), "ORDERS_2");
  struct Case {
    const char* text;
    const char* expanded;
  };
  // The abbreviation row holds the long and the short form in one text and both are filled, unlike
  // at the ends of a relationship, where the long form shuts out the short one.
  for (const Case& c : std::vector<Case>{
           {"IX_%table%_%column%", "IX_ORDERS_QTY"},
           {"%tableabb%_%tableabbreviation%_%counter%", "ORD_ORD_2"},
           {"%quotedsimpletablename%|%nonquotedsimpletablename%", "\"ORDERS\"|ORDERS"},
           {"%table%%table%%unknown%", "ORDERSORDERS%unknown%"},
       })
    EXPECT_EQ(ExpandNameTemplate(second, c.text), c.expanded) << c.text;
  // No columns: the column placeholder gives nothing.
  EXPECT_EQ(ExpandNameTemplate(first, "IX_%counter%_%column%"), "IX_1_");
}

TEST_F(NameTemplates, EntityKeepsColumnPlaceholders) {
  // The schema makes the qualified forms differ from the simple ones. Quoting works on each part,
  // hence "sales"."ORDERS", while "%table%" stays plain ORDERS.
  entity_->Schema = "sales";
  // An entity has no single column to offer, so "%column%" stays as typed instead of becoming
  // empty.
  EXPECT_EQ(ExpandNameTemplate(entity_, "T_%table%_%column%"), "T_ORDERS_%column%");
  EXPECT_EQ(ExpandNameTemplate(entity_, "%quotedqualifiedtablename%/%nonquotedqualifiedtablename%"),
            "\"sales\".\"ORDERS\"/sales.ORDERS");
}

TEST_F(NameTemplates, Constraints) {
  TVELConstraint* key = entity_->PKConstraint.get();
  key->NameTemplate = "PK_%table%";
  EXPECT_EQ(key->GetName(), "PK_ORDERS");
  // The primary key is not counted among the table constraints: its counter is 0, and the check
  // constraint added below is number 1.
  EXPECT_EQ(ExpandNameTemplate(key, "%counter%"), "0");

  // This constraint belongs to the attribute, and both values are reached through it: its entity
  // gives ORDERS and the attribute itself QTY.
  qty_->NotNullConstraint->NameTemplate = "NN_%table%_%column%";
  EXPECT_EQ(qty_->NotNullConstraint->GetName(), "NN_ORDERS_QTY");

  // The check constraint is added before the unique one, which gives them the counters 1 and 2
  // expected below.
  TVELConstraint* check = entity_->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  TVELConstraint* unique = entity_->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
  unique->AttributeIDs.AddAttribute(*qty_);
  EXPECT_EQ(ExpandNameTemplate(unique, "UQ_%tablename%_%columnname%_%counter%"), "UQ_ORDERS_QTY_2");
  // A column placeholder belongs to single-column unique constraints only.
  check->AttributeIDs.AddAttribute(*qty_);
  EXPECT_EQ(ExpandNameTemplate(check, "CK_%table%_%column%_%counter%"), "CK_ORDERS_%column%_1");
  // With a second column the constraint no longer has one column to name, so the placeholder that
  // gave QTY above now stays in the text.
  unique->AttributeIDs.AddAttribute(*id_);
  EXPECT_EQ(ExpandNameTemplate(unique, "UQ_%column%"), "UQ_%column%");
}

// The brackets are part of the stored name. For an attribute "%tablename%" gives the name with
// them, for an index the same placeholder gives it without; "%nonquotedsimpletablename%" drops
// them for the attribute too.
TEST_F(NameTemplates, DelimitedEntityName) {
  TVELEntity* details = NewEntity("[Order Details]");
  TVELAttribute* line = Attr("Line", details);
  TVELIndex* index = NewIndex(details);
  EXPECT_EQ(ExpandNameTemplate(line, "%tablename%.%column%_%counter%"), "[Order Details].Line_1");
  EXPECT_EQ(ExpandNameTemplate(index, "%tablename%"), "Order Details");
  EXPECT_EQ(ExpandNameTemplate(line, "%nonquotedsimpletablename%"), "Order Details");
}

// A text with no "%" must come back as it went in, whatever the object, and a null object is
// accepted as well. The bare words "table" and "counter" are no placeholders.
TEST_F(NameTemplates, WithoutPercentUnchangedForEveryClass) {
  TVELIndex* index = NewIndex();
  TVELTrigger* trigger = entity_->AddChild<TVELTrigger>(false);
  const std::vector<const TVELNamedObject*> objects = {entity_, qty_, index, entity_->PKConstraint.get(),
                                                       qty_->CheckConstraint.get(), trigger, nullptr};
  for (const TVELNamedObject* object : objects) EXPECT_EQ(ExpandNameTemplate(object, "table counter"), "table counter");
  // Classes without a group of their own keep their placeholders.
  EXPECT_EQ(ExpandNameTemplate(trigger, "%counter%"), "%counter%");
}

TEST_F(NameTemplates, DomainTriggerViewAndSequence) {
  const auto* domain = AddTopObject<TVELDomain>(*model_, "[Money Type]", "fin");
  const auto* view = AddTopObject<TVELView>(*model_, "[Open Orders]", "sales");
  const auto* sequence = AddTopObject<TVELSequence>(*model_, "[Order No]", "sales");
  const auto* procedure = AddTopObject<TVELProcedure>(*model_, "P1");
  TVELTrigger* trigger = entity_->AddChild<TVELTrigger>(false);
  trigger->Name = "[T Ins]";
  // The schema is set to show that it does not reach the name: even the qualified trigger forms
  // give "T Ins", not "sales.T Ins".
  trigger->Schema = "sales";
  struct Case {
    const TVELNamedObject* object;
    const char* text;
    const char* expanded;
  };
  for (const Case& c : std::vector<Case>{
           {domain, "D_%DomainName%", "D_Money Type"},
           {domain, "%quotedqualifieddomainname%|%nonquotedqualifieddomainname%",
            "\"fin\".\"Money Type\"|fin.Money Type"},
           {domain, "%quotedsimpledomainname%|%nonquotedsimpledomainname%|%table%",
            "\"Money Type\"|Money Type|%table%"},
           // Every trigger name form is the bare name; the table is the owner's.
           {trigger, "%TriggerName%_%trigger%_%tablename%_%tableabb%", "T Ins_T Ins_ORDERS_ORD"},
           {trigger, "%quotedqualifiedtriggername%|%nonquotedqualifiedtriggername%", "T Ins|T Ins"},
           {trigger, "%quotedsimpletriggername%|%nonquotedsimpletriggername%", "T Ins|T Ins"},
           // The plain view and sequence names keep their delimiters.
           {view, "%viewname%|%view%", "[Open Orders]|[Open Orders]"},
           {view, "%quotedqualifiedviewname%|%nonquotedqualifiedviewname%",
            "\"sales\".\"Open Orders\"|sales.Open Orders"},
           {view, "%quotedsimpleviewname%|%nonquotedsimpleviewname%", "\"Open Orders\"|Open Orders"},
           {sequence, "%SeqName%", "[Order No]"},
           {sequence, "%quotedqualifiedseqname%|%nonquotedqualifiedseqname%",
            "\"sales\".\"Order No\"|sales.Order No"},
           {sequence, "%quotedsimpleseqname%|%nonquotedsimpleseqname%", "\"Order No\"|Order No"},
           {procedure, "%viewname%%seqname%%domainname%%triggername%", "%viewname%%seqname%%domainname%%triggername%"},
       })
    EXPECT_EQ(ExpandNameTemplate(c.object, c.text), c.expanded) << c.text;
}

namespace {

class RelationshipNameTemplates : public NameTemplates {
protected:
  // The base set-up has to run first because it makes the model and ORDERS. A relationship refers
  // to its ends by ID, so both entities get theirs before Relate() is called.
  void SetUp() override {
    NameTemplates::SetUp();
    entity_->ID = model_->NewID();
    customer_ = NewEntity("CUSTOMER");
    customer_->ID = model_->NewID();
    customer_->Abbreviation = "CUS";
    customerID_ = Attr("ID", customer_);
    rel_ = Relate(customer_, entity_);
  }
  TVELRelationship* Relate(const TVELNamedObject* parent, const TVELNamedObject* child) {
    return AddRelationshipBetween(*model_, parent, child);
  }

  TVELEntity* customer_ = nullptr;
  TVELAttribute* customerID_ = nullptr;
  TVELRelationship* rel_ = nullptr;
};

}  // namespace

// "%parentcolumn%" and "%childcolumn%" both give ID, but from different pairs. Key 999 matches no
// attribute, so the parent's column comes from the second pair while the child's still comes from
// the first. If the first pair were skipped for both ends, the child column would be QTY.
TEST_F(RelationshipNameTemplates, EndsColumnsAndAbbreviations) {
  entity_->Schema = "sales";
  rel_->AddPair(999, id_->ID);  // key attribute gone: the child column still counts
  rel_->AddPair(customerID_->ID, qty_->ID);
  struct Case {
    const char* text;
    const char* expanded;
  };
  for (const Case& c : std::vector<Case>{
           {"FK_%parent%_%child%", "FK_CUSTOMER_ORDERS"},
           {"FK_%PARENT%_%Child%", "FK_CUSTOMER_ORDERS"},
           {"%parenttablename%|%parentnonquotedsimpletablename%|%parentquotedsimpletablename%",
            "CUSTOMER|CUSTOMER|\"CUSTOMER\""},
           {"%parentquotedqualifiedtablename%|%parentnonquotedqualifiedtablename%", "\"CUSTOMER\"|CUSTOMER"},
           // The child's "simple" quoted form carries the schema.
           {"%childquotedsimpletablename%|%childnonquotedsimpletablename%|%childtablename%",
            "\"sales\".\"ORDERS\"|ORDERS|ORDERS"},
           {"%childquotedqualifiedtablename%|%childnonquotedqualifiedtablename%", "\"sales\".\"ORDERS\"|sales.ORDERS"},
           {"%parentcolumn%|%childcolumn%", "ID|ID"},
           // The long abbreviation placeholder wins and the short one stays.
           {"%parentabb%_%parenttableabbreviation%", "%parentabb%_CUS"},
           {"%parentabb%_%childabb%", "CUS_ORD"},
           {"%childtableabbreviation%%childabb%", "ORD%childabb%"},
           {"%table%_%column%_%unknown%", "%table%_%column%_%unknown%"},
       })
    EXPECT_EQ(ExpandNameTemplate(rel_, c.text), c.expanded) << c.text;

  // Without pairs the column placeholders give nothing.
  rel_->Pairs.FreeAll();
  // The result is the literal "C_", an empty value, the literal "_" and another empty value.
  EXPECT_EQ(ExpandNameTemplate(rel_, "C_%parentcolumn%_%childcolumn%"), "C__");
  // A missing end leaves its placeholders in place.
  rel_->ParentObjectID = 999;
  // The two ends are looked up separately, so the child's name is filled even though the parent is
  // gone.
  EXPECT_EQ(ExpandNameTemplate(rel_, "FK_%parent%_%parentabb%_%child%"), "FK_%parent%_%parentabb%_ORDERS");
}

TEST_F(RelationshipNameTemplates, CounterCountsRelationshipsIntoTheSameChild) {
  TVELEntity* shop = NewEntity("SHOP");
  shop->ID = model_->NewID();
  // This relationship is added between the others but has CUSTOMER as its child. It is number 1
  // there and takes no number from ORDERS, where rel_, second and third are 1, 2 and 3.
  TVELRelationship* intoCustomer = Relate(shop, customer_);
  TVELRelationship* second = Relate(shop, entity_);
  TVELRelationship* third = Relate(customer_, entity_);
  third->NameTemplate = "FK_%child%_%counter%";
  EXPECT_EQ(third->GetName(), "FK_ORDERS_3");
  EXPECT_EQ(ExpandNameTemplate(second, "%counter%"), "2");
  EXPECT_EQ(ExpandNameTemplate(rel_, "%counter%"), "1");
  EXPECT_EQ(ExpandNameTemplate(intoCustomer, "%counter%"), "1");
  // Without an owner there is no model to count in, and the counter falls back to 0.
  TVELRelationship loose(nullptr);
  EXPECT_EQ(ExpandNameTemplate(&loose, "R%counter%"), "R0");
}

// A name that contained itself could never be finished, so inside the relationship's own template
// the placeholders for its name become empty: "%relname%_%child%" gives "_ORDERS".
TEST_F(RelationshipNameTemplates, OwnNameIsEmptyInsideItselfAndFilledElsewhere) {
  rel_->NameTemplate = "%relname%_%child%";
  EXPECT_EQ(rel_->GetName(), "_ORDERS");
  rel_->NameTemplate =
      "%quotedqualifiedrelname%%nonquotedqualifiedrelname%%quotedsimplerelname%%nonquotedsimplerelname%"
      "%relationshipname%R";
  EXPECT_EQ(rel_->GetName(), "R");

  rel_->NameTemplate = "R_%child%";
  TVELConstraint* fk = rel_->FKConstraint.get();
  // The key is a different object, so here "%relname%" is filled. The relationship's template
  // gives R_ORDERS, the counter is the relationship's own 1, and the key becomes FK_R_ORDERS_1.
  fk->NameTemplate = "FK_%relname%_%counter%";
  EXPECT_EQ(fk->GetName(), "FK_R_ORDERS_1");
  EXPECT_EQ(ExpandNameTemplate(fk, "%quotedsimplerelname%|%relationshipname%"), "\"R_ORDERS\"|R_ORDERS");
  // Other users of the template, such as script captions, get the name too.
  EXPECT_EQ(ExpandNameTemplate(rel_, "Create %relname%"), "Create R_ORDERS");
  // The element keeps the template and writes the expanded name.
  const std::string body = rel_->WriteXMLBody();
  EXPECT_NE(body.find("<NAME>R_ORDERS</NAME>"), std::string::npos);
  EXPECT_NE(body.find("<NAMETEMPLATE>R_%child%</NAMETEMPLATE>"), std::string::npos);
}
