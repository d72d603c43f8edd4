/*
 * Turns a QImage into the bytes of a PNG, JPEG, GIF or BMP file in memory and stores them under a
 * path whose extension picks the format. The encoders take pixels without alpha and raise
 * EVELError on failure; WriteImageFile adds the file name to that message and writes once the
 * bytes are complete, so a failed encoding leaves an existing file as it was. A metafile is either
 * stored as EMF or replayed onto a white image, resized by PrepareImageForSave and passed to
 * WriteImageFile. PrepareImageForSave must run before WriteImageFile, since it yields both the
 * final pixels and the settings.
 */
#include "utils/zImageFiles.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zQtCanvas.h"

namespace {

// ---------------------------------------------------------------- PNG

struct TPngOutput {
  // Not owned: it points at the string local to EncodePng, which outlives the libpng calls.
  std::string* bytes;
  bool failed = false;
};

// libpng calls this for successive pieces of output, and the pointer registered by
// png_set_write_fn leads back to the caller's string. A C++ exception must not travel through
// libpng's C frames, so a failed append is reported as a libpng error instead.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<TPngOutput*>(png_get_io_ptr(png));
  try {
    out->bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    out->failed = true;
    png_error(png, "out of memory");
  }
}

// A string needs no flushing, but a null flush function would make libpng fall back to its default
// one, which expects a FILE pointer.
void PngFlush(png_structp) {}

// libpng reports by a long jump: nothing with a destructor lives in this
// frame, the rows come from the caller's image.
bool EncodePngRows(const QImage& rgb, int level, TPngOutput& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Errors in the libpng calls below land here a second time, with setjmp returning non-zero. The
  // write struct must therefore exist before this line, and the info struct may still be null when
  // it is destroyed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()), static_cast<png_uint_32>(rgb.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A negative level keeps the library's default compression.
  if (level >= 0) png_set_compression_level(png, level);
  png_write_info(png, info);
  // Rows go in one by one because QImage pads its lines to 4 bytes: at width 5 a row has 15 bytes
  // of pixels in a 16-byte line, and libpng reads just the 15.
  for (int y = 0; y < rgb.height(); ++y) png_write_row(png, const_cast<png_bytep>(rgb.constScanLine(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return !out.failed;
}

// The conversion to three bytes a pixel drops any alpha channel and matches the 8-bit RGB header
// that EncodePngRows declares. A null image stays null and ends in the error.
std::string EncodePng(const QImage& image, int level) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  std::string bytes;
  TPngOutput out{&bytes};
  if (rgb.isNull() || !EncodePngRows(rgb, level, out)) throw EVELError("The PNG image could not be made.");
  return bytes;
}

// ---------------------------------------------------------------- JPEG

struct TJpegError {
  // Must stay the first member: JpegErrorExit gets a pointer to this base and casts it back to the
  // whole TJpegError to reach the jump buffer.
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. It must not return, so it jumps
// back into EncodeJpegRows.
void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1); }

bool EncodeJpegRows(const QImage& rgb, int quality, unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct info;
  TJpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(rgb.width());
  info.image_height = static_cast<JDIMENSION>(rgb.height());
  // Three components: four would make a CMYK file.
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also reset the quantisation
  // tables, so the quality is set afterwards.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline itself, so the loop has no counter of its own.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

std::string EncodeJpeg(const QImage& image, int quality) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool done = !rgb.isNull() && EncodeJpegRows(rgb, quality, &buffer, &size);
  std::string bytes = done ? std::string(reinterpret_cast<const char*>(buffer), size) : std::string();
  // jpeg_mem_dest allocates its buffer with malloc, so the bytes are copied into the string first
  // and the buffer is released with free, not delete.
  std::free(buffer);
  if (!done) throw EVELError("The JPEG image could not be made.");
  return bytes;
}

// ---------------------------------------------------------------- GIF

int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  // giflib compares the returned count with the requested one and takes a difference as a write
  // error.
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  return length;
}

