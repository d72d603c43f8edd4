#include "ui/dialogs/frmCreateNewTarget.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "targets/zDefinitionFiles.h"
#include "targets/zNewTarget.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormCreateNewTarget::TFormCreateNewTarget(QWidget* parent, TTargetDatabases& catalogue)
    : TFormSimple(parent, "FormCreateNewTarget"), catalogue_(catalogue) {
  setWindowTitle(QStringLiteral("Create new target database"));
  SetSizeable(false);
  resize(360, 220);
  bOK->setText(QStringLiteral("Create"));
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel1Layout->addWidget(Panel2);

  lInfo = new QLabel(QStringLiteral("Fill out an ID (for ex. \"ib7\") and a database name (for ex. \"Interbase 7\"). "
                                    "Two files will be created then: database definition file \"ib7.def\" and data "
                                    "types in \"ib7.typ\"."),
                     Panel2);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->setWordWrap(true);
  auto labelled = [this](auto* control, const char* name, const char* caption) {
    control->setParent(Panel2);
    control->setObjectName(QString::fromLatin1(name));
    control->BoundLabel()->SetCaption(QString::fromUtf8(caption));
    control->SetCaptionWidth(170);
    return control;
  };
  eID = labelled(new TVELLabeledEdit, "eID", kNewTargetIdCaption);
  eName = labelled(new TVELLabeledEdit, "eName", kNewTargetNameCaption);
  cbCopyFrom = labelled(new TVELLabeledComboBox, "cbCopyFrom", "Initially copy definition from:");
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("CreatingnewtargetDBMS"); }));
}

void TFormCreateNewTarget::InitControls() {
  const int panelWidth = width() - 8;
  lInfo->setGeometry(8, 8, panelWidth - 16, 10);
  lInfo->setFixedHeight(lInfo->heightForWidth(panelWidth - 16));
  // The caption column was sized for other fonts: it grows to the widest
  // caption, so that no caption runs under its control.
  int captionWidth = 170;
  for (TVELLabelHost* host : std::initializer_list<TVELLabelHost*>{eID, eName, cbCopyFrom})
    captionWidth = std::max(captionWidth, host->BoundLabel()->sizeHint().width() + host->LabelSpacing());
  for (TVELLabelHost* host : std::initializer_list<TVELLabelHost*>{eID, eName, cbCopyFrom})
    host->SetCaptionWidth(captionWidth);
  const int left = 8 + captionWidth + 3;
  const int editWidth = panelWidth - left - 8;
  int top = lInfo->y() + lInfo->height() + 16;
  for (QWidget* control : {static_cast<QWidget*>(eID), static_cast<QWidget*>(eName),
                           static_cast<QWidget*>(cbCopyFrom)}) {
    control->setGeometry(left, top, editWidth, control->sizeHint().height());
    top = control->y() + control->height() + 24;
  }
  eID->PositionLabel();
  eName->PositionLabel();
  cbCopyFrom->PositionLabel();

  cbCopyFrom->clear();
  TStringList names;
  catalogue_.GetConcreteTargetNames(names);
  for (const std::string& name : names) cbCopyFrom->addItem(ToQString(name));
  cbCopyFrom->setCurrentIndex(-1);
  resize(width(), cbCopyFrom->y() + cbCopyFrom->height() + 74);
}

void TFormCreateNewTarget::FormShow() { eID->setFocus(); }

void TFormCreateNewTarget::Validate() const {
  const std::string id = FromQString(eID->text());
  const std::string name = FromQString(eName->text());
  if (const std::string refusal = CheckNewTargetIdAndName(id, name); !refusal.empty()) throw EVELError(refusal);
  if (cbCopyFrom->currentIndex() < 0) throw EVELError("No \"copy from database\" selected.");
  const std::filesystem::path existing = DefinitionFilePath(id, kDefinitionExt);
  std::error_code ec;
  if (!existing.empty() && std::filesystem::exists(existing, ec))
    throw EVELError(Fmt("There already exists a target DBMS with ID \"%s\".", id));
}

void TFormCreateNewTarget::done(int result) {
  if (result == mrOK && !Guarded([this] { Validate(); })) return;
  TFormSimple::done(result);
}

bool CreateNewTargetDefinition() {
  std::unique_ptr<TTargetDatabases> own;
  TTargetDatabases* catalogue = AppContext().TargetDatabases;
  if (catalogue == nullptr) {
    own = std::make_unique<TTargetDatabases>();
    catalogue = own.get();
  }
  TFormCreateNewTarget form(MainWindowWidget(), *catalogue);
  if (RunModal(form) != mrOK) return false;
  const std::string id = FromQString(form.eID->text());
  const std::string baseId = catalogue->GetTargetId(FromQString(form.cbCopyFrom->currentText()));
  if (!CreateTargetDefinitionFiles(id, FromQString(form.eName->text()), baseId, *catalogue)) return false;
  ShowInfo(Fmt("New target DBMS has been added. You can modify the data types now by selecting the appropriate menu. "
               "You can modify the database settings by opening the file \"%s.def\" with a text editor.",
               id));
  return true;
}
