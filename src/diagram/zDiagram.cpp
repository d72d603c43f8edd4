/*
 * Builds the shapes of a diagram, dresses them with display settings and preferences, saves and
 * loads the diagram's properties, and restyles shapes already drawn. CreateShape is the centre: it
 * picks a kind from the ShapeKinds table by the model object's class, joins connector ends to
 * existing boxes, applies the settings, and then links shape and object to each other. Those links
 * are what ShapeOf and ControlOfObjectID search later, so boxes must exist before the connectors
 * that end on them. The style routines share one helper that selects, filters, notifies and
 * changes. Application-wide options and the active diagram come from AppContext.
 */
#include "diagram/zDiagram.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "diagram/dgConnectors.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "utils/zAppContext.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

// ---------------------------------------------------------------- preferences

const std::vector<std::pair<const char*, const char*>>& TVELDisplayPreferences::Defaults() {
  // Values are kept as text and converted when a shape is dressed, so an entry must have the form
  // its reader expects: an integer for PreferenceInt, a flag for PreferenceBool, a font text for
  // PreferenceFont. The table is built on the first call and shared afterwards.
  static const std::vector<std::pair<const char*, const char*>> defaults = {
      {"UseIndicatorLine", "0"},
      {"IndicatorBitmaps", "0"},
      {"PKIndicator", "PK"},
      {"FKIndicator", "FK"},
      {"PFIndicator", "PF"},
      {"NotNullIndicator", "*"},
      {"IndicatorPosition", "0"},
      {"UseGradient", "1"},
      {"DefTextAreaColor", "16777215"},
      {"DefEntColor", "16777215"},
      {"DefViewColor", "8377599"},
      {"DefStampColor", "16777215"},
      {"DefGroupBoxColor", "8421504"},
      {"DefTextAreaLineColor", "0"},
      {"DefEntLineColor", "0"},
      {"DefViewLineColor", "0"},
      {"DefStampLineColor", "0"},
      {"DefSubCatLineColor", "0"},
      {"DefConLineColor", "0"},
      {"DefGroupBoxLineColor", "0"},
      {"DefTextAreaTransParent", "0"},
      {"DefStampTransparent", "0"},
      {"DefTextAreaLineWidth", "1"},
      {"DefStampLineWidth", "1"},
      {"DefGroupBoxLineWidth", "0"},
      {"DefTextAreaLineStyle", "0"},
      {"DefStampLineStyle", "0"},
      {"DefGroupBoxLineStyle", "0"},
      {"EntNameFont", "Arial,9,B,0,clNavy,0"},
      {"EntPKFont", "Arial,8,B,0,clWindowText,0"},
      {"EntFKFont", "Arial,8,I,0,clWindowText,0"},
      {"EntAttrFont", "Arial,8,,0,clWindowText,0"},
      {"TextAreaFont", "Arial,8,,0,clWindowText,0"},
      {"GroupBoxFont", "Arial,8,,0,clWindowText,0"},
      {"CaptionFont", "Arial,8,,0,clWindowText,0"},
      {"ViewNameFont", "Arial,9,B,0,clRed,0"},
      {"ViewCodeFont", "Arial,8,,0,clWindowText,0"},
  };
  return defaults;
}

TVELDisplayPreferences::TVELDisplayPreferences() { SetDefaults(); }

void TVELDisplayPreferences::SetDefaults() {
  for (const auto& [key, value] : Defaults()) AddOrReplace(key, value);
}

