// The entity box: display lines from the model, measurements, attribute
// colours and the shape's elements. Its painting is in dgcontrolsEntityPaint.
#include "diagram/dgcontrols.h"

#include <algorithm>
#include <mutex>

#include <QtCore/qglobal.h>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zLabels.h"
#include "model/zNamedObjectsList.h"
#include "model/zRelationship.h"
#include "utils/zAppContext.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

// The indicator glyphs live in the engine's static library, whose resource
// initialiser the linker would drop: registered once by the first entity box.
static void InitIndicatorGlyphs() { Q_INIT_RESOURCE(varlo_glyphs); }

namespace {

constexpr int32_t kGlyphSize = 16;

// The Qt macro declares the initialiser where it is used and must not stand inside a namespace, so
// it has its own function above and this one only guards it. call_once makes a second thread wait
// until the registration is done.
void EnsureIndicatorGlyphs() {
  static std::once_flag once;
  std::call_once(once, InitIndicatorGlyphs);
}

// The colour list is ordered by this text and not by number: ids 2, 9 and 10 stand as 10, 2, 9.
// Each binary search over the list must compare with the same key, or it misses entries.
std::string AttrColorKey(int32_t id) { return IntToStr(id); }

// 0 none, 1 key, 2 foreign key, 3 both.
enum TIndicatorChoice { icNone = 0, icPK = 1, icFK = 2, icPF = 3 };

}  // namespace

// Pads the digits and puts the minus sign in front, outside the count: 42 with 8 digits gives
// 00000042, and -42 gives -00000042. A number with more digits is kept whole, not cut.
std::string ZeroPaddedDecimal(int64_t value, int digits) {
  std::string number = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(number.size()) < digits) number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
  return value < 0 ? "-" + number : number;
}

// ---------------------------------------------------------------- lines

std::string TDGAttributeLine::GetText() const {
  // Fixed layout that ReadText relies on: three flag characters, eight for the colour, then the
  // name from offset 11. A required primary key ID without a colour reads "P RxxxxxxxxID". Colours
  // up to 0xFFFFFF, 16777215, fit the eight digits.
  std::string text;
  text += PrimaryKey ? 'P' : ' ';
  text += ForeignKey ? 'F' : ' ';
  text += NotNull ? 'R' : ' ';
  text += HasColor ? ZeroPaddedDecimal(static_cast<int32_t>(Color), 8) : std::string(8, 'x');
  return text + Name;
}

// Takes the flags and the name back from the GetText layout. The colour field is skipped, so
// HasColor and Color keep their values. Missing characters count as flags not set, and a text of
// 11 characters or fewer gives an empty name. For NotNull anything but a space counts as set.
void TDGAttributeLine::ReadText(std::string_view text) {
  PrimaryKey = !text.empty() && text[0] == 'P';
  ForeignKey = text.size() > 1 && text[1] == 'F';
  NotNull = text.size() > 2 && text[2] != ' ';
  Name = text.size() > 11 ? std::string(text.substr(11)) : std::string();
}

// ---------------------------------------------------------------- entity box

TDGEntityControl::TDGEntityControl(TDGPanel* panel) : TDGControl(panel) {
  EnsureIndicatorGlyphs();
  NameFont.Name = "Arial";
  PKFont.Name = "Arial";
  FKFont.Name = "Arial";
  // While this is false Changed returns at once, so setting up the box cannot start a rebuild of
  // the lines before the members have their values.
  ChangesEnabled = false;
  SetAutoSize(true);
  Pen.Width = 1;
  SetCornerRadius(15);
  ElementName = "ENTC";
  Dimmed = false;
  ChangesEnabled = true;
}

TDGEntityControl::~TDGEntityControl() = default;

// Null when there is no model object or when it is not an entity, so callers must test the result.
TVELEntity* TDGEntityControl::Entity() const { return dynamic_cast<TVELEntity*>(ModelObject); }

void TDGEntityControl::SetNameFont(const TFont& font) {
  // Compares addresses, not contents: handing the box its own font does nothing, while an equal
  // font from elsewhere still causes a full rebuild. The other two font setters work the same way.
  if (&font == &NameFont) return;
  NameFont = font;
  Changed();
}

