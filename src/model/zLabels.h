#pragma once
// The project's coloured labels, which model objects carry by name, the chip
// that draws one, and the ordered attribute identifiers of a key, index or
// constraint. Nothing here knows Qt: the chip is drawn through TCanvas.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
#include "utils/zGraphicUtils.h"
#include "utils/zStringUtils.h"

class TCanvas;
class TVELAttribute;
class TVELEntity;

class TVELLabel : public TVELNamedObject {
public:
  // A colour name or number as TextToColor reads it.
  std::string LabelColor;

  explicit TVELLabel(TVELObject* owner);
  std::string ClassName() const override { return "TVELLabel"; }

  // clMedGray (A4A0A0) for a blank text or one that is no colour.
  TColor GetColor() const;

  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  std::string WriteXMLBody() const override;
  bool ReadXMLBody(std::string_view text) override;
};

// In order of creation.
class TVELLabels : public TVELNamedObjectsList {
public:
  TVELLabels() = default;
  std::string ClassName() const override { return "TVELLabels"; }

  // The next free "Label<n>" from 1, with a new identifier.
  TVELLabel* AddLabel();
  // The "LABELS" element.
  std::string ToXML() const;
  // Adds the labels of a "LABELS" element (the list is not emptied first).
  void LoadFromXML(std::string_view text);
  // clMedGray when no label has the name.
  TColor GetLabelColor(std::string_view name) const;
};

// Draws one label chip at (x, y) at a scale in percent and sets rect to it.
// With maxRight above 0 the chip is cut there, and nothing is drawn (rect is
// left as it was) when maxRight lies left of x. The canvas's font, brush and
// pen are as before afterwards.
void DrawLabelTag(TCanvas& canvas, int32_t x, int32_t y, TRect& rect, TColor color, std::string_view text,
                  int32_t scale, int32_t maxRight);

// The attribute identifiers, as decimal texts, that a key, an index or a
// constraint refers to within one entity; duplicates allowed.
class TVELAttributeIDs {
public:
  // Set by the owner before identifiers are resolved; not owned.
  TVELEntity* Entity = nullptr;

  int Count() const { return static_cast<int>(items_.size()); }
  // A bad index raises EVELListIndexError.
  const std::string& Get(int index) const;
  void Add(std::string_view item) { items_.emplace_back(item); }
  void Delete(int index);
  void Clear() { items_.clear(); }
  // Without regard to case; -1 when absent.
  int IndexOf(std::string_view item) const;
  const TStringList& Items() const { return items_; }

  // Resolved against Entity. An index at or past the count gives none; a
  // negative one raises EVELListIndexError.
  TVELAttribute* GetAttribute(int index) const;
  // One entry per item, none where the identifier names no attribute.
  void GetAttributes(std::vector<TVELAttribute*>& result) const;
  // The names of the attributes found; identifiers that name none are skipped.
  void GetNames(TStringList& names) const;
  std::string GetNamesText() const;
  // Each name between begin and end unless it already starts with begin or
  // ends with end.
  std::string GetQuotedNamesText(std::string_view begin, std::string_view end) const;

  void AddAttribute(const TVELNamedObject& attribute);
  // The first item equal to the attribute's identifier, when there is one.
  void RemoveAttribute(const TVELNamedObject& attribute);
  bool Contains(const TVELNamedObject& attribute) const;
  std::string GetCommaText() const;

  // The "ATTRIBUTEIDS" element.
  std::string SaveToXML() const;
  // Empties the list, then reads items up to the first missing or empty one.
  void LoadFromXML(std::string_view text);

private:
  TStringList items_;
};

// False when the first list is empty or the counts differ; otherwise whether
// every item equals its counterpart exactly.
bool SameAttributeIDs(const TVELAttributeIDs& first, const TVELAttributeIDs& second);
