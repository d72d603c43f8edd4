// The search dialog, the results window and the data-type replacement as the
// user drives them, over the active project.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <functional>

#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "project/zSearchReplace.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/dialogs/frmListResults.h"
#include "ui/dialogs/frmReplaceDataType.h"
#include "ui/dialogs/frmSearchAndReplace.h"
#include "utils/zAppOptions.h"
#include "utils/zError.h"
#include "zModelTestSupport.h"
#include "zProjectDialogsSupport.h"

namespace {

class SearchWindowsTest : public ProjectDialogsTest {
protected:
  void SetUp() override {
    ProjectDialogsTest::SetUp();
    OpenProject("full");
    customer_ = AddEntity("Customer", 10);
    AddEntity("CustomerType", 200);
    TVELProgramOptions& options = ProgramOptions();
    options.SearchText.clear();
    options.ReplaceText.clear();
    options.SearchCaseSensitive = false;
    options.UnselectedScopeList.clear();
  }
  QTreeWidgetItem* ScopeItem(TFormSearchAndReplace& form, const QString& kind, const QString& property) {
    for (int i = 0; i < form.tvScope->topLevelItemCount(); ++i) {
      QTreeWidgetItem* kindItem = form.tvScope->topLevelItem(i);
      if (kindItem->text(0) != kind) continue;
      for (int j = 0; j < kindItem->childCount(); ++j)
        if (kindItem->child(j)->text(0) == property) return kindItem->child(j);
    }
    return nullptr;
  }
  // Fills the search dialog and presses its OK; every results window is
  // handed to onResults.
  void Drive(const QString& text, const QString& replacement, bool wholeWords,
             std::function<void(TFormSearchResults&)> onResults = {}) {
    OnModal([=](QDialog& dialog) {
      if (auto* results = dynamic_cast<TFormSearchResults*>(&dialog)) {
        if (onResults) onResults(*results);
        else QTest::mouseClick(results->bOK, Qt::LeftButton);
        return;
      }
      auto& form = dynamic_cast<TFormSearchAndReplace&>(dialog);
      form.eSearch->setText(text);
      form.eReplace->setText(replacement);
      form.chWholeWordsOnly->setChecked(wholeWords);
      form.chRegularExpression->setChecked(false);
      QTest::mouseClick(form.bOK, Qt::LeftButton);
    });
  }
  TVELEntity* customer_ = nullptr;
};

TEST_F(SearchWindowsTest, TheDialogRefusesAnEmptyTextAndKeepsTheScopeTheTargetShows) {
  OnModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSearchAndReplace&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Search & replace");
    EXPECT_EQ(form.bOK->text(), "Search && replace...");
    QTreeWidgetItem* description = ScopeItem(form, "Entity", "Description");
    ASSERT_NE(description, nullptr);
    description->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(description->parent()->checkState(0), Qt::PartiallyChecked);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    form.eSearch->setText("customer");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowSearchAndReplace(false));
  EXPECT_EQ(JoinStrings(prompter_.Log, "|"), "Error: Please enter a text to find.");
  EXPECT_EQ(ProgramOptions().SearchText, "customer");
  EXPECT_EQ(ProgramOptions().UnselectedScopeList, "Entity_Comment");
  const auto& keys = ChosenSearchScopeKeys();
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "Entity_Comment"), 0);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "Entity_ObjectName"), 1);

  // The unselected key stays off for a search-only run; a target without
  // table comments has no such key, so it drops out on OK.
  OnModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSearchAndReplace&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Search");
    EXPECT_FALSE(form.eReplace->isVisible());
    EXPECT_EQ(ScopeItem(form, "Entity", "Description")->checkState(0), Qt::Unchecked);
    Screenshot(form, "search_only");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowSearchAndReplace(true));
  EXPECT_EQ(ProgramOptions().UnselectedScopeList, "Entity_Comment");
  OpenProject("poor");
  OnModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<TFormSearchAndReplace&>(dialog);
    EXPECT_EQ(ScopeItem(form, "Entity", "Description"), nullptr);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowSearchAndReplace(true));
  EXPECT_EQ(ProgramOptions().UnselectedScopeList, "");
}

TEST_F(SearchWindowsTest, SearchHandsEveryHitToTheCallbackAsFound) {
  Drive("customer", "", true);
  std::vector<std::string> texts;
  SearchCommand([&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
    EXPECT_EQ(kind, TVELMessageKind::Found);
    EXPECT_EQ(object, customer_);
    texts.push_back(text);
  });
  EXPECT_EQ(texts, std::vector<std::string>{"<BOLD>customer</BOLD>"});
}

TEST_F(SearchWindowsTest, ReplaceRunsOverTheTickedHitsAndIsOneUndoStep) {
  Drive("customer", "Client", true, [](TFormSearchResults& results) {
    EXPECT_EQ(results.bOK->text(), "&Replace");
    EXPECT_FALSE(results.bHelp->isVisible());
    ASSERT_EQ(results.Grid->NodeCount(), 1);
    EXPECT_EQ(results.Grid->DoGetText(results.Grid->Node(0), 1), "Entity");
    EXPECT_EQ(results.Grid->DoGetText(results.Grid->Node(0), 3), "<BOLD>customer</BOLD>");
    EXPECT_TRUE(results.Grid->CanEditCell(results.Grid->Node(0), 0));
    EXPECT_FALSE(results.Grid->CanEditCell(results.Grid->Node(0), 3));
    Screenshot(results);
    QTest::mouseClick(results.bOK, Qt::LeftButton);
  });
  SearchAndReplaceCommand();
  EXPECT_EQ(customer_->GetName(), "Client");
  EXPECT_EQ(JoinStrings(prompter_.Log, "|"), "Info: Finished. 1 properties affected.");
  Undo();
  EXPECT_NE(project_->DataDictionary.FindEntity("Customer"), nullptr);
}

