// Painting the entity box in the relational and the IDEF1X notation from the
// lines and measurements its Changed prepared. Offsets and line heights are
// units scaled by the zoom; the corner radius, the entity tags' offset of 3
// and the glyphs at 100 % are pixels.
#include <algorithm>

#include "diagram/dgcontrols.h"
#include "model/zEntity.h"
#include "model/zERDUtils.h"
#include "model/zLabels.h"
#include "model/zNamedObjectsList.h"
#include "model/zRelationship.h"

struct TDGEntityControl::TPaint {
  TCanvas& Canvas;
  TRect R;
  TRect I;
  int32_t Scale;
  int32_t Y = 0;
  int32_t LineHeight = 0;

  int32_t Z(int32_t units) const { return MulDiv(units, Scale, 100); }
};

namespace {

// The text's top-left corner at (x, y); the caller has clipped to the box.
void LineText(TCanvas& canvas, int32_t x, int32_t y, const std::string& text) {
  if (text.empty()) return;
  const TBrushStyle style = canvas.Brush.Style;
  canvas.Brush.Style = bsClear;
  canvas.TextOut(x, y, text);
  canvas.Brush.Style = style;
}

void FillBand(TCanvas& canvas, const TRect& inner, int32_t top, int32_t bottom, TColor color) {
  if (bottom >= inner.Bottom) bottom = inner.Bottom - 1;
  if (top >= inner.Bottom) top = inner.Bottom - 1;
  const TBrush saved = canvas.Brush;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = color;
  canvas.FillRect({inner.Left + 1, top, inner.Right - 1, bottom});
  canvas.Brush = saved;
}

TFont Scaled(TFont font, int32_t scale) {
  ScaleFontSize(font, scale);
  return font;
}

}  // namespace

bool TDGEntityControl::IsDependentEntity() const {
  const TVELEntity* entity = Entity();
  const auto* model = entity != nullptr ? dynamic_cast<const TVELNamedObjectsBase*>(entity->Owner) : nullptr;
  if (model == nullptr) return false;
  TVELObjectRefs relationships;
  CollectRelationshipsToChild(entity->ID, *model, relationships);
  return std::any_of(relationships.begin(), relationships.end(), [](const TVELNamedObject* object) {
    const auto* relationship = dynamic_cast<const TVELRelationship*>(object);
    return relationship != nullptr && relationship->RelationshipType == TVELRelationshipType::Identifying;
  });
}

void TDGEntityControl::DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) {
  TPaint paint{canvas, rect, rect, scale};
  if (Notation == 1) DrawIDEF1X(paint);
  else DrawRelational(paint);
}

void TDGEntityControl::DrawIndicator(TPaint& paint, int line, int32_t x) {
  TCanvas& canvas = paint.Canvas;
  const int32_t left = paint.I.Left + paint.Z(x) + paint.Z(3);
  const int32_t top = paint.I.Top + paint.Y;
  if (!IsIndexLine(line) && IndicatorBitmaps != 0) {
    const std::string glyph = GetIndicatorGlyph(line);
    if (glyph.empty()) return;
    if (paint.Scale == 100) canvas.DrawBitmap(left, top, glyph);
    else canvas.DrawBitmapStretched({left, top, left + paint.Z(16), top + paint.Z(16)}, glyph);
    return;
  }
  LineText(canvas, left, top, GetIndicatorText(line));
}

void TDGEntityControl::DrawLineLabels(TPaint& paint, int line, int32_t x) {
  const TDGLineLabels& labels = LineLabels[static_cast<std::size_t>(line)];
  if (labels.Empty()) return;
  const TFont saved = paint.Canvas.Font;
  paint.Canvas.Font = Scaled(LabelFont(), paint.Scale);
  int32_t x0 = paint.I.Left + paint.Z(x) + paint.Z(3);
  const int32_t y0 = paint.I.Top + paint.Y;
  for (std::size_t k = 0; k < labels.Colors.size(); ++k) {
    TRect tag{x0, y0, x0, y0};
    DrawLabelTag(paint.Canvas, x0, y0, tag, labels.Colors[k], k < labels.Names.size() ? labels.Names[k] : "",
                 paint.Scale, paint.I.Right);
    if (tag.Right <= x0) break;
    x0 = tag.Right + paint.Z(2);
  }
  paint.Canvas.Font = saved;
}

void TDGEntityControl::DrawEntityLabels(TPaint& paint, int32_t x, int32_t y, int32_t maxRight) {
  if (EntityLabels.Empty()) return;
  const TFont saved = paint.Canvas.Font;
  paint.Canvas.Font = Scaled(LabelFont(), paint.Scale);
  for (std::size_t k = 0; k < EntityLabels.Colors.size(); ++k) {
    TRect tag{x, y, x, y};
    DrawLabelTag(paint.Canvas, x, y, tag, EntityLabels.Colors[k],
                 k < EntityLabels.Names.size() ? EntityLabels.Names[k] : "", paint.Scale, maxRight);
    if (tag.Right <= x) break;
    x = tag.Right + paint.Z(2);
  }
  paint.Canvas.Font = saved;
}

