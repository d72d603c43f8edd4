// The panel: owning the shapes, zoom and scrolling against its view, grid,
// pages, finding and selecting shapes, highlighting, extents and painting.
#include <algorithm>
#include <unordered_map>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "model/zConnection.h"
#include "model/zERDUtils.h"
#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zScopeExit.h"

namespace {

// Units per millimetre times 10000.
constexpr int64_t kUnitsPerMillimetre10k = 42857;
constexpr int32_t kMinZoom = 10;
constexpr int32_t kMaxZoom = 200;

// Width and height in millimetres of paper sizes 0..12.
constexpr TSize kPaperSizes[] = {
    {212, 279}, {212, 356}, {184, 267}, {297, 420}, {210, 297}, {148, 210}, {127, 212},
    {254, 355}, {279, 431}, {212, 279}, {420, 594}, {594, 841}, {841, 1189},
};

int32_t MillimetresToUnits(int32_t millimetres) {
  return static_cast<int32_t>(HalfToEven(millimetres * kUnitsPerMillimetre10k, 10000));
}

TVELRelatedSelection ToModelMode(TDGRelatedKind kind) {
  switch (kind) {
    case TDGRelatedKind::Parents: return TVELRelatedSelection::Parents;
    case TDGRelatedKind::Children: return TVELRelatedSelection::Children;
    case TDGRelatedKind::AllConnected: return TVELRelatedSelection::Transitive;
    case TDGRelatedKind::NameFilter: return TVELRelatedSelection::ByFilter;
    case TDGRelatedKind::SameSchema: return TVELRelatedSelection::SameSchema;
    default: return TVELRelatedSelection::ParentsAndChildren;
  }
}

template <class T>
bool Holds(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TSize PaperSizeMillimetres(int paperSize) {
  if (paperSize < 0 || paperSize >= static_cast<int>(std::size(kPaperSizes))) return {};
  return kPaperSizes[paperSize];
}

// ---------------------------------------------------------------- life

struct TDGPanel::TConnectorEnds {
  std::unordered_map<const TDGControl*, std::vector<TDGConnector*>> ByControl;

  void Add(const TDGControl* control, TDGConnector* connector) {
    if (control == nullptr) return;
    std::vector<TDGConnector*>& list = ByControl[control];
    auto at = std::lower_bound(list.begin(), list.end(), connector, [](const TDGConnector* a, const TDGConnector* b) {
      return a->panelOrder_ < b->panelOrder_;
    });
    if (at == list.end() || *at != connector) list.insert(at, connector);
  }
  void Remove(const TDGControl* control, const TDGConnector* connector) {
    if (control == nullptr) return;
    auto found = ByControl.find(control);
    if (found == ByControl.end()) return;
    std::vector<TDGConnector*>& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), connector), list.end());
    if (list.empty()) ByControl.erase(found);
  }
};

TDGConnectorEnd& TDGConnectorEnd::operator=(TDGControl* control) {
  if (control == control_) return *this;
  TDGControl* from = control_;
  control_ = control;
  if (connector_->Panel != nullptr) connector_->Panel->ConnectorEndMoved(*connector_, from, control);
  return *this;
}

TDGPanel::TConnectorEnds& TDGPanel::Ends() const {
  if (ends_ == nullptr) {
    ends_ = std::make_unique<TConnectorEnds>();
    for (const auto& connector : connectors_) {
      ends_->Add(connector->FromControl, connector.get());
      ends_->Add(connector->ToControl, connector.get());
    }
  }
  return *ends_;
}

void TDGPanel::ConnectorEndMoved(TDGConnector& connector, TDGControl* from, TDGControl* to) {
  if (ends_ == nullptr || connector.panelOrder_ < 0) return;
  // A box the other end still names keeps the connector.
  if (from != connector.FromControl && from != connector.ToControl) ends_->Remove(from, &connector);
  ends_->Add(to, &connector);
}

TDGPanel::TDGPanel() : selection_(std::make_unique<TDGSelection>(this)) {
  selection_->OnChange = [this](TDGSelection* selection) {
    if (OnSelectionChange) OnSelectionChange(selection);
  };
}

TDGPanel::~TDGPanel() {
  // Without events: the owner is going, and the model may be gone already;
  // so may the window, which is told first so that it lets go of the panel.
  if (view_ != nullptr) view_->PanelDestroyed();
  view_ = nullptr;
  selection_->Clear();
  ends_.reset();
  controls_.clear();
  connectors_.clear();
}

