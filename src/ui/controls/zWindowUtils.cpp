/*
 * Copies fonts from the main window or the system, centres widgets and sizes buttons to their
 * captions; nothing is remembered between calls.
 */
#include "ui/controls/zWindowUtils.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "ui/controls/zUIApplication.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

void TakeFamilyAndSize(QWidget* widget, const QFont& reference) {
  QFont font = widget->font();
  // A widget that already matches gets no font of its own and so goes on inheriting its parent's.
  if (font == reference) return;
  font.setFamilies(reference.families());
  font.setFamily(reference.family());
  // pointSizeF is -1 for a font set in pixels, so the pixel size is copied in that case.
  if (reference.pointSizeF() > 0) font.setPointSizeF(reference.pointSizeF());
  else font.setPixelSize(reference.pixelSize());
  widget->setFont(font);
}

}  // namespace

void ApplyApplicationFont(QWidget* widget) {
  QWidget* main = MainWindowWidget();
  if (widget == nullptr || main == nullptr) return;
  const QFont reference = main->font();
  TakeFamilyAndSize(widget, reference);
  // Children without a font of their own inherit the one just set.
  for (QWidget* child : widget->findChildren<QWidget*>())
    if (child->testAttribute(Qt::WA_SetFont)) TakeFamilyAndSize(child, reference);
}

void ApplyIconTitleFont(QFont& font) {
  // System fonts need a QGuiApplication; in a console program, or before the application object
  // exists, the font is left as it came.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  const QFont system = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setFamily(system.family());
  if (system.pointSizeF() > 0) font.setPointSizeF(system.pointSizeF());
  else font.setPixelSize(system.pixelSize());
  font.setBold(system.weight() >= QFont::Bold);
  font.setItalic(system.italic());
  font.setUnderline(system.underline());
  font.setStrikeOut(system.strikeOut());
  font.setFixedPitch(system.fixedPitch());
}

void CenterForm(QWidget* widget) {
  if (widget == nullptr) return;
  QRect area;
  if (widget->isWindow()) {
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    area = screen->geometry();
  } else if (widget->parentWidget() != nullptr) {
    // A child is moved in its parent's coordinates, so the area starts at 0, 0 wherever the parent
    // stands.
    area = QRect(QPoint(0, 0), widget->parentWidget()->size());
  } else {
    return;
  }
  // On a 1920 by 1080 screen at 0, 0 an 800 by 600 window goes to 560, 240. A child 300 wide in a
  // parent of 200 would get -50 and is put at 0.
  const int left = area.left() + (area.width() - widget->width()) / 2;
  const int top = area.top() + (area.height() - widget->height()) / 2;
  widget->move(std::max(0, left), std::max(0, top));
}

void CenterControlHorizontally(QWidget* widget) {
  if (widget == nullptr || widget->parentWidget() == nullptr) return;
  widget->move(std::max(0, (widget->parentWidget()->width() - widget->width()) / 2), widget->y());
}

void FitButtonToCaption(QPushButton* button, const QString& caption) {
  button->setText(caption);
  button->resize(CaptionTextWidth(button->font(), caption) + 32, button->height());
}

int32_t CaptionTextWidth(const QFont& font, const QString& caption) {
  // The metrics would count the marker as a character, so "&Save" is measured as "Save".
  return QFontMetrics(font).horizontalAdvance(ToQString(CaptionAsShown(FromQString(caption))));
}
