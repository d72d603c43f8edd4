#pragma once
// The printer side of printing a diagram: the paper a printer reports, the
// print job that plays each page of a TVELPrinter onto the printer, and the
// platform's printer setup dialog.
class QPrinter;
class QWidget;
class TVELPrinter;

// The printer's whole sheet in millimetres (rounded) and its orientation.
void ReadPaper(TVELPrinter& printer, const QPrinter& device);
// Prints every page, in page order, each stretched over the printable area in
// both directions. Nothing is written anywhere but to the printer. A job the
// printer will not start raises an error naming the printer.
void PrintAll(TVELPrinter& printer, QPrinter& device);
// True when the user accepted the dialog.
bool RunPrinterSetup(QPrinter& device, QWidget* parent);
