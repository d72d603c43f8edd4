// Choosing two targets and editing the conversion rules from the one to the
// other: what reaches the destination's rule file, and when nothing does.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "targets/zDCR.h"
#include "ui/controls/zPropertiesEditor.h"
#include "ui/dialogs/frmDCREdit.h"
#include "ui/dialogs/frmDCRSelectDBTypes.h"
#include "utils/zRegistry.h"
#include "zDefinitionDialogsSupport.h"

namespace {

const std::string kRulesKey = std::string(kAppRegistryKey) + "\\EditDataTypeConversionRules";
const std::string kHeader = std::string(kDCRHeaderLine) + "\r\n";

// Rules of "full" from "poor" (edited), "dbindependent" and two sources a
// reader that ignores case, or skips every line starting with "Source",
// would confuse with them.
const std::string kRuleFile = kHeader +
                              "poor;VARCHAR;;;TEXT;0;\r\n"
                              "dbindependent;CLOB;;;TEXT;0;\r\n"
                              "POOR;MEMO;;;TEXT;;\r\n"
                              "poor;NUMBER;5;9;INTEGER;0;0\r\n"
                              "Sourcedb;DATE;;;DATE;;\r\n"
                              "poor;NUMBER;1;4;SMALLINT;0;0\r\n";

class ConversionRulesWindowTest : public DefinitionDialogsTest {
protected:
  void WriteRules(const std::string& text) { std::ofstream(Definitions() + "full.dcr", std::ios::binary) << text; }
  std::unique_ptr<TFormDCREdit> OpenEditor(const std::string& source = "poor", const std::string& destination = "full") {
    auto form = std::make_unique<TFormDCREdit>(main_.get(), source, destination, catalogue_->GetTargetName(source),
                                               catalogue_->GetTargetName(destination));
    ShowActive(*form);
    return form;
  }
  static std::vector<std::string> Shown(const TFormDCREdit& form) {
    std::vector<std::string> rows;
    for (int i = 0; i < form.Grid->NodeCount(); ++i)
      rows.push_back(form.Grid->DoGetText(form.Grid->Node(i), 0) + " -> " +
                     form.Grid->DoGetText(form.Grid->Node(i), 1));
    return rows;
  }
  static QWidget* Control(const TFormDCREdit& form, const std::string& property) {
    for (std::size_t i = 0; i < form.Properties->Items.size(); ++i)
      if (form.Properties->Items[i]->PropertyName == property) return form.Properties->Controls[i];
    return nullptr;
  }
  // Typed into the panel and left pending: OK must take it.
  static void Enter(const TFormDCREdit& form, const std::string& property, const QString& text) {
    QWidget* control = Control(form, property);
    ASSERT_NE(control, nullptr) << property;
    if (auto* box = qobject_cast<QComboBox*>(control))
      box->setCurrentIndex(box->findText(text));
    else
      qobject_cast<QLineEdit*>(control)->setText(text);
  }
  static void Focus(TFormDCREdit& form, int row) { form.Grid->SelectObject(form.Rules()[row].get()); }
};

}  // namespace

