// Indexes and their columns as an entity holds, writes and reads them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabels.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"

namespace {

// One entity, Orders, holds the two attributes every test builds its columns from. They are added
// in the order a, b, and the tests rely on the identifiers this gives them: 2 for a and 3 for b.
class IndexStructure : public ::testing::Test {
protected:
  void SetUp() override {
    model_ = NewModel("full");
    auto entity = std::make_unique<TVELEntity>(model_.get());
    entity->Name = "Orders";
    entity_ = model_->Add(std::move(entity));
    a_ = entity_->AddChild<TVELAttribute>(false);
    a_->Name = "a";
    b_ = entity_->AddChild<TVELAttribute>(false);
    b_->Name = "b";
  }
  // Each call adds a new index to the entity before it reads the body, so earlier results stay
  // valid beside later ones, and an index whose body throws has already been added.
  TVELIndex* Read(const std::string& body) {
    TVELIndex* index = entity_->AddChild<TVELIndex>(false);
    index->ReadXMLBody(body);
    return index;
  }

  // Owns the entity and, through it, the attributes; the raw pointers below are valid only as long
  // as this model.
  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* entity_ = nullptr;
  TVELAttribute* a_ = nullptr;
  TVELAttribute* b_ = nullptr;
};

}  // namespace

TEST_F(IndexStructure, ColumnsReferToAttributesOrHoldExpressions) {
  TVELIndex* index = entity_->AddChild<TVELIndex>(false);
  EXPECT_EQ(index->ObjectType, TVELObjectType::Index);
  EXPECT_TRUE(index->UseNameTemplate);
  // Given both an attribute and a text, the column keeps the attribute and drops the text, so
  // "ignored" must not turn up in Expression.
  TVELIndexColumn* first = index->AddColumn(a_, "ignored");
  index->AddColumn(nullptr, "LOWER(b)");
  index->AddColumn(b_, "");
  EXPECT_FALSE(first->IsExpression);
  EXPECT_EQ(first->Expression, "");
  EXPECT_EQ(first->GetName(), "a");
  EXPECT_EQ(first->GetQuotedQualifiedName(), "\"a\"");
  EXPECT_EQ(index->GetColumn(1)->GetName(), "LOWER(b)");
  EXPECT_EQ(index->GetColumn(1)->GetQuotedQualifiedName(), "LOWER(b)");
  EXPECT_TRUE(index->HasExpressionColumn());
  // Positions count expression columns too: a is 0, LOWER(b) is 1, b is 2.
  EXPECT_EQ(index->IndexOfAttribute(b_->ID), 2);
  EXPECT_EQ(index->IndexOfAttribute(99), -1);

  // An expression column leaves an empty entry instead of being skipped, so an entry's position in
  // the list equals its column's position in the index.
  TVELAttributeIDs ids;
  index->GetAttributeIDs(ids);
  EXPECT_EQ(ids.Items(), (TStringList{"2", "", "3"}));

  index->NameTemplate = "IX_Orders";
  EXPECT_EQ(index->GetDisplayName(), "Orders.IX_Orders");
  // With the first column gone, b moves from position 2 to 1. Its name is read from the attribute
  // on demand, which is why a later rename shows without touching the column.
  index->DeleteColumn(first);
  EXPECT_EQ(index->Columns.Count(), 2);
  b_->SetName("renamed");
  EXPECT_EQ(index->GetColumn(1)->GetName(), "renamed");
}

