#include "zQtTestApp.h"

#include <QGuiApplication>
#include <QtGlobal>

void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "varlo_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}
