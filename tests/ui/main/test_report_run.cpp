// The report run of the main window: the dialog's choices, the diagram
// pictures at their limited size with their image maps, and the result
// offered to the user.
#include <QCheckBox>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "elements/zSettingsList.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportGeneratorConst.h"
#include "ui/controls/crovanectrlsDualList.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/dialogs/frmReport.h"
#include "ui/dialogs/frmResizeBitmap.h"
#include "utils/zFileUtils.h"
#include "zMainWindowFixture.h"

namespace fs = std::filesystem;

namespace {

// A project saved under the name shop.vlz with two diagrams, "Main Diagram" and "Orders", one
// entity in each. A test hands AnswerReport its choices, starts the run, and then looks at the
// files in out_ and at the texts collected in Seen.
class ReportRunTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    window_->OpenProject("");
    ASSERT_NE(Active(), nullptr);
    // The pictures take their prefix from this file name: "Main Diagram" becomes
    // shop_Main_Diagram.PNG.
    Active()->SetFileName(fs::path(dir_) / "shop.vlz");
    out_ = fs::path(dir_) / "out";
    fs::create_directories(out_);
    // One box whose picture, shadow included, is 1800 x 600 pixels.
    TVELDiagram* main = Active()->Diagrams.GetMainDiagram();
    auto* area = dynamic_cast<TDGControl*>(main->ShapeOf(
        Active()->AddObjectToDiagram(TVELObjectType::Entity, main, 10, 10, -1, -1)));
    area->SetBounds(10, 10, 1800, 600);
    // The used size includes more than the box, so the first bounds serve to measure the excess
    // and the second take it off. If the used width came to 1806, the box would be set to 1800 - 6
    // = 1794 wide.
    area->SetBounds(10, 10, 1800 - (main->GetUsedWidth(false, true) - 1800),
                    600 - (main->GetUsedHeight(false, true) - 600));
    // The halved picture size is checked to the pixel, so the start size has to be exact.
    ASSERT_EQ(main->GetUsedWidth(false, true), 1800);
    ASSERT_EQ(main->GetUsedHeight(false, true), 600);
    TVELDiagram* orders = Active()->Diagrams.AddDiagram();
    orders->SetName("Orders");
    Active()->AddObjectToDiagram(TVELObjectType::Entity, orders, 10, 10, -1, -1);
    // Tests start with the main diagram active, whatever adding the second one did.
    Active()->Diagrams.SetActiveDiagram(main);
  }

  // The report dialog as the test sets it up, closed with OK.
  void AnswerReport(const std::function<void(TFormReport&)>& setUp) {
    // setUp is captured by value because the handler runs after AnswerReport has returned. What
    // setUp itself captured by reference must live until the run is over. The handler returns true
    // for a dialog it has closed and false for one it does not know, such as a message box.
    Extra = [this, setUp](QDialog& dialog) {
      if (auto* report = dynamic_cast<TFormReport*>(&dialog)) {
        setUp(*report);
        // Filled in after setUp, so that a LoadControls call in there cannot replace it.
        report->TitleEdits[0]->setText(QStringLiteral("Shop"));
        QTest::mouseClick(report->bOK, Qt::LeftButton);
        return true;
      }
      if (auto* resize = dynamic_cast<TFormResizeBitmap*>(&dialog)) {
        Seen.push_back("Resize");
        resize->done(ResizeAnswer);
        return true;
      }
      if (dialog.windowTitle() == "Text editor") {
        // The internal viewer is known by its window title alone. It is noted and closed at once,
        // as the run would otherwise wait for it.
        Seen.push_back("Viewer");
        dialog.reject();
        return true;
      }
      return false;
    };
  }
  // Chooses an HTML report into out_. The diagram names are joined by "||||" and go into the
  // settings first, since LoadControls brings them from there into the form; the clicks and the
  // folder come after it so that they stay.
  void Html(TFormReport& form, const std::string& diagrams) {
    form.Generator->DocumentSettings.SetValue(ReportKeys::ERDIAGRAMNAMES, diagrams);
    form.LoadControls();
    form.rbHTML->click();
    form.eHTMLDirectory->setText(ToQString(out_.string()));
  }
  // Joins the HTML pages in directory order, which is unspecified, so only positions within one
  // page can be compared.
  std::string AllPages() const {
    std::string text;
    for (const auto& entry : fs::directory_iterator(out_))
      if (entry.path().extension() == ".html") text += ReadFileBytes(entry.path());
    return text;
  }
  // Compares whole entries, so an expected message has to be given in full, down to its last full
  // stop.
  bool SeenText(const std::string& text) const { return std::find(Seen.begin(), Seen.end(), text) != Seen.end(); }

  fs::path out_;
  int ResizeAnswer = mrOK;
};

}  // namespace

