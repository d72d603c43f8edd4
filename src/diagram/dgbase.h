#pragma once
// The diagram canvas: shapes (boxes and the orthogonal connectors between
// them), the panel that owns, measures, hit-tests and paints them, and the
// small view interface through which a window shows the panel. Plain C++ on
// the TCanvas interface: projects load, save and lay out diagrams without a
// window.
//
// Units: every shape coordinate is a diagram unit (one screen pixel at a zoom
// of 100 %). Zoomed content pixels are MulDiv(units, Zoom, 100) with the
// diagram's top-left corner as origin; client pixels are zoomed content
// pixels minus the paint offsets (the scroll position). Signatures say which
// one they take.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zCanvas.h"
#include "utils/zGraphicUtils.h"

class TVELNamedObject;
class TVELObjectRefs;
class TVELLabels;
class TVELAttribute;
class TVELSettingsList;
class TDGPanel;
class TDGSelection;
class TDGControl;
class TDGConnector;

// ---------------------------------------------------------------- small types

enum TDGRouting : uint8_t { drtAutoRouting = 0, drtLeftRight = 1, drtTopBottom = 2 };
enum TDGEndSide : uint8_t { dgsRight = 0, dgsLeft = 1, dgsBottom = 2, dgsTop = 3 };
// Bit flags of the symbols at one connector end.
using TDGEndSymbols = uint8_t;
inline constexpr TDGEndSymbols dgesCrowsFoot = 0x02;
inline constexpr TDGEndSymbols dgesOpenCircle = 0x04;
inline constexpr TDGEndSymbols dgesBar = 0x08;
inline constexpr TDGEndSymbols dgesFilledDot = 0x10;
inline constexpr TDGEndSymbols dgesHollowDiamond = 0x20;

enum class TDGRelatedKind : uint8_t {
  Parents = 0,
  Children = 1,
  ParentsAndChildren = 2,
  AllConnected = 3,
  NameFilter = 4,
  SelectedControls = 5,
  SameSchema = 6,
  ShapesOfObjects = 7,
};

enum class TDGCursor : uint8_t { Default, SizeNWSE, SizeWE, SizeNESW, SizeNS };

enum class TDGMouseButton : uint8_t { Left, Right, Middle };
// The modifier keys held with a mouse or key event.
struct TDGShiftState {
  bool Shift = false;
  bool Ctrl = false;
};
// The keys the panel acts on; every other key is Other.
enum class TDGKey : uint8_t { Other, Left, Up, Right, Down };

// A union of rectangles; a point on a rectangle's edge is inside.
class TDGRegion {
public:
  std::vector<TRect> Rects;

  void Add(const TRect& rect) { Rects.push_back(NormalizeRect(rect)); }
  bool Empty() const { return Rects.empty(); }
  bool Contains(int32_t x, int32_t y) const;
  // A common point with the rectangle.
  bool Intersects(const TRect& rect) const;
};

// What a window does for the panel it shows. No view attached means the
// panel is not on screen: nothing is invalidated and the scroll position is 0.
class TDGView {
public:
  virtual ~TDGView() = default;
  // In client pixels, without erasing.
  virtual void InvalidateRect(const TRect& rect) = 0;
  virtual void InvalidateAll() = 0;
  virtual void SetCursor(TDGCursor cursor) = 0;
  // The scroll bar positions in zoomed pixels (0 for a hidden bar).
  virtual TPoint GetScrollPosition() const = 0;
  // The view keeps each position within its range; a view on screen tells
  // the panel (Scrolled) for every bar that moves.
  virtual void SetScrollPosition(TPoint position) = 0;
  virtual TSize GetClientSize() const = 0;
  // Scroll ranges in zoomed pixels and the line increment of both bars.
  virtual void RangesChanged(int32_t horizontalRange, int32_t verticalRange, int32_t increment) = 0;
  // The panel is being freed: the view must not touch it any more.
  virtual void PanelDestroyed() {}
};

// ---------------------------------------------------------------- shapes

