/*
 * Drives the options dialog, the SQL editor dialog and the code panel as a user would, and checks
 * what reaches the stored texts and the memo. Each test hands OnModal a handler before the call
 * that opens a dialog; the handler runs while that dialog is up and must close it. EditorTexts
 * holds the stored options and styles that the tests compare before and after. ApplyEditorSettings
 * comes first, so that those texts are complete before a dialog reads them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "elements/zSettingsList.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmEditorOptions.h"
#include "ui/editors/frmExtendedEditor.h"
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zCodePanel.h"
#include "ui/editors/zEditor.h"
#include "zEditorTestSupport.h"

namespace {

class EditorWindowsTest : public EditorUiTest {
protected:
  // The keys whose values differ between two option texts.
  static TStringList ChangedKeys(const std::string& before, const std::string& after) {
    // Walks the names of the second text, so a key that exists only in the first one is not
    // reported.
    TVELSettingsList a, b;
    a.AddText(before);
    b.AddText(after);
    TStringList keys;
    for (int i = 0; i < b.Count(); ++i)
      if (a.GetValue(b.GetName(i)) != b.GetValue(b.GetName(i))) keys.push_back(b.GetName(i));
    return keys;
  }
  static void SetRow(TFormEditorOptions& form, const std::string& key, const std::string& shown) {
    form.Inspector->SetDisplayValue(form.Inspector->RowOfKey(key), shown);
  }
};

TEST_F(EditorWindowsTest, OptionsDialogShowsTheRowsAndWritesOnlyWhatChanged) {
  TVELEditor editor;
  editor.ApplyEditorSettings();
  // Taken after ApplyEditorSettings, so the defaults it fills in do not show up as changes made by
  // the dialog.
  const std::string before = EditorTexts().Options;
  int fired = 0;
  editor.OnOptionsChanged = [&](QWidget* sender) {
    EXPECT_EQ(sender, &editor);
    ++fired;
  };
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEditorOptions&>(dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Editor options"));
    EXPECT_EQ(form.HelpTopic, "codeeditor");
    EXPECT_EQ(form.Inspector->Keys(),
              (TStringList{"", "BKColor", "Wordwrap", "AutoIndent", "BackIndent", "TabStops", "LeftMargin",
                           "RightMargin", "Editorfont", "", "EndOfTextIndicatorColor", "EndOfTextIndicatorWidth"}));
    EXPECT_EQ(form.Pages->currentWidget(), form.tsGeneral);
    Screenshot(form, "_general");
    ExpectCaptionsFit(form);
    SetRow(form, "BackIndent", "False");
    SetRow(form, "EndOfTextIndicatorWidth", "3");
    form.bOK->click();
  });
  editor.ShowOptions();
  EXPECT_EQ(ChangedKeys(before, EditorTexts().Options), (TStringList{"BackIndent", "EndOfTextIndicatorWidth"}));
  // "Wordwrap" wrote the value of "WordWrap" in its place.
  EXPECT_EQ(EditorTexts().Options.find("Wordwrap"), std::string::npos);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(editor.Memo->Look().EndOfTextWidth, 3);
  EXPECT_FALSE(editor.Memo->Look().BackIndent);
}

TEST_F(EditorWindowsTest, OkWithoutARealChangeNeitherAppliesNorFires) {
  TVELEditor editor;
  editor.ApplyEditorSettings();
  int fired = 0;
  editor.OnOptionsChanged = [&](QWidget*) { ++fired; };
  // The empty string stands for touching no row; CLWINDOW is the stored colour in another case,
  // which must count as no change.
  for (const char* shown : {"", "CLWINDOW"}) {
    OnModal([&](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEditorOptions&>(dialog);
      if (*shown) SetRow(form, "BKColor", shown);
      form.bOK->click();
    });
    // Were the options applied, the memo would show this colour again.
    editor.Memo->setPalette(QPalette(Qt::green));
    editor.ShowOptions();
    EXPECT_EQ(fired, 0) << shown;
    // The green base colour is still there, so the memo was not given the options again.
    EXPECT_EQ(editor.Memo->palette().color(QPalette::Base), QPalette(Qt::green).color(QPalette::Base)) << shown;
  }
  // With Cancel even a real change, TabStops 7, must reach neither the stored text nor the event.
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEditorOptions&>(dialog);
    SetRow(form, "TabStops", "7");
    form.bCancel->click();
  });
  const std::string before = EditorTexts().Options;
  editor.ShowOptions();
  EXPECT_EQ(EditorTexts().Options, before);
  EXPECT_EQ(fired, 0);
}

TEST_F(EditorWindowsTest, EachElementKeepsItsEditsAcrossSwitches) {
  TVELEditor editor;
  editor.ApplyEditorSettings();
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEditorOptions&>(dialog);
    QStringList items;
    for (int i = 0; i < form.cbElement->count(); ++i) items << form.cbElement->itemText(i);
    EXPECT_EQ(items, (QStringList{"Comments", "Numbers", "Operators", "Keywords", "Strings"}));
    EXPECT_EQ(form.ShownElement(), "Comments");
    EXPECT_TRUE(form.cbItalic->isChecked());
    EXPECT_EQ(form.cpText->Color(), clBlue);
    form.cbBold->setChecked(true);
    form.cbElement->setCurrentIndex(1);
    // The index is set from code, so the test calls ElementSwitch itself to store the edits of the
    // element being left and show those of the new one.
    form.ElementSwitch();
    EXPECT_FALSE(form.cbBold->isChecked());
    form.cbUnderline->setChecked(true);
    form.cpBackground->SetColor(clYellow);
    form.cbElement->setCurrentIndex(0);
    form.ElementSwitch();
    EXPECT_TRUE(form.cbBold->isChecked());
    EXPECT_FALSE(form.cbUnderline->isChecked());
    form.cbElement->setCurrentIndex(1);
    form.ElementSwitch();
    EXPECT_TRUE(form.cbUnderline->isChecked());
    form.Pages->setCurrentWidget(form.tsColors);
    Screenshot(form, "_colors");
    ExpectCaptionsFit(form);
    form.bOK->click();
  });
  editor.ShowOptions();
  TVELSettingsList styles;
  styles.AddText(EditorTexts().Styles);
  // Comments starts as clBlue+$FFFFFFFF+0+1+0; the last three parts are bold, italic and
  // underline, so ticking bold gives 1+1+0.
  EXPECT_EQ(styles.GetValue("Comments"), "clBlue+$FFFFFFFF+1+1+0");
  EXPECT_EQ(styles.GetValue("Numbers"), "clRed+clYellow+0+0+1");
  // The highlighter must have taken the new style as well, not just the stored text.
  EXPECT_EQ(editor.Highlighter()->Style(TVELSyntaxElement::Numbers).Background, clYellow);
}

TEST_F(EditorWindowsTest, CodeEditorButtonOpensTheSqlEditorAndOkCopiesBack) {
  TCodePanel panel;
  panel.resize(420, 260);
  panel.ApplyEditorSettings();
  panel.SetCode("select 1");
  ShowActive(panel);
  Screenshot(panel, "_panel");
  ExpectCaptionsFit(panel);
  EXPECT_EQ(panel.Button1->text(), QStringLiteral("Code editor..."));
  EXPECT_EQ(panel.Button1->geometry(), QRect(0, 2, 140, 25));
  EXPECT_FALSE(panel.Button2->isVisibleTo(&panel));
  OnModal([&](QDialog& dialog) {
    auto& form = dynamic_cast<TFormExtendedEditor&>(dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("SQL editor"));
    EXPECT_EQ(form.Editor->GetText(), "select 1");
    EXPECT_TRUE(form.Editor->ToolBar->isVisible());
    form.Editor->SetText("select 2\r\nfrom t");
    Screenshot(form, "_sql_editor");
    ExpectCaptionsFit(form);
    form.bOK->click();
  });
  panel.Button1->click();
  // The line break set in the dialog comes back as the same two characters, CR and LF.
  EXPECT_EQ(panel.GetCode(), "select 2\r\nfrom t");
}

TEST_F(EditorWindowsTest, OptionsChangedInTheSqlEditorReachThePanelEvenOnCancel) {
  TCodePanel panel;
  panel.ApplyEditorSettings();
  panel.SetCode("select 1");
  QWidget* sender = nullptr;
  panel.OnOptionsChanged = [&](QWidget* from) { sender = from; };
  // This handler serves two dialogs. The first call gets the SQL editor, and clicking its tool
  // button opens the options dialog inside that call, which enters the handler again and returns
  // early.
  OnModal([&](QDialog& dialog) {
    if (auto* options = dynamic_cast<TFormEditorOptions*>(&dialog)) {
      SetRow(*options, "TabStops", "9");
      options->bOK->click();
      return;
    }
    auto& form = dynamic_cast<TFormExtendedEditor&>(dialog);
    form.Editor->SetText("changed");
    form.Editor->ToolButtons[9]->click();
    EXPECT_EQ(form.Editor->Memo->Look().TabStops, 9);
    form.bCancel->click();
  });
  panel.OpenExtendedEditor();
  // Cancel drops the typed text, yet the options were already confirmed in their own dialog, so
  // TabStops 9 holds in the panel too.
  EXPECT_EQ(panel.GetCode(), "select 1");
  EXPECT_EQ(panel.Editor->Memo->Look().TabStops, 9);
  // The event names the panel as its sender, not the editor in the closed dialog.
  EXPECT_EQ(sender, &panel);
}

TEST_F(EditorWindowsTest, AnEmbeddingFormKeepsTheMemosFont) {
  // The application font is set before the form exists, so the form has a font to pass down that
  // differs from the memo's.
  main_->setFont(QFont(QStringLiteral("DejaVu Sans"), 13));
  TFormSTD form(nullptr, "FormCodeHost");
  auto* panel = new TCodePanel(form.Panel1);
  form.Panel1Layout->addWidget(panel);
  panel->ApplyEditorSettings();
  // Remembered before the form runs, because showing it is the moment when the form's font could
  // spread to its children.
  const QFont own = panel->Editor->Memo->font();
  OnModal([&](QDialog& dialog) {
    EXPECT_EQ(panel->Editor->Memo->font(), own);
    EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Sans"));
    dialog.reject();
  });
  RunModal(form);
}

}  // namespace
