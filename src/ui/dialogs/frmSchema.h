#pragma once
// "Manage schemas/owners": the schema of the entities, domains, views,
// procedures and sequences, edited on copies and written back on OK in one
// undoable action.
#include <memory>

#include "model/zNamedObjectsList.h"
#include "ui/controls/frmSimple.h"
#include "ui/controls/zGrid.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class TVELDataDictionary;
class TVELSchemaAssignments;

// Mark, picture, kind, schema and name of each copy; only the mark and the
// schema can be edited.
class TVELShemaGrid : public TVELGrid {
public:
  static constexpr int kMarkColumn = 0;
  static constexpr int kKindColumn = 2;
  static constexpr int kSchemaColumn = 3;

  explicit TVELShemaGrid(QWidget* parent);
  std::string DoGetText(const TVELGridNode* node, int column) const override;
};

class TFormSchema : public TFormSimple {
public:
  TFormSchema(QWidget* parent, TVELDataDictionary& model);
  ~TFormSchema() override;

  TVELDataDictionary& Model;
  std::unique_ptr<TVELSchemaAssignments> Work;

  QTabWidget* PageControl = nullptr;
  QPushButton* bSelectAll = nullptr;
  QPushButton* bDeselect = nullptr;
  QPushButton* bInvertSelection = nullptr;
  QComboBox* cbFilter = nullptr;
  QPushButton* bChangeSchemaForSelection = nullptr;
  TVELShemaGrid* Grid = nullptr;
  QListWidget* lbSchemas = nullptr;
  QPushButton* bNewSchema = nullptr;
  QPushButton* bRenameSchema = nullptr;
  QPushButton* bDeleteSchema = nullptr;

  void InitControls() override;
  // OK applies; a clash keeps the dialog open with the model unchanged.
  void done(int result) override;

private:
  void FillFilter();
  void FillGrid();
  void FillSchemaList(const std::string& selected);
  void UpdateButtons();
  void ChangeMarks(int change);
  void ChangeSchemaForSelection();
  void NewSchema();
  void RenameSchema();
  void DeleteSchema();
  void PageChanged(int page);
  std::string SelectedSchema() const;

  TVELObjectRefs shownRows_;
  int lastPage_ = 0;
};

// True when the dialog closed with OK (the schemas are then written back).
bool ShowSchemas(TVELDataDictionary& model);
