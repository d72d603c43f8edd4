// Indexes as the windows and the model check see them: properties, texts,
// the check's corrections and the reading of codes on different targets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabels.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class Index : public ::testing::Test {
protected:
  void SetUp() override { Use("full"); }
  void Use(const std::string& target) {
    model_ = NewModel(target);
    auto entity = std::make_unique<TVELEntity>(model_.get());
    entity->Name = "ORDERS";
    entity_ = model_->Add(std::move(entity));
  }
  TVELAttribute* Attr(const std::string& name) {
    TVELAttribute* a = entity_->AddChild<TVELAttribute>(false);
    a->Name = name;
    return a;
  }
  TVELIndex* NewIndex(const std::string& nameTemplate = "IX") {
    TVELIndex* index = entity_->AddChild<TVELIndex>(false);
    index->NameTemplate = nameTemplate;
    return index;
  }
  TVELIndex* Read(const std::string& body) {
    TVELIndex* index = entity_->AddChild<TVELIndex>(false);
    index->ReadXMLBody(body);
    return index;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* entity_ = nullptr;
};

}  // namespace

TEST_F(Index, GeneratedKindSurvivesWriteAndRead) {
  TVELAttribute* a = Attr("a");
  TVELIndex* index = NewIndex("FK_IX");
  index->AddColumn(a, "");
  index->GeneratedKind = TVELGeneratedIndexKind::ForeignKey;
  index->RelationshipID = 12;
  const std::string body = index->WriteXMLBody();
  EXPECT_NE(body.find("<AUTOIDXTYPE>2</AUTOIDXTYPE>"), std::string::npos);
  TVELIndex* back = Read(body);
  EXPECT_EQ(back->GeneratedKind, TVELGeneratedIndexKind::ForeignKey);
  EXPECT_EQ(back->RelationshipID, 12);
  EXPECT_EQ(back->WriteXMLBody(), body);

  // Any integer is accepted; what no kind means reads as a user index.
  for (const char* value : {"7", "-1", "300"})
    EXPECT_EQ(Read(std::string("<AUTOIDXTYPE>") + value + "</AUTOIDXTYPE>")->GeneratedKind,
              TVELGeneratedIndexKind::User)
        << value;
  EXPECT_EQ(Read("<AUTOIDXTYPE>3</AUTOIDXTYPE>")->GeneratedKind, TVELGeneratedIndexKind::AlternateKey);
  EXPECT_THROW(Read("<AUTOIDXTYPE>x</AUTOIDXTYPE>"), EVELConvertError);
}

TEST_F(Index, OwnLeavesAreNotTakenFromTheColumns) {
  Attr("a");
  TVELIndex* index = Read("<NAMETEMPLATE>IX</NAMETEMPLATE><IDXCOLS><IDXCOL><NAME>a</NAME><TODO>column note</TODO>"
                          "<IDXCOLATTRID>1</IDXCOLATTRID><LABELS><LABEL>Red</LABEL></LABELS></IDXCOL></IDXCOLS>");
  EXPECT_EQ(index->ToDo, "");
  EXPECT_TRUE(index->Labels.empty());
  EXPECT_EQ(index->Columns.Count(), 1);
}

TEST_F(Index, CaseCodeWithoutEmptyEntryAndNoColumnOrderCodes) {
  Use("dquotes");
  TVELIndex* index = Read("<INDEXSORTOPTION>DESC</INDEXSORTOPTION><IDXCOLS>"
                          "<IDXCOL><IDXCOLATTRID>1</IDXCOLATTRID></IDXCOL></IDXCOLS>");
  EXPECT_EQ(index->CaseOption, "CASE SENSITIVE");
  // Without column sort codes the sort order stays with the index.
  EXPECT_EQ(index->IndexSortOption, "DESC");
  EXPECT_EQ(index->GetColumn(0)->SortOption, "");
  EXPECT_EQ(index->GetPropertyState("Compression"), TVELPropertyState::NotApplicable);
  EXPECT_EQ(index->GetPropertyState("CaseProp"), TVELPropertyState::Editable);
}

