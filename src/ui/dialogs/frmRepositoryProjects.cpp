/*
 * Lists the repository's projects and the versions of one project, and runs the commands on them.
 * The windows share the caller's repository object and connect it only for the length of each
 * operation, through WithRepositoryConnected, so no connection stays open while a question waits
 * for its answer. The grids show the rows held in rows_, which are fetched again after a deletion,
 * a rollback or a cleared lock. The projects window does not open a project itself: it hands the
 * chosen file name back to its caller. Comparing asks a small window for the second version and
 * shows the differences in another.
 */
#include "ui/dialogs/frmRepositoryProjects.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"
#include "model/zDataDictionary.h"
#include "model/zNamedObject.h"
#include "project/zProject.h"
#include "project/zVersions.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmCompareDifferences.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/frmRepositoryLogIn.h"
#include "ui/dialogs/zDifferencesView.h"
#include "ui/dialogs/zRepositoryRowsTable.h"
#include "ui/dialogs/zRepositoryWindowParts.h"
#include "ui/dialogs/zRepositoryWindowRules.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

// Runs the work connected, the progress text shown; both undone however it ends.
template <class Work>
void WithRepositoryConnected(TVELRepository& repository, const char* progress, Work work) {
  // A null text means no progress display; the guard then leaves out HideProgress as well, so the
  // two calls stay paired.
  if (progress != nullptr) ShowProgress(progress);
  // Set up before Connect, so that a connection that fails also takes the progress text away.
  const TScopeExit done([&repository, progress] {
    repository.Disconnect();
    if (progress != nullptr) HideProgress();
  });
  repository.Connect();
  work();
}

// Reads the version number, which the row keeps as text. It starts at -1, a value CompareVersions
// refuses as invalid.
int32_t RowVersion(const TVELNamedObject& row) {
  int32_t number = -1;
  TryStrToInt(row.ExtraProps.GetValue("ep_versionnumber"), number);
  return number;
}

// The comparison results of two versions, for reading only.
class TFormRepositoryVersionDifferences : public TFormSTD {
public:
  explicit TFormRepositoryVersionDifferences(QWidget* parent) : TFormSTD(parent, "FormCompareDifferences") {
    setWindowTitle(QStringLiteral("Comparison results"));
    resize(800, 560);
    bHelp->hide();
    // There is nothing to apply or cancel here, so the OK button alone remains and serves as
    // Close.
    bCancel->hide();
    bOK->setText(QStringLiteral("&Close"));
    Panel = new TVELDifferencesPanel(Panel1);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->SetImages(&DifferenceImages());
    Panel1Layout->addWidget(Panel, 1);
  }
  TVELDifferencesPanel* Panel = nullptr;
};

}  // namespace

// ---- projects ----------------------------------------------------------------------------------