void TDGPanel::Release() {
  selection_->Clear();
  // Each box deleted detaches its connectors through the list of each box's
  // connectors, not a search of them all.
  for (TDGControl* control : [&] { auto c = Controls(); std::reverse(c.begin(), c.end()); return c; }())
    control->Delete();
  for (TDGConnector* connector : [&] { auto c = Connectors(); std::reverse(c.begin(), c.end()); return c; }())
    connector->Delete();
}

void TDGPanel::DetachConnectorsFrom(const TDGControl* control) {
  auto detach = [control](TDGConnector& connector) {
    if (connector.FromControl == control) connector.FromControl = nullptr;
    if (connector.ToControl == control) connector.ToControl = nullptr;
  };
  const auto found = Ends().ByControl.find(control);
  if (found == ends_->ByControl.end()) return;
  // Detaching takes each connector off the list being walked.
  const std::vector<TDGConnector*> attached = found->second;
  for (TDGConnector* connector : attached) detach(*connector);
}

void TDGPanel::SetView(TDGView* view) {
  view_ = view;
  UpdateScrollRanges();
}

void TDGPanel::HookObjectEvents(TDGObject& shape) {
  shape.OnChange = [this](TDGObject* sender) {
    if (OnObjectChange) OnObjectChange(sender);
  };
  shape.OnDelete = [this](TDGObject* sender) {
    if (OnObjectDelete) OnObjectDelete(sender);
  };
}

void TDGPanel::Adopt(std::unique_ptr<TDGControl> control) { controls_.push_back(std::move(control)); }

void TDGPanel::Adopt(std::unique_ptr<TDGConnector> connector) {
  TDGConnector* adopted = connector.get();
  adopted->panelOrder_ = nextConnectorOrder_++;
  connectors_.push_back(std::move(connector));
  if (ends_ != nullptr) {
    ends_->Add(adopted->FromControl, adopted);
    ends_->Add(adopted->ToControl, adopted);
  }
}

void TDGPanel::MoveControlToEnd(TDGControl* control, bool toEnd) {
  const auto it = std::find_if(controls_.begin(), controls_.end(), [&](const auto& c) { return c.get() == control; });
  if (it == controls_.end()) return;
  std::unique_ptr<TDGControl> owned = std::move(*it);
  controls_.erase(it);
  if (toEnd) controls_.push_back(std::move(owned));
  else controls_.insert(controls_.begin(), std::move(owned));
}

int TDGPanel::IndexOfControl(const TDGControl* control) const {
  const auto it = std::find_if(controls_.begin(), controls_.end(), [&](const auto& c) { return c.get() == control; });
  return it == controls_.end() ? -1 : static_cast<int>(it - controls_.begin());
}

void TDGPanel::MoveControlTo(TDGControl* control, int index) {
  const int from = IndexOfControl(control);
  if (from < 0 || index < 0) return;
  std::unique_ptr<TDGControl> owned = std::move(controls_[static_cast<std::size_t>(from)]);
  controls_.erase(controls_.begin() + from);
  const auto at = std::min(static_cast<std::size_t>(index), controls_.size());
  controls_.insert(controls_.begin() + static_cast<std::ptrdiff_t>(at), std::move(owned));
}

namespace {

// From the back: Release deletes the last shape first, so each is found at once.
template <class T>
std::unique_ptr<TDGObject> ExtractFrom(std::vector<std::unique_ptr<T>>& list, const TDGObject* shape) {
  const auto found = std::find_if(list.rbegin(), list.rend(), [&](const auto& item) { return item.get() == shape; });
  if (found == list.rend()) return nullptr;
  std::unique_ptr<TDGObject> owned = std::move(*found);
  list.erase(std::next(found).base());
  return owned;
}

}  // namespace

std::unique_ptr<TDGObject> TDGPanel::Extract(TDGObject* shape) {
  ForgetInteractionShape(shape);
  if (std::unique_ptr<TDGObject> owned = ExtractFrom(controls_, shape)) return owned;
  std::unique_ptr<TDGObject> owned = ExtractFrom(connectors_, shape);
  if (auto* connector = dynamic_cast<TDGConnector*>(owned.get())) {
    if (ends_ != nullptr) {
      ends_->Remove(connector->FromControl, connector);
      ends_->Remove(connector->ToControl, connector);
    }
    connector->panelOrder_ = -1;
  }
  return owned;
}

std::vector<TDGControl*> TDGPanel::Controls() const {
  std::vector<TDGControl*> list;
  GetPanelControls(list);
  return list;
}

