#pragma once
// What the report dialogs and the report run decide without a window: the
// report template text, the caption and include settings that follow the
// dialog's choices, fonts as style settings, the order in which the output
// choice is refused, and the size a diagram picture is written at.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "utils/zGraphicUtils.h"
#include "utils/zStringUtils.h"

class TVELReportGenerator;
class TVELSettingsList;

// The three choices the report dialog keeps beside the generator's settings.
struct TReportDialogFields {
  // 0 all objects, 1 only the objects of the active diagram.
  int ObjectsOption = 0;
  bool IgnoreIndexesOnKeys = false;
  bool UsePhysicalLabel = false;
};

// The document and title-page settings, the report lists and the three
// fields as template elements (the part between the version element and
// the closing root tag).
std::string GetTemplateBody(const TVELReportGenerator& generator, const TReportDialogFields& fields);
// The whole template as engine text: declaration and root tag, version,
// body, closing tag; no line break at the end.
std::string ReportTemplateText(const TVELReportGenerator& generator, const TReportDialogFields& fields);
// Applies a template text. Settings lists are merged, never cleared; the
// selections are replaced. A missing objects option means 1. A value of it
// that is no whole number raises after the settings and lists were replaced,
// the three fields untouched. Always true.
bool LoadTemplate(std::string_view text, TVELReportGenerator& generator, TReportDialogFields& fields);
// Templates are written in the project file's byte form (declared
// iso-8859-1), whole or not at all.
void WriteReportTemplateFile(const std::filesystem::path& fileName, const TVELReportGenerator& generator,
                             const TReportDialogFields& fields);
std::string ReadReportTemplateFile(const std::filesystem::path& fileName);
// The file offered when no template was used before.
std::filesystem::path DefaultReportTemplateFile();

// The eight caption settings of logical or physical labels.
void ApplyReportCaptions(TVELSettingsList& settings, bool physical);
// The seven include settings of the objects option.
void ApplyReportIncludes(TVELSettingsList& settings, int objectsOption);
// The project's report settings that the run reads: replaced whole.
void StoreReportRunSettings(TVELSettingsList& repSettings, const TReportDialogFields& fields);

// The six style settings of one font of the report.
struct TReportFontKeys {
  const char* Family;
  const char* Size;
  const char* Color;
  const char* Weight;
  const char* Style;
  const char* Decoration;
};
// Main menu, field header, field data and item header, in storing order.
extern const TReportFontKeys kReportFontKeys[4];
// The font the settings describe. A size that is no whole number keeps the
// given font's size; a colour that is no "#RRGGBB" raises.
TFont ReportFontFromSettings(const TVELSettingsList& settings, const TReportFontKeys& keys, const TFont& current);
void StoreReportFont(TVELSettingsList& settings, const TReportFontKeys& keys, const TFont& font);
// The style words the settings may hold: "bold", "italic", "underline",
// "line-through" or "strikeout", anywhere and in this case only.
TFontStyles ReportFontStyles(std::string_view text);

// The output part of the dialog as the user left it.
struct TReportOutputChoice {
  std::string Title;
  // "HTML", "RTF", "PDF", or empty when no output button is checked.
  std::string Type;
  std::string HtmlFolder;
  std::string RtfFile;
  std::string PdfFile;
};
struct TReportRefusal {
  std::string Message;
  // The refusal is about the title: its page and edit are shown.
  bool Title = false;
  explicit operator bool() const { return !Message.empty(); }
};
// The first test the choice fails, in the dialog's order; none when it
// passes. overwrite answers whether an existing output file may be replaced.
TReportRefusal CheckReportOutput(const TReportOutputChoice& choice,
                                 const std::function<bool(const std::filesystem::path&)>& overwrite);

// The largest picture of a diagram in a report, in pixels; 0 for no limit.
struct TReportImageLimit {
  int Width = 0;
  int Height = 0;
};
// By the output type and, for RTF and PDF, that output's paper settings.
TReportImageLimit ReportImageLimits(const TVELSettingsList& documentSettings);
// The used extent brought within the limit, its proportion kept.
void LimitReportImageSize(const TReportImageLimit& limit, int usedWidth, int usedHeight, int& width, int& height);
// <project file without folder and extension>_<diagram, blanks as _><extension>,
// without the characters file names may not hold.
std::string ReportImageFileName(const std::filesystem::path& projectFile, std::string_view diagramName,
                                std::string_view extension);