TFormRepositoryProjects::TFormRepositoryProjects(QWidget* parent, TVELRepository& repository)
    : TFormSTDDialog(parent, "FormRepositoryProjects"), repository_(repository) {
  setWindowTitle(QStringLiteral("Repository projects"));
  resize(640, 420);
  bHelp->hide();
  bOK->setText(QStringLiteral("Open"));
  // The hidden OK button is not the way out: OpenSelected ends the window itself once
  // ChosenFileName is set.
  bOK->hide();
  bCancel->setText(QStringLiteral("Close"));
  auto* layout = new QVBoxLayout(pMain);
  lInfo = RepositoryInfoLabel(pMain, QStringLiteral("The projects in the repository are listed here below. Double click on a project "
                                    "or select a project and press Open to open the selected project."));
  layout->addWidget(lInfo);
  auto* available = new QLabel(QStringLiteral("Available projects:"), pMain);
  available->setObjectName(QStringLiteral("lAvailable"));
  layout->addWidget(available);
  // The second text of each column is the row property it shows. The commands below read some of
  // the same names from ExtraProps, so a renamed property has to be changed in both places.
  Grid = new TRepositoryRowsTable(pMain, {{"Project name", "ep_projectname", false, 150},
                                          {"File name", "ep_projectfilename", false, 110},
                                          {"Status", "ep_projectstatus", false, 110},
                                          {"Repository version", "ep_latestversion", true, 80},
                                          {"Local version", "ep_localversionnumber", true, 80},
                                          {"Locked by", "ep_lockedby", false, 90}});
  Grid->setObjectName(QStringLiteral("Grid"));
  layout->addWidget(Grid, 1);
  auto* buttons = new QHBoxLayout();
  bOpenProject = RepositoryButton(pMain, "bOpenProject", "Open project");
  bProjectHistory = RepositoryButton(pMain, "bProjectHistory", "Project history...");
  bDeleteProject = RepositoryButton(pMain, "bDeleteProject", "Delete project");
  for (QPushButton* button : {bOpenProject, bProjectHistory, bDeleteProject}) buttons->addWidget(button);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // The commands refuse by throwing EVELError, and an exception must not travel through Qt's
  // signal delivery, hence GuardedSlot around each handler.
  connect(bOpenProject, &QPushButton::clicked, this, GuardedSlot([this] { OpenSelected(); }));
  connect(bProjectHistory, &QPushButton::clicked, this, GuardedSlot([this] {
            ShowRepositoryProjectHistory(repository_,
                                         RequireFocusedProject()->ExtraProps.GetValue("ep_projectfilename"));
          }));
  connect(bDeleteProject, &QPushButton::clicked, this, GuardedSlot([this] { DeleteSelected(); }));
  connect(Grid, &QTableWidget::cellDoubleClicked, this, GuardedSlot([this](int, int) { OpenSelected(); }));
  // With this policy Qt builds the grid's context menu from the actions added to it, in the order
  // they are added.
  Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (QPushButton* button : {bOpenProject, bProjectHistory, bDeleteProject}) {
    auto* action = new QAction(button->text(), Grid);
    // The menu item clicks the button instead of calling the command, so both share one handler.
    // The button's state is tested at that moment because the action itself is not disabled along
    // with it: without the delete right, the item stays visible but does nothing.
    connect(action, &QAction::triggered, button, GuardedSlot([button] {
              if (button->isEnabled()) button->click();
            }));
    Grid->addAction(action);
  }
  auto* separator = new QAction(Grid);
  separator->setSeparator(true);
  Grid->addAction(separator);
  // This command has no button, so InitControls enables or disables the action itself.
  acClearOwnLock = new QAction(QStringLiteral("Clear my lock..."), Grid);
  acClearOwnLock->setObjectName(QStringLiteral("acClearOwnLock"));
  Grid->addAction(acClearOwnLock);
  connect(acClearOwnLock, &QAction::triggered, this, GuardedSlot([this] { ClearOwnLockOfSelected(); }));
}

TFormRepositoryProjects::~TFormRepositoryProjects() = default;

void TFormRepositoryProjects::InitControls() {
  // Rights is a set of bits, tested here for the delete right; a read-only repository rules
  // deletion out even for a user who has it. The rights belong to the logged-in user, so the
  // log-in has to come before this window.
  bDeleteProject->setEnabled((repository_.Rights & RightBit(TVELRepositoryRight::DeleteProject)) != 0 &&
                             !repository_.IsReadOnly());
  acClearOwnLock->setEnabled(!repository_.IsReadOnly());
  LoadProjects();
}

void TFormRepositoryProjects::LoadProjects() {
  // The grid lets go of its rows before rows_ drops them, since FocusedRow hands out pointers to
  // them. If the fetch throws, the grid simply stays empty.
  Grid->ShowRows({});
  rows_.clear();
  WithRepositoryConnected(repository_, "Connecting to the repository and fetching the available projects. Please wait...",
                          [this] { repository_.GetProjects(rows_, repository_.UserName, true, true); });
  Grid->ShowRows(rows_);
  Grid->FocusFirstRow();
  Grid->setFocus();
}

// Throws instead of returning null, so callers use the result unchecked. The pointer is good only
// until the next LoadProjects, which replaces the rows.
TVELNamedObject* TFormRepositoryProjects::RequireFocusedProject() const {
  TVELNamedObject* row = Grid->FocusedRow();
  if (row == nullptr) throw EVELError("No project selected.");
  return row;
}

void TFormRepositoryProjects::OpenSelected() {
  const TVELNamedObject* row = RequireFocusedProject();
  // Only a status that ProjectStatusAsksBeforeOpen picks out brings up the question; answering no
  // leaves the window open with nothing chosen.
  if (ProjectStatusAsksBeforeOpen(row->ExtraProps.GetValue("ep_projectstatus")) &&
      !Confirm("The project you are about to open has been edited locally. Do you want to overwrite the local "
               "changes?"))
    return;
  // Stored before the window ends, as ShowRepositoryProjects reads it after an OK result.
  ChosenFileName = row->ExtraProps.GetValue("ep_projectfilename");
  done(mrOK);
}

