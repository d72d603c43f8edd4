// The diagram window's own parts of the main window: the caption strip's
// button with its list of diagrams, the cursors of the drawing tools and of
// panning, the wheel over a diagram, and the undo step of a move.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zMenuUtils.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/main.h"
#include "ui/main/zCursorSlots.h"
#include "utils/zQtText.h"

void TFormMain::UpdateDiagramButton() {
  if (bDiagram == nullptr) return;
  TVELDiagram* diagram = ActiveDiagram();
  const QString caption = diagram != nullptr ? ToQString(diagram->Name) : QString("No active diagram");
  // A "&" in a diagram's name is part of the name, not a mnemonic.
  bDiagram->setText(QString(caption).replace("&", "&&"));
  bDiagram->setGeometry(0, 0, bDiagram->fontMetrics().horizontalAdvance(caption) + 26, pDiagram->height());
}

void TFormMain::bDiagramClick() {
  TVELProject* project = projects_->ActiveProject;
  PopupDiagrams->clear();
  if (project == nullptr) return;
  for (int i = 0; i < project->Diagrams.Count(); ++i) {
    const std::string name = project->Diagrams.Get(i)->Name;
    QAction* item = PopupDiagrams->addAction(ToQString(name).replace("&", "&&"));
    connect(item, &QAction::triggered, this, GuardedSlot([this, name] {
              TVELProject* active = projects_->ActiveProject;
              TVELDiagram* chosen = active != nullptr ? active->Diagrams.FindByName(name) : nullptr;
              if (chosen == nullptr) return;
              // The page of the diagram shows it and makes it the active one.
              for (int page = 0; page < DiagramPages->count(); ++page)
                if (TDiagramView* view = DiagramView(page); view != nullptr && view->Panel() == chosen)
                  DiagramPages->setCurrentIndex(page);
            }));
  }
  PopupDiagrams->popup(bDiagram->mapToGlobal(QPoint(0, bDiagram->height())));
}

void TFormMain::ShowHighlightDropDown(QAction* button) {
  QWidget* widget = ToolBars[3]->widgetForAction(button);
  const QPoint at = widget != nullptr ? widget->mapToGlobal(QPoint(0, widget->height())) : QCursor::pos();
  PopupHighlightRelatedObjects->popup(at);
}

void TFormMain::ApplyCursorSlot(int slot) {
  CursorSlot = slot;
  TDiagramView* view = CurrentDiagramView();
  if (view == nullptr) return;
  // On the page itself: the page's own pointer (the size arrows over a handle)
  // still wins where the diagram sets one.
  if (slot == 0) view->unsetCursor();
  else view->setCursor(CursorOfSlot(slot));
}

void TFormMain::DiagramPanStateChanged(TDGPanel*, int state) {
  if (state == 0) ApplyCursorSlot(11);
  // A pan with Ctrl held ends on the tool's own cursor; the hand tool's is the open hand.
  else if (state == 2) ApplyCursorSlot(CursorSlotOfTool(DrawingTool));
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (auto* dock = qobject_cast<QDockWidget*>(watched)) NoteDockSize(dock);
  }
  if (event->type() == QEvent::Wheel) {
    TDiagramView* view = CurrentDiagramView();
    if (view != nullptr && watched == view->viewport()) {
      bool taken = false;
      Guarded([&] { taken = DiagramWheel(static_cast<QWheelEvent*>(event)); });
      return taken;
    }
  }
  // Drags from the browsers: the current page is the one under the pointer.
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    TDiagramView* view = CurrentDiagramView();
    if (view != nullptr && watched == view->viewport()) {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!DiagramDragOver(drop->mimeData())) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      if (type == QEvent::Drop) Guarded([&] { DiagramDragDrop(drop->mimeData(), drop->position().toPoint()); });
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TFormMain::DiagramWheel(QWheelEvent* event) {
  TDiagramView* view = CurrentDiagramView();
  if (projects_->ActiveProject == nullptr || ActiveDiagram() == nullptr || view == nullptr) return false;
  const QPoint angle = event->angleDelta();
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  if (delta == 0) return true;
  if (event->modifiers() & Qt::ControlModifier) {
    // Away from the user zooms in.
    if (delta > 0) ZoomIn();
    else ZoomOut();
    return true;
  }
  // A notch (120) moves the system's wheel lines of 12 pixels; finer wheels move a share of it.
  const int pixels = QApplication::wheelScrollLines() * 12 * delta / 120;
  const bool sideways = (event->modifiers() & Qt::ShiftModifier) || angle.y() == 0;
  QScrollBar* bar = sideways ? view->horizontalScrollBar() : view->verticalScrollBar();
  bar->setValue(bar->value() - pixels);
  return true;
}
