/*
 * Checks labels, lists of attribute identifiers and the drawing of label chips. Labels and
 * identifier lists are built in memory or read from element text and then written again, so
 * reading and writing are held against each other. LastID links loading to later additions: it has
 * to end up at or above each loaded identifier, or new labels would repeat one. The drawing tests
 * paint into a small white image and judge the result by the returned rectangle and by single
 * pixels on either side of its edges.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "model/zLabels.h"
#include "utils/zError.h"
#include "utils/zQtCanvas.h"
#include "zQtTestApp.h"

namespace {

// Entries are text, not numbers, which lets a case hold "04" beside "4".
TVELAttributeIDs IDs(std::initializer_list<const char*> items) {
  TVELAttributeIDs list;
  for (const char* item : items) list.Add(item);
  return list;
}

std::string LabelXML(const char* name, int id) {
  return "<LABEL><NAME>" + std::string(name) + "</NAME><ID>" + std::to_string(id) + "</ID><LABCOL>clBlue</LABCOL></LABEL>";
}

}  // namespace

TEST(Labels, FirstLabelAndTheListElement) {
  TVELLabels labels;
  TVELLabel* first = labels.AddLabel();
  EXPECT_EQ(first->Name, "Label1");
  // The counter starts at 1 and is raised before use, so the first identifier is 2.
  EXPECT_EQ(first->ID, 2);
  EXPECT_EQ(first->Owner, &labels);
  // Property names are matched without regard to case, as the differently spelled read below
  // shows.
  first->SetPropertyValue("LabelColor", "clRed");
  EXPECT_EQ(first->GetPropertyValue("labelcolor"), "clRed");
  EXPECT_EQ(labels.ToXML(),
            "\r\n<LABELS>\r\n<LASTID>2</LASTID>\r\n<LABEL>\r\n<NAME>Label1</NAME>\r\n<ID>2</ID>\r\n<POSNR>0</POSNR>"
            "\r\n<LABCOL>clRed</LABCOL>\r\n</LABEL>\r\n</LABELS>");

  // Generated names take the lowest free number, ignoring case: with label3 present the next ones
  // are Label1, Label2 and then Label4.
  first->Name = "label3";
  EXPECT_EQ(labels.AddLabel()->Name, "Label1");
  EXPECT_EQ(labels.AddLabel()->Name, "Label2");
  EXPECT_EQ(labels.AddLabel()->Name, "Label4");
  EXPECT_EQ(labels.GetLabelColor("LABEL3"), clRed);
}

TEST(Labels, LoadingKeepsIdentifiersAndNeverRepeatsThem) {
  // The identifiers are deliberately out of order, so neither the first nor the second label holds
  // the highest one.
  const std::string body = LabelXML("A", 7) + LabelXML("B", 3) + LabelXML("C", 9);
  struct Case {
    std::string text;
    int lastID;
  };
  // The expected LastID is the largest of the stored value, the highest label identifier and 1. A
  // stored 4 beside labels 7, 3 and 9 gives 9, and -1 without labels gives 1.
  const Case cases[] = {
      {"<LABELS><LASTID>12</LASTID>" + body + "</LABELS>", 12},
      {"<LABELS>" + body + "</LABELS>", 9},                       // no LASTID
      {"<LABELS><LASTID>4</LASTID>" + body + "</LABELS>", 9},     // a stale one
      {"<LABELS><LASTID>-1</LASTID></LABELS>", 1},
  };
  for (const Case& c : cases) {
    TVELLabels labels;
    labels.LoadFromXML(c.text);
    EXPECT_EQ(labels.LastID, c.lastID) << c.text;
    EXPECT_EQ(labels.AddLabel()->ID, c.lastID + 1) << c.text;
  }

  TVELLabels labels;
  labels.LoadFromXML("<LABELS><LASTID>12</LASTID>" + body + "<LABEL></LABEL>" + LabelXML("D", 4) + "</LABELS>");
  EXPECT_EQ(labels.GetNamesCommaText(), "A,B,C");  // the empty element ends the walk
  // Labels stay in file order and are not sorted by identifier, so B with 3 follows A with 7.
  EXPECT_EQ(labels.GetObject(1)->ID, 3);
  EXPECT_EQ(labels.GetLabelColor("b"), clBlue);

  TVELLabels copy;
  copy.LoadFromXML(labels.ToXML());
  EXPECT_EQ(copy.ToXML(), labels.ToXML());
}

TEST(Labels, ColoursFallBackToMediumGrey) {
  TVELLabels labels;
  TVELLabel* label = labels.AddLabel();
  // Blue differs from red and green, so a mix-up of the colour channels would be noticed.
  const TColor grey = RGBColor(0xA0, 0xA0, 0xA4);
  for (const char* text : {"", "  ", "clNoSuchColour", "12x"}) {
    label->LabelColor = text;
    EXPECT_EQ(label->GetColor(), grey) << text;
  }
  label->LabelColor = "$00FF00";
  EXPECT_EQ(label->GetColor(), clLime);
  EXPECT_EQ(labels.GetLabelColor("unknown"), grey);
  EXPECT_EQ(ColorBlue(grey), 0xA4);

  // A label can exist without an owning list; assigning still takes over both name and colour.
  TVELLabel copy(nullptr);
  copy.AssignFrom(label, true);
  EXPECT_EQ(copy.LabelColor, "$00FF00");
  EXPECT_EQ(copy.Name, "Label1");
}

TEST(AttributeIDs, ElementFormAndComparison) {
  TVELAttributeIDs ids = IDs({"4", "7"});
  const std::string xml = ids.SaveToXML();
  EXPECT_EQ(xml, "\r\n<ATTRIBUTEIDS>\r\n<ATTRIBUTEID>4</ATTRIBUTEID>\r\n<ATTRIBUTEID>7</ATTRIBUTEID>\r\n</ATTRIBUTEIDS>");
  EXPECT_EQ(ids.GetCommaText(), "4,7");

  // The old entry 99 shows that loading replaces the content instead of adding to it.
  TVELAttributeIDs back = IDs({"99"});
  back.LoadFromXML(xml);
  EXPECT_EQ(back.Items(), ids.Items());
  // The enclosing element is optional. An empty entry ends the reading, so 3 is never reached.
  back.LoadFromXML("<ATTRIBUTEID>1</ATTRIBUTEID><ATTRIBUTEID></ATTRIBUTEID><ATTRIBUTEID>3</ATTRIBUTEID>");
  EXPECT_EQ(back.Items(), (TStringList{"1"}));

  struct Case {
    TVELAttributeIDs a, b;
    bool same;
  };
  // Two empty lists do not count as the same. Otherwise length, order and exact text must agree,
  // so 4,7 differs from 7,4 and "04" from "4".
  const Case cases[] = {
      {IDs({}), IDs({}), false},
      {IDs({"4", "7"}), IDs({"4", "7"}), true},
      {IDs({"4", "7"}), IDs({"7", "4"}), false},
      {IDs({"4"}), IDs({"4", "7"}), false},
      {IDs({"04"}), IDs({"4"}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameAttributeIDs(c.a, c.b), c.same) << c.a.GetCommaText();
}

TEST(AttributeIDs, AttributesByIdentifier) {
  TVELNamedObject a(nullptr), b(nullptr);
  a.ID = 4;
  b.ID = 7;
  TVELAttributeIDs ids;
  ids.AddAttribute(a);
  ids.AddAttribute(b);
  // Duplicates are kept on adding, and removing takes out only the first match: 4,7,4 becomes 7,4.
  ids.AddAttribute(a);
  EXPECT_EQ(ids.GetCommaText(), "4,7,4");
  ids.RemoveAttribute(a);
  EXPECT_EQ(ids.GetCommaText(), "7,4");
  EXPECT_TRUE(ids.Contains(a));
  ids.RemoveAttribute(b);
  // Removing an attribute that is no longer listed does nothing. One entry is left, so index 1
  // below is just past the end.
  ids.RemoveAttribute(b);
  EXPECT_FALSE(ids.Contains(b));
  EXPECT_THROW(ids.Get(1), EVELListIndexError);
}

// Fonts in Qt need a running GUI application, so it is ensured before anything is drawn. The white
// fill makes untouched pixels recognisable.
class LabelChip : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGuiApplication();
    image = QImage(120, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
  }
  QImage image;
};

TEST_F(LabelChip, SquareWithoutTextInTheColourAndItsShadow) {
  TQtCanvas canvas(image);
  // Font, brush and pen get unusual values so that a drawing routine that fails to restore one of
  // them is caught.
  canvas.Font.Style = fsBold;
  canvas.Brush = TBrush{bsCross, clYellow};
  canvas.Pen = TPen{psDot, 3, pmCopy, clGreen};
  const TFont font = canvas.Font;
  const TBrush brush = canvas.Brush;
  const TPen pen = canvas.Pen;

  TRect rect{1, 1, 1, 1};
  DrawLabelTag(canvas, 10, 5, rect, clRed, "", 200, 0);
  // The rectangle is output only and its old content is overwritten. Its right edge is exclusive:
  // the side is 24, so 33 is the last painted column and 34 is still white. A limit of 0 means no
  // limit.
  EXPECT_EQ(rect, (TRect{10, 5, 34, 29}));
  EXPECT_EQ(canvas.PixelColorAt(20, 15), clRed);
  // The shadow shade is two thirds of the colour: 255 * 2 / 3 = 170, or 0xAA.
  EXPECT_EQ(canvas.PixelColorAt(10, 15), RGBColor(0xAA, 0, 0));  // the outline in the shadow shade
  EXPECT_EQ(canvas.PixelColorAt(33, 15), RGBColor(0xAA, 0, 0));
  EXPECT_EQ(canvas.PixelColorAt(34, 15), clWhite);
  EXPECT_EQ(canvas.Font, font);
  EXPECT_EQ(canvas.Brush, brush);
  EXPECT_EQ(canvas.Pen, pen);
}

TEST_F(LabelChip, MaxRightCutsOrSkipsTheChip) {
  TQtCanvas canvas(image);
  TRect rect{1, 2, 3, 4};
  // The chip would start at 50, beyond the limit of 40, so nothing is painted and the rectangle
  // keeps its old values.
  DrawLabelTag(canvas, 50, 5, rect, clRed, "Tag", 100, 40);
  EXPECT_EQ(rect, (TRect{1, 2, 3, 4}));
  EXPECT_EQ(canvas.PixelColorAt(55, 10), clWhite);

  DrawLabelTag(canvas, 10, 5, rect, clRed, "", 100, 15);
  // With 100 where the square above had 200, the side is 12 instead of 24, hence the bottom at 17.
  // The right edge would be 22, but the limit cuts it to 15; the height is not reduced.
  EXPECT_EQ(rect, (TRect{10, 5, 15, 17}));
  EXPECT_EQ(canvas.PixelColorAt(16, 10), clWhite);
}

TEST_F(LabelChip, TextChipFitsTheText) {
  TQtCanvas canvas(image);
  TRect rect;
  DrawLabelTag(canvas, 4, 4, rect, clYellow, "Tag", 150, 0);
  EXPECT_EQ(rect.Left, 4);
  // The width is that of the text plus 6, while the height comes from a fixed letter, so chips
  // with different texts are equally high.
  EXPECT_EQ(rect.Width(), canvas.TextWidth("Tag") + 6);
  EXPECT_EQ(rect.Height(), canvas.TextHeight("W"));
  EXPECT_EQ(canvas.PixelColorAt(5, 5), clYellow);  // inside the outline, left of the text
}
