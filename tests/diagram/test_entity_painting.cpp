// Painting the entity box, read back from a recording canvas, and its shadow
// on a real image.
#include <gtest/gtest.h>

#include <QImage>

#include "utils/zQtCanvas.h"
#include "utils/zRecordingCanvas.h"
#include "zQtTestApp.h"
#include "zShapeTestSupport.h"

namespace {

// Paints the box of the Order entity into a recording canvas and checks the recorded calls: their
// kind, text, rectangle, font and brush. A test sets switches on box_, calls Changed so that the
// box works out its lines and sizes again, then calls Paint and searches the recording with Find.
// The pointers Find returns lead into canvas_, so they must be used before the next Paint. The
// shadow test draws on an image instead and reads pixels.
class EntityPainting : public ::testing::Test, protected TOrderModelTest {
protected:
  TDGEntityControl* box_ = Show<TDGEntityControl>(order_);
  TRecordingCanvas canvas_;

  void Paint(int32_t zoom = 100) {
    // Find returns the first match, so calls left from an earlier painting would hide the new
    // ones.
    canvas_.Clear();
    box_->PaintTo(canvas_, zoom, 0, 0);
  }

  // The inner rectangle of the box at 100 % with a pen of 1.
  TRect Inner() const { return {box_->Left + 1, box_->Top + 1, box_->GetRight() - 1, box_->GetBottom() - 1}; }

  // An empty text matches a call of the kind whatever its text; null means that nothing of the
  // kind was painted.
  const TCanvasCall* Find(TCanvasCallKind kind, const std::string& text = "") const {
    for (const TCanvasCall& call : canvas_.Calls())
      if (call.Kind == kind && (text.empty() || call.Text == text)) return &call;
    return nullptr;
  }

  int Count(TCanvasCallKind kind) const {
    return static_cast<int>(std::count_if(canvas_.Calls().begin(), canvas_.Calls().end(),
                                          [&](const TCanvasCall& call) { return call.Kind == kind; }));
  }
};

}  // namespace

TEST_F(EntityPainting, IndicatorColumnAtEitherSide) {
  Paint();
  const TCanvasCall* name = Find(TCanvasCallKind::TextOut, "cust_id");
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(box_->IndicatorColumnWidth, 20);
  EXPECT_EQ(name->Rect.Left, Inner().Left + 20 + 3);
  // Caption 19 high, separator 1, 3 below it, then the line of "id" (13 + 1).
  EXPECT_EQ(name->Rect.Top, Inner().Top + 19 + 1 + 3 + 14);
  const TCanvasCall* fk = Find(TCanvasCallKind::TextOut, "FK");
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->Rect.Left, Inner().Left + 3);
  EXPECT_EQ(fk->Font, box_->FKFont);
  EXPECT_EQ(name->Font, box_->FKFont);

  // Position 1 swaps the columns: names start 3 inside the frame, and the indicators follow after
  // the full name column.
  box_->IndicatorPosition = 1;
  box_->Changed();
  Paint();
  EXPECT_EQ(Find(TCanvasCallKind::TextOut, "cust_id")->Rect.Left, Inner().Left + 3);
  EXPECT_EQ(Find(TCanvasCallKind::TextOut, "FK")->Rect.Left, Inner().Left + box_->NameColumnWidth + 3);
}

TEST_F(EntityPainting, HalfZoomScalesOffsetsAndGlyphsButNotTheCorner) {
  box_->IndicatorBitmaps = 1;
  box_->Changed();
  Paint(50);
  const TCanvasCall* glyph = Find(TCanvasCallKind::Bitmap, "FK");
  ASSERT_NE(glyph, nullptr);
  // The glyph is 16 wide, so 50 % gives 8, while the corner below keeps its 15.
  EXPECT_EQ(glyph->Rect.Width(), 8);
  EXPECT_EQ(glyph->Rect.Height(), 8);
  const TCanvasCall* frame = Find(TCanvasCallKind::RoundRect);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->CornerWidth, 15);
  Paint(100);
  const TCanvasCall* full = Find(TCanvasCallKind::Bitmap, "PK");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->Rect.Width(), 0);  // drawn at its own 16 x 16
}

TEST_F(EntityPainting, ColouredLineHasABandAcrossTheBox) {
  box_->AddAttrColor(custID_->ID, std::make_unique<TAttrColorSetting>(custID_->ID, 255));
  box_->Changed();
  Paint();
  const TCanvasCall* band = nullptr;
  for (const TCanvasCall& call : canvas_.Calls())
    if (call.Kind == TCanvasCallKind::FillRect && call.Brush.Color == 255) band = &call;
  ASSERT_NE(band, nullptr);
  const TRect I = Inner();
  const int32_t y = 19 + 1 + 3 + 14;
  // The second line starts at 19 + 1 + 3 + 14 = 37 and is 13 + 1 high, so the band runs from 37 to
  // 51 and stays 1 clear of the inner rectangle at both sides.
  EXPECT_EQ(band->Rect, (TRect{I.Left + 1, I.Top + y, I.Right - 1, I.Top + y + 13 + 1}));
}