// A palette of at most 256 colours by the library's median cut, no dithering.
std::string EncodeGif(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull()) throw EVELError("The GIF image could not be made.");
  const auto width = static_cast<unsigned>(rgb.width());
  const auto height = static_cast<unsigned>(rgb.height());
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  // GifQuantizeBuffer wants the channels as separate planes without row padding, so the
  // interleaved pixels are split up. At width 100 the pixel x = 3, y = 2 goes to index 203.
  std::vector<GifByteType> red(pixels), green(pixels), blue(pixels), indexes(pixels);
  for (unsigned y = 0; y < height; ++y) {
    const uchar* line = rgb.constScanLine(static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      red[i] = line[3 * x];
      green[i] = line[3 * x + 1];
      blue[i] = line[3 * x + 2];
    }
  }
  // Holds the palette limit on the way in and the number of colours found on the way out.
  int colours = 256;
  std::vector<GifColorType> palette(256);
  if (GifQuantizeBuffer(width, height, &colours, red.data(), green.data(), blue.data(), indexes.data(),
                        palette.data()) == GIF_ERROR)
    throw EVELError("The GIF image could not be made.");
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, GifWrite, &error);
  if (!gif) throw EVELError("The GIF image could not be made.");
  // The full 256 is passed rather than colours, because GifMakeMapObject refuses a count that is
  // no power of two, and the quantizer may find, say, 37.
  ColorMapObject* map = GifMakeMapObject(256, palette.data());
  // The screen descriptor, the image descriptor and the rows must be written in this order. The
  // first failure stops the chain, yet the map and the file handle are still released below. The
  // image has no palette of its own and uses the screen's.
  bool done = map != nullptr &&
              EGifPutScreenDesc(gif, static_cast<int>(width), static_cast<int>(height), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, static_cast<int>(width), static_cast<int>(height), false, nullptr) ==
                  GIF_OK;
  for (unsigned y = 0; done && y < height; ++y)
    done = EGifPutLine(gif, indexes.data() + static_cast<std::size_t>(y) * width, static_cast<int>(width)) == GIF_OK;
  if (map) GifFreeMapObject(map);
  // Closing writes the end of the file, so bytes is complete only after this call and its failure
  // counts like any other.
  if (EGifCloseFile(gif, &error) != GIF_OK) done = false;
  if (!done) throw EVELError("The GIF image could not be made.");
  return bytes;
}

// ---------------------------------------------------------------- BMP

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  // Lowest byte first, whatever the machine's byte order: 54 in 4 bytes becomes 36 00 00 00 in
  // hex.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// 32 bits a pixel, rows bottom up, blue green red and a zero byte.
std::string EncodeBmp(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) throw EVELError("The BMP image could not be made.");
  const auto width = static_cast<uint32_t>(rgb.width());
  const auto height = static_cast<uint32_t>(rgb.height());
  // Widened before multiplying, so that a large product cannot wrap in 32 bits. Four bytes a pixel
  // also keep rows at a multiple of 4, as BMP demands, without padding.
  const uint64_t dataSize = uint64_t{width} * height * 4;
  // The header stores the file size in 32 bits, and that size includes 54 bytes of headers (14 for
  // the file, 40 for the image). A 10 x 10 image has 400 bytes of data and a size of 454.
  if (dataSize > 0xFFFFFFFFull - 54) throw EVELError("The BMP image is too large.");
  std::string out;
  out.reserve(54 + static_cast<std::size_t>(dataSize));
  out += "BM";
  PutLittleEndian(out, static_cast<uint32_t>(54 + dataSize), 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, width, 4);
  // A positive height declares the rows bottom up, which the loop below has to match.
  PutLittleEndian(out, height, 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 32, 2);
  PutLittleEndian(out, 0, 4);  // BI_RGB
  PutLittleEndian(out, static_cast<uint32_t>(dataSize), 4);
  PutLittleEndian(out, 3780, 4);  // 96 dots an inch
  PutLittleEndian(out, 3780, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  // The test comes before the decrement, so the unsigned counter runs 2, 1, 0 for a height of 3
  // and stops without wrapping.
  for (uint32_t row = height; row-- > 0;) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(static_cast<int>(row)));
    for (uint32_t x = 0; x < width; ++x) {
      out += static_cast<char>(qBlue(line[x]));
      out += static_cast<char>(qGreen(line[x]));
      out += static_cast<char>(qRed(line[x]));
      out += '\0';
    }
  }
  return out;
}

std::string FileNameForMessage(const std::filesystem::path& fileName) { return PathForMessage(fileName); }

}  // namespace

