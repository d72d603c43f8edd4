#include "ui/dialogs/frmVersions.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "compare/zIDMatcher.h"
#include "elements/zStringMappingList.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "ui/controls/frmProgress.h"
#include "ui/dialogs/framCompareVersions.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/frmCompareDifferences.h"
#include "ui/dialogs/frmCompareOptions.h"
#include "ui/dialogs/zComparisonDialogRules.h"
#include "utils/zScopeExit.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

TVELProject& VersionsProject() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No active project.");
  return *project;
}

}  // namespace

TFormVersions::TFormVersions(QWidget* parent) : TFormSimple(parent, "FormVersions") {
  setWindowTitle(QStringLiteral("Manage versions"));
  resize(558, 483);
  editing_ = std::make_unique<TVELVersionsEditing>(VersionsProject());

  Grid = new TVELGrid(Panel1);
  Grid->SetButtons(0);
  Grid->AddColumn("Number", "VersionNumber", 40, gekText);
  Grid->AddColumn("Label", "VersionLabel", 140, gekText);
  Grid->AddColumn("Type", "VersionType", 140, gekText);
  Grid->AddColumn("Date", "VersionDate", 140, gekText);
  Grid->Rows = &editing_->Copies;
  Panel1Layout->addWidget(Grid, 1);

  gbComments = new QGroupBox(QStringLiteral("Version comments"), Panel1);
  auto* commentsLayout = new QVBoxLayout(gbComments);
  mComments = new QPlainTextEdit(gbComments);
  commentsLayout->addWidget(mComments);
  gbComments->setFixedHeight(110);
  Panel1Layout->addWidget(gbComments);

  auto* actions = new QHBoxLayout();
  bDeleteVersion = new QPushButton(QStringLiteral("&Delete version"), Panel1);
  bSwitch = new QPushButton(QStringLiteral("&Switch to selected version"), Panel1);
  bCompare = new QPushButton(QStringLiteral("&Compare..."), Panel1);
  actions->addWidget(bDeleteVersion);
  actions->addWidget(bSwitch);
  actions->addWidget(bCompare);
  actions->addStretch(1);
  Panel1Layout->addLayout(actions);

  bArchive = new QPushButton(QStringLiteral("&Archive current version..."), bOK->parentWidget());
  bArchive->setGeometry(8, 8, bArchive->sizeHint().width(), TVELBaseForm::kButtonHeight);
  bOK->setText(QStringLiteral("Save changes"));
  bOK->setFixedWidth(std::max(TVELBaseForm::kButtonWidth, bOK->sizeHint().width()));
  bOK->setDefault(false);
  bOK->setAutoDefault(false);

  Grid->OnBeforeChange = [this](TVELGrid*, TVELNamedObject* row, const std::string& property,
                                const std::string& value) {
    // A pending label never blocks cancelling.
    if (bCancel->hasFocus()) return;
    row->ValidatePropertyValue(property, value);
  };
  Grid->OnFocusChanged = [this](TVELGridBase*, TVELGridNode*, int) { FocusChanged(); };
  connect(bDeleteVersion, &QPushButton::clicked, this, GuardedSlot([this] { DeleteClick(); }));
  connect(bSwitch, &QPushButton::clicked, this, GuardedSlot([this] { SwitchClick(); }));
  connect(bCompare, &QPushButton::clicked, this, GuardedSlot([this] { CompareClick(); }));
  connect(bArchive, &QPushButton::clicked, this, GuardedSlot([this] { ArchiveClick(); }));
  connect(mComments, &QPlainTextEdit::textChanged, this, GuardedSlot([this] { StoreComments(); }));
}

void TFormVersions::FormShow() {
  Grid->Refresh();
  FocusChanged();
}

TVELVersionInfo* TFormVersions::FocusedCopy() const {
  TVELGridNode* node = Grid->FocusedNode();
  return node ? dynamic_cast<TVELVersionInfo*>(node->Object) : nullptr;
}

void TFormVersions::FocusChanged() {
  TVELVersionInfo* copy = FocusedCopy();
  commentsOf_ = nullptr;
  gbComments->setVisible(copy != nullptr);
  mComments->setPlainText(copy ? ToQString(copy->Comments) : QString());
  commentsOf_ = copy;
}

