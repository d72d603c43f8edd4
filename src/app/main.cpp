// The program entry: the "-generate" command line runs without a window;
// everything else starts the main window after the splash.
#include <QGuiApplication>
#include <string>
#include <vector>

#include "drivers/zRegisterDrivers.h"
#include "project/zBatchGeneration.h"
#include "project/zCommandLine.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/frmSplash.h"
#include "ui/main/main.h"
#include "utils/zAppContext.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  AppContext().SetApplicationValues();
  if (IsBatchCommandLine(arguments)) {
    // Fonts still measure the shapes a saved project holds, so Qt runs, on
    // its offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    RegisterDBDrivers();
    return RunBatchCommandLine(arguments);
  }
  TVELApplication application(argc, argv);
  RegisterDBDrivers();
  ShowSplash();
  TFormMain window(arguments);
  window.show();
  const int status = application.exec();
  return window.Terminated() ? 1 : status;
}
