// The simpler boxes: sub-category symbol, text area, group box and stamp.
// Their texts are drawn and measured without mnemonic handling, so an "&" in
// a note or caption counts as the character it is.
#include <algorithm>

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "elements/zXMLUtils.h"
#include "model/zGroupbox.h"
#include "model/zTextArea.h"
#include "utils/zAppContext.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

uint32_t AlignmentFlag(uint8_t alignment) {
  switch (alignment) {
    case 1: return DT_RIGHT;
    case 2: return DT_CENTER;
    default: return DT_LEFT;
  }
}

bool DrawsFrame(const TPen& pen) { return pen.Style != psClear && pen.Width > 0; }

TRect Shrunk(const TRect& r, int32_t by) { return {r.Left + by, r.Top + by, r.Right - by, r.Bottom - by}; }

void ShapeText(TCanvas& canvas, std::string_view text, TRect rect, uint32_t format) {
  const TBrushStyle style = canvas.Brush.Style;
  canvas.Brush.Style = bsClear;
  canvas.DrawText(text, rect, format | DT_NOPREFIX);
  canvas.Brush.Style = style;
}

}  // namespace

// ---------------------------------------------------------------- sub-category

TDGSubCategoryControl::TDGSubCategoryControl(TDGPanel* panel) : TDGControl(panel) {
  ChangesEnabled = false;
  ElementName = "SUBCATC";
  SetAutoSize(true);
  Connectable = true;
  Shadow = false;
  Pen = TPen{psSolid, 1, pmCopy, clBlack};
  Brush.Style = bsClear;
  Font = AppContext().MainWindowFont;
  Font.Name = "Arial";
  ChangesEnabled = true;
}

void TDGSubCategoryControl::Changed() {
  if (!ChangesEnabled) return;
  Invalidate();
  Height = 40;
  Width = 30;
  Invalidate();
  TDGControl::Changed();
}

void TDGSubCategoryControl::DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) {
  if (ModelObject == nullptr) return;
  canvas.Ellipse({rect.Left, rect.Top, rect.Right, rect.Bottom - 10});
  canvas.DrawLine(rect.Left, rect.Bottom - 6, rect.Right, rect.Bottom - 6);
  canvas.DrawLine(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1);
}

void TDGSubCategoryControl::LoadProperties(std::string_view text) {
  WithChangesOff(*this, [&] { TDGControl::LoadProperties(text); });
}

// ---------------------------------------------------------------- text area

TDGTextAreaControl::TDGTextAreaControl(TDGPanel* panel) : TDGControl(panel) {
  ChangesEnabled = false;
  ElementName = "TEXTC";
  TDGControl::SetAutoSize(true);
  Connectable = false;
  Shadow = false;
  Pen = TPen{psSolid, 2, pmCopy, clRed};
  Brush.Style = bsClear;
  Font = AppContext().MainWindowFont;
  Font.Name = "Arial";
  ChangesEnabled = true;
}

std::string TDGTextAreaControl::MeasuredText() const {
  const auto* area = dynamic_cast<const TVELTextArea*>(ModelObject);
  if (area == nullptr) return {};
  // Measured as the project file keeps it, so a box sized before saving has
  // the size it gets after opening.
  const std::string_view text = TrimElementBreaks(area->Text);
  return IsBlankText(text) ? std::string(" ") : std::string(text);
}

int32_t TDGTextAreaControl::MeasureWidth() const {
  if (ModelObject == nullptr) return 0;
  return MeasureText(MeasuredText(), Alignment).Width + 2 * Padding + 2 * GetPenWidth(Pen);
}

int32_t TDGTextAreaControl::MeasureHeight() const {
  if (ModelObject == nullptr) return 0;
  return MeasureText(MeasuredText(), Alignment).Height + 2 * Padding + 2 * GetPenWidth(Pen);
}

void TDGTextAreaControl::Changed() {
  if (!ChangesEnabled) return;
  Invalidate();
  if (AutoSize) {
    Height = MeasureHeight();
    Width = MeasureWidth();
  }
  Invalidate();
  TDGControl::Changed();
}

void TDGTextAreaControl::DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) {
  const auto* area = dynamic_cast<const TVELTextArea*>(ModelObject);
  if (area == nullptr) return;
  TRect text = rect;
  if (DrawsFrame(Pen)) text = Shrunk(text, Pen.Width);
  if (Padding > 0) text = Shrunk(text, MulDiv(Padding, scale, 100));
  const TBrushStyle style = canvas.Brush.Style;
  if (canvas.Brush.Style != bsClear) {
    canvas.FillRect(rect);
    if (Gradient != 0) {
      canvas.Pen.Style = psSolid;
      FillRoundRectGradient(canvas, rect, 0);
      canvas.Pen.Style = Pen.Style;
    }
  }
  canvas.Brush.Style = bsClear;
  if (DrawsFrame(Pen)) canvas.Rectangle(rect);
  canvas.DrawText(area->Text, text, AlignmentFlag(Alignment) | (WordWrap != 0 ? DT_WORDBREAK : 0) | DT_NOPREFIX);
  canvas.Brush.Style = style;
}

