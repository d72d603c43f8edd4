// The entity box: its display lines, indicators, index markers, sizes in both
// notations and its elements in the project text. Text measures 7 pixels a
// letter and 13 a line.
#include <gtest/gtest.h>

#include "elements/zXMLUtils.h"
#include "model/zERDUtils.h"
#include "utils/zAppContext.h"
#include "zShapeTestSupport.h"

namespace {

// Checks what an entity box derives from its model entity and its own switches: display lines,
// indicators, index markers, column widths and saved text. Most tests show a box, alter the model
// or a switch, call Changed and read the rebuilt results. Line captions, indicator texts and glyph
// names are worked out when asked for, so they follow a switch without Changed. The box, its
// diagram panel and the entity are linked, and several tests change the panel's labels,
// preferences or hidden attributes to see the box react.
class EntityShape : public ::testing::Test, protected TOrderModelTest {
protected:

  static std::vector<std::string> LineTexts(const TDGEntityControl& box) {
    std::vector<std::string> texts;
    for (const TDGAttributeLine& line : box.AttributeLines) texts.push_back(line.GetText());
    return texts;
  }

  // The name template is switched off so that the given name is the one displayed. Columns keep
  // the order of the list, and an empty type makes an index that is not unique.
  TVELIndex* AddIndex(TVELEntity* entity, const std::string& name, std::vector<TVELAttribute*> columns,
                      const std::string& type = "") {
    TVELIndex* index = entity->AddChild<TVELIndex>(false);
    index->UseNameTemplate = false;
    index->Name = name;
    index->IndexType = type;
    for (TVELAttribute* a : columns) index->AddColumn(a, "");
    return index;
  }
};

}  // namespace

TEST_F(EntityShape, AttributeLinesCarryFlagsColourAndName) {
  auto* box = Show<TDGEntityControl>(customer_);
  // The packed line has three flag places, P for a primary key, F for a foreign key and R for not
  // null, then eight places for the colour, filled with x when there is none, then the name.
  // Colour 255 turns the x places into 00000255.
  EXPECT_EQ(LineTexts(*box), (std::vector<std::string>{"P Rxxxxxxxxid"}));
  box->AddAttrColor(customerID_->ID, std::make_unique<TAttrColorSetting>(customerID_->ID, 255));
  box->Changed();
  EXPECT_EQ(LineTexts(*box), (std::vector<std::string>{"P R00000255id"}));

  auto* orders = Show<TDGEntityControl>(order_);
  EXPECT_EQ(LineTexts(*orders), (std::vector<std::string>{"P Rxxxxxxxxid", " F xxxxxxxxcust_id"}));
  EXPECT_EQ(orders->GetLineCaption(1), "cust_id");
  orders->Notation = 1;
  // The suffix belongs to the caption only; the packed line stays the same in both notations.
  EXPECT_EQ(orders->GetLineCaption(1), "cust_id (FK)");
}

TEST_F(EntityShape, NegativeColourKeepsTheNameAndAChangedLineIsReadBack) {
  auto* box = Show<TDGEntityControl>(customer_);
  box->AddAttrColor(customerID_->ID, std::make_unique<TAttrColorSetting>(customerID_->ID, clWindowText));
  box->Changed();
  // A negative colour takes nine places instead of eight, since the minus sign comes before the
  // padded digits. The name therefore starts one place later, and the caption must still come out
  // as "id" without a stray digit.
  EXPECT_EQ(box->AttributeLines[0].GetText(), "P R" + ZeroPaddedDecimal(clWindowText, 8) + "id");
  EXPECT_EQ(box->GetLineCaption(0), "id");
  TColor color = 0;
  ASSERT_TRUE(box->GetLineColor(0, color));
  EXPECT_EQ(color, clWindowText);

  std::vector<std::string> seen;
  // The handler gets the packed line by reference, and what it leaves there is parsed back into
  // the flags and the name. It replaces "P R" by " FR", so the line stops being a primary key and
  // becomes a foreign one.
  box->OnGetAttributeLine = [&](TDGEntityControl*, std::string& line) {
    seen.push_back(line);
    line = " FRxxxxxxxxrenamed";
  };
  box->Changed();
  EXPECT_EQ(seen, (std::vector<std::string>{"P R" + ZeroPaddedDecimal(clWindowText, 8) + "id"}));
  const TDGAttributeLine& line = box->AttributeLines[0];
  EXPECT_FALSE(line.PrimaryKey);
  EXPECT_TRUE(line.ForeignKey);
  EXPECT_TRUE(line.NotNull);
  EXPECT_EQ(line.Name, "renamed");
  // The width counts digits without the sign and is only a minimum: nine digits are not cut to
  // eight.
  EXPECT_EQ(ZeroPaddedDecimal(-5, 8), "-00000005");
  EXPECT_EQ(ZeroPaddedDecimal(123456789, 8), "123456789");
}

