#pragma once
// A diagram, or its selected part, drawn off screen for image files, the
// clipboard and reports: onto a recorded drawing (the metafile) or a bitmap,
// its origin at the top-left corner of the part drawn.
#include <filesystem>

#include <QImage>

#include "utils/zImageFiles.h"

class TVELDiagram;
class TCanvas;

// Draws the used extent (with the selected-only and shadows choices) at the
// scale in percent. Entity shapes take the shadows choice while drawing and
// the diagram's own afterwards, also when drawing raises. Without a white
// background the extent is filled with the diagram's colour; with one, a
// bitmap is filled white one pixel beyond it and a metafile not at all.
void RenderDiagram(TVELDiagram& diagram, TCanvas& canvas, int32_t scale, bool shadows, bool selectedOnly,
                   bool whiteBackground, bool bitmapTarget);
// The metafile sized to the used extent, drawn as a metafile.
void RenderDiagramToMetafile(TVELDiagram& diagram, TMetafile& metafile, bool shadows, int32_t scale,
                             bool whiteBackground, bool selectedOnly);
// The bitmap sized to the used extent, drawn as a bitmap.
void RenderDiagramToBitmap(TVELDiagram& diagram, QImage& image, bool shadows, int32_t scale, bool whiteBackground,
                           bool selectedOnly);
// At 100 %, into a metafile sized to the used extent ("Copy as image").
void DrawDiagramOnMetafile(TVELDiagram& diagram, TMetafile& metafile, bool shadows, bool selectedOnly,
                           bool whiteBackground, bool bitmapTarget);
// Writes the file in the format of its extension (EMF, BMP, JPG, GIF, PNG in
// any case; any other raises "Invalid file extension." with nothing written).
// A bitmap is resampled to width x height when both are above 0 and either
// differs from the used extent.
void SaveDiagramImage(TVELDiagram& diagram, const std::filesystem::path& fileName, int32_t width, int32_t height,
                      bool shadows, bool selectedOnly, bool whiteBackground, int32_t scale);
