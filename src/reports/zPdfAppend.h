#pragma once
// Adding the pages of one PDF after the pages of an existing PDF file. The
// pages are copied as they are (qpdf's object copy), never drawn again, so
// what the existing file shows stays byte for byte what it was.
#include <filesystem>
#include <string_view>

// The pages of the PDF held in addition go after the pages of the file; the
// file is rewritten atomically. A file that is no PDF, or one that cannot be
// read without repairing it, raises a message naming it and stays unchanged,
// as does the file when the addition cannot be read.
void AppendPdfPages(const std::filesystem::path& file, std::string_view addition);

// The number of pages of the PDF file; raises as AppendPdfPages does.
int PdfPageCount(const std::filesystem::path& file);
