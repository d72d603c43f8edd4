#include "reports/zPdfAppend.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <string>

#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"

namespace fs = std::filesystem;

namespace {

// qpdf repairs a damaged file by default, quietly; a report added to a file
// rebuilt from a guess could lose what the user had, so damage is refused.
void Prepare(QPDF& pdf) {
  pdf.setSuppressWarnings(true);
  pdf.setAttemptRecovery(false);
}

std::string Refused(const fs::path& file, std::string_view why) {
  return Fmt("PDF file \"%s\" cannot be appended to: %s", PathForMessage(file), std::string(why));
}

// A PDF read from its bytes, which qpdf reads in place: they live as long.
struct TPdfSource {
  std::string Bytes;
  QPDF Pdf;
};

// The file read and its pages listed; what fails raises naming the file.
void ReadPdf(TPdfSource& source, const fs::path& file) {
  source.Bytes = ReadFileBytes(file);
  const std::string& bytes = source.Bytes;
  QPDF& pdf = source.Pdf;
  if (bytes.compare(0, 5, "%PDF-") != 0) throw EVELError(Refused(file, "it is not a PDF file."));
  try {
    Prepare(pdf);
    pdf.processMemoryFile(PathForMessage(file).c_str(), bytes.data(), bytes.size());
    // Reading the page tree reaches every page object, so damage inside it
    // shows here rather than half way through the copy.
    QPDFPageDocumentHelper(pdf).getAllPages();
    if (pdf.anyWarnings()) throw EVELError(Refused(file, "it is damaged."));
  } catch (const EVELError&) {
    throw;
  } catch (const std::exception& e) {
    throw EVELError(Refused(file, Fmt("it is damaged (%s).", e.what())));
  }
}

}  // namespace

int PdfPageCount(const fs::path& file) {
  TPdfSource source;
  ReadPdf(source, file);
  return static_cast<int>(QPDFPageDocumentHelper(source.Pdf).getAllPages().size());
}

void AppendPdfPages(const fs::path& file, std::string_view addition) {
  TPdfSource source;
  ReadPdf(source, file);
  QPDF& target = source.Pdf;
  QPDF added;
  std::string bytes;
  try {
    Prepare(added);
    added.processMemoryFile("report", addition.data(), addition.size());
    QPDFPageDocumentHelper from(added);
    QPDFPageDocumentHelper to(target);
    // addPage copies a page of another document with everything it uses.
    for (QPDFPageObjectHelper& page : from.getAllPages()) to.addPage(page, false);
    QPDFWriter writer(target);
    writer.setOutputMemory();
    writer.write();
    std::unique_ptr<Buffer> buffer(writer.getBuffer());
    bytes.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const std::exception& e) {
    throw EVELError(Fmt("The report could not be appended to PDF file \"%s\": %s", PathForMessage(file), e.what()));
  }
  WriteFileAtomically(file, bytes);
}