void TDGTextAreaControl::SetAutoSize(bool value) {
  if (value) SetWordWrap(false);
  TDGControl::SetAutoSize(value);
}

void TDGTextAreaControl::SetWordWrap(bool value) {
  if (value) TDGControl::SetAutoSize(false);
  if ((WordWrap != 0) == value) return;
  WordWrap = value ? 1 : 0;
  Invalidate();
}

void TDGTextAreaControl::SetAlignment(uint8_t value) {
  if (Alignment == value) return;
  Alignment = value;
  Invalidate();
}

void TDGTextAreaControl::SetPadding(int32_t value) {
  Padding = std::clamp(value, 0, 25);
  Invalidate();
}

void TDGTextAreaControl::SaveProperties(std::string& text) const {
  TDGControl::SaveProperties(text);
  AppendValueToXML(text, "ALIGNMENT", IntToStr(Alignment));
  AppendValueToXML(text, "WORDWRAP", BoolToDigit(WordWrap != 0));
  AppendValueToXML(text, "PADDING", IntToStr(Padding));
}

void TDGTextAreaControl::LoadProperties(std::string_view text) {
  WithChangesOff(*this, [&] {
    TDGControl::LoadProperties(text);
    Alignment = static_cast<uint8_t>(StrToInt(ReadLeafFromXML("ALIGNMENT", text, "0")));
    WordWrap = TextToBool(ReadLeafFromXML("WORDWRAP", text, "0")) ? 1 : 0;
    Padding = StrToInt(ReadLeafFromXML("PADDING", text, "0"));
  });
}

// ---------------------------------------------------------------- group box

TDGGroupBoxControl::TDGGroupBoxControl(TDGPanel* panel) : TDGControl(panel) {
  ChangesEnabled = false;
  ElementName = "GROUPBOXC";
  SetAutoSize(false);
  Connectable = false;
  Shadow = false;
  Pen = TPen{psSolid, 0, pmCopy, clBlack};
  Brush = TBrush{bsSolid, clSilver};
  Font = AppContext().MainWindowFont;
  Font.Name = "Arial";
  Background = true;
  Width = 200;
  Height = 200;
  ChangesEnabled = true;
}

void TDGGroupBoxControl::Changed() {
  if (!ChangesEnabled) return;
  Invalidate();
  Height = std::max(Height, 10);
  Width = std::max(Width, 10);
  Invalidate();
  TDGControl::Changed();
}

void TDGGroupBoxControl::DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) {
  const auto* box = dynamic_cast<const TVELGroupbox*>(ModelObject);
  if (box == nullptr) return;
  uint32_t format = AlignmentFlag(Alignment);
  if (WordWrap != 0) format |= DT_WORDBREAK;
  if (CaptionPosition == 1) format |= DT_SINGLELINE | DT_BOTTOM;
  const TRect caption = DrawsFrame(canvas.Pen) ? Shrunk(rect, canvas.Pen.Width) : rect;
  const TBrushStyle style = canvas.Brush.Style;
  if (style != bsClear) canvas.FillRect(rect);
  if (DrawsFrame(canvas.Pen)) {
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(rect);
    canvas.Brush.Style = style;
  }
  ShapeText(canvas, box->Caption, caption, format);
}

void TDGGroupBoxControl::MoveByUnits(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  TDGMoveScope scope(*Panel);
  if (Panel->HasMoved(*this)) return;
  const TRect bounds = GetBoundsRect();
  TDGControl::MoveByUnits(dx, dy);
  std::vector<TDGControl*> carried;
  for (TDGControl* control : Panel->Controls()) {
    if (control == this || Panel->HasMoved(*control) || Panel->Selection().Contains(control)) continue;
    if (control->Left < bounds.Left || control->GetRight() > bounds.Right || control->Top < bounds.Top ||
        control->GetBottom() > bounds.Bottom)
      continue;
    control->MoveByUnits(dx, dy);
    carried.push_back(control);
  }
  for (TDGControl* control : carried) {
    control->Changed();
    // The entity box re-routes its connectors in Changed; a sub-category's
    // would stay at its old place otherwise.
    if (dynamic_cast<TDGEntityControl*>(control) == nullptr) control->UpdateConnectors();
  }
}