std::vector<TDGConnector*> TDGPanel::Connectors() const {
  std::vector<TDGConnector*> list;
  list.reserve(connectors_.size());
  for (const auto& connector : connectors_) list.push_back(connector.get());
  return list;
}

void TDGPanel::GetPanelControls(std::vector<TDGControl*>& list) const {
  for (const auto& control : controls_) list.push_back(control.get());
}

// ---------------------------------------------------------------- view

void TDGPanel::InvalidateClientRect(const TRect& rect) {
  if (view_ != nullptr) view_->InvalidateRect(rect);
}

void TDGPanel::Repaint() {
  if (view_ != nullptr) view_->InvalidateAll();
}

void TDGPanel::SetCursor(TDGCursor cursor) {
  if (view_ != nullptr) view_->SetCursor(cursor);
}

void TDGPanel::SetZoom(int32_t percent) {
  if (percent < kMinZoom || percent > kMaxZoom) return;
  if (percent != Zoom) {
    const std::vector<TDGObject*> selected = selection_->Items();
    selection_->Clear();
    Zoom = percent;
    for (TDGObject* shape : selected) selection_->Add(shape);
    Repaint();
  }
  UpdateScrollRanges();
}

void TDGPanel::UpdateScrollRanges() {
  if (Painting) return;
  HorizontalRange = ToPixels(DiagramWidth);
  VerticalRange = ToPixels(DiagramHeight);
  ScrollIncrement = std::max(1, Zoom * 10 / 100);
  if (view_ != nullptr) view_->RangesChanged(HorizontalRange, VerticalRange, ScrollIncrement);
  UpdateScrollOffsets();
}

void TDGPanel::UpdateScrollOffsets() {
  if (Painting || view_ == nullptr) return;
  const TPoint position = view_->GetScrollPosition();
  PaintOffsetX = position.X;
  PaintOffsetY = position.Y;
}

void TDGPanel::SetDiagramWidth(int32_t units) {
  if (Painting || units < GetMaxRight(false, true)) return;
  DiagramWidth = units;
  UpdateScrollRanges();
  Repaint();
}

void TDGPanel::SetDiagramHeight(int32_t units) {
  if (Painting || units < GetMaxBottom(false, true)) return;
  DiagramHeight = units;
  UpdateScrollRanges();
  Repaint();
}

void TDGPanel::SetBackgroundColor(TColor color) {
  if (BackgroundColor == color) return;
  BackgroundColor = color;
  Repaint();
}

void TDGPanel::CenterOn(int32_t x, int32_t y) {
  if (view_ == nullptr) return;
  const TSize client = view_->GetClientSize();
  view_->SetScrollPosition({ToPixels(x) - client.Width / 2, ToPixels(y) - client.Height / 2});
  UpdateScrollOffsets();
}

void TDGPanel::ScrollToShape(const TDGObject* shape) {
  if (auto* control = dynamic_cast<const TDGControl*>(shape)) CenterOn(control->Left, control->Top);
  else if (auto* connector = dynamic_cast<const TDGConnector*>(shape)) CenterOn(connector->GetMinX(), connector->GetMinY());
}

bool TDGPanel::IsInView(const TDGObject* shape) const {
  const TPoint position = view_ != nullptr ? view_->GetScrollPosition() : TPoint{};
  const TSize client = view_ != nullptr ? view_->GetClientSize() : TSize{};
  const int32_t left = ToUnits(position.X), top = ToUnits(position.Y);
  const int32_t width = ToUnits(client.Width), height = ToUnits(client.Height);
  if (auto* c = dynamic_cast<const TDGControl*>(shape))
    return left < c->Left && c->GetRight() < left + width && top < c->Top && c->GetBottom() < top + height;
  if (auto* c = dynamic_cast<const TDGConnector*>(shape)) {
    const int32_t x = c->GetMinX(), y = c->GetMinY();
    return left < x && x < left + width && top < y && y < top + height;
  }
  return false;
}

void TDGPanel::SelectAndShow(TDGObject* shape) {
  selection_->Clear();
  if (!IsInView(shape)) ScrollToShape(shape);
  selection_->Add(shape);
}

TPoint TDGPanel::GetViewCenter() const {
  // Callers keep it as the last press, which is in zoomed pixels, and convert
  // it to units: so the scroll position stays in pixels too.
  const TPoint position = view_ != nullptr ? view_->GetScrollPosition() : TPoint{};
  const TSize client = view_ != nullptr ? view_->GetClientSize() : TSize{};
  return {position.X + client.Width / 2, position.Y + client.Height / 2};
}

