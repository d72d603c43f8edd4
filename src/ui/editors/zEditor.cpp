/*
 * Puts a code memo under a bar of buttons and drives it from the buttons, the keyboard and a find
 * dialog. Text enters through ReplaceWholeText, whether it comes from SetText or from an opened
 * file, and leaves through GetText. A find or replace starts by setting findMode_ and showing the
 * dialog, whose callbacks run DoFind or DoReplace; F3 later repeats whichever of the two findMode_
 * names. Shared options live in global texts: ShowOptions lets a form edit them, and
 * ApplyEditorSettings fills their gaps and carries them to the memo and its highlighter.
 */
#include "ui/editors/zEditor.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "elements/zSettingsList.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmEditorOptions.h"
#include "ui/editors/frmFindReplace.h"
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zSQLHighlighter.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

// The resource initialiser of a static library is not linked in by itself,
// and Q_INIT_RESOURCE cannot stand inside a namespace.
static void InitEditorGlyphs() { Q_INIT_RESOURCE(editor_glyphs); }

namespace {

// Gives the selected text with ordinary line feeds, or an empty string when nothing is selected.
QString TextOf(const QTextCursor& cursor) {
  // A selection holds paragraph separators where the lines break.
  QString text = cursor.selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

}  // namespace

TVELEditor::TVELEditor(QWidget* parent) : QFrame(parent) {
  InitEditorGlyphs();
  setObjectName(QStringLiteral("Editor"));
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ToolBar = new QWidget(this);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  // Buttons start 4 pixels down and are 24 high, so they end at 28 and just fit.
  ToolBar->setFixedHeight(29);
  layout->addWidget(ToolBar);
  ClientPanel = new QWidget(this);
  ClientPanel->setObjectName(QStringLiteral("ClientPanel"));
  auto* clientLayout = new QVBoxLayout(ClientPanel);
  clientLayout->setContentsMargins(8, 8, 8, 8);
  Memo = new TVELCodeMemo(ClientPanel);
  clientLayout->addWidget(Memo);
  layout->addWidget(ClientPanel, 1);
  findDialog_ = new TFormFindReplace(this);
  // The dialog only reports its buttons; searching stays here, so F3 can run the same code while
  // the dialog is hidden.
  findDialog_->OnFind = [this] { DoFind(); };
  findDialog_->OnReplace = [this] { DoReplace(); };
  Memo->OnKeyDown = [this](QKeyEvent* event) { EditorKeyDown(event); };

  // Left positions advance by 26, the button width, inside a group and by 30 between groups: 4 and
  // 30 are files, then 60 starts the clipboard group.
  AddToolButton(0, "EDITOROPEN", "Open file", 4, [this] { OpenFile(); });
  AddToolButton(1, "EDITORSAVE", "Save to file", 30, [this] { SaveFile(); });
  AddToolButton(2, "EDITORCUT", "Cut", 60, [this] { Memo->cut(); });
  AddToolButton(3, "EDITORCOPY", "Copy to clipboard", 86, [this] { Memo->copy(); });
  AddToolButton(4, "EDITORPASTE", "Paste from clipboard", 112, [this] { Memo->paste(); });
  AddToolButton(5, "EDITORUNDO", "Undo", 142, [this] { Memo->undo(); });
  AddToolButton(6, "EDITORREDO", "Redo", 168, [this] { Memo->redo(); });
  AddToolButton(7, "EDITORFIND", "Find text", 198, [this] {
    // The mode must be set by whoever opens the dialog, because ShowFindDialog leaves it alone and
    // F3 reads it later.
    findMode_ = TFindMode::Find;
    ShowFindDialog();
  });
  AddToolButton(8, "EDITORFINDREPLACE", "Find and replace text", 224, [this] {
    findMode_ = TFindMode::Replace;
    ShowFindDialog();
  });
  AddToolButton(9, "EDITOROPTIONS", "Editor options", 254, [this] { ShowOptions(); });
}

// The index is the slot in ToolButtons and is not checked, so it must stay within 0 to 9. The
// glyph serves both as the object name and as the name of the picture in the resources.
void TVELEditor::AddToolButton(int index, const char* glyph, const char* hint, int left,
                               std::function<void()> action) {
  auto* button = new QToolButton(ToolBar);
  button->setObjectName(QString::fromLatin1(glyph));
  button->setAutoRaise(true);
  button->setIcon(QIcon(QStringLiteral(":/editor_glyphs/%1.png").arg(QString::fromLatin1(glyph))));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(QString::fromLatin1(hint));
  button->setGeometry(left, 4, 26, 24);
  // Without focus of its own, a clicked button leaves the caret and keyboard in the memo.
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QToolButton::clicked, this, GuardedSlot([action = std::move(action)] { action(); }));
  ToolButtons[static_cast<std::size_t>(index)] = button;
}

