#pragma once
// The project's options: its name and description, the default name
// templates of constraints, relationships and indexes, the default schema,
// and the default table and index options with commands that give them to
// every entity or index at once.
#include <array>

#include "ui/controls/frmSimple.h"
#include "ui/dialogs/zProjectOptions.h"

class QGroupBox;
class QPushButton;
class QTabWidget;
class TVELLabeledEdit;
class TVELLabeledMemo;
class TVELProject;

class TFormProjectProperties : public TFormSimple {
public:
  TFormProjectProperties(QWidget* parent, TVELProject& project);

  QTabWidget* PageControl = nullptr;
  QWidget* tsGeneral = nullptr;
  QWidget* tsDescription = nullptr;
  QWidget* tsObjectNaming = nullptr;
  QWidget* tsDefaultOptions = nullptr;
  TVELLabeledEdit *eProjectName = nullptr, *eAuthor = nullptr, *eCopyright = nullptr;
  TVELLabeledEdit *eTarget = nullptr, *eCreated = nullptr, *eModified = nullptr;
  TVELLabeledMemo* mDescription = nullptr;
  QGroupBox *gbConstraints = nullptr, *gbRelationship = nullptr, *gbIndex = nullptr, *gbSchema = nullptr;
  // In the order of kRenamingTemplateKeys, then INDEXNAMETEMPLATE.
  std::array<TVELLabeledEdit*, 9> eTemplates{};
  TVELLabeledEdit* eDefaultSchema = nullptr;
  TVELLabeledMemo* mTableOptions = nullptr;
  QPushButton* bApplyTableOptions = nullptr;
  TVELLabeledMemo* mIndexOptions = nullptr;
  QPushButton* bApplyIndexOptions = nullptr;

  // The options as the controls hold them, hidden ones included.
  TProjectOptionsValues EditedValues() const;
  void done(int result) override;

protected:
  void InitControls() override;

private:
  void ApplyVisibility();
  void ArrangeNamingPage();
  void ArrangeOptionsPage();
  TVELProject& project_;
};

// On the active project: true when closed with OK, after the changed name
// templates were applied. False without a project.
bool ShowProjectProperties();
