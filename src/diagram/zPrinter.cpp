#include "diagram/zPrinter.h"

#include <algorithm>

#include "diagram/dgbase.h"
#include "utils/zNumberText.h"
#include "utils/zPrompts.h"

namespace {

// Diagram units per millimetre of paper at 100 %, times 10000.
constexpr int64_t kPrintUnitsPerMillimetre10k = 42857;
// A drawing fitted to one page gets this much room beside it, and the page
// grows by this step until the drawing's height fits.
constexpr int32_t kFitMargin = 40;
constexpr int32_t kFitStep = 10;
constexpr int32_t kSmallestFit = 100;

int32_t PrintUnits(int32_t millimetres, int32_t scale) {
  return static_cast<int32_t>(
      HalfToEven(static_cast<int64_t>(MulDiv(millimetres, 100, scale)) * kPrintUnitsPerMillimetre10k, 10000));
}

}  // namespace

void TVELPrinter::SetScale(int32_t percent) { Scale = std::clamp(percent, kMinScale, kMaxScale); }

TSize TVELPrinter::GetPaperMillimetres() const {
  if (PaperWidth > 0 && PaperHeight > 0) return {PaperWidth, PaperHeight};
  // No printer has told its paper yet: the diagram's paper, and the default
  // sheet when the diagram's custom paper has no size either.
  TSize paper = Panel->PaperSize == 13 ? TSize{Panel->CustomPaperWidth, Panel->CustomPaperHeight}
                                       : PaperSizeMillimetres(Panel->PaperSize);
  if (paper.Width <= 0 || paper.Height <= 0) paper = PaperSizeMillimetres(0);
  if (Panel->Landscape) std::swap(paper.Width, paper.Height);
  return paper;
}

void TVELPrinter::ComputePages() {
  Pages.clear();
  SetScale(Scale);
  const TSize paper = GetPaperMillimetres();
  if (PrintToFit) {
    const int32_t width = Panel->GetUsedWidth(SelectedOnly, Shadows);
    const int32_t height = Panel->GetUsedHeight(SelectedOnly, Shadows);
    if (width >= kSmallestFit && height >= kSmallestFit) {
      PageWidth = width + kFitMargin;
      auto heightFor = [&](int32_t pageWidth) {
        return static_cast<int32_t>(HalfToEven(static_cast<int64_t>(pageWidth) * paper.Height, paper.Width));
      };
      PageHeight = heightFor(PageWidth);
      while (PageHeight < height) {
        PageWidth += kFitStep;
        PageHeight = heightFor(PageWidth);
      }
      Pages.push_back("0,0");
      return;
    }
    ShowInfo("Image too small. Will restore to original scale.");
    Scale = 100;
    PrintToFit = false;
  }
  PageWidth = PrintUnits(paper.Width, Scale);
  PageHeight = PrintUnits(paper.Height, Scale);
  Panel->GetPrintPages(Pages, PageWidth, SelectedOnly, PageHeight);
}

void TVELPrinter::RenderPage(TMetafile& metafile, int& pageIndex) {
  ComputePages();
  Metafile.Drawing.Clear();
  Metafile.Width = Metafile.Height = 0;
  if (pageIndex < 0 || pageIndex >= static_cast<int>(Pages.size())) pageIndex = 0;
  metafile.Drawing.Clear();
  metafile.Width = PageWidth;
  metafile.Height = PageHeight;
  // Nothing to print (nothing selected) still gives a blank first page.
  DrawPage(metafile.Drawing, Pages.empty() ? std::string("0,0") : Pages[static_cast<std::size_t>(pageIndex)]);
}

void TVELPrinter::DrawPage(TCanvas& canvas, const std::string& page) {
  const std::size_t comma = page.find(',');
  const int32_t column = StrToInt(page.substr(0, comma));
  const int32_t row = StrToInt(page.substr(comma + 1));
  TCanvasToolsGuard tools(canvas);
  canvas.Brush = TBrush{bsSolid, clWhite};
  canvas.FillRect({0, 0, PageWidth, PageHeight});
  int32_t dx = PageWidth * column;
  int32_t dy = PageHeight * row;
  if (PrintToFit) {
    dx = Panel->GetMinLeft(SelectedOnly);
    dy = Panel->GetMinTop(SelectedOnly);
  }
  Panel->PaintObjects(canvas, {0, 0, 1, 1}, 100, true, SelectedOnly, Shadows, false, dx, dy);
}
