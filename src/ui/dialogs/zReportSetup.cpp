#include "ui/dialogs/zReportSetup.h"

#include <system_error>

#include "diagram/dgbase.h"
#include "elements/zSettingsList.h"
#include "elements/zXMLUtils.h"
#include "model/zERDUtils.h"
#include "reports/zReportFileNames.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportGeneratorConst.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace fs = std::filesystem;
using namespace ReportKeys;

// ---- Templates -----------------------------------------------------------------

namespace {

constexpr const char* kTemplateHead = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><DBREPORTTEMPLATE>";
constexpr const char* kTemplateTail = "</DBREPORTTEMPLATE>";

}  // namespace

std::string GetTemplateBody(const TVELReportGenerator& generator, const TReportDialogFields& fields) {
  std::string body = generator.DocumentSettings.SaveToXML("DOCUMENTSETTINGS");
  body += generator.TitlePageSettings.SaveToXML("TITLEPAGESETTINGS");
  body += WrapInXMLTag("REPORTLISTS", generator.ReportLists.SaveReportLists());
  body += ValueToXML("OnlyObjectsInActiveDiagram", std::to_string(fields.ObjectsOption));
  body += ValueToXML("IgnoreIndexesOnKeys", BoolToDigit(fields.IgnoreIndexesOnKeys));
  body += ValueToXML("UsePhysicalLabel", BoolToDigit(fields.UsePhysicalLabel));
  return body;
}

std::string ReportTemplateText(const TVELReportGenerator& generator, const TReportDialogFields& fields) {
  return kTemplateHead + ValueToXML("REPORTTEMPLATEFILEFORMATVERSION", "10") + GetTemplateBody(generator, fields) +
         kTemplateTail;
}

bool LoadTemplate(std::string_view text, TVELReportGenerator& generator, TReportDialogFields& fields) {
  {
    // A template that names files outside the output folder changes nothing.
    TVELSettingsList incoming;
    incoming.LoadFromXML(ReadRawLeafFromXML("DOCUMENTSETTINGS", text, ""));
    CheckReportFileNames(incoming);
  }
  generator.DocumentSettings.LoadFromXML(ReadRawLeafFromXML("DOCUMENTSETTINGS", text, ""));
  CutReportStyleValues(generator.DocumentSettings);
  generator.TitlePageSettings.LoadFromXML(ReadRawLeafFromXML("TITLEPAGESETTINGS", text, ""));
  generator.ReportLists.LoadReportLists(ReadRawLeafFromXML("REPORTLISTS", text, ""));
  // The conversion raises before any field changes, so a bad value leaves all three.
  const int objectsOption = StrToInt(ReadLeafFromXML("OnlyObjectsInActiveDiagram", text, "1"));
  fields.ObjectsOption = objectsOption;
  fields.IgnoreIndexesOnKeys = TextToBool(ReadLeafFromXML("IgnoreIndexesOnKeys", text, ""));
  fields.UsePhysicalLabel = TextToBool(ReadLeafFromXML("UsePhysicalLabel", text, ""));
  return true;
}

void WriteReportTemplateFile(const fs::path& fileName, const TVELReportGenerator& generator,
                             const TReportDialogFields& fields) {
  WriteFileAtomically(fileName, ProjectTextToFileBytes(ReportTemplateText(generator, fields)));
}

std::string ReadReportTemplateFile(const fs::path& fileName) {
  return FileBytesToProjectText(ReadFileBytes(fileName, kMaxSettingsFileBytes));
}

fs::path DefaultReportTemplateFile() { return GetMyDocumentsFolder() / "Template.vrt"; }

// ---- Captions, includes and the run's settings -----------------------------------