// The results take their ticks from the keyboard; Escape closes them as
// Cancel, and nothing is replaced.
TEST_F(SearchWindowsTest, SpaceTicksAResultAndEscapeReplacesNothing) {
  Drive("customer", "Client", true, [](TFormSearchResults& results) {
    ASSERT_EQ(results.Grid->NodeCount(), 1);
    TVELNamedObject* hit = results.Grid->Node(0)->Object;
    ASSERT_TRUE(hit->Selected);
    results.Grid->View()->setFocus();
    results.Grid->View()->setCurrentIndex(results.Grid->Model().index(0, 0));
    // Each key goes where the focus is: the cell, once it is edited.
    const auto press = [](int key) {
      QCoreApplication::processEvents();
      QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
      QCoreApplication::processEvents();
    };
    press(Qt::Key_Space);
    EXPECT_FALSE(hit->Selected);
    press(Qt::Key_Space);
    EXPECT_TRUE(hit->Selected);
    press(Qt::Key_Escape);
    if (results.isVisible()) press(Qt::Key_Escape);
    EXPECT_FALSE(results.isVisible());
  });
  SearchAndReplaceCommand();
  EXPECT_EQ(customer_->GetName(), "Customer");
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(SearchWindowsTest, DeselectedNothingFoundAndRefusedReplacementsChangeNothing) {
  Drive("customer", "Client", true, [](TFormSearchResults& results) {
    QTest::mouseClick(results.sbUncheckAll, Qt::LeftButton);
    QTest::mouseClick(results.bOK, Qt::LeftButton);
  });
  SearchAndReplaceCommand();
  EXPECT_EQ(customer_->GetName(), "Customer");

  prompter_.Log.clear();
  Drive("zzz", "y", false);
  EXPECT_EQ(ErrorOf([] { SearchAndReplaceCommand(); }), "Nothing found.");

  prompter_.Log.clear();
  Drive("customer", "CustomerType", true);
  SearchAndReplaceCommand();
  EXPECT_EQ(customer_->GetName(), "Customer");
  ASSERT_EQ(prompter_.Log.size(), 1u);
  EXPECT_EQ(prompter_.Log.back().rfind("Error: These texts were left unchanged:\nCustomer: ", 0), 0u)
      << prompter_.Log.back();
  EXPECT_EQ(undo_.Count(), 0);
}

class DataTypeWindowsTest : public ProjectDialogsTest {
protected:
  void SetUp() override {
    ProjectDialogsTest::SetUp();
    OpenProject("full");
    TVELEntity* customer = AddEntity("Customer", 10);
    short_ = Attr(customer, "short_name", "VARCHAR");
    short_->DataType->SetLength("20");
    long_ = Attr(customer, "long_name", "VARCHAR");
    long_->DataType->SetLength("40");
  }
  void Drive(const QString& search, int length, const QString& replace, bool preserveLength,
             std::function<void(TFormSearchResults&)> onResults) {
    OnModal([=, this](QDialog& dialog) {
      if (auto* results = dynamic_cast<TFormSearchResults*>(&dialog)) {
        onResults(*results);
        return;
      }
      auto& form = dynamic_cast<TFormReplaceDataType&>(dialog);
      form.cbSearchDataType->setCurrentText(search);
      form.eSearchLength->setValue(length);
      form.cbReplaceDataType->setCurrentText(replace);
      if (preserveLength) QTest::mouseClick(form.chPreserveLength, Qt::LeftButton, {}, QPoint(5, 5));
      // A preserved length is not typed.
      if (preserveLength) EXPECT_TRUE(form.eReplaceLength->isReadOnly());
      Screenshot(form);
      QTest::mouseClick(form.bOK, Qt::LeftButton);
    });
  }
  TVELAttribute* short_ = nullptr;
  TVELAttribute* long_ = nullptr;
};

TEST_F(DataTypeWindowsTest, FindsByLengthAndReplacesTheTickedHits) {
  Drive("VARCHAR", 20, "CHAR", true, [](TFormSearchResults& results) {
    ASSERT_EQ(results.Grid->NodeCount(), 1);
    EXPECT_EQ(results.Grid->DoGetText(results.Grid->Node(0), 2), "Customer.short_name");
    Screenshot(results, "data_types");
    QTest::mouseClick(results.bOK, Qt::LeftButton);
  });
  ReplaceDataTypeCommand();
  EXPECT_EQ(short_->DataType->DataType, "CHAR");
  EXPECT_EQ(short_->DataType->Length, "20");
  EXPECT_EQ(long_->DataType->DataType, "VARCHAR");
  Undo();
  EXPECT_EQ(FindColumn(project_->DataDictionary, "Customer", "short_name")->DataType->DataType, "VARCHAR");
}

TEST_F(DataTypeWindowsTest, CancelInTheResultsOrNoHitChangesNothing) {
  Drive("VARCHAR", 40, "TEXT", false, [](TFormSearchResults& results) { results.reject(); });
  ReplaceDataTypeCommand();
  EXPECT_EQ(long_->DataType->DataType, "VARCHAR");
  EXPECT_EQ(undo_.Count(), 0);

  Drive("VARCHAR", 99, "TEXT", false, [](TFormSearchResults&) { FAIL() << "no results expected"; });
  EXPECT_EQ(ErrorOf([] { ReplaceDataTypeCommand(); }), "No matching data types found.");
}

}  // namespace
