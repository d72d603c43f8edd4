#pragma once
// Turns the single document of a report (one UTF-8 HTML file written by the
// report generator) into an RTF or a PDF file.
//
// The page set-up travels in the options record: 1068 bytes of 32-bit
// little-endian numbers and fixed-width single-byte texts, filled by
// TVELReportGenerator::FillRtfOptions. Its layout is kept as it is because
// other programs built around the same record read it.
//
// Reading the document needs a running QGuiApplication (fonts, images); the
// conversion raises without one. The pictures the document names are read
// from the document's folder and shrunk to the page's text area where they
// are larger. Results are written whole or not at all (QSaveFile); the single
// document and its pictures stay as they are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr std::size_t kRtfOptionsSize = 1068;
using TVELRtfOptions = std::array<std::uint8_t, kRtfOptionsSize>;

// Offsets of the record's fields that carry meaning here.
namespace RtfOptionsField {
inline constexpr std::size_t MarginLeft = 40;  // millimetres, as are the next three
inline constexpr std::size_t MarginTop = 44;
inline constexpr std::size_t MarginRight = 48;
inline constexpr std::size_t MarginBottom = 52;
inline constexpr std::size_t Orientation = 60;  // 0 portrait, 1 landscape
inline constexpr std::size_t PageSize = 64;     // TVELReportPaper
inline constexpr std::size_t RtfOutput = 96;    // 1 RTF, 0 PDF
inline constexpr std::size_t PageNumbers = 100;
inline constexpr std::size_t Title = 104;
inline constexpr std::size_t TitleSize = 150;
inline constexpr std::size_t Folder = 404;
inline constexpr std::size_t FolderSize = 652;
}  // namespace RtfOptionsField

void PutRtfOptionsInt(TVELRtfOptions& record, std::size_t offset, std::int32_t value);
std::int32_t GetRtfOptionsInt(const TVELRtfOptions& record, std::size_t offset);
// The text's bytes cut to the field, zero bytes after them up to its end.
void PutRtfOptionsText(TVELRtfOptions& record, std::size_t offset, std::size_t size, std::string_view text);

// The paper sizes of the record, by their numbers there.
enum class TVELReportPaper { A4, A3, A5, B5, Letter, Legal, Executive, Monarch };
// The record's number of a paper size name ("Letter", "letter" ...); A4 for
// names not in the list. "B5" is ISO B5 and "Monarh" the Monarch envelope.
TVELReportPaper ReportPaperFromName(std::string_view name);

// The page as the converter lays it out; lengths in millimetres, the paper
// already turned for landscape.
struct TVELReportPageSetup {
  TVELReportPaper Paper = TVELReportPaper::A4;
  bool Landscape = false;
  double PaperWidth = 210;
  double PaperHeight = 297;
  double MarginLeft = 20;
  double MarginTop = 25;
  double MarginRight = 20;
  double MarginBottom = 20;
  bool PageNumbers = false;
  std::string Title;  // engine text

  double TextWidth() const { return PaperWidth - MarginLeft - MarginRight; }
  double TextHeight() const { return PaperHeight - MarginTop - MarginBottom; }
};

TVELReportPageSetup ReadRtfOptions(const TVELRtfOptions& record);

// A size without unit ("10", "9.5"); the report's style settings mean points
// by it, where a unit ("18px", "10pt") is kept as given.
bool IsBareNumber(std::string_view value);

// The document prepared for Qt's HTML reader: a bare-number "font-size" in
// a style gets "pt", a <font size> above 7 reads 7 and "font-decoration" goes.
// Only markup changes; the text between tags stays as it is.
std::string PrepareReportHtml(std::string_view html);

// The single document as RTF or PDF at the result's path. A document that
// cannot be read raises 'Cannot open file "<path>".', as does each picture
// it names that cannot be read; an RTF file that cannot be written raises
// "Can't create RTF file.", a PDF file "Cannot start PDF file".
void ConvertReportToRtf(const std::filesystem::path& html, const std::filesystem::path& rtf,
                        const TVELReportPageSetup& setup);
void ConvertReportToPdf(const std::filesystem::path& html, const std::filesystem::path& pdf,
                        const TVELReportPageSetup& setup);
// As ConvertReportToPdf, but an existing PDF file keeps its pages and the
// report's follow them (AppendPdfPages); a file that is no readable PDF
// raises and stays unchanged, before the report is drawn.
void AppendReportToPdf(const std::filesystem::path& html, const std::filesystem::path& pdf,
                       const TVELReportPageSetup& setup);