void TDGEntityControl::SetPKFont(const TFont& font) {
  if (&font == &PKFont) return;
  PKFont = font;
  Changed();
}

void TDGEntityControl::SetFKFont(const TFont& font) {
  if (&font == &FKFont) return;
  FKFont = font;
  Changed();
}

// ---------------------------------------------------------------- colours

void TDGEntityControl::ClearAttrColors() { attrColors_.clear(); }

int TDGEntityControl::IndexOfAttrColor(int32_t attributeID) const {
  if (attrColors_.empty()) return -1;
  const std::string key = AttrColorKey(attributeID);
  // lower_bound gives the first key that is not smaller, which may belong to another attribute.
  // With 10 and 9 stored, a search for 2 lands on 9, hence the id check that follows.
  const auto found = std::lower_bound(attrColors_.begin(), attrColors_.end(), key,
                                      [](const auto& s, const std::string& k) { return AttrColorKey(s->AttributeID) < k; });
  if (found == attrColors_.end() || (*found)->AttributeID != attributeID) return -1;
  return static_cast<int>(found - attrColors_.begin());
}

// The pointer stays owned by the list and dies when the setting is replaced, deleted or cleared.
TAttrColorSetting* TDGEntityControl::FindAttrColor(int32_t attributeID) const {
  const int index = IndexOfAttrColor(attributeID);
  return index < 0 ? nullptr : attrColors_[static_cast<std::size_t>(index)].get();
}

int TDGEntityControl::AddAttrColor(int32_t attributeID, std::unique_ptr<TAttrColorSetting> setting) {
  // The id argument wins over the one in the setting, so the stored id agrees with the key that
  // decides its place. The setting must not be null.
  setting->AttributeID = attributeID;
  // One setting per attribute: a second one replaces the first.
  const int existing = IndexOfAttrColor(attributeID);
  if (existing >= 0) {
    // The key is unchanged, so the new setting can take the old slot without disturbing the order.
    // The old setting is destroyed here.
    attrColors_[static_cast<std::size_t>(existing)] = std::move(setting);
    return existing;
  }
  const std::string key = AttrColorKey(attributeID);
  // Inserting at the lower bound keeps the list sorted for the binary search. Later entries move
  // up by one, so indexes obtained earlier may no longer fit.
  const auto at = std::lower_bound(attrColors_.begin(), attrColors_.end(), key,
                                   [](const auto& s, const std::string& k) { return AttrColorKey(s->AttributeID) < k; });
  const auto placed = attrColors_.insert(at, std::move(setting));
  return static_cast<int>(placed - attrColors_.begin());
}

void TDGEntityControl::DeleteAttrColor(int index) {
  // The index is not checked and must be that of an existing setting. Erasing keeps the order of
  // the rest.
  attrColors_.erase(attrColors_.begin() + index);
}

TAttrColorSetting* TDGEntityControl::GetAttrColorAt(int index) const {
  return attrColors_.at(static_cast<std::size_t>(index)).get();
}

std::unique_ptr<TAttrColorSetting> TDGEntityControl::SetAttrColorAt(int index,
                                                                    std::unique_ptr<TAttrColorSetting> setting) {
  // The swap puts the new setting in the list and hands the old one to the caller, who then owns
  // it. Nothing is sorted again, so the new setting has to carry the id of the one it replaces. An
  // index out of range throws.
  std::swap(attrColors_.at(static_cast<std::size_t>(index)), setting);
  return setting;
}

// ---------------------------------------------------------------- display lines

TDGLineLabels TDGEntityControl::LabelsOf(const TVELNamedObject& object) const {
  TDGLineLabels labels;
  // An empty result means no strip at all: LabelStripWidth returns 0 for it.
  if (LabelDisplayType == 0) return labels;
  const bool withNames = LabelDisplayType == 1 || LabelDisplayType == 2;
  for (const std::string& name : object.Labels) {
    // Names and Colors stay the same length. Without names an empty string is stored, which
    // LabelStripWidth counts as a plain 14 wide mark.
    labels.Names.push_back(withNames ? name : std::string());
    labels.Colors.push_back(Panel->Labels != nullptr ? Panel->Labels->GetLabelColor(name) : clMedGray);
  }
  return labels;
}