class TDGObject {
public:
  // Not owned.
  TDGPanel* Panel;
  // Change them through SetPen and SetFont, which re-measure the shape.
  TPen Pen;
  TFont Font;
  bool Dimmed = false;
  // 1: the diagram uses the IDEF1X notation; controls then have no shadow.
  uint8_t Notation = 0;
  // While false, Changed of controls and connectors does nothing (loaders).
  bool ChangesEnabled = true;
  // The model object shown; not owned. Its DiagramShapes lists this shape.
  TVELNamedObject* ModelObject = nullptr;
  // Tag of the shape's element in the project text; set by subclasses.
  std::string ElementName;
  // Work mark of the auto layouts; not saved.
  uint8_t LayoutMark = 0;
  std::function<void(TDGObject*)> OnChange;
  std::function<void(TDGObject*)> OnDelete;

  explicit TDGObject(TDGPanel* panel);
  virtual ~TDGObject() = default;
  TDGObject(const TDGObject&) = delete;
  TDGObject& operator=(const TDGObject&) = delete;

  virtual void Invalidate() {}
  virtual void Changed() {}
  // Appends "column,row" texts of the page cells the shape's corners lie in.
  virtual void AddCornerCells(std::vector<std::string>& cells, int32_t cellWidth, int32_t cellHeight) const {}
  virtual void SaveProperties(std::string& text) const {}
  virtual void LoadProperties(std::string_view text) {}

  // The shape's element: ElementName around what SaveProperties writes.
  std::string GetText() const;
  // The same element appended to out.
  void AppendText(std::string& out) const;
  void SetPen(const TPen& pen);
  void SetFont(const TFont& font);
  void SetDimmed(bool value);
  int32_t GetModelID() const;
  TColor GetDimmedPenColor() const;
  TColor GetDimmedBrushColor() const;
  // Tells OnDelete, leaves the selection, the model object's shape list and
  // the panel, and frees the shape: nothing may touch it afterwards.
  void Delete();
};

// Runs read with the shape's ChangesEnabled off, so that re-measuring and
// re-routing wait until everything is read; switches it on again afterwards,
// also when read throws.
template <class F>
void WithChangesOff(TDGObject& shape, F&& read) {
  shape.ChangesEnabled = false;
  try {
    read();
  } catch (...) {
    shape.ChangesEnabled = true;
    throw;
  }
  shape.ChangesEnabled = true;
}

class TDGControl : public TDGObject {
public:
  TBrush Brush{bsSolid, clSilver};
  int32_t CornerRadius = 0;
  bool AutoSize = false;
  // Group boxes: painted before everything, hit-tested last.
  bool Background = false;
  bool LockConnectors = false;
  int32_t Left = 30;
  int32_t Top = 30;
  int32_t Width = 100;
  int32_t Height = 100;
  int32_t LayoutColumn = 0;
  int32_t LayoutRow = 0;
  int32_t LayoutRowSpan = 0;
  bool SizableWidth = true;
  bool SizableHeight = true;
  bool Connectable = true;
  bool Shadow = true;
  uint8_t Gradient = 0;

  explicit TDGControl(TDGPanel* panel);

  // Draws the shape's content into a rectangle in zoomed content pixels.
  virtual void DrawShape(TCanvas& canvas, const TRect& rect, int32_t scale) {}
  virtual void DrawShadowShape(TCanvas& canvas, const TRect& rect, int32_t scale);
  virtual void SetAutoSize(bool value);
  virtual void SetCornerRadius(int32_t value);
  virtual void PaintTo(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY);
  virtual void PaintShadow(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY);
  // The clip rectangle is in client pixels.
  virtual void PaintClipped(TCanvas& canvas, const TRect& clip, int32_t scale, int32_t offsetX, int32_t offsetY,
                            bool clipTest);
  // Deltas in zoomed pixels, as the mouse and keys deliver them.
  virtual void MoveBy(int32_t dx, int32_t dy);
  // Deltas in units: clamped into the diagram and snapped to the grid. Within
  // one move (TDGMoveScope) a control moves at most once, however many group
  // boxes, selections or layout groups carry it.
  virtual void MoveByUnits(int32_t dx, int32_t dy);

