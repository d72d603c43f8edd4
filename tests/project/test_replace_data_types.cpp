// Finding attributes and domains by data type or domain and giving them
// another type or domain, as one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "project/zReplaceDataTypes.h"
#include "project/zSearchReplace.h"
#include "project/zUndo.h"
#include "zModelTestSupport.h"
#include "zProjectCommandTest.h"

namespace {

class ReplaceDataTypesTest : public TProjectCommandTest {
protected:
  TVELEntity* customer_ = AddNamedEntity(model_, "Customer");
  TVELAttribute* short_ = Typed("short_name", "VARCHAR", "20");
  TVELAttribute* long_ = Typed("long_name", "VARCHAR", "40");
  TVELDomain* code_ = AddTopObject<TVELDomain>(model_, "D");
  TVELNamedObjectsList hits_;

  ReplaceDataTypesTest() {
    code_->DataType->SetDataType("VARCHAR");
    code_->DataType->SetLength("20");
  }
  TVELAttribute* Typed(const std::string& name, const std::string& type, const std::string& length) {
    TVELAttribute* attribute = Attr(customer_, name, type);
    attribute->DataType->SetLength(length);
    return attribute;
  }
  std::vector<std::string> Found(const TVELDataTypeCriteria& criteria) {
    hits_.FreeAll();
    FindDataTypeHits(model_, criteria, hits_);
    std::vector<std::string> names;
    for (int i = 0; i < hits_.Count(); ++i) names.push_back(hits_.GetObject(i)->GetPropertyValue("ep_objectname"));
    return names;
  }
  int Replace(const TVELDataTypeCriteria& criteria) {
    Found(criteria);
    return ReplaceDataTypesInHits(hits_, criteria, model_, &undo_);
  }
};

TEST_F(ReplaceDataTypesTest, FindsByTypeLengthAndDomain) {
  TVELAttribute* linked = Typed("linked", "INTEGER", "0");
  linked->SetDomainID(code_->ID);
  linked->DataType->SetLength("99");  // a domain search ignores the length

  struct Case {
    TVELDataTypeCriteria criteria;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {{"VARCHAR", 20}, {"Customer.short_name"}},
      {{"VARCHAR", 20, 0, true}, {"Customer.short_name", "Customer.long_name", "Customer.linked"}},
      {{.SearchType = "VARCHAR", .SearchLength = 20, .InDomains = true}, {"Customer.short_name", "D"}},
      {{.SearchType = "@D", .InDomains = true}, {"Customer.linked"}},
      {{"varchar", 20}, {}},  // list names match exactly
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.criteria), c.names) << c.criteria.SearchType;
}

TEST_F(ReplaceDataTypesTest, ReplacementKeepsOrSetsLengthAndPrecisionAsTheNewTypeAllows) {
  TVELDataTypeCriteria preserve{"VARCHAR", 20};
  preserve.ReplaceType = "CHAR";
  preserve.ReplaceLength = 5;
  preserve.PreserveLength = true;
  EXPECT_EQ(Replace(preserve), 1);
  EXPECT_EQ(short_->DataType->DataType, "CHAR");
  EXPECT_EQ(short_->DataType->Length, "20");
  EXPECT_EQ(long_->DataType->DataType, "VARCHAR");

  TVELDataTypeCriteria decimal{"VARCHAR", 40};
  decimal.ReplaceType = "DECIMAL";
  decimal.ReplaceLength = 12;
  decimal.ReplacePrecision = 3;
  EXPECT_EQ(Replace(decimal), 1);
  EXPECT_EQ(long_->DataType->Length, "12");
  EXPECT_EQ(long_->DataType->Precision, 3);

  // TEXT has no precision: the new type's default stays, whatever is asked.
  TVELDataTypeCriteria text{"DECIMAL", 12, 3};
  text.ReplaceType = "TEXT";
  text.PreservePrecision = true;
  EXPECT_EQ(Replace(text), 1);
  EXPECT_EQ(long_->DataType->DataType, "TEXT");
  EXPECT_EQ(long_->DataType->Precision, 0);
}

TEST_F(ReplaceDataTypesTest, DeselectedOrNoLongerMatchingHitsStayAsTheyAre) {
  TVELDataTypeCriteria criteria{"VARCHAR", 0, 0, true};
  criteria.ReplaceType = "TEXT";
  Found(criteria);
  hits_.GetObject(0)->Selected = false;
  long_->DataType->SetDataType("INTEGER");  // changed since the search
  EXPECT_EQ(ReplaceDataTypesInHits(hits_, criteria, model_, &undo_), 0);
  EXPECT_EQ(short_->DataType->DataType, "VARCHAR");
  EXPECT_EQ(long_->DataType->DataType, "INTEGER");
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(ReplaceDataTypesTest, DomainEntriesLinkAttributesAndPlainTypesUnlinkThem) {
  code_->DataType->SetLength("30");
  TVELDataTypeCriteria link{"VARCHAR", 20};
  link.ReplaceType = "@d";
  link.InDomains = true;
  EXPECT_EQ(Replace(link), 1);  // the domain itself is found but keeps its type
  EXPECT_EQ(short_->GetDomainID(), code_->ID);
  EXPECT_EQ(short_->DataType->Length, "30");
  EXPECT_EQ(code_->DataType->DataType, "VARCHAR");

  TVELDataTypeCriteria plain{"@D"};
  plain.ReplaceType = "TEXT";
  EXPECT_EQ(Replace(plain), 1);
  model_.ValidateForTarget();
  EXPECT_EQ(short_->GetDomainID(), -1);
  EXPECT_EQ(short_->DataType->DataType, "TEXT");

  // Each replacement is one undo step over the attribute's entity.
  ASSERT_EQ(undo_.Count(), 2);
  EXPECT_EQ(undo_.GetAction(0)->Description, "replace data types");
  UndoLastActionQuietly(undo_, *project_);
  TVELAttribute* restored = FindColumn(model_, "Customer", "short_name");
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetDomainID(), code_->ID);
  EXPECT_EQ(restored->DataType->DataType, "VARCHAR");
}

}  // namespace
