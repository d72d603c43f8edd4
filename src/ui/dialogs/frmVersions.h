#pragma once
// The archived versions of the active project: labels and comments edited,
// versions deleted or archived, and one chosen to switch to; nothing reaches
// the project before "Save changes".
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "project/zVersionsEditing.h"
#include "ui/controls/frmSimple.h"
#include "ui/controls/zGrid.h"

class TFormVersions : public TFormSimple {
public:
  explicit TFormVersions(QWidget* parent);

  TVELGrid* Grid = nullptr;
  QGroupBox* gbComments = nullptr;
  QPlainTextEdit* mComments = nullptr;
  QPushButton* bDeleteVersion = nullptr;
  QPushButton* bSwitch = nullptr;
  QPushButton* bCompare = nullptr;
  QPushButton* bArchive = nullptr;

  TVELVersionsEditing& Editing() { return *editing_; }
  const std::string& SwitchNumber() const { return switchNumber_; }
  TVELVersionInfo* FocusedCopy() const;

  void DeleteClick();
  void ArchiveClick();
  void SwitchClick();
  void CompareClick();
  void done(int result) override;

protected:
  void FormShow() override;

private:
  void FocusChanged();
  void StoreComments();
  std::unique_ptr<TVELVersionsEditing> editing_;
  TVELVersionInfo* commentsOf_ = nullptr;
  std::string switchNumber_;
};

// The number of the version to switch to, empty when none was chosen.
std::string ShowVersions();
