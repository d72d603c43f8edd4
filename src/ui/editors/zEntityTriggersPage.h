#pragma once
// The entity editor's triggers page: the grid whose rows are the entity's
// trigger list itself, and under it the focused trigger's code, note and to
// do. The code and memos write into the trigger when they lose the focus and
// before the window's apply step.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <array>

#include "ui/editors/zMemoBinder.h"

class QAbstractButton;
class TCodePanel;
class TVELEntity;
class TVELGrid;
class TVELNamedObject;
class TVELProject;
class TEntitySubPages;
class TVELTrigger;

class TEntityTriggersPage : public QWidget {
public:
  enum SubPage { tspGeneral, tspNote, tspToDo, tspCount };

  TEntityTriggersPage(TVELProject& project, QAbstractButton* okButton, QAbstractButton* cancelButton,
                      QWidget* parent = nullptr);
  ~TEntityTriggersPage() override;

  TVELGrid* TriggersGrid = nullptr;
  TEntitySubPages* SubPages = nullptr;
  QWidget* pProperties = nullptr;
  QTabWidget* TriggerPageControl = nullptr;
  TCodePanel* TriggerCode = nullptr;
  QPlainTextEdit* memTriggerNote = nullptr;
  QPlainTextEdit* memTriggerToDo = nullptr;
  TVELTrigger* CurrentTrigger = nullptr;

  // The grid's rows become the entity's triggers; none bound.
  void Bind(TVELEntity* entity);
  void Opened();
  void TriggerFocusChanged(TVELNamedObject* object);
  void TriggerButtonClick(QObject* sender);
  void SelectTrigger(TVELNamedObject* trigger);
  // The running cell edit, the code and the memos written back; false when
  // the cell's value was refused.
  bool CommitEdits();
  // The text a sub-page shows while no trigger is bound; empty otherwise.
  QString SubPageText(int subPage) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void WriteCode();

  TVELProject& project_;
  QPointer<QAbstractButton> ok_;
  QPointer<QAbstractButton> cancel_;
  TVELEntity* entity_ = nullptr;
  // The note and to-do memos on the focused trigger.
  TMemoBinder<TVELTrigger> memos_;
};
