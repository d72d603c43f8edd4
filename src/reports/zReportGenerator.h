#pragma once
// Writes a model container as a report: a set of linked HTML pages with a
// style sheet, or one HTML document (the single document) for RTF and PDF
// output. Every option is a text of DocumentSettings under the keys of
// zReportGeneratorConst.h; the title page's entries and the report lists
// (which properties and objects) sit beside them. The caller sets the target
// id, the settings, the selections and the diagram keys (the diagram images
// are written by the caller into GetOutputFolder()), then calls
// GenerateReport once.
//
// Texts of the model, the title page and the settings are engine text; each is
// escaped for HTML once, where it enters markup, so a name such as
// "<script>" shows as written and never becomes markup. The image maps of
// ERIMAGEMAPS are markup made by the image export and go in as they stand.
// Pages are written in UTF-8, each (and the single document) whole or not at
// all: its parts go to a temporary file renamed over it when complete.
//
// The implementation is split by subject: settings, defaults and the run
// (zReportGenerator.cpp), the style sheet (zReportGeneratorStyle.cpp), the
// pages (zReportGeneratorPages.cpp), the tables and cells
// (zReportGeneratorTables.cpp) and the RTF and PDF output
// (zReportGeneratorOutput.cpp, on zReportConvert).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "elements/zObjectTypes.h"
#include "elements/zSettingsList.h"
#include "reports/zReportConvert.h"
#include "reports/zReportGeneratorConst.h"
#include "reports/zReportLists.h"
#include "utils/zStringUtils.h"

class TVELByteSink;
class TVELDataDictionary;
class TVELNamedObject;
class TVELNamedObjectsBase;
class TVELObjectRefs;
class TVELTemplateFiller;
struct TVELReportKindPages;

// Adds a part to a page text, with CR LF between parts (none before the first).
void AppendLine(std::string& text, std::string_view part);

class TVELReportGenerator {
public:
  TVELSettingsList DocumentSettings;
  // "Title" titles the report; every other entry is a row of the title page.
  TVELSettingsList TitlePageSettings;
  TVELReportLists ReportLists;
  // The container of the run under way; not owned.
  TVELDataDictionary* DataDictionary = nullptr;
  // RTF and PDF output: folder and name, without extension, of the single
  // document and of the converted file; empty otherwise.
  std::string DocumentBaseName;
  // The page set-up of the conversion, filled by FillRtfOptions.
  TVELRtfOptions RtfOptions{};
  std::function<void(TVELReportGenerator* sender, const std::string& text)> OnProgress;
  // Called where a long run lets the caller's window repaint: after each
  // table's details, after each portion of a details page is written out,
  // and before the conversion.
  std::function<void()> OnKeepAlive;

  TVELReportGenerator();
  ~TVELReportGenerator();
  TVELReportGenerator(const TVELReportGenerator&) = delete;
  TVELReportGenerator& operator=(const TVELReportGenerator&) = delete;

  const std::string& TargetId() const { return targetId_; }
  // Applies the target's include defaults when the id differs from the
  // stored one (exactly); the same id again keeps the user's choices. A
  // target without definition raises after the id is stored, the includes
  // untouched.
  void SetDbId(std::string_view id);
  // The selections, the style defaults and the document defaults.
  void ApplyDefaults();
  void ApplyStyleDefaults();
  // The twenty include keys that depend on what the target supports.
  void ApplyTargetDefaults();

  // Writes the whole report of the model. Raises for an output type other
  // than HTML, RTF and PDF (any case) and for a target without definition
  // before any file is touched. The model is not changed except that its
  // tables' indexes and triggers may be sorted by name.
  void GenerateReport(TVELDataDictionary& model);
  // RTF and PDF output: the single document of DocumentBaseName converted to
  // DocumentBaseName + ".doc" or ".pdf". The single document and its
  // pictures stay; a failure leaves no result behind.
  void ConvertOutput();
  void ConvertHtmlToRtf();
  // The options record for the output type, the title page's "Title" and
  // the folder (engine text) of the single document; texts are cut to their
  // fields.
  void FillRtfOptions(std::string_view folder);
  // Where the report run writes the diagram images (engine text, "/" at the end).
  std::string GetOutputFolder() const;
  // The style sheet into the HTML folder, replacing it.
  void WriteStyleSheet();
  // The style sheet's lines, as WriteStyleSheet writes them.
  TStringList StyleSheetLines() const;