TEST_F(ReportRunTest, HtmlReportGetsAHalvedPictureAndItsMapAndOpensTheIndex) {
  // Catches the file URL the run opens, so the test can check it.
  TUrlRecorder opened({QStringLiteral("file")});
  BoxAnswer = "Yes";
  AnswerReport([this](TFormReport& form) { Html(form, "Main Diagram||||Orders"); });
  window_->MenuItem("&File/Repor&ts...")->trigger();
  const QImage picture(ToQPath(out_ / "shop_Main_Diagram.PNG"));
  // Both sides are halved, 1800 to 900 and 600 to 300, which keeps the proportions.
  EXPECT_EQ(picture.width(), 900);
  EXPECT_EQ(picture.height(), 300);
  EXPECT_TRUE(fs::exists(out_ / "shop_Orders.PNG"));
  const std::string pages = AllPages();
  EXPECT_NE(pages.find("shop_Main_Diagram.PNG"), std::string::npos);
  EXPECT_NE(pages.find("<area"), std::string::npos);
  // Two diagrams: no size was asked.
  EXPECT_FALSE(SeenText("Resize"));
  // The message names the folder with a closing slash, though the form was given it without one.
  const std::string folder = out_.string() + "/";
  EXPECT_TRUE(SeenText("Report generated. You can find the generated file(s) in directory \"" + folder +
                       "\". Do you want to view the report now?"));
  ASSERT_EQ(opened.Opened.size(), 1);
  EXPECT_EQ(FromQPath(opened.Opened.front().toLocalFile()), out_ / "index.html");
}

TEST_F(ReportRunTest, WithoutIndexPageTheRunOnlyTells) {
  AnswerReport([this](TFormReport& form) {
    Html(form, "Main Diagram||||Orders");
    // With the title page under another name no index.html is written, so there is nothing to
    // open: the message ends after the folder and asks no question.
    form.Generator->DocumentSettings.SetValue(ReportKeys::FILETITLEPAGE, "start.html");
  });
  window_->RunReport();
  EXPECT_TRUE(SeenText("Report generated. You can find the generated file(s) in directory \"" + out_.string() +
                       "/\"."));
}

// A single diagram brings up the size dialog, and cancelling it ends the run before either the
// picture or the pages are written.
TEST_F(ReportRunTest, OneDiagramAsksItsSizeAndCancelWritesNoReport) {
  ResizeAnswer = mrCancel;
  AnswerReport([this](TFormReport& form) { Html(form, "Main Diagram"); });
  window_->RunReport();
  EXPECT_TRUE(SeenText("Resize"));
  EXPECT_FALSE(fs::exists(out_ / "index.html"));
  EXPECT_FALSE(fs::exists(out_ / "shop_Main_Diagram.PNG"));
}

TEST_F(ReportRunTest, StaleDiagramNameIsSkippedAndHeadingsFollowThePictures) {
  // The order is the reverse of the diagrams' order in the project, with an unknown name in front.
  AnswerReport([this](TFormReport& form) { Html(form, "Gone||||Orders||||Main Diagram"); });
  window_->RunReport();
  const std::string pages = AllPages();
  EXPECT_EQ(pages.find("Gone"), std::string::npos);
  // Each heading stands before its own picture.
  const std::size_t orders = pages.find("Orders");
  const std::size_t ordersPicture = pages.find("shop_Orders.PNG");
  const std::size_t main = pages.find("Main Diagram");
  const std::size_t mainPicture = pages.find("shop_Main_Diagram.PNG");
  ASSERT_NE(orders, std::string::npos);
  ASSERT_NE(main, std::string::npos);
  // The picture's name contains "Orders" too, five characters in. Without a heading the search
  // would land there, behind the picture's start, and this check would fail.
  EXPECT_LT(orders, ordersPicture);
  EXPECT_LT(ordersPicture, main);
  EXPECT_LT(main, mainPicture);
}