  void Invalidate() override;
  void Changed() override;
  void AddCornerCells(std::vector<std::string>& cells, int32_t cellWidth, int32_t cellHeight) const override;
  void SaveProperties(std::string& text) const override;
  void LoadProperties(std::string_view text) override;

  void SetBrush(const TBrush& brush);
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  int32_t GetRight() const { return Left + Width; }
  int32_t GetBottom() const { return Top + Height; }
  TPoint GetCenter() const { return {Left + Width / 2, Top + Height / 2}; }
  bool GetTransparent() const { return Brush.Style == bsClear; }
  void SetTransparent(bool value);
  // Width and height of the text in the control's font, every line; alignment
  // 0 left, 1 right, 2 centre. "&" is an ordinary character.
  TSize MeasureText(std::string_view text, int alignment) const;
  // (x, y) in zoomed content pixels; edges included.
  bool ContainsPoint(int32_t x, int32_t y) const;
  TRect GetBoundsRect() const;
  TRect GetZoomedRect() const;
  // Client pixels, shadow included.
  TRect GetScreenRect() const;
  void UpdateConnectors();
  void GetConnectors(std::vector<TDGConnector*>& list) const;

private:
  friend class TDGPanel;
  // The panel's move serial when the control last moved.
  uint32_t moveSerial_ = 0;
};

// One corner of a connector's polyline.
struct TDGPoint {
  int32_t X = 0;
  int32_t Y = 0;
  // An end of the polyline.
  bool Fixed = false;
  // The segment that ends at this point is horizontal.
  bool Horizontal = false;
};

// One end of a connector: it reads as the box it names (none for a loose
// end), and every write tells the connector's panel, whose list of the
// connectors at each box so stays current however the end is set.
class TDGConnectorEnd {
public:
  explicit TDGConnectorEnd(TDGConnector* connector) : connector_(connector) {}
  TDGConnectorEnd(const TDGConnectorEnd&) = delete;
  TDGConnectorEnd& operator=(const TDGConnectorEnd& other) { return *this = other.control_; }
  TDGConnectorEnd& operator=(TDGControl* control);
  operator TDGControl*() const { return control_; }
  TDGControl* operator->() const { return control_; }
  TDGControl& operator*() const { return *control_; }

private:
  TDGConnector* connector_;
  TDGControl* control_ = nullptr;
};

class TDGConnector : public TDGObject {
public:
  uint8_t CaptionStyle = 0;
  // Owned; pointers to the points stay valid while the point exists.
  std::vector<std::unique_ptr<TDGPoint>> Points;
  TDGPoint* GrabbedStart = nullptr;
  TDGPoint* GrabbedEnd = nullptr;
  TRect FromEndRect;
  TRect ToEndRect;
  TRect CaptionRect;
  TRect ToLabelRect;
  TRect NameLabelRect;
  std::string CaptionText;
  std::string ToLabelText;
  std::string NameLabelText;
  uint8_t Routing = drtAutoRouting;
  bool Hidden = false;
  TRect LetterRect;
  TDGEndSymbols FromSymbols = 0;
  TDGEndSymbols ToSymbols = 0;
  uint8_t FromSide = dgsRight;
  uint8_t ToSide = dgsRight;
  // 0 nothing grabbed, 1 a horizontal segment, 2 a vertical one.
  uint8_t DragDirection = 0;
  // Not owned; the same box for a self connector.
  TDGConnectorEnd FromControl{this};
  TDGConnectorEnd ToControl{this};
  // Ten-thousandths of the box's width (X) and height (Y).
  int32_t FromRelativeX = 5000;
  int32_t FromRelativeY = 5000;
  int32_t ToRelativeX = 5000;
  int32_t ToRelativeY = 5000;
  std::string LetterText;

  explicit TDGConnector(TDGPanel* panel);

  virtual void DrawLabels(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY);
  virtual void DrawEndSymbols(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY);
  virtual void UpdateLabelRects();
  virtual void PaintTo(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY);
  virtual void PaintClipped(TCanvas& canvas, const TRect& clip, int32_t scale, int32_t offsetX, int32_t offsetY,
                            bool clipTest);

