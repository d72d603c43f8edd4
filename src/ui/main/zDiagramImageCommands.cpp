#include "ui/main/zDiagramImageCommands.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <filesystem>

#include "diagram/dgImageExport.h"
#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmImageExportOptions.h"
#include "ui/dialogs/frmResizeBitmap.h"
#include "utils/zAppOptions.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"

namespace {

constexpr const char* kDiagramImageFilter =
    "Windows meta file (*.emf)|*.emf|Bitmap (*.bmp)|*.bmp|Jpeg image (*.jpg)|*.jpg|GIF image (*.gif)|*.gif|"
    "PNG image (*.png)|*.png";

TVELDiagram& DiagramWithShapes(TVELDiagram* diagram) {
  if (diagram == nullptr || diagram->ControlCount() == 0)
    throw EVELError("Cannot export as image because the diagram window is empty.");
  return *diagram;
}

void RequireSelectedShapes(const TVELDiagram& diagram) {
  if (diagram.Selection().CountControls() == 0) throw EVELError("No objects selected.");
}

}  // namespace

void ExportDiagramImage(TVELDiagram* target, QWidget* parent) {
  TVELDiagram& diagram = DiagramWithShapes(target);
  TFormImageExportOptions options(parent);
  if (RunModal(options) != mrOK) return;
  const bool shadows = options.cbShadows->isChecked();
  const bool whiteBackground = options.cbWhiteBackground->isChecked();
  const bool selectedOnly = options.cbSelectedOnly->isChecked();
  if (selectedOnly) RequireSelectedShapes(diagram);

  const std::filesystem::path fileName =
      SaveFileDialog({}, ProgramOptions().LastDirectory, kDiagramImageFilter, "emf");
  if (fileName.empty()) return;
  ProgramOptions().LastDirectory = fileName.parent_path();
  // The dialog goes from the screen before the drawing starts.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  int width = -1;
  int height = -1;
  if (UpperCase(FromSystemPath(fileName.extension())) != ".EMF") {
    width = diagram.GetUsedWidth(selectedOnly, shadows);
    height = diagram.GetUsedHeight(selectedOnly, shadows);
    if (!ShowResizeImageDialog(width, height, width, height)) return;
  }
  SaveDiagramImage(diagram, fileName, width, height, shadows, selectedOnly, whiteBackground, 100);
  ShowWrittenFile(fileName, "The image");
}

void CopyDiagramImage(TVELDiagram* target) {
  TVELDiagram& diagram = DiagramWithShapes(target);
  RequireSelectedShapes(diagram);
  // Drawn straight into memory: no file in the temporary folder to leave
  // behind or to be raced for.
  QImage image;
  RenderDiagramToBitmap(diagram, image, true, 100, true, true);
  QGuiApplication::clipboard()->setImage(image);
}
