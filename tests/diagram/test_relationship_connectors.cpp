// Relationship connectors: end marks by notation, cardinality and parent
// option; line style; captions. Sub-category connectors add only their tag.
#include <gtest/gtest.h>

#include "zShapeTestSupport.h"

namespace {

// Joins two entity shapes by one relationship connector. A test changes the relationship or the
// connector, calls Changed(), directly or through Refresh, and reads the marks, pen and texts
// worked out from them.
class RelationshipConnectors : public ::testing::Test, protected TShapeTest {
protected:
  TVELEntity* parent_ = AddNamedEntity(*model_, "Customer");
  TVELEntity* child_ = AddNamedEntity(*model_, "Order");
  TVELRelationship* rel_ = AddRelationshipBetween(*model_, parent_, child_, TVELRelationshipType::NonIdentifying,
                                                  "places");
  TDGEntityControl* from_ = Show<TDGEntityControl>(parent_);
  TDGEntityControl* to_ = Show<TDGEntityControl>(child_);
  TDGRelationshipConnector* line_ = nullptr;

  // The child's box is put in place before the line is connected, because Connect ends in
  // Changed(), which routes the line between the boxes as they then stand.
  RelationshipConnectors() {
    to_->SetBounds(400, 30, to_->Width, to_->Height);
    line_ = Connect<TDGRelationshipConnector>(rel_, from_, to_);
  }

  // Notation belongs to the connector, cardinality and parent option to the model, so Changed() is
  // needed to bring the marks up to date. The relationship type is left as the test last set it.
  void Refresh(uint8_t notation, int cardinality, bool mandatory) {
    line_->Notation = notation;
    rel_->Cardinality = static_cast<TVELCardinality>(cardinality);
    rel_->MandatoryParent = mandatory;
    line_->Changed();
  }
};

}  // namespace

TEST_F(RelationshipConnectors, RelationalMarks) {
  struct Case {
    int cardinality;
    bool mandatory;
    TDGEndSymbols from, to;
  };
  // The parent option decides the from end and the cardinality the to end: the last row differs
  // from the first in the option alone, and turns 8 into 4 while 6 stays.
  const Case cases[] = {
      {0, true, 8, 6}, {1, true, 8, 10}, {2, true, 8, 4}, {3, true, 8, 8}, {4, true, 8, 0}, {0, false, 4, 6},
  };
  for (const Case& c : cases) {
    Refresh(0, c.cardinality, c.mandatory);
    EXPECT_EQ(line_->FromSymbols, c.from) << c.cardinality;
    EXPECT_EQ(line_->ToSymbols, c.to) << c.cardinality;
    EXPECT_EQ(line_->LetterText, "");
  }
}

TEST_F(RelationshipConnectors, IDEF1XMarksAndBack) {
  Refresh(1, 0, false);
  EXPECT_EQ(line_->FromSymbols, 32);
  Refresh(1, 0, true);
  EXPECT_EQ(line_->FromSymbols, 0);
  struct Case {
    int cardinality;
    TDGEndSymbols to;
    const char* letter;
  };
  // Cardinalities 0 to 3 share the mark 16, so the letter is what tells them apart; 4 has neither
  // mark nor letter.
  for (const Case& c : {Case{0, 16, ""}, Case{1, 16, "P"}, Case{2, 16, "Z"}, Case{3, 16, "1"}, Case{4, 0, ""}}) {
    Refresh(1, c.cardinality, true);
    EXPECT_EQ(line_->ToSymbols, c.to) << c.cardinality;
    EXPECT_EQ(line_->LetterText, c.letter) << c.cardinality;
  }
  // An identifying relationship has no diamond even with an optional parent.
  rel_->RelationshipType = TVELRelationshipType::Identifying;
  Refresh(1, 1, false);
  EXPECT_EQ(line_->FromSymbols, 0);
  // Back to relational: bars, circles and crow's feet, no letter.
  Refresh(0, 1, false);
  EXPECT_EQ(line_->FromSymbols, 4);
  EXPECT_EQ(line_->ToSymbols, 10);
  EXPECT_EQ(line_->LetterText, "");
  Refresh(1, 1, false);
  EXPECT_EQ(line_->ToSymbols, 16);
  EXPECT_EQ(line_->LetterText, "P");
}

TEST_F(RelationshipConnectors, LineStyleAndSubCategoryTypeKeepsItsMarks) {
  for (uint8_t notation : {0, 1}) {
    rel_->RelationshipType = TVELRelationshipType::NonIdentifying;
    Refresh(notation, 0, true);
    EXPECT_EQ(line_->Pen.Style, psDash);
    rel_->RelationshipType = TVELRelationshipType::Identifying;
    Refresh(notation, 0, true);
    EXPECT_EQ(line_->Pen.Style, psSolid);
  }
  // Relational marks for this cardinality and parent would be 8 and 6. Starting from 2 and 32
  // shows that a sub-category type leaves both ends alone.
  line_->FromSymbols = 2;
  line_->ToSymbols = 32;
  rel_->RelationshipType = TVELRelationshipType::SubCategory;
  Refresh(0, 0, true);
  EXPECT_EQ(line_->FromSymbols, 2);
  EXPECT_EQ(line_->ToSymbols, 32);
}

TEST_F(RelationshipConnectors, CaptionStyles) {
  rel_->SetNameTemplate("places");
  rel_->ParentPhrase = "places";
  rel_->ChildPhrase = "is placed by";
  struct Case {
    uint8_t style;
    const char *caption, *to, *name;
  };
  // Style 2 runs after style 1, so its empty caption and to label also show that the earlier
  // phrases are cleared.
  for (const Case& c : {Case{0, "", "", ""}, Case{1, "places", "is placed by", ""}, Case{2, "", "", "places"}}) {
    line_->CaptionStyle = c.style;
    line_->Changed();
    EXPECT_EQ(line_->CaptionText, c.caption);
    EXPECT_EQ(line_->ToLabelText, c.to);
    EXPECT_EQ(line_->NameLabelText, c.name);
  }
}

TEST_F(RelationshipConnectors, NothingWhileSwitchedOffAndCaptionFontOnLoad) {
  const std::size_t points = line_->Points.size();
  line_->ChangesEnabled = false;
  rel_->Cardinality = TVELCardinality::ExactlyOne;
  // With the points gone, a run of Changed() would show by refilling them, as it does below.
  // ToSymbols 6 is what the fixture's own Changed() left.
  line_->Points.clear();
  line_->Changed();
  EXPECT_EQ(line_->ToSymbols, 6);
  EXPECT_TRUE(line_->Points.empty());
  line_->ChangesEnabled = true;
  line_->Changed();
  EXPECT_EQ(line_->Points.size(), points);

  panel_.HasPreferences = true;
  panel_.Preferences.SetValue("CaptionFont", "Verdana,7,,0,clWindowText,0");
  const std::string text = line_->GetText();
  auto* sub = panel_.CreateObject<TDGSubCategoryConnector>();
  EXPECT_EQ(sub->ElementName, "SUBCATEGORYCONNECTOR");
  // No Changed() follows the new preference, so Verdana must be taken up in LoadProperties, by
  // either class of connector.
  sub->LoadProperties(text);
  line_->LoadProperties(text);
  EXPECT_EQ(sub->Font.Name, "Verdana");
  EXPECT_EQ(line_->Font.Name, "Verdana");
  EXPECT_EQ(line_->ElementName, "RELC");
}
