// Page setup, align and the key index options: what each dialog shows, what
// it refuses and what it writes.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "diagram/dgSelection.h"
#include "ui/dialogs/frmAlign.h"
#include "ui/dialogs/frmPageSetup.h"
#include "ui/dialogs/frmUpdateKeyIndexes.h"
#include "zDiagramToolsTestSupport.h"

namespace {

using DiagramToolDialogsTest = DiagramToolsTest;

// A radio button reacts to its indicator and text, not to the empty rest of
// a stretched button.
void ClickRadio(QAbstractButton* radio) {
  QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

TEST_F(DiagramToolDialogsTest, PageSetupShowsStoredTextsTolerantlyAndRefusesASmallCustomWidth) {
  TVELSettingsList& preferences = project_->Diagrams.DisplayPreferences;
  preferences.SetValue("PAPERSIZE", "a3");
  preferences.SetValue("CUSTOMPAPERWIDTH", "50");
  preferences.SetValue("CUSTOMPAPERHEIGHT", "abc");
  preferences.SetValue("PAPERORIENTATION", "landscape");
  {
    TFormPageSetup form(main_.get(), *project_);
    ShowActive(form);
    EXPECT_EQ(form.cbPaperSize->currentText(), "A3");
    EXPECT_EQ(form.eCustomWidth->value(), 100);
    EXPECT_EQ(form.eCustomHeight->value(), 100);
    EXPECT_EQ(form.Orientations->checkedId(), 1);
    EXPECT_FALSE(form.eCustomWidth->isEnabled());

    form.cbPaperSize->setCurrentIndex(form.cbPaperSize->findText("Custom"));
    EXPECT_TRUE(form.eCustomWidth->isEnabled());
    form.eCustomWidth->clear();
    QTest::keyClicks(form.eCustomWidth, "99");
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(prompter_.Log.size(), 1u);
    EXPECT_EQ(prompter_.Log[0], "Error: Width may not be less than 100.");
    EXPECT_EQ(preferences.GetValue("PAPERSIZE"), "a3");
    EXPECT_EQ(preferences.GetValue("CUSTOMPAPERWIDTH"), "50");

    // Another paper size leaves the edits unchecked but writes them.
    form.cbPaperSize->setCurrentIndex(form.cbPaperSize->findText("A4"));
    EXPECT_FALSE(form.eCustomWidth->isEnabled());
    ClickRadio(form.findChild<QRadioButton*>("rbOrientation0"));
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOK);
  }
  EXPECT_EQ(preferences.GetValue("PAPERSIZE"), "A4");
  EXPECT_EQ(preferences.GetValue("PAPERORIENTATION"), "PORTRAIT");
  EXPECT_EQ(preferences.GetValue("CUSTOMPAPERWIDTH"), "99");
  EXPECT_EQ(preferences.GetValue("CUSTOMPAPERHEIGHT"), "100");
  EXPECT_EQ(main_diagram_->PaperSize, 4);
  EXPECT_EQ(undo_->Count(), 0);

  preferences.SetValue("PAPERSIZE", "B9");
  TFormPageSetup again(main_.get(), *project_);
  ShowActive(again);
  EXPECT_EQ(again.cbPaperSize->currentText(), "A4");
  again.done(mrCancel);
}

TEST_F(DiagramToolDialogsTest, AlignRecordsOneActionEvenWithoutChangeAndUndoPutsShapesBack) {
  TVELEntity* a = AddEntity("a", 40, 40);
  TVELEntity* b = AddEntity("b", 300, 120);
  TDGControl* first = static_cast<TDGControl*>(main_diagram_->ShapeOf(a));
  TDGControl* second = static_cast<TDGControl*>(main_diagram_->ShapeOf(b));
  main_diagram_->Select(first);
  main_diagram_->Select(second);
  ASSERT_EQ(main_diagram_->Selection().CountControls(), 2);

  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormAlign&>(dialog);
    EXPECT_EQ(form.HorizontalCode(), 0);
    EXPECT_EQ(form.VerticalCode(), 0);
    EXPECT_EQ(form.rgVertical->geometry().size(), QSize(125, 129));
    ExpectCaptionsFit(form);
    Screenshot(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  AlignSelection();
  ASSERT_EQ(undo_->Count(), 1);
  EXPECT_EQ(undo_->GetAction(0)->Description, "aligning");
  EXPECT_EQ(second->Left, 300);
  const std::string before = project_->Diagrams.SaveToText();

  OnModal([&](QDialog& dialog) {
    auto& form = static_cast<TFormAlign&>(dialog);
    ClickRadio(form.HorizontalItems->button(1));
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  AlignSelection();
  EXPECT_EQ(first->Left, second->Left);
  EXPECT_EQ(second->Top, 120);
  ASSERT_EQ(undo_->Count(), 2);
  UndoLastActionQuietly(*undo_, *project_);
  EXPECT_EQ(project_->Diagrams.SaveToText(), before);

  // Cancel records nothing.
  OnModal([](QDialog& dialog) { dialog.reject(); });
  AlignSelection();
  EXPECT_EQ(undo_->Count(), 1);
}

TEST_F(DiagramToolDialogsTest, KeyIndexOptionsRefuseInOrderAndStoreTemplatesAsTyped) {
  TVELSettingsList& templates = project_->GetNameTemplates();
  templates.SetValue("PKINDEXNAMETEMPLATE", "PKI_%table%");
  TFormUpdateKeyIndexes form(main_.get());
  ShowActive(form);
  EXPECT_EQ(form.ePKIndexNameTemplate->text(), "PKI_%table%");
  EXPECT_EQ(form.GetUpdateMode(), 0);
  EXPECT_TRUE(form.chPK->isChecked() && form.chAK->isChecked() && form.chFK->isChecked());
  ExpectCaptionsFit(form);
  Screenshot(form);

  for (QCheckBox* box : {form.chPK, form.chAK, form.chFK}) QTest::mouseClick(box, Qt::LeftButton);
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  QTest::mouseClick(form.chPK, Qt::LeftButton);
  form.ePKIndexNameTemplate->setText("   ");
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(prompter_.Log, (TStringList{
                               "Error: No key index type selected. Please select at least one index type you want "
                               "to update.",
                               "Error: Primary key index name template is required."}));
  EXPECT_EQ(templates.GetValue("PKINDEXNAMETEMPLATE"), "PKI_%table%");

  form.ePKIndexNameTemplate->setText("PK_%table%");
  form.eFKIndexNameTemplate->setText("  ");
  ClickRadio(form.UpdateModes->button(2));
  EXPECT_EQ(form.GetUpdateMode(), 2);
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  EXPECT_EQ(form.result(), mrOK);
  EXPECT_EQ(templates.GetValue("PKINDEXNAMETEMPLATE"), "PK_%table%");
  EXPECT_EQ(templates.GetValue("FKINDEXNAMETEMPLATE"), "  ");

  // The mode starts on 0 at every show.
  ShowActive(form);
  EXPECT_EQ(form.GetUpdateMode(), 0);
  form.done(mrCancel);
}

TEST(KeyIndexChoiceTest, MessagesComeInTheOrderPrimaryForeignAlternate) {
  EXPECT_EQ(ErrorOf([] { CheckKeyIndexChoice(false, "", true, "", true, ""); }),
            "Foreign key index name template is required.");
  EXPECT_EQ(ErrorOf([] { CheckKeyIndexChoice(false, "", false, "", true, "\t"); }),
            "Alternate key index name template is required.");
  EXPECT_EQ(ErrorOf([] { CheckKeyIndexChoice(true, "x", false, "", false, ""); }), "(no error)");
}

}  // namespace
