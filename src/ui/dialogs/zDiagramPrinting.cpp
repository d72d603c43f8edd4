#include "ui/dialogs/zDiagramPrinting.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

#include "diagram/zPrinter.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zError.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"

void ReadPaper(TVELPrinter& printer, const QPrinter& device) {
  const QPageLayout layout = device.pageLayout();
  const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
  printer.PaperWidth = static_cast<int32_t>(std::lround(sheet.width()));
  printer.PaperHeight = static_cast<int32_t>(std::lround(sheet.height()));
  printer.Landscape = layout.orientation() == QPageLayout::Landscape;
}

void PrintAll(TVELPrinter& printer, QPrinter& device) {
  QPainter painter;
  if (!painter.begin(&device)) {
    const QString name = device.printerName().isEmpty() ? device.outputFileName() : device.printerName();
    throw EVELError("The printer \"" + FromQString(name) + "\" cannot start the print job.");
  }
  try {
    printer.ComputePages();
    const int count = std::max<int>(1, static_cast<int>(printer.Pages.size()));
    for (int i = 0; i < count; ++i) {
      TMetafile page;
      int index = i;
      printer.RenderPage(page, index);
      if (page.Width > 0 && page.Height > 0) {
        painter.save();
        const QRect area = painter.viewport();
        painter.scale(static_cast<double>(area.width()) / page.Width,
                      static_cast<double>(area.height()) / page.Height);
        TQtCanvas canvas(painter);
        page.Drawing.Replay(canvas);
        painter.restore();
      }
      if (i + 1 < count) device.newPage();
    }
  } catch (...) {
    painter.end();
    throw;
  }
  painter.end();
}

bool RunPrinterSetup(QPrinter& device, QWidget* parent) {
  QPrintDialog dialog(&device, parent);
  return RunModal(dialog) == QDialog::Accepted;
}
