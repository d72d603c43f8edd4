// The merge projects wizard driven step by step on two projects saved for
// the test: the file checks, the ticked comparison, the subdiagram lists, the
// summary and the choices Finish stores.
#include <QTest>
#include <filesystem>
#include <map>

#include "project/zProject.h"
#include "project/zVersions.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/frmMergeProjectsWizard.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "utils/zAppContext.h"
#include "zFixedMetricsCanvas.h"
#include "zMergeProjectsFixture.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

class MergeProjectsWizardTest : public UiTest {
protected:
  TFixtureTargetsScope targets_;
  std::unique_ptr<TVELProject> active_;

  void TearDown() override {
    AppContext().ActiveProject = nullptr;
    active_.reset();
    UiTest::TearDown();
  }

  fs::path File(const std::string& name) const { return fs::path(dir_) / name; }

  std::unique_ptr<TVELProject> NewProject(const std::string& file, const std::string& target = "full") {
    return merge_fixture::NewProject(File(file), target);
  }
  // The active project as the program has it: opened from its file.
  void MakeActive(TVELProject& project) {
    ASSERT_TRUE(project.Save());
    active_ = std::make_unique<TVELProject>();
    active_->Open(project.FileName());
    AppContext().ActiveProject = active_.get();
  }

  static void Next(TFormMergeProjectsWizard& w) { QTest::mouseClick(w.bNext, Qt::LeftButton); }
  static std::vector<std::string> Items(const QListWidget& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.count(); ++i) items.push_back(list.item(i)->text().toStdString());
    return items;
  }
  static void SetChecked(QListWidget& list, const std::string& text, bool checked) {
    for (int i = 0; i < list.count(); ++i)
      if (list.item(i)->text().toStdString() == text) list.item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  std::map<std::string, TVELDifference*> ByName(TVELDifferences& differences) {
    std::map<std::string, TVELDifference*> out;
    for (TVELNamedObject* o : differences) {
      auto* d = static_cast<TVELDifference*>(o);
      out[d->LeftName.empty() ? d->RightName : d->LeftName] = d;
    }
    return out;
  }
};

