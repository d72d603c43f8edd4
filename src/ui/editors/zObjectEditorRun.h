#pragma once
// The entry routine of the editors that take one object and need nothing
// else: the window on the object, owned by the main window, run modally.
#include "ui/controls/zUIApplication.h"
#include "utils/zPrompts.h"

// True when the editor closed with OK; false without an object.
template <class TForm, class TObject>
bool RunObjectEditor(TObject* object) {
  if (object == nullptr) return false;
  TForm form(MainWindowWidget(), *object);
  return RunModal(form) == mrOK;
}
