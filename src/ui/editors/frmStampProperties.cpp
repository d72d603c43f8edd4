#include "ui/editors/frmStampProperties.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/zTextArea.h"
#include "project/zValueChange.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zDiagramFurniture.h"
#include "ui/editors/zObjectEditorRun.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormStampProperties::TFormStampProperties(QWidget* parent, TVELStamp& stamp)
    : TFormSimple(parent, "FormStampProperties"), Stamp(stamp) {
  SetSizeable(false);
  bHelp->hide();
  resize(311, 293);
  setWindowTitle(ToQString("Edit Stamp : " + stamp.GetName()));
  auto* page = new QWidget(Panel1);
  Panel1Layout->addWidget(page, 1);
  auto* lName = new QLabel(QStringLiteral("Stamp Name:"), page);
  lName->adjustSize();
  lName->move(4, 4);
  eName = new QLineEdit(page);
  eName->setObjectName(QStringLiteral("eName"));
  eName->setGeometry(4, 20, 286, eName->sizeHint().height());
  lName->setBuddy(eName);
  Items = new zAttributesSelector::TVELDualListBox(page);
  Items->setObjectName(QStringLiteral("Items"));
  Items->SetLeftCaption(QStringLiteral("Available items:"));
  Items->SetRightCaption(QStringLiteral("Visible items:"));
  Items->setGeometry(4, 46, 286, 180);
}

void TFormStampProperties::InitControls() {
  eName->setText(ToQString(Stamp.GetName()));
  TStringList available, visible;
  SplitStampItems(Stamp, available, visible);
  Items->LeftList->clear();
  Items->RightList->clear();
  for (const std::string& item : available) Items->LeftList->addItem(ToQString(item));
  for (const std::string& item : visible) Items->RightList->addItem(ToQString(item));
}

void TFormStampProperties::done(int result) {
  if (result == mrOK && !Guarded([this] {
        try {
          RunValueWrites(AppContext().UndoList, {{{&Stamp, nullptr, nullptr}, [this] {
                                                    ApplyStamp(Stamp, FromQString(eName->text()), Items->RightItems());
                                                  }}},
                         "edit stamp", false);
        } catch (...) {
          if (IsBlankText(FromQString(eName->text()))) eName->setFocus();
          throw;
        }
      }))
    return;
  TFormSimple::done(result);
}

bool EditStampProperties(TVELStamp* stamp) { return RunObjectEditor<TFormStampProperties>(stamp); }
