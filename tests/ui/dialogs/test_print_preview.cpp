// Printing diagrams to PDF files and the print preview: pages, the selected
// objects only, the print job that cannot start, the empty diagram and the
// preview's captions and buttons.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>

#include <filesystem>

#include "diagram/dgConnectors.h"
#include "diagram/dgSelection.h"
#include "diagram/zPrinter.h"
#include "model/zRelationship.h"
#include "ui/dialogs/frmPrintPreview.h"
#include "ui/dialogs/zDiagramPrinting.h"
#include "utils/zError.h"
#include "zDiagramUiSupport.h"

namespace fs = std::filesystem;

namespace {

// What a poppler tool prints for the file; empty when the tool is missing.
QString PopplerOutput(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(20000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPageCount(const fs::path& file) {
  const QString info = PopplerOutput("pdfinfo", {QString::fromStdString(file.string())});
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

class PrintingTest : public DiagramUiTest {
protected:
  void UsePdf(QPrinter& device, const fs::path& file) {
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(QString::fromStdString(file.string()));
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Portrait);
  }
  TDGConnector* Relate(TDGControl* parent, TDGControl* child) {
    auto* relationship =
        AddRelationshipBetween(*model_, parent->ModelObject, child->ModelObject, TVELRelationshipType::NonIdentifying);
    return dynamic_cast<TDGConnector*>(diagram_->CreateShape(relationship));
  }
};

}  // namespace

TEST_F(PrintingTest, EveryPageThatShapesTouchPrintsAndNothingIsLeftBehind) {
  Entity("ALPHA", 30, 30);
  Entity("CHARLIE", 1830, 30);
  const fs::path temp = fs::path(dir_) / "tmp";
  fs::create_directories(temp);
  ScopedEnv tmpdir("TMPDIR", temp.string());
  QPrinter device;
  UsePdf(device, fs::path(dir_) / "two.pdf");
  TVELPrinter printer(diagram_);
  ReadPaper(printer, device);
  EXPECT_EQ((TSize{printer.PaperWidth, printer.PaperHeight}), (TSize{210, 297}));
  EXPECT_FALSE(printer.Landscape);
  PrintAll(printer, device);
  EXPECT_EQ(printer.Pages, (std::vector<std::string>{"0,0", "2,0"}));
  EXPECT_EQ(PdfPageCount(fs::path(dir_) / "two.pdf"), 2);
  EXPECT_TRUE(fs::is_empty(temp));

  device.setPageOrientation(QPageLayout::Landscape);
  ReadPaper(printer, device);
  EXPECT_EQ((TSize{printer.PaperWidth, printer.PaperHeight}), (TSize{297, 210}));
  EXPECT_TRUE(printer.Landscape);
}

TEST_F(PrintingTest, SelectedObjectsOnlyPrintsTheSelectionAndItsConnectors) {
  TDGControl* a = Entity("ALPHA", 30, 30);
  TDGControl* b = Entity("BRAVO", 330, 30);
  TDGControl* c = Entity("CHARLIE", 630, 30);
  Relate(a, b);
  Relate(b, c);
  diagram_->Select(a);
  diagram_->Select(b);
  QPrinter device;
  const fs::path file = fs::path(dir_) / "selected.pdf";
  UsePdf(device, file);
  TVELPrinter printer(diagram_);
  ReadPaper(printer, device);
  printer.SelectedOnly = true;
  PrintAll(printer, device);
  const QString text = PopplerOutput("pdftotext", {QString::fromStdString(file.string()), "-"});
  EXPECT_TRUE(text.contains("ALPHA")) << text.toStdString();
  EXPECT_TRUE(text.contains("BRAVO"));
  EXPECT_FALSE(text.contains("CHARLIE"));
  EXPECT_EQ(PdfPageCount(file), 1);
}

TEST_F(PrintingTest, AJobThatCannotStartNamesThePrinter) {
  Entity("ALPHA", 30, 30);
  QPrinter device;
  const fs::path file = fs::path(dir_) / "missing" / "folder" / "out.pdf";
  UsePdf(device, file);
  TVELPrinter printer(diagram_);
  EXPECT_EQ(ErrorOf([&] { PrintAll(printer, device); }),
            "The printer \"" + file.string() + "\" cannot start the print job.");
}

TEST_F(PrintingTest, AnEmptyDiagramCannotBePrinted) {
  AppContext().ActiveDiagram = diagram_;
  EXPECT_EQ(ErrorOf([] { ShowPrintPreview(); }), "Cannot print because the diagram window is empty.");
  AppContext().ActiveDiagram = nullptr;
  EXPECT_EQ(ErrorOf([] { ShowPrintPreview(); }), "Cannot print because the diagram window is empty.");
}

TEST_F(PrintingTest, PreviewPagesThroughTheDiagram) {
  TDGControl* a = Entity("ALPHA", 30, 30, 150, 120);
  TDGControl* c = Entity("CHARLIE", 1830, 30, 150, 120);
  AppContext().ActiveDiagram = diagram_;
  std::string firstCaption;
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormPrintPreview&>(dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Creating(); }, 5000));
    firstCaption = form.windowTitle().toStdString();
    dialog.reject();
  });
  ShowPrintPreview();
  EXPECT_EQ(firstCaption, "Print preview of page [1]");

  TFormPrintPreview form(diagram_, main_.get());
  form.Printer->PaperWidth = 210;
  form.Printer->PaperHeight = 297;
  EXPECT_FALSE(form.cbSelectedOnly->isEnabled());
  ShowActive(form);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Creating(); }, 5000));
  EXPECT_EQ(form.windowTitle(), "Print preview of page [1]");
  EXPECT_TRUE(form.bPrevious->isHidden());
  EXPECT_FALSE(form.bNext->isHidden());
  Screenshot(form);
  QTest::mouseClick(form.bNext, Qt::LeftButton);
  EXPECT_EQ(form.windowTitle(), "Print preview of page [2]");
  EXPECT_TRUE(form.bNext->isHidden());
  EXPECT_FALSE(form.bPrevious->isHidden());
  // Print to fit: one page, the scale is not asked.
  form.cbPrintToFit->click();
  EXPECT_FALSE(form.seScale->isEnabled());
  EXPECT_EQ(form.Printer->Pages.size(), 1u);
  EXPECT_EQ(form.windowTitle(), "Print preview of page [1]");
  EXPECT_TRUE(form.bNext->isHidden());
  EXPECT_TRUE(form.bPrevious->isHidden());
  Screenshot(form, "_fit");
  form.cbPrintToFit->click();
  EXPECT_TRUE(form.seScale->isEnabled());
  form.seScale->setValue(50);
  EXPECT_EQ(form.Printer->Scale, 50);
  EXPECT_EQ(form.Printer->Pages, (std::vector<std::string>{"0,0", "1,0"}));
  // A drawing too low to fit is told and shown at 100 % with the options set back.
  EXPECT_TRUE(prompter_.Log.empty());
  c->Delete();
  a->SetBounds(30, 30, 150, 60);
  form.cbPrintToFit->click();
  EXPECT_EQ(prompter_.Log, (TStringList{"Info: Image too small. Will restore to original scale."}));
  EXPECT_FALSE(form.cbPrintToFit->isChecked());
  EXPECT_TRUE(form.seScale->isEnabled());
  EXPECT_EQ(form.seScale->value(), 100);
  EXPECT_EQ(form.Printer->Pages, (std::vector<std::string>{"0,0"}));
}

TEST_F(PrintingTest, PreviewStartsPrintingWithTheProgressShown) {
  TDGControl* a = Entity("ALPHA", 30, 30);
  Entity("CHARLIE", 1830, 30);
  diagram_->Select(a);
  TFormPrintPreview form(diagram_, main_.get());
  EXPECT_TRUE(form.cbSelectedOnly->isEnabled());
  const fs::path file = fs::path(dir_) / "preview.pdf";
  UsePdf(form.Device(), file);
  ShowActive(form);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Creating(); }, 5000));
  QTest::mouseClick(form.cbSelectedOnly, Qt::LeftButton);
  EXPECT_TRUE(form.Printer->SelectedOnly);
  QTest::mouseClick(form.bPrint, Qt::LeftButton);
  EXPECT_EQ(PdfPageCount(file), 1);
  // Printed, the preview closes.
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(prompter_.Log, (TStringList{"Progress: One moment please. Printing...", "Hide progress"}));
}