  void Invalidate() override;
  void Changed() override;
  void SaveProperties(std::string& text) const override;
  void LoadProperties(std::string_view text) override;

  static std::string RoutingToText(uint8_t routing);
  static uint8_t RoutingFromText(std::string_view text);

  bool IsSelfConnector() const { return FromControl != nullptr && FromControl == ToControl; }
  void SetCaptionStyle(uint8_t value);
  void SetRouting(uint8_t value);
  void SetHidden(bool value);
  // Zoomed pixels; shifts every point, keeps the fractions, clamps nothing.
  void MoveBy(int32_t dx, int32_t dy);
  void MoveByUnits(int32_t dx, int32_t dy);
  int32_t GetMinX() const;
  int32_t GetMaxX() const;
  int32_t GetMinY() const;
  int32_t GetMaxY() const;
  TPoint GetMiddlePoint() const;
  bool StartsHorizontal() const;
  // Zoomed content pixels.
  bool ContainsPoint(int32_t x, int32_t y) const;
  // Client pixels.
  bool IntersectsRect(const TRect& rect, bool clipTest) const;
  TDGRegion GetRegion() const;
  // Zoomed content pixels.
  void HitSegment(int32_t x, int32_t y);
  void DragSegment(int32_t x, int32_t y);
  void SetSelfLoopPoints();
  void LoadPoints(std::string_view text);

  void UpdateFromEndRect();
  void UpdateToEndRect();
  void UpdateLetterRect();
  void UpdateCaptionRect();
  void UpdateToLabelRect();
  void UpdateNameLabelRect();

  // The geometry steps of Changed, open to the layouts and the tests.
  void EnsurePoints();
  void ChooseOrientation();
  void UpdateEndPoints();
  void Reroute();
  void SetOrientations(bool value);

private:
  TDGPoint& P(std::size_t index) const { return *Points[index]; }
  // The side and the symbol rectangle of the end at point, seen from its neighbour.
  static void EndRectOf(const TDGPoint& end, const TDGPoint& neighbour, bool horizontal, uint8_t& side, TRect& rect);
  // The bands of every segment, in units, normalised, before scaling.
  std::vector<TRect> SegmentBands() const;
  TRect LabelRect(std::string_view text, const TDGPoint& a, const TDGPoint& b) const;
  TSize MeasureLabel(std::string_view text) const;
  void UpdateAllRects();
  void DrawSegment(TCanvas& canvas, TPoint a, TPoint b);

  friend class TDGPanel;
  // Its place among the panel's connectors while the panel holds it; -1 before
  // it is adopted and after it is taken out.
  int64_t panelOrder_ = -1;
};

// Straightens a connector of exactly 4 points through the middle of the
// height (or width) its boxes share.
void StraightenConnector(TDGConnector& connector);
// FromSide when the control is the connector's from control, else ToSide.
uint8_t GetConnectorEndSide(const TDGConnector& connector, const TDGControl* control);
// Moves the control, keeping its size, so that its top-left corner lies
// between the centres of a and b.
void PlaceControlBetween(TDGControl& control, const TDGControl& a, const TDGControl& b);


// TextToFont for the font texts that every shape of a diagram repeats (its
// own stored font, the display preferences' fonts): the outcome for a text
// and the font it starts from is kept, so that loading a large diagram
// parses each text once. A text that raises is not kept.
void ApplyFontText(std::string_view text, TFont& font);

// Extents of any shape in units; 0 for anything but controls and connectors.
int32_t GetShapeLeft(const TDGObject* shape);
int32_t GetShapeTop(const TDGObject* shape);
int32_t GetShapeRight(const TDGObject* shape, bool shadowMargin);
int32_t GetShapeBottom(const TDGObject* shape, bool shadowMargin);

// A group of a panel's shapes (not owned), measured and moved as one.
class TDGControlsList {
public:
  TDGPanel* Panel;
  std::vector<TDGObject*> Items;

