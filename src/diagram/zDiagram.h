#pragma once
// One diagram of a project: the drawing panel with the diagram's name, texts,
// main-diagram flag, notation and the display settings its shapes take over;
// the shape factory that dresses new shapes with the project's display
// preferences; and the routines that restyle, refresh and straighten shapes.
// A diagram has no window: views attach to its panel later.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/dgbase.h"
#include "elements/zSettingsList.h"

class TVELDiagrams;
class TVELAttribute;

// The project-wide display preferences: 37 keys with defaults, plus keys
// without one (page settings, "StampFont", "DefGroupBoxTransparent").
class TVELDisplayPreferences : public TVELSettingsList {
public:
  TVELDisplayPreferences();
  // Puts every default back through AddOrReplace, in the table's order; keys
  // without a default keep their values.
  void SetDefaults();
  static const std::vector<std::pair<const char*, const char*>>& Defaults();
};

class TVELDiagram : public TDGPanel {
public:
  using TDiagramEvent = std::function<void(TVELDiagram* diagram)>;
  using TRenameEvent = std::function<void(TVELDiagram* diagram, const std::string& newName, const std::string& oldName)>;
  using THiddenEvent = std::function<void(TVELDiagram* diagram, const TVELAttribute& attribute, bool& hidden)>;

  std::string Name;
  std::string Description;
  std::string ToDo;
  bool IsMainDiagram = false;
  uint8_t DisplayLevel = 0;
  uint8_t IndexesToDisplay = 0;
  uint8_t VisibleAttributes = 0;
  bool ShowPKIndicator = true;
  bool ShowFKIndicator = true;
  bool ShowNotNullIndicator = false;
  bool ShowIndexIndicator = true;
  // Taken from the application options at creation; not stored.
  bool AutoSizeEntities = true;
  bool Shadows = true;
  uint8_t EntityCaptionStyle = 0;
  uint8_t EntityLabelDisplayType = 0;
  uint8_t CaptionStyle = 0;
  uint8_t Notation = 0;
  // Not owned; none outside a list.
  TVELDiagrams* Diagrams = nullptr;
  TVELDisplayPreferences* DisplayPreferences = nullptr;
  TDiagramEvent OnRemove;
  TRenameEvent OnRename;
  TShapeEvent OnBeforeBrushChange;
  TShapeEvent OnBeforeFontChange;
  TShapeEvent OnBeforePenChange;
  THiddenEvent OnIsAttributeHidden;

  TVELDiagram();

  // Fires OnRemove, releases the shapes and, when a list holds the diagram,
  // leaves it and is freed: nothing may touch the diagram afterwards.
  void Release() override;

  const TVELSettingsList* GetDisplayPreferences() const override { return DisplayPreferences; }
  std::string GetDiagramName() const override { return Name; }
  bool IsAttributeHidden(const TVELAttribute& attribute) const override;

  // Fires OnRename when the text differs, letter case included.
  void SetName(std::string_view name);
  // The "DIAGRAM" content.
  std::string SaveProperties() const;
  // A diagram without a name yet (one being read by its list) takes the
  // stored or uniqued name without a rename event; one that has a name
  // renames through SetName.
  bool LoadProperties(std::string_view text);
  // The shape of the object's kind, dressed and listed with the object; none
  // for kinds without a shape.
  TDGObject* CreateShape(TVELNamedObject* object);
  void StraightenAllConnectors();
  // The diagram's shape of the object, or none.
  TDGObject* ShapeOf(const TVELNamedObject* object) const;

private:
  // The box FindObjectByID finds for the identifier, or none.
  TDGControl* ControlOfObjectID(int32_t id) const;
};

// One kind of shape: its element tag, the model class it shows and its maker.
struct TDGShapeKind {
  const char* ElementName;
  bool (*Fits)(const TVELNamedObject* object);
  TDGObject* (*Create)(TVELDiagram& diagram);
};
// In the order the loader reads the elements (entity, text area, sub-category,
// relationship, group box, sub-category connection, stamp).
const std::vector<TDGShapeKind>& ShapeKinds();

void ApplyDiagramDisplaySettings(TVELDiagram& diagram);
// Re-measures every control (its connectors wait) and re-routes every connector.
void RefreshShapes(TDGPanel& diagram);

// Each works on the shape when one is given, else on the selected shapes and
// the connectors whose two ends are selected.
void SetShapesPenColor(TVELDiagram& diagram, TDGObject* shape, TColor color);
void SetShapesPenWidth(TVELDiagram& diagram, TDGObject* shape, int32_t width);
void SetShapesPenStyle(TVELDiagram& diagram, TDGObject* shape, TPenStyle style);
void SetShapesBrushColor(TVELDiagram& diagram, TDGObject* shape, TColor color);
void SetShapesFont(TVELDiagram& diagram, TDGObject* shape, const TFont& font);
void SetShapesTransparent(TVELDiagram& diagram, TDGObject* shape, bool transparent);
void SetTextAreasPadding(TVELDiagram& diagram, TDGObject* shape, int32_t padding);
// toFront: to the end of the control list (painted last), else to its start.
void SetShapesZOrder(TVELDiagram& diagram, TDGObject* shape, bool toFront);

// The last press on the active diagram, in zoomed content pixels as it
// stands (0 without an active diagram); callers convert it to units.
int32_t GetClickX();
int32_t GetClickY();