namespace {

// Numbers and colours of the preferences: an empty or malformed value raises
// the conversion error, as a value the dialogs could never write.
// Read in place: every shape made asks for a dozen of them.
std::string_view PreferenceText(const TVELSettingsList& preferences, std::string_view key) {
  // A missing key and an empty value look the same to the callers, because both give an empty
  // view. The view points into the list's own string, so use it before the list is changed.
  const std::string* value = preferences.FindValue(key);
  return value == nullptr ? std::string_view() : std::string_view(*value);
}

int32_t PreferenceInt(const TVELSettingsList& preferences, std::string_view key) {
  return StrToInt(PreferenceText(preferences, key));
}

bool PreferenceBool(const TVELSettingsList& preferences, std::string_view key) {
  return TextToBool(PreferenceText(preferences, key));
}

void PreferenceFont(const TVELSettingsList& preferences, std::string_view key, TFont& font) {
  const std::string_view value = PreferenceText(preferences, key);
  // An empty or missing font text leaves the font as the shape was made with, unlike the numbers,
  // where empty text is an error. This is why a key without a default, such as "StampFont", can be
  // asked for here.
  if (!value.empty()) ApplyFontText(value, font);
}

// True for the class T and for classes derived from it, false for null. As a plain function per
// class it can be stored as the Fits pointer of a shape kind.
template <class T>
bool ModelIs(const TVELNamedObject* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

// The first shape kind that fits objects of the object's class, or -1: the
// kinds test the class only, so the answer is kept per class instead of
// casting through the kinds for every shape a diagram loads.
int FirstFittingKind(const TVELNamedObject* object) {
  // Null has to be answered before typeid, which throws when it is applied to a dereferenced null
  // pointer of a polymorphic class.
  if (object == nullptr) return -1;
  struct TKnown {
    const std::type_info* Class;
    int Kind;
  };
  // One list per thread, so no lock is needed. It gets one entry for each exact class met, which
  // keeps the linear search short.
  thread_local std::vector<TKnown> known;
  // typeid gives the most derived class, so a subclass of a known model class gets an entry of its
  // own even when it ends up with the same kind.
  const std::type_info& type = typeid(*object);
  for (const TKnown& k : known)
    if (*k.Class == type) return k.Kind;
  const auto& kinds = ShapeKinds();
  const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const TDGShapeKind& k) { return k.Fits(object); });
  // The result is a position in ShapeKinds: a text area gives 1 and a relationship gives 3. A
  // class that fits nothing is remembered as -1 too, so its kinds are not tried again.
  const int index = kind == kinds.end() ? -1 : static_cast<int>(kind - kinds.begin());
  known.push_back({&type, index});
  return index;
}

// Gives the makers of all shape classes one signature, so that they fit the Create pointer of the
// kinds table.
template <class T>
TDGObject* MakeShapeOf(TVELDiagram& diagram) {
  return diagram.CreateObject<T>();
}

// Stamps, text areas and group boxes: the shapes the pen width, pen style,
// font and transparency routines change.
bool IsFreeBox(const TDGObject* shape) {
  // The style routines use this as their filter, so entity boxes, sub-category symbols and
  // connectors pass through them unchanged.
  return dynamic_cast<const TDGStampControl*>(shape) != nullptr ||
         dynamic_cast<const TDGTextAreaControl*>(shape) != nullptr ||
         dynamic_cast<const TDGGroupBoxControl*>(shape) != nullptr;
}