void TFormRepositoryProjects::DeleteSelected() {
  const TVELNamedObject* row = RequireFocusedProject();
  const std::string fileName = row->ExtraProps.GetValue("ep_projectfilename");
  // Comes before the question, so a project that may not be deleted is refused without asking the
  // user to confirm first. The active project is passed in for that check.
  CheckRepositoryProjectDeletable(fileName, AppContext().ActiveProject);
  if (!Confirm(Fmt("Are you sure you want to delete project \"%s\" (file name: \"%s\")?",
                   row->ExtraProps.GetValue("ep_projectname"), fileName)))
    return;
  WithRepositoryConnected(repository_, nullptr, [&] { repository_.DeleteProject(fileName); });
  LoadProjects();
}

// Works in two connections: the first finds out who holds the lock, the second clears it after the
// user agrees. The three outcomes are no lock, another user's lock, and the user's own.
void TFormRepositoryProjects::ClearOwnLockOfSelected() {
  // Kept as a separate string because LoadProjects discards the row while the name is still needed
  // for the last message.
  const std::string fileName = RequireFocusedProject()->ExtraProps.GetValue("ep_projectfilename");
  std::string holder;
  WithRepositoryConnected(repository_, nullptr, [&] {
    holder = repository_.LockHolder(fileName);
    // Another user's lock is refused with the repository's own message,
    // before any question.
    if (!holder.empty() && !SameText(holder, repository_.UserName)) repository_.ClearOwnLock(fileName);
  });
  // The "Locked by" column may be older than this answer, so the list is loaded again even though
  // nothing was cleared.
  if (holder.empty()) {
    ShowInfo(Fmt("Project \"%s\" is not locked.", fileName));
    LoadProjects();
    return;
  }
  if (!Confirm(Fmt("Project \"%s\" is locked under your name, by a commit that did not finish or by one still "
                   "running in another window, which would lose its lock. Do you want to clear the lock?",
                   fileName)))
    return;
  // The lock may have changed hands while the question was open; ClearOwnLock is again the one to
  // refuse another user's lock.
  WithRepositoryConnected(repository_, nullptr, [&] { repository_.ClearOwnLock(fileName); });
  LoadProjects();
  ShowInfo(Fmt("The lock of project \"%s\" was cleared.", fileName));
}

// Returns an empty name both when the log-in is given up and when the window is closed without a
// choice.
std::string ShowRepositoryProjects(TVELRepository& repository) {
  if (!ShowRepositoryLogIn(repository)) return {};
  TFormRepositoryProjects form(MainWindowWidget(), repository);
  if (RunModal(form) != mrOK) return {};
  // The window is taken off the screen and pending paint events are handled before the caller goes
  // on with the chosen project. User input is left out, so a click cannot start something in
  // between.
  form.hide();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return form.ChosenFileName;
}

// ---- history -----------------------------------------------------------------------------------

TFormRepositoryProjectHistory::TFormRepositoryProjectHistory(QWidget* parent, TVELRepository& repository,
                                                             const std::string& fileName)
    : TFormSTDDialog(parent, "FormRepositoryProjectHistory"), repository_(repository), fileName_(fileName) {
  setWindowTitle(QStringLiteral("Repository project history"));
  resize(700, 480);
  bHelp->hide();
  // Commands in this window take effect at once, so there is no OK step.
  bOK->hide();
  bCancel->setText(QStringLiteral("Close"));
  auto* layout = new QVBoxLayout(pMain);
  lInfo = RepositoryInfoLabel(pMain, ToQString(Fmt("Below you find the list of changes to project \"%s\".", fileName)));
  layout->addWidget(lInfo);
  Grid = new TRepositoryRowsTable(pMain, {{"Version", "ep_versionnumber", true, 80},
                                          {"User", "ep_prv_username", false, 120},
                                          {"Date", "ep_commitdate", false, 120},
                                          {"Comment", "ep_changecomment", false, 300}});
  Grid->setObjectName(QStringLiteral("Grid"));
  layout->addWidget(Grid, 1);
  auto* buttons = new QHBoxLayout();
  bDifferences = RepositoryButton(pMain, "bDifferences", "Compare versions...");
  bRollBack = RepositoryButton(pMain, "bRollBack", "Rollback...");
  bDeleteProjectVersion = RepositoryButton(pMain, "bDeleteProjectVersion", "Delete project version...");
  for (QPushButton* button : {bDifferences, bRollBack, bDeleteProjectVersion}) buttons->addWidget(button);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  auto* commentsCaption = new QLabel(QStringLiteral("Version comments"), pMain);
  commentsCaption->setObjectName(QStringLiteral("tsVersionComments"));
  layout->addWidget(commentsCaption);
  memComments = new QPlainTextEdit(pMain);
  memComments->setObjectName(QStringLiteral("memComments"));
  memComments->setMaximumHeight(90);
  // QPlainTextEdit has no signal for finished editing; eventFilter watches for its loss of focus
  // instead and stores the comment then.
  memComments->installEventFilter(this);
  layout->addWidget(memComments);
  connect(bDifferences, &QPushButton::clicked, this, GuardedSlot([this] { CompareSelected(); }));
  connect(bRollBack, &QPushButton::clicked, this, GuardedSlot([this] { RollBack(); }));
  connect(bDeleteProjectVersion, &QPushButton::clicked, this, GuardedSlot([this] { DeleteSelectedVersion(); }));
  connect(Grid, &QTableWidget::currentCellChanged, this, GuardedSlot([this](int, int, int, int) { FocusChanged(); }));
}

