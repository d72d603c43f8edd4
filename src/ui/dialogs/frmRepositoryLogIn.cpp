/*
 * Asks for a repository user name and password, or for a new password, and tries them on the
 * caller's repository object. Each window builds its controls in the constructor, places them in
 * InitControls and does its work in ApplyChanges, where a scope guard closes the connection again
 * whether the work succeeds or throws. ShowChangePassword goes through ShowRepositoryLogIn first,
 * because the change is made for the repository's current UserName.
 */
#include "ui/dialogs/frmRepositoryLogIn.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <QLineEdit>
#include <QPushButton>

#include "repository/zRepository.h"
#include "repository/zRepositorySettings.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zRepositoryWindowParts.h"
#include "ui/dialogs/zRepositoryWindowRules.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

namespace {

// The least caption width; LayOutRepositoryEdits widens it for longer captions.
constexpr int kLogInCaptionWidth = 110;

// The information label across the top and the edits below it, one under the
// other.
void LayOutRepositoryEdits(QWidget& panel, QLabel& info, std::initializer_list<TVELLabeledEdit*> edits) {
  // A panel without a width yet counts as 360 wide, so the widths derived below stay positive.
  const int width = panel.width() > 0 ? panel.width() : 360;
  // The height of 10 is provisional: the next line replaces it with what the text needs at this
  // width, and the edits start below that.
  info.setGeometry(8, 8, width - 16, 10);
  info.setFixedHeight(info.heightForWidth(width - 16));
  int top = info.y() + info.height() + 12;
  // Captions grow to their text with the fonts installed here.
  int captionWidth = kLogInCaptionWidth;
  for (TVELLabeledEdit* edit : edits)
    captionWidth = std::max(captionWidth, edit->BoundLabel()->sizeHint().width() + 4);
  // All edits share the widest caption, so they line up. With captions needing 94 and 135,
  // captionWidth is 135 and left is 146; a panel 372 wide then leaves 218 for each edit.
  const int left = 8 + captionWidth + 3;
  for (TVELLabeledEdit* edit : edits) {
    edit->SetCaptionWidth(captionWidth);
    edit->setGeometry(left, top, width - left - 8, edit->sizeHint().height());
    edit->PositionLabel();
    top += edit->height() + 8;
  }
}

}  // namespace

std::string RepositoryLogInKey() { return std::string(kAppRegistryKey) + "\\RepositoryLogin"; }

TFormRepositoryLogIn::TFormRepositoryLogIn(QWidget* parent, TVELRepository& repository)
    : TFormSTDDialog(parent, "FormRepositoryLogIn"), repository_(repository) {
  setWindowTitle(QStringLiteral("Repository log in"));
  SetSizeable(false);
  StoreFormPosition = false;
  resize(380, kDesignedHeight);
  bHelp->hide();
  std::string info = "Please provide your user name and password for the repository.";
  // InitControls makes the same test to add the height this longer text needs.
  if (IsLocalRepository(repository_.Settings))
    info += " Note that you can always log in with \"admin\"/(no password) for the standard (local) repository for "
            "evaluation purposes.";
  lInfo = RepositoryInfoLabel(pMain, ToQString(info));
  eUserName = RepositoryLabeledEdit(pMain, "eUserName", "User name:", kLogInCaptionWidth, false);
  ePassword = RepositoryLabeledEdit(pMain, "ePassword", "Password:", kLogInCaptionWidth, true);
}

void TFormRepositoryLogIn::InitControls() {
  if (IsLocalRepository(repository_.Settings)) resize(width(), kDesignedHeight + 30);
  // The layout below measures pMain, so its width is set first: 380 - 8 = 372.
  pMain->resize(width() - 8, pMain->height());
  LayOutRepositoryEdits(*pMain, *lInfo, {eUserName, ePassword});
  eUserName->setText(ToQString(ReadRegistryString(RepositoryLogInKey(), "RepositoryUserName", "")));
  if (eUserName->isEnabled()) eUserName->setFocus();
}

// A blank name is refused before connecting. If Connect or LogIn throws, the registry write is not
// reached, so a failed attempt does not replace the remembered name.
void TFormRepositoryLogIn::ApplyChanges() {
  const std::string user = FromQString(eUserName->text());
  if (IsBlankText(user)) throw EVELError("User name required.");
  ShowProgress("Validating user name/password.");
  {
    // Declared before Connect, so a failed connection is cleaned up too. The inner block ends it
    // before the message below, which therefore appears without progress text or an open
    // connection.
    const TScopeExit done([this] {
      HideProgress();
      repository_.Disconnect();
    });
    repository_.Connect();
    // An empty password is passed on, as the local "admin" log-in needs it.
    repository_.LogIn(user, FromQString(ePassword->text()));
  }
  WriteRegistryString(RepositoryLogInKey(), "RepositoryUserName", user);
  if (repository_.IsReadOnly()) ShowInfo(repository_.ReadOnlyMessage());
}

TFormChangePassword::TFormChangePassword(QWidget* parent, TVELRepository& repository)
    : TFormSTDDialog(parent, "FormChangePassword"), repository_(repository) {
  setWindowTitle(QStringLiteral("Change password"));
  SetSizeable(false);
  StoreFormPosition = false;
  resize(380, 180);
  bHelp->hide();
  lInfo = RepositoryInfoLabel(pMain, QStringLiteral("Please provide a new password."));
  eNewPassword = RepositoryLabeledEdit(pMain, "eNewPassword", "New password:", kLogInCaptionWidth, true);
  eConfirmPassword = RepositoryLabeledEdit(pMain, "eConfirmPassword", "Confirm new password:", kLogInCaptionWidth, true);
}

void TFormChangePassword::InitControls() {
  pMain->resize(width() - 8, pMain->height());
  LayOutRepositoryEdits(*pMain, *lInfo, {eNewPassword, eConfirmPassword});
  if (eNewPassword->isEnabled()) eNewPassword->setFocus();
}

void TFormChangePassword::ApplyChanges() {
  const std::string password = FromQString(eNewPassword->text());
  // Its only way to refuse is to throw, which happens before any connection is made.
  CheckNewRepositoryPassword(password, FromQString(eConfirmPassword->text()));
  const TScopeExit done([this] { repository_.Disconnect(); });
  repository_.Connect();
  repository_.ChangePassword(repository_.UserName, password);
}

bool ShowRepositoryLogIn(TVELRepository& repository) {
  if (repository.IsLoggedIn()) return true;
  TFormRepositoryLogIn form(MainWindowWidget(), repository);
  return RunModal(form) == mrOK;
}

void ShowChangePassword(TVELRepository& repository) {
  if (!ShowRepositoryLogIn(repository)) return;
  TFormChangePassword form(MainWindowWidget(), repository);
  RunModal(form);
}

std::unique_ptr<TVELRepository> NewWindowRepository(const TVELSettingsList& settings) {
  auto repository = std::make_unique<TVELRepository>();
  repository->Settings.Assign(settings);
  // Waits in a local event loop instead of blocking the thread. Qt holds user input back until
  // later, so a click cannot start a second command during the wait.
  repository->Sleep = [](int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, GuardedSlot([&loop] { loop.quit(); }));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  };
  return repository;
}
