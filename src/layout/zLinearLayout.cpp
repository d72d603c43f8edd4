/*
 * Places the group's controls on a grid by walking the connectors outward from each control not
 * yet placed, then turns columns and rows into coordinates. LayoutControls clears the marks,
 * shuffles the group, sets the column width and starts one walk per component; PlaceNeighbours
 * does the walking and PlaceControl picks the cells. The LayoutMark of controls and connectors
 * says what is done, and grid_ says which cells are taken. Coordinates are written at the end, so
 * the walk itself moves nothing on the diagram.
 */
#include "layout/zLinearLayout.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_map>

#include "diagram/dgcontrols.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// One generator shared by all layouts of the program; seeding replaces its state, not the object.
std::mt19937& LayoutGenerator() {
  static std::mt19937 generator(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return generator;
}

bool IsBoxOfModel(const TDGControl* control) {
  return dynamic_cast<const TDGEntityControl*>(control) != nullptr ||
         dynamic_cast<const TDGSubCategoryControl*>(control) != nullptr;
}

// The far end of the connector seen from the control.
TDGControl* OtherEnd(const TDGConnector& connector, const TDGControl& control) {
  // A connector from a control to itself gives that control back. The result is null when the far
  // end is not attached.
  return connector.FromControl == &control ? connector.ToControl : connector.FromControl;
}

}  // namespace

int32_t DrawLayoutRandom(int32_t bound) {
  // The distribution needs a range that is not empty; shuffling a single control asks for a bound
  // of 0.
  if (bound <= 1) return 0;
  return std::uniform_int_distribution<int32_t>(0, bound - 1)(LayoutGenerator());
}

void SeedLayoutRandom(uint32_t seed) { LayoutGenerator().seed(seed); }

int32_t TVELLinearLayout::Cell(int32_t column, int32_t row) const {
  // Cells the grid has not grown to read as free, which lets PlaceControl look beyond its present
  // size.
  if (column < 0 || row < 0 || static_cast<std::size_t>(column) >= grid_.size()) return -1;
  const auto& cells = grid_[static_cast<std::size_t>(column)];
  return static_cast<std::size_t>(row) < cells.size() ? cells[static_cast<std::size_t>(row)] : -1;
}

void TVELLinearLayout::OccupyCells(int32_t column, int32_t row, const TDGControl& control) {
  const auto& items = Controls.Items;
  const auto found = std::find(items.begin(), items.end(), &control);
  // A control outside the group leaves its cells free.
  const int32_t position = found == items.end() ? -1 : static_cast<int32_t>(found - items.begin());
  if (column < 0 || row < 0) return;
  if (grid_.size() <= static_cast<std::size_t>(column)) grid_.resize(static_cast<std::size_t>(column) + 1);
  auto& cells = grid_[static_cast<std::size_t>(column)];
  // A control 450 high spans 450 / 200 + 1 = 3 rows, so from row 1 it takes rows 1 to 3.
  const std::size_t end = static_cast<std::size_t>(row) + static_cast<std::size_t>(RowSpan(control));
  if (cells.size() < end) cells.resize(end, -1);
  for (std::size_t r = static_cast<std::size_t>(row); r < end; ++r) cells[r] = position;
}

void TVELLinearLayout::LayoutControls() {
  // Has to come first: placing and walking skip whatever carries a mark, so marks left by an
  // earlier layout would keep controls where they were.
  for (TDGControl* control : GroupControls()) control->LayoutMark = 0;
  for (TDGConnector* connector : Panel->Connectors()) connector->LayoutMark = 0;
  ShuffleControls();
  // Set before the placing, since PlaceControl uses it to see where the diagram's width ends.
  ColumnStep = GetMaxWidth() + 40;
  const std::vector<TDGControl*> controls = GroupControls();
  for (TDGControl* control : controls) PlaceComponent(*control);
  const int32_t base = GetBaseTop();
  for (TDGControl* control : controls) {
    control->Invalidate();
    // With a step of 240, column 2 starts at 2 * 240 + 20 = 500. Controls outside the group may
    // have been given cells in the walk, but they are not moved.
    control->Left = control->LayoutColumn * ColumnStep + 20;
    control->Top = base + control->LayoutRow * kRowHeight;
    control->Invalidate();
  }
}

void TVELLinearLayout::ShuffleControls() {
  auto& items = Controls.Items;
  const int32_t count = static_cast<int32_t>(items.size());
  // The last position is never drawn, so the last control keeps its place.
  for (int32_t n = 0; n < count; ++n) {
    const int32_t a = Random(count - 1);
    const int32_t b = Random(count - 1);
    if (a != b) std::swap(items[static_cast<std::size_t>(a)], items[static_cast<std::size_t>(b)]);
  }
}

void TVELLinearLayout::PlaceComponent(TDGControl& control) {
  // Already reached from an earlier control, so its whole component has been walked.
  if (control.LayoutMark != 0) return;
  PlaceControl(0, 0, nullptr, control);
  control.LayoutMark = 1;
  PlaceNeighbours(control);
}

