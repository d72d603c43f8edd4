// Image files: the format by extension, the four bitmap writers, the export's
// preparation, the conversion of a recorded drawing and the EMF records.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "utils/zEmfCanvas.h"
#include "utils/zError.h"
#include "utils/zImageFiles.h"
#include "zFixedMetricsCanvas.h"
#include "zQtTestApp.h"
#include "zTestHelpers.h"

namespace {

namespace fs = std::filesystem;

// Builds the value from the highest byte down, so the bytes 2C 01 00 00 give 0x12C, which is 300.
// The cast to unsigned char matters: a plain char above 0x7F may be negative and would flood the
// upper bits when widened. Nothing checks the range, so the caller makes sure that four bytes
// exist at the offset.
uint32_t LittleEndianAt(const std::string& bytes, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// A picture with far more than 256 colours.
QImage Gradient(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // Red follows the column, green the row and blue their sum. At 64 by 48 red steps by about 4 a
  // column and green by about 5 a row, so all 3072 pixels differ and a GIF cannot hold the picture
  // without reducing it.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
  return image;
}

// The recorder takes ownership of a canvas with fixed text metrics. The size of 120 by 80 is
// relied on below: the EMF bounds must end at 119 and 79. No shape starts nearer than 5 units to
// an edge, which leaves a blank margin for the colour check.
TMetafile SampleDrawing() {
  TMetafile metafile{TRecordingCanvas(std::make_unique<TFixedMetricsCanvas>(7, 13)), 120, 80};
  TCanvas& canvas = metafile.Drawing;
  canvas.Brush.Color = RGBColor(255, 255, 200);
  canvas.Pen.Color = clNavy;
  canvas.Rectangle({10, 10, 110, 70});
  // The clip is saved before it is narrowed and restored after the text, so the rounded rectangle
  // limits only the caption and not the shapes that follow.
  canvas.SaveClip();
  canvas.IntersectClipRoundRect({10, 10, 110, 70}, 8, 8);
  canvas.Font.Style = fsBold;
  canvas.TextOut(15, 15, "Customer");
  canvas.RestoreClip();
  canvas.DrawLine(10, 40, 110, 40);
  canvas.Brush.Style = bsClear;
  canvas.Ellipse({20, 45, 40, 65});
  canvas.Polygon({{50, 50}, {60, 45}, {70, 60}});
  canvas.DrawFocusRect({5, 5, 115, 75});
  return metafile;
}

}  // namespace

TEST(ImageFiles, FormatComesFromTheExtensionInAnyCase) {
  EXPECT_EQ(ImageFileFormatOf("d.Jpg"), TImageFileFormat::Jpg);
  EXPECT_EQ(ImageFileFormatOf("d.EMF"), TImageFileFormat::Emf);
  // A dot in a folder name must not count: the extension is that of the last path part.
  EXPECT_EQ(ImageFileFormatOf("dir.png/d.bmp"), TImageFileFormat::Bmp);
  // The match is exact apart from case: "jpeg" is refused although "jpg" is taken, and "gif"
  // without a dot is a bare name with no extension.
  for (const char* name : {"d.jpeg", "d", "d.tif", "gif"})
    EXPECT_EQ(ErrorOf([&] { ImageFileFormatOf(name); }), "Invalid file extension.") << name;
}

TEST(ImageFiles, EachWriterWritesItsFormat) {
  QTemporaryDir dir;
  const QImage image = Gradient(64, 48);
  struct Case {
    const char* name;
    // The first bytes the file must start with. In "\x89PNG" the hex escape ends before the P,
    // which is no hex digit, so the literal needs no split.
    std::string magic;
  } cases[] = {{"a.png", "\x89PNG"}, {"a.jpg", "\xFF\xD8\xFF"}, {"a.gif", "GIF8"}, {"a.bmp", "BM"}};
  for (const Case& c : cases) {
    const fs::path file = fs::path(dir.path().toStdString()) / c.name;
    WriteImageFile(image, file, {90, false, 1});
    const std::string bytes = ReadBytes(file);
    // An assertion rather than an expectation, as the reads below need the bytes: the BMP checks
    // go up to offset 28.
    ASSERT_GT(bytes.size(), 54u) << c.name;
    EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
    const QImage back(QString::fromStdString(file.string()));
    // A file that cannot be decoded gives a null image, whose size would only blur the cause, so
    // the test stops here first.
    ASSERT_FALSE(back.isNull()) << c.name;
    EXPECT_EQ(back.size(), image.size()) << c.name;
  }
  const std::string bmp = ReadBytes(fs::path(dir.path().toStdString()) / "a.bmp");
  EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 32u);  // bits a pixel
  // The BMP header stores the length of the whole file at offset 2, so a truncated or padded file
  // shows up here.
  EXPECT_EQ(LittleEndianAt(bmp, 2), bmp.size());
  const QImage gif(QString::fromStdString((fs::path(dir.path().toStdString()) / "a.gif").string()));
  EXPECT_LE(gif.colorCount(), 256);
}

