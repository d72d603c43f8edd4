// Sub-category symbols, text areas, group boxes (and what they carry when
// moved) and stamps.
#include <gtest/gtest.h>

#include "diagram/dgSelection.h"
#include "model/zGroupbox.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"
#include "utils/zRecordingCanvas.h"
#include "zShapeTestSupport.h"

namespace {

class OtherShapes : public ::testing::Test, protected TShapeTest {
protected:
  TVELGroupbox* Groupbox(const std::string& caption) {
    auto* box = AddTopObject<TVELGroupbox>(*model_, "Group" + std::to_string(model_->Count()));
    box->Caption = caption;
    return box;
  }

  TDGGroupBoxControl* GroupAt(int32_t left, int32_t top, int32_t width, int32_t height) {
    auto* box = Show<TDGGroupBoxControl>(Groupbox("G"));
    box->SetBounds(left, top, width, height);
    return box;
  }

  // Grid off, so that moves are exact.
  void NoSnap() { panel_.SnapToGrid = false; }
};

}  // namespace

TEST_F(OtherShapes, DefaultsOfTheFourBoxes) {
  auto* sub = Show<TDGSubCategoryControl>(AddTopObject<TVELSubCategory>(*model_, "S"));
  auto* text = Show<TDGTextAreaControl>(AddTopObject<TVELTextArea>(*model_, "T"));
  auto* group = Show<TDGGroupBoxControl>(Groupbox("G"));
  auto* stamp = Show<TDGStampControl>(AddTopObject<TVELStamp>(*model_, "St"));
  EXPECT_EQ(sub->ElementName, "SUBCATC");
  EXPECT_EQ(text->ElementName, "TEXTC");
  EXPECT_EQ(group->ElementName, "GROUPBOXC");
  EXPECT_EQ(stamp->ElementName, "STAMPC");
  EXPECT_TRUE(sub->Connectable);
  EXPECT_FALSE(text->Connectable || group->Connectable || stamp->Connectable);
  EXPECT_FALSE(sub->Shadow || text->Shadow || group->Shadow || stamp->Shadow);
  EXPECT_EQ(text->Pen, (TPen{psSolid, 2, pmCopy, clRed}));
  EXPECT_EQ(group->Pen.Width, 0);
  EXPECT_EQ(group->Brush, (TBrush{bsSolid, clSilver}));
  EXPECT_TRUE(group->Background);
  EXPECT_EQ(stamp->Brush, (TBrush{bsSolid, clWhite}));
  EXPECT_EQ(stamp->CornerRadius, 10);
  EXPECT_EQ(text->Alignment, 2);
  EXPECT_EQ(FontToText(text->Font), "Arial,8,,0,clWindowText,0");
  EXPECT_EQ(FontToText(stamp->Font), "Arial,8,,0,clWindowText,0");
  EXPECT_EQ(sub->Brush.Style, bsClear);
  EXPECT_EQ(text->Brush.Style, bsClear);
}

TEST_F(OtherShapes, SubCategoryKeepsItsSizeAndOffersNoHandle) {
  auto* sub = Show<TDGSubCategoryControl>(AddTopObject<TVELSubCategory>(*model_, "S"));
  EXPECT_EQ((TSize{sub->Width, sub->Height}), (TSize{30, 40}));
  sub->SetBounds(0, 0, 100, 100);
  sub->Changed();
  EXPECT_EQ((TSize{sub->Width, sub->Height}), (TSize{30, 40}));
  std::string text = sub->GetText();
  const std::size_t w = text.find("<W>30</W>");
  ASSERT_NE(w, std::string::npos);
  text.replace(w, 9, "<W>100</W>");
  text.replace(text.find("<H>40</H>"), 9, "<H>100</H>");
  sub->LoadProperties(text);
  EXPECT_EQ(sub->Width, 100);
  sub->Changed();
  EXPECT_EQ((TSize{sub->Width, sub->Height}), (TSize{30, 40}));

  panel_.Select(sub);
  for (const auto& handle : panel_.Selection().Handles())
    EXPECT_EQ(panel_.Selection().HandleAt(handle->Left() + 1, handle->Top() + 1), 0);

  TRecordingCanvas canvas;
  sub->DrawShape(canvas, {0, 0, 30, 40}, 50);
  ASSERT_EQ(canvas.Calls().size(), 3u);
  EXPECT_EQ(canvas.Calls()[0].Rect, (TRect{0, 0, 30, 30}));
  EXPECT_EQ(canvas.Calls()[1].Rect, (TRect{0, 34, 30, 34}));
  EXPECT_EQ(canvas.Calls()[2].Rect, (TRect{0, 39, 30, 39}));
}