  explicit TDGControlsList(TDGPanel* panel) : Panel(panel) {}
  int32_t GetMinLeft() const;
  int32_t GetMinTop() const;
  int32_t GetMaxRight(bool shadowMargin) const;
  int32_t GetMaxBottom(bool shadowMargin) const;
  int32_t GetWidth() const { return GetMaxRight(false) - GetMinLeft(); }
  int32_t GetHeight() const { return GetMaxBottom(false) - GetMinTop(); }
  // In units at every zoom: the members move by units, clamped and snapped,
  // and the connectors among them with them.
  void MoveBy(int32_t dx, int32_t dy);
  void MoveTo(int32_t x, int32_t y);
};

// ---------------------------------------------------------------- panel

// Width and height in millimetres of the paper sizes 0..12 (13 is custom).
TSize PaperSizeMillimetres(int paperSize);

class TDGPanel {
public:
  using TShapeEvent = std::function<void(TDGObject* shape)>;
  using TNotifyEvent = std::function<void(TDGPanel* panel)>;

  TColor BackgroundColor = RGBColor(169, 218, 254);
  int32_t PageWidth = 900;
  int32_t PageHeight = 1000;
  int32_t Zoom = 100;
  int32_t GridSize = 8;
  int32_t DiagramWidth = 0;
  int32_t DiagramHeight = 0;
  bool Landscape = false;
  uint8_t PaperSize = 0;
  int32_t CustomPaperWidth = 0;
  int32_t CustomPaperHeight = 0;
  // The scroll position in zoomed pixels; zoomed content pixel = client pixel + offset.
  int32_t PaintOffsetX = 0;
  int32_t PaintOffsetY = 0;
  bool SnapToGrid = true;
  bool ShowGrid = true;
  bool ShowPageLines = true;
  TColor GridColor = clBlack;
  int32_t DiagramID = 0;
  // The project's labels; not owned.
  TVELLabels* Labels = nullptr;
  uint8_t HighlightKind = static_cast<uint8_t>(TDGRelatedKind::ParentsAndChildren);
  // The scroll ranges and line increment last computed.
  int32_t HorizontalRange = 4000;
  int32_t VerticalRange = 4000;
  int32_t ScrollIncrement = 10;
  // Set by the window while it paints: nothing may re-enter the paint.
  bool Painting = false;

  // Interaction state; the window's mouse and key handling drives it.
  TPoint PressPoint;
  TPoint CurrentPoint;
  uint8_t PanMode = 0;  // 0 off, 1 armed, 2 panning
  bool InsertMode = false;
  bool ConnectMode = false;
  bool HighlightMode = false;
  TDGControl* ConnectSource = nullptr;
  TDGControl* ConnectTarget = nullptr;
  TRect RubberBandRect;
  TRect ConnectLineRect;

  TShapeEvent OnObjectChange;
  TShapeEvent OnObjectDelete;
  // The shape pressed; nullptr stands for the panel itself.
  TShapeEvent OnObjectClick;
  // The shape under the pointer, or nullptr.
  TShapeEvent OnObjectDblClick;
  TShapeEvent OnRightClick;
  TNotifyEvent OnInsert;
  // ConnectSource and ConnectTarget hold the two controls.
  TNotifyEvent OnConnect;
  // State 0 start, 1 moved, 2 end.
  std::function<void(TDGPanel* panel, int state)> OnPan;
  // Before selected controls move: once per series of arrow keys, and at the
  // end of a mouse drag that moved; the owner records its undo step here.
  std::function<void(TDGSelection* selection)> OnBeforeMove;
  TShapeEvent OnSegmentDragged;
  // After every change of the scroll position.
  TNotifyEvent OnScroll;
  // Before a connector's route changes by hand (a segment grabbed, a
  // straightening), so that the owner can record it first.
  TShapeEvent OnBeforeSegmentDrag;
  std::function<void(TDGSelection* selection)> OnSelectionChange;
  TNotifyEvent OnConnectModeChange;
  TNotifyEvent OnAfterPaint;

  TDGPanel();
  virtual ~TDGPanel();
  TDGPanel(const TDGPanel&) = delete;
  TDGPanel& operator=(const TDGPanel&) = delete;