TEST_F(EntityShape, IndicatorFollowsTheSwitches) {
  // A dependent entity whose key is also its foreign key.
  TVELEntity* line = AddNamedEntity(*model_, "OrderLine");
  TVELAttribute* both = KeyAttribute(line, "order_id");
  Link(order_, orderID_, line, both, TVELRelationshipType::Identifying);
  auto* box = Show<TDGEntityControl>(line);
  ASSERT_EQ(box->AttributeLines.size(), 1u);
  struct Case {
    uint8_t pk, fk;
    const char* indicator;
  };
  // The one attribute is both kinds of key, so the text depends on the switches alone: both give
  // "PF", a single one gives its own two letters, and none gives an empty text.
  for (const Case& c : {Case{1, 1, "PF"}, Case{1, 0, "PK"}, Case{0, 1, "FK"}, Case{0, 0, ""}}) {
    box->ShowPKIndicator = c.pk;
    box->ShowFKIndicator = c.fk;
    EXPECT_EQ(box->GetIndicatorText(0), c.indicator) << int(c.pk) << int(c.fk);
  }
  // The last case left both switches off, so they are turned on again before the glyph names are
  // read.
  box->ShowPKIndicator = box->ShowFKIndicator = 1;
  box->IndicatorBitmaps = 1;
  EXPECT_EQ(box->GetIndicatorGlyph(0), "PF");
  box->IndicatorBitmaps = 2;
  EXPECT_EQ(box->GetIndicatorGlyph(0), "PF2");
}

TEST_F(EntityShape, IndexMarkersNumberTheDisplayedIndexes) {
  TVELAttribute* a = AddTypedAttribute(*order_, "a", "INTEGER");
  TVELAttribute* b = AddTypedAttribute(*order_, "b", "INTEGER");
  AddIndex(order_, "ix_a", {a});
  AddIndex(order_, "ix_b", {b});
  AddIndex(order_, "ix_ab", {b, a});
  auto* box = Show<TDGEntityControl>(order_);
  box->IndexesToDisplay = 1;
  box->ShowIndexIndicator = 1;
  box->Changed();
  // Markers cover the four attribute rows first and then the three index rows. Column a is in the
  // first and third index and gets the numbers 1 and 3; b is in the second and third. The
  // attributes id and cust_id are in no index, so their markers are empty.
  EXPECT_EQ(box->IndexMarkers, (std::vector<std::string>{"", "", "<i1,3>", "<i2,3>", "<i1>", "<i2>", "<i3>"}));
  EXPECT_EQ(box->IndexLines, (std::vector<std::string>{"IXix_a", "IXix_b", "IXix_ab"}));
  // Row numbers run on from attributes to indexes, so row 4 is the first index.
  EXPECT_EQ(box->GetIndicatorText(4), "IX");

  box->ShowIndexIndicator = 0;
  box->Changed();
  // Switched off, the list keeps one entry for each of the seven rows, only empty.
  EXPECT_EQ(box->IndexMarkers, (std::vector<std::string>(7, "")));
}

TEST_F(EntityShape, NonKeyIndexesLeaveOutKeyIndexes) {
  TVELAttribute* code = AddTypedAttribute(*order_, "code", "INTEGER");
  TVELAttribute* note = AddTypedAttribute(*order_, "note", "INTEGER");
  AddIndex(order_, "pk_index", {orderID_}, "UNIQUE");
  AddIndex(order_, "fk_index", {custID_});
  AddIndex(order_, "ak_index", {code}, "UNIQUE");
  AddIndex(order_, "plain", {note});
  auto* box = Show<TDGEntityControl>(order_);
  // Value 2 leaves out the index on the primary key, the one on the foreign key and the unique one
  // on code, although code is no key attribute itself. Value 1 shows all four.
  box->IndexesToDisplay = 2;
  box->Changed();
  EXPECT_EQ(box->IndexLines, (std::vector<std::string>{"IXplain"}));
  box->IndexesToDisplay = 1;
  box->Changed();
  EXPECT_EQ(box->IndexLines.size(), 4u);
}

