#pragma once
// The boxes a diagram shows for model objects: the entity box with its
// display lines, measurements and two notations, and the simpler symbols of
// sub-categories, text areas, group boxes and stamps. Each reads its model
// object and the panel's accessors (display preferences, diagram name,
// attributes hidden diagram-wide); none knows the diagram class.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/dgbase.h"
#include "elements/zIntegersList.h"

class TVELEntity;

// The row colour of one attribute on one entity shape.
class TAttrColorSetting {
public:
  int32_t AttributeID = 0;
  TColor Color = clWhite;

  TAttrColorSetting() = default;
  TAttrColorSetting(int32_t attributeID, TColor color) : AttributeID(attributeID), Color(color) {}
  void Assign(const TAttrColorSetting& other) {
    AttributeID = other.AttributeID;
    Color = other.Color;
  }
};

// One displayed attribute. Its text form (GetText) is what OnGetAttributeLine
// sees: "P" or blank, "F" or blank, "R" or blank, the colour as "%.8d" or
// "xxxxxxxx", the name. The fields are kept apart because a negative colour is
// wider than eight characters and would shift the name.
struct TDGAttributeLine {
  bool PrimaryKey = false;
  bool ForeignKey = false;
  bool NotNull = false;
  bool HasColor = false;
  TColor Color = 0;
  std::string Name;

  std::string GetText() const;
  // Flags from characters 1 to 3 and the name from character 12; the colour
  // stays. A text shorter than that leaves the fields it lacks empty.
  void ReadText(std::string_view text);
};

// The label tags of one line (or of the entity); names empty when the labels
// are shown without names.
struct TDGLineLabels {
  std::vector<std::string> Names;
  std::vector<TColor> Colors;
  bool Empty() const { return Colors.empty(); }
};

class TDGEntityControl : public TDGControl {
public:
  // Display lines, rebuilt by Changed. Markers and labels hold one entry per
  // attribute line, then one per index line.
  std::vector<TDGAttributeLine> AttributeLines;
  std::vector<std::string> DataTypeTexts;
  std::vector<std::string> IndexLines;  // "IX" + the index's name
  std::vector<std::string> IndexMarkers;
  std::vector<TDGLineLabels> LineLabels;
  TDGLineLabels EntityLabels;

  // Measurements in units at 100 %.
  int32_t TypeColumnWidth = 0;
  int32_t IndexColumnWidth = 0;
  int32_t IndexBlockHeight = 0;
  int32_t NameColumnWidth = 0;
  int32_t AttributeBlockHeight = 0;
  int32_t CaptionWidth = 0;
  int32_t CaptionHeight = 0;
  int32_t IndicatorColumnWidth = 0;
  int32_t MarkerColumnWidth = 0;
  int32_t EntityLabelWidth = 0;

  TFont NameFont;
  TFont PKFont;
  TFont FKFont;
  // Saving drops the IDs of attributes the entity no longer has.
  mutable TIntegersList HiddenAttributes;
  int32_t CaptionSeparator = 0;
  int32_t IndexSeparator = 0;

  uint8_t ShowPKIndicator = 1;
  uint8_t ShowFKIndicator = 1;
  uint8_t ShowNotNullIndicator = 0;
  uint8_t ShowIndexIndicator = 0;
  uint8_t UseIndicatorLine = 1;
  // 0 texts, 1 the glyphs "PK", "FK", "PF", any other value "PK2", "FK2", "PF2".
  uint8_t IndicatorBitmaps = 0;
  std::string PKIndicator = "PK";
  std::string FKIndicator = "FK";
  std::string PFIndicator = "PF";
  std::string NotNullIndicator = "*";
  // 0 the indicator column at the left, 1 after the name, type and marker columns.
  uint8_t IndicatorPosition = 0;

  // Written by the diagram.
  uint8_t VisibleAttributes = 0;
  uint8_t DisplayLevel = 0;
  uint8_t IndexesToDisplay = 0;
  uint8_t LabelDisplayType = 0;
  uint8_t EntityCaptionStyle = 0;

  // (shape, line text): may change the text of each attribute line.
  std::function<void(TDGEntityControl* shape, std::string& line)> OnGetAttributeLine;
  // (attribute, hidden): asked for attributes not in HiddenAttributes; when
  // unset the panel answers.
  std::function<void(const TVELAttribute& attribute, bool& hidden)> OnIsAttributeHidden;

  explicit TDGEntityControl(TDGPanel* panel);
  ~TDGEntityControl() override;

  TVELEntity* Entity() const;