TEST(ImageFiles, WritingFailuresNameTheFileAndLeaveNothing) {
  QTemporaryDir dir;
  // A regular file stands where a folder is needed, so creating anything below it fails whatever
  // rights the user has.
  const fs::path plain = fs::path(dir.path().toStdString()) / "plain";
  WriteBytes(plain, "x");
  const fs::path below = plain / "d.png";
  EXPECT_NE(ErrorOf([&] { WriteImageFile(Gradient(4, 4), below); }).find("d.png"), std::string::npos);
  EXPECT_FALSE(fs::exists(below));
  // Here the folder is writable and the failure comes from the null image. The message must still
  // name the file, and no empty file may stay behind.
  EXPECT_NE(ErrorOf([&] { WriteImageFile(QImage(), fs::path(dir.path().toStdString()) / "e.png"); }).find("e.png"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(dir.path().toStdString()) / "e.png"));
}

TEST(ImageFiles, PreparationSetsTheWriterAndResizes) {
  QImage image = Gradient(800, 600);
  // Qt gives an image a new cache key when its pixels change, so an equal key afterwards shows
  // that the picture was left alone when the asked size is already its own.
  const qint64 before = image.cacheKey();
  const TImageWriteSettings same = PrepareImageForSave(image, ".jpg", 800, 600);
  EXPECT_EQ(image.cacheKey(), before);  // nothing resampled
  EXPECT_EQ(same.JpegQuality, 100);
  // The image is passed by reference and replaced by the resized one, while the return value
  // carries the writer's settings. The calls below therefore start from 400 by 300.
  const TImageWriteSettings png = PrepareImageForSave(image, ".PNG", 400, 300);
  EXPECT_EQ(png.PngCompressionLevel, 1);
  EXPECT_EQ(image.size(), QSize(400, 300));
  EXPECT_TRUE(PrepareImageForSave(image, ".gif", 400, 300).ReduceTo256Colours);
  // An unknown extension keeps the default settings here instead of raising, unlike
  // ImageFileFormatOf.
  EXPECT_EQ(PrepareImageForSave(image, ".tif", 400, 300).JpegQuality, TImageWriteSettings{}.JpegQuality);
  // A million by a million pixels would need about 4 TB at four bytes a pixel. The call must raise
  // and leave the caller's picture at its former size, which the next line checks.
  EXPECT_NE(ErrorOf([&] { PrepareImageForSave(image, ".png", 1000000, 1000000); }), "");
  EXPECT_EQ(image.size(), QSize(400, 300));
}