TEST_F(EntityShape, DisplayLevelsAndHiddenAttributes) {
  TVELAttribute* note = AddTypedAttribute(*order_, "note", "INTEGER");
  TVELAttribute* secret = AddTypedAttribute(*order_, "secret", "INTEGER");
  auto* box = Show<TDGEntityControl>(order_);
  auto names = [&] {
    std::vector<std::string> out;
    for (const TDGAttributeLine& line : box->AttributeLines) out.push_back(line.Name);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"id", "cust_id", "note", "secret"}));
  // Level 1 keeps primary and foreign keys, level 2 further down only the primary key, and level 0
  // everything.
  box->DisplayLevel = 1;
  box->Changed();
  EXPECT_EQ(names(), (std::vector<std::string>{"id", "cust_id"}));
  // A parent's key attribute counts as a key too.
  auto* parent = Show<TDGEntityControl>(customer_);
  parent->DisplayLevel = 1;
  parent->Changed();
  EXPECT_EQ(parent->AttributeLines.size(), 1u);
  box->DisplayLevel = 2;
  box->Changed();
  EXPECT_EQ(names(), (std::vector<std::string>{"id"}));

  box->DisplayLevel = 0;
  box->HiddenAttributes.Add(secret->ID);
  std::vector<int32_t> asked;
  // The box's own hidden list is applied first: secret is already out, so the handler is asked
  // about the other three only.
  box->OnIsAttributeHidden = [&](const TVELAttribute& attribute, bool& hidden) {
    asked.push_back(attribute.ID);
    hidden = attribute.ID == note->ID;
  };
  box->Changed();
  EXPECT_EQ(names(), (std::vector<std::string>{"id", "cust_id"}));
  EXPECT_EQ(asked, (std::vector<int32_t>{orderID_->ID, custID_->ID, note->ID}));

  // Without the event the diagram answers.
  box->OnIsAttributeHidden = nullptr;
  // The box's own list still hides secret, while note returns because only the removed handler had
  // hidden it.
  panel_.HiddenEverywhere = {custID_->ID};
  box->Changed();
  EXPECT_EQ(names(), (std::vector<std::string>{"id", "note"}));
}

TEST_F(EntityShape, SizesFollowTheColumnsInBothNotations) {
  struct Case {
    const char* what;
    uint8_t notation, visible, level, indexes, markers, bitmaps;
    int32_t indicator, name, type, marker, width, height;
  };
  AddIndex(order_, "ix1", {custID_});
  const int32_t typeWidth = 7 * static_cast<int32_t>(custID_->DataType->DataType.size()) + 6;
  // Relational: "cust_id" is 7 letters, 49 + 6 = 55, and with the indicator 20 and the frame 2 the
  // width is 77; the height is 19 + 1 + (2 * 14 + 6) + 2 + 3 = 59. IDEF1X has no indicator column
  // but 12 letters with the suffix: 84 + 6 + 2 = 92. A marker of 4 letters adds 28 + 6 = 34, and
  // one index line adds 1 + 14 + 6 = 21 to the height.
  const Case cases[] = {
      // caption 19 high, 41 wide; lines 14 high; indicator "PK"/"FK" 14 + 6
      {"relational", 0, 0, 0, 0, 0, 0, 20, 55, 0, 0, 77, 59},
      {"IDEF1X", 1, 0, 0, 0, 0, 0, 0, 90, 0, 0, 92, 59},
      {"data types", 0, 1, 0, 0, 0, 0, 20, 55, typeWidth, 0, 55 + typeWidth + 20 + 2, 59},
      {"entity only", 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 43, 24},
      {"indexes and markers", 0, 0, 0, 1, 1, 0, 20, 55, 0, 34, 111, 80},
      {"glyphs", 0, 0, 0, 0, 0, 1, 22, 55, 0, 0, 79, 65},
  };
  auto* box = Show<TDGEntityControl>(order_);
  // One box serves all cases, so each sets all six switches. The glyph case has to stay last,
  // because the checks after the loop read the state it leaves.
  for (const Case& c : cases) {
    box->Notation = c.notation;
    box->VisibleAttributes = c.visible;
    box->DisplayLevel = c.level;
    box->IndexesToDisplay = c.indexes;
    box->ShowIndexIndicator = c.markers;
    box->IndicatorBitmaps = c.bitmaps;
    box->Changed();
    EXPECT_EQ(box->IndicatorColumnWidth, c.indicator) << c.what;
    EXPECT_EQ(box->NameColumnWidth, c.name) << c.what;
    EXPECT_EQ(box->TypeColumnWidth, c.type) << c.what;
    EXPECT_EQ(box->MarkerColumnWidth, c.marker) << c.what;
    EXPECT_EQ(box->Width, c.width) << c.what;
    EXPECT_EQ(box->Height, c.height) << c.what;
    EXPECT_EQ(box->Height, box->CaptionHeight + box->CaptionSeparator + box->AttributeBlockHeight +
                               box->IndexSeparator + box->IndexBlockHeight + 2 + 3)
        << c.what;
  }
  // Glyphs make every line at least 16 high.
  EXPECT_EQ(box->AttributeBlockHeight, 2 * (16 + 1) + 6);
  EXPECT_EQ(box->GetLineHeight(box->Font), 16);
}

