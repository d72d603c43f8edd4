#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "ui/editors/frmFindReplace.h"
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zCodePanel.h"
#include "ui/editors/zEditor.h"
#include "ui/editors/zSQLHighlighter.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zQtCanvas.h"
#include "zEditorTestSupport.h"

namespace {

class CodeEditorTest : public EditorUiTest {
protected:
  // A panel of the size an embedder gives it, its options applied.
  std::unique_ptr<TCodePanel> MakePanel(std::string_view code = {}) {
    auto panel = std::make_unique<TCodePanel>();
    panel->resize(420, 260);
    panel->ApplyEditorSettings();
    if (!code.empty()) panel->SetCode(code);
    return panel;
  }
  static TVELCodeMemo& MemoOf(TCodePanel& panel) { return *panel.Editor->Memo; }
  static void PlaceCaret(TVELCodeMemo& memo, int position) {
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(position);
    memo.setTextCursor(cursor);
  }
  static void Type(QWidget& widget, const QString& text) { QTest::keyClicks(&widget, text); }
};

// The format the highlighter gave the character at a position of a line.
QTextCharFormat FormatAt(const QTextDocument& document, int line, int position) {
  const QTextBlock block = document.findBlockByNumber(line);
  for (const QTextLayout::FormatRange& range : block.layout()->formats())
    if (position >= range.start && position < range.start + range.length) return range.format;
  return {};
}

// What a user types into the file dialog's name box: selectFile leaves a
// shown dialog's box alone while it has the focus.
void ChooseFile(QFileDialog& dialog, const std::string& path) {
  const std::filesystem::path file(path);
  dialog.setDirectory(QString::fromStdString(file.parent_path().string()));
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromStdString(file.filename().string()));
}