  // What the diagram that is this panel tells its shapes. A bare panel tells
  // nothing: shapes keep the fonts they have, a stamp's diagram row has no
  // value and no attribute is hidden diagram-wide.
  virtual const TVELSettingsList* GetDisplayPreferences() const { return nullptr; }
  virtual std::string GetDiagramName() const { return {}; }
  virtual bool IsAttributeHidden(const TVELAttribute& attribute) const { return false; }

  // The orderly end: empties the selection and deletes every control, then
  // every connector, last first, each with its events, so that model objects
  // lose their shapes. The destructor frees shapes without touching model
  // objects (the model may be gone already).
  virtual void Release();

  // The window showing the panel, or none; not owned.
  TDGView* View() const { return view_; }
  void SetView(TDGView* view);
  TDGSelection& Selection() const { return *selection_; }

  // Creates a shape of the class, hooks its events to the panel's relays and
  // adds it to Controls or Connectors (creation order = painting order).
  template <class T, class... Args>
  T* CreateObject(Args&&... args) {
    auto shape = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* result = shape.get();
    HookObjectEvents(*result);
    Adopt(std::move(shape));
    return result;
  }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  int ConnectorCount() const { return static_cast<int>(connectors_.size()); }
  TDGControl* GetControl(int index) const { return controls_.at(static_cast<std::size_t>(index)).get(); }
  TDGConnector* GetConnector(int index) const { return connectors_.at(static_cast<std::size_t>(index)).get(); }
  // Copies: safe to walk while shapes are deleted.
  std::vector<TDGControl*> Controls() const;
  std::vector<TDGConnector*> Connectors() const;
  void GetPanelControls(std::vector<TDGControl*>& list) const;
  // Stacking order: to the end of the control list (painted last) or its start.
  void MoveControlToEnd(TDGControl* control, bool toEnd);
  // To a place in the stacking order (an undone delete puts it back there);
  // an index past the end means the end.
  void MoveControlTo(TDGControl* control, int index);
  int IndexOfControl(const TDGControl* control) const;

  // Coordinates.
  int32_t ToPixels(int32_t units) const { return MulDiv(units, Zoom, 100); }
  int32_t ToUnits(int32_t pixels) const { return MulDiv(pixels, 100, Zoom); }

  // View, zoom and scrolling.
  void SetZoom(int32_t percent);
  void UpdateScrollRanges();
  void UpdateScrollOffsets();
  void SetDiagramWidth(int32_t units);
  void SetDiagramHeight(int32_t units);
  void SetBackgroundColor(TColor color);
  void CenterOn(int32_t x, int32_t y);
  void ScrollToShape(const TDGObject* shape);
  bool IsInView(const TDGObject* shape) const;
  void SelectAndShow(TDGObject* shape);
  // The middle of the view as a press point: zoomed content pixels, which
  // MulDiv(.., 100, Zoom) turns into units at any zoom.
  TPoint GetViewCenter() const;
  // The view's scroll position changed: the paint offsets follow, OnScroll fires.
  void Scrolled();
  void InvalidateClientRect(const TRect& rect);
  void Repaint();
  void SetCursor(TDGCursor cursor);

  // Grid, snapping and pages.
  void SetGridSize(int32_t units);
  void SetShowGrid(bool value);
  void SetShowPageLines(bool value);
  void SetSnapToGrid(bool value) { SnapToGrid = value; }
  void SetPageWidth(int32_t value);
  void SetPageHeight(int32_t value);
  void SetLandscape(bool value);
  void SetPaperSize(uint8_t value);
  // Units, changed in place.
  void SnapPoint(int32_t& x, int32_t& y) const;
  // Zoomed content pixels, changed in place.
  void SnapRect(TRect& rect) const;
  // One page in units (landscape swaps); 0 x 0 for a custom paper of 0 mm.
  TSize GetPageSizeUnits() const;
  // The "column,row" cells of pages that the shapes touch, sorted as text, once each.
  void GetPrintPages(std::vector<std::string>& pages, int32_t cellWidth, bool selectedOnly, int32_t cellHeight) const;

