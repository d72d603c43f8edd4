#include "ui/controls/frmSimple.h"

#include "ui/controls/zUIApplication.h"
#include "ui/controls/zWindowUtils.h"
#include "utils/zRegistry.h"

TFormSimple::TFormSimple(QWidget* parent, const char* formName)
    : TVELBaseForm(parent, formName, 429, 356, "&OK", "&Cancel", "&Help") {
  ApplyApplicationFont(this);
}

TFormSimple::~TFormSimple() { SavePosition(); }

void TFormSimple::DoShow() {
  LoadPosition();
  EnsureOnScreen();
  ArrangeButtons();
  InitControls();
  FormShow();
}

void TFormSimple::LoadPosition() {
  if (!NormalState() || MainWindowWidget() == nullptr) return;
  try {
    TVELRegistry registry;
    registry.OpenKey(PositionKey(), true);
    ReadPlace(registry);
  } catch (...) {
    // A damaged value leaves the designed place; the screen check follows.
  }
}

void TFormSimple::SavePosition() {
  if (!NormalState()) return;
  try {
    TVELRegistry registry;
    registry.OpenKey(PositionKey(), true);
    WritePlace(registry);
    registry.CloseKey();
  } catch (...) {
    // Losing a window's place is not worth a message.
  }
}
