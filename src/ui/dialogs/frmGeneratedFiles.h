#pragma once
// The files a generation wrote, each to be opened, and the version the run
// archived, to be renamed or deleted at once in the active project.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <string_view>

#include "ui/controls/frmSimple.h"
#include "utils/zStringUtils.h"

class TVELOldVersions;
class TVELLabeledEdit;

// Gives the version the label as typed; raises "Name may not be empty." for a
// blank one and "Version label is not unique." for the label of another live
// version.
void RenameArchivedVersion(TVELOldVersions& versions, std::string_view number, std::string_view label);

class TFormGeneratedFiles : public TFormSimple {
public:
  // An empty version number hides the versioning group.
  TFormGeneratedFiles(QWidget* parent, const TStringList& files, const std::string& versionNumber);

  QGroupBox* gbFiles = nullptr;
  QListWidget* lbFiles = nullptr;
  QPushButton* bView = nullptr;
  QGroupBox* gbVersioning = nullptr;
  QLabel* lblVersioning = nullptr;
  TVELLabeledEdit* eVersion = nullptr;
  QPushButton* bRename = nullptr;
  QPushButton* bDelete = nullptr;

  // Opens the selected file with the desktop's program, else in the text viewer.
  void ViewSelectedFile();
  void bRenameClick();
  void bDeleteClick();
  const std::string& VersionNumber() const { return versionNumber_; }

protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The label keeps the group's width less 56 on every resize.
  void ArrangeVersioning();
  TStringList files_;
  std::string versionNumber_;
  bool versionDeleted_ = false;
};

// Modal "Results" after a generation, with the archived version when there is one.
void ShowGeneratedFiles(const TStringList& files, const std::string& versionNumber);
// Modal "Last generated files", without a version.
void ShowLastGeneratedFiles(const TStringList& files);