void TDGPanel::Scrolled() {
  UpdateScrollOffsets();
  if (OnScroll) OnScroll(this);
}

// ---------------------------------------------------------------- grid and pages

void TDGPanel::SetGridSize(int32_t units) {
  if (GridSize == units) return;
  GridSize = units;
  if (ShowGrid) Repaint();
}

void TDGPanel::SetShowGrid(bool value) {
  if (ShowGrid == value) return;
  ShowGrid = value;
  Repaint();
}

void TDGPanel::SetShowPageLines(bool value) {
  if (ShowPageLines == value) return;
  ShowPageLines = value;
  Repaint();
}

void TDGPanel::SetPageWidth(int32_t value) {
  if (PageWidth == value) return;
  PageWidth = value;
  if (ShowPageLines) Repaint();
}

void TDGPanel::SetPageHeight(int32_t value) {
  if (PageHeight == value) return;
  PageHeight = value;
  if (ShowPageLines) Repaint();
}

void TDGPanel::SetLandscape(bool value) {
  if (Landscape == value) return;
  Landscape = value;
  if (ShowPageLines) Repaint();
}

void TDGPanel::SetPaperSize(uint8_t value) {
  if (PaperSize == value) return;
  PaperSize = value;
  if (ShowPageLines) Repaint();
}

void TDGPanel::SnapPoint(int32_t& x, int32_t& y) const {
  // A grid of no size has nothing to snap to.
  if (!ShowGrid || !SnapToGrid || GridSize <= 0) return;
  x -= x % GridSize;
  y -= y % GridSize;
}

void TDGPanel::SnapRect(TRect& rect) const {
  if (!ShowGrid || !SnapToGrid) return;
  const int32_t g = ToPixels(GridSize);
  if (g <= 0) return;
  const int32_t dx = rect.Left % g, dy = rect.Top % g;
  rect = {rect.Left - dx, rect.Top - dy, rect.Right - dx, rect.Bottom - dy};
}

TSize TDGPanel::GetPageSizeUnits() const {
  TSize mm = PaperSize == 13 ? TSize{CustomPaperWidth, CustomPaperHeight} : PaperSizeMillimetres(PaperSize);
  if (mm.Width <= 0 || mm.Height <= 0) return {};
  TSize units{MillimetresToUnits(mm.Width), MillimetresToUnits(mm.Height)};
  if (Landscape) std::swap(units.Width, units.Height);
  return units;
}