  // Shapes.
  TDGObject* FindObjectByID(int32_t id) const;
  bool ContainsObjectID(int32_t id) const { return FindObjectByID(id) != nullptr; }
  void GetModelObjects(TVELObjectRefs& list) const;
  void GetConnectorsOf(const TDGControl* control, std::vector<TDGConnector*>& list) const;
  void GetSelectedObjects(std::vector<TDGObject*>& list) const;
  void GetSelectedModelObjects(TVELObjectRefs& list, bool withoutConnections) const;
  void Select(TDGObject* shape);
  void SelectObjectByID(int32_t id);
  // Zoomed content pixels.
  void SelectInRect(const TRect& rect);
  void SelectAllControls();
  void ClearDimmed();
  void DimAllExcept(const std::vector<TDGControl*>& keep);
  void FindRelated(TDGRelatedKind kind, std::string_view includeMasks, std::string_view excludeMasks,
                   std::vector<TDGControl*>& result, const TVELObjectRefs* modelObjects) const;
  void SelectRelated(TDGRelatedKind kind, std::string_view includeMasks, std::string_view excludeMasks,
                     bool clearFirst, const TVELObjectRefs* modelObjects);
  void HighlightRelated(TDGRelatedKind kind, std::string_view includeMasks, std::string_view excludeMasks,
                        bool selectThem, bool withoutSelection, const TVELObjectRefs* modelObjects);
  // Zoomed content pixels.
  TDGObject* ObjectAt(int32_t x, int32_t y) const;
  TDGConnector* ConnectorAt(int32_t x, int32_t y) const;
  TDGControl* ConnectableControlAt(int32_t x, int32_t y) const;

  // Extents in units; selectedOnly keeps selected controls and connectors
  // whose from control is selected.
  int32_t GetMinLeft(bool selectedOnly) const;
  int32_t GetMinTop(bool selectedOnly) const;
  int32_t GetMaxRight(bool selectedOnly, bool shadowMargin) const;
  int32_t GetMaxBottom(bool selectedOnly, bool shadowMargin) const;
  int32_t GetUsedWidth(bool selectedOnly, bool shadowMargin) const;
  int32_t GetUsedHeight(bool selectedOnly, bool shadowMargin) const;

  // The one slot for a canvas's tools: a save inside a save overwrites it.
  void SaveCanvasTools(const TCanvas& canvas);
  void RestoreCanvasTools(TCanvas& canvas) const;
  // The canvas text is measured on, made by CreateScratchCanvas when first needed.
  TCanvas& MeasureCanvas() const;

  // Painting. The rectangle is the area to paint in client pixels; (x, y) is
  // where the canvas's origin lies in client pixels.
  void PaintBackground(TCanvas& canvas, const TRect& rect);
  void PaintContent(TCanvas& canvas, const TRect& rect, int32_t x, int32_t y);
  void PaintObjects(TCanvas& canvas, const TRect& clip, int32_t scale, bool includeBackground, bool selectedOnly,
                    bool shadows, bool clipTest, int32_t dx, int32_t dy);
  void PaintGrid(TCanvas& canvas, const TRect& clip, int32_t scale, int32_t dx, int32_t dy);
  void PaintPageLines(TCanvas& canvas, const TRect& clip, int32_t scale, int32_t dx, int32_t dy);

  // Moves: see TDGMoveScope. True when the control has not moved yet in the
  // running move (and marks it moved), always true outside a move.
  bool ClaimMove(TDGControl& control);
  bool HasMoved(const TDGControl& control) const;

  // Modes of the interaction.
  void SetConnectMode(bool value);
  void SetInsertMode(bool value) { InsertMode = value; }
  void EnterPanMode() { PanMode = 1; }
  void ExitPanMode() { PanMode = 0; }
  void SetRubberBand(const TRect& rect);
  void SetConnectLine(const TRect& rect);