TEST_F(EntityPainting, IDEF1XCornersCaptionAndKeySeparator) {
  box_->Notation = 1;
  box_->Changed();
  Paint();
  // Only the child of a non-identifying relationship: square corners.
  EXPECT_EQ(Find(TCanvasCallKind::RoundRect), nullptr);
  const TCanvasCall* frame = Find(TCanvasCallKind::Rectangle);
  ASSERT_NE(frame, nullptr);
  const TCanvasCall* caption = Find(TCanvasCallKind::TextOut, "Order");
  ASSERT_NE(caption, nullptr);
  // In this notation the caption stands above the frame: 3 of space, 13 of text and 3 more put the
  // frame at 19.
  EXPECT_EQ(caption->Rect.Top, box_->Top + 3);
  EXPECT_EQ(frame->Rect.Top, box_->Top + 6 + 13);
  EXPECT_NE(Find(TCanvasCallKind::TextOut, "cust_id (FK)"), nullptr);
  EXPECT_EQ(Find(TCanvasCallKind::TextOut, "FK"), nullptr);

  // Painting follows without Changed, so the corners must be chosen from the relationships at
  // paint time.
  placed_->RelationshipType = TVELRelationshipType::Identifying;
  Paint();
  const TCanvasCall* rounded = Find(TCanvasCallKind::RoundRect);
  ASSERT_NE(rounded, nullptr);
  EXPECT_EQ(rounded->CornerWidth, 20);

  // No key attribute: the separator stands below an empty key area.
  TVELEntity* loose = AddNamedEntity(*model_, "Loose");
  AddTypedAttribute(*loose, "note", "INTEGER");
  box_ = Show<TDGEntityControl>(loose);
  box_->Notation = 1;
  box_->Changed();
  Paint();
  const int32_t innerTop = box_->Top + 19 + 1;
  bool separator = false;
  // Other lines may be recorded too, so the whole recording is searched for a horizontal one 5
  // below the inner top.
  for (const TCanvasCall& call : canvas_.Calls())
    if (call.Kind == TCanvasCallKind::Line && call.Rect.Top == innerTop + 5 && call.Rect.Bottom == innerTop + 5)
      separator = true;
  EXPECT_TRUE(separator);
  EXPECT_EQ(Find(TCanvasCallKind::TextOut, "note")->Rect.Top, innerTop + 3 + 3 + 1);
}

TEST_F(EntityPainting, DimmedBoxDrawsAttributeTextsInTheDimPenColour) {
  TVELIndex* index = order_->AddChild<TVELIndex>(false);
  index->UseNameTemplate = false;
  index->Name = "ix_cust";
  index->AddColumn(custID_, "");
  box_->IndexesToDisplay = 1;
  box_->Font.Color = clBlue;
  box_->Changed();
  // Dimming needs no Changed. It reaches the caption and the attribute texts, but index names keep
  // the font's own blue.
  box_->Dimmed = true;
  Paint();
  const TColor dim = box_->GetDimmedPenColor();
  EXPECT_EQ(Find(TCanvasCallKind::TextOut, "cust_id")->Font.Color, dim);
  EXPECT_EQ(Find(TCanvasCallKind::TextOut, "Order")->Font.Color, dim);
  EXPECT_EQ(Find(TCanvasCallKind::TextOut, "ix_cust")->Font.Color, clBlue);

  // The box is still dimmed here, yet in this notation the attribute text keeps its blue.
  box_->Notation = 1;
  box_->Changed();
  Paint();
  EXPECT_EQ(Find(TCanvasCallKind::TextOut, "cust_id (FK)")->Font.Color, clBlue);
}

TEST_F(EntityPainting, ShadowOnAnImageOnlyInTheRelationalNotation) {
  EnsureGuiApplication();
  auto shadowAt = [&](uint8_t notation) {
    box_->Notation = notation;
    box_->Changed();
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      // The block ends the canvas before the pixels of the image are read.
      TQtCanvas canvas(image);
      canvas.Brush = TBrush{bsSolid, clWhite};
      box_->PaintShadow(canvas, 100, 0, 0);
      box_->PaintTo(canvas, 100, 0, 0);
    }
    // The shadow is the box moved by 4 and filled without an outline, so
    // (like any fill without a pen) it leaves out its last column and row.
    const int r = box_->GetRight(), b = box_->GetBottom(), l = box_->Left, t = box_->Top;
    auto shaded = [&](int x, int y) { return FromQColor(image.pixelColor(x, y)) != clWhite; };
    // The right edge r is the first column outside the box. Moved by 4 and short of its last
    // column, the shadow reaches r + 2 but not r + 3; at the top it starts at t + 4, so the pixel
    // at t + 3 stays white.
    const bool shadow = shaded(r + 2, b - 10) && shaded(l + 20, b + 2) && shaded(r, t + 20) && shaded(l + 20, b);
    const bool beyond = shaded(r + 3, b - 10) || shaded(l + 20, b + 3) || shaded(r, t + 3) || shaded(l + 3, b);
    return std::pair{shadow, beyond};
  };
  box_->SetBrush(TBrush{bsSolid, clWhite});
  EXPECT_EQ(shadowAt(0), std::pair(true, false));
  EXPECT_EQ(shadowAt(1), std::pair(false, false));
}
