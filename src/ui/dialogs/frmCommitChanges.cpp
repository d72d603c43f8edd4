#include "ui/dialogs/frmCommitChanges.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/zNamedObjectsList.h"
#include "repository/zRepositoryMerger.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmRepositoryLogIn.h"
#include "ui/dialogs/zRepositoryWindowParts.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

TVELGrid* CommitWindowGrid(QWidget* parent, const char* name) {
  auto* grid = new TVELGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetRowClass<TVELRepositoryMergeChange>();
  return grid;
}

}  // namespace

TFormCommitChanges::TFormCommitChanges(QWidget* parent, TVELRepositoryChangesList& changes,
                                       TVELRepositoryMerger& merger)
    : TFormSTD(parent, "FormCommitChanges"), changes_(changes), merger_(merger) {
  setWindowTitle(QStringLiteral("Commit changes"));
  resize(720, 460);
  bHelp->hide();
  bOK->setText(QStringLiteral("Commit changes"));
  bOK->resize(std::max(kButtonWidth, bOK->sizeHint().width()), kButtonHeight);
  lInfo = RepositoryInfoLabel(Panel1, QStringLiteral("You are about to commit changes to the repository. Please review the changes and "
                                    "provide a commit message which describes your changes."));
  Panel1Layout->addWidget(lInfo);
  Grid = CommitWindowGrid(Panel1, "Grid");
  for (const auto& [caption, property, width] :
       {std::tuple{"Change", "ChangeDescription", 100}, {"Object", "ObjectName", 100},
        {"Object type", "ObjectTypeDescription", 100}, {"Conflict", "ConflictType", 100},
        {"Conflict description", "ConflictDescription", 300}}) {
    Grid->AddColumn(caption, property, width, gekText);
    Grid->ColumnEditable.back() = 0;
  }
  Grid->Rows = &changes_;
  Panel1Layout->addWidget(Grid, 1);
  auto* comments = new QLabel(QStringLiteral("Comments:"), Panel1);
  comments->setObjectName(QStringLiteral("lComments"));
  Panel1Layout->addWidget(comments);
  memChangeComment = new QPlainTextEdit(Panel1);
  memChangeComment->setObjectName(QStringLiteral("memChangeComment"));
  memChangeComment->setMaximumHeight(80);
  comments->setBuddy(memChangeComment);
  Panel1Layout->addWidget(memChangeComment);
  bResolveConflicts = RepositoryButton(pButtons, "bResolveConflicts", "Resolve conflicts...");
  bResolveConflicts->resize(std::max(120, bResolveConflicts->sizeHint().width()), kButtonHeight);
  connect(bResolveConflicts, &QPushButton::clicked, this, GuardedSlot([this] {
            if (CommitWindows().ShowResolveConflicts(changes_, merger_)) UpdateButtons();
          }));
}

TFormCommitChanges::~TFormCommitChanges() = default;

void TFormCommitChanges::ArrangeButtons() {
  TFormSTD::ArrangeButtons();
  if (bResolveConflicts != nullptr)
    bResolveConflicts->move(bOK->x() - 5 - bResolveConflicts->width(), bOK->y());
}

void TFormCommitChanges::InitControls() {
  ArrangeButtons();
  memChangeComment->setFocus();
  UpdateButtons();
}

void TFormCommitChanges::UpdateButtons() {
  Grid->Refresh();
  const bool resolved = changes_.CountUnresolvedConflicts() == 0;
  bOK->setEnabled(resolved);
  bResolveConflicts->setEnabled(!resolved);
}

TFormResolveRepositoryConflicts::TFormResolveRepositoryConflicts(QWidget* parent, TVELRepositoryChangesList& changes)
    : TFormSTDDialog(parent, "FormResolveRepositoryConflicts"),
      changes_(changes),
      conflicts_(std::make_unique<TVELObjectRefs>()) {
  setWindowTitle(QStringLiteral("Resolve conflicts"));
  resize(760, 400);
  bHelp->hide();
  auto* layout = new QVBoxLayout(pMain);
  lInfo = RepositoryInfoLabel(pMain, QStringLiteral("One or more merge conflicts are detected. Here you choose which version of an "
                                    "object (your current local version or the repository's version) should be "
                                    "saved in the repository."));
  layout->addWidget(lInfo);
  Grid = CommitWindowGrid(pMain, "Grid");
  for (const auto& [caption, property, width] :
       {std::tuple{"Change", "ChangeDescription", 100}, {"Object", "ObjectName", 150},
        {"Object type", "ObjectTypeDescription", 50}, {"Conflict description", "ConflictDescription", 300}}) {
    Grid->AddColumn(caption, property, width, gekText);
    Grid->ColumnEditable.back() = 0;
  }
  Grid->AddColumn("Conflict resolution", "ConflictResolution", 150, gekDropDownList,
                  std::string(kSelectResolution) + "," + kKeepLocalVersion + "," + kKeepRepositoryVersion);
  layout->addWidget(Grid, 1);
  auto* buttons = new QHBoxLayout();
  bKeepAllLocal = RepositoryButton(pMain, "bKeepAllLocal", "Keep all &local");
  bKeepAllRepository = RepositoryButton(pMain, "bKeepAllRepository", "Keep all &repository");
  bConflictDetails = RepositoryButton(pMain, "bConflictDetails", "Conflict &details...");
  for (QPushButton* button : {bKeepAllLocal, bKeepAllRepository, bConflictDetails}) buttons->addWidget(button);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // The side-by-side details of a conflict are not offered yet.
  bConflictDetails->setEnabled(false);
  connect(bKeepAllLocal, &QPushButton::clicked, this, GuardedSlot([this] { KeepAll(kKeepLocalVersion); }));
  connect(bKeepAllRepository, &QPushButton::clicked, this,
          GuardedSlot([this] { KeepAll(kKeepRepositoryVersion); }));
}

TFormResolveRepositoryConflicts::~TFormResolveRepositoryConflicts() = default;

void TFormResolveRepositoryConflicts::InitControls() {
  conflicts_->Clear();
  changes_.GetHardConflicts(*conflicts_);
  Grid->Rows = conflicts_.get();
  Grid->Refresh();
}

void TFormResolveRepositoryConflicts::KeepAll(const char* resolution) {
  for (int i = 0; i < conflicts_->Count(); ++i)
    if (auto* change = dynamic_cast<TVELRepositoryMergeChange*>(conflicts_->GetObject(i)))
      change->ConflictResolution = resolution;
  Grid->Refresh();
}

void TFormResolveRepositoryConflicts::ApplyChanges() { changes_.RequireAllResolved(); }

bool TVELQtCommitWindows::EnsureRepositoryLogIn(TVELRepository& repository) { return ShowRepositoryLogIn(repository); }

bool TVELQtCommitWindows::ShowCommitChanges(TVELRepositoryChangesList& changes, TVELRepositoryMerger& merger,
                                            std::string& comment) {
  TFormCommitChanges form(MainWindowWidget(), changes, merger);
  form.memChangeComment->setPlainText(ToQString(comment));
  HideProgress();
  if (RunModal(form) != mrOK) return false;
  comment = FromQString(form.memChangeComment->toPlainText());
  return true;
}

bool TVELQtCommitWindows::ShowResolveConflicts(TVELRepositoryChangesList& changes, TVELRepositoryMerger&) {
  TFormResolveRepositoryConflicts form(MainWindowWidget(), changes);
  return RunModal(form) == mrOK;
}
