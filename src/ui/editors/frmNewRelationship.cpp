#include "ui/editors/frmNewRelationship.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/zEntity.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zNewRelationshipEntities.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

int32_t EntityIDOf(const QComboBox* list) {
  if (list->currentIndex() < 0) return -1;
  auto* entity = static_cast<TVELEntity*>(list->currentData().value<void*>());
  return entity ? static_cast<int32_t>(entity->ID) : -1;
}

}  // namespace

TFormNewRelationship::TFormNewRelationship(QWidget* parent, const TVELDiagram* diagram)
    : TFormSimple(parent, "FormNewRelationship") {
  setWindowTitle(QStringLiteral("New relationship"));
  bOK->setText(QStringLiteral("Create"));
  bHelp->setVisible(false);
  auto* body = new QWidget(Panel1);
  Panel1Layout->addWidget(body, 1);
  lParent = new QLabel(QStringLiteral("Parent entity:"), body);
  lChild = new QLabel(QStringLiteral("Child entity:"), body);
  cbParent = new QComboBox(body);
  cbChild = new QComboBox(body);
  lParent->adjustSize();
  lChild->adjustSize();
  const int width = 180;
  lParent->move(8, 8);
  cbParent->setGeometry(8, lParent->y() + lParent->height() + 3, width, cbParent->sizeHint().height());
  lChild->move(cbParent->geometry().right() + 16, 8);
  cbChild->setGeometry(lChild->x(), cbParent->y(), width, cbChild->sizeHint().height());
  body->setMinimumSize(cbChild->geometry().right() + 8, cbChild->geometry().bottom() + 8);
  resize(std::max(body->minimumWidth() + 8, 400), body->minimumHeight() + kButtonPanelHeight + 16);

  const TVELDiagram* shown = diagram ? diagram : AppContext().ActiveDiagram;
  for (const TEntityChoice& choice : NewRelationshipChoices(shown)) {
    const QVariant entity = QVariant::fromValue(static_cast<void*>(choice.Entity));
    cbParent->addItem(ToQString(choice.Text), entity);
    cbChild->addItem(ToQString(choice.Text), entity);
  }
}

void TFormNewRelationship::FormShow() {
  cbParent->setFocus();
  cbParent->setCurrentIndex(-1);
  cbChild->setCurrentIndex(-1);
}

int32_t TFormNewRelationship::GetParentEntityID() const { return EntityIDOf(cbParent); }
int32_t TFormNewRelationship::GetChildEntityID() const { return EntityIDOf(cbChild); }

void TFormNewRelationship::Validate() const {
  ValidateNewRelationship(FromQString(cbParent->currentText()), FromQString(cbChild->currentText()));
}

void TFormNewRelationship::done(int result) {
  if (result == mrOK && !Guarded([this] { Validate(); })) return;
  TFormSimple::done(result);
}
