/*
 * Installs the callbacks that the object grids of the entity pages share: value checks, label
 * colours and the switching of OK's default state.
 */
#include "ui/editors/zEntityPageGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include "project/zProject.h"
#include "ui/controls/zGrid.h"

bool CancelHasFocus(const QPointer<QAbstractButton>& cancel) {
  return cancel != nullptr && QApplication::focusWidget() == cancel;
}

void HookEntityPageGrid(TVELGrid& grid, const TVELProject& project, QPointer<QAbstractButton> ok,
                        QPointer<QAbstractButton> cancel) {
  grid.OnBeforeChange = [cancel](TVELGrid*, TVELNamedObject* object, const std::string& property,
                                 const std::string& value) {
    if (CancelHasFocus(cancel)) return;
    object->ValidatePropertyValue(property, value);
  };
  // The project is held by reference, so it must outlive the grid; the buttons are held as
  // QPointers, which turn null when a button is deleted.
  grid.OnGetItemColor = [&project](TVELGrid*, const std::string& name, TColor& colour) {
    colour = project.Labels.GetLabelColor(name);
  };
  grid.OnEnter = [ok](TVELGridBase*) {
    if (auto* button = qobject_cast<QPushButton*>(ok.data())) button->setDefault(false);
  };
  grid.OnExit = [ok](TVELGridBase*) {
    if (auto* button = qobject_cast<QPushButton*>(ok.data())) button->setDefault(true);
  };
}
