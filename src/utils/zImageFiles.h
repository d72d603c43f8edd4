#pragma once
// Pictures of diagrams as image files. A drawing is recorded once (the
// recording canvas is the program's metafile) and written as EMF, or painted
// onto a bitmap and written as BMP, JPEG, GIF or PNG; the file extension
// picks the format. Files are written whole or not at all.
#include <filesystem>
#include <string_view>

#include <QImage>

#include "utils/zRecordingCanvas.h"

enum class TImageFileFormat : uint8_t { Emf, Bmp, Jpg, Gif, Png };

// The format a file name's extension names (".emf", ".bmp", ".jpg", ".gif",
// ".png" in any letter case); raises "Invalid file extension." for any other.
TImageFileFormat ImageFileFormatOf(const std::filesystem::path& fileName);

// What the bitmap writers are told; the defaults are each library's own.
struct TImageWriteSettings {
  int JpegQuality = 75;
  bool ReduceTo256Colours = false;  // GIF always is
  int PngCompressionLevel = -1;     // zlib's default
};

// Writes the bitmap in the format of the file name's extension (not EMF);
// raises with the file's name when it cannot. BMP has 32 bits a pixel, JPEG
// three components, GIF a palette of at most 256 colours without dithering.
void WriteImageFile(const QImage& image, const std::filesystem::path& fileName,
                    const TImageWriteSettings& settings = {});

// A white bitmap without transparency to draw on; raises "Cannot make an
// image of <w> x <h> pixels." when none of that size can be made.
QImage NewWhiteImage(int width, int height);

// The writer settings the export uses for the extension (".JPG", ".GIF",
// ".BMP", ".PNG" in any case; others get none), and the bitmap resampled to
// width x height when its size differs. Raises when no bitmap of that size
// can be made.
TImageWriteSettings PrepareImageForSave(QImage& image, std::string_view extension, int width, int height);

// A recorded drawing and the size it was drawn for.
struct TMetafile {
  TRecordingCanvas Drawing;
  int32_t Width = 0;
  int32_t Height = 0;
};

// Writes the drawing as the file's format: EMF as recorded whatever the size
// asked; any other painted at the drawing's own size on white, resampled to
// width x height when that differs, with the conversion's writer settings
// (JPEG quality 90). Raises with the file's name when it cannot.
void ConvertMetafileToImage(const TMetafile& metafile, const std::filesystem::path& fileName, int width,
                            int height);

// The drawing as an EMF file's bytes (its records, 96 dots an inch).
std::string MetafileToEmfBytes(const TMetafile& metafile);
