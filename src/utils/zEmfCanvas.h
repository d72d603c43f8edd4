#pragma once
// A canvas that writes Windows enhanced-metafile records (EMF), the vector
// picture format other programs take from an exported diagram. Coordinates are
// pixels at 96 dots an inch. Pens, brushes and fonts become GDI objects,
// created when the canvas's tools change and deleted when replaced; text goes
// out as UTF-16 with the advance of every character as the measuring canvas
// gives it, so other programs place it as this one did.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "utils/zCanvas.h"

class TEmfCanvas : public TCanvas {
public:
  // The picture's size in pixels; text is measured on the measuring canvas
  // (the scratch canvas unless one is given).
  TEmfCanvas(int32_t width, int32_t height, std::unique_ptr<TCanvas> measuring = nullptr);
  ~TEmfCanvas() override;

  // The whole file: header, records, end record. The canvas takes no calls after.
  std::string Finish();

  void Rectangle(const TRect& rect) override;
  void FillRect(const TRect& rect) override;
  void RoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) override;
  void Ellipse(const TRect& rect) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  int32_t TextWidth(std::string_view text) override;
  int32_t TextHeight(std::string_view text) override;
  void SaveClip() override;
  void RestoreClip() override;
  void IntersectClipRect(const TRect& rect) override;
  void IntersectClipRoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) override;
  // Nothing can be read back: always BackgroundColor.
  TColor PixelColorAt(int32_t x, int32_t y) override;
  // No raster operations in a metafile: a dotted frame.
  void DrawFocusRect(const TRect& rect) override;
  void DrawBitmap(int32_t x, int32_t y, std::string_view name) override;
  TSize BitmapSize(std::string_view name) override;

protected:
  void PaintLine(TPoint from, TPoint to) override;

private:
  class TRecord;
  void Emit(const TRecord& record);
  // Selects GDI objects for the canvas's tools as they stand now.
  void UsePen(bool on);
  void UseBrush(bool on);
  void UseFont();
  uint32_t NewHandle();
  void ReplaceObject(uint32_t& current, uint32_t created);
  TCanvas& Measuring();

  int32_t width_, height_;
  std::string records_;
  uint32_t recordCount_ = 0;
  std::vector<bool> handlesInUse_{true};  // index 0 is the metafile itself
  // The selected objects: a handle, a stock object, or 0 when unknown.
  uint32_t pen_ = 0, brush_ = 0, font_ = 0;
  // Objects are made once per distinct tool and kept to the end: a saved
  // device state may select any of them again when it is restored.
  std::vector<std::pair<TPen, uint32_t>> pens_;
  std::vector<std::pair<TBrush, uint32_t>> brushes_;
  std::vector<std::pair<TFont, uint32_t>> fonts_;
  bool finished_ = false;
  std::unique_ptr<TCanvas> measuring_;
};