// Rebuilds the lines from the model, then measures, sizes and redraws the box. The lists run in
// step: DataTypeTexts has one entry per attribute line, while IndexMarkers and LineLabels have one
// per attribute line followed by one per index line. A push added or left out in one of them would
// shift the later lines.
void TDGEntityControl::Changed() {
  if (!ChangesEnabled) return;
  AttributeLines.clear();
  DataTypeTexts.clear();
  IndexLines.clear();
  IndexMarkers.clear();
  LineLabels.clear();
  EntityLabels = {};

  if (TVELEntity* entity = Entity()) {
    EntityLabels = LabelsOf(*entity);
    // Level 3 shows neither attributes nor indexes, only the caption and the entity's labels.
    // Level 0 shows all attributes that are not hidden, 1 the key attributes and 2 the primary
    // key.
    if (DisplayLevel != 3) {
      TVELObjectRefs relationships;
      if (const auto* model = dynamic_cast<const TVELNamedObjectsBase*>(entity->Owner))
        CollectRelationshipsToChild(entity->ID, *model, relationships);

      std::vector<TVELIndex*> indexes;
      // Setting 1 takes all indexes in model order. Setting 2 leaves out those that serve a
      // primary, foreign or alternate key. The place in this list, counted from 1, is the number
      // shown in the markers.
      if (IndexesToDisplay == 1) {
        for (int i = 0; i < entity->Indexes.Count(); ++i) indexes.push_back(entity->GetIndex(i));
      } else if (IndexesToDisplay == 2) {
        TVELObjectRefs keyIndexes;
        CollectPKIndexes(*entity, keyIndexes);
        CollectFKIndexes(*entity, keyIndexes);
        CollectAKIndexes(*entity, keyIndexes);
        for (int i = 0; i < entity->Indexes.Count(); ++i)
          if (keyIndexes.IndexOf(entity->GetIndex(i)) < 0) indexes.push_back(entity->GetIndex(i));
      }
      const bool markers = ShowIndexIndicator != 0 && IndexesToDisplay != 0 && !indexes.empty();
      // The attributes that are a foreign key of a relationship to the entity.
      std::vector<int32_t> foreignKeys;
      for (const TVELNamedObject* object : relationships)
        if (const auto* relationship = dynamic_cast<const TVELRelationship*>(object))
          for (int p = 0; p < relationship->PairCount(); ++p) foreignKeys.push_back(relationship->GetPair(p)->ForeignKeyID);
      const std::size_t lines = static_cast<std::size_t>(entity->Attributes.Count()) + indexes.size();
      AttributeLines.reserve(lines);
      DataTypeTexts.reserve(lines);
      IndexMarkers.reserve(lines);
      LineLabels.reserve(lines);

      for (int a = 0; a < entity->Attributes.Count(); ++a) {
        TVELAttribute* attribute = entity->GetAttribute(a);
        // The box's own hidden list decides first. Otherwise the handler is asked if there is one,
        // and the panel's rule applies only when there is none.
        bool hidden = HiddenAttributes.IndexOf(attribute->ID) >= 0;
        if (!hidden) {
          if (OnIsAttributeHidden) OnIsAttributeHidden(*attribute, hidden);
          else hidden = Panel->IsAttributeHidden(*attribute);
        }
        if (hidden) continue;
        const bool shown = DisplayLevel == 0 || (DisplayLevel == 1 && attribute->IsKeyAttribute()) ||
                           (DisplayLevel == 2 && attribute->IsPrimaryKey());
        if (!shown) continue;

        TDGAttributeLine line;
        line.PrimaryKey = attribute->IsPrimaryKey();
        line.ForeignKey = std::find(foreignKeys.begin(), foreignKeys.end(), attribute->ID) != foreignKeys.end();
        line.NotNull = attribute->IsNotNull();
        if (const TAttrColorSetting* color = FindAttrColor(attribute->ID)) {
          line.HasColor = true;
          line.Color = color->Color;
        }
        line.Name = attribute->GetName();
        if (OnGetAttributeLine) {
          // The handler gets the line as text and may edit it. It is parsed again only if it
          // differs, and since ReadText skips the colour field, a handler can change the flags and
          // the name but not the colour.
          const std::string before = line.GetText();
          std::string text = before;
          OnGetAttributeLine(this, text);
          if (text != before) line.ReadText(text);
        }
        AttributeLines.push_back(std::move(line));

        const TVELDataType* type = attribute->GetDataType();
        // The domain is looked up only for the two settings that show it. An attribute without a
        // domain then falls back to its data type, as plain text for 2 and in its physical form
        // for 4.
        const TVELDomain* domain = VisibleAttributes == 2 || VisibleAttributes == 4 ? attribute->GetDomain() : nullptr;
        switch (VisibleAttributes) {
          case 1: DataTypeTexts.push_back(type->DataType); break;
          case 2: DataTypeTexts.push_back(domain != nullptr ? domain->GetName() : type->DataType); break;
          case 3: DataTypeTexts.push_back(type->PhysNameText()); break;
          case 4: DataTypeTexts.push_back(domain != nullptr ? domain->GetName() : type->PhysNameText()); break;
          // An empty text is still added so that the list keeps one entry per attribute line.
          default: DataTypeTexts.emplace_back(); break;
        }
        LineLabels.push_back(LabelsOf(*attribute));

        // Lists the numbers of the displayed indexes that use the attribute: one used by the first
        // and third gets "<i1,3>". Indexes that are not displayed are skipped, as they have no
        // line to refer to.
        std::string marker;
        if (markers) {
          std::vector<TVELIndex*> using_;
          entity->GetIndexesUsingAttribute(*attribute, using_);
          std::string positions;
          for (const TVELIndex* index : using_) {
            const auto at = std::find(indexes.begin(), indexes.end(), index);
            if (at == indexes.end()) continue;
            if (!positions.empty()) positions += ",";
            positions += IntToStr(static_cast<int32_t>(at - indexes.begin()) + 1);
          }
          if (!positions.empty()) marker = "<i" + positions + ">";
        }
        IndexMarkers.push_back(marker);
      }

      if (IndexesToDisplay != 0) {
        for (std::size_t n = 0; n < indexes.size(); ++n) {
          // The two letters in front are a fixed part of the entry: GetIndicatorText cuts them off
          // as the indicator and GetLineCaption returns what follows. Changing their length means
          // changing both.
          IndexLines.push_back("IX" + indexes[n]->GetName());
          // Carries the same number as the attribute markers, so "<i2>" here belongs to the
          // attributes marked with 2.
          IndexMarkers.push_back(ShowIndexIndicator != 0 ? "<i" + IntToStr(static_cast<int32_t>(n) + 1) + ">" : "");
          LineLabels.push_back(LabelsOf(*indexes[n]));
        }
      }
    }
  }

  // Called before and after the size changes, so that the area of the old box is repainted as well
  // as that of the new one.
  Invalidate();
  MeasureParts();
  if (AutoSize) {
    // The sizes are sums of what MeasureParts has just stored, so it has to run first. Without
    // AutoSize the box keeps its size and only the measurements are renewed.
    Height = ComputeHeight();
    Width = ComputeWidth();
  }
  Invalidate();
  UpdateConnectors();
  TDGControl::Changed();
}

