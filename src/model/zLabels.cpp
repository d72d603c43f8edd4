#include "model/zLabels.h"

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "targets/zQuoting.h"
#include "utils/zCanvas.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"

// ---------------------------------------------------------------- label

TVELLabel::TVELLabel(TVELObject* owner) : TVELNamedObject(owner) {}

TColor TVELLabel::GetColor() const {
  TColor color = clMedGray;
  if (TrimBlanksAndBreaks(LabelColor).empty() || !TryTextToColorValue(LabelColor, color)) return clMedGray;
  return color;
}

std::string TVELLabel::GetPropertyValue(std::string_view name) const {
  std::string value = TVELNamedObject::GetPropertyValue(name);
  if (SameText(name, "LabelColor")) value = LabelColor;
  return value;
}

void TVELLabel::SetPropertyValue(std::string_view name, std::string_view value) {
  TVELNamedObject::SetPropertyValue(name, value);
  if (SameText(name, "LabelColor")) LabelColor = std::string(value);
}

void TVELLabel::AssignFrom(const TVELObject* source, bool) {
  TVELNamedObject::AssignFrom(source, false);
  if (const auto* label = dynamic_cast<const TVELLabel*>(source)) LabelColor = label->LabelColor;
}

std::string TVELLabel::WriteXMLBody() const {
  std::string out = TVELNamedObject::WriteXMLBody();
  if (!LabelColor.empty()) AppendValueToXML(out, "LABCOL", LabelColor);
  return out;
}

bool TVELLabel::ReadXMLBody(std::string_view text) {
  const bool result = TVELNamedObject::ReadXMLBody(text);
  long long position = 0;
  LabelColor = GetValueFromXML("LABCOL", position, text, "");
  return result;
}

// ---------------------------------------------------------------- label list

TVELLabel* TVELLabels::AddLabel() {
  auto label = CreateModelObject<TVELLabel>(this);
  label->SetName(GetUniqueName("Label", true, nullptr));
  label->SetID(NewID());
  return Add(std::move(label));
}

std::string TVELLabels::ToXML() const {
  std::string body = ValueToXML("LASTID", IntToStr(LastID));
  for (const TVELNamedObject* label : *this)
    if (label != nullptr) body += label->ToXML("LABEL");
  return WrapInXMLTag("LABELS", body);
}

void TVELLabels::LoadFromXML(std::string_view text) {
  long long position = 0;
  std::string_view element;
  while (GetNextElementFromXML("LABEL", position, text, element)) AddLabel()->ReadXMLBody(element);
  long long from = 0;
  // A file without its last identifier (or with a stale one) must not let new
  // labels repeat the identifiers just read.
  RestoreStoredLastID(*this, StrToInt(GetValueFromXML("LASTID", from, text, "-1")), "LABELS/LASTID");
}

TColor TVELLabels::GetLabelColor(std::string_view name) const {
  if (const auto* label = dynamic_cast<const TVELLabel*>(FindByName(name))) return label->GetColor();
  return clMedGray;
}

// ---------------------------------------------------------------- chip

namespace {

// The shadow shade of a colour: every channel at two thirds.
TColor ShadowOf(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return RGBColor(ColorRed(rgb) * 2 / 3, ColorGreen(rgb) * 2 / 3, ColorBlue(rgb) * 2 / 3);
}

}  // namespace

