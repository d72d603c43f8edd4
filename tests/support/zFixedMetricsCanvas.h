#pragma once
// A recording canvas whose text measures the same everywhere: every
// character is Advance pixels wide and a line LineHeight high, whatever the
// font. Diagram tests measure on it (through ScratchCanvasScope) and read
// back what was drawn.
#include <memory>
#include <string_view>

#include "utils/zAppContext.h"
#include "utils/zRecordingCanvas.h"

class TFixedMetricsCanvas : public TRecordingCanvas {
public:
  explicit TFixedMetricsCanvas(int32_t advance = 7, int32_t lineHeight = 13)
      : Advance(advance), LineHeight(lineHeight) {}
  int32_t TextWidth(std::string_view text) override { return Advance * static_cast<int32_t>(text.size()); }
  int32_t TextHeight(std::string_view) override { return LineHeight; }
  TSize BitmapSize(std::string_view) override { return {}; }

  int32_t Advance;
  int32_t LineHeight;
};

// While it lives, CreateScratchCanvas gives fixed-metrics canvases.
class TFixedScratchCanvasScope {
public:
  explicit TFixedScratchCanvasScope(int32_t advance = 7, int32_t lineHeight = 13) {
    AppContext().ScratchCanvasFactory = [advance, lineHeight]() -> std::unique_ptr<TCanvas> {
      return std::make_unique<TFixedMetricsCanvas>(advance, lineHeight);
    };
  }
  ~TFixedScratchCanvasScope() { AppContext().ScratchCanvasFactory = nullptr; }
  TFixedScratchCanvasScope(const TFixedScratchCanvasScope&) = delete;
  TFixedScratchCanvasScope& operator=(const TFixedScratchCanvasScope&) = delete;
};