// ---------------------------------------------------------------- line queries

std::string TDGEntityControl::GetCaption() const {
  const TVELEntity* entity = Entity();
  if (entity == nullptr) return {};
  return EntityCaptionStyle == 1 ? entity->GetNonQuotedQualifiedName() : entity->GetName();
}

// Returns a reference to one of the box's font members, and MeasureParts relies on that to
// recognise the font by its address. An attribute that is both primary and foreign key takes the
// primary key font.
const TFont& TDGEntityControl::GetLineFont(int line) const {
  if (Notation == 1 || IsIndexLine(line)) return Font;
  const TDGAttributeLine& a = AttributeLines[static_cast<std::size_t>(line)];
  if (a.PrimaryKey) return PKFont;
  if (a.ForeignKey) return FKFont;
  return Font;
}

int32_t TDGEntityControl::GetLineHeight(const TFont& font) {
  const int32_t height = ::MeasureTextHeight(Panel->MeasureCanvas(), font);
  // With glyphs switched on a line is at least as high as a glyph, so a small font does not let
  // the glyphs of neighbouring lines overlap.
  return IndicatorBitmaps != 0 ? std::max(height, kGlyphSize) : height;
}

std::string TDGEntityControl::GetLineCaption(int line) const {
  if (IsIndexLine(line)) return IndexLines[static_cast<std::size_t>(line) - AttributeLines.size()].substr(2);
  const TDGAttributeLine& a = AttributeLines[static_cast<std::size_t>(line)];
  if (Notation == 1) return a.ForeignKey ? a.Name + " (FK)" : a.Name;
  if (ShowNotNullIndicator != 0 && a.NotNull) return a.Name + NotNullIndicator;
  return a.Name;
}

