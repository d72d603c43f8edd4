#include "ui/dialogs/frmAlign.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QRadioButton>
#include <algorithm>

#include "project/zAlignShapes.h"
#include "project/zProject.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"

namespace {

QButtonGroup* FillAlignGroup(QGroupBox* group, QObject* owner, const char* prefix,
                             std::initializer_list<const char*> captions) {
  auto* items = new QButtonGroup(owner);
  int id = 0;
  for (const char* caption : captions) {
    auto* radio = new QRadioButton(QString::fromUtf8(caption), group);
    radio->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(id));
    radio->setGeometry(8, 20 + 24 * id, 112, 20);
    items->addButton(radio, id++);
  }
  items->button(0)->setChecked(true);
  return items;
}

}  // namespace

TFormAlign::TFormAlign(QWidget* parent) : TFormSimple(parent, "FormAlign") {
  setWindowTitle(QStringLiteral("Align"));
  SetSizeable(false);
  bHelp->hide();
  auto* area = new QWidget(Panel1);
  Panel1Layout->addWidget(area);
  rgHorizontal = new QGroupBox(QStringLiteral("Horizontal: "), area);
  rgHorizontal->setObjectName(QStringLiteral("rgHorizontal"));
  rgHorizontal->setGeometry(8 - 4, 8 - 4, 125, 129);
  rgVertical = new QGroupBox(QStringLiteral("Vertical: "), area);
  rgVertical->setObjectName(QStringLiteral("rgVertical"));
  rgVertical->setGeometry(144 - 4, 8 - 4, 125, 129);
  HorizontalItems = FillAlignGroup(rgHorizontal, this, "rbHorizontal",
                                   {"No Change", "Left Sides", "Right Sides", "Center"});
  VerticalItems = FillAlignGroup(rgVertical, this, "rbVertical", {"No Change", "Top Sides", "Bottom Sides", "Center"});
  // The widths were chosen for other fonts: the groups grow to their
  // widest caption and the window with them.
  int widest = 112;
  for (QButtonGroup* items : {HorizontalItems, VerticalItems})
    for (QAbstractButton* radio : items->buttons()) widest = std::max(widest, radio->sizeHint().width());
  const int grown = widest - 112;
  for (QButtonGroup* items : {HorizontalItems, VerticalItems})
    for (QAbstractButton* radio : items->buttons()) radio->resize(widest, radio->height());
  rgHorizontal->resize(125 + grown, 129);
  rgVertical->setGeometry(144 - 4 + grown, 8 - 4, 125 + grown, 129);
  setFixedSize(285 + 2 * grown, 210);
}

int TFormAlign::HorizontalCode() const { return HorizontalItems->checkedId(); }
int TFormAlign::VerticalCode() const { return VerticalItems->checkedId(); }

void AlignSelection() {
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (diagram == nullptr) return;
  TFormAlign form(MainWindowWidget());
  if (RunModal(form) != mrOK) return;
  AlignSelectedShapes(*diagram, static_cast<uint8_t>(form.HorizontalCode()), static_cast<uint8_t>(form.VerticalCode()));
}