TEST_F(EntityShape, LabelTagsWidenTheBox) {
  TVELLabels labels;
  TVELLabel* urgent = labels.AddLabel();
  urgent->Name = "urgent";
  urgent->LabelColor = "255";
  // The panel keeps a plain pointer to a local object, so it is reset at the end, before the
  // labels go out of scope.
  panel_.Labels = &labels;
  custID_->AddLabel("urgent");
  auto* box = Show<TDGEntityControl>(order_);
  const int32_t plain = box->Width;
  box->LabelDisplayType = 1;
  box->Changed();
  ASSERT_EQ(box->LineLabels.size(), 2u);
  EXPECT_EQ(box->LineLabels[1].Names, (std::vector<std::string>{"urgent"}));
  EXPECT_EQ(box->LineLabels[1].Colors, (std::vector<TColor>{255}));
  // The tag follows "cust_id" (49 + 3 + indicator 20) and is 6 letters of the
  // one point smaller font + 4 wide, then 6 to the frame.
  EXPECT_EQ(box->Width, std::max(plain, 72 + 42 + 4 + 6 + 2));
  // Type 3 draws a tag without its name: the text is empty and a fixed 14 takes the place of the
  // 42 + 4.
  box->LabelDisplayType = 3;
  box->Changed();
  EXPECT_EQ(box->LineLabels[1].Names, (std::vector<std::string>{""}));
  EXPECT_EQ(box->Width, std::max(plain, 72 + 14 + 6 + 2));
  panel_.Labels = nullptr;
}

TEST_F(EntityShape, AttributeColoursSortByTheirDecimalText) {
  auto* box = Show<TDGEntityControl>(order_);
  for (int32_t id : {9, 10, 2, 100})
    box->AddAttrColor(id, std::make_unique<TAttrColorSetting>(id, 1));
  std::vector<int32_t> order;
  for (int i = 0; i < box->AttrColorCount(); ++i) order.push_back(box->GetAttrColorAt(i)->AttributeID);
  // Compared as text, "10" and "100" come before "2", and "9" is last. Code that looks for an
  // identifier must not expect numeric order.
  EXPECT_EQ(order, (std::vector<int32_t>{10, 100, 2, 9}));
  EXPECT_EQ(box->IndexOfAttrColor(2), 2);
  EXPECT_EQ(box->FindAttrColor(3), nullptr);
  // The new setting has the same attribute identifier, so the order holds; the old setting comes
  // back to the caller with its colour 1.
  auto replaced = box->SetAttrColorAt(0, std::make_unique<TAttrColorSetting>(10, 5));
  EXPECT_EQ(replaced->Color, 1);
  box->DeleteAttrColor(box->IndexOfAttrColor(9));
  EXPECT_EQ(box->AttrColorCount(), 3);
}