namespace {

// For an attribute in both roles the combined sign appears only if both indicators are switched
// on. With one switched off, the other role is still shown on its own.
int IndicatorChoice(const TDGAttributeLine& a, bool showPK, bool showFK) {
  if (a.PrimaryKey && a.ForeignKey) {
    if (showPK && showFK) return icPF;
    if (showPK) return icPK;
    if (showFK) return icFK;
    return icNone;
  }
  if (a.PrimaryKey) return showPK ? icPK : icNone;
  if (a.ForeignKey) return showFK ? icFK : icNone;
  return icNone;
}

}  // namespace

std::string TDGEntityControl::GetIndicatorText(int line) const {
  if (IsIndexLine(line)) return IndexLines[static_cast<std::size_t>(line) - AttributeLines.size()].substr(0, 2);
  switch (IndicatorChoice(AttributeLines[static_cast<std::size_t>(line)], ShowPKIndicator != 0, ShowFKIndicator != 0)) {
    case icPK: return PKIndicator;
    case icFK: return FKIndicator;
    case icPF: return PFIndicator;
    default: return {};
  }
}

std::string TDGEntityControl::GetIndicatorGlyph(int line) const {
  if (IndicatorBitmaps == 0 || IsIndexLine(line)) return {};
  // The glyph name is the role plus a suffix for the set: "PF" for setting 1, "PF2" for the other
  // settings that show glyphs.
  const char* const suffix = IndicatorBitmaps == 1 ? "" : "2";
  switch (IndicatorChoice(AttributeLines[static_cast<std::size_t>(line)], ShowPKIndicator != 0, ShowFKIndicator != 0)) {
    case icPK: return std::string("PK") + suffix;
    case icFK: return std::string("FK") + suffix;
    case icPF: return std::string("PF") + suffix;
    default: return {};
  }
}

bool TDGEntityControl::GetLineColor(int line, TColor& color) const {
  if (IsIndexLine(line)) return false;
  const TDGAttributeLine& a = AttributeLines[static_cast<std::size_t>(line)];
  // On false the caller's colour is left untouched.
  if (!a.HasColor) return false;
  color = a.Color;
  return true;
}

// True when something is aligned in columns across the lines, so that the text of each line ends
// at the same place.
bool TDGEntityControl::HasFixedColumns() const {
  return IndicatorPosition == 1 || TypeColumnWidth > 0 || LabelDisplayType == 2 || LabelDisplayType == 4;
}

int32_t TDGEntityControl::GetTextRight(int line) { return TextRightWith(line, -1); }

// Finds where a line's text ends, in three cases: the common edge with fixed columns, the marker's
// end if the line has one, else the end of its own caption. A negative captionWidth means not
// measured yet. A caption 40 wide with an indicator column of 22 ends at 65 in notation 0, and at
// 43 otherwise. It reads the column widths, so MeasureParts must have set them.
int32_t TDGEntityControl::TextRightWith(int line, int32_t captionWidth) {
  if (HasFixedColumns())
    return std::max(NameColumnWidth + TypeColumnWidth, IndexColumnWidth) + IndicatorColumnWidth + MarkerColumnWidth;
  const TFont& font = GetLineFont(line);
  const std::string& marker = IndexMarkers[static_cast<std::size_t>(line)];
  const int32_t m = marker.empty() ? 0 : Measure(font, marker).Width;
  if (m > 0) return std::max(NameColumnWidth, IndexColumnWidth) + IndicatorColumnWidth + m + 3;
  // An index line's caption is its name, as GetLineCaption gives it.
  if (captionWidth < 0) captionWidth = Measure(font, GetLineCaption(line)).Width;
  int32_t right = captionWidth + 3;
  if (Notation == 0) right += IndicatorColumnWidth;
  return right;
}

