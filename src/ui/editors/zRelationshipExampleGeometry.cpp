/*
 * Works out where the parts of the relationship picture stand and then paints them. The first
 * function turns the values and a size into boxes, texts, a line and lists of mark kinds, asking
 * the caller's measure function for text sizes. The second supplies that function from its canvas,
 * so texts are measured in the fonts they are drawn in, and paints the result from back to front:
 * background, boxes, texts, line, marks.
 */
#include "ui/editors/zRelationshipExampleGeometry.h"

#include "utils/zCanvas.h"
#include "utils/zStringUtils.h"

namespace {

// The sides DrawConnectorEndMark is told the line leaves from: the parent's
// right side, the child's left side.
constexpr int32_t kParentSide = 0;
constexpr int32_t kChildSide = 1;
constexpr int32_t kBoxCorner = 24;

}  // namespace

TRelationshipExampleGeometry RelationshipExampleGeometry(const TRelationshipExampleValues& v, int width, int height,
                                                         const TExampleMeasure& measure) {
  TRelationshipExampleGeometry g;
  const int w3 = width / 3;
  const int mid = height / 2;
  g.ParentMarkBox = NormalizeRect({w3, mid - 7, w3 + 22, mid + 7});
  // The corners are given right edge first: at width 300 they are x 200 and 178, so the box lies
  // in the gap, touching the child's left side.
  g.ChildMarkBox = NormalizeRect({width - w3, mid - 7, width - w3 - 22, mid + 7});
  g.ParentBox = {0, 0, w3, height};
  g.ChildBox = {width - w3, 0, width, height};
  g.RoundedBoxes = v.Notation != 1;

  if (!IsBlankText(v.FromPhrase))
    g.Texts.push_back({v.FromPhrase, {w3 + 8, mid - measure(v.FromPhrase, false).Height - 8}, false});
  if (!IsBlankText(v.ToPhrase))
    g.Texts.push_back({v.ToPhrase, {width - w3 - measure(v.ToPhrase, false).Width - 8, mid + 8}, false});
  auto centred = [&](const std::string& name, const TRect& box) {
    // Measured in bold because names are drawn in bold. A 40 pixel name in a 100 pixel box starts
    // 30 pixels in; a wider name spills over both sides equally.
    const TSize size = measure(name, true);
    return TExampleText{name, {box.Left + (box.Right - box.Left - size.Width) / 2, (height - size.Height) / 2}, true};
  };
  g.Texts.push_back(centred(v.ParentName, g.ParentBox));
  g.Texts.push_back(centred(v.ChildName, g.ChildBox));

  g.LineFrom = {w3, mid};
  g.LineTo = {width - w3, mid};
  g.Dashed = v.RelationshipType == 1;

  if (v.Notation == 1) {
    if (v.RelationshipType == 1 && !v.MandatoryParent) g.ParentMarks.push_back(5);
    g.ChildMarks.push_back(4);
    static constexpr const char* kLetters[] = {"", "P", "Z", "1"};
    // The range check guards the index into the letters. Cardinality 2 writes "Z" below the line
    // by the child; 0 writes nothing.
    if (v.Cardinality >= 1 && v.Cardinality <= 3) {
      const std::string letter = kLetters[v.Cardinality];
      g.Texts.push_back({letter, {width - w3 - measure(letter, true).Width - 6, mid + 6}, true});
    }
  } else {
    g.ParentMarks.push_back(v.MandatoryParent ? 3 : 2);
    switch (v.Cardinality) {
      case 0: g.ChildMarks = {1, 2}; break;
      case 1: g.ChildMarks = {1, 3}; break;
      case 2: g.ChildMarks = {2}; break;
      case 3: g.ChildMarks = {3}; break;
      // An unknown cardinality leaves the child's end without marks.
      default: break;
    }
  }
  return g;
}

void DrawRelationshipExample(TCanvas& canvas, const TRelationshipExampleValues& values, int width, int height,
                             const TFont& font, TColor background) {
  TCanvasToolsGuard tools(canvas);
  TFont regular = font;
  regular.Style = static_cast<TFontStyles>(regular.Style & ~fsBold);
  regular.Color = clBlack;
  TFont bold = regular;
  bold.Style = static_cast<TFontStyles>(bold.Style | fsBold);
  auto measure = [&](std::string_view text, bool isBold) {
    // Measuring changes the canvas font, so the text loop below sets it again for every text.
    canvas.Font = isBold ? bold : regular;
    return TSize{canvas.TextWidth(text), canvas.TextHeight(text)};
  };
  const TRelationshipExampleGeometry g = RelationshipExampleGeometry(values, width, height, measure);

  canvas.Pen = TPen();
  canvas.Pen.Color = background;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = background;
  canvas.FillRect({0, 0, width, height});

  TPen black;
  black.Color = clBlack;
  black.Style = psSolid;
  canvas.Pen = black;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = clWhite;
  for (const TRect& box : {g.ParentBox, g.ChildBox}) {
    if (g.RoundedBoxes) DrawBox(canvas, black, box, true, kBoxCorner);
    else canvas.Rectangle(box);
  }

  // With a clear brush the texts do not paint a background over the boxes.
  canvas.Brush.Style = bsClear;
  for (const TExampleText& text : g.Texts) {
    canvas.Font = text.Bold ? bold : regular;
    canvas.TextOut(text.At.X, text.At.Y, text.Text);
  }

  canvas.Pen = black;
  canvas.Pen.Style = g.Dashed ? psDash : psSolid;
  canvas.DrawLine(g.LineFrom.X, g.LineFrom.Y, g.LineTo.X, g.LineTo.Y);
  // The marks need the solid pen back after a dashed line.
  canvas.Pen = black;
  for (const int32_t mark : g.ParentMarks) DrawConnectorEndMark(canvas, g.ParentMarkBox, mark, kParentSide, 0, 0, 100);
  for (const int32_t mark : g.ChildMarks) DrawConnectorEndMark(canvas, g.ChildMarkBox, mark, kChildSide, 0, 0, 100);
}
