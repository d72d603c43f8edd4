#pragma once
// The entity editor's table constraints page: the grid whose rows are the
// entity's table-level constraints, and under it the focused constraint's
// attributes (unique) or check expression (check), options, note and to do.
// The selector and the editor write into the constraint in place; the memos
// when they lose the focus and before the window's apply step.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <array>

#include "ui/editors/zMemoBinder.h"

class QAbstractButton;
class TPropertiesEditor;
class TVELAttributesSelector;
class TVELConstraint;
class TVELEntity;
class TVELGrid;
class TVELNamedObject;
class TVELProject;
class TEntitySubPages;

class TEntityTableConstraintsPage : public QWidget {
public:
  enum SubPage { cspGeneral, cspConstraintOptions, cspNote, cspToDo, cspCount };

  TEntityTableConstraintsPage(TVELProject& project, QAbstractButton* okButton, QAbstractButton* cancelButton,
                              QWidget* parent = nullptr);
  ~TEntityTableConstraintsPage() override;

  TVELGrid* ConstraintsGrid = nullptr;
  TEntitySubPages* SubPages = nullptr;
  QWidget* pProperties = nullptr;
  QTabWidget* TCPageControl = nullptr;
  QWidget* pGeneral = nullptr;
  TVELAttributesSelector* AttributesSelector = nullptr;
  TPropertiesEditor* CheckProperties = nullptr;
  QWidget* pSpacer = nullptr;
  QPlainTextEdit* memTCOptions = nullptr;
  QPlainTextEdit* memTCNote = nullptr;
  QPlainTextEdit* memTCToDo = nullptr;
  TVELConstraint* CurrentTableConstraint = nullptr;

  // The grid's rows become the entity's table constraints; none bound.
  void Bind(TVELEntity* entity);
  void Opened();
  void TableConstraintFocusChanged(TVELNamedObject* object);
  void TableConstraintButtonClick(QObject* sender);
  void SelectTableConstraint(TVELNamedObject* constraint);
  // The running cell edit and the memos written back; false when the cell's
  // value was refused.
  bool CommitEdits();
  // The text a sub-page shows while no constraint is bound; empty otherwise.
  QString SubPageText(int subPage) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TVELProject& project_;
  QPointer<QAbstractButton> ok_;
  QPointer<QAbstractButton> cancel_;
  TVELEntity* entity_ = nullptr;
  // The options, note and to-do memos on the focused constraint.
  TMemoBinder<TVELConstraint> memos_;
};