// ---------------------------------------------------------------- measuring

TSize TDGEntityControl::Measure(const TFont& font, std::string_view text) const {
  return ::MeasureText(Panel->MeasureCanvas(), font, text);
}

TFont TDGEntityControl::LabelFont() const {
  TFont font = Font;
  font.Size -= 1;
  font.Style = 0;
  return font;
}

// A named label takes its text width plus 6, the last one plus 4; one without a name takes 14.
// Names 20 and 30 wide give 26 + 34 = 60, and two unnamed labels give 28.
int32_t TDGEntityControl::LabelStripWidth(const TDGLineLabels& labels) const {
  if (labels.Colors.empty()) return 0;
  int32_t width = 0;
  const TFont font = LabelFont();
  for (std::size_t i = 0; i < labels.Colors.size(); ++i) {
    const bool last = i + 1 == labels.Colors.size();
    if (i >= labels.Names.size() || labels.Names[i].empty()) width += 14;
    else width += Measure(font, labels.Names[i]).Width + (last ? 4 : 6);
  }
  return width;
}

// Fills the sizes that the width, height and painting use, from the lines Changed has built. The
// column widths come first because the text rights at the end are computed from them. Without an
// entity it returns early and leaves the earlier values in place.
void TDGEntityControl::MeasureParts() {
  if (Entity() == nullptr) return;
  const TSize caption = Measure(NameFont, GetCaption());
  CaptionWidth = caption.Width + 6;
  CaptionHeight = caption.Height + 6;
  const int32_t pen = GetPenWidth(Pen);
  // The separator takes up height only if there are lines below it.
  CaptionSeparator = AttributeLines.empty() ? 0 : pen;
  IndexSeparator = IndexLines.empty() ? 0 : pen;

  const int attributeCount = static_cast<int>(AttributeLines.size());
  IndicatorColumnWidth = 0;
  if (Notation != 1) {
    int32_t widest = 0;
    for (int line = 0; line < LineCount(); ++line) {
      if (line < attributeCount) {
        const TDGAttributeLine& a = AttributeLines[static_cast<std::size_t>(line)];
        if (!a.PrimaryKey && !a.ForeignKey && !a.NotNull) continue;
        // Attribute lines with glyphs count the glyph's width instead of the indicator text. Index
        // lines have no glyph, so their two letters are measured as text even then. If 16 is the
        // widest, the column becomes 22.
        if (IndicatorBitmaps != 0) {
          widest = std::max(widest, GetIndicatorGlyph(line).empty() ? 0 : kGlyphSize);
          continue;
        }
      }
      const std::string indicator = GetIndicatorText(line);
      if (!indicator.empty()) widest = std::max(widest, Measure(GetLineFont(line), indicator).Width);
    }
    IndicatorColumnWidth = widest > 0 ? widest + 6 : 0;
  }

  TypeColumnWidth = 0;
  if (!DataTypeTexts.empty() && !DataTypeTexts.front().empty()) {
    for (int line = 0; line < attributeCount; ++line)
      TypeColumnWidth = std::max(TypeColumnWidth, Measure(GetLineFont(line), DataTypeTexts[static_cast<std::size_t>(line)]).Width);
    TypeColumnWidth += 6;
  }

  // A line's font is one of three, so each font's line height is measured
  // once; so is each attribute caption, which the text rights need again.
  int32_t fontLineHeights[3] = {-1, -1, -1};
  auto lineHeightOf = [&](const TFont& font) {
    // Fonts are told apart by address, so a copy of a member font matches no slot and is measured
    // on each call.
    const int slot = &font == &Font ? 0 : &font == &PKFont ? 1 : &font == &FKFont ? 2 : -1;
    if (slot < 0) return GetLineHeight(font);
    if (fontLineHeights[slot] < 0) fontLineHeights[slot] = GetLineHeight(font);
    return fontLineHeights[slot];
  };
  std::vector<int32_t> captionWidths(static_cast<std::size_t>(LineCount()), -1);

  NameColumnWidth = 0;
  AttributeBlockHeight = 0;
  if (attributeCount > 0) {
    for (int line = 0; line < attributeCount; ++line) {
      const TFont& font = GetLineFont(line);
      const int32_t width = Measure(font, GetLineCaption(line)).Width;
      captionWidths[static_cast<std::size_t>(line)] = width;
      NameColumnWidth = std::max(NameColumnWidth, width);
      AttributeBlockHeight += lineHeightOf(font) + 1;
    }
    NameColumnWidth += 6;
    AttributeBlockHeight += 6;
  }

  IndexColumnWidth = 0;
  IndexBlockHeight = 0;
  attributeFontLineHeight_ = lineHeightOf(Font);
  if (!IndexLines.empty()) {
    for (const std::string& line : IndexLines) {
      IndexColumnWidth = std::max(IndexColumnWidth, Measure(Font, line).Width);
      IndexBlockHeight += attributeFontLineHeight_ + 1;
    }
    IndexColumnWidth += 6;
    IndexBlockHeight += 6;
  }

  MarkerColumnWidth = 0;
  for (int line = 0; line < LineCount(); ++line) {
    const std::string& marker = IndexMarkers[static_cast<std::size_t>(line)];
    if (!marker.empty()) MarkerColumnWidth = std::max(MarkerColumnWidth, Measure(GetLineFont(line), marker).Width);
  }
  if (MarkerColumnWidth > 0) MarkerColumnWidth += 6;

  EntityLabelWidth = LabelStripWidth(EntityLabels);
  if (EntityLabelWidth > 0) EntityLabelWidth += 9;

  // What the painting reads per line, so that it measures nothing but the caption.
  lineHeights_.clear();
  textRights_.clear();
  labelWidths_.clear();
  for (int line = 0; line < LineCount(); ++line) {
    lineHeights_.push_back(line < attributeCount ? lineHeightOf(GetLineFont(line)) : attributeFontLineHeight_);
    // Index lines still have -1 as their caption width, so TextRightWith measures them itself, and
    // only if its result depends on the caption.
    textRights_.push_back(TextRightWith(line, captionWidths[static_cast<std::size_t>(line)]));
    labelWidths_.push_back(LabelStripWidth(LineLabels[static_cast<std::size_t>(line)]));
  }
}

