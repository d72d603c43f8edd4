#include "ui/controls/frmSTD.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "ui/controls/zWindowUtils.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"

namespace {

constexpr const char* kWindowStateValue = "WindowState";

int WindowStateValue(Qt::WindowStates state) {
  if (state & Qt::WindowMaximized) return 2;
  if (state & Qt::WindowMinimized) return 1;
  return 0;
}

Qt::WindowStates WindowStateOf(int value) {
  switch (value) {
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
  }
}

}  // namespace

TFormSTD::TFormSTD(QWidget* parent, const char* formName)
    : TVELBaseForm(parent, formName, 508, 399, "OK", "Cancel", "Help") {
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([this] { HelpClick(); }));
}

TFormSTD::~TFormSTD() { SavePosition(); }

void TFormSTD::DoShow() {
  ApplyApplicationFont(this);
  LoadPosition();
  EnsureOnScreen();
  bHelp->setVisible(!HelpUrl.empty() || !HelpTopic.empty());
  ArrangeButtons();
  InitControls();
  FormShow();
  // Posted, so it runs once the window has mapped and what was queued
  // before it has been handled.
  QTimer::singleShot(0, this, GuardedSlot([this] { AfterShow(); }));
}

void TFormSTD::LoadPosition() {
  if (!StoreFormPosition || AppContext().AppRegistryKey.empty() || !NormalState() ||
      MainWindowWidget() == nullptr)
    return;
  try {
    TVELRegistry registry;
    registry.OpenKey(PositionKey(), true);
    ReadPlace(registry);
    setWindowState(WindowStateOf(ReadRegInteger(registry, kWindowStateValue, WindowStateValue(windowState()))));
  } catch (...) {
    // A damaged value leaves the designed place; the screen check follows.
  }
}

void TFormSTD::SavePosition() {
  if (!StoreFormPosition || AppContext().AppRegistryKey.empty()) return;
  try {
    TVELRegistry registry;
    registry.OpenKey(PositionKey(), true);
    WritePlace(registry);
    registry.WriteInteger(kWindowStateValue, WindowStateValue(windowState()));
    registry.CloseKey();
  } catch (...) {
    // Losing a window's place is not worth a message.
  }
}

void TFormSTD::done(int result) {
  if (result == mrOK && !Guarded([this] { ApplyChanges(); })) return;
  TVELBaseForm::done(result);
}

void TFormSTD::HelpClick() {
  if (!HelpUrl.empty()) {
    QDesktopServices::openUrl(QUrl(ToQString(AppContext().HelpBaseAddress + HelpUrl)));
    return;
  }
  ShowHelpTopic(HelpTopic);
}

TFormSTDDialog::TFormSTDDialog(QWidget* parent, const char* formName) : TFormSTD(parent, formName) {
  SetSizeable(false);
  pMain = new QWidget(Panel1);
  pMain->setObjectName(QStringLiteral("pMain"));
  Panel1Layout->addWidget(pMain);
}