TFormRepositoryProjectHistory::~TFormRepositoryProjectHistory() = default;

void TFormRepositoryProjectHistory::InitControls() {
  // Two conditions decide about rollback and deletion: the user's general update right on a
  // writable repository, then the permission for this project. The second costs a connection and
  // is asked for only when the first holds. A user with the general right but no ReadAndUpdate
  // permission here gets both buttons disabled.
  const bool update =
      (repository_.Rights & RightBit(TVELRepositoryRight::UpdateProject)) != 0 && !repository_.IsReadOnly();
  bool mayChange = update;
  if (update)
    WithRepositoryConnected(repository_, nullptr, [&] {
      mayChange = repository_.GetProjectPermission(fileName_) == TVELRepositoryPermission::ReadAndUpdate;
    });
  bRollBack->setEnabled(mayChange);
  bDeleteProjectVersion->setEnabled(mayChange);
  LoadVersions();
}

void TFormRepositoryProjectHistory::LoadVersions() {
  // Cleared before the rows go, so that a focus change during the reload cannot make StoreComment
  // write to a row that no longer exists; it returns at once on null.
  focused_ = nullptr;
  Grid->ShowRows({});
  rows_.clear();
  WithRepositoryConnected(repository_, "Loading project history.",
                          [this] { repository_.GetVersions(fileName_, rows_); });
  Grid->ShowRows(rows_);
  Grid->FocusFirstRow();
  // Called directly because an empty list need not raise currentCellChanged, and the comment box
  // must still be hidden then.
  FocusChanged();
  Grid->setFocus();
}

void TFormRepositoryProjectHistory::FocusChanged() {
  // Set before the box is shown or hidden: hiding a box that has the focus sends FocusOut, and
  // StoreComment then finds null and stops. Until this line runs, focused_ still names the row
  // whose comment is in the box.
  focused_ = Grid->FocusedRow();
  memComments->setVisible(focused_ != nullptr);
  memComments->setReadOnly((repository_.Rights & RightBit(TVELRepositoryRight::UpdateProject)) == 0 ||
                           repository_.IsReadOnly());
  memComments->setPlainText(focused_ ? ToQString(focused_->ExtraProps.GetValue("ep_changecomment")) : QString());
}

bool TFormRepositoryProjectHistory::eventFilter(QObject* watched, QEvent* event) {
  // Only observes the event, which still goes on to the base class below. Guarded keeps a failed
  // store from throwing through Qt's event delivery.
  if (watched == memComments && event->type() == QEvent::FocusOut) Guarded([this] { StoreComment(); });
  return TFormSTDDialog::eventFilter(watched, event);
}

void TFormRepositoryProjectHistory::StoreComment() {
  if (memComments->isReadOnly() || focused_ == nullptr) return;
  const std::string text = FromQString(memComments->toPlainText());
  // Merely clicking into the box and out again must not cost a connection, so unchanged text ends
  // here.
  if (text == focused_->ExtraProps.GetValue("ep_changecomment")) return;
  // The row takes the new text too, so coming back to it shows the edited comment without a
  // reload.
  focused_->ExtraProps.SetValue("ep_changecomment", text);
  const int32_t version = RowVersion(*focused_);
  WithRepositoryConnected(repository_, nullptr,
                          [&] { repository_.UpdateVersionComment(fileName_, version, text); });
}