// Copies the diagram's settings in every case and the preferences when there are some. A display
// setting added to the diagram must be copied here for new boxes and in
// ApplyDiagramDisplaySettings for existing ones.
void DressEntity(TVELDiagram& diagram, TDGEntityControl& box, const TVELSettingsList* preferences) {
  WithChangesOff(box, [&] {
    box.ShowNotNullIndicator = diagram.ShowNotNullIndicator;
    box.ShowIndexIndicator = diagram.ShowIndexIndicator;
    box.EntityCaptionStyle = diagram.EntityCaptionStyle;
    box.LabelDisplayType = diagram.EntityLabelDisplayType;
    box.ShowPKIndicator = diagram.ShowPKIndicator;
    box.ShowFKIndicator = diagram.ShowFKIndicator;
    box.VisibleAttributes = diagram.VisibleAttributes;
    box.DisplayLevel = diagram.DisplayLevel;
    box.IndexesToDisplay = diagram.IndexesToDisplay;
    box.Notation = diagram.Notation;
    // Auto-size and shadow are read from the current application options here, while
    // ApplyDiagramDisplaySettings uses the copies the diagram took when it was constructed.
    box.SetAutoSize(AppContext().Options.AutoSizeEntities);
    box.Shadow = AppContext().Options.DisplayShadows;
    // Without preferences the box keeps the fonts, indicators and colours it was constructed with.
    if (preferences != nullptr) {
      PreferenceFont(*preferences, "EntNameFont", box.NameFont);
      PreferenceFont(*preferences, "EntPKFont", box.PKFont);
      PreferenceFont(*preferences, "EntFKFont", box.FKFont);
      PreferenceFont(*preferences, "EntAttrFont", box.Font);
      // The cast keeps the low eight bits, so the stored number has to lie between 0 and 255 to
      // arrive unchanged.
      box.IndicatorBitmaps = static_cast<uint8_t>(PreferenceInt(*preferences, "IndicatorBitmaps"));
      box.UseIndicatorLine = PreferenceBool(*preferences, "UseIndicatorLine") ? 1 : 0;
      box.PKIndicator = PreferenceText(*preferences, "PKIndicator");
      box.FKIndicator = PreferenceText(*preferences, "FKIndicator");
      box.PFIndicator = PreferenceText(*preferences, "PFIndicator");
      box.NotNullIndicator = PreferenceText(*preferences, "NotNullIndicator");
      box.IndicatorPosition = static_cast<uint8_t>(PreferenceInt(*preferences, "IndicatorPosition"));
      box.Gradient = PreferenceBool(*preferences, "UseGradient") ? 1 : 0;
      box.Pen.Color = PreferenceInt(*preferences, "DefEntLineColor");
      box.Brush.Color = PreferenceInt(*preferences, "DefEntColor");
    }
  });
}

void DressShape(TVELDiagram& diagram, TDGObject& shape, const TVELSettingsList* p) {
  // Entity boxes come before the null test because they take the diagram's settings even without
  // preferences. The other shapes have nothing applied when the preferences are missing.
  if (auto* box = dynamic_cast<TDGEntityControl*>(&shape)) return DressEntity(diagram, *box, p);
  if (p == nullptr) return;
  if (auto* line = dynamic_cast<TDGRelationshipConnector*>(&shape)) {
    line->SetCaptionStyle(diagram.CaptionStyle);
    line->Notation = diagram.Notation;
    PreferenceFont(*p, "CaptionFont", line->Font);
    line->Pen.Color = PreferenceInt(*p, "DefConLineColor");
  } else if (auto* sub = dynamic_cast<TDGSubCategoryConnector*>(&shape)) {
    // Loading gives it the caption font; a new one starts with it too, so
    // that a file this program wrote reads back unchanged.
    PreferenceFont(*p, "CaptionFont", sub->Font);
    sub->Pen.Color = PreferenceInt(*p, "DefConLineColor");
  } else if (auto* symbol = dynamic_cast<TDGSubCategoryControl*>(&shape)) {
    symbol->Pen.Color = PreferenceInt(*p, "DefSubCatLineColor");
  } else if (auto* area = dynamic_cast<TDGTextAreaControl*>(&shape)) {
    area->Pen.Color = PreferenceInt(*p, "DefTextAreaLineColor");
    area->Pen.Width = PreferenceInt(*p, "DefTextAreaLineWidth");
    area->Brush.Color = PreferenceInt(*p, "DefTextAreaColor");
    // The flag becomes a brush style: a true value gives bsClear, so the area has no fill, and a
    // false one gives bsSolid, filled with the colour set just above.
    area->Brush.Style = PreferenceBool(*p, "DefTextAreaTransparent") ? bsClear : bsSolid;
    area->Gradient = PreferenceBool(*p, "UseGradient") ? 1 : 0;
    PreferenceFont(*p, "TextAreaFont", area->Font);
  } else if (auto* group = dynamic_cast<TDGGroupBoxControl*>(&shape)) {
    group->Pen.Color = PreferenceInt(*p, "DefGroupBoxLineColor");
    group->Pen.Width = PreferenceInt(*p, "DefGroupBoxLineWidth");
    group->Pen.Style = static_cast<TPenStyle>(PreferenceInt(*p, "DefGroupBoxLineStyle"));
    group->Brush.Color = PreferenceInt(*p, "DefGroupBoxColor");
    group->Brush.Style = PreferenceBool(*p, "DefGroupBoxTransparent") ? bsClear : bsSolid;
    group->Gradient = PreferenceBool(*p, "UseGradient") ? 1 : 0;
    PreferenceFont(*p, "GroupBoxFont", group->Font);
  } else if (auto* stamp = dynamic_cast<TDGStampControl*>(&shape)) {
    stamp->Pen.Color = PreferenceInt(*p, "DefStampLineColor");
    stamp->Pen.Width = PreferenceInt(*p, "DefStampLineWidth");
    stamp->Brush.Color = PreferenceInt(*p, "DefStampColor");
    stamp->Brush.Style = PreferenceBool(*p, "DefStampTransparent") ? bsClear : bsSolid;
    stamp->Gradient = PreferenceBool(*p, "UseGradient") ? 1 : 0;
    PreferenceFont(*p, "StampFont", stamp->Font);
  }
}

}  // namespace

