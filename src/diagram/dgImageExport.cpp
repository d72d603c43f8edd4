/*
 * Draws a diagram onto a recorded drawing or a bitmap and writes the result to disk. The entry
 * points size their target from DrawingSize and then hand over to RenderDiagram, which computes
 * the same size again for its background fill, so target and fill agree. SaveDiagramImage chooses
 * the metafile or the bitmap path by file format. Drawing changes the Shadow flag of the live
 * entity shapes for a while, so the diagram is not constant here.
 */
#include "diagram/dgImageExport.h"

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "utils/zEncoding.h"
#include "utils/zQtCanvas.h"

namespace {

// Only entity shapes are switched; other controls keep the Shadow they have.
void SetEntityShadows(TVELDiagram& diagram, bool shadow) {
  for (TDGControl* control : diagram.Controls())
    if (dynamic_cast<TDGEntityControl*>(control) != nullptr) control->Shadow = shadow;
}

// The entity shapes show the diagram's own shadows again however drawing ends.
class TShadowsRestore {
public:
  // Remembers the diagram, not the single flags: at destruction the entity shapes all take the
  // value diagram.Shadows has at that moment.
  explicit TShadowsRestore(TVELDiagram& diagram) : diagram_(diagram) {}
  ~TShadowsRestore() { SetEntityShadows(diagram_, diagram_.Shadows); }
  TShadowsRestore(const TShadowsRestore&) = delete;
  TShadowsRestore& operator=(const TShadowsRestore&) = delete;

private:
  TVELDiagram& diagram_;
};

// The extent is in diagram units and the result in pixels: a used width of 250 at 50 % gives 125.
// The shadows choice counts because it is passed on to the extent itself.
TSize DrawingSize(const TVELDiagram& diagram, int32_t scale, bool shadows, bool selectedOnly) {
  return {MulDiv(diagram.GetUsedWidth(selectedOnly, shadows), scale, 100),
          MulDiv(diagram.GetUsedHeight(selectedOnly, shadows), scale, 100)};
}

}  // namespace

void RenderDiagram(TVELDiagram& diagram, TCanvas& canvas, int32_t scale, bool shadows, bool selectedOnly,
                   bool whiteBackground, bool bitmapTarget) {
  const int32_t left = diagram.GetMinLeft(selectedOnly);
  const int32_t top = diagram.GetMinTop(selectedOnly);
  const TSize size = DrawingSize(diagram, scale, shadows, selectedOnly);
  // Created before the flags change, so an exception at a later step still puts them back. The
  // tools guard below is destroyed first, then this one.
  TShadowsRestore restore(diagram);
  SetEntityShadows(diagram, shadows);
  TCanvasToolsGuard tools(canvas);
  if (!whiteBackground) {
    canvas.Brush = TBrush{bsSolid, diagram.BackgroundColor};
    canvas.FillRect({0, 0, size.Width, size.Height});
  } else if (bitmapTarget) {
    canvas.Brush = TBrush{bsSolid, clWhite};
    canvas.FillRect({0, 0, size.Width + 1, size.Height + 1});
  }
  // The offset is the top-left corner of the drawn part in scaled pixels: a left edge at 40 units
  // and 200 % gives 80, which brings that edge to x = 0.
  diagram.PaintObjects(canvas, {0, 0, 1, 1}, scale, true, selectedOnly, shadows, false, MulDiv(left, scale, 100),
                       MulDiv(top, scale, 100));
}

void RenderDiagramToMetafile(TVELDiagram& diagram, TMetafile& metafile, bool shadows, int32_t scale,
                             bool whiteBackground, bool selectedOnly) {
  const TSize size = DrawingSize(diagram, scale, shadows, selectedOnly);
  metafile.Width = size.Width;
  metafile.Height = size.Height;
  // Drops what was recorded before, so a reused metafile holds this drawing alone.
  metafile.Drawing.Clear();
  RenderDiagram(diagram, metafile.Drawing, scale, shadows, selectedOnly, whiteBackground, false);
}

void RenderDiagramToBitmap(TVELDiagram& diagram, QImage& image, bool shadows, int32_t scale, bool whiteBackground,
                           bool selectedOnly) {
  const TSize size = DrawingSize(diagram, scale, shadows, selectedOnly);
  // The image gets its final size before the canvas is built on it; replacing it afterwards would
  // pull the pixels from under the canvas.
  image = NewWhiteImage(size.Width, size.Height);
  TQtCanvas canvas(image);
  RenderDiagram(diagram, canvas, scale, shadows, selectedOnly, whiteBackground, true);
}

void DrawDiagramOnMetafile(TVELDiagram& diagram, TMetafile& metafile, bool shadows, bool selectedOnly,
                           bool whiteBackground, bool bitmapTarget) {
  const TSize size = DrawingSize(diagram, 100, shadows, selectedOnly);
  metafile.Width = size.Width;
  metafile.Height = size.Height;
  metafile.Drawing.Clear();
  // bitmapTarget is passed on here, so a white background can be recorded as a real fill, which
  // RenderDiagramToMetafile never does.
  RenderDiagram(diagram, metafile.Drawing, 100, shadows, selectedOnly, whiteBackground, bitmapTarget);
}

void SaveDiagramImage(TVELDiagram& diagram, const std::filesystem::path& fileName, int32_t width, int32_t height,
                      bool shadows, bool selectedOnly, bool whiteBackground, int32_t scale) {
  const TImageFileFormat format = ImageFileFormatOf(fileName);
  if (format == TImageFileFormat::Emf) {
    TMetafile metafile;
    RenderDiagramToMetafile(diagram, metafile, shadows, scale, whiteBackground, selectedOnly);
    // Width and height play no part for this format; the metafile's own scaled size is used.
    ConvertMetafileToImage(metafile, fileName, metafile.Width, metafile.Height);
    return;
  }
  QImage image;
  RenderDiagramToBitmap(diagram, image, shadows, scale, whiteBackground, selectedOnly);
  TImageWriteSettings settings;
  // The comparison uses the unscaled extent. With an extent of 300 x 200 at 200 % the bitmap is
  // 600 x 400: asking for 300 x 200 keeps it at that size, while asking for 600 x 400 goes through
  // PrepareImageForSave.
  if (width > 0 && height > 0 &&
      (width != diagram.GetUsedWidth(selectedOnly, shadows) || height != diagram.GetUsedHeight(selectedOnly, shadows)))
    settings = PrepareImageForSave(image, PathForMessage(fileName.extension()), width, height);
  WriteImageFile(image, fileName, settings);
}
