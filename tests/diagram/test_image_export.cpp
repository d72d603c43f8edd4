// A diagram drawn off screen into image files: sizes with and without
// shadows, backgrounds, the format by extension, the shadows put back.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "diagram/dgImageExport.h"
#include "diagram/zDiagrams.h"
#include "model/zGroupbox.h"
#include "model/zLabels.h"
#include "utils/zAppContext.h"
#include "utils/zQtCanvas.h"
#include "zQtTestApp.h"
#include "zShapeTestSupport.h"
#include "zTestHelpers.h"

namespace {

namespace fs = std::filesystem;

// Draws the shapes of one main diagram into files of a temporary directory and reads the files
// back, as images for sizes and pixels or as bytes for the format. Shape places a control for a
// model object at fixed bounds, so the expected picture size can be worked out from them. The
// directory belongs to the fixture and goes with it.
class ImageExport : public TDiagramListTest {
protected:
  TVELDiagram* diagram_ = diagrams_.AddMainDiagram();
  QTemporaryDir dir_;

  ImageExport() { EnsureGuiApplication(); }

  TDGControl* Shape(TVELNamedObject* object, int32_t left, int32_t top, int32_t width, int32_t height) {
    auto* control = dynamic_cast<TDGControl*>(diagram_->CreateShape(object));
    EXPECT_NE(control, nullptr);
    control->SetBounds(left, top, width, height);
    return control;
  }
  fs::path File(const char* name) const { return fs::path(dir_.path().toStdString()) / name; }
  static QImage Read(const fs::path& file) { return QImage(QString::fromStdString(file.string())); }
};

}  // namespace

TEST_F(ImageExport, SizeFollowsTheShadowsAndTheAskedSize) {
  Shape(Top<TVELGroupbox>("G"), 30, 30, 200, 200);
  // A size of 0 by 0 takes the used extent: the offset of 30 does not count, and the shadow adds 4
  // to each side, giving 204 instead of 200. An asked size is used as it is.
  SaveDiagramImage(*diagram_, File("with.png"), 0, 0, true, false, true, 100);
  EXPECT_EQ(Read(File("with.png")).size(), QSize(204, 204));
  SaveDiagramImage(*diagram_, File("without.png"), 0, 0, false, false, true, 100);
  EXPECT_EQ(Read(File("without.png")).size(), QSize(200, 200));
  SaveDiagramImage(*diagram_, File("large.png"), 408, 408, true, false, true, 100);
  EXPECT_EQ(Read(File("large.png")).size(), QSize(408, 408));
}

TEST_F(ImageExport, BackgroundIsWhiteOrTheDiagramsColour) {
  TDGControl* a = Shape(Top<TVELEntity>("A"), 30, 30, 100, 60);
  Shape(Top<TVELEntity>("B"), 300, 30, 100, 60);
  diagram_->Shadows = true;
  SaveDiagramImage(*diagram_, File("white.bmp"), 0, 0, false, false, true, 100);
  SaveDiagramImage(*diagram_, File("coloured.bmp"), 0, 0, false, false, false, 100);
  const QImage white = Read(File("white.bmp"));
  const QImage coloured = Read(File("coloured.bmp"));
  ASSERT_FALSE(white.isNull());
  // The picture starts at the extent's corner, so A covers x 0 to 100 and B 270 to 370. The pixel
  // at 200 lies in the gap and shows the background alone.
  EXPECT_EQ(white.pixelColor(200, 30), QColor(Qt::white));
  EXPECT_EQ(coloured.pixelColor(200, 30), ToQColor(diagram_->BackgroundColor));
  // Drawn without shadows, the entities show the diagram's shadows again.
  EXPECT_TRUE(a->Shadow);

  // A metafile with a white background gets no fill at all.
  TMetafile metafile;
  RenderDiagramToMetafile(*diagram_, metafile, false, 100, true, false);
  EXPECT_EQ(metafile.Width, 370);
  EXPECT_EQ(metafile.Height, 60);
  ASSERT_FALSE(metafile.Drawing.Calls().empty());
  EXPECT_NE(metafile.Drawing.Calls().front().Kind, TCanvasCallKind::FillRect);
}

TEST_F(ImageExport, FormatComesFromTheExtension) {
  Shape(Top<TVELEntity>("A"), 30, 30, 100, 60);
  EXPECT_EQ(ErrorOf([&] { SaveDiagramImage(*diagram_, File("d.jpeg"), 0, 0, true, false, true, 100); }),
            "Invalid file extension.");
  EXPECT_FALSE(fs::exists(File("d.jpeg")));
  // Each file is compared only with the first bytes of its format. "d.Jpg" shows that case does
  // not matter in the extension, and the first string needs its explicit length because it
  // contains zero bytes.
  struct Case {
    const char* name;
    std::string magic;
  } cases[] = {{"d.emf", std::string("\x01\0\0\0", 4)}, {"d.bmp", "BM"}, {"d.Jpg", "\xFF\xD8\xFF"},
               {"d.gif", "GIF8"}, {"d.png", "\x89PNG"}};
  for (const Case& c : cases) {
    SaveDiagramImage(*diagram_, File(c.name), 0, 0, true, false, true, 100);
    EXPECT_EQ(ReadBytes(File(c.name)).substr(0, c.magic.size()), c.magic) << c.name;
  }
}
