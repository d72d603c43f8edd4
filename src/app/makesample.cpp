// Writes the sample project: varlo-make-sample <file>. The data folders are
// found beside this program, as the program finds them.
#include <QGuiApplication>
#include <cstdio>
#include <exception>

#include "app/zSampleProject.h"
#include "drivers/zRegisterDrivers.h"
#include "utils/zAppContext.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: varlo-make-sample FILE.vlz\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  RegisterDBDrivers();
  AppContext().SetApplicationValues();
  try {
    BuildSampleProject(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
