/*
 * Exercises relationships of a model from both sides: how their ends resolve, how they are written
 * and read, what Check reports, and what attributes and the foreign key constraint derive from the
 * pairs. The fixture joins CUSTOMER and ORDERS without any pair; a test adds pairs of attribute
 * IDs and then asks the relationship, an attribute or the constraint. Ends and columns are stored
 * as IDs and looked up in the model at each question, so a changed ID or name shows at once. Walks
 * up the identifying parents leave marks on connections, which have to be cleared before the next
 * walk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zModelFactory.h"
#include "model/zRelationship.h"
#include "model/zSubCategoryConnection.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

// The model owns the entities, attributes and relationships; the fixture's pointers are borrowed
// and become stale if the model is built again.
class Relationship : public ::testing::Test {
protected:
  void SetUp() override { Build("full"); }

  // The relationship is created last because it needs both entities as its ends. ID is the only
  // key column at first, and the new relationship has no pairs.
  void Build(const std::string& target) {
    model_ = NewModel(target);
    customer_ = AddEntity("CUSTOMER");
    customerID_ = Attr(customer_, "ID", "INTEGER");
    customerID_->SetPrimaryKey(true);
    customerCode_ = Attr(customer_, "CODE", "VARCHAR");
    orders_ = AddEntity("ORDERS");
    ordersCustomerID_ = Attr(orders_, "CUSTOMER_ID", "INTEGER");
    rel_ = AddRelationship(customer_, orders_);
  }

  TVELEntity* AddEntity(const std::string& name) { return AddNamedEntity(*model_, name); }
  static TVELAttribute* Attr(TVELEntity* entity, const std::string& name, const std::string& type) {
    return AddTypedAttribute(*entity, name, type);
  }
  TVELRelationship* AddRelationship(const TVELNamedObject* parent, const TVELNamedObject* child) {
    return AddRelationshipBetween(*model_, parent, child);
  }
  // A fresh relationship of the same model that reads the element body.
  TVELRelationship* ReadBack(const std::string& body) {
    // Every call leaves one more relationship in the model, even when reading throws. The ends
    // given here are only a start, since the body sets both of them.
    auto* copy = AddRelationship(customer_, orders_);
    copy->ReadXMLBody(body);
    return copy;
  }
  // Check must return true even when it has findings. It may also alter the relationship, for
  // example by resetting a rule it cannot support, so the order of calls within a test matters.
  std::vector<std::string> CheckTexts(TVELRelationship* rel) {
    TMessageCollector messages;
    EXPECT_TRUE(rel->Check(true, messages.Event()));
    return messages.Texts();
  }
  // The whole text must match; part of a message is not enough.
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* customer_ = nullptr;
  TVELEntity* orders_ = nullptr;
  TVELAttribute* customerID_ = nullptr;
  TVELAttribute* customerCode_ = nullptr;
  TVELAttribute* ordersCustomerID_ = nullptr;
  TVELRelationship* rel_ = nullptr;
};

}  // namespace

TEST(RelationshipNames, EnumerationsAndReferentialActions) {
  EXPECT_EQ(CardinalityName(TVELCardinality::ExactlyOne), "Exactly One");
  EXPECT_EQ(CardinalityName(TVELCardinality::ManyToMany), "Many To Many");
  // A value outside the enumeration gives empty text.
  EXPECT_EQ(CardinalityName(static_cast<TVELCardinality>(9)), "");
  EXPECT_EQ(RelationshipTypeName(TVELRelationshipType::NonIdentifying), "Non Identifying");
  EXPECT_EQ(RelationshipTypeName(TVELRelationshipType::ViewConnection), "ViewConnection");
  EXPECT_EQ(ReferentialActionName(TVELReferentialAction::SetDefault), "Set Default");

  EXPECT_EQ(ReferentialActionFromText("Set Null"), TVELReferentialAction::SetNull);
  EXPECT_EQ(ReferentialActionFromText("set null"), TVELReferentialAction::None);  // exact comparison
  // Unknown text turns into None without an error, so a misspelt action cannot be told from a real
  // None.
  EXPECT_EQ(ReferentialActionFromText("Whatever"), TVELReferentialAction::None);

  TVELReferentialActions actions;
  // The actions go in as Set Null, None, Cascade and come out as None, Cascade, Set Null: the
  // order of the enumeration decides, not the order of insertion. The names are appended, so
  // "first" stays in front.
  actions.Include(TVELReferentialAction::SetNull);
  actions.Include(TVELReferentialAction::None);
  actions.Include(TVELReferentialAction::Cascade);
  TStringList names{"first"};
  AddReferentialActionNames(actions, names);
  EXPECT_EQ(names, (TStringList{"first", "None", "Cascade", "Set Null"}));
}

TEST_F(Relationship, DefaultsAndFactory) {
  EXPECT_EQ(rel_->ObjectType, TVELObjectType::Relationship);
  EXPECT_TRUE(rel_->UseNameTemplate);
  // The constraint exists from construction on and is owned by the relationship, so other code can
  // use it without creating it first.
  EXPECT_EQ(rel_->FKConstraint->Owner, rel_);
  EXPECT_EQ(rel_->FKConstraint->ID, 1);
  EXPECT_EQ(rel_->FKConstraint->Kind, TVELConstraintKind::ForeignKey);
  EXPECT_EQ(rel_->FKConstraint->Level, TVELConstraintLevel::TableConstraint);
  EXPECT_EQ(rel_->RelationshipType, TVELRelationshipType::Identifying);

  TVELConnection plain(nullptr);
  EXPECT_EQ(plain.ObjectType, TVELObjectType::None);
  // A new connection has -1 at both ends, which stands for not connected yet.
  EXPECT_EQ(plain.ParentObjectID, -1);
  EXPECT_EQ(plain.ChildObjectID, -1);

  EXPECT_EQ(CreateModelObject(TVELObjectType::Relationship, nullptr)->ClassName(), "TVELRelationship");
  EXPECT_EQ(CreateModelObject(TVELObjectType::SubCategoryConnection, nullptr)->ClassName(),
            "TVELSubCategoryConnection");
}

TEST_F(Relationship, EndsResolveThroughTheModelAndThroughAOID) {
  EXPECT_EQ(rel_->GetParentObject(), customer_);
  EXPECT_EQ(rel_->GetChildEntity(), orders_);

  // A sub-category stands for the entity its AOID names.
  auto* node = model_->Add(CreateModelObject(TVELObjectType::SubCategory, model_.get()));
  node->ID = model_->NewID();
  // AOID refers to the entity by its ID, so the node and the entity remain separate objects of the
  // model.
  node->AOID = customer_->ID;
  auto* viaNode = AddRelationship(node, orders_);
  // GetParentObject returns the node itself, and GetParentEntity goes one step further through
  // AOID. Code that needs columns has to use the latter.
  EXPECT_EQ(viaNode->GetParentObject(), node);
  EXPECT_EQ(viaNode->GetParentEntity(), customer_);

  node->AOID = 999;
  // An AOID that names nothing gives null, not the node.
  EXPECT_EQ(viaNode->GetParentEntity(), nullptr);
  rel_->ParentObjectID = 999;
  EXPECT_EQ(rel_->GetParentObject(), nullptr);
  // A dangling end gives an empty property text, so a display can ask without checking first.
  EXPECT_EQ(rel_->GetPropertyValue("Parent"), "");

  // The ID is valid, but without a model there is nothing to look it up in.
  TVELRelationship loose(nullptr);
  loose.ParentObjectID = customer_->ID;
  EXPECT_EQ(loose.GetParentObject(), nullptr);
}

TEST_F(Relationship, ElementRoundTripWithPairsPhrasesAndRules) {
  Attr(orders_, "CUSTOMER_CODE", "VARCHAR");
  rel_->AddPair(customerID_->ID, ordersCustomerID_->ID);
  // 3 is the ID of CUSTOMER_CODE, the second attribute added to ORDERS.
  rel_->AddPair(customerCode_->ID, 3);
  rel_->NameTemplate = "FK_ORDERS";
  rel_->Cardinality = TVELCardinality::OneOrMore;
  rel_->RelationshipType = TVELRelationshipType::NonIdentifying;
  rel_->MandatoryParent = true;
  // Holds the characters that XML treats specially, so the round trip also covers escaping.
  rel_->ParentPhrase = "places <many> & \"more\"";
  rel_->ChildPhrase = "is placed by";
  rel_->UpdateRule = TVELReferentialAction::Cascade;
  rel_->DeleteRule = TVELReferentialAction::SetNull;
  rel_->FKConstraint->NameTemplate = "FK_C";

  const std::string body = rel_->WriteXMLBody();
  TVELRelationship* copy = ReadBack(body);
  // Writing the copy again compares every written field at once. A field that the writer leaves
  // out would go unnoticed, which is why some values are checked singly below.
  EXPECT_EQ(copy->WriteXMLBody(), body);
  EXPECT_EQ(copy->PairCount(), 2);
  EXPECT_EQ(copy->GetPair(1)->KeyID, customerCode_->ID);
  // Pairs read from text must belong to the relationship that read them.
  EXPECT_EQ(copy->GetPair(1)->Owner, copy);
  EXPECT_EQ(copy->ParentPhrase, "places <many> & \"more\"");
  EXPECT_EQ(copy->DeleteRule, TVELReferentialAction::SetNull);
  EXPECT_TRUE(copy->MandatoryParent);

  // An empty pair list still writes its wrapper; phrases are left out when empty.
  rel_->Pairs.FreeAll();
  rel_->ParentPhrase.clear();
  const std::string bare = rel_->WriteXMLBody();
  EXPECT_NE(bare.find("<PAIRS>"), std::string::npos);
  EXPECT_EQ(bare.find("PARENTPHRASE"), std::string::npos);
  EXPECT_NE(bare.find("CHILDPHRASE"), std::string::npos);
}

TEST_F(Relationship, OwnLeavesAreNotTakenFromTheConstraintOrThePairs) {
  // The constraint is nested in the relationship's body and uses elements of the same kind for
  // labels and comments, as the pairs do for comments. A plain search for the first such element
  // would give the nested text to the relationship, whose own values are empty here.
  rel_->FKConstraint->AddLabel("FKLABEL");
  rel_->FKConstraint->Comment = "constraint comment";
  rel_->FKConstraint->NameTemplate = "FK_X";
  rel_->AddPair(customerID_->ID, ordersCustomerID_->ID)->Comment = "pair comment";
  TVELRelationship* copy = ReadBack(rel_->WriteXMLBody());
  EXPECT_TRUE(copy->Labels.empty());
  EXPECT_EQ(copy->Comment, "");
  EXPECT_EQ(copy->FKConstraint->Labels, (TStringList{"FKLABEL"}));
  EXPECT_EQ(copy->FKConstraint->Comment, "constraint comment");
}

TEST_F(Relationship, ReadingForcesTheForeignKeyConstraint) {
  // These wrong values are written to the body on purpose. The reader must not take them over,
  // because the constraint of a relationship is a foreign key at table level by definition.
  rel_->FKConstraint->Kind = TVELConstraintKind::Check;
  rel_->FKConstraint->Level = TVELConstraintLevel::ColumnConstraint;
  TVELRelationship* copy = ReadBack(rel_->WriteXMLBody());
  EXPECT_EQ(copy->FKConstraint->Kind, TVELConstraintKind::ForeignKey);
  EXPECT_EQ(copy->FKConstraint->Level, TVELConstraintLevel::TableConstraint);
}

TEST_F(Relationship, PairReading) {
  // Builds one pair element from raw text, so a value that is no number can be passed as well.
  auto pair = [](const std::string& key, const std::string& fk) {
    return WrapInXMLTag("PAIR", ValueToXML("KEYID", key) + ValueToXML("FOREIGNKEYID", fk));
  };
  struct Case {
    const char* what;
    std::string pairs;
    std::vector<int32_t> keys;
  };
  // The expected lists hold the key IDs that survive. A faulty pair is dropped alone and reading
  // goes on, but an empty one ends the list: 2, empty, 4 leaves just 2.
  const Case cases[] = {
      {"all read", pair("2", "3") + pair("4", "5"), {2, 4}},
      {"empty pair ends the list", pair("2", "3") + "\r\n<PAIR></PAIR>" + pair("4", "5"), {2}},
      {"bad key dropped", pair("x", "3") + pair("4", "5"), {4}},
      {"missing foreign key dropped", WrapInXMLTag("PAIR", ValueToXML("KEYID", "7")) + pair("4", "5"), {4}},
  };
  for (const Case& c : cases) {
    rel_->AddPair(99, 99);  // reading replaces what was there
    // ReadPairs must not raise on bad numbers, unlike the leaves of the relationship itself.
    rel_->ReadPairs(c.pairs);
    std::vector<int32_t> keys;
    for (int i = 0; i < rel_->PairCount(); ++i) keys.push_back(rel_->GetPair(i)->KeyID);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

TEST_F(Relationship, MissingAndBadLeaves) {
  TVELSubCategoryConnection connection(nullptr);
  connection.ReadXMLBody(ValueToXML("NAME", "C") + ValueToXML("CHILDOBJECTID", "5"));
  // A missing parent leaf is read as 1, not as the -1 of a newly created connection.
  EXPECT_EQ(connection.ParentObjectID, 1);
  EXPECT_EQ(connection.ChildObjectID, 5);
  // 25 characters are the CR LF and the opening tag with its brackets: 2 + 23.
  EXPECT_EQ(connection.ToXML("").substr(0, 25), "\r\n<SUBCATEGORYCONNECTION>");

  TVELRelationship* bare = ReadBack(ValueToXML("NAME", "R"));
  EXPECT_EQ(bare->ParentObjectID, 1);
  EXPECT_EQ(bare->Cardinality, TVELCardinality::ZeroOrMore);
  EXPECT_FALSE(bare->MandatoryParent);
  EXPECT_EQ(ReadBack(ValueToXML("MANDATORYPARENT", "yes"))->MandatoryParent, true);
  // A leaf that is present but no number raises, while an absent one takes its default.
  EXPECT_THROW(ReadBack(ValueToXML("CARDINALITY", "many")), EVELError);
  EXPECT_THROW(ReadBack(ValueToXML("PARENTOBJECTID", "x")), EVELError);
}

TEST_F(Relationship, PropertyTexts) {
  Attr(orders_, "CUSTOMER_CODE", "VARCHAR");
  rel_->AddPair(customerID_->ID, ordersCustomerID_->ID);
  // The 3 names CUSTOMER_CODE in ORDERS, as the column texts below confirm.
  rel_->AddPair(customerCode_->ID, 3);
  rel_->AddPair(77, 78);  // both attributes missing: left out
  rel_->Cardinality = TVELCardinality::ExactlyOne;
  rel_->DeleteRule = TVELReferentialAction::SetDefault;
  rel_->RelationshipType = TVELRelationshipType::SubCategory;
  EXPECT_EQ(rel_->GetPropertyValue("Cardinality"), "Exactly One");
  EXPECT_EQ(rel_->GetPropertyValue("RELATIONSHIPTYPE"), "SubCategory");
  EXPECT_EQ(rel_->GetPropertyValue("parentwithcolumns"), "CUSTOMER (ID,CODE)");
  // The columns follow the order of the pairs and are joined by a comma without a space.
  EXPECT_EQ(rel_->GetPropertyValue("childwithcolumns"), "ORDERS (CUSTOMER_ID,CUSTOMER_CODE)");
  EXPECT_EQ(rel_->GetPropertyValue("Parent"), "CUSTOMER");
  EXPECT_EQ(rel_->GetPropertyValue("ChildColumns"), "CUSTOMER_ID,CUSTOMER_CODE");
  EXPECT_EQ(rel_->GetPropertyValue("deleterule"), "Set Default");
  EXPECT_EQ(rel_->GetPropertyValue("updaterule"), "None");
  EXPECT_EQ(rel_->FindPairByKeyID(customerCode_->ID), rel_->GetPair(1));
  // An ID that no pair holds gives null.
  EXPECT_EQ(rel_->FindPairByKeyID(1234), nullptr);

  rel_->SetPropertyValue("Cardinality", "Zero Or More");  // read-only: nothing changes
  rel_->SetPropertyValue("Parent", "X");
  EXPECT_EQ(rel_->Cardinality, TVELCardinality::ExactlyOne);
  rel_->SetPropertyValue("nametemplate", "R_%child%");
  EXPECT_EQ(rel_->NameTemplate, "R_%child%");
  EXPECT_EQ(rel_->GetPropertyValue("NameTemplate"), "R_%child%");
}

TEST_F(Relationship, AssignFromAppendsPairsAndCopiesTheConstraint) {
  rel_->AddPair(customerID_->ID, ordersCustomerID_->ID);
  rel_->Cardinality = TVELCardinality::ZeroOrOne;
  rel_->ChildPhrase = "of";
  rel_->FKConstraint->NameTemplate = "FK_1";
  // The handler is set only so that its absence in the copy proves something.
  rel_->OnPairChange = [](TVELNamedObject*) {};
  TVELRelationship copy(nullptr);
  // The copy has a pair of its own and no model.
  copy.AddPair(5, 6);
  copy.AssignFrom(rel_, false);
  // One own pair plus one copied pair: assignment appends and does not clear the list first, so
  // assigning twice would double the pairs.
  EXPECT_EQ(copy.PairCount(), 2);
  EXPECT_EQ(copy.GetPair(1)->KeyID, customerID_->ID);
  // The appended pair is a new object owned by the copy; sharing it would tie the copy to the
  // source's lifetime.
  EXPECT_EQ(copy.GetPair(1)->Owner, &copy);
  // The end is copied as a plain ID, which works without a model.
  EXPECT_EQ(copy.ParentObjectID, customer_->ID);
  EXPECT_EQ(copy.Cardinality, TVELCardinality::ZeroOrOne);
  EXPECT_EQ(copy.ChildPhrase, "of");
  EXPECT_EQ(copy.FKConstraint->NameTemplate, "FK_1");
  // The handler belongs to whoever watches the source and is not carried over.
  EXPECT_FALSE(copy.OnPairChange);
}

TEST_F(Relationship, CheckFindings) {
  rel_->NameTemplate = "FK_ORDERS";
  ordersCustomerID_->Name = "ID";
  rel_->AddPair(customerID_->ID, ordersCustomerID_->ID);
  // Set Null can only work on a column that accepts null, so the required column is what triggers
  // the finding.
  ordersCustomerID_->SetNotNull(true);
  rel_->DeleteRule = TVELReferentialAction::SetNull;
  EXPECT_TRUE(Has(CheckTexts(rel_), "Delete rule is \"set null\" but foreign key \"ID\" is required (not null)."));

  // Only the rule changes; the column still has no default, so the other finding appears.
  rel_->DeleteRule = TVELReferentialAction::SetDefault;
  EXPECT_TRUE(Has(CheckTexts(rel_),
                  "Delete rule is \"set default\" but foreign key \"ID\" has no default specified."));

  // A mandatory parent and a nullable foreign key contradict each other, since a null would mean a
  // child without a parent.
  ordersCustomerID_->SetNotNull(false);
  rel_->MandatoryParent = true;
  EXPECT_TRUE(Has(CheckTexts(rel_),
                  "Relationship has a cardinality of exactly one, yet foreign key \"ID\" allows null values."));

  // A value outside the enumeration is reported and also repaired: Check sets the rule back to
  // None.
  rel_->UpdateRule = static_cast<TVELReferentialAction>(9);
  EXPECT_TRUE(Has(CheckTexts(rel_), "Update rule action not supported. Set to default."));
  EXPECT_EQ(rel_->UpdateRule, TVELReferentialAction::None);
}

TEST_F(Relationship, CheckLengthsAndTypes) {
  // Both ends get the same type first, so that only the lengths differ.
  customerID_->DataType->SetPropertyValue("DataType", "VARCHAR");
  ordersCustomerID_->DataType->SetPropertyValue("DataType", "VARCHAR");
  ordersCustomerID_->Name = "ID";
  rel_->NameTemplate = "FK_ORDERS";
  rel_->AddPair(customerID_->ID, ordersCustomerID_->ID);
  const std::string lower =
      "Child attribute \"ID\" data type length is lower than parent attribute \"ID\" data type length.";
  struct Case {
    const char *child, *parent;
    bool warned;
  };
  // Lengths are stored as text but compared as numbers: as text "9" would sort after "10" and the
  // first case would give no warning. MAX is no number and a parent length of 0 sets no limit to
  // compare with, so neither warns.
  for (const Case& c : {Case{"9", "10", true}, Case{"10", "9", false}, Case{"MAX", "10", false},
                        Case{"9", "0", false}}) {
    // The fields are assigned directly, so each case starts from exactly these texts.
    ordersCustomerID_->DataType->Length = c.child;
    customerID_->DataType->Length = c.parent;
    EXPECT_EQ(Has(CheckTexts(rel_), lower), c.warned) << c.child << " against " << c.parent;
  }
  // A date against a VARCHAR parent is a mismatch of type, reported by its own text.
  ordersCustomerID_->DataType->SetPropertyValue("DataType", "DATE");
  EXPECT_TRUE(Has(CheckTexts(rel_),
                  "Child attribute \"ID\" data type not consistent with parent attribute \"ID\" data type."));
  customerID_->DataType->SetPropertyValue("DataType", "SERIAL");  // autonumber keys are not compared
  EXPECT_FALSE(Has(CheckTexts(rel_),
                   "Child attribute \"ID\" data type not consistent with parent attribute \"ID\" data type."));
}

TEST_F(Relationship, CheckOfEndsPairsAndKeyCorrespondence) {
  rel_->NameTemplate = "FK_ORDERS";
  // Having no pairs leads to two findings, this one and the one about the primary key, because an
  // empty set of parent columns cannot match the key either.
  EXPECT_TRUE(Has(CheckTexts(rel_), "Relationship has no linked attributes."));
  // The full target wants foreign keys to reference the primary key exactly.
  EXPECT_TRUE(Has(CheckTexts(rel_),
                  "The parent attributes of a relationship do not correspond to the primary key of the parent."));
  rel_->AddPair(customerID_->ID, ordersCustomerID_->ID);
  // The single pair covers the whole primary key of CUSTOMER, so the finding goes away.
  EXPECT_FALSE(Has(CheckTexts(rel_),
                   "The parent attributes of a relationship do not correspond to the primary key of the parent."));

  rel_->ParentObjectID = 7;
  // An end that cannot be found stops the check: this text is the only one, although other checks
  // would follow. The relationship object itself remains usable afterwards.
  EXPECT_EQ(CheckTexts(rel_), (std::vector<std::string>{"Unable to find parent object with id \"7\". Connection removed."}));
  // The parent is restored before the child is broken; otherwise the parent's finding would hide
  // the child's.
  rel_->ParentObjectID = customer_->ID;
  rel_->ChildObjectID = 8;
  EXPECT_EQ(CheckTexts(rel_), (std::vector<std::string>{"Unable to find child object with id \"8\". Connection removed."}));

  rel_->NameTemplate.clear();
  rel_->ChildObjectID = orders_->ID;
  EXPECT_TRUE(Has(CheckTexts(rel_), "Relationship name may not be empty."));
  // Without a callback the first error raises.
  EXPECT_EQ(ErrorOf([&] { rel_->Check(false, nullptr); }), "Relationship name may not be empty.");
}

TEST(RelationshipCheckPoorTarget, RulesAreRemovedWithOneWarningEach) {
  // The target "poor" supports neither referential rules nor foreign key names, so Check has to
  // strip both.
  auto model = NewModel("poor");
  auto* rel = model->Add(std::make_unique<TVELRelationship>(model.get()));
  rel->ID = model->NewID();
  auto* entity = model->Add(std::make_unique<TVELEntity>(model.get()));
  entity->ID = model->NewID();
  entity->Name = "E";
  // Both ends are the same entity, which keeps the model small and is a valid relationship to
  // itself.
  rel->ParentObjectID = rel->ChildObjectID = entity->ID;
  rel->NameTemplate = "R";
  rel->UpdateRule = TVELReferentialAction::Cascade;
  rel->DeleteRule = TVELReferentialAction::SetNull;
  rel->FKConstraint->NameTemplate = "FK_R";
  TMessageCollector messages;
  rel->Check(true, messages.Event());
  const std::string removed =
      "Referential integrity is not supported by the target DBMS. Update/delete rule will be removed.";
  const std::vector<std::string> texts = messages.Texts();
  // The update rule and the delete rule each give the warning once, so one combined message would
  // fail here.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), removed), 2);
  EXPECT_EQ(rel->UpdateRule, TVELReferentialAction::None);
  EXPECT_EQ(rel->DeleteRule, TVELReferentialAction::None);
  EXPECT_EQ(rel->FKConstraint->NameTemplate, "");  // the target cannot name foreign keys
}

TEST_F(Relationship, CollectorsByEndAndIdentifyingParents) {
  TVELEntity* line = AddEntity("LINE");
  TVELRelationship* ordersToLine = AddRelationship(orders_, line);
  TVELRelationship* customerToLine = AddRelationship(customer_, line);
  // The relationships added by the helper are identifying by default, so this one has to be
  // changed to become the exception.
  customerToLine->RelationshipType = TVELRelationshipType::NonIdentifying;
  // Returns the IDs in list order, so both content and order can be compared.
  auto names = [](const TVELNamedObjectsBase& list) {
    std::vector<int32_t> ids;
    for (const TVELNamedObject* o : list) ids.push_back(o->ID);
    return ids;
  };

  TVELObjectRefs result;
  CollectRelationshipsToChild(line->ID, *model_, result);
  EXPECT_EQ(names(result), (std::vector<int32_t>{ordersToLine->ID, customerToLine->ID}));
  // The list is emptied before it is used again, so the next comparison sees one collector's
  // results only.
  result.Clear();
  CollectRelationshipsFromParent(customer_->ID, *model_, result);
  EXPECT_EQ(names(result), (std::vector<int32_t>{rel_->ID, customerToLine->ID}));

  // LINE <- ORDERS <- CUSTOMER identifying; the non-identifying one is not followed.
  SetConnectionsMarked(false, *model_);
  result.Clear();
  CollectIdentifyingParents(*model_, line, result);
  // The walk goes upwards step by step: LINE finds ORDERS, and ORDERS finds CUSTOMER. The direct
  // link from CUSTOMER to LINE adds nothing.
  EXPECT_EQ(names(result), (std::vector<int32_t>{orders_->ID, customer_->ID}));

  // A cycle ends because each relationship is followed once.
  AddRelationship(line, customer_);
  // The marks of the previous walk are still set and would make this one skip the relationships it
  // has to follow.
  SetConnectionsMarked(false, *model_);
  result.Clear();
  CollectIdentifyingParents(*model_, line, result);
  // The walk is LINE, ORDERS, CUSTOMER and back to LINE, so in a cycle the starting entity itself
  // ends up in the result. Callers must be prepared for that.
  EXPECT_EQ(names(result), (std::vector<int32_t>{orders_->ID, customer_->ID, line->ID}));
  // A followed relationship stays marked after the walk, and the non-identifying one was never
  // followed, so it stays unmarked.
  EXPECT_TRUE(rel_->Marked);
  EXPECT_FALSE(customerToLine->Marked);
  SetConnectionsMarked(false, *model_);
  EXPECT_FALSE(rel_->Marked);
  EXPECT_FALSE(customer_->Marked);  // only connections are touched
}

TEST(RelationshipCollectors, SortObjectsByIDTakesTheLaterOfEqualIDs) {
  TVELNamedObjectsList list;
  auto add = [&](int32_t id, const std::string& name) {
    auto* o = list.Add(std::make_unique<TVELNamedObject>(&list));
    o->ID = id;
    o->Name = name;
  };
  add(5, "a");
  add(2, "b");
  add(5, "c");
  add(2, "d");
  add(1, "e");
  // The result fits a selection sort that swaps in the last of the smallest remaining: abcde,
  // ebcda, edcba, edbca, edbac. A stable sort would give ebdac and break this expectation.
  SortObjectsByID(list);
  std::string order;
  for (const TVELNamedObject* o : list) order += o->Name;
  // Of equal IDs the later position comes first: d before b, a before c.
  EXPECT_EQ(order, "edbac");
}

TEST_F(Relationship, AttributesAnswerForTheirPairs) {
  // Makes the foreign key column part of the key of ORDERS as well, so that its text has to show
  // both roles.
  ordersCustomerID_->SetPrimaryKey(true);
  rel_->AddPair(customerID_->ID, ordersCustomerID_->ID);
  // One row states everything an attribute derives from its own key flag and from the pairs it
  // takes part in.
  struct Case {
    TVELAttribute* attribute;
    const char* key;
    const char* refersTo;
    bool foreignKey, keyAttribute;
  };
  TVELAttribute* plainFK = Attr(orders_, "CODE", "VARCHAR");
  rel_->AddPair(customerCode_->ID, plainFK->ID);
  TVELAttribute* note = Attr(orders_, "NOTE", "VARCHAR");
  const Case cases[] = {
      {ordersCustomerID_, "(PK,FK)", "CUSTOMER.ID", true, true},
      {plainFK, "(FK)", "CUSTOMER.CODE", true, true},
      {customerID_, "(PK)", "", false, true},
      // Outside the parent's key, yet paired: a key attribute all the same.
      {customerCode_, "", "", false, true},
      {note, "", "", false, false},
  };
  // The key text shows an attribute's own key and its role as a foreign key, while IsKeyAttribute
  // is also true for the parent side of a pair. That is why CODE of CUSTOMER has an empty key text
  // and still counts.
  for (const Case& c : cases) {
    EXPECT_EQ(c.attribute->GetPropertyValue("Key"), c.key) << c.attribute->GetName();
    EXPECT_EQ(c.attribute->GetPropertyValue("RefersTo"), c.refersTo) << c.attribute->GetName();
    EXPECT_EQ(c.attribute->IsForeignKey(), c.foreignKey) << c.attribute->GetName();
    EXPECT_EQ(c.attribute->IsKeyAttribute(), c.keyAttribute) << c.attribute->GetName();
  }

  // A second relationship into the same attribute adds its parent; a pair
  // whose key attribute has gone adds nothing.
  TVELEntity* shop = AddEntity("SHOP");
  TVELAttribute* shopID = Attr(shop, "ID", "INTEGER");
  TVELRelationship* fromShop = AddRelationship(shop, orders_);
  fromShop->AddPair(shopID->ID, ordersCustomerID_->ID);
  // No attribute of SHOP has the ID 777, so this pair has a foreign key side only.
  fromShop->AddPair(777, ordersCustomerID_->ID);
  EXPECT_EQ(ordersCustomerID_->GetRefersToText(), "CUSTOMER.ID,SHOP.ID");
  std::vector<TVELAttribute*> referenced;
  ordersCustomerID_->GetReferencedAttributes(referenced);
  // The referenced attributes come in the order of the relationships, and the dangling pair
  // contributes no null entry.
  EXPECT_EQ(referenced, (std::vector<TVELAttribute*>{customerID_, shopID}));

  // Read-only: writing changes nothing.
  ordersCustomerID_->SetPropertyValue("RefersTo", "X.Y");
  ordersCustomerID_->SetPropertyValue("Key", "");
  EXPECT_EQ(ordersCustomerID_->GetPropertyValue("Key"), "(PK,FK)");

  // An attribute outside any model is no foreign key.
  TVELAttribute loose(nullptr);
  // It has the same ID as a paired attribute, so a match by ID alone would wrongly make it a
  // foreign key.
  loose.ID = ordersCustomerID_->ID;
  EXPECT_FALSE(loose.IsForeignKey());
  EXPECT_EQ(loose.GetRefersToText(), "");
}

TEST_F(Relationship, ForeignKeyConstraintTexts) {
  TVELConstraint* fk = rel_->FKConstraint.get();
  // The placeholders are replaced by the names of the two ends, so the name becomes
  // FK_CUSTOMER_ORDERS.
  fk->NameTemplate = "FK_%parent%_%child%";
  rel_->AddPair(customerID_->ID, ordersCustomerID_->ID);
  // The constraint's own columns come from this list and the referenced ones from the pairs, so a
  // test that adds a pair has to fill both.
  fk->AttributeIDs.AddAttribute(*ordersCustomerID_);
  // A foreign key constraint belongs to the child, the table that holds its columns.
  EXPECT_EQ(fk->GetEntity(), orders_);
  EXPECT_EQ(&fk->GetAttributeIDs(), &fk->AttributeIDs);
  EXPECT_EQ(fk->AttributeIDs.Entity, orders_);
  EXPECT_EQ(fk->GetDisplayName(), "ORDERS.FK_CUSTOMER_ORDERS");
  EXPECT_EQ(fk->GetDescription(), "FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER(ID)");
  // The two texts differ by one space: the description writes CUSTOMER(ID), the SQL text CUSTOMER
  // (ID).
  EXPECT_EQ(fk->GetDefinitionSQL(), "FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMER (ID)");
  EXPECT_EQ(fk->GetPropertyValue("ConstraintDesc"), fk->GetDescription());
  EXPECT_EQ(fk->GetPropertyValue("Constraint"), fk->GetDefinitionSQL());
  EXPECT_EQ(rel_->GetPropertyValue("FKConstraintName"), "FK_CUSTOMER_ORDERS");

  // Two columns: the constraint's own list is joined by ", ", the
  // relationship's column texts by "," alone.
  TVELAttribute* code = Attr(orders_, "CUSTOMER_CODE", "VARCHAR");
  rel_->AddPair(customerCode_->ID, code->ID);
  // Added in the same order as the pairs, so that each column lines up with the one it references.
  fk->AttributeIDs.AddAttribute(*code);
  EXPECT_EQ(fk->GetDescription(), "FOREIGN KEY (CUSTOMER_ID,CUSTOMER_CODE) REFERENCES CUSTOMER(ID,CODE)");
  EXPECT_EQ(fk->GetDefinitionSQL(), "FOREIGN KEY (CUSTOMER_ID, CUSTOMER_CODE) REFERENCES CUSTOMER (ID,CODE)");
  TStringList columns;
  fk->GetListColumns(columns);
  EXPECT_EQ(columns, (TStringList{"1", "Foreign Key", "FK_CUSTOMER_ORDERS", fk->GetDefinitionSQL()}));

  // Once defined, the constraint's name is checked against the child's target.
  fk->NameTemplate = "SELECT";
  TMessageCollector messages;
  fk->Check(true, messages.Event());
  // The list must match entirely, so the reserved word is the only finding and the columns
  // themselves raise none.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Constraint name \"SELECT\" contains a reserved word."}));

  // A foreign key under any other owner has no parent to reference.
  TVELConstraint* stray = orders_->AddConstraint(TVELConstraintKind::ForeignKey, TVELConstraintLevel::TableConstraint);
  // It has a column of its own, so the empty texts below are due to the absent parent and not to
  // an empty column list.
  stray->AttributeIDs.AddAttribute(*ordersCustomerID_);
  EXPECT_EQ(stray->GetDefinitionSQL(), "");
  EXPECT_EQ(stray->GetDescription(), "");
}