// Letter case does not matter, but the spelling does: "a.png" is accepted, while "a.jpeg" or a
// name without an extension raises the error.
TImageFileFormat ImageFileFormatOf(const std::filesystem::path& fileName) {
  const std::string extension = UpperCase(FromSystemPath(fileName.extension()));
  if (extension == ".EMF") return TImageFileFormat::Emf;
  if (extension == ".BMP") return TImageFileFormat::Bmp;
  if (extension == ".JPG") return TImageFileFormat::Jpg;
  if (extension == ".GIF") return TImageFileFormat::Gif;
  if (extension == ".PNG") return TImageFileFormat::Png;
  throw EVELError("Invalid file extension.");
}

// The extension is checked before the image, so a bad one is reported first. Errors of the
// encoders, and the refusal of EMF, get the file name added; those of WriteFileAtomically pass
// through unchanged.
void WriteImageFile(const QImage& image, const std::filesystem::path& fileName, const TImageWriteSettings& settings) {
  const TImageFileFormat format = ImageFileFormatOf(fileName);
  if (image.isNull()) throw EVELError(Fmt("There is no image to write to \"%s\".", FileNameForMessage(fileName)));
  std::string bytes;
  try {
    switch (format) {
      case TImageFileFormat::Bmp: bytes = EncodeBmp(image); break;
      case TImageFileFormat::Jpg: bytes = EncodeJpeg(image, settings.JpegQuality); break;
      case TImageFileFormat::Gif: bytes = EncodeGif(image); break;
      case TImageFileFormat::Png: bytes = EncodePng(image, settings.PngCompressionLevel); break;
      case TImageFileFormat::Emf: throw EVELError("A bitmap is not written as a metafile.");
    }
  } catch (const EVELError& e) {
    throw EVELError(Fmt("Cannot write image \"%s\": %s", FileNameForMessage(fileName), e.what()));
  }
  WriteFileAtomically(fileName, bytes);
}

// QImage becomes null when its memory cannot be had, so that case and non-positive sizes share one
// error. The fill is needed because new pixels are uninitialised.
QImage NewWhiteImage(int width, int height) {
  QImage image = width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage();
  if (image.isNull()) throw EVELError(Fmt("Cannot make an image of %d x %d pixels.", width, height));
  image.fill(Qt::white);
  return image;
}

// The extension includes its dot; an unlisted one keeps the default settings. The image is
// stretched to exactly width x height, so 400 x 300 saved as 200 x 200 is distorted. It is
// replaced only after scaling succeeded, so an error leaves the caller's image unchanged.
TImageWriteSettings PrepareImageForSave(QImage& image, std::string_view extension, int width, int height) {
  TImageWriteSettings settings;
  const std::string upper = UpperCase(extension);
  if (upper == ".JPG") settings.JpegQuality = 100;
  if (upper == ".GIF") settings.ReduceTo256Colours = true;
  if (upper == ".PNG") settings.PngCompressionLevel = 1;
  if (image.width() != width || image.height() != height) {
    QImage resized = width > 0 && height > 0 && !image.isNull()
                         ? image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         : QImage();
    if (resized.isNull()) throw EVELError(Fmt("Cannot resize the image to %d x %d pixels.", width, height));
    image = std::move(resized);
  }
  return settings;
}

// For EMF the width and height are ignored. Otherwise the drawing is replayed at the metafile's
// own size and the finished bitmap is scaled to them.
void ConvertMetafileToImage(const TMetafile& metafile, const std::filesystem::path& fileName, int width,
                            int height) {
  const TImageFileFormat format = ImageFileFormatOf(fileName);
  if (format == TImageFileFormat::Emf) {
    WriteFileAtomically(fileName, MetafileToEmfBytes(metafile));
    return;
  }
  QImage image;
  try {
    image = NewWhiteImage(metafile.Width, metafile.Height);
  } catch (const EVELError&) {
    throw EVELError(Fmt("Cannot make an image of %d x %d pixels for \"%s\".", metafile.Width, metafile.Height,
                        FileNameForMessage(fileName)));
  }
  {
    // The canvas draws into image itself, so the inner block ends its life before
    // PrepareImageForSave may replace that image.
    TQtCanvas canvas(image);
    metafile.Drawing.Replay(canvas);
  }
  TImageWriteSettings settings;
  try {
    settings = PrepareImageForSave(image, FromSystemPath(fileName.extension()), width, height);
  } catch (const EVELError& e) {
    throw EVELError(Fmt("%s (\"%s\")", e.what(), FileNameForMessage(fileName)));
  }
  // Has to follow PrepareImageForSave, which sets 100 for this extension.
  if (format == TImageFileFormat::Jpg) settings.JpegQuality = 90;
  WriteImageFile(image, fileName, settings);
}