namespace {

struct TCaptionSetting {
  const char* Key;
  const char* Physical;
  const char* Logical;
};
constexpr TCaptionSetting kCaptionSettings[] = {
    {CAPTIONENTITY, "Table", "Entity"},
    {CAPTIONENTITIES, "Tables", "Entities"},
    {CAPTIONATTRIBUTE, "Column", "Attribute"},
    {CAPTIONATTRIBUTES, "Columns", "Attributes"},
    {CAPTIONENTITIESLIST, "List of tables", "List of entities"},
    {CAPTIONATTRIBUTESLIST, "List of columns", "List of attributes"},
    {CAPTIONENTITIESDETAILS, "Table details", "Entity details"},
    {CAPTIONATTRIBUTESDETAILS, "Column details", "Attribute details"},
};

struct TIncludeSetting {
  const char* Key;
  const char* ActiveDiagramOnly;
};
// Tables and relationships come from the active diagram: the run fills their
// object selections. Rules follow the table selection's form.
constexpr TIncludeSetting kIncludeSettings[] = {
    {INCLUDETABLES, INCLUDESELECTED},     {INCLUDEPROCEDURES, DONOTINCLUDE},
    {INCLUDEVIEWS, DONOTINCLUDE},         {INCLUDEDOMAINS, INCLUDEALL},
    {INCLUDESEQUENCES, DONOTINCLUDE},     {INCLUDERELATIONSHIPS, INCLUDESELECTED},
    {INCLUDERULES, INCLUDESELECTED},
};

}  // namespace

void ApplyReportCaptions(TVELSettingsList& settings, bool physical) {
  for (const TCaptionSetting& c : kCaptionSettings) settings.SetValue(c.Key, physical ? c.Physical : c.Logical);
}

void ApplyReportIncludes(TVELSettingsList& settings, int objectsOption) {
  for (const TIncludeSetting& i : kIncludeSettings)
    settings.SetValue(i.Key, objectsOption == 0 ? INCLUDEALL : i.ActiveDiagramOnly);
}

void StoreReportRunSettings(TVELSettingsList& repSettings, const TReportDialogFields& fields) {
  repSettings.Clear();
  repSettings.SetValue("OnlyObjectsInActiveDiagram", fields.ObjectsOption == 1 ? "1" : "0");
  repSettings.SetValue("IgnoreIndexesOnKeys", BoolToDigit(fields.IgnoreIndexesOnKeys));
}

// ---- Fonts -------------------------------------------------------------------------

const TReportFontKeys kReportFontKeys[4] = {
    {"CSSMENUFONTFAMILY", "CSSMENUFONTSIZE", "CSSMENUCOLOR", "CSSMENUFONTWEIGHT", "CSSMENUFONTSTYLE",
     "CSSMENUFONTDECORATION"},
    {"CSSFIELDNAMEFONTFAMILY", "CSSFIELDNAMEFONTSIZE", "CSSFIELDNAMECOLOR", "CSSFIELDNAMEFONTWEIGHT",
     "CSSFIELDNAMEFONTSTYLE", "CSSFIELDNAMEFONTDECORATION"},
    {"CSSFIELDDATAFONTFAMILY", "CSSFIELDDATAFONTSIZE", "CSSFIELDDATACOLOR", "CSSFIELDDATAFONTWEIGHT",
     "CSSFIELDDATAFONTSTYLE", "CSSFIELDDATAFONTDECORATION"},
    {"CSSOBJECTNAMEFONTFAMILY", "CSSOBJECTNAMEFONTSIZE", "CSSOBJECTNAMECOLOR", "CSSOBJECTNAMEFONTWEIGHT",
     "CSSOBJECTNAMEFONTSTYLE", "CSSOBJECTNAMEFONTDECORATION"},
};

TFontStyles ReportFontStyles(std::string_view text) {
  TFontStyles style = CssFontStyleToFlags(text);
  // The decoration is written as "line-through"; older settings say "strikeout".
  if (text.find("line-through") != std::string_view::npos) style |= fsStrikeOut;
  return style;
}

TFont ReportFontFromSettings(const TVELSettingsList& settings, const TReportFontKeys& keys, const TFont& current) {
  TFont font = current;
  font.Name = settings.GetValue(keys.Family);
  int32_t size = 0;
  if (TryStrToInt(settings.GetValue(keys.Size), size)) font.Size = size;
  font.Color = HtmlToColor(settings.GetValue(keys.Color));
  font.Style = ReportFontStyles(settings.GetValue(keys.Style) + ", " + settings.GetValue(keys.Weight) + ", " +
                                settings.GetValue(keys.Decoration));
  return font;
}