  void Changed() override;
  void DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) override;
  void SaveProperties(std::string& text) const override;
  void LoadProperties(std::string_view text) override;

  void SetNameFont(const TFont& font);
  void SetPKFont(const TFont& font);
  void SetFKFont(const TFont& font);

  // Attribute colours, sorted by the decimal text of the attribute ID.
  void ClearAttrColors();
  TAttrColorSetting* FindAttrColor(int32_t attributeID) const;
  int IndexOfAttrColor(int32_t attributeID) const;
  int AddAttrColor(int32_t attributeID, std::unique_ptr<TAttrColorSetting> setting);
  void DeleteAttrColor(int index);
  TAttrColorSetting* GetAttrColorAt(int index) const;
  // The setting replaced is handed back to the caller.
  std::unique_ptr<TAttrColorSetting> SetAttrColorAt(int index, std::unique_ptr<TAttrColorSetting> setting);
  int AttrColorCount() const { return static_cast<int>(attrColors_.size()); }

  void MeasureParts();
  int32_t ComputeWidth();
  int32_t ComputeHeight() const;
  void FitWidth();

  // Line queries; line n counts attribute lines first, then index lines.
  int LineCount() const { return static_cast<int>(AttributeLines.size() + IndexLines.size()); }
  bool IsIndexLine(int line) const { return line >= static_cast<int>(AttributeLines.size()); }
  const TFont& GetLineFont(int line) const;
  int32_t GetLineHeight(const TFont& font);
  std::string GetLineCaption(int line) const;
  std::string GetIndicatorText(int line) const;
  // The glyph name of an attribute line with IndicatorBitmaps on; empty otherwise.
  std::string GetIndicatorGlyph(int line) const;
  bool GetLineColor(int line, TColor& color) const;
  int32_t GetTextRight(int line);
  std::string GetCaption() const;

private:
  TSize Measure(const TFont& font, std::string_view text) const;
  int32_t LabelStripWidth(const TDGLineLabels& labels) const;
  TFont LabelFont() const;
  TDGLineLabels LabelsOf(const TVELNamedObject& object) const;
  bool HasFixedColumns() const;
  void RemoveSettingsOfMissingAttributes() const;
  // Painting (the entity painting unit).
  struct TPaint;
  void DrawRelational(TPaint& paint);
  void DrawIDEF1X(TPaint& paint);
  void DrawIndicator(TPaint& paint, int line, int32_t x);
  void DrawLineLabels(TPaint& paint, int line, int32_t x);
  void DrawEntityLabels(TPaint& paint, int32_t x, int32_t y, int32_t maxRight);
  void DrawIDEF1XLine(TPaint& paint, int line);
  void DrawRelationalLine(TPaint& paint, int line, const std::string& text, const std::string& type, int32_t lh);
  // GetTextRight with the width of the line's caption in its font when
  // already measured (negative: measure it now).
  int32_t TextRightWith(int line, int32_t captionWidth);
  // The measured label start of the line, measured now when MeasureParts has not run.
  int32_t TextRightOf(int line);
  bool IsDependentEntity() const;

  mutable std::vector<std::unique_ptr<TAttrColorSetting>> attrColors_;
  // Per line, kept by MeasureParts for the painting.
  int32_t attributeFontLineHeight_ = 0;
  std::vector<int32_t> lineHeights_;
  std::vector<int32_t> textRights_;
  std::vector<int32_t> labelWidths_;
};

// FitWidth of every shape of the entity, last first.
void FitEntityShapes(TVELEntity& entity);

class TDGSubCategoryControl : public TDGControl {
public:
  explicit TDGSubCategoryControl(TDGPanel* panel);
  void Changed() override;
  void DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) override;
  void LoadProperties(std::string_view text) override;
};

class TDGTextAreaControl : public TDGControl {
public:
  // 0 left, 1 right, 2 centre.
  uint8_t Alignment = 2;
  uint8_t WordWrap = 0;
  // Units between the border and the text, 0 to 25.
  int32_t Padding = 0;

  explicit TDGTextAreaControl(TDGPanel* panel);
  void Changed() override;
  void DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) override;
  void SetAutoSize(bool value) override;
  virtual void SetPadding(int32_t value);
  void SaveProperties(std::string& text) const override;
  void LoadProperties(std::string_view text) override;

  void SetAlignment(uint8_t value);
  void SetWordWrap(bool value);
  int32_t MeasureWidth() const;
  int32_t MeasureHeight() const;

private:
  std::string MeasuredText() const;
};

class TDGGroupBoxControl : public TDGControl {
public:
  // Caption: 0 left, 1 right, 2 centre; position 0 top, 1 bottom.
  uint8_t Alignment = 0;
  uint8_t WordWrap = 0;
  uint8_t CaptionPosition = 0;

  explicit TDGGroupBoxControl(TDGPanel* panel);
  void Changed() override;
  void DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) override;
  // Carries the unselected controls lying wholly inside the box's old bounds.
  void MoveByUnits(int32_t dx, int32_t dy) override;
  void SaveProperties(std::string& text) const override;
  void LoadProperties(std::string_view text) override;

  void SetAlignment(uint8_t value);
  void SetCaptionPosition(uint8_t value);
  void SetWordWrap(bool value);
};

class TDGStampControl : public TDGControl {
public:
  explicit TDGStampControl(TDGPanel* panel);
  void Changed() override;
  void DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) override;

  void GetLines(std::vector<std::string>& lines) const;
  int32_t ComputeWidth() const;
  int32_t ComputeHeight() const;
};

// "%.8d": at least eight digits after the sign.
std::string ZeroPaddedDecimal(int64_t value, int digits);
