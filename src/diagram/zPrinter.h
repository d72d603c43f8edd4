#pragma once
// A diagram cut into printed pages: the plane is divided into pages of the
// paper's size at the chosen scale, and only the pages that shapes touch are
// printed; "print to fit" puts everything on one page instead. Each page is
// drawn on a canvas with its top-left corner at the origin, in diagram units
// at 100 %; the printer stretches it over its printable area.
#include <cstdint>
#include <string>
#include <vector>

#include "utils/zImageFiles.h"

class TDGPanel;
class TCanvas;

class TVELPrinter {
public:
  static constexpr int32_t kMinScale = 5;
  static constexpr int32_t kMaxScale = 400;

  // Not owned.
  TDGPanel* Panel;
  // The page last rendered for the preview.
  TMetafile Metafile;
  // "column,row" of every page to print, sorted as text ("10,0" before "2,0").
  std::vector<std::string> Pages;
  bool PrintToFit = false;
  bool Shadows = true;
  // Only the selected controls and the connectors whose two ends are selected.
  bool SelectedOnly = false;
  // Percent.
  int32_t Scale = 100;
  bool Landscape = false;
  // Millimetres, as the printer reports its paper; 0 until read.
  int32_t PaperWidth = 0;
  int32_t PaperHeight = 0;
  // One page in diagram units, set by ComputePages.
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;

  explicit TVELPrinter(TDGPanel* panel) : Panel(panel) {}

  // Limited to 5..400.
  void SetScale(int32_t percent);
  // The paper's millimetres, the printer's when it reported any, else the
  // diagram's own paper (landscape swapping them).
  TSize GetPaperMillimetres() const;
  // Fills Pages and sets PageWidth and PageHeight from the current options.
  // Fitting a drawing narrower or lower than 100 units tells the user and
  // falls back to 100 % without fitting.
  void ComputePages();
  // Draws one page: the pages are computed afresh, an index past the last
  // page becomes 0, and the page is drawn on white.
  void RenderPage(TMetafile& metafile, int& pageIndex);
  void RenderCurrentPage(int& pageIndex) { RenderPage(Metafile, pageIndex); }

private:
  void DrawPage(TCanvas& canvas, const std::string& page);
};