// The shape kinds by model class, in the order of the object types whose
// elements the loader reads (entity, text area, sub-category, relationship,
// group box, sub-category connection, stamp).
const std::vector<TDGShapeKind>& ShapeKinds() {
  // FirstFittingKind keeps positions in this table for the life of a thread, which works because
  // the table is built once and is const. The first fitting entry wins, so a class derived from
  // another listed one would have to stand before it.
  static const std::vector<TDGShapeKind> kinds = {
      {"ENTC", ModelIs<TVELEntity>, MakeShapeOf<TDGEntityControl>},
      {"TEXTC", ModelIs<TVELTextArea>, MakeShapeOf<TDGTextAreaControl>},
      {"SUBCATC", ModelIs<TVELSubCategory>, MakeShapeOf<TDGSubCategoryControl>},
      {"RELC", ModelIs<TVELRelationship>, MakeShapeOf<TDGRelationshipConnector>},
      {"GROUPBOXC", ModelIs<TVELGroupbox>, MakeShapeOf<TDGGroupBoxControl>},
      {"SUBCATEGORYCONNECTOR", ModelIs<TVELSubCategoryConnection>, MakeShapeOf<TDGSubCategoryConnector>},
      {"STAMPC", ModelIs<TVELStamp>, MakeShapeOf<TDGStampControl>},
  };
  return kinds;
}

// ---------------------------------------------------------------- diagram

TVELDiagram::TVELDiagram() {
  DiagramWidth = 13600;
  DiagramHeight = 11600;
  // The options are copied, so a later change to them does not reach a diagram that already exists
  // unless its fields are set again.
  const TVELApplicationOptions& options = AppContext().Options;
  ShowGrid = options.DisplayGrid;
  ShowPageLines = options.DisplayPageDividers;
  SnapToGrid = options.SnapToGrid;
  GridSize = options.GridSize;
  GridColor = options.GridPointColor;
  AutoSizeEntities = options.AutoSizeEntities;
  Shadows = options.DisplayShadows;
  const TSize page = GetPageSizeUnits();
  // A page size without a positive width and height is ignored as a whole, and the panel keeps the
  // page measures it already had.
  if (page.Width > 0 && page.Height > 0) {
    PageWidth = page.Width;
    PageHeight = page.Height;
  }
}

void TVELDiagram::Release() {
  // The handler runs first, while the diagram still has its shapes and its place in the list.
  if (OnRemove) OnRemove(this);
  TDGPanel::Release();
  // Must stay the last statement: the list frees the diagram here, so reading a member after this
  // call would touch freed memory.
  if (Diagrams != nullptr) Diagrams->Forget(this);
}