TEST_F(MergeProjectsWizardTest, FileChecksComparisonListsSummaryAndFinish) {
  TFixedScratchCanvasScope metrics;
  auto active = NewProject("active.vlz");
  TVELEntity* customers = merge_fixture::Entity(*active, "Customers");
  TVELEntity* orders = merge_fixture::Entity(*active, "Orders");
  merge_fixture::Entity(*active, "Local");
  merge_fixture::Subdiagram(*active, "Orders", {orders});
  merge_fixture::Subdiagram(*active, "Old", {customers});
  merge_fixture::Subdiagram(*active, "Same", {customers});
  active->Settings.Merge_Settings.SetValue("MERGEFILE", "earlier.vlz");
  MakeActive(*active);

  auto other = NewProject("other.vlz");
  merge_fixture::Entity(*other, "Remote");
  TVELEntity* oOrders = merge_fixture::Entity(*other, "Orders");
  Attr(oOrders, "QTY");
  TVELEntity* oCustomers = merge_fixture::Entity(*other, "Customers");
  merge_fixture::Subdiagram(*other, "Same", {oCustomers});
  merge_fixture::Subdiagram(*other, "orders", {oCustomers});
  merge_fixture::Subdiagram(*other, "Sales Area", {oCustomers});
  // Saved as the program saves an opened project, its boxes measured.
  ASSERT_TRUE(other->Save());
  TVELProject reread;
  reread.Open(other->FileName());
  ASSERT_TRUE(reread.Save());
  auto poor = NewProject("poor.vlz", "poor");
  ASSERT_TRUE(poor->Save());
  WriteBytes(File("old.vlz"), "<VARLO>\r\n<FILEFORMATVERSION>51</FILEFORMATVERSION>\r\n</VARLO>");
  WriteBytes(File("broken.vlz"), "<VARLO>\r\n<FILEFORMATVERSION>60</FILEFORMATVERSION>\r\n<VERSION>\r\n<DATADICT>\r\n"
                                 "<DBID>nosuchtarget</DBID>\r\n</DATADICT>\r\n</VERSION>\r\n</VARLO>");

  TVELDataDictionary otherModel;
  TVELDifferences differences;
  std::string otherText = "stale";
  int modal = 0;
  OnModal([&](QDialog& d) {
    ++modal;
    auto& w = static_cast<TFormMergeProjectsWizard&>(d);
    EXPECT_EQ(w.windowTitle().toStdString(), "Compare and merge projects");
    Screenshot(d, "welcome");
    Next(w);
    EXPECT_EQ(w.FileName(), "earlier.vlz");
    ExpectCaptionsFit(d);
    Screenshot(d, "file");

    const std::string activeSpelling = (fs::path(dir_) / "." / "active.vlz").string();
    const std::vector<std::pair<std::string, std::string>> refused = {
        {File("none.vlz").string(), "File \"" + File("none.vlz").string() + "\" does not exist."},
        {activeSpelling, "File \"" + activeSpelling + "\" may not be the active project."},
        {File("old.vlz").string(),
         "Merging projects is only supported for projects saved in V6.0.0 or higher. Please convert/save the other "
         "project first."},
        {File("poor.vlz").string(),
         "Target DBMS of active project (\"Full Test SQL 1\") and the other project (\"Poor Test Files 2\") are "
         "different. The target DBMS of both projects must be the same."},
    };
    for (const auto& [file, message] : refused) {
      w.eFile->setText(QString::fromStdString(file));
      Next(w);
      EXPECT_EQ(w.CurrentStep, 1) << file;
      EXPECT_EQ(prompter_.Log.back(), "Error: " + message);
    }
    w.eFile->setText(QString::fromStdString(File("broken.vlz").string()));
    Next(w);
    EXPECT_EQ(w.CurrentStep, 1);
    EXPECT_EQ(prompter_.Log.back().rfind("Error: Error loading project \"" + File("broken.vlz").string() + "\". ", 0),
              0u)
        << prompter_.Log.back();

    w.eFile->setText(QString::fromStdString(other->FileName().string()));
    Next(w);
    ASSERT_EQ(w.CurrentStep, 2);
    EXPECT_TRUE(w.Panel->isVisible());
    auto found = ByName(differences);
    ASSERT_TRUE(found.count("Remote") && found.count("Local") && found.count("Orders") && found.count("Customers"));
    EXPECT_TRUE(found["Remote"]->Selected);
    EXPECT_EQ(found["Remote"]->Description, "Add to project");
    EXPECT_FALSE(found["Local"]->Selected);
    EXPECT_EQ(found["Local"]->Description, "Delete from project");
    EXPECT_TRUE(found["Orders"]->Selected);
    EXPECT_EQ(found["Customers"]->Status, TVELDifferenceStatus::Unchanged);
    TVELDifferencesGrid* grid = w.Panel->ResultsGrid();
    EXPECT_FALSE(grid->GetFilterButton(0)->Down());
    for (int button : {5, 6, 7, 8}) EXPECT_TRUE(grid->GetFilterButton(button)->isVisible()) << button;
    EXPECT_EQ(grid->NodeCount(), 3);  // the identical table is hidden
    EXPECT_EQ(w.Panel->GetSourceCaption(), "Found in active project");
    EXPECT_EQ(w.Panel->LegendLabel(3)->text().toStdString(), "Only found in other project");
    Screenshot(d, "compare");

    // Back to the file and forward again compares anew: the tick comes back.
    found["Remote"]->Selected = false;
    QTest::mouseClick(w.bPrevious, Qt::LeftButton);
    Next(w);
    EXPECT_TRUE(ByName(differences)["Remote"]->Selected);

    Next(w);
    EXPECT_EQ(Items(*w.lstAdd), (std::vector<std::string>{"orders", "Sales Area"}));
    EXPECT_EQ(w.lstAdd->item(0)->checkState(), Qt::Checked);
    Screenshot(d, "add");
    Next(w);
    ASSERT_EQ(Items(*w.lstUnchanged), (std::vector<std::string>{"Same"}));
    EXPECT_FALSE(w.lstUnchanged->isEnabled());
    EXPECT_FALSE(w.lstUnchanged->item(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(Items(*w.lstUpdate), (std::vector<std::string>{"Orders"}));
    EXPECT_EQ(w.lstUpdate->item(0)->checkState(), Qt::Checked);
    Screenshot(d, "update");
    Next(w);
    EXPECT_EQ(Items(*w.lstDelete), (std::vector<std::string>{"Old"}));
    EXPECT_EQ(w.lstDelete->item(0)->checkState(), Qt::Unchecked);
    SetChecked(*w.lstDelete, "Old", true);
    SetChecked(*w.lstAdd, "orders", false);
    Next(w);
    ASSERT_EQ(w.CurrentStep, 6);
    EXPECT_EQ(w.bNext->text().toStdString(), "&Finish");
    const std::string dashes(46, '-');
    const std::string expected =
        "Varlo for Zavuradir project file to merge with:\n" + other->FileName().string() + "\n\n" + dashes +
        "\n\nDatabase objects to add/delete or update:\n\nAdd 1 objects to the active project.\n"
        "Delete 0 objects from the active project.\nUpdate 1 objects in the active project.\n\n" +
        dashes +
        "\n\nSubdiagrams to add/delete or update:\n\nAdd 1 subdiagrams (\"Sales Area\") to the active project.\n"
        "Delete 1 subdiagrams (Old) from the active project.\nUpdate 1 subdiagrams (Orders) in the active project.\n\n" +
        dashes +
        "\n\nArchiving current model:\nYour current model will be archived prior to merging the projects.\n\n" +
        dashes + "\n\nClick \"Finish\" to start merging the projects.";
    EXPECT_EQ(w.memSummary->toPlainText().toStdString(), expected);
    Screenshot(d, "summary");
    Next(w);
  });
  EXPECT_TRUE(ShowMergeProjectsWizard(otherModel, differences, otherText));
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(otherText, ReadFirstVersionElement(other->FileName()));
  const TVELSettingsList& settings = active_->Settings.Merge_Settings;
  EXPECT_EQ(settings.GetValue("MERGEFILE"), other->FileName().string());
  EXPECT_EQ(settings.GetValue("DIAGRAMSTOADD"), "Sales Area");
  EXPECT_EQ(settings.GetValue("DIAGRAMSTOUPDATE"), "Orders");
  EXPECT_EQ(settings.GetValue("DIAGRAMSTODELETE"), "Old");
  EXPECT_NE(otherModel.FindEntity("Remote"), nullptr);
}

TEST_F(MergeProjectsWizardTest, IdenticalProjectsShowOnlyIdenticalAndNothingTickedSaysSo) {
  TFixedScratchCanvasScope metrics;
  auto active = NewProject("active.vlz", "poor");
  TVELEntity* items = merge_fixture::Entity(*active, "Items");
  merge_fixture::Subdiagram(*active, "Kept", {items});
  MakeActive(*active);
  ASSERT_TRUE(active_->Save());
  fs::copy_file(active_->FileName(), File("copy.vlz"));
  active_->Settings.Merge_Settings.SetValue("MERGEFILE", File("copy.vlz").string());

  TVELDataDictionary otherModel;
  TVELDifferences differences;
  std::string otherText = "stale";
  OnModal([&](QDialog& d) {
    auto& w = static_cast<TFormMergeProjectsWizard&>(d);
    Next(w);
    Next(w);
    ASSERT_EQ(w.CurrentStep, 2);
    ASSERT_GT(differences.Count(), 0);
    for (TVELNamedObject* o : differences)
      EXPECT_EQ(static_cast<TVELDifference*>(o)->Status, TVELDifferenceStatus::Unchanged);
    TVELDifferencesGrid* grid = w.Panel->ResultsGrid();
    EXPECT_TRUE(grid->GetFilterButton(0)->Down());
    EXPECT_EQ(grid->NodeCount(), differences.Count());
    // The target offers neither views, procedures nor sequences; domains always show.
    for (int button : {5, 6, 8}) EXPECT_FALSE(grid->GetFilterButton(button)->isVisible()) << button;
    EXPECT_TRUE(grid->GetFilterButton(7)->isVisible());
    Screenshot(d, "identical");
    Next(w);
    EXPECT_TRUE(Items(*w.lstAdd).empty());
    Next(w);
    EXPECT_EQ(Items(*w.lstUnchanged), (std::vector<std::string>{"Kept"}));
    Next(w);
    Next(w);
    const std::string summary = w.memSummary->toPlainText().toStdString();
    for (const char* line : {"\nNo subdiagrams will be added.\nNo subdiagrams will be deleted.\n"
                             "No subdiagrams will be updated.\n",
                             "Add 0 objects", "Delete 0 objects", "Update 0 objects"})
      EXPECT_NE(summary.find(line), std::string::npos) << line;
    d.done(mrCancel);
  });
  EXPECT_FALSE(ShowMergeProjectsWizard(otherModel, differences, otherText));
  EXPECT_TRUE(otherText.empty());
  EXPECT_EQ(active_->Settings.Merge_Settings.GetValue("DIAGRAMSTOADD"), "");
}

// A step whose preparation fails shows the message and stays as far as it got.
TEST_F(MergeProjectsWizardTest, AFailingStepIsShownAndStaysHalfPrepared) {
  TFixedScratchCanvasScope metrics;
  auto active = NewProject("active.vlz");
  TVELEntity* items = merge_fixture::Entity(*active, "Items");
  merge_fixture::Subdiagram(*active, "Kept", {items});
  MakeActive(*active);
  ASSERT_TRUE(active_->Save());
  // The other file names its subdiagram by an identifier that is no number.
  std::string text = ReadBytes(active_->FileName());
  const std::string kept = "<ID>2</ID>\r\n<NAME>Kept</NAME>";
  ASSERT_NE(text.find(kept), std::string::npos);
  text.replace(text.find(kept), kept.size(), "<ID>two</ID>\r\n<NAME>Kept</NAME>");
  WriteBytes(File("damaged.vlz"), text);
  active_->Settings.Merge_Settings.SetValue("MERGEFILE", File("damaged.vlz").string());

  TVELDataDictionary otherModel;
  TVELDifferences differences;
  std::string otherText;
  OnModal([&](QDialog& d) {
    auto& w = static_cast<TFormMergeProjectsWizard&>(d);
    Next(w);
    Next(w);
    ASSERT_EQ(w.CurrentStep, 2);
    prompter_.Log.clear();
    Next(w);
    EXPECT_EQ(w.CurrentStep, 3);
    ASSERT_FALSE(prompter_.Log.empty());
    EXPECT_EQ(prompter_.Log.front(), "Progress: Loading and comparing (sub)diagrams. Please wait...");
    EXPECT_NE(std::find(prompter_.Log.begin(), prompter_.Log.end(), "Hide progress"), prompter_.Log.end());
    EXPECT_EQ(prompter_.Log.back().rfind("Error: ", 0), 0u) << prompter_.Log.back();
    EXPECT_FALSE(w.lstAdd->isVisible());
    d.done(mrCancel);
  });
  EXPECT_FALSE(ShowMergeProjectsWizard(otherModel, differences, otherText));
}

}  // namespace