TEST_F(ConversionRulesWindowTest, OKWritesTheSourcesRulesSortedAndKeepsEveryOtherLine) {
  WriteRules(kRuleFile);
  auto form = OpenEditor();
  EXPECT_EQ(form->windowTitle(), "Edit data type conversion rules");
  EXPECT_EQ(form->lSourceName->text(), "Poor Test Files 2");
  EXPECT_EQ(form->Grid->Model().Captions,
            (QStringList{"Poor Test Files 2 data type", "Full Test SQL 1 data type"}));
  EXPECT_EQ(Shown(*form), (std::vector<std::string>{"NUMBER (1-4) -> SMALLINT (0,0)", "NUMBER (5-9) -> INTEGER (0,0)",
                                                    "VARCHAR -> TEXT (0)"}));
  EXPECT_EQ(form->Properties->GetObject(), form->Rules()[0].get());
  EXPECT_TRUE(form->Properties->isVisible());
  // The source's names sorted without regard to case.
  auto* sourceTypes = qobject_cast<QComboBox*>(Control(*form, "SourceDataType"));
  ASSERT_NE(sourceTypes, nullptr);
  QStringList names;
  for (int i = 0; i < sourceTypes->count(); ++i) names << sourceTypes->itemText(i);
  EXPECT_EQ(names, (QStringList{"DATE", "LOGICAL", "MEMO", "NUMBER", "VARCHAR"}));
  ExpectCaptionsFit(*form);
  Screenshot(*form);

  // A new rule starts on the source's first type in list order.
  QTest::mouseClick(form->Grid->AddButton.data(), Qt::LeftButton);
  ASSERT_EQ(form->Rules().size(), 4u);
  EXPECT_EQ(form->Properties->GetObject(), form->Rules()[3].get());
  EXPECT_EQ(form->Rules()[3]->Rule.SourceDataType, "NUMBER");
  Enter(*form, "SourceDataType", "LOGICAL");
  Enter(*form, "DestinationDataType", "BOOLEAN");
  QTest::mouseClick(form->bOK, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(FileText("full.dcr"), kHeader +
                                      "poor;LOGICAL;;;BOOLEAN;;\r\n"
                                      "poor;NUMBER;1;4;SMALLINT;0;0\r\n"
                                      "poor;NUMBER;5;9;INTEGER;0;0\r\n"
                                      "poor;VARCHAR;;;TEXT;0;\r\n"
                                      "dbindependent;CLOB;;;TEXT;0;\r\n"
                                      "POOR;MEMO;;;TEXT;;\r\n"
                                      "Sourcedb;DATE;;;DATE;;\r\n");
}

TEST_F(ConversionRulesWindowTest, ARefusedRuleIsFocusedAndNothingIsWritten) {
  struct TCase {
    const char* name;
    std::function<void(ConversionRulesWindowTest&, TFormDCREdit&)> change;
    int focused;
    const char* refusal;
  };
  const TCase cases[] = {
      {"equal bounds",
       [](ConversionRulesWindowTest&, TFormDCREdit& f) {
         Focus(f, 1);
         Enter(f, "SourceLengthRangeFrom", "1");
         Enter(f, "SourceLengthRangeTo", "4");
       },
       0, "Duplicate source data type part found."},
      {"no destination type",
       [](ConversionRulesWindowTest&, TFormDCREdit& f) {
         QTest::mouseClick(f.Grid->AddButton.data(), Qt::LeftButton);
         Enter(f, "SourceLengthRangeFrom", "10");
       },
       2, "\"Destination data type\" must be specified."},
      {"separator in a conversion",
       [](ConversionRulesWindowTest&, TFormDCREdit& f) {
         Focus(f, 2);
         Enter(f, "DestinationLengthConversion", "0;1");
       },
       2, "\"Length conversion\" may not contain \";\" or a line break."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRules(kRuleFile);
    prompter_.Log.clear();
    auto form = OpenEditor();
    c.change(*this, *form);
    QTest::mouseClick(form->bOK, Qt::LeftButton);
    EXPECT_EQ(prompter_.Log, (TStringList{std::string("Error: ") + c.refusal}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Grid->GetFocusedObject(), form->Rules()[static_cast<std::size_t>(c.focused)].get());
    form->done(mrCancel);
    EXPECT_EQ(FileText("full.dcr"), kRuleFile);
  }
}

TEST_F(ConversionRulesWindowTest, RangesOfATypeWithoutLengthAreLockedAndCancelWritesNothing) {
  WriteRules(kRuleFile);
  auto form = OpenEditor();
  EXPECT_TRUE(Control(*form, "SourceLengthRangeFrom")->isEnabled());
  Enter(*form, "SourceDataType", "MEMO");
  form->Properties->ControlChanged(Control(*form, "SourceDataType"));
  EXPECT_FALSE(Control(*form, "SourceLengthRangeFrom")->isEnabled());
  EXPECT_FALSE(Control(*form, "SourceLengthRangeTo")->isEnabled());
  EXPECT_TRUE(Control(*form, "DestinationLengthConversion")->isEnabled());

  // Deleting every rule leaves the panel's text alone.
  while (!form->Rules().empty()) QTest::mouseClick(form->Grid->DeleteButton.data(), Qt::LeftButton);
  EXPECT_FALSE(form->Properties->isVisible());
  EXPECT_EQ(form->lPropertiesHeading->text(), "No conversion rule selected.");
  QTest::mouseClick(form->bCancel, Qt::LeftButton);
  EXPECT_EQ(FileText("full.dcr"), kRuleFile);
}

// The rule list has no cells to edit: Escape there, or in a panel field, is
// the window's Cancel, and the rule file keeps every byte.
TEST_F(ConversionRulesWindowTest, EscapeCancelsTheEditorAndWritesNothing) {
  WriteRules(kRuleFile);
  for (const bool fromPanel : {false, true}) {
    SCOPED_TRACE(fromPanel ? "panel" : "grid");
    auto form = OpenEditor();
    QTest::mouseClick(form->Grid->AddButton.data(), Qt::LeftButton);
    Enter(*form, "SourceDataType", "LOGICAL");
    QWidget* focus = form->Grid->View();
    if (fromPanel) focus = Control(*form, "DestinationDataType");
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrCancel);
    EXPECT_EQ(FileText("full.dcr"), kRuleFile);
  }
}

TEST_F(ConversionRulesWindowTest, WithoutARuleFileTheEditorStartsEmptyAndOKCreatesIt) {
  auto form = OpenEditor("full", "poor");
  EXPECT_EQ(FileText("poor.dcr"), "<none>");
  EXPECT_TRUE(form->Rules().empty());
  EXPECT_FALSE(form->Properties->isVisible());
  EXPECT_EQ(form->lPropertiesHeading->text(), "No conversion rule selected.");
  Screenshot(*form, "empty");
  QTest::mouseClick(form->bOK, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(FileText("poor.dcr"), kHeader);
}

TEST_F(ConversionRulesWindowTest, AFileThatCannotBeWrittenIsReportedAndTheEditorStaysOpen) {
  // A folder in the file's place: the rename onto it fails.
  std::filesystem::create_directory(Definitions() + "poor.dcr");
  auto form = OpenEditor("full", "poor");
  QTest::mouseClick(form->bOK, Qt::LeftButton);
  ASSERT_EQ(prompter_.Log.size(), 1u);
  EXPECT_EQ(prompter_.Log[0].rfind("Error: ", 0), 0u);
  EXPECT_TRUE(form->isVisible());
  form->done(mrCancel);
}

TEST_F(ConversionRulesWindowTest, TheTargetPairIsRememberedAndAMissingOneMustBeChosen) {
  // Nothing stored: the defaults are not installed here.
  std::string refusal;
  OnModal([&](QDialog& dialog) {
    auto& select = dynamic_cast<TFormDCRSelectTypes&>(dialog);
    EXPECT_EQ(select.cbSource->currentIndex(), -1);
    EXPECT_EQ(select.cbDestination->currentIndex(), -1);
    EXPECT_EQ(select.cbSource->count(), 3);  // the independent target included
    select.bOK->click();
    refusal = prompter_.Log.empty() ? "" : prompter_.Log.back();
    ExpectCaptionsFit(select);
    Screenshot(select);
    select.bCancel->click();
  });
  EditConversionRules(*catalogue_);
  EXPECT_EQ(refusal, "Error: Source database type not filled in.");

  WriteRegistryString(kRulesKey, "SourceDBID", "poor");
  WriteRegistryString(kRulesKey, "DestinationDBID", "ghost");
  WriteRules(kRuleFile);
  std::vector<std::string> seen;
  OnModal([&](QDialog& dialog) {
    if (auto* select = dynamic_cast<TFormDCRSelectTypes*>(&dialog)) {
      EXPECT_EQ(select->cbSource->currentText(), "Poor Test Files 2");
      EXPECT_EQ(select->cbDestination->currentIndex(), -1);
      select->bOK->click();
      seen.push_back(prompter_.Log.back());
      select->cbDestination->setCurrentIndex(select->cbDestination->findText("Full Test SQL 1"));
      select->bOK->click();
      return;
    }
    auto& edit = dynamic_cast<TFormDCREdit&>(dialog);
    seen.push_back(edit.lSourceName->text().toStdString() + " to " + edit.lDestinationName->text().toStdString());
    edit.bCancel->click();
  });
  EditConversionRules(*catalogue_);
  EXPECT_EQ(seen, (std::vector<std::string>{"Error: Destination database type not filled in.",
                                            "Poor Test Files 2 to Full Test SQL 1"}));
  EXPECT_EQ(ReadRegistryString(kRulesKey, "SourceDBID", ""), "poor");
  EXPECT_EQ(ReadRegistryString(kRulesKey, "DestinationDBID", ""), "full");
  EXPECT_EQ(FileText("full.dcr"), kRuleFile);
}