bool TVELDiagram::IsAttributeHidden(const TVELAttribute& attribute) const {
  // An attribute counts as visible unless a handler sets the flag. The cast is needed because the
  // event takes a non-const diagram while this query is const.
  bool hidden = false;
  if (OnIsAttributeHidden) OnIsAttributeHidden(const_cast<TVELDiagram*>(this), attribute, hidden);
  return hidden;
}

void TVELDiagram::SetName(std::string_view name) {
  if (name == Name) return;
  // The old name is copied before it is overwritten because the handler receives both. By the time
  // the event fires, the diagram already carries the new name.
  const std::string old = Name;
  Name = std::string(name);
  if (OnRename) OnRename(this, Name, old);
}

// Writes each setting under the tag LoadProperties reads, so a new property needs a line in both.
// Flags go through BoolToDigit and numbers through IntToStr, matching the conversions used on
// reading.
std::string TVELDiagram::SaveProperties() const {
  std::string text;
  AppendValueToXML(text, "ID", IntToStr(DiagramID));
  AppendValueToXML(text, "NAME", Name);
  AppendValueToXML(text, "DESC", Description);
  AppendValueToXML(text, "TODO", ToDo);
  AppendValueToXML(text, "ISMAINDIAGRAM", BoolToDigit(IsMainDiagram));
  AppendValueToXML(text, "BGCOLOR", IntToStr(BackgroundColor));
  AppendValueToXML(text, "DISPLAYLEVEL", IntToStr(DisplayLevel));
  AppendValueToXML(text, "INDEXESTODISPLAY", IntToStr(IndexesToDisplay));
  AppendValueToXML(text, "VISIBLEATTR", IntToStr(VisibleAttributes));
  AppendValueToXML(text, "CAPTIONSTYLE", IntToStr(CaptionStyle));
  AppendValueToXML(text, "SHOWPKINDICATOR", BoolToDigit(ShowPKIndicator));
  AppendValueToXML(text, "SHOWFKINDICATOR", BoolToDigit(ShowFKIndicator));
  AppendValueToXML(text, "SHOWNOTNULLINDICATOR", BoolToDigit(ShowNotNullIndicator));
  AppendValueToXML(text, "SHOWINDEXINDICATOR", BoolToDigit(ShowIndexIndicator));
  AppendValueToXML(text, "ENTCAPTSTYLE", IntToStr(EntityCaptionStyle));
  AppendValueToXML(text, "ENTLABELDISPLAYTYPE", IntToStr(EntityLabelDisplayType));
  AppendValueToXML(text, "NOTATION", IntToStr(Notation));
  return text;
}

