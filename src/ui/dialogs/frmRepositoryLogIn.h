#pragma once
// The repository's log-in and change-password windows. Both borrow the
// caller's repository and leave it disconnected.
#include <memory>
#include <string>

#include "ui/controls/frmSTD.h"

class QLabel;
class TVELLabeledEdit;
class TVELRepository;
class TVELSettingsList;

class TFormRepositoryLogIn : public TFormSTDDialog {
public:
  TFormRepositoryLogIn(QWidget* parent, TVELRepository& repository);

  QLabel* lInfo = nullptr;
  TVELLabeledEdit* eUserName = nullptr;
  TVELLabeledEdit* ePassword = nullptr;

  // The designed height; the local repository's longer text adds 30.
  static constexpr int kDesignedHeight = 190;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  TVELRepository& repository_;
};

class TFormChangePassword : public TFormSTDDialog {
public:
  TFormChangePassword(QWidget* parent, TVELRepository& repository);

  QLabel* lInfo = nullptr;
  TVELLabeledEdit* eNewPassword = nullptr;
  TVELLabeledEdit* eConfirmPassword = nullptr;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  TVELRepository& repository_;
};

// True at once when somebody is logged in; else the log-in window, true on OK.
bool ShowRepositoryLogIn(TVELRepository& repository);
// Logs in first; the window's result is not used.
void ShowChangePassword(TVELRepository& repository);
// The settings key of the last user name that logged in.
std::string RepositoryLogInKey();
// A repository object for one command of the windows, on the connection
// settings; waiting for the lock lets the windows paint but takes no input.
std::unique_ptr<TVELRepository> NewWindowRepository(const TVELSettingsList& settings);