TEST_F(OtherShapes, TextAreaMeasuresItsTextWithPaddingAndPen) {
  auto* note = AddTopObject<TVELTextArea>(*model_, "T");
  note->Text = "Tom & Jerry\r\nx";
  auto* area = Show<TDGTextAreaControl>(note);
  // "&" counts as a letter: 11 letters, two lines, pen 2 on both sides.
  EXPECT_EQ((TSize{area->Width, area->Height}), (TSize{77 + 4, 26 + 4}));
  note->Text = "  \r\n ";
  area->SetPadding(30);
  EXPECT_EQ(area->Padding, 25);
  area->Changed();
  EXPECT_EQ((TSize{area->Width, area->Height}), (TSize{7 + 50 + 4, 13 + 50 + 4}));
  area->SetPadding(-5);
  EXPECT_EQ(area->Padding, 0);

  area->SetWordWrap(true);
  EXPECT_FALSE(area->AutoSize);
  EXPECT_TRUE(area->SizableWidth);
  area->SetAutoSize(true);
  EXPECT_EQ(area->WordWrap, 0);

  // A stored padding is taken as it stands.
  std::string text = area->GetText();
  text.replace(text.find("<PADDING>0</PADDING>"), 20, "<PADDING>40</PADDING>");
  area->LoadProperties(text);
  EXPECT_EQ(area->Padding, 40);
}

TEST_F(OtherShapes, GroupBoxGrowsToTenAndKeepsItsCaptionPlace) {
  auto* group = GroupAt(0, 0, 5, 5);
  group->Changed();
  EXPECT_EQ((TSize{group->Width, group->Height}), (TSize{10, 10}));
  group->SetCaptionPosition(1);
  group->SetAlignment(2);
  std::string text = group->GetText();
  EXPECT_NE(text.find("<ALIGNMENT>2</ALIGNMENT>\r\n<ALIGNMENTTYPE>1</ALIGNMENTTYPE>"), std::string::npos);
  auto* other = GroupAt(0, 0, 50, 50);
  other->LoadProperties(text);
  EXPECT_EQ(other->CaptionPosition, 1);
  EXPECT_EQ(other->Alignment, 2);

  // The default pen draws no frame; a clear brush no fill.
  TRecordingCanvas canvas;
  canvas.Pen.Width = 0;
  group->DrawShape(canvas, {0, 0, 100, 100}, 100);
  for (const TCanvasCall& call : canvas.Calls()) EXPECT_NE(call.Kind, TCanvasCallKind::Rectangle);
  canvas.Clear();
  canvas.Brush.Style = bsClear;
  group->DrawShape(canvas, {0, 0, 100, 100}, 100);
  for (const TCanvasCall& call : canvas.Calls()) EXPECT_NE(call.Kind, TCanvasCallKind::FillRect);
}