void TDGPanel::GetPrintPages(std::vector<std::string>& pages, int32_t cellWidth, bool selectedOnly,
                             int32_t cellHeight) const {
  pages.clear();
  if (cellWidth <= 0 || cellHeight <= 0) return;
  for (const auto& control : controls_)
    if (!selectedOnly || selection_->Contains(control.get())) control->AddCornerCells(pages, cellWidth, cellHeight);
  auto cellsOf = [&](const TDGControl* control) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    const TPoint corners[] = {{control->Left, control->Top},
                              {control->GetRight(), control->Top},
                              {control->GetRight(), control->GetBottom()},
                              {control->Left, control->GetBottom()}};
    for (const TPoint& p : corners) cells.emplace_back(p.X / cellWidth, p.Y / cellHeight);
    return cells;
  };
  for (const auto& connector : connectors_) {
    const TDGControl* from = connector->FromControl;
    const TDGControl* to = connector->ToControl;
    if (from == nullptr || to == nullptr) continue;
    if (selectedOnly && !(selection_->Contains(from) && selection_->Contains(to))) continue;
    for (const auto& [c1, r1] : cellsOf(from))
      for (const auto& [c2, r2] : cellsOf(to))
        for (int32_t c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
          for (int32_t r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
            pages.push_back(std::to_string(c) + "," + std::to_string(r));
  }
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
}

// ---------------------------------------------------------------- shapes

TDGObject* TDGPanel::FindObjectByID(int32_t id) const {
  // Shapes without a model object (being built, or left over) are skipped.
  for (const auto& control : controls_)
    if (control->ModelObject != nullptr && control->ModelObject->ID == id) return control.get();
  for (const auto& connector : connectors_)
    if (connector->ModelObject != nullptr && connector->ModelObject->ID == id) return connector.get();
  return nullptr;
}

void TDGPanel::GetModelObjects(TVELObjectRefs& list) const {
  for (const auto& control : controls_)
    if (control->ModelObject != nullptr) list.Add(control->ModelObject);
  for (const auto& connector : connectors_)
    if (connector->ModelObject != nullptr) list.Add(connector->ModelObject);
}

void TDGPanel::GetConnectorsOf(const TDGControl* control, std::vector<TDGConnector*>& list) const {
  // Loose ends are no box's.
  if (control == nullptr) {
    for (const auto& connector : connectors_)
      if (connector->FromControl == nullptr || connector->ToControl == nullptr) list.push_back(connector.get());
    return;
  }
  const auto found = Ends().ByControl.find(control);
  if (found != ends_->ByControl.end()) list.insert(list.end(), found->second.begin(), found->second.end());
}

void TDGPanel::GetSelectedObjects(std::vector<TDGObject*>& list) const {
  for (TDGObject* shape : selection_->Items()) list.push_back(shape);
  for (const auto& connector : connectors_)
    if (connector->FromControl != nullptr && connector->ToControl != nullptr &&
        selection_->Contains(connector->FromControl) && selection_->Contains(connector->ToControl))
      list.push_back(connector.get());
}

void TDGPanel::GetSelectedModelObjects(TVELObjectRefs& list, bool withoutConnections) const {
  std::vector<TDGObject*> shapes;
  GetSelectedObjects(shapes);
  for (TDGObject* shape : shapes) {
    if (shape->ModelObject == nullptr) continue;
    if (withoutConnections && dynamic_cast<TVELConnection*>(shape->ModelObject) != nullptr) continue;
    list.Add(shape->ModelObject);
  }
}

void TDGPanel::Select(TDGObject* shape) { selection_->Add(shape); }

void TDGPanel::SelectObjectByID(int32_t id) {
  if (TDGObject* shape = FindObjectByID(id)) SelectAndShow(shape);
}

void TDGPanel::SelectInRect(const TRect& rect) {
  const TRect area = NormalizeRect(rect);
  for (const auto& control : controls_) {
    const TRect r = control->GetZoomedRect();
    if (area.Left <= r.Left && r.Right <= area.Right && area.Top <= r.Top && r.Bottom <= area.Bottom)
      selection_->Add(control.get());
  }
}

void TDGPanel::SelectAllControls() {
  for (const auto& control : controls_)
    if (!control->Dimmed) selection_->Add(control.get());
}

void TDGPanel::ClearDimmed() {
  for (const auto& control : controls_) control->SetDimmed(false);
  for (const auto& connector : connectors_) connector->SetDimmed(false);
}

void TDGPanel::DimAllExcept(const std::vector<TDGControl*>& keep) {
  for (const auto& control : controls_) control->SetDimmed(!Holds(keep, control.get()));
  for (const auto& connector : connectors_)
    connector->SetDimmed(!Holds<TDGControl>(keep, connector->FromControl) ||
                         !Holds<TDGControl>(keep, connector->ToControl));
}

void TDGPanel::FindRelated(TDGRelatedKind kind, std::string_view includeMasks, std::string_view excludeMasks,
                           std::vector<TDGControl*>& result, const TVELObjectRefs* modelObjects) const {
  auto addShapesOf = [&](const TVELNamedObjectsBase& objects) {
    for (TVELNamedObject* object : objects) {
      if (object == nullptr) continue;
      for (const auto& control : controls_)
        if (control->ModelObject == object && !Holds(result, control.get())) {
          result.push_back(control.get());
          break;
        }
    }
  };
  if (kind == TDGRelatedKind::SelectedControls) {
    for (TDGObject* shape : selection_->Items())
      if (auto* control = dynamic_cast<TDGControl*>(shape); control != nullptr && !Holds(result, control))
        result.push_back(control);
    return;
  }
  if (kind == TDGRelatedKind::ShapesOfObjects) {
    if (modelObjects != nullptr) addShapesOf(*modelObjects);
    return;
  }
  TVELObjectRefs candidates;
  GetModelObjects(candidates);
  TVELObjectRefs selected;
  GetSelectedModelObjects(selected, true);
  TVELObjectRefs related;
  SelectRelatedObjects(selected, candidates, ToModelMode(kind), related, includeMasks, excludeMasks);
  addShapesOf(related);
}

void TDGPanel::SelectRelated(TDGRelatedKind kind, std::string_view includeMasks, std::string_view excludeMasks,
                             bool clearFirst, const TVELObjectRefs* modelObjects) {
  if (kind != TDGRelatedKind::NameFilter && kind != TDGRelatedKind::ShapesOfObjects && selection_->Count() == 0)
    throw EVELError(
        "At least one object (entity, subcategory,...) must be selected to be able to select related controls.");
  std::vector<TDGControl*> related;
  FindRelated(kind, includeMasks, excludeMasks, related, modelObjects);
  if (clearFirst) selection_->Clear();
  for (TDGControl* control : related) selection_->Add(control);
}

void TDGPanel::HighlightRelated(TDGRelatedKind kind, std::string_view includeMasks, std::string_view excludeMasks,
                                bool selectThem, bool withoutSelection, const TVELObjectRefs* modelObjects) {
  if (kind != TDGRelatedKind::NameFilter && kind != TDGRelatedKind::ShapesOfObjects && selection_->Count() == 0) {
    throw EVELError(kind == TDGRelatedKind::SelectedControls
                        ? "At least one object (entity, subcategory,...) must be selected to be able to highlight "
                          "selected controls."
                        : "At least one object (entity, subcategory,...) must be selected to be able to highlight "
                          "related controls.");
  }
  std::vector<TDGControl*> related;
  FindRelated(kind, includeMasks, excludeMasks, related, modelObjects);
  if (!withoutSelection)
    for (TDGObject* shape : selection_->Items())
      if (auto* control = dynamic_cast<TDGControl*>(shape); control != nullptr && !Holds(related, control))
        related.push_back(control);
  selection_->Clear();
  DimAllExcept(related);
  if (selectThem)
    for (TDGControl* control : related) selection_->Add(control);
}

TDGObject* TDGPanel::ObjectAt(int32_t x, int32_t y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (!(*it)->Background && (*it)->ContainsPoint(x, y)) return it->get();
  if (TDGConnector* connector = ConnectorAt(x, y)) return connector;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->Background && (*it)->ContainsPoint(x, y)) return it->get();
  return nullptr;
}