std::string WriteBytes(const std::string& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST_F(CodeEditorTest, FirstUseStoresTheCompleteTextsAndASecondEditorKeepsThem) {
  auto panel = MakePanel();
  const std::string options = EditorTexts().Options;
  EXPECT_EQ(options.substr(0, options.find("Editorfont=")),
            "BKColor=clWindow;AutoIndent=1;BackIndent=1;WordWrap=1;LeftMargin=8;RightMargin=8;TabStops=4;");
  EXPECT_EQ(options.substr(options.find("Editorfont="), 23), "Editorfont=Courier New,");
  EXPECT_TRUE(options.ends_with(";EndOfTextIndicatorColor=clRed;EndOfTextIndicatorWidth=1")) << options;
  EXPECT_EQ(EditorTexts().Styles,
            "Comments=clBlue+$FFFFFFFF+0+1+0;Keywords=$FFFFFFFF+$FFFFFFFF+1+0+0;Numbers=clRed+$FFFFFFFF+0+0+0;"
            "Strings=clBlack+clSilver+0+0+0;Operators=clRed+$FFFFFFFF+1+0+0");
  const std::string styles = EditorTexts().Styles;
  TVELEditor second;
  second.ApplyEditorSettings();
  EXPECT_EQ(EditorTexts().Options, options);
  EXPECT_EQ(EditorTexts().Styles, styles);
  Screenshot(*panel);
}

TEST_F(CodeEditorTest, StoredTextsAreCompletedOrAppliedAsTheyRead) {
  struct Case {
    const char* Options;
    const char* Styles;
    const char* Written;  // in the written-back text
  } cases[] = {
      {"TabStops=", "", "TabStops=4"},
      {"", "Numbers=   ", "Numbers=clRed+$FFFFFFFF+0+0+0"},
      {"LeftMargin=x", "", "LeftMargin=x"},
      {"BKColor=nonsense", "", "BKColor=clWindow"},
      {"", "Strings=clRed+clBlue", "Strings=clBlack+clSilver+0+0+0"},
  };
  for (const Case& c : cases) {
    EditorTexts().Options = c.Options;
    EditorTexts().Styles = c.Styles;
    TCodePanel panel;
    panel.ApplyEditorSettings();
    EXPECT_NE((EditorTexts().Options + ";" + EditorTexts().Styles).find(c.Written), std::string::npos)
        << c.Options << c.Styles;
    EXPECT_EQ(EditorTexts().Options.find(";;"), std::string::npos);
  }

  EditorTexts().Options = "LeftMargin=x";
  auto panel = MakePanel();
  EXPECT_EQ(MemoOf(*panel).Margins().left(), 0);

  EditorTexts().Options = "BKColor=$00FF0000;TabStops=8;WordWrap=0;LeftMargin=20;RightMargin=5";
  panel = MakePanel();
  TVELCodeMemo& memo = MemoOf(*panel);
  EXPECT_EQ(memo.palette().color(QPalette::Base), QColor(0, 0, 255));
  EXPECT_DOUBLE_EQ(memo.tabStopDistance(), 8 * QFontMetricsF(memo.font()).horizontalAdvance(QLatin1Char(' ')));
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(memo.Margins(), QMargins(20, 0, 5, 0));
}

TEST_F(CodeEditorTest, EachPieceOfCodeGetsItsElementsFormat) {
  auto panel = MakePanel("SELECT 'a' -- c\r\n/* d */ 12 + \"q\" x");
  const QTextDocument& document = *MemoOf(*panel).document();
  const QColor blue(0, 0, 255), red(255, 0, 0), silver(192, 192, 192);
  EXPECT_EQ(FormatAt(document, 0, 0).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(document, 0, 8).background().color(), silver);
  EXPECT_EQ(FormatAt(document, 0, 8).foreground().color(), QColor(0, 0, 0));
  EXPECT_TRUE(FormatAt(document, 0, 12).fontItalic());
  EXPECT_EQ(FormatAt(document, 0, 14).foreground().color(), blue);
  EXPECT_TRUE(FormatAt(document, 1, 3).fontItalic());
  EXPECT_EQ(FormatAt(document, 1, 8).foreground().color(), red);
  EXPECT_NE(FormatAt(document, 1, 8).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(document, 1, 11).foreground().color(), red);
  EXPECT_EQ(FormatAt(document, 1, 11).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(document, 1, 14).background().color(), silver);
  // A plain name keeps the memo's own look.
  EXPECT_FALSE(FormatAt(document, 1, 17).hasProperty(QTextFormat::ForegroundBrush));

  panel->SetCode("a /* b\r\nSELECT 1\r\nc */ d");
  EXPECT_TRUE(FormatAt(document, 1, 0).fontItalic());
  EXPECT_TRUE(FormatAt(document, 1, 7).fontItalic());
  EXPECT_TRUE(FormatAt(document, 2, 0).fontItalic());
  EXPECT_FALSE(FormatAt(document, 2, 5).fontItalic());
  // Closing the comment recolours the lines after it.
  QTextCursor cursor(MemoOf(*panel).document());
  cursor.setPosition(6);
  cursor.insertText(QStringLiteral(" */"));
  EXPECT_EQ(FormatAt(document, 1, 0).fontWeight(), QFont::Bold);
}

TEST_F(CodeEditorTest, TokensEndWhereSqlEndsThem) {
  auto panel = MakePanel();
  const QTextDocument& document = *MemoOf(*panel).document();
  const QColor silver(192, 192, 192), red(255, 0, 0);
  struct Case {
    const char* Code;
    int Position;
    const char* Look;  // "string", "number", "comment" or "plain"
  } cases[] = {
      {"x = 'it''s' + 1", 9, "string"},      // a doubled quote stays inside
      {"x = 'it''s' + 1", 14, "number"},
      {"select t1 from t", 8, "plain"},      // digits inside a name
      {"x = 1.5e3", 8, "number"},
      {"a - b -- c", 4, "plain"},            // one minus is an operator, not a comment
      {"a - b -- c", 9, "comment"},
      {"'open string", 11, "string"},
      {"x /* a */ y", 10, "plain"},
  };
  for (const Case& c : cases) {
    panel->SetCode(c.Code);
    const QTextCharFormat format = FormatAt(document, 0, c.Position);
    const std::string look = format.background().color() == silver ? "string"
                             : format.fontItalic()                  ? "comment"
                             : format.foreground().color() == red && format.fontWeight() != QFont::Bold
                                 ? "number"
                                 : "plain";
    EXPECT_EQ(look, c.Look) << c.Code << " at " << c.Position;
  }
}

TEST_F(CodeEditorTest, KeysIndentOvertypeAndTypePastTheLineEnd) {
  auto panel = MakePanel("    abc");
  TVELCodeMemo& memo = MemoOf(*panel);
  ShowActive(*panel);
  memo.setFocus();
  memo.moveCursor(QTextCursor::End);
  QTest::keyClick(&memo, Qt::Key_Return);
  Type(memo, QStringLiteral("x"));
  EXPECT_EQ(panel->GetCode(), "    abc\r\n    x");

  panel->SetCode("  a\r\n      b");
  PlaceCaret(memo, 10);
  QTest::keyClick(&memo, Qt::Key_Backspace);
  EXPECT_EQ(panel->GetCode(), "  a\r\n  b");
  QTest::keyClick(&memo, Qt::Key_Backspace);
  EXPECT_EQ(panel->GetCode(), "  a\r\nb");

  panel->SetCode("ab\r\ncd");
  PlaceCaret(memo, 2);
  for (int i = 0; i < 3; ++i) QTest::keyClick(&memo, Qt::Key_Right);
  EXPECT_EQ(memo.VirtualColumns(), 3);
  Type(memo, QStringLiteral("x"));
  EXPECT_EQ(panel->GetCode(), "ab   x\r\ncd");
  QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(panel->GetCode(), "ab\r\ncd");

  panel->SetCode("abc");
  PlaceCaret(memo, 0);
  QTest::keyClick(&memo, Qt::Key_Insert);
  Type(memo, QStringLiteral("y"));
  EXPECT_EQ(panel->GetCode(), "ybc");
  EXPECT_GT(memo.cursorWidth(), 1);
  QTest::keyClick(&memo, Qt::Key_Insert);
  Type(memo, QStringLiteral("z"));
  EXPECT_EQ(panel->GetCode(), "yzbc");

  // The editor's own keys type nothing into the text.
  for (Qt::Key key : {Qt::Key_F, Qt::Key_H}) {
    QTest::keyClick(&memo, key, Qt::ControlModifier);
    panel->Editor->FindDialog()->hide();
    memo.activateWindow();
    memo.setFocus();
  }
  EXPECT_EQ(panel->GetCode(), "yzbc");
  QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(memo.textCursor().selectedText(), QStringLiteral("yzbc"));
}

TEST_F(CodeEditorTest, VerticalMovesKeepTheColumnPastShorterLines) {
  auto panel = MakePanel("abcdef\r\nab\r\nabcdefgh");
  TVELCodeMemo& memo = MemoOf(*panel);
  ShowActive(*panel);
  memo.setFocus();
  PlaceCaret(memo, 5);
  QTest::keyClick(&memo, Qt::Key_Down);
  EXPECT_EQ(memo.textCursor().position(), 9);
  EXPECT_EQ(memo.VirtualColumns(), 3);
  QTest::keyClick(&memo, Qt::Key_Down);
  EXPECT_EQ(memo.textCursor().positionInBlock(), 5);
  EXPECT_EQ(memo.VirtualColumns(), 0);
}

TEST_F(CodeEditorTest, AClickPastTheLineEndPlacesTheCaretThere) {
  EditorTexts().Options = "WordWrap=0";
  auto panel = MakePanel("ab\r\ncd");
  TVELCodeMemo& memo = MemoOf(*panel);
  ShowActive(*panel);
  memo.setFocus();
  PlaceCaret(memo, 2);
  const QRect end = memo.cursorRect();
  const int charWidth = QFontMetrics(memo.font()).horizontalAdvance(QLatin1Char(' '));
  QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(end.left() + 4 * charWidth + 1, end.center().y()));
  EXPECT_EQ(memo.textCursor().position(), 2);
  EXPECT_EQ(memo.VirtualColumns(), 4);
  Type(memo, QStringLiteral("x"));
  EXPECT_EQ(panel->GetCode(), "ab    x\r\ncd");
  // A click inside the text puts the caret back into it.
  QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(end.left() - charWidth, end.center().y()));
  EXPECT_EQ(memo.VirtualColumns(), 0);
}

