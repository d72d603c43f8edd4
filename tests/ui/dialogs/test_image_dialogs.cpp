// The two dialogs of the image export: its options, and the size the picture
// is written at.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/frmImageExportOptions.h"
#include "ui/dialogs/frmResizeBitmap.h"
#include "zUiTestSupport.h"

using ImageDialogsTest = UiTest;

TEST_F(ImageDialogsTest, ExportOptionsStartWithShadowsAndWhiteBackground) {
  TFormImageExportOptions form(main_.get());
  ShowActive(form);
  EXPECT_EQ(form.windowTitle(), "Image export options");
  EXPECT_TRUE(form.cbShadows->isChecked());
  EXPECT_TRUE(form.cbWhiteBackground->isChecked());
  EXPECT_FALSE(form.cbSelectedOnly->isChecked());
  EXPECT_TRUE(form.bHelp->isHidden());
  EXPECT_FALSE(form.bOK->isHidden());
  Screenshot(form);
}

TEST_F(ImageDialogsTest, ResizeKeepsTheAspectRatioBothWays) {
  TFormResizeBitmap form(main_.get(), 800, 600);
  ShowActive(form);
  EXPECT_EQ(form.windowTitle(), "Resize image");
  EXPECT_EQ(form.lCurrentSize->text(), "800 x 600 pixels");
  EXPECT_EQ(form.gbCurrentSize->y(), 10);
  EXPECT_EQ(form.gbNewSize->y(), 72);
  EXPECT_TRUE(form.cbPreserveAspectRatio->isChecked());
  EXPECT_EQ(form.eWidth->Value(), 800);
  EXPECT_EQ(form.eHeight->Value(), 600);
  EXPECT_TRUE(form.eWidth->hasFocus() || form.eWidth->isAncestorOf(QApplication::focusWidget()));
  Screenshot(form);

  form.eWidth->SetValue(400);
  EXPECT_EQ(form.eHeight->Value(), 300);
  // 301 x 4/3 = 401.33; 5 x 4/3 = 6.67; 3 x 4/3 = 4.
  for (const auto& [height, width] : {std::pair{301, 401}, {5, 7}, {3, 4}}) {
    form.eHeight->SetValue(height);
    EXPECT_EQ(form.eWidth->Value(), width) << height;
  }
  // Half way rounds to even: 2 / (4/3) = 1.5 -> 2, 6 / (4/3) = 4.5 -> 4.
  form.eWidth->SetValue(2);
  EXPECT_EQ(form.eHeight->Value(), 2);
  form.eWidth->SetValue(6);
  EXPECT_EQ(form.eHeight->Value(), 4);

  form.cbPreserveAspectRatio->setChecked(false);
  form.eWidth->SetValue(1000);
  EXPECT_EQ(form.eHeight->Value(), 4);
}

TEST_F(ImageDialogsTest, ShowResizeImageDialogGivesTheSizeOnOKOnly) {
  OnModal([](QDialog& d) {
    auto& form = static_cast<TFormResizeBitmap&>(d);
    form.eWidth->selectAll();
    QTest::keyClicks(form.eWidth, "400");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  int width = 0, height = 0;
  EXPECT_TRUE(ShowResizeImageDialog(800, 600, width, height));
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 300);

  OnModal([](QDialog& d) { QTest::mouseClick(static_cast<TFormResizeBitmap&>(d).bCancel, Qt::LeftButton); });
  width = height = -1;
  EXPECT_FALSE(ShowResizeImageDialog(800, 600, width, height));
  EXPECT_EQ(width, -1);
}