TEST_F(OtherShapes, GroupBoxCarriesWhatLiesWhollyInside) {
  NoSnap();
  auto* group = GroupAt(100, 100, 300, 300);
  TDGControl* inside = Box(150, 150, 50, 50);
  TDGControl* straddling = Box(350, 150, 100, 50);
  TDGControl* selected = Box(200, 250, 50, 50);
  panel_.Select(selected);
  group->MoveBy(10, 20);
  EXPECT_EQ((TPoint{group->Left, group->Top}), (TPoint{110, 120}));
  EXPECT_EQ((TPoint{inside->Left, inside->Top}), (TPoint{160, 170}));
  EXPECT_EQ((TPoint{straddling->Left, straddling->Top}), (TPoint{350, 150}));
  EXPECT_EQ((TPoint{selected->Left, selected->Top}), (TPoint{200, 250}));

  // Selected with the box: the selection moves it, once.
  panel_.Selection().Add(group);
  panel_.Selection().MoveBy(5, 5);
  EXPECT_EQ((TPoint{selected->Left, selected->Top}), (TPoint{205, 255}));
  EXPECT_EQ((TPoint{inside->Left, inside->Top}), (TPoint{165, 175}));
}

TEST_F(OtherShapes, NestedBoxesMoveTheirContentsOnce) {
  NoSnap();
  auto* outer = GroupAt(0, 0, 500, 500);
  auto* inner = GroupAt(100, 100, 200, 200);
  TDGControl* item = Box(150, 150, 50, 50);
  outer->MoveBy(10, 0);
  EXPECT_EQ(inner->Left, 110);
  EXPECT_EQ(item->Left, 160);

  // The item listed before the inner box: the outer walk meets it first.
  auto* outer2 = GroupAt(1000, 0, 500, 500);
  TDGControl* item2 = Box(1150, 150, 50, 50);
  auto* inner2 = GroupAt(1100, 100, 200, 200);
  outer2->MoveBy(10, 0);
  EXPECT_EQ(inner2->Left, 1110);
  EXPECT_EQ(item2->Left, 1160);

  // Both boxes selected.
  panel_.Selection().Add(outer);
  panel_.Selection().Add(inner);
  panel_.Selection().MoveBy(0, 10);
  EXPECT_EQ((TPoint{item->Left, item->Top}), (TPoint{160, 160}));
  EXPECT_EQ(inner->Top, 110);
}

TEST_F(OtherShapes, LayoutGroupMovesTheEntityInsideItsBoxOnce) {
  NoSnap();
  auto* group = GroupAt(100, 100, 300, 300);
  TVELEntity* entity = AddNamedEntity(*model_, "E");
  auto* box = Show<TDGEntityControl>(entity);
  box->SetBounds(150, 150, box->Width, box->Height);
  TDGControlsList list(&panel_);
  list.Items = {group, box};
  list.MoveTo(200, 300);
  EXPECT_EQ((TPoint{group->Left, group->Top}), (TPoint{200, 300}));
  EXPECT_EQ((TPoint{box->Left, box->Top}), (TPoint{250, 350}));
}

TEST_F(OtherShapes, StampRowsAndSize) {
  auto* stamp = AddTopObject<TVELStamp>(*model_, "St");
  stamp->ProjectName = "Shop";
  stamp->Properties = {"Project Name", "Diagram Name", "project name"};
  panel_.Name = "Main Diagram";
  auto* shape = Show<TDGStampControl>(stamp);
  std::vector<std::string> lines;
  shape->GetLines(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"Project Name: Shop", "Diagram Name: Main Diagram", "project name: "}));
  // Widest line 26 letters; three lines of 13 + 3; pen 1.
  EXPECT_EQ(shape->Width, 26 * 7 + 2 + 6);
  EXPECT_EQ(shape->Height, 1 + 5 + 3 * 16 + 1 + 3);

  // A bare panel names no diagram.
  TDGPanel plain;
  auto* bare = plain.CreateObject<TDGStampControl>();
  bare->ModelObject = stamp;
  bare->GetLines(lines);
  EXPECT_EQ(lines[1], "Diagram Name: ");
  bare->ModelObject = nullptr;
}
