#pragma once
// The print preview: one page of a diagram at a time as it will print, with
// the options (selected objects only, shadows, print to fit, scale), paging,
// the printer setup and the start of printing. Every option change draws the
// page again from the current options.
#include <QDialog>
#include <QPrinter>
#include <memory>

#include "diagram/zPrinter.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class TDGPanel;
class TPreviewPageImage;

class TFormPrintPreview : public QDialog {
public:
  TFormPrintPreview(TDGPanel* diagram, QWidget* parent);
  ~TFormPrintPreview() override;

  std::unique_ptr<TVELPrinter> Printer;
  // 0-based.
  int PageIndex = 0;

  QCheckBox* cbSelectedOnly = nullptr;
  QCheckBox* cbShadows = nullptr;
  QCheckBox* cbPrintToFit = nullptr;
  QSpinBox* seScale = nullptr;
  QPushButton* bPrevious = nullptr;
  QPushButton* bNext = nullptr;
  QPushButton* bSetup = nullptr;
  QPushButton* bPrint = nullptr;

  // The printer the form prints on; its setup dialog changes it.
  QPrinter& Device() { return device_; }
  // Draws the page PageIndex (the first when the options leave fewer pages)
  // and fits it into the page area.
  void ShowPage();
  // True until the first page is shown, after the window has appeared.
  bool Creating() const { return creating_; }

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void PreparePage();
  void UpdateScaleEnabled();
  void StartPrinting();
  void PrinterSetup();
  void UpdateSelectedOnlyEnabled();

  TDGPanel* diagram_;
  QPrinter device_;
  bool creating_ = true;
  QWidget* pageArea_ = nullptr;
  TPreviewPageImage* image_ = nullptr;
  QFrame* bottomShadow_ = nullptr;
  QFrame* rightShadow_ = nullptr;
  QLabel* progress_ = nullptr;
};

// The "Print..." command: the preview of the active diagram, shown modally.
// Raises "Cannot print because the diagram window is empty." for a diagram
// without controls (or none at all).
void ShowPrintPreview();