void TDGGroupBoxControl::SetAlignment(uint8_t value) {
  if (Alignment == value) return;
  Alignment = value;
  Invalidate();
}

void TDGGroupBoxControl::SetCaptionPosition(uint8_t value) {
  if (CaptionPosition == value) return;
  CaptionPosition = value;
  Invalidate();
}

void TDGGroupBoxControl::SetWordWrap(bool value) {
  if ((WordWrap != 0) == value) return;
  WordWrap = value ? 1 : 0;
  Invalidate();
}

void TDGGroupBoxControl::SaveProperties(std::string& text) const {
  TDGControl::SaveProperties(text);
  AppendValueToXML(text, "ALIGNMENT", IntToStr(Alignment));
  AppendValueToXML(text, "ALIGNMENTTYPE", IntToStr(CaptionPosition));
}

void TDGGroupBoxControl::LoadProperties(std::string_view text) {
  WithChangesOff(*this, [&] {
    TDGControl::LoadProperties(text);
    Alignment = static_cast<uint8_t>(StrToInt(ReadLeafFromXML("ALIGNMENT", text, "0")));
    CaptionPosition = static_cast<uint8_t>(StrToInt(ReadLeafFromXML("ALIGNMENTTYPE", text, "0")));
  });
}

// ---------------------------------------------------------------- stamp

TDGStampControl::TDGStampControl(TDGPanel* panel) : TDGControl(panel) {
  ChangesEnabled = false;
  ElementName = "STAMPC";
  SetAutoSize(true);
  Connectable = false;
  Shadow = false;
  Pen = TPen{psSolid, 1, pmCopy, clBlack};
  Brush = TBrush{bsSolid, clWhite};
  Font = AppContext().MainWindowFont;
  SetCornerRadius(10);
  ChangesEnabled = true;
}

void TDGStampControl::GetLines(std::vector<std::string>& lines) const {
  lines.clear();
  const auto* stamp = dynamic_cast<const TVELStamp*>(ModelObject);
  if (stamp == nullptr) return;
  for (const std::string& row : stamp->Properties) {
    std::string value;
    if (row == "Project Name") value = stamp->ProjectName;
    else if (row == "Created") value = stamp->Created;
    else if (row == "Modified") value = stamp->Modified;
    else if (row == "Author") value = stamp->Author;
    else if (row == "Copyright") value = stamp->Copyright;
    else if (row == "Target DBMS") value = stamp->DBMSName;
    else if (row == "Diagram Name") value = Panel->GetDiagramName();
    lines.push_back(row + ": " + value);
  }
}

int32_t TDGStampControl::ComputeHeight() const {
  if (ModelObject == nullptr) return 0;
  std::vector<std::string> lines;
  GetLines(lines);
  const int32_t pen = GetPenWidth(Pen);
  const int32_t h = ::MeasureText(Panel->MeasureCanvas(), Font, "W").Height;
  return pen + 5 + static_cast<int32_t>(lines.size()) * (h + 3) + pen + 3;
}

int32_t TDGStampControl::ComputeWidth() const {
  if (ModelObject == nullptr) return 0;
  std::vector<std::string> lines;
  GetLines(lines);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i > 0 ? "\r\n" : "") + lines[i];
  return ::MeasureText(Panel->MeasureCanvas(), Font, joined).Width + 2 * GetPenWidth(Pen) + 6;
}

void TDGStampControl::Changed() {
  if (!ChangesEnabled) return;
  Invalidate();
  Height = ComputeHeight();
  Width = ComputeWidth();
  Invalidate();
  TDGControl::Changed();
}

void TDGStampControl::DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) {
  DrawBox(canvas, canvas.Pen, rect, false, CornerRadius);
  const TRect I = AdjustRectForPen(rect, canvas.Pen);
  if (ModelObject == nullptr) return;
  auto z = [scale](int32_t units) { return MulDiv(units, scale, 100); };
  const int32_t h = ::MeasureText(Panel->MeasureCanvas(), Font, "W").Height;
  std::vector<std::string> lines;
  GetLines(lines);
  int32_t y = I.Top + z(3);
  canvas.DrawLine(I.Left, y, I.Right, y);
  y += z(2);
  for (const std::string& line : lines) {
    ShapeText(canvas, line, {I.Left + z(3), y, I.Right, I.Bottom}, DT_LEFT);
    y += z(h) + z(1);
    if (y < I.Bottom) canvas.DrawLine(I.Left, y, I.Right, y);
    y += z(1);
  }
}
