#pragma once
// What benchmarks of measured shapes share: the offscreen Qt application
// that text is measured with.
#include <QGuiApplication>

inline void EnsureBenchApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "varlo_bench";
  static char* argv[] = {name, nullptr};
  // Left to the end of the process: freed among the exit handlers it would
  // outlive the Qt state it needs.
  new QGuiApplication(argc, argv);
}