// Gives the direct neighbours of a control their cells before going deeper from any of them, so
// that they end up close to it.
void TVELLinearLayout::PlaceNeighbours(TDGControl& start) {
  // Depth first through the connectors, as deep as a connected path goes
  // (ends outside the group included); an explicit stack keeps a long chain
  // off the call stack.
  struct TFrame {
    TDGControl* Control;
    std::vector<TDGConnector*> Connectors;
    std::size_t Next = 0;
  };
  std::vector<TFrame> stack;
  auto enter = [&](TDGControl& control) {
    TFrame frame{&control, {}};
    Panel->GetConnectorsOf(&control, frame.Connectors);
    SortConnectorsByDegree(frame.Connectors);
    for (TDGConnector* connector : frame.Connectors)
      if (TDGControl* other = OtherEnd(*connector, control))
        PlaceControl(control.LayoutColumn, control.LayoutRow, &control, *other);
    stack.push_back(std::move(frame));
  };
  enter(start);
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    TDGConnector* next = nullptr;
    while (frame.Next < frame.Connectors.size() && next == nullptr) {
      TDGConnector* connector = frame.Connectors[frame.Next++];
      // Marked connectors were followed already, perhaps from their other end; skipping them is
      // what ends the walk on a cycle.
      if (connector->LayoutMark == 0) next = connector;
    }
    if (next == nullptr) {
      stack.pop_back();
      continue;
    }
    next->LayoutMark = 1;
    TDGControl* other = OtherEnd(*next, *frame.Control);
    // Entering pushes a frame and may move the stack's storage, so the frame reference must not be
    // used after this call.
    if (other != nullptr) enter(*other);
  }
}

// Tries the cell below the reference, then the next column beside it, then scans to the right and
// further down. For a reference of span 1 at column 0, row 1 the order is (0,2), (1,1), (1,2),
// (2,2) and so on. Without a reference the span counts as 1, so the first component starts at row
// 1.
void TVELLinearLayout::PlaceControl(int32_t column, int32_t row, const TDGControl* reference, TDGControl& control) {
  if (control.LayoutMark != 0) return;
  const int32_t span = reference != nullptr ? RowSpan(*reference) : 1;
  int32_t c = column;
  int32_t r = row + span;
  if (!CellFree(c, r)) {
    bool found = false;
    for (int32_t candidate = row; candidate <= row + span && !found; ++candidate)
      if (CellFree(column + 1, candidate)) {
        c = column + 1;
        r = candidate;
        found = true;
      }
    if (!found) {
      int32_t baseRow = row;
      do {
        ++c;
        // Tests the column's left edge: with a step of 300 and a diagram width of 1000, column 3
        // (920) still fits and column 4 (1220) wraps. The product is made in 64 bits against
        // overflow.
        if (static_cast<int64_t>(c) * ColumnStep + 20 > Panel->DiagramWidth || c > 30) {
          c = 0;
          baseRow += span;
        }
        r = baseRow + span;
      } while (!CellFree(c, r));
    }
  }
  OccupyCells(c, r, control);
  control.LayoutColumn = c;
  control.LayoutRow = r;
  control.LayoutRowSpan = RowSpan(control);
  control.LayoutMark = 1;
}

void TVELLinearLayout::SortConnectorsByDegree(std::vector<TDGConnector*>& list) const {
  std::unordered_map<const TDGControl*, int32_t> degree;
  // Counts a control's connectors once and remembers the number, as the same control usually ends
  // several connectors of the list. A missing end counts 0.
  auto degreeOf = [&](const TDGControl* control) {
    auto [it, added] = degree.try_emplace(control, 0);
    if (added && control != nullptr) {
      std::vector<TDGConnector*> attached;
      Panel->GetConnectorsOf(control, attached);
      it->second = static_cast<int32_t>(attached.size());
    }
    return it->second;
  };
  // Connectors between lightly connected controls come first; among equal
  // sums the identifiers are ordered as text ("12" before "5"). A connector
  // whose key repeats another's keeps its place after it rather than being
  // dropped, so that no neighbour is lost.
  std::vector<std::pair<std::string, TDGConnector*>> keyed;
  // Ends with 1 and 3 connectors and identifier 12 give the key "04=12"; the padding puts a sum of
  // 4 before one of 10 in the text comparison.
  keyed.reserve(list.size());
  for (TDGConnector* connector : list)
    keyed.emplace_back(PadLeft(IntToStr(degreeOf(connector->FromControl) + degreeOf(connector->ToControl)), '0', 2) +
                           "=" + IntToStr(connector->GetModelID()),
                       connector);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  for (std::size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
}

int32_t TVELLinearLayout::GetBaseTop() const {
  // The group starts below the lowest entity or sub-category box outside it, or at 20 when there
  // is none, so it does not cover them.
  int32_t base = 20;
  for (TDGControl* control : Panel->Controls())
    if (IsBoxOfModel(control) && !InGroup(control)) base = std::max(base, control->GetBottom());
  return base;
}