void DrawLabelTag(TCanvas& canvas, int32_t x, int32_t y, TRect& rect, TColor color, std::string_view text,
                  int32_t scale, int32_t maxRight) {
  if (maxRight > 0 && maxRight < x) return;
  rect = TRect{};
  TCanvasToolsGuard guard(canvas);

  const TColor shadow = ShadowOf(color);
  canvas.Font.Style = 0;
  canvas.Font.Color = shadow;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = color;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Color = ShadowOf(canvas.Brush.Color);

  TRect chip;
  if (!text.empty()) {
    chip = {x, y, x + canvas.TextWidth(text) + ScaleValue(4, scale), y + canvas.TextHeight("W")};
  } else {
    const int32_t side = ScaleValue(12, scale);
    chip = {x, y, x + side, y + side};
  }
  if (maxRight > 0 && maxRight < chip.Right) chip.Right = maxRight;

  canvas.FillRect(chip);
  canvas.Brush.Style = bsClear;
  canvas.Rectangle(chip);
  if (!text.empty()) {
    const int32_t margin = ScaleValue(2, scale);
    const TRect inner{chip.Left + margin, chip.Top, chip.Right - margin, chip.Bottom};
    canvas.SaveClip();
    try {
      canvas.IntersectClipRect(inner);
      canvas.TextOut(inner.Left, inner.Top, text);
    } catch (...) {
      canvas.RestoreClip();
      throw;
    }
    canvas.RestoreClip();
  }
  rect = chip;
}

// ---------------------------------------------------------------- attribute identifiers

const std::string& TVELAttributeIDs::Get(int index) const {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
  return items_[index];
}

void TVELAttributeIDs::Delete(int index) {
  if (index < 0 || index >= Count()) throw EVELListIndexError(index);
  items_.erase(items_.begin() + index);
}

int TVELAttributeIDs::IndexOf(std::string_view item) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[i], item)) return i;
  return -1;
}

TVELAttribute* TVELAttributeIDs::GetAttribute(int index) const {
  if (index < 0) throw EVELListIndexError(index);
  if (index >= Count() || Entity == nullptr) return nullptr;
  int32_t id = 0;
  if (!TryStrToInt(items_[index], id)) return nullptr;
  return dynamic_cast<TVELAttribute*>(Entity->Attributes.FindByID(id));
}

void TVELAttributeIDs::GetAttributes(std::vector<TVELAttribute*>& result) const {
  result.clear();
  for (int i = 0; i < Count(); ++i) result.push_back(GetAttribute(i));
}

void TVELAttributeIDs::GetNames(TStringList& names) const {
  names.clear();
  for (int i = 0; i < Count(); ++i)
    if (const TVELAttribute* attribute = GetAttribute(i)) names.push_back(attribute->GetName());
}

std::string TVELAttributeIDs::GetNamesText() const {
  TStringList names;
  GetNames(names);
  return JoinStrings(names, ", ");
}

std::string TVELAttributeIDs::GetQuotedNamesText(std::string_view begin, std::string_view end) const {
  TStringList names;
  GetNames(names);
  // Quoted as the table's own definition quotes them: a double quote inside
  // a name is doubled, and delimiters the name already carried are replaced.
  for (std::string& name : names) name = QuoteScriptNamePart(name, begin, end);
  return JoinStrings(names, ", ");
}

void TVELAttributeIDs::AddAttribute(const TVELNamedObject& attribute) { Add(IntToStr(attribute.ID)); }

void TVELAttributeIDs::RemoveAttribute(const TVELNamedObject& attribute) {
  const int i = IndexOf(IntToStr(attribute.ID));
  if (i >= 0) Delete(i);
}

bool TVELAttributeIDs::Contains(const TVELNamedObject& attribute) const { return IndexOf(IntToStr(attribute.ID)) >= 0; }

std::string TVELAttributeIDs::GetCommaText() const { return JoinStrings(items_, ","); }

std::string TVELAttributeIDs::SaveToXML() const {
  std::string body;
  for (const std::string& item : items_) AppendValueToXML(body, "ATTRIBUTEID", item);
  return WrapInXMLTag("ATTRIBUTEIDS", body);
}

void TVELAttributeIDs::LoadFromXML(std::string_view text) {
  items_.clear();
  long long position = 0;
  std::string_view element;
  while (GetNextElementFromXML("ATTRIBUTEID", position, text, element)) items_.emplace_back(element);
}

bool SameAttributeIDs(const TVELAttributeIDs& first, const TVELAttributeIDs& second) {
  if (first.Count() == 0 || first.Count() != second.Count()) return false;
  return first.Items() == second.Items();
}
