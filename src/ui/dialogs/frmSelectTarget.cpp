#include "ui/dialogs/frmSelectTarget.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "targets/zTargetDatabases.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"

namespace {

std::string SelectTargetKey() { return std::string(kAppRegistryKey) + "\\SelectTarget"; }

}  // namespace

TFormSelectTarget::TFormSelectTarget(QWidget* parent, TTargetDatabases& catalogue, bool switchMode)
    : TFormSimple(parent, "FormSelectTarget"), catalogue_(catalogue), switchMode_(switchMode) {
  SetSizeable(false);
  resize(343, 402);
  bHelp->hide();

  pTarget = new QFrame(Panel1);
  pTarget->setObjectName(QStringLiteral("pTarget"));
  pTarget->setFrameShape(QFrame::StyledPanel);
  Panel1Layout->addWidget(pTarget, 1);
  rbSpecificTarget = new QRadioButton(QStringLiteral("Data model for specific target DBMS"), pTarget);
  rbSpecificTarget->setObjectName(QStringLiteral("rbSpecificTarget"));
  rbSpecificTarget->move(8, 8);
  rbSpecificTarget->adjustSize();
  lSelectTarget = new QLabel(QStringLiteral("Please select a target DBMS:"), pTarget);
  lSelectTarget->setObjectName(QStringLiteral("lSelectTarget"));
  lSelectTarget->move(24, 36);
  lSelectTarget->adjustSize();
  lbTargets = new QListWidget(pTarget);
  lbTargets->setObjectName(QStringLiteral("lbTargets"));

  pIndependent = new QFrame(Panel1);
  pIndependent->setObjectName(QStringLiteral("pIndependent"));
  pIndependent->setFrameShape(QFrame::StyledPanel);
  pIndependent->setFixedHeight(129);
  Panel1Layout->addWidget(pIndependent);
  rbIndependent = new QRadioButton(QStringLiteral("Database-independent data model"), pIndependent);
  rbIndependent->setObjectName(QStringLiteral("rbIndependent"));
  rbIndependent->move(8, 8);
  rbIndependent->adjustSize();
  lIndependentInfo = new QLabel(
      QStringLiteral("You work with a list of portable data types and you must select the target DBMS when "
                     "generating or altering your database."),
      pIndependent);
  lIndependentInfo->setObjectName(QStringLiteral("lIndependentInfo"));
  lIndependentInfo->setWordWrap(true);
  lIndependentInfo->setGeometry(24, 36, 290, 60);

  // Both buttons share the form's parent chain but sit in different frames:
  // their exclusion is kept by hand.
  connect(rbSpecificTarget, &QRadioButton::clicked, this, GuardedSlot([this] {
            rbIndependent->setChecked(false);
            rbSpecificTarget->setChecked(true);
            ApplyRadioState();
          }));
  connect(rbIndependent, &QRadioButton::clicked, this, GuardedSlot([this] {
            rbSpecificTarget->setChecked(false);
            rbIndependent->setChecked(true);
            ApplyRadioState();
          }));
  connect(lbTargets, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { bOK->click(); }));
  rbSpecificTarget->setAutoExclusive(false);
  rbIndependent->setAutoExclusive(false);

  TStringList names;
  // The local repository's target holds no model.
  catalogue_.GetConcreteTargetNames(names);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return ToQString(a).compare(ToQString(b), Qt::CaseInsensitive) < 0;
  });
  for (const std::string& name : names) lbTargets->addItem(ToQString(name));
  if (lbTargets->count() > 0) lbTargets->setCurrentRow(0);

  if (switchMode_) {
    resize(width(), 360);
    pIndependent->hide();
    rbSpecificTarget->hide();
    pTarget->setFrameShape(QFrame::NoFrame);
    lSelectTarget->move(8, 16);
  }
  lbTargets->setGeometry(8, lSelectTarget->y() + 18, 343 - 8 - 16, 200);
}

void TFormSelectTarget::InitControls() {
  // The frames get their size from the layout, which has not run yet.
  if (layout() != nullptr) layout()->activate();
  Panel1Layout->activate();
  const int listTop = lSelectTarget->y() + 18;
  lbTargets->setGeometry(8, listTop, std::max(50, pTarget->width() - 16),
                         std::max(50, pTarget->height() - listTop - 8));
  const std::string lastId = !OpenOnId.empty() ? OpenOnId : ReadRegistryString(SelectTargetKey(), "DBID", "oracle11");
  const QList<QListWidgetItem*> found = lbTargets->findItems(ToQString(catalogue_.GetTargetName(lastId)), Qt::MatchExactly);
  bool independent = false;
  if (!found.isEmpty()) {
    lbTargets->setCurrentItem(found.front());
  } else {
    if (lbTargets->count() > 0) lbTargets->setCurrentRow(0);
    independent = !switchMode_ && !lastId.empty() && lastId == catalogue_.GetDatabaseIndependentId();
  }
  rbIndependent->setChecked(independent);
  rbSpecificTarget->setChecked(!independent);
  ApplyRadioState();
  lbTargets->setFocus();
}

void TFormSelectTarget::ApplyRadioState() { lbTargets->setEnabled(rbSpecificTarget->isChecked()); }

std::string TFormSelectTarget::ChosenId() const {
  if (!switchMode_ && rbIndependent->isChecked()) return catalogue_.GetDatabaseIndependentId();
  const QListWidgetItem* item = lbTargets->currentItem();
  if (item == nullptr) return {};
  return catalogue_.GetTargetId(item->text().toStdString());
}

void TFormSelectTarget::done(int result) {
  // Cancel remembers the choice as well: the next new project starts there.
  Guarded([this] { WriteRegistryString(SelectTargetKey(), "DBID", ChosenId()); });
  TFormSimple::done(result);
}

std::string SelectTargetDbms(const std::string& caption, bool switchMode, const std::string& currentId) {
  std::unique_ptr<TTargetDatabases> own;
  TTargetDatabases* catalogue = AppContext().TargetDatabases;
  if (catalogue == nullptr) {
    own = std::make_unique<TTargetDatabases>();
    catalogue = own.get();
  }
  TFormSelectTarget form(MainWindowWidget(), *catalogue, switchMode);
  form.setWindowTitle(ToQString(caption));
  form.OpenOnId = currentId;
  if (RunModal(form) != mrOK) return {};
  return form.ChosenId();
}
