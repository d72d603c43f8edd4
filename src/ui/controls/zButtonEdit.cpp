#include "ui/controls/zButtonEdit.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/controls/frmMemoDialog.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

QIcon ControlGlyph(const char* name) {
  return QIcon(QStringLiteral(":/glyphs/") + QString::fromLatin1(name) + QStringLiteral(".png"));
}

void SetUpPickerButton(TVELBoundButton* button, QObject* context, std::function<void()> click) {
  button->setText(QString());
  button->setIcon(ControlGlyph("FILE"));
  QObject::connect(button, &QToolButton::clicked, context, GuardedSlot(std::move(click)));
}

bool BrowseForFolder(const QString& title, const QString& rootFolder, QString& folder) {
  QFileDialog dialog(MainWindowWidget(), title);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  const QString start = !folder.isEmpty() ? folder : rootFolder;
  if (!start.isEmpty() && QFileInfo(start).isDir()) dialog.setDirectory(start);
  if (RunModal(dialog) != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  folder = chosen.first();
  return true;
}

std::optional<QString> PickFileFor(QFileDialog& dialog, const QString& text, const std::string& filter,
                                   const std::string& defaultExt) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QFileInfo current(text);
  if (!text.isEmpty() && current.isFile()) {
    dialog.setDirectory(current.absolutePath());
    dialog.selectFile(current.absoluteFilePath());
  } else if (!text.isEmpty() && QFileInfo(current.path()).isDir()) {
    dialog.setDirectory(current.path());
  }
  const QStringList filters = ToQtFileFilters(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(ToQString(defaultExt));
  if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first();
}

std::optional<QString> PickDirectoryFor(const QString& text) {
  QString folder = text;
  if (!BrowseForFolder(QStringLiteral("Select Directory"), QString(), folder)) return std::nullopt;
  return ToQPath(AddTrailingBackslash(FromQPath(folder).string()));
}

// ---------------------------------------------------------------- bound-button edits

TVELButtonEdit::TVELButtonEdit(QWidget* parent) : QLineEdit(parent), buttons_(this, QString()) {}

bool TVELButtonEdit::event(QEvent* event) {
  const bool handled = QLineEdit::event(event);
  buttons_.FollowEdit(event);
  return handled;
}

TVELFilePicker::TVELFilePicker(QWidget* parent) : TVELButtonEdit(parent), dialog_(new QFileDialog(this)) {
  SetUpPickerButton(BoundButton(), this, [this] { ButtonClick(); });
}

void TVELFilePicker::ButtonClick() {
  if (dialog_ == nullptr) return;
  if (const auto chosen = PickFileFor(*dialog_, text(), Filter, DefaultExt)) setText(*chosen);
  if (isEnabled() && isVisible()) setFocus();
}

TVELDirectoryPicker::TVELDirectoryPicker(QWidget* parent) : TVELButtonEdit(parent) {
  SetUpPickerButton(BoundButton(), this, [this] { ButtonClick(); });
}

void TVELDirectoryPicker::ButtonClick() {
  if (const auto chosen = PickDirectoryFor(text())) setText(*chosen);
  if (isEnabled() && isVisible()) setFocus();
}

// ---------------------------------------------------------------- embedded-button edits

TVELCustomButtonEditEx::TVELCustomButtonEditEx(QWidget* parent)
    : TVELCustomEdit(parent), button_(new QToolButton(this)) {
  button_->setObjectName(QStringLiteral("EmbeddedButton"));
  button_->setText(QStringLiteral("..."));
  button_->setFocusPolicy(Qt::NoFocus);
  connect(button_, &QToolButton::clicked, this, GuardedSlot([this] {
    ButtonClick();
    EmbeddedButtonClicked();
  }));
  PlaceButton();
}

void TVELCustomButtonEditEx::SetCtl3D(bool ctl3D) {
  ctl3D_ = ctl3D;
  // The flat look: no native frame, a one-pixel border drawn here.
  setFrame(ctl3D);
  PlaceButton();
  update();
}

QRect TVELCustomButtonEditEx::ClientRect() const {
  if (!ctl3D_) return rect();
  QStyleOptionFrame option;
  initStyleOption(&option);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  return rect().adjusted(frame, frame, -frame, -frame);
}

void TVELCustomButtonEditEx::PlaceButton() {
  const int inset = ctl3D_ ? 0 : 1;
  const QRect client = ClientRect();
  const int size = client.height() - 2 * inset;
  button_->setGeometry(client.left() + client.width() - size - inset, client.top() + inset, size, size);
  setTextMargins(0, 0, size + inset, 0);
}

void TVELCustomButtonEditEx::EmbeddedButtonClicked() {
  setText(ToQString(EditTextInMemoDialog(FromQString(text()))));
  setFocus();
}

void TVELCustomButtonEditEx::resizeEvent(QResizeEvent* event) {
  TVELCustomEdit::resizeEvent(event);
  PlaceButton();
}

void TVELCustomButtonEditEx::paintEvent(QPaintEvent* event) {
  TVELCustomEdit::paintEvent(event);
  if (ctl3D_) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TVELCustomButtonEditEx::changeEvent(QEvent* event) {
  TVELCustomEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) button_->setEnabled(isEnabled());
}

TVELButtonEditEx::TVELButtonEditEx(QWidget* parent) : TVELCustomButtonEditEx(parent) {}

void TVELButtonEditEx::ButtonClick() {
  if (OnButtonClick) OnButtonClick(this);
}

TVELColorPickerEx::TVELColorPickerEx(QWidget* parent) : TVELCustomButtonEditEx(parent) {}

void TVELColorPickerEx::SetColor(TColor color) {
  color_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Base, ToQColor(color));
  setPalette(p);
}

void TVELColorPickerEx::EmbeddedButtonClicked() {
  QColorDialog dialog(ToQColor(color_), MainWindowWidget());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (RunModal(dialog) == QDialog::Accepted) SetColor(FromQColor(dialog.selectedColor()));
  setFocus();
}