bool TVELDiagram::LoadProperties(std::string_view text) {
  std::string name = ReadLeafFromXML("NAME", text);
  // The diagram itself is left out of the test, so reading back its own name does not count as a
  // clash. Outside a list there is nothing to clash with and the stored name is taken as it is.
  if (Diagrams != nullptr && !Diagrams->IsNameFree(name, this)) name = Diagrams->UniqueName(name, false);
  if (Name.empty()) Name = name;
  else SetName(name);

  // A missing or unreadable identifier becomes 1 and is then tested like a stored one.
  int32_t id = StrToIntDef(ReadLeafFromXML("ID", text, "1"), 1);
  if (Diagrams != nullptr && !Diagrams->IsIDFree(id, this)) {
    // Draws numbers until one is free. If 1 is stored but taken and NextID gives 5, which is free,
    // the diagram becomes 5. The loop depends on NextID moving on with each call.
    do id = Diagrams->NextID();
    while (!Diagrams->IsIDFree(id, this));
  }
  DiagramID = id;

  Description = ReadLeafFromXML("DESC", text);
  ToDo = ReadLeafFromXML("TODO", text);
  IsMainDiagram = TextToBool(ReadLeafFromXML("ISMAINDIAGRAM", text, "0"));
  SetBackgroundColor(StrToInt(ReadLeafFromXML("BGCOLOR", text, "8421440")));
  // A missing tag reads as 0, and the cast keeps the low eight bits, so a stored 258 would arrive
  // as 2. Text that is no number raises the conversion error, after the name and identifier have
  // already been set.
  auto byte = [&](const char* tag) { return static_cast<uint8_t>(StrToInt(ReadLeafFromXML(tag, text, "0"))); };
  DisplayLevel = byte("DISPLAYLEVEL");
  IndexesToDisplay = byte("INDEXESTODISPLAY");
  VisibleAttributes = byte("VISIBLEATTR");
  CaptionStyle = byte("CAPTIONSTYLE");
  // The indicator flags default to on when their tag is missing. For ShowNotNullIndicator this
  // differs from a newly constructed diagram, where it is off.
  ShowPKIndicator = TextToBool(ReadLeafFromXML("SHOWPKINDICATOR", text, "1"));
  ShowFKIndicator = TextToBool(ReadLeafFromXML("SHOWFKINDICATOR", text, "1"));
  ShowNotNullIndicator = TextToBool(ReadLeafFromXML("SHOWNOTNULLINDICATOR", text, "1"));
  ShowIndexIndicator = TextToBool(ReadLeafFromXML("SHOWINDEXINDICATOR", text, "1"));
  EntityCaptionStyle = byte("ENTCAPTSTYLE");
  EntityLabelDisplayType = byte("ENTLABELDISPLAYTYPE");
  Notation = byte("NOTATION");
  return true;
}

TDGObject* TVELDiagram::ShapeOf(const TVELNamedObject* object) const {
  if (object == nullptr) return nullptr;
  // An object lists its shapes from every diagram that shows it, so the panel tells which one
  // belongs here. With several shapes on this diagram the first in the object's list is returned.
  for (TDGObject* shape : object->DiagramShapes)
    if (shape->Panel == this) return shape;
  return nullptr;
}

TDGControl* TVELDiagram::ControlOfObjectID(int32_t id) const {
  // The model's index finds the object and its few shapes tell the one here:
  // searching every shape of the diagram per connector made loading a large
  // diagram quadratic. An identifier the model holds twice takes the search,
  // which answers the first shape in the diagram's order.
  if (Diagrams != nullptr && Diagrams->DataDictionary != nullptr) {
    const TVELDataDictionary& model = *Diagrams->DataDictionary;
    TVELNamedObject* object = model.FindByID(id);
    // When the object has no shape on this diagram the loop falls through to the panel search
    // below. When its first shape here is a connector, the cast gives null, since a connector
    // cannot end on another.
    if (object != nullptr && model.IsIDUnique(id, object))
      for (TDGObject* shape : object->DiagramShapes)
        if (shape->Panel == this) return dynamic_cast<TDGControl*>(shape);
  }
  return dynamic_cast<TDGControl*>(FindObjectByID(id));
}

TDGObject* TVELDiagram::CreateShape(TVELNamedObject* object) {
  // A null object also gives -1, so this one test covers both a missing object and a class without
  // a shape.
  const int kind = FirstFittingKind(object);
  if (kind < 0) return nullptr;
  TDGObject* shape = ShapeKinds()[static_cast<std::size_t>(kind)].Create(*this);
  if (auto* connector = dynamic_cast<TDGConnector*>(shape)) {
    // An identifier of -1 means that the end is not set and is left alone. Any other one is looked
    // up among the boxes already on the diagram, and if its box has not been created yet the end
    // becomes null.
    if (const auto* link = object->AsConnectionLink()) {
      if (link->GetParentObjectID() != -1) connector->FromControl = ControlOfObjectID(link->GetParentObjectID());
      if (link->GetChildObjectID() != -1) connector->ToControl = ControlOfObjectID(link->GetChildObjectID());
    }
  }
  try {
    DressShape(*this, *shape, DisplayPreferences);
  } catch (...) {
    // Dressing can fail on a malformed preference, when the panel already holds the new shape. It
    // is deleted before the error goes on, so no half-dressed shape stays behind.
    shape->Delete();
    throw;
  }
  // Shape and object are linked after dressing has succeeded, so the failure path above has no
  // entry to take out of the object's list.
  shape->ModelObject = object;
  object->DiagramShapes.push_back(shape);
  return shape;
}