TVELNamedObject* TFormRepositoryProjectHistory::RequireFocusedVersion() const {
  TVELNamedObject* row = Grid->FocusedRow();
  if (row == nullptr) throw EVELError("Please select a project version first.");
  return row;
}

void TFormRepositoryProjectHistory::CompareSelected() {
  const int32_t selected = RowVersion(*RequireFocusedVersion());
  // Starting both ends at the selected version and widening them over the loaded rows gives the
  // range offered in the next window: versions 2 to 5 with 3 selected give lowest 2 and highest 5.
  int32_t lowest = selected, highest = selected;
  for (const auto& row : rows_) {
    lowest = std::min(lowest, RowVersion(*row));
    highest = std::max(highest, RowVersion(*row));
  }
  int32_t other = 0;
  {
    // The block destroys this window before the comparison starts, so the chosen number is read
    // out inside it. The processEvents call after it lets the screen repaint before the loading
    // begins.
    TFormCompareRepositoryProjectVersions form(this, highest, lowest, selected);
    if (RunModal(form) != mrOK) return;
    other = form.GetChosenVersion();
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  CompareVersions(selected, other);
}

void TFormRepositoryProjectHistory::CompareVersions(int32_t a, int32_t b) {
  if (a < 0 || b < 0) throw EVELError("Invalid version number.");
  // Finds a version's user in the rows already loaded, without another connection; a version that
  // is not among them gives an empty name.
  const auto userOf = [this](int32_t version) {
    for (const auto& row : rows_)
      if (RowVersion(*row) == version) return row->ExtraProps.GetValue("ep_prv_username");
    return std::string();
  };
  std::string textA, textB;
  // Both texts are fetched in one connection, which is closed again before the slower work of
  // building and comparing the models.
  WithRepositoryConnected(repository_, "Loading versions from the repository.", [&] {
    textA = repository_.GetProjectVersion(fileName_, a);
    textB = repository_.GetProjectVersion(fileName_, b);
  });
  TVELDataDictionary modelA, modelB;
  LoadDictionaryFromVersionText(modelA, textA);
  LoadDictionaryFromVersionText(modelB, textB);
  modelA.SelectAllObjects();
  modelB.SelectAllObjects();
  TVELDifferences differences;
  ShowProgress("Comparing versions loaded from the repository.");
  {
    // Takes the progress text away before the results window opens, and also when the comparison
    // throws.
    const TScopeExit hide([] { HideProgress(); });
    CompareDictionaries(&modelA, &modelB, differences, nullptr, nullptr, "", false, true, false, nullptr, false);
  }
  const int32_t older = std::min(a, b), newer = std::max(a, b);
  TFormRepositoryVersionDifferences form(this);
  // The panel gets the address of a local object. It and both models are declared before the form,
  // so they are destroyed after it and stay valid while it is shown.
  form.Panel->SetDifferences(&differences);
  form.Panel->ShowAllStatuses();
  form.Panel->SetSourceCaption(VersionCaption(older, userOf(older)));
  form.Panel->SetDestinationCaption(VersionCaption(newer, userOf(newer)));
  form.Panel->SetSelectionVisible(false);
  form.Panel->SetActionVisible(false);
  ShowComparedKindFilters(*form.Panel->ResultsGrid(), modelA.DatabaseSettings.get(), modelB.DatabaseSettings.get());
  // Filled last, after the statuses, captions, columns and kind filters have been set.
  form.Panel->RefreshGrid();
  RunModal(form);
}

// Asks the repository instead of the grid, because somebody may have committed since the list was
// loaded: with 7 at the top of the list and 8 in the repository, 7 is not the latest. Throws when
// no version is selected, and both callers count on that.
bool TFormRepositoryProjectHistory::IsLatestVersionSelected() {
  const int32_t selected = RowVersion(*RequireFocusedVersion());
  int32_t latest = 0;
  WithRepositoryConnected(repository_, nullptr, [&] { latest = repository_.GetLatestVersionNumber(fileName_); });
  return selected == latest;
}

void TFormRepositoryProjectHistory::RollBack() {
  if (IsLatestVersionSelected()) throw EVELError("Selected version is already the most recent version.");
  // The check above has already thrown if no row was selected, so focused_ is used without a test.
  // The number is taken by value, as LoadVersions replaces the rows.
  const int32_t version = RowVersion(*focused_);
  if (!Confirm(Fmt("Version %d will be made the most current version. Continue?", version))) return;
  WithRepositoryConnected(repository_, "Please wait. Rolling back project.",
                          [&] { repository_.RollBackToVersion(fileName_, version); });
  // Fetches the history again, since the rollback has changed which version is current; the
  // success message waits until the new list is shown.
  LoadVersions();
  ShowInfo("Project rollback was successful.");
}

void TFormRepositoryProjectHistory::DeleteSelectedVersion() {
  // The most recent version is refused before the question is asked, so only older versions can be
  // deleted from this window.
  if (IsLatestVersionSelected())
    throw EVELError("You can't delete the selected version because it is the most recent version.");
  const int32_t version = RowVersion(*focused_);
  if (!Confirm(Fmt("Are you sure you want to delete version %d from the repository?", version))) return;
  WithRepositoryConnected(repository_, "Please wait. Deleting project version.",
                          [&] { repository_.DeleteVersion(fileName_, version); });
  LoadVersions();
  ShowInfo("Deletion of project version was successful.");
}

void ShowRepositoryProjectHistory(TVELRepository& repository, const std::string& fileName) {
  if (!ShowRepositoryLogIn(repository)) return;
  TFormRepositoryProjectHistory form(MainWindowWidget(), repository, fileName);
  RunModal(form);
}

// ---- compare versions ---------------------------------------------------------------------------

TFormCompareRepositoryProjectVersions::TFormCompareRepositoryProjectVersions(QWidget* parent, int32_t highest,
                                                                             int32_t lowest, int32_t selected)
    : TFormSTDDialog(parent, "FormCompareRepositoryProjectVersions"), selected_(selected) {
  setWindowTitle(QStringLiteral("Compare versions"));
  SetSizeable(false);
  resize(360, 170);
  bHelp->hide();
  lCompare = new QLabel(QStringLiteral("Compare the selected project version to:"), pMain);
  lCompare->setObjectName(QStringLiteral("lCompare"));
  lCompare->move(8, 8);
  lCompare->adjustSize();
  rbPreviousVersion = new QRadioButton(QStringLiteral("The previous version in the repository"), pMain);
  rbPreviousVersion->setObjectName(QStringLiteral("rbPreviousVersion"));
  rbPreviousVersion->move(16, 32);
  rbPreviousVersion->adjustSize();
  rbVersionNumber = new QRadioButton(QStringLiteral("Version with version number:"), pMain);
  rbVersionNumber->setObjectName(QStringLiteral("rbVersionNumber"));
  rbVersionNumber->move(16, 58);
  rbVersionNumber->adjustSize();
  eVersionNumber = new QSpinBox(pMain);
  eVersionNumber->setObjectName(QStringLiteral("eVersionNumber"));
  // The range has to come before the value: a new QSpinBox stops at 99, so setting 149 first would
  // be cut off. The range then also bounds the proposal: in a range of 2 to 8, selecting 5
  // proposes 4, while selecting 2 proposes 2, because 1 lies below it.
  eVersionNumber->setRange(lowest, highest);
  eVersionNumber->setValue(selected - 1);
  // Placed from the radio button's real width, so this must follow its adjustSize call.
  eVersionNumber->setGeometry(rbVersionNumber->x() + rbVersionNumber->width() + 8, 56, 70,
                              eVersionNumber->sizeHint().height());
  rbPreviousVersion->setChecked(true);
  // Set by hand to match the choice above, because setChecked does not emit the clicked signal
  // that would run UpdateControls.
  eVersionNumber->setEnabled(false);
  connect(rbPreviousVersion, &QRadioButton::clicked, this, GuardedSlot([this] { UpdateControls(); }));
  connect(rbVersionNumber, &QRadioButton::clicked, this, GuardedSlot([this] { UpdateControls(); }));
}

void TFormCompareRepositoryProjectVersions::UpdateControls() {
  eVersionNumber->setEnabled(rbVersionNumber->isChecked());
}

int32_t TFormCompareRepositoryProjectVersions::GetChosenVersion() const {
  // The number in the spin box is passed even while it is disabled; the flag before it tells which
  // of the two choices applies.
  return ChosenCompareVersion(selected_, rbPreviousVersion->isChecked(), eVersionNumber->value());
}