TDGConnector* TDGPanel::ConnectorAt(int32_t x, int32_t y) const {
  for (auto it = connectors_.rbegin(); it != connectors_.rend(); ++it)
    if (!(*it)->Hidden && (*it)->ContainsPoint(x, y)) return it->get();
  return nullptr;
}

TDGControl* TDGPanel::ConnectableControlAt(int32_t x, int32_t y) const {
  auto* control = dynamic_cast<TDGControl*>(ObjectAt(x, y));
  return control != nullptr && control->Connectable ? control : nullptr;
}

// ---------------------------------------------------------------- extents

// The smallest (or largest) of a coordinate over the controls, then over the
// points of the connectors; with largest, a later equal value wins and
// reports whether a control's edge won. 0 when nothing counts.
int32_t TDGPanel::Extent(bool selectedOnly, bool largest, int32_t (*ofControl)(const TDGControl&),
                         int32_t (*ofPoint)(const TDGPoint&), bool* controlWon) const {
  bool found = false;
  int32_t result = 0;
  bool fromControl = false;
  auto offer = [&](int32_t value, bool isControl) {
    if (found && (largest ? value < result : value >= result)) return;
    result = value;
    fromControl = isControl;
    found = true;
  };
  for (const auto& control : controls_)
    if (!selectedOnly || selection_->Contains(control.get())) offer(ofControl(*control), true);
  for (const auto& connector : connectors_)
    if (!selectedOnly || selection_->Contains(connector->FromControl))
      for (const auto& point : connector->Points) offer(ofPoint(*point), false);
  if (controlWon != nullptr) *controlWon = found && fromControl;
  return result;
}

int32_t TDGPanel::GetMinLeft(bool selectedOnly) const {
  return Extent(selectedOnly, false, [](const TDGControl& c) { return c.Left; }, [](const TDGPoint& p) { return p.X; },
                nullptr);
}

int32_t TDGPanel::GetMinTop(bool selectedOnly) const {
  return Extent(selectedOnly, false, [](const TDGControl& c) { return c.Top; }, [](const TDGPoint& p) { return p.Y; },
                nullptr);
}

int32_t TDGPanel::GetMaxRight(bool selectedOnly, bool shadowMargin) const {
  bool controlWon = false;
  const int32_t result = Extent(
      selectedOnly, true, [](const TDGControl& c) { return c.GetRight(); }, [](const TDGPoint& p) { return p.X; },
      &controlWon);
  return controlWon && shadowMargin ? result + 4 : result;
}