  // ---- Collecting (the objects a kind's pages show)
  bool IsKindWanted(TVELObjectType type) const;
  void CollectObjects(TVELObjectRefs& list, TVELObjectType type) const;

  // ---- Page parts (markup, engine text)
  std::string WritePageHead() const;
  std::string WriteMenu() const;
  // Captions and files in step; the tab of the active caption is not linked.
  std::string WriteTabs(const TStringList& captions, const TStringList& files, std::string_view active) const;
  std::string WriteChapter(std::string_view objectBrowser, std::string_view body, bool pageBreak) const;
  std::string WriteChapterStart(std::string_view objectBrowser) const;
  std::string WriteChapterEnd() const;
  static std::string WritePageEnd();

  // ---- Tables and cells. Captions and links are plain text, escaped here;
  // values handed to WriteValueCell are markup (GetReportValue's result).
  std::string WriteObjectHeading(std::string_view text) const;
  static std::string WriteSubHeading(std::string_view text);
  std::string WriteTableStart() const;
  static std::string WriteTableEnd() { return "</table>"; }
  static std::string WriteRow(std::string_view cells) { return "<tr>" + std::string(cells) + "</tr>"; }
  std::string WriteNameCell(std::string_view caption, int width, bool percent) const;
  std::string WriteValueCell(std::string_view value, std::string_view link, bool prepare) const;
  // Widths are relative weights; each cell gets its share in percent.
  std::string WriteHeaderRow(const TStringList& captions, const std::vector<int>& widths) const;
  std::string WriteListTable(const TVELNamedObjectsBase& objects, int kind, std::string_view detailsFlagKey,
                             std::string_view detailsFileKey, bool linkNames, bool linkOwners) const;
  // Sorts the given list by name when SORTOBJECTS is on (the table's columns
  // keep their order); empty for no objects.
  std::string WriteSubTable(TVELNamedObjectsBase& objects, int kind, bool linkNames) const;
  std::string WriteSettingsTable(const TVELSettingsList& settings) const;
  // One row per key of the kind's selection; the domain form leaves out keys
  // without caption. Links name the property key whose value is linked.
  std::string WriteDetailsTable(TVELNamedObject& object, int kind, std::string_view linkKey = {},
                                std::string_view link = {}) const;
  std::string WritePropertyTable(TVELNamedObject& object, int kind) const;

  // The property's text as a cell shows it: escaped, line breaks as "<BR>".
  std::string GetReportValue(TVELNamedObject& object, std::string_view key) const;
  // Prepares cell markup: a blank after each comma, and for the single
  // document long words broken; an entity or "<BR>" counts as one character
  // and is never cut. Nothing is escaped here.
  std::string WrapCellText(std::string_view text) const;
  std::string GetKindCaption(TVELObjectType type) const;

  bool IsHtmlOutput() const;

private:
  std::string Setting(std::string_view key) const { return DocumentSettings.GetValue(key); }
  bool Flag(std::string_view key) const { return TextToBool(Setting(key)); }
  std::filesystem::path HtmlFile(std::string_view fileKey) const;
  void CheckOutputType() const;
  void FilterSelections();
  void Progress(const std::string& text);
  void KeepAlive();
  void WriteHtmlPage(std::string_view fileKey, std::string_view text) const;
  void AppendToDocument(std::string_view text);
  void WriteTitlePage();
  void WriteDiagramsPage();
  std::string WriteDiagramsSection();
  void WriteKindPages(const TVELReportKindPages& kind, TVELObjectRefs& objects);
  void WriteListPage(const TVELReportKindPages& kind, const TVELObjectRefs& objects);
  void WriteDetailsPage(const TVELReportKindPages& kind, TVELObjectRefs& objects);
  std::string WriteObjectDetails(TVELNamedObject& object, const TVELReportKindPages& kind);
  std::string WriteTableDetails(TVELNamedObject& table);
  std::string WriteColumnDetails(TVELNamedObject& column);
  std::string WriteDomainDetails(TVELNamedObject& domain);
  std::string Anchor(const TVELNamedObject& object) const;
  std::string HeaderOfKind(int kind) const;
  std::string InlineStyle(const char* const (&keys)[7]) const;
  std::string InFont(std::string_view familyKey, std::string_view markup) const;
  void ConvertHtmlToPdf();

  std::string targetId_;
  // The single document of the run under way; none for HTML output.
  TVELByteSink* document_ = nullptr;
  // Expands the templates in comments and code, on the reported model's target.
  mutable std::unique_ptr<TVELTemplateFiller> filler_;
  TVELTemplateFiller* Filler() const;
};