TEST_F(CodeEditorTest, FindTakesTheSelectionOrTheWordAtTheCaret) {
  auto panel = MakePanel("select name from t where name = 1");
  TVELCodeMemo& memo = MemoOf(*panel);
  ShowActive(*panel);
  memo.setFocus();
  PlaceCaret(memo, 9);
  QTest::keyClick(&memo, Qt::Key_F, Qt::ControlModifier);
  TFormFindReplace& dialog = *panel->Editor->FindDialog();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.FindText(), QStringLiteral("name"));
  Screenshot(dialog);
  ExpectCaptionsFit(dialog);

  for (int length : {63, 64}) {
    panel->SetCode(std::string(70, 'q'));
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(length, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    dialog.SetFindText(QStringLiteral("before"));
    panel->Editor->ShowFindDialog();
    EXPECT_EQ(dialog.FindText(), length == 63 ? QString(63, QLatin1Char('q')) : QStringLiteral("before")) << length;
  }
}

TEST_F(CodeEditorTest, FindAndReplaceSayWhenNothingIsFound) {
  auto panel = MakePanel("abc");
  TFormFindReplace& dialog = *panel->Editor->FindDialog();
  dialog.eFind->setText(QStringLiteral("zz"));
  dialog.show();
  dialog.bFind->click();
  EXPECT_FALSE(dialog.isVisible());
  dialog.eReplace->setText(QStringLiteral("y"));
  dialog.bReplace->click();
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: Search string not found.", "Error: Search string not found"}));
  EXPECT_EQ(panel->GetCode(), "abc");

  dialog.eFind->setText(QStringLiteral("B"));
  dialog.bFind->click();
  EXPECT_EQ(MemoOf(*panel).textCursor().selectedText(), QStringLiteral("b"));
  dialog.cbMatchCase->setChecked(true);
  PlaceCaret(MemoOf(*panel), 0);
  dialog.bFind->click();
  EXPECT_EQ(prompter_.Log.size(), 3u);
}

