#pragma once
// The linear layout: the group's controls on a coarse grid of columns and
// rows, each control's neighbours directly below it or in the next column,
// wrapping back to the first column further down when the diagram's width is
// used up. It is also the fallback of every other method.
#include <cstdint>
#include <functional>
#include <vector>

#include "layout/zAutoLayout.h"

// A whole number drawn uniformly from 0 to bound - 1 (bound >= 1).
using TLayoutRandom = std::function<int32_t(int32_t bound)>;
// The program's generator: seeded once from the clock when first used.
int32_t DrawLayoutRandom(int32_t bound);
// Fixes the program's generator (tests lay out the same way every run).
void SeedLayoutRandom(uint32_t seed);

class TVELLinearLayout : public TVELAutoLayout {
public:
  static constexpr int32_t kRowHeight = 200;

  // Width of a grid column in units.
  int32_t ColumnStep = 0;
  // Draws the shuffle's positions; the program's generator unless replaced.
  TLayoutRandom Random = DrawLayoutRandom;

  explicit TVELLinearLayout(TDGPanel* panel) : TVELAutoLayout(panel) {}

  void DoLayout() override { LayoutControls(); }

  void LayoutControls();
  void ShuffleControls();
  void PlaceComponent(TDGControl& control);
  void PlaceNeighbours(TDGControl& control);
  void PlaceControl(int32_t column, int32_t row, const TDGControl* reference, TDGControl& control);
  void OccupyCells(int32_t column, int32_t row, const TDGControl& control);
  void SortConnectorsByDegree(std::vector<TDGConnector*>& list) const;
  int32_t GetBaseTop() const;
  static int32_t RowSpan(const TDGControl& control) { return control.Height / kRowHeight + 1; }

  // The group position of the control in the cell, -1 when free.
  int32_t Cell(int32_t column, int32_t row) const;
  bool CellFree(int32_t column, int32_t row) const { return Cell(column, row) < 0; }

private:
  // Cells by column, then row; grown as placements reach them, so that a
  // large group can go down as far as it needs.
  std::vector<std::vector<int32_t>> grid_;
};
