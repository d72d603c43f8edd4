// The generation scripts window on the active project, and the generic
// check list.
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zCheckableRows.h"
#include "ui/dialogs/frmCheckBoxList.h"
#include "ui/dialogs/frmGenerationScripts.h"
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zCodePanel.h"
#include "ui/editors/zEditor.h"
#include "zProjectDialogsSupport.h"

namespace {

class ScriptsWindowTest : public ProjectDialogsTest {
protected:
  static std::vector<std::string> Offered(const TFormGenerationScripts& form) {
    std::vector<std::string> captions;
    for (int i = 0; i < form.cbScript->count(); ++i) captions.push_back(form.cbScript->itemText(i).toStdString());
    return captions;
  }
  static void TypeCode(TFormGenerationScripts& form, const QString& code) {
    TypeMemo(form.CodePanel->Editor->Memo, code);
  }
  std::string Script(const char* key) const { return project_->GetCommonSettings().GetValue(key); }
};

}  // namespace

TEST_F(ScriptsWindowTest, TheTargetDecidesWhichScriptsAreOffered) {
  OpenProject("dbindependent");
  {
    TFormGenerationScripts form(main_.get(), *project_);
    ShowActive(form);
    EXPECT_EQ(Offered(form), (std::vector<std::string>{"Pre generate database script", "Post generate database script"}));
    EXPECT_TRUE(form.bCancel->isHidden());
    EXPECT_TRUE(form.bHelp->isHidden());
    form.done(mrCancel);
  }
  OpenProject("full");
  TFormGenerationScripts form(main_.get(), *project_);
  ShowActive(form);
  EXPECT_EQ(Offered(form), (std::vector<std::string>{"Pre generate database script", "Post generate database script",
                                                     "Pre drop database script", "Post drop database script",
                                                     "Pre alter database script", "Post alter database script"}));
  ExpectCaptionsFit(form);
  Screenshot(form);
  form.done(mrCancel);
}

TEST_F(ScriptsWindowTest, SwitchingKeepsWhatWasTypedAndOnlyASwitchOrOKStores) {
  OpenProject("full");
  project_->GetCommonSettings().SetValue("EndDatabaseScript", "-- end");
  {
    TFormGenerationScripts form(main_.get(), *project_);
    ShowActive(form);
    EXPECT_EQ(form.cbScript->currentIndex(), 0);
    TypeCode(form, "-- before");
    form.cbScript->setCurrentIndex(1);
    EXPECT_EQ(form.CodePanel->GetCode(), "-- end");
    TypeCode(form, "-- after");
    form.cbScript->setCurrentIndex(0);
    EXPECT_EQ(form.CodePanel->GetCode(), "-- before");
    // Esc: the script on screen is not stored; the switched ones are.
    TypeCode(form, "-- lost");
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
  }
  EXPECT_EQ(Script("BeginDatabaseScript"), "-- before");
  EXPECT_EQ(Script("EndDatabaseScript"), "-- after");

  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormGenerationScripts&>(dialog);
    form.cbScript->setCurrentIndex(4);
    form.CodePanel->SetCode("-- alter\r\nSELECT 1;");
    form.bOK->click();
  });
  ShowGenerationScripts();
  EXPECT_EQ(Script("BeginAlterDatabaseScript"), "-- alter\r\nSELECT 1;");
}

TEST_F(ScriptsWindowTest, ACheckListGivesTheCheckedItemsInOrderOnOKOnly) {
  TStringList checked = {"kept"};
  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormCheckBoxList&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Select target DBMS's");
    EXPECT_TRUE(form.lInformation->isHidden());
    EXPECT_TRUE(form.bHelp->isHidden());
    form.lbItems->Rows().SetChecked(2, true);
    form.lbItems->Rows().SetChecked(0, true);
    form.bCancel->click();
  });
  EXPECT_FALSE(ShowCheckBoxList("Select target DBMS's", "", {"A", "B", "C"}, checked));
  EXPECT_EQ(checked, (TStringList{"kept"}));

  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormCheckBoxList&>(dialog);
    EXPECT_FALSE(form.lInformation->isHidden());
    for (int i = 0; i < form.lbItems->Rows().Count(); ++i) EXPECT_FALSE(form.lbItems->Rows().IsChecked(i));
    form.lbItems->Rows().SetChecked(2, true);
    form.lbItems->Rows().SetChecked(0, true);
    ExpectCaptionsFit(form);
    Screenshot(form);
    form.bOK->click();
  });
  EXPECT_TRUE(ShowCheckBoxList("Select target DBMS's", "You can select the target DBMS's.", {"A", "B", "C"}, checked));
  EXPECT_EQ(checked, (TStringList{"A", "C"}));
}