  // The mouse and the keys, as the window delivers them; points are client
  // pixels. Every key is answered as handled. A key release that the system
  // repeats with a held key (autoRepeat) is no release: a held arrow stays
  // one move series.
  void MouseDown(TDGMouseButton button, TDGShiftState shift, int32_t x, int32_t y);
  void MouseMove(TDGShiftState shift, int32_t x, int32_t y);
  void MouseUp(TDGMouseButton button, TDGShiftState shift, int32_t x, int32_t y);
  // A double click of the left button; the press that follows it is its second press.
  void DblClick();
  void KeyDown(TDGKey key, TDGShiftState shift, bool autoRepeat);
  void KeyUp(TDGKey key, TDGShiftState shift, bool autoRepeat);
  // Zoomed content pixels.
  void UpdateHoverCursor(TPoint p);
  bool Dragging() const { return dragControl_ != nullptr; }
  bool RubberBandActive() const { return rubberBandActive_; }

private:
  friend class TDGObject;
  void HookObjectEvents(TDGObject& shape);
  void Adopt(std::unique_ptr<TDGControl> control);
  void Adopt(std::unique_ptr<TDGConnector> connector);
  // Takes the shape out of its list; the caller frees it.
  std::unique_ptr<TDGObject> Extract(TDGObject* shape);
  // Clears the ends of the connectors that end at the box.
  void DetachConnectorsFrom(const TDGControl* control);
  void DrawRubberBand(TCanvas& canvas, int32_t dx, int32_t dy);
  void DrawConnectLine(TCanvas& canvas, int32_t dx, int32_t dy);
  void InvalidateFeedbackRect(const TRect& rect);
  int32_t Extent(bool selectedOnly, bool largest, int32_t (*ofControl)(const TDGControl&),
                 int32_t (*ofPoint)(const TDGPoint&), bool* controlWon) const;

  std::vector<std::unique_ptr<TDGControl>> controls_;
  std::vector<std::unique_ptr<TDGConnector>> connectors_;
  // The connectors ending at each box, in the panel's order, made on the
  // first question and kept through every connector that comes or goes and
  // every end written (see TDGConnectorEnd), so that a box asks for its own
  // connectors without a search of all of them.
  struct TConnectorEnds;
  mutable std::unique_ptr<TConnectorEnds> ends_;
  int64_t nextConnectorOrder_ = 0;
  TConnectorEnds& Ends() const;
  friend class TDGConnectorEnd;
  void ConnectorEndMoved(TDGConnector& connector, TDGControl* from, TDGControl* to);
  std::unique_ptr<TDGSelection> selection_;
  TDGView* view_ = nullptr;
  mutable std::unique_ptr<TCanvas> measureCanvas_;
  friend class TDGMoveScope;
  uint32_t moveSerial_ = 0;
  int moveDepth_ = 0;
  TPen sparePen_;
  TBrush spareBrush_;
  TFont spareFont_;

  // Interaction: forgets a shape that leaves the panel.
  void ForgetInteractionShape(const TDGObject* shape);
  bool panByCtrl_ = false;
  // Scroll position plus client point at the last pan step.
  TPoint panAnchor_;
  TDGControl* dragControl_ = nullptr;
  TDGConnector* segmentConnector_ = nullptr;
  bool rubberBandActive_ = false;
  bool resizing_ = false;
  bool dblClickPending_ = false;
  bool keyMoveSeries_ = false;
  // A press in connect mode landed on a control that cannot be connected:
  // its release ends connect mode all the same.
  bool connectPressMissed_ = false;
  // A plain click in connect mode chose the parent; the next click on a
  // control chooses the child.
  bool connectAwaitingChild_ = false;
};

// One move of shapes: a selection move, a group box carrying its contents, a
// layout group's move. Nested group boxes and selected boxes would otherwise
// carry a control twice (once per box that holds it). Scopes nest; the
// outermost one is the move.
class TDGMoveScope {
public:
  explicit TDGMoveScope(TDGPanel& panel);
  ~TDGMoveScope();
  TDGMoveScope(const TDGMoveScope&) = delete;
  TDGMoveScope& operator=(const TDGMoveScope&) = delete;

private:
  TDGPanel& panel_;
};
