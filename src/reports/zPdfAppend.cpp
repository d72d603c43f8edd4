#include "reports/zPdfAppend.h"

#include <string>

#include "reports/zPdfPages.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"

namespace fs = std::filesystem;

namespace {

std::string Refused(const fs::path& file, std::string_view why) {
  return Fmt("PDF file \"%s\" cannot be appended to: %s", PathForMessage(file), std::string(why));
}

// The file's bytes, refused when they do not start as a PDF.
std::string ReadPdfFile(const fs::path& file) {
  std::string bytes = ReadFileBytes(file);
  if (bytes.compare(0, 5, "%PDF-") != 0) throw EVELError(Refused(file, "it is not a PDF file."));
  return bytes;
}

// Raises, naming the file, where reading it failed.
void RaiseForTheFile(const TPdfOutcome& outcome, const fs::path& file) {
  if (outcome.Problem == TPdfProblem::Damaged) throw EVELError(Refused(file, "it is damaged."));
  if (outcome.Problem == TPdfProblem::Protected) throw EVELError(Refused(file, "it is protected by a password."));
  if (outcome.Problem == TPdfProblem::Unreadable)
    throw EVELError(Refused(file, Fmt("it is damaged (%s).", outcome.Detail)));
}

}  // namespace

int PdfPageCount(const fs::path& file) {
  const std::string bytes = ReadPdfFile(file);
  const TPdfOutcome outcome = CountPdfPages(bytes, PathForMessage(file));
  RaiseForTheFile(outcome, file);
  return outcome.Pages;
}

void AppendPdfPages(const fs::path& file, std::string_view addition) {
  const std::string bytes = ReadPdfFile(file);
  const TPdfOutcome outcome = AppendPdfBytes(bytes, PathForMessage(file), addition);
  RaiseForTheFile(outcome, file);
  if (outcome.Problem == TPdfProblem::NotAppended)
    throw EVELError(
        Fmt("The report could not be appended to PDF file \"%s\": %s", PathForMessage(file), outcome.Detail));
  WriteFileAtomically(file, outcome.Bytes);
}
