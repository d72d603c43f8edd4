#include "reports/zPdfPages.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

namespace {

// qpdf repairs a damaged file by default, quietly; a report added to a file
// rebuilt from a guess could lose what the user had, so damage is refused.
void PrepareQpdf(QPDF& pdf) {
  pdf.setSuppressWarnings(true);
  pdf.setAttemptRecovery(false);
}

// Reads bytes, which qpdf reads in place (they outlive pdf), and lists the
// pages: reading the page tree reaches every page object, so damage inside
// it shows here rather than half way through a copy.
bool ReadQpdf(QPDF& pdf, std::string_view bytes, const std::string& name, TPdfOutcome& outcome) {
  try {
    PrepareQpdf(pdf);
    pdf.processMemoryFile(name.c_str(), bytes.data(), bytes.size());
    if (pdf.isEncrypted()) {
      outcome.Problem = TPdfProblem::Protected;
      return false;
    }
    outcome.Pages = static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
    if (pdf.anyWarnings()) outcome.Problem = TPdfProblem::Damaged;
  } catch (const QPDFExc& e) {
    // A file whose password is not the empty one cannot even be opened.
    outcome.Problem = e.getErrorCode() == qpdf_e_password ? TPdfProblem::Protected : TPdfProblem::Unreadable;
    outcome.Detail = e.what();
  } catch (const std::exception& e) {
    outcome.Problem = TPdfProblem::Unreadable;
    outcome.Detail = e.what();
  }
  return outcome.Problem == TPdfProblem::None;
}

}  // namespace

TPdfOutcome CountPdfPages(std::string_view bytes, const std::string& name) {
  TPdfOutcome outcome;
  QPDF pdf;
  ReadQpdf(pdf, bytes, name, outcome);
  return outcome;
}

TPdfOutcome AppendPdfBytes(std::string_view bytes, const std::string& name, std::string_view addition) {
  TPdfOutcome outcome;
  QPDF target;
  if (!ReadQpdf(target, bytes, name, outcome)) return outcome;
  try {
    QPDF added;
    PrepareQpdf(added);
    added.processMemoryFile("report", addition.data(), addition.size());
    QPDFPageDocumentHelper from(added);
    QPDFPageDocumentHelper to(target);
    // addPage copies a page of another document with everything it uses.
    for (QPDFPageObjectHelper& page : from.getAllPages()) to.addPage(page, false);
    QPDFWriter writer(target);
    writer.setOutputMemory();
    writer.write();
    std::unique_ptr<Buffer> buffer(writer.getBuffer());
    outcome.Bytes.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const std::exception& e) {
    outcome.Problem = TPdfProblem::NotAppended;
    outcome.Detail = e.what();
  }
  return outcome;
}