int32_t TDGEntityControl::ComputeWidth() {
  // The entity's label strip counts once in notation 1 and twice in the others. A caption of 100
  // with a strip of 30 needs 130 or 160.
  const int32_t header = CaptionWidth + (Notation == 1 ? 1 : 2) * EntityLabelWidth;
  int32_t body = std::max(NameColumnWidth + TypeColumnWidth, IndexColumnWidth) + IndicatorColumnWidth + MarkerColumnWidth;
  // If the cached entries do not match the number of lines, each line is measured afresh instead
  // of reading values of other lines.
  const bool measured = static_cast<int>(textRights_.size()) == LineCount();
  for (int line = 0; line < LineCount(); ++line) {
    const std::size_t i = static_cast<std::size_t>(line);
    const int32_t right = measured ? textRights_[i] : GetTextRight(line);
    const int32_t labels = measured ? labelWidths_[i] : LabelStripWidth(LineLabels[i]);
    // A label strip follows the line's text with 6 extra: text ending at 65 and labels of 60 need
    // 131. The widest line decides, and the header may be wider still.
    body = std::max(body, labels > 0 ? right + labels + 6 : right);
  }
  return std::max(header, body) + 2 * GetPenWidth(Pen);
}

int32_t TDGEntityControl::ComputeHeight() const {
  // Blocks without lines contribute 0. A caption of 22, a separator of 1, an attribute block of 57
  // and a pen of 1 give 22 + 1 + 57 + 2 + 3 = 85.
  return CaptionHeight + CaptionSeparator + AttributeBlockHeight + IndexSeparator + IndexBlockHeight +
         2 * GetPenWidth(Pen) + 3;
}