// One line at the current y: indicator (left or right), text, data type,
// index marker and label tags, then the next line's y.
void TDGEntityControl::DrawRelationalLine(TPaint& paint, int line, const std::string& text, const std::string& type,
                                          int32_t lh) {
  TCanvas& canvas = paint.Canvas;
  const TRect& I = paint.I;
  int32_t x = 0;
  if (IndicatorColumnWidth > 0 && IndicatorPosition == 0) {
    DrawIndicator(paint, line, x);
    x = IndicatorColumnWidth;
  }
  LineText(canvas, I.Left + paint.Z(x) + paint.Z(3), I.Top + paint.Y, text);
  LineText(canvas, I.Left + paint.Z(x + NameColumnWidth) + paint.Z(3), I.Top + paint.Y, type);
  x += std::max(IndexColumnWidth, NameColumnWidth + TypeColumnWidth);
  LineText(canvas, I.Left + paint.Z(x) + paint.Z(3), I.Top + paint.Y, IndexMarkers[static_cast<std::size_t>(line)]);
  x += MarkerColumnWidth;
  if (IndicatorColumnWidth > 0 && IndicatorPosition == 1) DrawIndicator(paint, line, x);
  DrawLineLabels(paint, line, TextRightOf(line));
  paint.Y += paint.Z(lh) + paint.Z(1);
}

int32_t TDGEntityControl::TextRightOf(int line) {
  return static_cast<int>(textRights_.size()) == LineCount() ? textRights_[static_cast<std::size_t>(line)]
                                                              : GetTextRight(line);
}

void TDGEntityControl::DrawRelational(TPaint& paint) {
  TCanvas& canvas = paint.Canvas;
  if (Dimmed) {
    canvas.Pen.Color = GetDimmedPenColor();
    canvas.Brush.Color = GetDimmedBrushColor();
  }
  DrawBox(canvas, canvas.Pen, paint.R, !Dimmed && Gradient != 0, CornerRadius);
  const TRect I = AdjustRectForPen(paint.R, canvas.Pen);
  paint.I = I;
  if (Entity() == nullptr) return;

  if (!AttributeLines.empty())
    for (int32_t k = 0; k < CaptionSeparator; ++k) {
      const int32_t y = I.Top + paint.Z(CaptionHeight) + k * paint.Z(1);
      canvas.DrawLine(I.Left, y, I.Right, y);
    }

  TFont nameFont = NameFont;
  if (Dimmed) nameFont.Color = GetDimmedPenColor();
  canvas.Font = Scaled(nameFont, paint.Scale);
  const int32_t h = canvas.TextHeight("W");
  TRect caption{I.Left + paint.Z(3), I.Top + paint.Z(3), I.Right - paint.Z(3), I.Top + paint.Z(6) + h};
  {
    const TBrushStyle style = canvas.Brush.Style;
    canvas.Brush.Style = bsClear;
    canvas.DrawText(GetCaption(), caption, DT_CENTER | DT_NOPREFIX);
    canvas.Brush.Style = style;
  }
  DrawEntityLabels(paint, I.Left + (I.Right - I.Left) / 2 + paint.Z((CaptionWidth - 6) / 2 + 3), I.Top + 3, I.Right);

  const bool measured = static_cast<int>(lineHeights_.size()) == LineCount();
  const int32_t typeColumn = std::max(IndexColumnWidth, NameColumnWidth + TypeColumnWidth);
  canvas.SaveClip();
  try {
    canvas.IntersectClipRect(I);
    paint.Y = paint.Z(CaptionHeight + CaptionSeparator + 3);
    for (int line = 0; line < static_cast<int>(AttributeLines.size()); ++line) {
      TFont font = GetLineFont(line);
      if (Dimmed) font.Color = GetDimmedPenColor();
      const int32_t lh = measured ? lineHeights_[static_cast<std::size_t>(line)] : GetLineHeight(font);
      TColor band;
      if (GetLineColor(line, band))
        FillBand(canvas, I, I.Top + paint.Y, I.Top + paint.Y + paint.Z(lh) + paint.Z(1), band);
      canvas.Font = Scaled(font, paint.Scale);
      DrawRelationalLine(paint, line, GetLineCaption(line), DataTypeTexts[static_cast<std::size_t>(line)], lh);
    }

    if (!IndexLines.empty()) {
      paint.Y = paint.Z(CaptionHeight + CaptionSeparator + AttributeBlockHeight + IndexSeparator);
      for (int32_t k = 0; k < IndexSeparator; ++k) {
        canvas.DrawLine(I.Left, I.Top + paint.Y, I.Right, I.Top + paint.Y);
        paint.Y += paint.Z(1);
      }
      paint.Y += paint.Z(3);
      const int32_t lh = measured ? attributeFontLineHeight_ : GetLineHeight(Font);
      canvas.Font = Scaled(Font, paint.Scale);
      for (std::size_t j = 0; j < IndexLines.size(); ++j)
        DrawRelationalLine(paint, static_cast<int>(AttributeLines.size() + j), IndexLines[j].substr(2), "", lh);
    }
  } catch (...) {
    canvas.RestoreClip();
    throw;
  }
  canvas.RestoreClip();

  if (UseIndicatorLine != 0 && IndicatorColumnWidth > 0) {
    const int32_t x = IndicatorPosition == 0 ? IndicatorColumnWidth : typeColumn + MarkerColumnWidth;
    canvas.DrawLine(I.Left + paint.Z(x), I.Top + paint.Z(CaptionHeight), I.Left + paint.Z(x), I.Bottom);
  }
}