int32_t TDGPanel::GetMaxBottom(bool selectedOnly, bool shadowMargin) const {
  bool controlWon = false;
  const int32_t result = Extent(
      selectedOnly, true, [](const TDGControl& c) { return c.GetBottom(); }, [](const TDGPoint& p) { return p.Y; },
      &controlWon);
  return controlWon && shadowMargin ? result + 4 : result;
}

int32_t TDGPanel::GetUsedWidth(bool selectedOnly, bool shadowMargin) const {
  return GetMaxRight(selectedOnly, shadowMargin) - GetMinLeft(selectedOnly);
}

int32_t TDGPanel::GetUsedHeight(bool selectedOnly, bool shadowMargin) const {
  return GetMaxBottom(selectedOnly, shadowMargin) - GetMinTop(selectedOnly);
}

// ---------------------------------------------------------------- canvas tools

void TDGPanel::SaveCanvasTools(const TCanvas& canvas) {
  sparePen_ = canvas.Pen;
  spareBrush_ = canvas.Brush;
  spareFont_ = canvas.Font;
}

void TDGPanel::RestoreCanvasTools(TCanvas& canvas) const {
  canvas.Pen = sparePen_;
  canvas.Brush = spareBrush_;
  canvas.Font = spareFont_;
}

TCanvas& TDGPanel::MeasureCanvas() const {
  if (!measureCanvas_) measureCanvas_ = CreateScratchCanvas();
  return *measureCanvas_;
}

// ---------------------------------------------------------------- painting

void TDGPanel::PaintBackground(TCanvas& canvas, const TRect& rect) {
  const TRect area = NormalizeRect(rect);
  canvas.BackgroundColor = BackgroundColor;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = BackgroundColor;
  canvas.FillRect({0, 0, area.Right - area.Left, area.Bottom - area.Top});
  PaintContent(canvas, area, area.Left, area.Top);
}

void TDGPanel::PaintContent(TCanvas& canvas, const TRect& rect, int32_t x, int32_t y) {
  const int32_t dx = x + PaintOffsetX;
  const int32_t dy = y + PaintOffsetY;
  PaintGrid(canvas, rect, Zoom, dx, dy);
  PaintPageLines(canvas, rect, Zoom, dx, dy);
  PaintObjects(canvas, rect, Zoom, true, false, true, true, dx, dy);
  selection_->PaintHandles(canvas, rect, dx, dy);
  DrawRubberBand(canvas, dx, dy);
  DrawConnectLine(canvas, dx, dy);
  if (OnAfterPaint) OnAfterPaint(this);
}

void TDGPanel::PaintObjects(TCanvas& canvas, const TRect& clip, int32_t scale, bool includeBackground,
                            bool selectedOnly, bool shadows, bool clipTest, int32_t dx, int32_t dy) {
  std::vector<TDGControl*> controls;
  std::vector<TDGConnector*> connectors;
  if (selectedOnly) {
    std::vector<TDGObject*> shapes;
    GetSelectedObjects(shapes);
    for (TDGObject* shape : shapes) {
      if (auto* control = dynamic_cast<TDGControl*>(shape)) controls.push_back(control);
      else if (auto* connector = dynamic_cast<TDGConnector*>(shape)) connectors.push_back(connector);
    }
    // Background controls of the set are painted whether or not included.
    includeBackground = true;
  } else {
    controls = Controls();
    connectors = Connectors();
  }
  if (includeBackground)
    for (TDGControl* control : controls)
      if (control->Background) control->PaintClipped(canvas, clip, scale, dx, dy, clipTest);
  if (shadows)
    for (TDGControl* control : controls) control->PaintShadow(canvas, scale, dx, dy);
  for (TDGConnector* connector : connectors) connector->PaintClipped(canvas, clip, scale, dx, dy, clipTest);
  for (TDGControl* control : controls)
    if (!control->Background) control->PaintClipped(canvas, clip, scale, dx, dy, clipTest);
}

