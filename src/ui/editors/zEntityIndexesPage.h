#pragma once
// The entity editor's indexes page: the grid whose rows are the entity's
// index list itself, and under it the focused index's properties, columns,
// options, note and to do. The grids and the property editor write into the
// index in place; the memos when they lose the focus and before the
// window's apply step.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <array>

#include "ui/editors/zMemoBinder.h"

class QAbstractButton;
class TPropertiesEditor;
class TVELEntity;
class TVELGrid;
class TVELIndex;
class TVELNamedObject;
class TVELProject;
class TEntitySubPages;

class TEntityIndexesPage : public QWidget {
public:
  enum SubPage { ispGeneral, ispIndexOptions, ispNote, ispToDo, ispCount };

  TEntityIndexesPage(TVELProject& project, QAbstractButton* okButton, QAbstractButton* cancelButton,
                     QWidget* parent = nullptr);
  ~TEntityIndexesPage() override;

  TVELGrid* IndexesGrid = nullptr;
  TEntitySubPages* SubPages = nullptr;
  QWidget* pProperties = nullptr;
  QTabWidget* IdxPageControl = nullptr;
  TPropertiesEditor* IndexProperties = nullptr;
  QWidget* pIndexColumns = nullptr;
  TVELGrid* IndexColumnsGrid = nullptr;
  QPlainTextEdit* memIdxOptions = nullptr;
  QPlainTextEdit* memIdxNote = nullptr;
  QPlainTextEdit* memIdxToDo = nullptr;
  TVELIndex* CurrentIndex = nullptr;

  // The grid's rows become the entity's indexes; none bound.
  void Bind(TVELEntity* entity);
  void Opened();
  void IndexFocusChanged(TVELNamedObject* object);
  void IndexButtonClick(QObject* sender);
  void IndexColumnButtonClick(QObject* sender);
  void SelectIndex(TVELNamedObject* index);
  // The running cell edits and the memos written back; false when a cell's
  // value was refused.
  bool CommitEdits();
  // The text a sub-page shows while no index is bound; empty otherwise.
  QString SubPageText(int subPage) const;
  bool SubPageShown(int subPage) const { return shown_[static_cast<std::size_t>(subPage)]; }

private:
  TVELProject& project_;
  QPointer<QAbstractButton> ok_;
  QPointer<QAbstractButton> cancel_;
  TVELEntity* entity_ = nullptr;
  bool hasCodeLists_ = true;
  std::array<bool, ispCount> shown_{};
  // The options, note and to-do memos on the focused index.
  TMemoBinder<TVELIndex> memos_;
};
