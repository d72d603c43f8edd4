#include "ui/controls/frmDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

#include "ui/controls/zUIApplication.h"
#include "ui/controls/zWindowUtils.h"
#include "utils/zAppContext.h"
#include "utils/zGraphicUtils.h"
#include "utils/zQtText.h"

namespace {

QStyle::StandardPixmap PictureOfKind(uint8_t kind) {
  switch (kind) {
    case 0:
    case dkInformation: return QStyle::SP_MessageBoxInformation;
    case dkQuestion: return QStyle::SP_MessageBoxQuestion;
    case dkError: return QStyle::SP_MessageBoxCritical;
    default: return QStyle::SP_CustomBase;
  }
}

}  // namespace

TFormDialog::TFormDialog(QWidget* parent, std::string_view buttonIds, std::string_view buttonCaptions,
                         std::string_view message, uint8_t kind)
    : QDialog(parent) {
  const std::vector<TVELDialogButton> buttons = ParseDialogButtons(buttonIds, buttonCaptions);
  setObjectName(QStringLiteral("FormDialog"));
  if (QWidget* main = MainWindowWidget()) setFont(main->font());
  // No border icons: the box is answered by its buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  // Titled with the product, not with the name of the program's file.
  setWindowTitle(QString::fromUtf8(kAppProductName));
  resize(520, 300);

  MessagePanel = new QWidget(this);
  ButtonPanel = new QWidget(this);
  Memo = new QPlainTextEdit(MessagePanel);
  IconPanel = new QWidget(MessagePanel);
  Icon = new QLabel(IconPanel);
  Icon->resize(kIconSize, kIconSize);
  Icon->setAlignment(Qt::AlignCenter);

  // The memo shows exactly the lines FormShow counts: no frame, no margin,
  // no scroll bars, wrapped at its width like MessageLineCount.
  Memo->setReadOnly(true);
  Memo->setFrameShape(QFrame::NoFrame);
  Memo->document()->setDocumentMargin(0);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Memo->setFocusPolicy(Qt::NoFocus);
  QPalette palette = Memo->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  Memo->setPalette(palette);
  QString text = ToQString(message);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo->setPlainText(text);

  CreateButtons(buttons);
  const QStyle::StandardPixmap picture = PictureOfKind(kind);
  if (picture != QStyle::SP_CustomBase) Icon->setPixmap(style()->standardIcon(picture).pixmap(32, 32));
  LayOut(height());
}

void TFormDialog::CreateButtons(const std::vector<TVELDialogButton>& buttons) {
  for (const TVELDialogButton& spec : buttons) {
    auto* button = new QPushButton(ToQString(spec.Caption), ButtonPanel);
    button->setObjectName(ToQString(spec.Id));
    const int textWidth = CaptionTextWidth(font(), button->text());
    button->resize(textWidth <= 50 ? 75 : textWidth + 20, 25);
    button->setDefault(spec.IsDefault);
    const int result = spec.Result;
    results_.push_back(result);
    if (result != mrNone) connect(button, &QPushButton::clicked, this, GuardedSlot([this, result] { done(result); }));
    Buttons.push_back(button);
  }
}

int TFormDialog::MessageLineCount() const {
  // No frame and no scroll bars: the text runs the memo's whole width.
  const int width = Memo->width();
  int lines = 0;
  const QStringList paragraphs = Memo->toPlainText().split(QLatin1Char('\n'));
  for (const QString& paragraph : paragraphs) {
    QTextLayout layout(paragraph, Memo->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int paragraphLines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      ++paragraphLines;
    }
    layout.endLayout();
    lines += std::max(1, paragraphLines);
  }
  return lines;
}

void TFormDialog::LayOut(int clientHeight) {
  const int width = this->width();
  resize(width, clientHeight);
  const int messageHeight = clientHeight - kButtonPanelHeight;
  MessagePanel->setGeometry(0, 0, width, messageHeight);
  ButtonPanel->setGeometry(0, messageHeight, width, kButtonPanelHeight);
  const int innerHeight = std::max(0, messageHeight - 2 * kMessageBorder);
  IconPanel->setGeometry(kMessageBorder, kMessageBorder, kIconPanelWidth, innerHeight);
  Memo->setGeometry(kMessageBorder + kIconPanelWidth, kMessageBorder,
                    std::max(0, width - 2 * kMessageBorder - kIconPanelWidth), innerHeight);
}

void TFormDialog::FormShow() {
  const int lineHeight = QFontMetrics(Memo->font()).height();
  const int lines = MessageLineCount();
  // Message border twice, the lines and the button panel; at least the icon
  // with its own border of 1.
  const int clientHeight = std::max(2 * kMessageBorder + lines * lineHeight + kButtonPanelHeight,
                                    kButtonPanelHeight + 2 * kMessageBorder + 2 + kIconSize);
  LayOut(clientHeight);
  CenterForm(Icon);
  CenterButtons();
  setFixedSize(size());
  CenterForm(this);
}

void TFormDialog::CenterButtons() {
  int count = 0;
  int widths = 0;
  for (QPushButton* button : Buttons) {
    if (button->isHidden()) continue;
    ++count;
    widths += button->width();
  }
  int left = static_cast<int>(HalfToEven(ButtonPanel->width() - 5 * count - widths + 5, 2));
  for (QPushButton* button : Buttons) {
    if (button->isHidden()) continue;
    button->move(left, 2);
    left += button->width() + 5;
  }
}

void TFormDialog::setVisible(bool visible) {
  if (visible && !isVisible()) {
    FormShow();
    for (QPushButton* button : Buttons)
      if (button->isDefault()) button->setFocus();
  }
  QDialog::setVisible(visible);
}

void TFormDialog::reject() { done(mrCancel); }

int TFormDialog::EscapeResult() const {
  // Escape gives the box's cancelling answer: Cancel, else No, else the
  // only answer of a box with one button; a box with no such answer keeps it.
  for (const int wanted : {mrCancel, mrNo})
    if (std::find(results_.begin(), results_.end(), wanted) != results_.end()) return wanted;
  if (results_.size() == 1) return results_.front();
  return mrNone;
}

void TFormDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    if (const int result = EscapeResult(); result != mrNone) done(result);
    return;
  }
  QDialog::keyPressEvent(event);
}

namespace {

// A box raised while a dialog is up (a refusal from its OK, say) belongs to
// that dialog: as the main window's, window managers stack it with the main
// window, where the dialog the user is answering can cover it, and the
// program seems hung.
QWidget* BoxOwner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeWindow()); dialog != nullptr && dialog->isVisible())
    return dialog;
  return MainWindowWidget();
}

}  // namespace

int ExecuteDialogBox(std::string_view buttonIds, std::string_view buttonCaptions, std::string_view message,
                     uint8_t kind) {
  // On the heap: should its owner be destroyed while the box runs, the box
  // goes with it instead of being freed twice.
  QPointer<TFormDialog> box = new TFormDialog(BoxOwner(), buttonIds, buttonCaptions, message, kind);
  const int result = RunModal(*box);
  delete box.data();
  return result == mrNone ? mrCancel : result;
}