void TDGPanel::PaintGrid(TCanvas& canvas, const TRect& clip, int32_t scale, int32_t dx, int32_t dy) {
  if (!ShowGrid) return;
  const int32_t g = MulDiv(GridSize, scale, 100);
  // A zoomed step of 0 has no dots to draw.
  if (g <= 0) return;
  const int64_t w = MulDiv(DiagramWidth, scale, 100);
  const int64_t h = MulDiv(DiagramHeight, scale, 100);
  TCanvasToolsGuard guard(canvas);
  canvas.Pen = TPen{psSolid, 1, pmCopy, GridColor};
  canvas.Brush = TBrush{bsSolid, GridColor};
  const int32_t firstColumn = (clip.Left + PaintOffsetX) / g, lastColumn = (clip.Right + PaintOffsetX) / g + 1;
  const int32_t firstRow = (clip.Top + PaintOffsetY) / g, lastRow = (clip.Bottom + PaintOffsetY) / g + 1;
  for (int32_t i = firstColumn; i <= lastColumn; ++i) {
    if (static_cast<int64_t>(g) * i > w) break;
    for (int32_t j = firstRow; j <= lastRow; ++j) {
      if (static_cast<int64_t>(g) * j > h) break;
      const int32_t px = g * i - dx, py = g * j - dy;
      canvas.Rectangle({px, py, px + 2, py + 2});
    }
  }
}

void TDGPanel::PaintPageLines(TCanvas& canvas, const TRect& clip, int32_t scale, int32_t dx, int32_t dy) {
  if (!ShowPageLines) return;
  const TSize page = GetPageSizeUnits();
  if (page.Width <= 0 || page.Height <= 0) return;
  TCanvasToolsGuard guard(canvas);
  canvas.Pen = TPen{psSolid, 1, pmCopy, GridColor};
  auto drawLine = [&](const TRect& unitsRect) {
    const TRect scaled = ScaleRect(unitsRect, scale);
    const TRect onClient{scaled.Left - PaintOffsetX, scaled.Top - PaintOffsetY, scaled.Right - PaintOffsetX,
                         scaled.Bottom - PaintOffsetY};
    if (!RectsOverlap(onClient, clip)) return;
    if (unitsRect.Right - unitsRect.Left == 1)
      canvas.DrawLine(scaled.Left - dx, scaled.Top - dy, scaled.Left - dx, scaled.Bottom - dy);
    else
      canvas.DrawLine(scaled.Left - dx, scaled.Top - dy, scaled.Right - dx, scaled.Top - dy);
  };
  for (int32_t i = 1; i <= DiagramWidth / page.Width; ++i) {
    const int32_t x = page.Width * i;
    drawLine({x, 0, x + 1, DiagramHeight});
  }
  for (int32_t j = 1; j <= DiagramHeight / page.Height; ++j) {
    const int32_t y = page.Height * j;
    drawLine({0, y, DiagramWidth, y + 1});
  }
}

void TDGPanel::DrawRubberBand(TCanvas& canvas, int32_t dx, int32_t dy) {
  const TRect& r = RubberBandRect;
  if (r.Right - r.Left <= 0 || r.Bottom - r.Top <= 0) return;
  canvas.DrawFocusRect({r.Left - dx, r.Top - dy, r.Right - dx, r.Bottom - dy});
}

void TDGPanel::DrawConnectLine(TCanvas& canvas, int32_t dx, int32_t dy) {
  if (!ConnectMode || ConnectSource == nullptr) return;
  SaveCanvasTools(canvas);
  canvas.Pen = TPen{psSolid, 1, pmCopy, clBlack};
  canvas.DrawLine(PressPoint.X - dx, PressPoint.Y - dy, CurrentPoint.X - dx, CurrentPoint.Y - dy);
  RestoreCanvasTools(canvas);
}

// ---------------------------------------------------------------- modes

void TDGPanel::SetConnectMode(bool value) {
  if (ConnectMode == value) return;
  ConnectMode = value;
  connectAwaitingChild_ = false;
  ConnectSource = nullptr;
  ConnectTarget = nullptr;
  SetConnectLine({});
  if (OnConnectModeChange) OnConnectModeChange(this);
}

void TDGPanel::InvalidateFeedbackRect(const TRect& rect) {
  InvalidateClientRect({rect.Left - 1 - PaintOffsetX, rect.Top - 1 - PaintOffsetY, rect.Right + 1 - PaintOffsetX,
                        rect.Bottom + 1 - PaintOffsetY});
}

void TDGPanel::SetRubberBand(const TRect& rect) {
  if (rect == RubberBandRect) return;
  InvalidateFeedbackRect(RubberBandRect);
  RubberBandRect = NormalizeRect(rect);
  InvalidateFeedbackRect(RubberBandRect);
}

void TDGPanel::SetConnectLine(const TRect& rect) {
  if (rect == ConnectLineRect) return;
  InvalidateFeedbackRect(ConnectLineRect);
  ConnectLineRect = NormalizeRect(rect);
  InvalidateFeedbackRect(ConnectLineRect);
}
