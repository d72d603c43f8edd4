#include "ui/editors/frmGroupBox.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/zDataDictionary.h"
#include "model/zGroupbox.h"
#include "project/zProject.h"
#include "project/zValueChange.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zDiagramFurniture.h"
#include "ui/editors/zObjectEditorRun.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TformGroupBox::TformGroupBox(QWidget* parent, TVELGroupbox& box) : TFormSimple(parent, "formGroupBox"), Box(box) {
  SetSizeable(false);
  bHelp->hide();
  setWindowTitle(ToQString("Edit groupbox : " + GroupBoxCaption(box)));
  auto* page = new QWidget(Panel1);
  Panel1Layout->addWidget(page, 1);
  auto* lCaption = new QLabel(QStringLiteral("Groupbox caption:"), page);
  lCaption->adjustSize();
  lCaption->move(4, 12);
  eCaption = new QLineEdit(page);
  eCaption->setObjectName(QStringLiteral("eCaption"));
  const int left = lCaption->width() + 12;
  eCaption->setGeometry(left, 8, 418 - 16 - left, eCaption->sizeHint().height());
  lCaption->setBuddy(eCaption);
  resize(418, std::max(91, eCaption->y() + eCaption->height() + 16 + kButtonPanelHeight));
}

void TformGroupBox::InitControls() { eCaption->setText(ToQString(GroupBoxCaption(Box))); }

void TformGroupBox::done(int result) {
  if (result == mrOK && !Guarded([this] {
        TVELProject* project = AppContext().ActiveProject;
        RunValueWrites(AppContext().UndoList, {{{&Box, nullptr, nullptr}, [this, project] {
                                                  ApplyGroupBox(project != nullptr
                                                                    ? &project->DataDictionary
                                                                    : dynamic_cast<TVELDataDictionary*>(Box.Owner),
                                                                Box, FromQString(eCaption->text()));
                                                }}},
                       "edit group box", false);
      })) {
    eCaption->setFocus();
    return;
  }
  TFormSimple::done(result);
}

bool EditGroupBox(TVELGroupbox* box) { return RunObjectEditor<TformGroupBox>(box); }