void StoreReportFont(TVELSettingsList& settings, const TReportFontKeys& keys, const TFont& font) {
  settings.SetValue(keys.Family, font.Name);
  settings.SetValue(keys.Size, std::to_string(font.Size));
  settings.SetValue(keys.Color, ColorToHtml(font.Color));
  settings.SetValue(keys.Weight, FontStyleToCssWeight(font.Style));
  settings.SetValue(keys.Style, FontStyleToCssStyle(font.Style));
  settings.SetValue(keys.Decoration, FontStyleToCssDecoration(font.Style));
}

// ---- Refusals --------------------------------------------------------------------

namespace {

// From the last point of the file name on, upper-cased; empty without one.
std::string UpperExtension(std::string_view file) {
  const std::string name = fs::path(std::string(file)).filename().string();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : UpperCase(std::string_view(name).substr(dot));
}

}  // namespace

TReportRefusal CheckReportOutput(const TReportOutputChoice& choice,
                                 const std::function<bool(const fs::path&)>& overwrite) {
  // The title page leaves out what is left empty, the title too.
  if (choice.Type == "HTML") {
    std::error_code ec;
    if (choice.HtmlFolder.empty() || !fs::is_directory(fs::path(choice.HtmlFolder), ec))
      return {Fmt("HTML output directory \"%s\" does not exist.", choice.HtmlFolder)};
    return {};
  }
  if (choice.Type == "PDF" && UpperExtension(choice.PdfFile) != ".PDF")
    return {"Output file must have a \".PDF\" extension."};
  if (choice.Type == "RTF" && UpperExtension(choice.RtfFile) != ".DOC")
    return {"Output file must have a \".DOC\" extension."};
  const std::string file = choice.Type == "PDF" ? choice.PdfFile : choice.Type == "RTF" ? choice.RtfFile : "";
  if (TrimView(file).empty()) return {"Output file name is required."};
  if (overwrite && !overwrite(fs::path(file))) return {"Please select a non existing file name."};
  return {};
}

// ---- Pictures of diagrams ----------------------------------------------------------

namespace {

constexpr double kPixelsPerMillimetre = 4.2857;

int RoundedPixels(double millimetres) { return static_cast<int>(HalfToEven(millimetres * kPixelsPerMillimetre)); }

}  // namespace

TReportImageLimit ReportImageLimits(const TVELSettingsList& documentSettings) {
  const std::string type = UpperCase(documentSettings.GetValue(OUTPUTTYPE));
  if (type != "RTF" && type != "PDF") return {900, 0};
  const bool rtf = type == "RTF";
  const TSize paper = PaperSizeMillimetres(
      PaperSizeFromName(documentSettings.GetValue(rtf ? DOPTIONSRTFPAGESIZE : DOPTIONSPDFPAGESIZE)));
  const bool portrait =
      UpperCase(documentSettings.GetValue(rtf ? DOPTIONSRTFPAGEORIENTATION : DOPTIONSPDFPAGEORIENTATION)) ==
      "PORTRAIT";
  const double across = portrait ? paper.Width : paper.Height;
  const double down = portrait ? paper.Height : paper.Width;
  const double bottomMargin = rtf ? 32 : 35;
  return {RoundedPixels(across - 15), RoundedPixels(down - bottomMargin)};
}

void LimitReportImageSize(const TReportImageLimit& limit, int usedWidth, int usedHeight, int& width, int& height) {
  width = usedWidth;
  height = usedHeight;
  if (usedWidth <= 0) return;
  auto proportional = [&](int w) {
    return static_cast<int>(HalfToEven(static_cast<double>(w) * usedHeight / usedWidth));
  };
  if (limit.Width > 0 && width > limit.Width) {
    width = limit.Width;
    height = proportional(width);
  }
  if (limit.Height <= 0) return;
  while (height > limit.Height && width > 10) {
    width -= 10;
    height = proportional(width);
  }
}

std::string ReportImageFileName(const fs::path& projectFile, std::string_view diagramName,
                                std::string_view extension) {
  std::string diagram(diagramName);
  for (char& c : diagram)
    if (c == ' ') c = '_';
  return RemoveInvalidFileNameChars(ExtractFileNameWithoutExt(projectFile.filename().string()) + "_" + diagram +
                                    std::string(extension));
}