void TDGEntityControl::DrawIDEF1XLine(TPaint& paint, int line) {
  TCanvas& canvas = paint.Canvas;
  const TRect& I = paint.I;
  TColor band;
  if (GetLineColor(line, band))
    FillBand(canvas, I, I.Top + paint.Y, I.Top + paint.Y + paint.Z(paint.LineHeight) + paint.Z(1), band);
  LineText(canvas, I.Left + paint.Z(3), I.Top + paint.Y, GetLineCaption(line));
  LineText(canvas, I.Left + paint.Z(NameColumnWidth) + paint.Z(3), I.Top + paint.Y,
           DataTypeTexts[static_cast<std::size_t>(line)]);
  LineText(canvas, I.Left + paint.Z(std::max(IndexColumnWidth, NameColumnWidth + TypeColumnWidth)) + paint.Z(3),
           I.Top + paint.Y, IndexMarkers[static_cast<std::size_t>(line)]);
  DrawLineLabels(paint, line, TextRightOf(line));
  paint.Y += paint.Z(paint.LineHeight) + paint.Z(1);
}

void TDGEntityControl::DrawIDEF1X(TPaint& paint) {
  TCanvas& canvas = paint.Canvas;
  if (Entity() == nullptr) return;
  const TRect& R = paint.R;
  const int32_t corner = IsDependentEntity() ? 20 : 0;

  canvas.Font = Scaled(NameFont, paint.Scale);
  const int32_t h = canvas.TextHeight("W");
  TRect caption{R.Left + paint.Z(3), R.Top + paint.Z(3), R.Right - 2 * paint.Z(3), R.Top + paint.Z(6) + h};
  {
    const TBrushStyle style = canvas.Brush.Style;
    canvas.Brush.Style = bsClear;
    canvas.DrawText(GetCaption(), caption, DT_LEFT | DT_NOPREFIX);
    canvas.Brush.Style = style;
  }
  DrawEntityLabels(paint, R.Left + paint.Z(3) + paint.Z(CaptionWidth), R.Top + 3, R.Right);

  const TRect box{R.Left, caption.Bottom, R.Right, R.Bottom};
  DrawBox(canvas, canvas.Pen, box, Gradient != 0, corner);
  const TRect I = AdjustRectForPen(box, canvas.Pen);
  paint.I = I;
  canvas.Font = Scaled(Font, paint.Scale);
  paint.LineHeight = static_cast<int>(lineHeights_.size()) == LineCount() ? attributeFontLineHeight_ : GetLineHeight(Font);

  canvas.SaveClip();
  try {
    canvas.IntersectClipRect(I);
    paint.Y = paint.Z(3);
    for (int line = 0; line < static_cast<int>(AttributeLines.size()); ++line)
      if (AttributeLines[static_cast<std::size_t>(line)].PrimaryKey) DrawIDEF1XLine(paint, line);
    paint.Y += paint.Z(3);
    canvas.DrawLine(I.Left - 1, I.Top + paint.Y - 1, I.Right, I.Top + paint.Y - 1);
    paint.Y += paint.Z(1);
    for (int line = 0; line < static_cast<int>(AttributeLines.size()); ++line)
      if (!AttributeLines[static_cast<std::size_t>(line)].PrimaryKey) DrawIDEF1XLine(paint, line);

    if (!IndexLines.empty()) {
      paint.Y = paint.Z(CaptionSeparator + AttributeBlockHeight + IndexSeparator);
      for (int32_t k = 0; k < IndexSeparator; ++k) {
        canvas.DrawLine(I.Left, I.Top + paint.Y, I.Right, I.Top + paint.Y);
        paint.Y += paint.Z(1);
      }
      paint.Y += paint.Z(3);
      const int32_t markerX = std::max(IndexColumnWidth, NameColumnWidth + TypeColumnWidth);
      for (std::size_t j = 0; j < IndexLines.size(); ++j) {
        LineText(canvas, I.Left + paint.Z(3), I.Top + paint.Y, IndexLines[j].substr(2));
        LineText(canvas, I.Left + paint.Z(markerX) + paint.Z(3), I.Top + paint.Y,
                 IndexMarkers[AttributeLines.size() + j]);
        paint.Y += paint.Z(paint.LineHeight) + paint.Z(1);
      }
    }
  } catch (...) {
    canvas.RestoreClip();
    throw;
  }
  canvas.RestoreClip();
}