TEST_F(ReportRunTest, PdfWithoutAnOpenerFallsBackToTheViewer) {
  std::vector<fs::path> tried;
  AppContext().ShellOpener = [&](const fs::path& file, const fs::path&) {
    tried.push_back(file);
    return false;
  };
  BoxAnswer = "Yes";
  const fs::path pdf = out_ / "shop.pdf";
  AnswerReport([&](TFormReport& form) {
    // Two diagrams, so the size dialog stays away.
    form.Generator->DocumentSettings.SetValue(ReportKeys::ERDIAGRAMNAMES, "Main Diagram||||Orders");
    form.LoadControls();
    form.rbPDF->click();
    form.ePDFFile->setText(ToQString(pdf.string()));
  });
  window_->RunReport();
  // The opener holds a reference to the local vector tried, so it is taken out before the test can
  // end, by the skip below as well.
  AppContext().ShellOpener = nullptr;
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(tried, std::vector<fs::path>{pdf});
  EXPECT_TRUE(SeenText("No application found that can open files with a \".pdf\" extension. Varlo will now use the "
                       "internal viewer."));
  EXPECT_TRUE(SeenText("Viewer"));
  // Only the check of the PDF's text needs this tool; the checks above have already run when the
  // test is skipped here.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  const fs::path text = out_ / "shop.txt";
  ASSERT_EQ(std::system(("pdftotext '" + pdf.string() + "' '" + text.string() + "'").c_str()), 0);
  EXPECT_NE(ReadFileBytes(text).find("List of entities"), std::string::npos);
}

// The first report pictures the main diagram; the next one opens on the
// choices the last one was run with.
TEST_F(ReportRunTest, TheMainDiagramIsPicturedFirstAndTheNextRunStartsFromTheLast) {
  std::vector<TStringList> offered;
  std::vector<QString> folders;
  std::vector<bool> sorted;
  AnswerReport([&](TFormReport& form) {
    // What the dialog shows is recorded before anything is changed: entry 0 holds the first run's
    // defaults, entry 1 what that run left behind.
    offered.push_back(form.DiagramsList->GetItems2());
    folders.push_back(form.eHTMLDirectory->text());
    sorted.push_back(form.chSortObjects->isChecked());
    // Only the first dialog is changed. The second is accepted with its choices as offered, apart
    // from the title.
    if (offered.size() == 1) {
      form.Generator->DocumentSettings.SetValue(ReportKeys::ERDIAGRAMNAMES, "Orders");
      form.LoadControls();
      form.rbHTML->click();
      form.eHTMLDirectory->setText(ToQString(out_.string()));
      form.chSortObjects->setChecked(false);
    }
  });
  window_->RunReport();
  EXPECT_TRUE(fs::exists(out_ / "shop_Orders.PNG"));
  window_->RunReport();
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], TStringList{"Main Diagram"});
  EXPECT_EQ(offered[1], TStringList{"Orders"});
  // The folder comes back with the closing slash the run added.
  EXPECT_EQ(FromQString(folders[1]), out_.string() + "/");
  EXPECT_TRUE(sorted[0]);
  EXPECT_FALSE(sorted[1]);
}

// An HTML report no program can show is named with the path of its index.
TEST_F(ReportRunTest, AnHtmlReportNoProgramCanShowIsNamedWithItsIndex) {
  AppContext().ShellOpener = [](const fs::path&, const fs::path&) { return false; };
  BoxAnswer = "Yes";
  AnswerReport([this](TFormReport& form) { Html(form, "Main Diagram||||Orders"); });
  window_->RunReport();
  AppContext().ShellOpener = nullptr;
  // The full path of the index page is given here, not just the folder, so the user can find the
  // file to open.
  EXPECT_TRUE(SeenText("The report was saved to \"" + (out_ / "index.html").string() +
                       "\". No program was found that can show it; open the file from there."));
}

TEST_F(ReportRunTest, OnlyTheActiveDiagramsObjectsAreReported) {
  TVELDiagram* orders = Active()->Diagrams.FindByName("Orders");
  ASSERT_EQ(orders->Controls().size(), 1u);
  orders->Controls().front()->ModelObject->SetName("OrderLines");
  Active()->Diagrams.GetMainDiagram()->Controls().front()->ModelObject->SetName("Customers");
  // Set before the run, because the choice made in the dialog refers to whichever diagram is
  // active.
  Active()->Diagrams.SetActiveDiagram(orders);
  AnswerReport([this](TFormReport& form) {
    Html(form, "Orders");
    form.rbActiveDiagramObjects->click();
  });
  window_->RunReport();
  const std::string list = ReadFileBytes(out_ / "entl.html");
  EXPECT_NE(list.find("OrderLines"), std::string::npos);
  // Customers belongs to the same project and is missing from the entity list only because its
  // shape is on the other diagram.
  EXPECT_EQ(list.find("Customers"), std::string::npos);
}