TEST(ImageFiles, DrawingsBecomeImagesOfTheAskedSize) {
  // Qt needs a GUI application object before fonts and text painting can be used.
  EnsureGuiApplication();
  QTemporaryDir dir;
  const TMetafile metafile = SampleDrawing();
  const fs::path png = fs::path(dir.path().toStdString()) / "d.png";
  // Twice the drawing's own size. The outermost shape starts at 5, which becomes 10 in the
  // picture, so the pixel at 1, 1 shows only the background.
  ConvertMetafileToImage(metafile, png, 240, 160);
  const QImage back(QString::fromStdString(png.string()));
  EXPECT_EQ(back.size(), QSize(240, 160));
  // Outside the drawing the picture is white.
  EXPECT_EQ(back.pixelColor(1, 1), QColor(Qt::white));

  const fs::path jpg = fs::path(dir.path().toStdString()) / "d.JPG";
  ConvertMetafileToImage(metafile, jpg, 120, 80);
  EXPECT_EQ(QImage(QString::fromStdString(jpg.string())).size(), QSize(120, 80));

  // A metafile is written as recorded, whatever size is asked.
  const fs::path emf = fs::path(dir.path().toStdString()) / "d.emf";
  // The comparison with a second serialisation also requires the EMF bytes to depend on nothing
  // but the drawing, such as the time of writing.
  ConvertMetafileToImage(metafile, emf, 10, 10);
  EXPECT_EQ(ReadBytes(emf), MetafileToEmfBytes(metafile));

  EXPECT_EQ(ErrorOf([&] { ConvertMetafileToImage(metafile, fs::path(dir.path().toStdString()) / "d.jpeg", 1, 1); }),
            "Invalid file extension.");
  const fs::path huge = fs::path(dir.path().toStdString()) / "huge.bmp";
  EXPECT_NE(ErrorOf([&] { ConvertMetafileToImage(metafile, huge, 1000000, 1000000); }).find("huge.bmp"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(huge));
}

TEST(EmfCanvas, RecordsAreWholeAndCounted) {
  EnsureGuiApplication();
  const std::string bytes = MetafileToEmfBytes(SampleDrawing());
  // The fixed header offsets read below reach up to byte 55, so a shorter result has to stop the
  // test here.
  ASSERT_GE(bytes.size(), 108u);
  EXPECT_EQ(LittleEndianAt(bytes, 0), 1u);                // the header comes first
  EXPECT_EQ(bytes.substr(40, 4), std::string(" EMF"));   // its signature
  EXPECT_EQ(LittleEndianAt(bytes, 48), bytes.size());     // nBytes
  EXPECT_EQ(LittleEndianAt(bytes, 8), 0u);                // bounds in pixels
  // The bounds include their last pixel: a width of 120 ends at 119 and a height of 80 at 79.
  EXPECT_EQ(LittleEndianAt(bytes, 16), 119u);
  EXPECT_EQ(LittleEndianAt(bytes, 20), 79u);
  uint32_t records = 0, lastType = 0;
  std::size_t at = 0;
  // Each record starts with its type, followed at offset 4 by its size in bytes including these
  // two fields, so adding the size leads to the next record.
  while (at < bytes.size()) {
    const uint32_t size = LittleEndianAt(bytes, at + 4);
    ASSERT_EQ(size % 4, 0u) << "record at " << at;
    // This has to stop the test: with a size of zero the walk would stay on one record forever.
    ASSERT_GE(size, 8u);
    lastType = LittleEndianAt(bytes, at);
    at += size;
    ++records;
  }
  // Landing exactly on the end shows that the last record is neither cut short nor followed by
  // stray bytes.
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(LittleEndianAt(bytes, 52), records);  // nRecords
  EXPECT_EQ(lastType, 14u);                       // EOF
}

// Text beyond ASCII: one advance for each UTF-16 unit the record holds.
TEST(EmfCanvas, TextRecordsCountUtf16Units) {
  EnsureGuiApplication();
  TMetafile metafile{TRecordingCanvas(std::make_unique<TFixedMetricsCanvas>(7, 13)), 120, 80};
  metafile.Drawing.TextOut(5, 5, "Заказы 🚀");
  const std::string bytes = MetafileToEmfBytes(metafile);
  bool found = false;
  for (std::size_t at = 0; at < bytes.size(); at += LittleEndianAt(bytes, at + 4)) {
    if (LittleEndianAt(bytes, at) != 84) continue;  // EMR_EXTTEXTOUTW
    found = true;
    const uint32_t size = LittleEndianAt(bytes, at + 4), count = LittleEndianAt(bytes, at + 44);
    // Both offsets count from the start of the record and not of the file, which is why the reads
    // below add them to the record's position.
    const uint32_t textAt = LittleEndianAt(bytes, at + 48), dxAt = LittleEndianAt(bytes, at + 72);
    EXPECT_EQ(count, 9u);  // six Cyrillic letters, a blank and a surrogate pair
    // The advances are the last part of the record, four bytes each, so nine units take 36 bytes
    // from dxAt to the end.
    EXPECT_EQ(size, dxAt + 4 * count);
    // A four-byte read covers two UTF-16 units; the mask keeps the first one.
    EXPECT_EQ(LittleEndianAt(bytes, at + textAt) & 0xFFFF, 0x0417u);  // З
    // Index 8 is the last of nine units. Its advance must be zero, or the character made of two
    // units would move the pen twice.
    EXPECT_EQ(LittleEndianAt(bytes, at + dxAt + 4 * 8), 0u);          // the pair's second unit
  }
  EXPECT_TRUE(found);
}

// Another program reads the file back: its picture holds the text.
TEST(EmfCanvas, AnotherProgramReadsTheText) {
  EnsureGuiApplication();
  if (std::system("command -v emf2svg-conv >/dev/null 2>&1") != 0) GTEST_SKIP() << "emf2svg-conv is not installed";
  QTemporaryDir dir;
  const fs::path emf = fs::path(dir.path().toStdString()) / "d.emf";
  const fs::path svg = fs::path(dir.path().toStdString()) / "d.svg";
  WriteBytes(emf, MetafileToEmfBytes(SampleDrawing()));
  // The quotes keep a temporary path with blanks together as one shell argument.
  const std::string command = "emf2svg-conv -i '" + emf.string() + "' -o '" + svg.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(ReadBytes(svg).find("Customer"), std::string::npos);
}