TEST_F(Index, ColumnsTextAndKeyIndex) {
  TVELAttribute* a = Attr("a");
  TVELAttribute* b = Attr("b");
  TVELIndex* index = NewIndex();
  index->AddColumn(a, "")->SortOption = "DESC";
  index->AddColumn(b, "");
  EXPECT_EQ(index->GetColumnsText("[", "]"), "[a] DESC, [b]");
  EXPECT_EQ(index->GetPropertyValue("IndexColumns"), "a DESC, b");

  EXPECT_FALSE(index->IsPrimaryKeyIndex());  // empty key
  a->SetPrimaryKey(true);
  EXPECT_FALSE(index->IsPrimaryKeyIndex());
  b->SetPrimaryKey(true);
  EXPECT_TRUE(index->IsPrimaryKeyIndex());

  index->AddColumn(nullptr, "UPPER(b)");
  index->AddColumn(nullptr, "")->AttributeID = 99;  // a missing attribute
  std::vector<TVELAttribute*> attributes;
  index->GetColumnAttributes(attributes);
  EXPECT_EQ(attributes, (std::vector<TVELAttribute*>{a, b}));
}

TEST_F(Index, Properties) {
  TVELIndex* index = NewIndex("IX_A");
  index->SetPropertyValue("IndexType", "UNIQUE");
  index->SetPropertyValue("caseprop", "CASE SENSITIVE");
  index->SetPropertyValue("IndexName", "ignored");
  index->SetPropertyValue("NameTemplate", "  IX_%table%  ");
  EXPECT_EQ(index->IndexType, "UNIQUE");
  EXPECT_EQ(index->CaseOption, "CASE SENSITIVE");
  EXPECT_EQ(index->NameTemplate, "IX_%table%");
  EXPECT_EQ(index->GetPropertyValue("IndexName"), "IX_ORDERS");
  EXPECT_EQ(index->GetPropertyState("IndexName"), TVELPropertyState::ReadOnly);
  EXPECT_EQ(index->GetPropertyState("Compression"), TVELPropertyState::Editable);

  TVELIndexColumn* expression = index->AddColumn(nullptr, "LOWER(x)");
  TVELIndexColumn* attributeColumn = index->AddColumn(Attr("a"), "");
  expression->SetPropertyValue("indexcolumn", "UPPER(x)");
  attributeColumn->SetPropertyValue("indexcolumn", "UPPER(y)");
  attributeColumn->SetPropertyValue("IndexColumnSortOption", "ASC");
  EXPECT_EQ(expression->GetPropertyValue("indexcolumn"), "UPPER(x)");
  EXPECT_EQ(attributeColumn->GetPropertyValue("indexcolumn"), "a");
  EXPECT_EQ(attributeColumn->GetPropertyValue("indexcolumnsortoption"), "ASC");
  EXPECT_EQ(attributeColumn->GetPropertyState("indexcolumn"), TVELPropertyState::ReadOnly);
  EXPECT_EQ(expression->GetPropertyState("indexcolumn"), TVELPropertyState::Editable);
}

TEST_F(Index, NameValidation) {
  NewIndex("IX_ONE");
  TVELIndex* index = NewIndex("IX_TWO");
  EXPECT_EQ(ErrorOf([&] { index->ValidatePropertyValue("ObjectName", ""); }), "Index name may not be empty.");
  EXPECT_EQ(ErrorOf([&] { index->ValidatePropertyValue("ObjectName", "ix_one"); }),
            "Index name \"ix_one\" is not unique.");
  EXPECT_EQ(ErrorOf([&] { index->ValidatePropertyValue("ObjectName", std::string(63, 'X')); }),
            "Index name \"" + std::string(63, 'X') + "\" is too long. Max length is 62.");
  EXPECT_EQ(ErrorOf([&] { index->ValidatePropertyValue("ObjectName", "IX_TWO"); }), "(no error)");
  EXPECT_EQ(ErrorOf([&] { index->ValidatePropertyValue("IndexType", ""); }), "(no error)");
}