void TVELDiagram::StraightenAllConnectors() {
  for (TDGConnector* connector : Connectors()) {
    // The handler is told before each connector moves, while its old route can still be read.
    if (OnBeforeSegmentDrag) OnBeforeSegmentDrag(connector);
    StraightenConnector(*connector);
  }
}

// ---------------------------------------------------------------- display settings

void ApplyDiagramDisplaySettings(TVELDiagram& diagram) {
  // Boxes are treated before connectors, so each relationship line gets its Changed call when all
  // entity boxes already carry the new settings. The fields are assigned directly, which is why
  // one Changed call follows per shape.
  for (TDGControl* control : diagram.Controls()) {
    auto* box = dynamic_cast<TDGEntityControl*>(control);
    if (box == nullptr) continue;
    box->DisplayLevel = diagram.DisplayLevel;
    box->IndexesToDisplay = diagram.IndexesToDisplay;
    box->VisibleAttributes = diagram.VisibleAttributes;
    box->SetAutoSize(diagram.AutoSizeEntities);
    box->Shadow = diagram.Shadows;
    box->ShowPKIndicator = diagram.ShowPKIndicator;
    box->ShowFKIndicator = diagram.ShowFKIndicator;
    box->ShowNotNullIndicator = diagram.ShowNotNullIndicator;
    box->ShowIndexIndicator = diagram.ShowIndexIndicator;
    box->EntityCaptionStyle = diagram.EntityCaptionStyle;
    box->LabelDisplayType = diagram.EntityLabelDisplayType;
    box->Notation = diagram.Notation;
    box->Changed();
  }
  for (TDGConnector* connector : diagram.Connectors()) {
    auto* line = dynamic_cast<TDGRelationshipConnector*>(connector);
    if (line == nullptr) continue;
    line->SetCaptionStyle(diagram.CaptionStyle);
    line->Notation = diagram.Notation;
    line->Changed();
  }
}

void RefreshShapes(TDGPanel& diagram) {
  for (TDGControl* control : diagram.Controls()) {
    // The lock spares repeated routing: a connector between two boxes would otherwise be handled
    // once for each of them, and the last loop routes it anyway. It must be released on the error
    // path too, or the connectors of this control would stay held back.
    control->LockConnectors = true;
    try {
      control->Changed();
    } catch (...) {
      control->LockConnectors = false;
      throw;
    }
    control->LockConnectors = false;
  }
  for (TDGConnector* connector : diagram.Connectors()) connector->Changed();
}

// ---------------------------------------------------------------- style routines

namespace {

// The shapes a style routine works on: the one given, else the selected ones
// with the connectors whose two ends are selected; those that pass the filter
// each get the before-change event (when one is given), then the change.
template <class Filter, class Change>
void Restyle(TVELDiagram& diagram, TDGObject* shape, const TDGPanel::TShapeEvent* before, Filter&& filter,
             Change&& change) {
  // The shapes are gathered into a list of their own before anything changes, so a change may
  // reorder the panel's controls, as SetShapesZOrder does, without disturbing the loop.
  std::vector<TDGObject*> shapes;
  if (shape != nullptr) shapes.push_back(shape);
  else diagram.GetSelectedObjects(shapes);
  for (TDGObject* s : shapes) {
    // The filter applies to a shape given by the caller as well: asking for a pen width on an
    // entity box does nothing and fires no event. With a stamp and an entity selected, the stamp
    // alone is notified and changed.
    if (!filter(s)) continue;
    // Both tests are needed: the pointer is null for routines without an event, and the event
    // itself may have no handler.
    if (before != nullptr && *before) (*before)(s);
    change(s);
  }
}

bool AnyShape(const TDGObject*) { return true; }
bool IsControl(const TDGObject* s) { return dynamic_cast<const TDGControl*>(s) != nullptr; }
bool IsTextArea(const TDGObject* s) { return dynamic_cast<const TDGTextAreaControl*>(s) != nullptr; }

}  // namespace