// Fits the width even when AutoSize is off, since Changed then leaves Width as set here. The first
// measuring uses the lines as last built; Changed rebuilds them afterwards.
void TDGEntityControl::FitWidth() {
  MeasureParts();
  Width = ComputeWidth();
  Changed();
}

void FitEntityShapes(TVELEntity& entity) {
  // Loops over a copy, so a change to the entity's shape list during FitWidth cannot invalidate
  // the iterators. Shapes that are not entity boxes are skipped.
  const std::vector<TDGObject*> shapes = entity.DiagramShapes;
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
    if (auto* box = dynamic_cast<TDGEntityControl*>(*it)) box->FitWidth();
}

// ---------------------------------------------------------------- elements

void TDGEntityControl::RemoveSettingsOfMissingAttributes() const {
  const TVELEntity* entity = Entity();
  if (entity == nullptr) return;
  // Runs backwards so that a deletion does not move the entries still to be visited.
  for (int i = HiddenAttributes.Count() - 1; i >= 0; --i)
    if (entity->Attributes.FindByID(HiddenAttributes.Get(i)) == nullptr) HiddenAttributes.Delete(i);
  // Removing entries keeps the order of the rest, so the list stays sorted for the binary search.
  std::erase_if(attrColors_, [&](const auto& s) { return entity->Attributes.FindByID(s->AttributeID) == nullptr; });
}

void TDGEntityControl::SaveProperties(std::string& text) const {
  TDGControl::SaveProperties(text);
  // Done before anything of the lists is written, so ids of attributes the entity no longer has
  // are not stored. It is const yet trims both lists of the box, so saving can change their
  // indexes.
  RemoveSettingsOfMissingAttributes();
  AppendXMLStartTag(text, "HIDDENATTR");
  text += HiddenAttributes.GetCommaText();
  AppendXMLEndTag(text, "HIDDENATTR");
  // Without colours the whole list element is left out. Loading clears the colours first, so a
  // missing list leaves none.
  if (attrColors_.empty()) return;
  AppendXMLStartTag(text, "ATTRCLIST");
  for (const auto& setting : attrColors_) {
    AppendXMLStartTag(text, "ATTRC");
    AppendValueToXML(text, "ATTRID", IntToStr(setting->AttributeID));
    AppendValueToXML(text, "COLOR", IntToStr(static_cast<int32_t>(setting->Color)));
    AppendXMLEndTag(text, "ATTRC");
  }
  AppendXMLEndTag(text, "ATTRCLIST");
}

void TDGEntityControl::LoadProperties(std::string_view text) {
  WithChangesOff(*this, [&] {
    TDGControl::LoadProperties(text);
    // Runs after the base class has loaded, so a font set in the preferences replaces the one in
    // place by then. A missing or empty preference leaves the font alone.
    if (const TVELSettingsList* preferences = Panel->GetDisplayPreferences()) {
      auto apply = [&](const char* key, TFont& font) {
        const std::string* value = preferences->FindValue(key);
        if (value != nullptr && !value->empty()) ApplyFontText(*value, font);
      };
      apply("EntAttrFont", Font);
      apply("EntNameFont", NameFont);
      apply("EntPKFont", PKFont);
      apply("EntFKFont", FKFont);
    }
    // The application option decides here, whatever value the box had before.
    SetAutoSize(AppContext().Options.AutoSizeEntities);
    HiddenAttributes.SetCommaText(ReadLeafFromXML("HIDDENATTR", text));
    // A reload (undo) puts back exactly the colours stored.
    ClearAttrColors();
    long long position = 0;
    std::string_view element;
    while (GetNextElementFromXML("ATTRC", position, text, element)) {
      const int32_t id = StrToInt(ReadLeafFromXML("ATTRID", element, "0"));
      const auto color = static_cast<TColor>(StrToInt(ReadLeafFromXML("COLOR", element, "0")));
      // Goes through AddAttrColor and not a plain append, so the list is sorted whatever the order
      // in the text, and of two entries for one attribute the later one stays.
      AddAttrColor(id, std::make_unique<TAttrColorSetting>(id, color));
    }
  });
  // Reported once, after the block with changes switched off has ended, so the handler sees all
  // properties loaded.
  if (OnChange) OnChange(this);
}