TEST_F(CodeEditorTest, ReplaceAllGoesOnInTheSearchDirectionOnly) {
  struct Case {
    int Caret;
    bool Down;
    const char* Expected;
  } cases[] = {
      {0, true, "aa aa aa"},
      {2, true, "a aa aa"},
      {3, false, "aa aa a"},
      {5, false, "aa aa aa"},
  };
  for (const Case& c : cases) {
    auto panel = MakePanel("a a a");
    TFormFindReplace& dialog = *panel->Editor->FindDialog();
    dialog.eFind->setText(QStringLiteral("a"));
    dialog.eReplace->setText(QStringLiteral("aa"));
    (c.Down ? dialog.rbDown : dialog.rbUp)->setChecked(true);
    PlaceCaret(MemoOf(*panel), c.Caret);
    dialog.bReplaceAll->click();
    EXPECT_EQ(panel->GetCode(), c.Expected) << c.Caret << " " << c.Down;
    // All replacements are one step of the undo list.
    MemoOf(*panel).undo();
    EXPECT_EQ(panel->GetCode(), "a a a");
  }
  EXPECT_TRUE(prompter_.Log.empty());
}

TEST_F(CodeEditorTest, F3RepeatsTheLastModeWhateverModifiersAreHeld) {
  auto panel = MakePanel("b b b");
  TVELCodeMemo& memo = MemoOf(*panel);
  ShowActive(*panel);
  memo.setFocus();
  PlaceCaret(memo, 0);
  QTest::keyClick(&memo, Qt::Key_H, Qt::ControlModifier);
  TFormFindReplace& dialog = *panel->Editor->FindDialog();
  EXPECT_EQ(dialog.FindText(), QStringLiteral("b"));
  dialog.eReplace->setText(QStringLiteral("c"));
  dialog.hide();
  memo.activateWindow();
  memo.setFocus();
  QTest::keyClick(&memo, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(panel->GetCode(), "c b b");
  QTest::keyClick(&memo, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(panel->GetCode(), "c c b");

  QTest::keyClick(&memo, Qt::Key_F, Qt::ControlModifier);
  dialog.eFind->setText(QStringLiteral("b"));
  dialog.hide();
  memo.activateWindow();
  memo.setFocus();
  QTest::keyClick(&memo, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(panel->GetCode(), "c c b");
  EXPECT_EQ(memo.textCursor().selectionStart(), 4);
}

// The rows of the memo's viewport that hold pure red.
std::vector<int> RedRows(QWidget& viewport) {
  const QImage image = viewport.grab().toImage();
  std::vector<int> rows;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(255, 0, 0)) {
        rows.push_back(y);
        break;
      }
  return rows;
}

TEST_F(CodeEditorTest, TheEndOfTextMarkStandsUnderTheLastLine) {
  for (int width : {1, 3}) {
    EditorTexts().Options = "EndOfTextIndicatorWidth=" + std::to_string(width);
    auto panel = MakePanel("abc\r\ndef");
    ShowActive(*panel);
    TVELCodeMemo& memo = MemoOf(*panel);
    // The last line ends where the caret at the end of the text ends.
    memo.moveCursor(QTextCursor::End);
    const int below = memo.cursorRect().bottom() + 1;
    std::vector<int> expected;
    for (int i = 0; i < width; ++i) expected.push_back(below + i);
    EXPECT_EQ(RedRows(*memo.viewport()), expected) << width;
    if (width == 3) Screenshot(*panel);
  }
}

TEST_F(CodeEditorTest, TheToolBarShowsTenHintedButtons) {
  TVELEditor editor;
  const char* hints[] = {"Open file", "Save to file", "Cut", "Copy to clipboard", "Paste from clipboard", "Undo",
                         "Redo", "Find text", "Find and replace text", "Editor options"};
  const int lefts[] = {4, 30, 60, 86, 112, 142, 168, 198, 224, 254};
  ASSERT_EQ(editor.ToolBar->findChildren<QToolButton*>().size(), 10);
  for (int i = 0; i < 10; ++i) {
    QToolButton* button = editor.ToolButtons[static_cast<std::size_t>(i)];
    EXPECT_EQ(button->toolTip().toStdString(), hints[i]);
    EXPECT_EQ(button->geometry(), QRect(lefts[i], 4, 26, 24)) << hints[i];
    EXPECT_FALSE(button->icon().isNull()) << hints[i];
    EXPECT_TRUE(button->autoRaise());
  }
  EXPECT_EQ(editor.ToolBar->height(), 29);
}

TEST_F(CodeEditorTest, OpenReadsEveryEncodingAndKeepsTheTextWhenTheFileCannotBeRead) {
  auto panel = MakePanel("kept");
  std::string chosen;
  bool removeFirst = false;
  OnModal([&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_TRUE(files.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(files.nameFilters().join(QString()).isEmpty() || files.nameFilters() == QStringList{"All Files (*)"});
    ChooseFile(files, chosen);
    if (removeFirst) std::filesystem::remove(chosen);
    dialog.done(QDialog::Accepted);
  });
  const std::string utf8 = "Gr\xC3\xB6\xC3\x9F" "e";
  for (const std::string& bytes : {utf8 + "\r\nx", "\xEF\xBB\xBF" + utf8 + "\nx", std::string("Gr\xF6\xDF" "e\rx")}) {
    panel->SetCode("kept");
    chosen = WriteBytes(dir_, "code.sql", bytes);
    panel->Editor->OpenFile();
    EXPECT_EQ(panel->GetCode(), utf8 + "\r\nx");
  }
  // The load is one undo step.
  MemoOf(*panel).undo();
  EXPECT_EQ(panel->GetCode(), "kept");

  chosen = WriteBytes(dir_, "gone.sql", "lost");
  removeFirst = true;
  EXPECT_THROW(panel->Editor->OpenFile(), EVELError);
  EXPECT_EQ(panel->GetCode(), "kept");
}

TEST_F(CodeEditorTest, SaveWritesUtf8WithCrLf) {
  auto panel = MakePanel("a\r\n\xC3\xA4");
  const std::string path = dir_ + "/saved.sql";
  OnModal([&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
    ChooseFile(files, path);
    dialog.done(QDialog::Accepted);
  });
  panel->Editor->SaveFile();
  EXPECT_EQ(ReadFileBytes(path), "a\r\n\xC3\xA4\r\n");
  // An existing file is replaced only when the user agrees.
  panel->SetCode("b");
  prompter_.Answer = mrNo;
  panel->Editor->SaveFile();
  EXPECT_EQ(ReadFileBytes(path), "a\r\n\xC3\xA4\r\n");
  ASSERT_EQ(prompter_.Log.size(), 1u);
  EXPECT_TRUE(prompter_.Log[0].starts_with("Dialog ") || prompter_.Log[0].starts_with("Confirm: ")) << prompter_.Log[0];
}

TEST_F(CodeEditorTest, PastedBreaksBecomeLines) {
  auto panel = MakePanel("x");
  TVELCodeMemo& memo = MemoOf(*panel);
  memo.moveCursor(QTextCursor::End);
  QGuiApplication::clipboard()->setText(QStringLiteral("1\r\n2\r3\n4"));
  memo.paste();
  EXPECT_EQ(memo.document()->blockCount(), 4);
  EXPECT_EQ(panel->GetCode(), "x1\r\n2\r\n3\r\n4");
}

}  // namespace
