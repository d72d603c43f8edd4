#include "ui/editors/frmPackages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "model/zPackages.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "ui/controls/zXMLGrid.h"
#include "ui/editors/frmAttributePackage.h"
#include "ui/editors/zAttributePackageEdit.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zQtText.h"

namespace {

std::string PackagesGridKey() { return std::string(kAppRegistryKey) + "\\grids\\packages"; }

TTargetDatabases& PackageTargets() {
  if (AppContext().TargetDatabases == nullptr) throw EVELError("No target DBMS is known.");
  return *AppContext().TargetDatabases;
}

}  // namespace

TFormPackages::TFormPackages(QWidget* parent, const std::string& targetId)
    : TFormSimple(parent, "FormPackages"),
      Packages(std::make_unique<TVELPackages>(nullptr)),
      CurrentTargetID(targetId),
      InitialTargetID(targetId) {
  resize(459, height());
  setWindowTitle(QStringLiteral("Packages"));
  bOK->setText(QStringLiteral("Close"));
  bCancel->hide();

  auto* page = new QWidget(Panel1);
  Panel1Layout->addWidget(page, 1);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 8, 8, 8);
  auto* lTarget = new QLabel(QStringLiteral("Show packages for the following target DBMS:"), page);
  cbTargetDBMS = new QComboBox(page);
  cbTargetDBMS->setObjectName(QStringLiteral("cbTargetDBMS"));
  lTarget->setBuddy(cbTargetDBMS);
  layout->addWidget(lTarget);
  layout->addWidget(cbTargetDBMS);
  Grid = new TVELXMLGrid(page);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->RowTag = "PACKAGE";
  Grid->AddColumn("Package name", "NAME", 140, true);
  Grid->AddColumn("Description", "DESCR", 190, true);
  Grid->SetButtons(4 | 16);
  Grid->SetAddHint("Add package (CTRL-Insert)");
  Grid->SetDeleteHint("Delete package (CTRL-Del)");
  Grid->OnButtonClick = [this](QObject* sender) {
    if (sender == Grid->AddButton.data()) AddClick();
    else if (sender == Grid->DeleteButton.data()) DeleteClick();
  };
  Grid->OnDblClick = [this](TVELGridBase*) { EditClick(); };
  Grid->LoadColumnWidths(PackagesGridKey());
  layout->addWidget(Grid, 1);

  TTargetDatabases& targets = PackageTargets();
  TStringList names;
  targets.GetSelectableTargetNames(names);
  for (const std::string& name : names) cbTargetDBMS->addItem(ToQString(name));
  cbTargetDBMS->setCurrentIndex(cbTargetDBMS->findText(ToQString(targets.GetTargetById(targetId).Name)));
  LoadTarget(targetId);
  for (const TVELNamedObject* package : Packages->Packages) NamesAtOpening.push_back(package->GetName());
  CurrentNames = NamesAtOpening;
  connect(cbTargetDBMS, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) { TargetChanged(); }));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Attributepackages"); }));
  auto* addKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert), this);
  connect(addKey, &QShortcut::activated, this, GuardedSlot([this] { AddClick(); }));
  auto* deleteKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), this);
  connect(deleteKey, &QShortcut::activated, this, GuardedSlot([this] { DeleteClick(); }));
}

TFormPackages::~TFormPackages() {
  Guarded([this] { Grid->SaveColumnWidths(PackagesGridKey()); });
}

void TFormPackages::LoadTarget(const std::string& targetId) {
  CurrentTargetID = targetId;
  Packages->LoadForTarget(targetId);
  ReloadGrid();
}

void TFormPackages::ReloadGrid() { Grid->LoadRows(Packages->GetXML()); }

void TFormPackages::TargetChanged() {
  LoadTarget(PackageTargets().GetTargetByName(FromQString(cbTargetDBMS->currentText())).Id);
}

void TFormPackages::EditClick() {
  TVELPackage* package = Packages->FindPackage(Grid->GetFocusedValue("NAME"));
  if (package == nullptr) return;
  const std::string oldName = package->GetName();
  bool nameChanged = false;
  if (!EditAttributePackage(package, 0, nameChanged)) return;
  // Renames are reported for the target the caller's model uses.
  if (nameChanged && CurrentTargetID == InitialTargetID) {
    auto it = std::find(CurrentNames.begin(), CurrentNames.end(), oldName);
    if (it != CurrentNames.end()) *it = package->GetName();
  }
  ReloadGrid();
}

void TFormPackages::AddClick() {
  AddAndEditNewPackage(*Packages);
  ReloadGrid();
}

void TFormPackages::DeleteClick() {
  TVELPackage* package = Packages->FindPackage(Grid->GetFocusedValue("NAME"));
  if (package == nullptr || !ConfirmDelete("package \"" + package->GetName() + "\"")) return;
  Packages->DeletePackage(package);
  ReloadGrid();
}
