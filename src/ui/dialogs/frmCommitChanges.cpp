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
#include "ui/dialogs/zDifferencesView.h"
#include "ui/dialogs/frmRepositoryLogIn.h"
#include "ui/dialogs/zRepositoryWindowParts.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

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
  connect(bConflictDetails, &QPushButton::clicked, this, GuardedSlot([this] {
            const TVELGridNode* node = Grid->FocusedNode();
            if (auto* change = node != nullptr ? dynamic_cast<TVELRepositoryMergeChange*>(node->Object) : nullptr)
              ShowConflictDetails(*change);
          }));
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

void TVELConflictDetailsGrid::PaintCellBackground(QPainter& painter, const TVELGridNode* node, int column,
                                                  const QRect& cell) {
  if (node != nullptr && node == FocusedNode()) return;
  TVELDifferencesDetailsGrid::PaintCellBackground(painter, node, column, cell);
}

void TVELConflictDetailsGrid::DrawCellItems(QPainter& painter, const TVELGridNode* node, int column,
                                            const QString& text, const QRect& textRect,
                                            const QStyleOptionViewItem& option) {
  if (Side == 0 || node == nullptr || node != FocusedNode()) {
    TVELDifferencesDetailsGrid::DrawCellItems(painter, node, column, text, textRect, option);
    return;
  }
  std::string plain;
  for (const TVELLinePiece& piece : SplitMarkedPieces(FromQString(text))) plain += piece.Text;
  TVELXMLGrid::DrawCellItems(painter, node, column, ToQString(plain), textRect, option);
}

TFormRepositoryConflictDetails::TFormRepositoryConflictDetails(QWidget* parent,
                                                               const TVELRepositoryMergeChange& change)
    : TFormSTDDialog(parent, "FormRepositoryConflictDetails"), change_(change) {
  setWindowTitle(QStringLiteral("Conflict details"));
  SetSizeable(true);
  resize(720, 460);
  bHelp->hide();
  bCancel->hide();
  bOK->setText(QStringLiteral("Close"));
  auto* layout = new QHBoxLayout(pMain);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto side = [this, layout](const char* panelName, const char* caption, TVELConflictDetailsGrid*& grid,
                             QLabel*& name, const char* column, const char* tag, int sideNumber) {
    auto* panel = new QWidget(pMain);
    panel->setObjectName(QString::fromLatin1(panelName));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(new QLabel(QString::fromLatin1(caption), panel));
    name = new QLabel(panel);
    panelLayout->addWidget(name);
    grid = new TVELConflictDetailsGrid(panel);
    grid->Side = sideNumber;
    grid->AddColumn(column, tag, 230, true);
    grid->Images = &DifferenceImages();
    panelLayout->addWidget(grid, 1);
    layout->addWidget(panel, 1);
    return panel;
  };
  side("pLeft", "Local version:", LeftGrid, lLeft, "Found in source", "LEFTSTRING", 1);
  auto* middle = new QWidget(pMain);
  middle->setObjectName(QStringLiteral("pMiddle"));
  middle->setFixedWidth(30);
  auto* middleLayout = new QVBoxLayout(middle);
  middleLayout->setContentsMargins(0, 0, 0, 0);
  StatusGrid = new TVELConflictDetailsGrid(middle);
  StatusGrid->Side = 0;
  StatusGrid->Images = &DifferenceImages();
  StatusGrid->AddColumn("", "", 30, false);
  middleLayout->addWidget(StatusGrid, 1);
  layout->addWidget(middle);
  side("pRight", "Repository version:", RightGrid, lRight, "Found in destination", "RIGHTSTRING", 2);
  // The status strip lines up with the side grids' rows, below their captions.
  middleLayout->insertSpacing(0, 2 * lLeft->sizeHint().height() + middleLayout->spacing());
  LeftGrid->View()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LeftGrid->View()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StatusGrid->View()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StatusGrid->View()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RightGrid->View()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RightGrid->View()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (TVELConflictDetailsGrid* grid : {StatusGrid, LeftGrid, RightGrid})
    grid->OnScroll = [this](TVELGridBase* sender) {
      if (scrolling_) return;
      const TScopedFlag scrolling(scrolling_);
      ScrollDifferenceDetails(sender, *StatusGrid, *LeftGrid, *RightGrid);
    };
}

TFormRepositoryConflictDetails::~TFormRepositoryConflictDetails() = default;

void TFormRepositoryConflictDetails::InitControls() {
  lLeft->setText(ToQString(change_.LeftName));
  lRight->setText(ToQString(change_.RightName));
  LoadDifferenceDetails(change_, *StatusGrid, *LeftGrid, *RightGrid);
}

void ShowConflictDetails(const TVELRepositoryMergeChange& change) {
  TFormRepositoryConflictDetails form(MainWindowWidget(), change);
  RunModal(form);
}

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