TEST_F(IndexStructure, ElementFormCurrentAndOld) {
  TVELIndex* index = entity_->AddChild<TVELIndex>(false);
  index->NameTemplate = "IX_A";
  index->IndexType = "UNIQUE";
  index->Clustering = "CLUSTERED";
  index->IndexOptions = "opt";
  index->AddColumn(a_, "")->SortOption = "DESC";
  index->AddColumn(nullptr, "UPPER(b)");
  const std::string body = index->WriteXMLBody();
  // RELID and AUTOIDXTYPE were never set here, yet both are written, as 0.
  EXPECT_NE(body.find("<RELID>0</RELID>"), std::string::npos);
  EXPECT_NE(body.find("<AUTOIDXTYPE>0</AUTOIDXTYPE>"), std::string::npos);
  TVELIndex* back = Read(body);
  // Comparing the two texts covers each written element at once, so a value that is written but
  // not read back shows up here.
  EXPECT_EQ(back->WriteXMLBody(), body);
  EXPECT_EQ(back->GetColumn(0)->SortOption, "DESC");
  EXPECT_TRUE(back->GetColumn(1)->IsExpression);

  // Older files: the name becomes the template, ATTRIBUTEIDS the columns.
  TVELIndex* old = Read("<NAME>IX_OLD</NAME><ID>5</ID><ATTRIBUTEIDS><ATTRIBUTEID>5</ATTRIBUTEID>"
                        "<ATTRIBUTEID>7</ATTRIBUTEID></ATTRIBUTEIDS>");
  EXPECT_EQ(old->NameTemplate, "IX_OLD");
  EXPECT_EQ(old->GetName(), "IX_OLD");
  ASSERT_EQ(old->Columns.Count(), 2);
  // The identifiers are kept as read, in file order, although the entity's own attributes are 2
  // and 3.
  EXPECT_EQ(old->GetColumn(0)->AttributeID, 5);
  EXPECT_EQ(old->GetColumn(1)->AttributeID, 7);

  // A column that cannot be read is dropped; the rest loads.
  TVELIndex* partly = Read("<NAMETEMPLATE>IX</NAMETEMPLATE><IDXCOLS><IDXCOL><IDXCOLATTRID>x</IDXCOLATTRID></IDXCOL>"
                           "<IDXCOL><IDXCOLATTRID>2</IDXCOLATTRID></IDXCOL></IDXCOLS>");
  // The text x is no number, so its column goes and the one for attribute 2 moves up to position
  // 0.
  ASSERT_EQ(partly->Columns.Count(), 1);
  EXPECT_EQ(partly->GetColumn(0)->AttributeID, 2);
  // Unlike a bad number inside a column, one in the index's own element is not swallowed but
  // reaches the caller.
  EXPECT_THROW(Read("<RELID>x</RELID>"), EVELConvertError);
}

TEST_F(IndexStructure, CodesAreFittedToTheTarget) {
  // The fixture orders columns: the index's sort order moves to them.
  TVELIndex* moved = Read("<INDEXSORTOPTION>DESC</INDEXSORTOPTION><IDXCOLS>"
                          "<IDXCOL><IDXCOLATTRID>2</IDXCOLATTRID></IDXCOL>"
                          "<IDXCOL><IDXCOLATTRID>3</IDXCOLATTRID><COLSORTOPT>ASC</COLSORTOPT></IDXCOL></IDXCOLS>");
  // The first column has no order of its own and takes DESC; the second keeps its ASC. The index's
  // own option is then emptied, so the order is held in one place.
  EXPECT_EQ(moved->IndexSortOption, "");
  EXPECT_EQ(moved->GetColumn(0)->SortOption, "DESC");
  EXPECT_EQ(moved->GetColumn(1)->SortOption, "ASC");

  // A list without an empty entry gives its first code to an empty value,
  // and an unknown code is replaced as well.
  model_->DatabaseSettings->IdxCaseCodes = {"CASE SENSITIVE", "CASE INSENSITIVE"};
  // The codes must be in the settings before this call, because values are fitted as part of
  // reading. The body has no case option, so the empty value becomes the first code, while HASH is
  // replaced by an empty one.
  TVELIndex* fitted = Read("<INDEXTYPE>HASH</INDEXTYPE>");
  EXPECT_EQ(fitted->CaseOption, "CASE SENSITIVE");
  EXPECT_EQ(fitted->IndexType, "");
  EXPECT_EQ(Read("<INDEXTYPE>BITMAP</INDEXTYPE>")->IndexType, "BITMAP");
}

TEST_F(IndexStructure, CopiesTakeColumnsAndOptions) {
  TVELIndex* index = entity_->AddChild<TVELIndex>(false);
  index->AddColumn(a_, "")->SortOption = "ASC";
  index->GeneratedKind = TVELGeneratedIndexKind::ForeignKey;
  index->RelationshipID = 9;
  index->CaseOption = "CASE SENSITIVE";
  TVELIndex* copy = entity_->AddChild<TVELIndex>(false);
  // This column is there to be replaced: if assigning appended, the count below would be 2 instead
  // of 1.
  copy->AddColumn(b_, "");
  copy->AssignFrom(index, false);
  ASSERT_EQ(copy->Columns.Count(), 1);
  // The copied column must name the copy as its owner, not the index it came from.
  EXPECT_EQ(copy->GetColumn(0)->Owner, copy);
  EXPECT_EQ(copy->GetColumn(0)->GetName(), "a");
  EXPECT_EQ(copy->GetColumn(0)->SortOption, "ASC");
  EXPECT_EQ(copy->GeneratedKind, TVELGeneratedIndexKind::ForeignKey);
  EXPECT_EQ(copy->CaseOption, "CASE SENSITIVE");
  EXPECT_EQ(copy->RelationshipID, 9);
}