TVELSQLHighlighter* TVELEditor::Highlighter() const { return Memo->Highlighter(); }

void TVELEditor::SetText(std::string_view text) { ReplaceWholeText(ToQString(text)); }

// The document gives single line feeds, so each is widened here: "a", LF, "b" comes out as "a", CR
// LF, "b".
std::string TVELEditor::GetText() const {
  QString text = Memo->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQString(text);
}

// Selects the document and inserts over it, because setPlainText would clear the undo history.
void TVELEditor::ReplaceWholeText(const QString& text) {
  QTextCursor cursor(Memo->document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(TVELCodeMemo::NormalizeBreaks(text));
  cursor.endEditBlock();
  // Insertion leaves the cursor behind the last character; this puts the caret at the start of the
  // new text.
  cursor.movePosition(QTextCursor::Start);
  Memo->setTextCursor(cursor);
}

// The new text goes in as an ordinary edit, so Undo brings back what was there before the file was
// opened.
void TVELEditor::OpenFile() {
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("OpenDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Read first: a file that cannot be read leaves the text being edited.
  const std::string text = ReadTextFile(FromQPath(dialog.selectedFiles().constFirst()));
  ReplaceWholeText(ToQString(text));
}

void TVELEditor::SaveFile() {
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The program's own question, which tests can answer.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::filesystem::path fileName = FromQPath(dialog.selectedFiles().constFirst());
  // A refusal ends here, before anything is written.
  if (!ConfirmOverwrite(fileName)) return;
  WriteFileAtomically(fileName, NormalizeLineBreaks(GetText()));
}

void TVELEditor::ShowFindDialog() {
  const QTextCursor cursor = Memo->textCursor();
  // A copy, so that selecting the word does not change the selection the user sees.
  QTextCursor word = cursor;
  word.select(QTextCursor::WordUnderCursor);
  const std::string text = ChooseFindText(cursor.hasSelection(), FromQString(TextOf(cursor)),
                                          FromQString(TextOf(word)), FromQString(findDialog_->FindText()));
  findDialog_->SetFindText(ToQString(text));
  findDialog_->show();
  findDialog_->raise();
  findDialog_->activateWindow();
}

QTextCursor TVELEditor::Search(int from) const {
  QTextDocument::FindFlags flags;
  if (!findDialog_->Down()) flags |= QTextDocument::FindBackward;
  if (findDialog_->MatchCase()) flags |= QTextDocument::FindCaseSensitively;
  if (findDialog_->WholeWord()) flags |= QTextDocument::FindWholeWords;
  const QString text = findDialog_->FindText();
  // An empty find text counts as no match, and the callers then report it as not found.
  if (text.isEmpty()) return {};
  // QTextDocument::find never wraps. Backwards, a match must start before
  // the position; forwards, at or after it.
  return Memo->document()->find(text, from, flags);
}

void TVELEditor::DoFind() {
  const QTextCursor cursor = Memo->textCursor();
  // Starting beyond the current selection keeps a match from being found twice. With a match
  // selected from 10 to 14, a search down goes on from 14 and a search up from 10.
  const QTextCursor found = Search(findDialog_->Down() ? cursor.selectionEnd() : cursor.selectionStart());
  // Hidden after Search has read the dialog's settings and before a message can appear.
  findDialog_->hide();
  if (found.isNull()) {
    ShowError("Search string not found.");
    return;
  }
  // The match becomes the selection, which is where the next search starts.
  Memo->setTextCursor(found);
  Memo->ensureCursorVisible();
}

// Replaces the next match, or with ReplaceAll each one from the caret to the end of the document
// in the chosen direction. Searching down, text that is already selected is passed over, since the
// search begins at its end.
void TVELEditor::DoReplace() {
  const QTextCursor start = Memo->textCursor();
  const bool down = findDialog_->Down();
  QTextCursor found = Search(down ? start.selectionEnd() : start.selectionStart());
  findDialog_->hide();
  if (found.isNull()) {
    ShowError("Search string not found");
    return;
  }
  const QString replacement = findDialog_->ReplaceText();
  const bool all = findDialog_->ReplaceAll();
  QTextCursor group(Memo->document());
  // An edit block belongs to the document, not to one cursor, so it also gathers the edits made
  // through found, and one Undo takes them all back.
  group.beginEditBlock();
  QTextCursor last;
  while (!found.isNull()) {
    const int begin = found.selectionStart();
    // Inserting replaces the selected match and leaves found behind the new text with no
    // selection.
    found.insertText(replacement);
    last = found;
    if (!all) break;
    // On from the end of the replacement in the search's direction, so a
    // replacement that holds the find text is not searched again.
    found = Search(down ? found.position() : begin);
  }
  group.endEditBlock();
  // The caret goes where the next search goes on from; nothing is scrolled.
  const int vertical = Memo->verticalScrollBar() ? Memo->verticalScrollBar()->value() : 0;
  Memo->setTextCursor(last);
  if (Memo->verticalScrollBar()) Memo->verticalScrollBar()->setValue(vertical);
}

void TVELEditor::FindNext() {
  if (findMode_ == TFindMode::Replace) DoReplace();
  else DoFind();
  // DoReplace puts the old scroll position back, so the caret may be out of view until this.
  Memo->ensureCursorVisible();
}

// Acts on the editor's shortcuts and leaves the event's accepted flag as it is. F and H count only
// with Ctrl, while F3 works with or without modifiers.
void TVELEditor::EditorKeyDown(QKeyEvent* event) {
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  switch (event->key()) {
    case Qt::Key_F:
      if (!ctrl) return;
      findMode_ = TFindMode::Find;
      ShowFindDialog();
      return;
    case Qt::Key_H:
      if (!ctrl) return;
      findMode_ = TFindMode::Replace;
      ShowFindDialog();
      return;
    case Qt::Key_F3:
      FindNext();
      return;
    case Qt::Key_A:
      if (ctrl) Memo->selectAll();
      return;
    default:
      return;
  }
}

void TVELEditor::ShowOptions() {
  const TVELEditorTexts texts = EditorTexts();
  // The members of texts are references to the global strings, so the old values must be copied
  // before the form can change them.
  const std::string optionsBefore = texts.Options;
  const std::string stylesBefore = texts.Styles;
  int result;
  {
    // The inner scope destroys the form before the texts are compared and applied.
    TFormEditorOptions form(MainWindowWidget());
    result = RunModal(form);
  }
  // A change only in the letter case of a value goes unnoticed.
  if (result != QDialog::Accepted || (SameText(texts.Options, optionsBefore) && SameText(texts.Styles, stylesBefore)))
    return;
  // Only this editor is updated here; others depend on the callback below.
  ApplyEditorSettings();
  if (OnOptionsChanged) OnOptionsChanged(this);
}

void TVELEditor::ApplyEditorSettings() {
  const TVELEditorTexts texts = EditorTexts();
  TVELSettingsList options;
  options.AddText(texts.Options);
  CompleteEditorOptions(options, Memo->Look());
  // Completing comes first, because reading takes a missing flag from an empty text and not from
  // the current look.
  Memo->SetLook(ReadEditorOptions(options, Memo->Look()));
  // Assigning through the reference changes the global text, although texts itself is const.
  texts.Options = options.GetAsText();

  TVELSettingsList styles;
  styles.AddText(texts.Styles);
  TVELHighlightStyles looks;
  for (int i = 0; i < kSyntaxElementCount; ++i)
    looks[static_cast<std::size_t>(i)] = Highlighter()->Style(static_cast<TVELSyntaxElement>(i));
  // looks holds the current styles on entry, so an element whose stored value does not read keeps
  // the one it has.
  CompleteSyntaxStyles(styles, looks);
  for (int i = 0; i < kSyntaxElementCount; ++i)
    Highlighter()->SetStyle(static_cast<TVELSyntaxElement>(i), looks[static_cast<std::size_t>(i)]);
  texts.Styles = styles.GetAsText();
  // Runs after the styles are set, so the whole document is coloured with the new set.
  Highlighter()->rehighlight();
  Memo->viewport()->update();
}

// The style is read in full before the highlighter is touched, so a failed call leaves the old one
// in force.
void TVELEditor::SetHighlightStyle(const TStringList& parts, TVELSyntaxElement element) {
  TVELHighlightStyle style;
  if (!TryPartsToStyle(parts, style))
    throw EVELConvertError("'" + JoinStrings(parts, "+") + "' is not a valid style value");
  Highlighter()->SetStyle(element, style);
}

// Returns the parts in the order SetHighlightStyle takes them.
TStringList TVELEditor::GetHighlightStyle(TVELSyntaxElement element) const {
  return StyleToParts(Highlighter()->Style(element));
}