TEST_F(Index, DeletingAnAttributeTakesItsLastColumnAndTheIndexItEmpties) {
  TVELAttribute* a = Attr("a");
  TVELAttribute* seven = Attr("seven");
  const int32_t sevenID = seven->ID;
  TVELIndex* twice = NewIndex("IX_TWICE");
  twice->AddColumn(seven, "");
  twice->AddColumn(a, "");
  twice->AddColumn(seven, "");
  TVELIndex* only = NewIndex("IX_ONLY");
  only->AddColumn(seven, "");
  const int indexes = entity_->Indexes.Count();
  entity_->Attributes.DeleteObject(seven);
  // Only the last column of the attribute goes.
  ASSERT_EQ(twice->Columns.Count(), 2);
  EXPECT_EQ(twice->GetColumn(0)->AttributeID, sevenID);
  EXPECT_EQ(twice->GetColumn(1)->AttributeID, a->ID);
  // An index left with no column goes with it.
  EXPECT_EQ(entity_->Indexes.Count(), indexes - 1);
  EXPECT_NE(entity_->Indexes.IndexOf(twice), -1);
  TVELIndex* empty = NewIndex("IX_EMPTY");
  TMessageCollector collector;
  EXPECT_TRUE(empty->Check(true, collector.Event()));
  EXPECT_EQ(collector.Texts(), (std::vector<std::string>{"Index has no columns defined."}));
}

TEST_F(Index, CheckCorrectsAndReports) {
  struct Case {
    const char* target;
    const char* indexType;
    bool expression;
    int32_t missingID;
    std::vector<std::string> messages;
    int columnsLeft;
    const char* typeAfter;
  };
  const std::vector<Case> cases = {
      {"full", "UNIQUE", false, 0, {}, 1, "UNIQUE"},
      {"brackets", "", true, 0,
       {"Index expressions (\"UPPER(NAME)\") not supported. Index expression column will be deleted."}, 1, ""},
      {"full", "", true, 0, {}, 2, ""},
      {"full", "", false, 9, {"Unknown attribute with id \"9\" used in index. Attribute removed from index."}, 1,
       ""},
      {"full", "HASH", false, 0, {"Unknown index type in index."}, 1, ""},
      {"dquotes", "HASH", false, 0, {"Unknown index type in index."}, 1, ""},
  };
  for (const Case& c : cases) {
    Use(c.target);
    TVELIndex* index = NewIndex("IX_NAME");
    index->AddColumn(Attr("NAME"), "");
    if (c.expression) index->AddColumn(nullptr, "UPPER(NAME)");
    if (c.missingID != 0) index->AddColumn(nullptr, "")->AttributeID = c.missingID;
    index->IndexType = c.indexType;
    TMessageCollector collector;
    EXPECT_TRUE(index->Check(true, collector.Event()));
    EXPECT_EQ(collector.Texts(), c.messages) << c.target << " " << c.indexType;
    EXPECT_EQ(index->Columns.Count(), c.columnsLeft) << c.target;
    EXPECT_EQ(index->IndexType, c.typeAfter) << c.target;
  }

  // An unknown sort code is replaced silently; without a callback the first
  // Error raises.
  Use("full");
  TVELIndex* index = NewIndex("IX");
  index->AddColumn(Attr("a"), "");
  index->IndexSortOption = "SIDEWAYS";
  index->IndexType = "HASH";
  EXPECT_EQ(ErrorOf([&] { index->Check(true, nullptr); }), "Unknown index type in index.");
  EXPECT_EQ(index->IndexSortOption, "");
  TVELIndex* unnamed = NewIndex("");
  unnamed->AddColumn(Attr("b"), "");
  EXPECT_EQ(ErrorOf([&] { unnamed->Check(true, nullptr); }), "Index name may not be empty.");
}
