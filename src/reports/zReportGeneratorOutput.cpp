// RTF and PDF output: the options record and the conversion of the single
// document into the result.
#include "reports/zReportConvert.h"
#include "reports/zReportGenerator.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"

using namespace ReportKeys;

void TVELReportGenerator::FillRtfOptions(std::string_view folder) {
  using namespace RtfOptionsField;
  const bool rtf = SameText(Setting(OUTPUTTYPE), "RTF");
  TVELRtfOptions& record = RtfOptions;
  // The fixed words keep the values other readers of the record expect.
  static const struct {
    std::size_t offset;
    std::int32_t value;
  } kFixed[] = {{0, 1},  {4, 1},  {8, 0},  {12, 1}, {16, 1}, {20, 1}, {24, 1}, {28, 1},   {32, 1},
                {36, 1}, {40, 20}, {44, 25}, {48, 20}, {52, 20}, {56, 0}, {68, 0}, {72, 10}, {76, 0},
                {80, 1033}, {84, 0}, {88, 0}, {92, 1}, {1056, 5}, {1060, 2}, {1064, 1}};
  for (const auto& word : kFixed) PutRtfOptionsInt(record, word.offset, word.value);
  const std::string orientation = Setting(rtf ? DOPTIONSRTFPAGEORIENTATION : DOPTIONSPDFPAGEORIENTATION);
  PutRtfOptionsInt(record, Orientation, SameText(orientation, "Portrait") ? 0 : 1);
  PutRtfOptionsInt(record, PageSize,
                   static_cast<std::int32_t>(ReportPaperFromName(Setting(rtf ? DOPTIONSRTFPAGESIZE : DOPTIONSPDFPAGESIZE))));
  PutRtfOptionsInt(record, RtfOutput, rtf ? 1 : 0);
  PutRtfOptionsInt(record, PageNumbers, !rtf && !SameText(Setting(DOPTIONSPDFPAGENUMBERING), "Disable") ? 1 : 0);
  PutRtfOptionsText(record, Title, TitleSize, TitlePageSettings.GetValue("Title"));
  PutRtfOptionsText(record, Title + TitleSize, 150, {});
  // A folder longer than its field is cut there: the converter takes the
  // folder from the document's path, never from here.
  PutRtfOptionsText(record, Folder, FolderSize, AddTrailingBackslash(folder));
}

void TVELReportGenerator::ConvertOutput() {
  Progress("Generating " + Setting(OUTPUTTYPE) + " file.");
  KeepAlive();
  // The converter is part of the program: a single document that is missing
  // or unreadable is an error, never a run that ends without its result.
  if (SameText(Setting(OUTPUTTYPE), "PDF")) ConvertHtmlToPdf();
  else ConvertHtmlToRtf();
}

void TVELReportGenerator::ConvertHtmlToRtf() {
  const std::string document = DocumentBaseName + ".html";
  FillRtfOptions(ExtractFolderPart(document));
  ConvertReportToRtf(ToSystemPath(document), ToSystemPath(DocumentBaseName + ".doc"), ReadRtfOptions(RtfOptions));
}

void TVELReportGenerator::ConvertHtmlToPdf() {
  const std::string document = DocumentBaseName + ".html";
  FillRtfOptions(ExtractFolderPart(document));
  ConvertReportToPdf(ToSystemPath(document), ToSystemPath(DocumentBaseName + ".pdf"), ReadRtfOptions(RtfOptions));
}
