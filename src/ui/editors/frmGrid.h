#pragma once
// The grid editor of domains, sequences, views, procedures and rules: every
// object of one kind as a row of copies, and below the grid the focused
// copy's properties or code, description, note, the attributes that use a
// domain, the SQL the target would write and the to-do text. OK writes the
// copies back as one undoable action (TGridEditController); Cancel drops them.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "elements/zObjectTypes.h"
#include "ui/controls/frmSimple.h"
#include "ui/editors/zGridEditController.h"

class TCodePanel;
class TPropertiesEditor;
class TVELDataDictionary;
class TVELGrid;
class TVELNamedObject;
class TVELSettingsList;

class TFormGrid : public TFormSimple {
public:
  enum Page { pgGeneral, pgDescription, pgNote, pgDomainUsage, pgPreview, pgToDo, pgCount };

  TFormGrid(QWidget* parent, TVELObjectType kind, TVELDataDictionary& model,
            const TVELSettingsList* nameTemplates = nullptr);
  ~TFormGrid() override;

  TGridEditController& Controller() { return *controller_; }
  const TGridKindLayout& Layout() const { return layout_; }
  // The object focused when the window shows; -1 for the first row.
  int32_t FocusID = -1;

  TVELGrid* Grid = nullptr;
  QWidget* pDetails = nullptr;
  QTabWidget* PageControl = nullptr;
  TPropertiesEditor* Properties = nullptr;
  TCodePanel* CodePanel = nullptr;
  TCodePanel* PreviewPanel = nullptr;
  QPlainTextEdit* memDescription = nullptr;
  QPlainTextEdit* memNote = nullptr;
  QPlainTextEdit* memToDo = nullptr;
  QListWidget* lbDomainUsage = nullptr;
  TVELNamedObject* CurrentObject = nullptr;

  TVELNamedObject* NewRowObject();
  void ShowCurrentObject();
  void PageControlChange();
  void GridButtonClick(QObject* sender);
  void HeaderClick(int column);
  void bQueryBuilderClick();
  // The query put into the current view's code after its AS.
  void InsertQuery(const std::string& query);
  // The running cell edit, code and memos into the current copy; false when
  // the cell's value was refused.
  bool CommitEdits();
  // "No object selected." while the page has nothing to show; empty otherwise.
  QString PageText(int page) const;
  void done(int result) override;

protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildDetails();
  void WriteCode();
  void WriteMemos();
  void RefreshDomainUsage();
  void RunPreview();
  void SelectRow(TVELNamedObject* object);

  std::unique_ptr<TGridEditController> controller_;
  TGridKindLayout layout_;
  std::array<QLabel*, pgCount> pageTexts_{};
  int sortColumn_ = -1;
  Qt::SortOrder sortDirection_ = Qt::AscendingOrder;
};

// Edits every object of the kind in the model: focuses the object of the
// identifier, or a new row when isNew is set. True when closed with OK.
bool EditObjectsInGrid(TVELDataDictionary* model, TVELObjectType kind, int32_t id, bool isNew);
