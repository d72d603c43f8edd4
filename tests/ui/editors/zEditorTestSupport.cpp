#include "zEditorTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "ui/controls/zWindowUtils.h"

namespace {

int TextRoom(QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  if (qobject_cast<QCheckBox*>(button) != nullptr)
    return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
  if (qobject_cast<QRadioButton*>(button) != nullptr)
    return button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
  // A push button's bevel takes a few pixels on each side.
  return button->width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2;
}

}  // namespace

void ExpectCaptionsFit(QWidget& window) {
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&window) || label->text().isEmpty() || label->wordWrap()) continue;
    EXPECT_LE(CaptionTextWidth(label->font(), label->text()), label->contentsRect().width())
        << label->text().toStdString();
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
    if (qobject_cast<QPushButton*>(button) == nullptr && qobject_cast<QCheckBox*>(button) == nullptr &&
        qobject_cast<QRadioButton*>(button) == nullptr)
      continue;
    EXPECT_LE(CaptionTextWidth(button->font(), button->text()), TextRoom(button)) << button->text().toStdString();
  }
}