void SetShapesPenColor(TVELDiagram& diagram, TDGObject* shape, TColor color) {
  Restyle(diagram, shape, &diagram.OnBeforePenChange, AnyShape, [&](TDGObject* s) {
    // The pen is copied, altered in one part and handed back whole, so its width and style survive
    // the change of colour. The other pen and brush routines work the same way.
    TPen pen = s->Pen;
    pen.Color = color;
    s->SetPen(pen);
  });
}

void SetShapesPenWidth(TVELDiagram& diagram, TDGObject* shape, int32_t width) {
  Restyle(diagram, shape, &diagram.OnBeforePenChange, IsFreeBox, [&](TDGObject* s) {
    // Changed runs here while the shape still has its old pen width.
    s->Changed();
    TPen pen = s->Pen;
    pen.Width = width;
    s->SetPen(pen);
  });
}

void SetShapesPenStyle(TVELDiagram& diagram, TDGObject* shape, TPenStyle style) {
  Restyle(diagram, shape, &diagram.OnBeforePenChange, IsFreeBox, [&](TDGObject* s) {
    TPen pen = s->Pen;
    pen.Style = style;
    s->SetPen(pen);
  });
}

void SetShapesBrushColor(TVELDiagram& diagram, TDGObject* shape, TColor color) {
  Restyle(diagram, shape, &diagram.OnBeforeBrushChange, IsControl, [&](TDGObject* s) {
    // The unchecked cast relies on the IsControl filter. Connectors can be in the selection, and
    // without the filter they would be treated as controls.
    auto* control = static_cast<TDGControl*>(s);
    TBrush brush = control->Brush;
    brush.Color = color;
    control->SetBrush(brush);
  });
}

void SetShapesFont(TVELDiagram& diagram, TDGObject* shape, const TFont& font) {
  Restyle(diagram, shape, &diagram.OnBeforeFontChange, IsFreeBox, [&](TDGObject* s) { s->SetFont(font); });
}

void SetShapesTransparent(TVELDiagram& diagram, TDGObject* shape, bool transparent) {
  Restyle(diagram, shape, nullptr, IsFreeBox,
          [&](TDGObject* s) { static_cast<TDGControl*>(s)->SetTransparent(transparent); });
}

void SetTextAreasPadding(TVELDiagram& diagram, TDGObject* shape, int32_t padding) {
  Restyle(diagram, shape, nullptr, IsTextArea, [&](TDGObject* s) {
    auto* area = static_cast<TDGTextAreaControl*>(s);
    // Changed is called on both sides of the new padding, once for the old state of the area and
    // once for the new.
    area->Changed();
    area->SetPadding(padding);
    area->Changed();
  });
}

void SetShapesZOrder(TVELDiagram& diagram, TDGObject* shape, bool toFront) {
  Restyle(diagram, shape, nullptr, IsControl, [&](TDGObject* s) {
    // Each shape is moved on its own. When A and B are moved to the front in that order, A goes to
    // the end first and B then lands behind it in the list, so B is painted over A.
    diagram.MoveControlToEnd(static_cast<TDGControl*>(s), toFront);
    s->Changed();
  });
}

int32_t GetClickX() {
  const TVELDiagram* diagram = AppContext().ActiveDiagram;
  return diagram != nullptr ? diagram->PressPoint.X : 0;
}

int32_t GetClickY() {
  const TVELDiagram* diagram = AppContext().ActiveDiagram;
  return diagram != nullptr ? diagram->PressPoint.Y : 0;
}
