#pragma once
// The page work of PDF files through qpdf, in standard types only: this unit
// is compiled apart (see src/CMakeLists.txt), and zPdfAppend gives its
// outcomes their messages.
#include <string>
#include <string_view>

// Protected: the file is encrypted, so it needs a password to be read or
// carries its owner's restrictions; either way pages are not added to it.
enum class TPdfProblem { None, Damaged, Unreadable, Protected, NotAppended };

struct TPdfOutcome {
  TPdfProblem Problem = TPdfProblem::None;
  std::string Detail;  // the library's words, where it raised
  int Pages = 0;       // the pages of the (first) document
  std::string Bytes;   // the appended document
};

// The pages of the PDF held in bytes; a damaged one is refused, never repaired.
TPdfOutcome CountPdfPages(std::string_view bytes, const std::string& name);

// The document in bytes with the pages of addition after its own.
TPdfOutcome AppendPdfBytes(std::string_view bytes, const std::string& name, std::string_view addition);