TEST_F(EntityShape, SavingDropsSettingsOfDeletedAttributes) {
  std::vector<TVELAttribute*> attributes;
  TVELEntity* item = AddNamedEntity(*model_, "Item");
  // Identifiers of a new list start at 2.
  for (int i = 2; i <= 7; ++i) attributes.push_back(AddTypedAttribute(*item, "a" + std::to_string(i), "INTEGER"));
  // The expected text below contains these identifiers as literals, so they are checked first.
  ASSERT_EQ(attributes[2]->ID, 4);
  ASSERT_EQ(attributes[5]->ID, 7);
  auto* box = Show<TDGEntityControl>(item);
  box->HiddenAttributes.Add(4);
  box->HiddenAttributes.Add(7);
  box->AddAttrColor(4, std::make_unique<TAttrColorSetting>(4, 255));
  const std::string tail =
      "\r\n<HIDDENATTR>4,7\r\n</HIDDENATTR>\r\n<ATTRCLIST>\r\n<ATTRC>\r\n<ATTRID>4</ATTRID>\r\n<COLOR>255</COLOR>"
      "\r\n</ATTRC>\r\n</ATTRCLIST>";
  std::string text;
  box->SaveProperties(text);
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  // With attribute 4 gone, the save drops it from the hidden list and from the colours. The colour
  // list is then empty and its element is left out altogether, and the count shows that the save
  // also cleans the box itself.
  item->Attributes.DeleteObject(attributes[2]);
  text.clear();
  box->SaveProperties(text);
  EXPECT_TRUE(text.ends_with("\r\n<HIDDENATTR>7\r\n</HIDDENATTR>")) << text;
  EXPECT_EQ(box->AttrColorCount(), 0);
}

TEST_F(EntityShape, LoadingTakesTheDiagramFontsAndTheAutoSizeOption) {
  auto* box = Show<TDGEntityControl>(order_);
  box->AddAttrColor(custID_->ID, std::make_unique<TAttrColorSetting>(custID_->ID, 99));
  box->HiddenAttributes.Add(orderID_->ID);
  const std::string saved = box->GetText();

  panel_.HasPreferences = true;
  panel_.Preferences.SetValue("EntAttrFont", "Courier New,10,,0,clWindowText,0");
  panel_.Preferences.SetValue("EntNameFont", "Arial,12,B,0,clNavy,0");
  // The option is global, so it is put back right after the load to keep it from reaching other
  // tests.
  AppContext().Options.AutoSizeEntities = false;
  auto* other = panel_.CreateObject<TDGEntityControl>();
  other->ModelObject = order_;
  int changes = 0;
  other->OnChange = [&](TDGObject*) { ++changes; };
  long long position = 0;
  other->LoadProperties(GetElementFromXML("ENTC", position, saved, ""));
  AppContext().Options.AutoSizeEntities = true;
  // However many properties the load sets, the box reports a single change.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(other->Font.Name, "Courier New");
  EXPECT_EQ(other->Font.Size, 10);
  EXPECT_EQ(other->NameFont.Size, 12);
  EXPECT_EQ(other->PKFont, box->PKFont);  // no preference: kept
  EXPECT_FALSE(other->AutoSize);
  EXPECT_EQ(other->HiddenAttributes.GetCommaText(), std::to_string(orderID_->ID));
  ASSERT_NE(other->FindAttrColor(custID_->ID), nullptr);
  EXPECT_EQ(other->FindAttrColor(custID_->ID)->Color, 99);
  EXPECT_TRUE(other->ChangesEnabled);
  order_->DiagramShapes.push_back(other);
}

TEST_F(EntityShape, NoChangesWhileSwitchedOffAndFitWidth) {
  auto* box = Show<TDGEntityControl>(order_);
  box->ChangesEnabled = false;
  AddTypedAttribute(*order_, "much_longer_name", "INTEGER");
  box->Changed();
  // The third attribute is in the model already, but Changed does nothing while changes are
  // switched off, so the box still has its two old lines.
  EXPECT_EQ(box->AttributeLines.size(), 2u);
  box->ChangesEnabled = true;
  box->SetAutoSize(false);
  box->Width = 10;
  FitEntityShapes(*order_);
  EXPECT_EQ(box->AttributeLines.size(), 3u);
  // Automatic sizing is off, so the width of 10 would stay without the fit. The longest name has
  // 16 letters: 112 + 6, then 20 for the indicators and 2 for the frame, is 140.
  EXPECT_EQ(box->Width, 16 * 7 + 6 + 20 + 2);
}
