#pragma once
// A diagram's name and description, and the check list of the model's
// entities and sub-categories that says which of them the diagram shows. The
// main diagram shows every one of them, so its list page is hidden. Nothing
// reaches the diagram before OK.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <vector>

#include "ui/controls/frmSimple.h"
#include "ui/editors/zDiagramObjects.h"

class TVELDiagram;
class TVELFilteredListBox;
class TVELLabeledFilterComboBox;

class TFormDiagramProperties : public TFormSimple {
public:
  enum Page { pgGeneral, pgObjects };
  // The project setting that keeps the list's filter history.
  static constexpr const char* kFilterKey = "ADDREMOVEOBJECTSFILTER";

  TFormDiagramProperties(QWidget* parent, TVELDiagram& diagram, int startPage);
  ~TFormDiagramProperties() override;

  TVELDiagram& Diagram;

  QTabWidget* PageControl = nullptr;
  QLabel* lDiagramName = nullptr;
  QLineEdit* eDiagramName = nullptr;
  QPlainTextEdit* memDescription = nullptr;
  QToolButton* sbCheckAll = nullptr;
  QToolButton* sbUncheckAll = nullptr;
  QToolButton* sbCheckAllInActiveDiagram = nullptr;
  QLabel* lSelected = nullptr;
  TVELLabeledFilterComboBox* cbFilter = nullptr;
  QToolButton* sbFilter = nullptr;
  QLabel* lFilter = nullptr;
  TVELFilteredListBox* List = nullptr;

  void InitControls() override;
  void sbCheckAllInActiveDiagramClick();
  void done(int result) override;

protected:
  void FormShow() override;

private:
  void BuildObjectsPage(QWidget* page);
  void FocusName();
  void Apply();
};

// "edit diagram" on the global undo list around the window; true on OK.
// False without a diagram. Start page 0 is the name, 1 the objects.
bool EditDiagramProperties(TVELDiagram* diagram, int startPage);
// The same window without an action of its own: the caller brackets it.
bool ShowDiagramProperties(TVELDiagram* diagram, int startPage);