void TFormVersions::StoreComments() {
  if (commentsOf_ != nullptr) commentsOf_->Comments = FromQString(mComments->toPlainText());
}

void TFormVersions::DeleteClick() {
  TVELVersionInfo* copy = FocusedCopy();
  if (copy == nullptr) return;
  if (!ConfirmDelete("version with number \"" + copy->VersionNumber + "\"")) return;
  Grid->CancelEditing();
  commentsOf_ = nullptr;
  const int next = editing_->Remove(copy);
  Grid->Refresh();
  if (next >= 0) Grid->SelectObject(editing_->Copy(next));
  FocusChanged();
}

void TFormVersions::ArchiveClick() {
  if (!Grid->EndEditing()) return;
  TVELVersionInfo* copy = editing_->AddNewVersion(NowLocal());
  Grid->Refresh();
  Grid->SelectObject(copy);
  FocusChanged();
}

void TFormVersions::SwitchClick() {
  TVELVersionInfo* copy = FocusedCopy();
  TVELVersionsEditing::CheckSwitch(copy);
  if (!Confirm("You're about to switch to version with number \"" + copy->VersionNumber +
               "\". All changes made in this dialog will be saved and the selected version will be \"opened\" in "
               "the diagram window. Continue?"))
    return;
  switchNumber_ = copy->VersionNumber;
  done(mrOK);
}

void TFormVersions::done(int result) {
  if (result != mrOK) {
    // A pending label never blocks cancelling.
    Grid->CancelEditing();
    TFormSimple::done(result);
    return;
  }
  bOK->setFocus();
  if (!Grid->EndEditing()) {
    switchNumber_.clear();
    return;
  }
  if (!Guarded([this] { editing_->Save(); })) return;
  TFormSimple::done(result);
}

namespace {

std::string ComparedVersionName(const TVELProject& project, const std::string& number) {
  return number.empty() ? std::string("Current version of data model") : project.GetVersionLabelOf(number);
}

}  // namespace

void TFormVersions::CompareClick() {
  TVELProject& project = VersionsProject();
  {
    TFormCompareOptions options(this, cmCompareVersions, false);
    options.setWindowTitle(QStringLiteral("Compare archived models"));
    options.FrameVersions->pnlDatabaseType->hide();
    if (RunModal(options) != mrOK) return;
  }
  const TVELSettingsList& parameters = project.Settings.CompVer_DBParams;
  const TVELSettingsList& compareOptions = project.Settings.CompVer_Options;
  const std::string from = parameters.GetValue("FROMVERSION");
  const std::string to = parameters.GetValue("TOVERSION");
  const bool ignoreCase = TextToBool(compareOptions.GetValue("DONOTUSECASE"));
  TVELDataDictionary fromModel;
  TVELDataDictionary toModel;
  {
    ShowProgressForm("Loading old version(s) of the data model. Please wait...");
    const TScopeExit hide([] { HideProgressForm(); });
    project.LoadVersionInto(from, fromModel);
    project.LoadVersionInto(to, toModel);
  }
  TVELStringMappingList mappings;
  ParseStringMappings(compareOptions.GetValue("SCHEMAMAPPINGS"), mappings);
  TVELDifferences differences;
  {
    ShowProgressForm("Comparing versions of data model. Please wait...");
    const TScopeExit hide([] { HideProgressForm(); });
    MatchDictionaryIDs(toModel, fromModel, &mappings);
    toModel.SelectAllObjects();
    fromModel.SelectAllObjects();
    TVELSettingsList none;
    CompareDictionaries(&toModel, &fromModel, differences, &none, &mappings, "", ignoreCase, true, true, nullptr, false);
  }
  TFormCompareDifferences results(this, differences, ComparedVersionName(project, to),
                                  ComparedVersionName(project, from));
  ShowComparedKindFilters(*results.Panel->ResultsGrid(), toModel.DatabaseSettings.get(),
                          fromModel.DatabaseSettings.get());
  results.bCancel->hide();
  results.bOK->setText(QStringLiteral("&Close"));
  RunModal(results);
}

std::string ShowVersions() {
  TFormVersions form(MainWindowWidget());
  if (RunModal(form) != mrOK) return {};
  return form.SwitchNumber();
}
