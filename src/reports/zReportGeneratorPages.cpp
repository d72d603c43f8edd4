// The pages of a report: their head, menu, tabs and chapter frame, the title
// and diagrams pages, and the list and details pages of each kind of object,
// written as HTML files or appended to the single document.
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zNamedObjectsList.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportKinds.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"

using namespace ReportKeys;

namespace {

// Details pages go out in portions of this many objects, so that a page of
// thousands of tables never stays whole in memory.
constexpr int kDetailsPortion = 25;

// The n-th entry of one of the diagram lists; a list shorter than the image
// file names is the caller's fault and raises the list index error.
const std::string& DiagramEntry(const TStringList& list, std::size_t n) {
  if (n >= list.size()) throw EVELListIndexError(static_cast<long long>(n));
  return list[n];
}

bool IsExcluded(const std::string& include) { return SameText(include, DONOTINCLUDE); }

}  // namespace

// ---------------------------------------------------------------- page parts

std::string TVELReportGenerator::WritePageHead() const {
  std::string text;
  for (const std::string& line : {
           std::string("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">"),
           std::string("<html>"),
           std::string("<head>"),
           // The pages are UTF-8; a browser told nothing may read them as Latin-1.
           std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
           "<meta name=\"keywords\" content=\"" + EscapeXML(Setting(C_APPNAME)) + " - HTML Report\">",
           std::string("<meta name=\"author\" content=\"Varlo for Zavuradir\">"),
           "<title>" + EscapeXML(Setting(kReportHTMLTitleKey)) + "</title>",
           "<link rel=\"stylesheet\" type=\"text/css\" media=\"screen,print\" href=\"" +
               EscapeXML(Setting(CSSFILENAMETOUSE)) + "\" title=\"report\">",
           std::string("</head>"),
           std::string("<body bgcolor=\"#FFFFFF\" leftmargin=\"20\" topmargin=\"10\" marginwidth=\"20\" "
                       "marginheight=\"10\">"),
       })
    AppendLine(text, line);
  if (IsHtmlOutput()) {
    AppendLine(text, "<div class=\"top\">");
    AppendLine(text, EscapeXML(TitlePageSettings.GetValue("Title")));
    AppendLine(text, "</div>");
  }
  return text;
}

std::string TVELReportGenerator::WriteMenu() const {
  if (!IsHtmlOutput()) return {};
  std::string text = "<ul id=\"menu\">";
  auto entry = [&](const std::string& file, const std::string& caption) {
    AppendLine(text, "<li><a href=\"" + EscapeXML(file) + "\">" + EscapeXML(caption) + "</a></li>");
  };
  entry(Setting(FILETITLEPAGE), Setting(CAPTIONTITLEPAGE));
  entry(Setting(ERFILEDIAGRAM), Setting(CAPTIONERDIAGRAM));
  for (const TVELReportKindPages& kind : ReportKindPages()) {
    if (IsExcluded(Setting(kind.IncludeKey))) continue;
    if (Flag(kind.ListFlag)) entry(Setting(kind.ListFile), Setting(kind.MenuCaption));
    else if (Flag(kind.DetailsFlag)) entry(Setting(kind.DetailsFile), Setting(kind.MenuCaption));
  }
  AppendLine(text, "</ul>");
  return text;
}

std::string TVELReportGenerator::WriteTabs(const TStringList& captions, const TStringList& files,
                                           std::string_view active) const {
  if (!IsHtmlOutput())
    return "<font face=\"" + EscapeXML(Setting(CSSCHAPTERNAMEFONTFAMILY)) + ", Arial\" color=\"green\" size=\"10\">" +
           EscapeXML(active) + "</font><BR><BR>";
  if (captions.empty()) return {};
  std::string text = "<div class=\"row\">";
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (captions[i] == active) {
      AppendLine(text, "<div class=\"activetab\">" + EscapeXML(captions[i]) + "</div>");
    } else {
      const std::string file = i < files.size() ? files[i] : std::string();
      AppendLine(text, "<div class=\"tab\"><a href=\"" + EscapeXML(file) + "\">" + EscapeXML(captions[i]) + "</a></div>");
    }
  }
  AppendLine(text, "</div>");
  return text;
}

std::string TVELReportGenerator::WriteChapterStart(std::string_view objectBrowser) const {
  if (!IsHtmlOutput()) return "<p STYLE=\"page-break-before: always\">";
  std::string text = "<table width=90% border=0 cellSpacing=0 cellPadding=0 class=\"chapter\">";
  AppendLine(text, "<tr>");
  if (!objectBrowser.empty()) {
    AppendLine(text, "<td class=\"left\" valign=top>");
    AppendLine(text, "<ul id=\"objectbrowser\">");
    AppendLine(text, objectBrowser);
    AppendLine(text, "</ul>");
    AppendLine(text, "</td>");
  }
  AppendLine(text, "<td class=\"right\" valign=top>");
  return text;
}

std::string TVELReportGenerator::WriteChapterEnd() const {
  return IsHtmlOutput() ? "</td>\r\n</tr>\r\n</table>" : "</p>";
}

std::string TVELReportGenerator::WriteChapter(std::string_view objectBrowser, std::string_view body,
                                              bool pageBreak) const {
  std::string text;
  if (IsHtmlOutput()) {
    text = WriteChapterStart(objectBrowser);
  } else {
    text = pageBreak ? "<p STYLE=\"page-break-before: always\">" : "<p>";
  }
  AppendLine(text, body);
  AppendLine(text, WriteChapterEnd());
  return text;
}

std::string TVELReportGenerator::WritePageEnd() { return "</body>\r\n</html>"; }

// ---------------------------------------------------------------- title and diagrams

void TVELReportGenerator::WriteTitlePage() {
  TVELSettingsList entries;
  entries.Assign(TitlePageSettings);
  entries.Delete("Title");
  const std::string table = WriteSettingsTable(entries);
  if (IsHtmlOutput()) {
    std::string page = WritePageHead();
    AppendLine(page, WriteMenu());
    AppendLine(page, WriteChapter({}, WriteObjectHeading(Setting(CAPTIONTITLEPAGE)) + table, false));
    AppendLine(page, WritePageEnd());
    WriteHtmlPage(FILETITLEPAGE, page);
    return;
  }
  std::string body = "<BR><BR><BR><B><FONT SIZE=5>" + EscapeXML(TitlePageSettings.GetValue("Title")) + "</FONT></B>";
  for (int i = 0; i < 15; ++i) body += "<BR>";
  body += table;
  AppendToDocument(WriteChapter({}, WriteTabs({}, {}, "") + body, false));
}

void TVELReportGenerator::WriteDiagramsPage() {
  Progress("Building ER diagrams.");
  const std::string section = WriteDiagramsSection();
  if (!IsHtmlOutput()) {
    AppendToDocument(section);
    return;
  }
  std::string page = WritePageHead();
  AppendLine(page, WriteMenu());
  AppendLine(page, section);
  AppendLine(page, WritePageEnd());
  WriteHtmlPage(ERFILEDIAGRAM, page);
}

std::string TVELReportGenerator::WriteDiagramsSection() {
  TStringList names, maps, files, heights, widths;
  SplitString(Setting(ERDIAGRAMNAMES), names, kListSeparator);
  SplitString(Setting(ERIMAGEMAPS), maps, kListSeparator);
  SplitString(Setting(ERDIAGRAMIMAGEFILENAMES), files, kListSeparator);
  SplitString(Setting(ERDIAGRAMIMAGEHEIGHTS), heights, kListSeparator);
  SplitString(Setting(ERDIAGRAMIMAGEWIDTHS), widths, kListSeparator);
  const bool html = IsHtmlOutput();
  const bool withMaps = !Setting(ERIMAGEMAPS).empty();
  std::string section;
  for (std::size_t n = 0; n < files.size(); ++n) {
    DocumentSettings.SetValue(ERIMAGEMAP, withMaps ? DiagramEntry(maps, n) : std::string());
    DocumentSettings.SetValue(ERDIAGRAMIMAGEFILENAME, files[n]);
    DocumentSettings.SetValue(ERDIAGRAMIMAGEHEIGHT, DiagramEntry(heights, n));
    DocumentSettings.SetValue(ERDIAGRAMIMAGEWIDTH, DiagramEntry(widths, n));
    const std::string& name = DiagramEntry(names, n);
    const std::string number = std::to_string(n);
    const std::string map = Setting(ERIMAGEMAP);
    std::string picture = "<img alt=\"\" src=\"" + EscapeXML(Setting(ERDIAGRAMIMAGEFILENAME)) + "\" height=\"" +
                          EscapeXML(Setting(ERDIAGRAMIMAGEHEIGHT)) + "\" width=\"" + EscapeXML(Setting(ERDIAGRAMIMAGEWIDTH)) +
                          "\" border=\"0\"";
    if (!map.empty()) {
      // The map is the image export's markup; only its placeholders are filled.
      std::string filled = ReplaceAllIgnoringCase(map, "<entfile>", EscapeXML(Setting(FILEENTITYDETAILS)));
      filled = ReplaceAllIgnoringCase(filled, "<relfile>", EscapeXML(Setting(FILERELATIONSHIPDETAILS)));
      filled = ReplaceAllIgnoringCase(filled, "map name=\"VARLO_MAP\"", "map name=\"VLZ_MAP" + number + "\"");
      picture += " usemap=\"#VLZ_MAP" + number + "\">\r\n" + filled;
    } else {
      picture += ">";
    }
    if (html) AppendLine(section, WriteObjectHeading(name) + picture);
    else AppendLine(section, WriteChapter({}, WriteTabs({}, {}, name) + picture, true));
  }
  if (html && !files.empty()) section = WriteChapter({}, section, false);
  return section;
}

// ---------------------------------------------------------------- list and details pages

void TVELReportGenerator::WriteKindPages(const TVELReportKindPages& kind, TVELObjectRefs& objects) {
  const bool pagesAllowed = !kind.PagesNeedInclude || !IsExcluded(Setting(kind.IncludeKey));
  if (!pagesAllowed) return;
  if (Flag(kind.ListFlag)) WriteListPage(kind, objects);
  if (Flag(kind.DetailsFlag)) WriteDetailsPage(kind, objects);
}

namespace {

std::string ProgressText(const std::string& word, bool list, bool fromCaption) {
  if (fromCaption) return "Building " + word + (list ? " list page." : " details page.");
  return "Building " + word + (list ? " list page." : " detail page.");
}

}  // namespace

void TVELReportGenerator::WriteListPage(const TVELReportKindPages& kind, const TVELObjectRefs& objects) {
  const bool fromCaption = kind.ProgressWord == nullptr;
  Progress(ProgressText(fromCaption ? Setting(kind.HeadingKey) : kind.ProgressWord, true, fromCaption));
  TStringList captions{Setting(kind.ListCaption)}, files{Setting(kind.ListFile)};
  if (Flag(kind.DetailsFlag)) {
    captions.push_back(Setting(kind.DetailsCaption));
    files.push_back(Setting(kind.DetailsFile));
  }
  const std::string tabs = WriteTabs(captions, files, Setting(kind.ListCaption));
  const std::string table = WriteListTable(objects, kind.ListKind, kind.DetailsFlag, kind.DetailsFile, true,
                                           kind.Type == TVELObjectType::Attribute);
  if (!IsHtmlOutput()) {
    AppendToDocument(WriteChapter({}, tabs + table, true));
    return;
  }
  std::string page = WritePageHead();
  AppendLine(page, WriteMenu());
  AppendLine(page, tabs);
  AppendLine(page, WriteChapter({}, table, false));
  AppendLine(page, WritePageEnd());
  WriteHtmlPage(kind.ListFile, page);
}

void TVELReportGenerator::WriteDetailsPage(const TVELReportKindPages& kind, TVELObjectRefs& objects) {
  const bool fromCaption = kind.ProgressWord == nullptr;
  Progress(ProgressText(fromCaption ? Setting(kind.HeadingKey) : kind.ProgressWord, false, fromCaption));
  const bool html = IsHtmlOutput();
  std::string text;
  std::unique_ptr<TVELAtomicFileSink> pageFile;
  TVELByteSink* sink = document_;
  if (html) {
    TStringList captions, files;
    if (Flag(kind.ListFlag)) {
      captions.push_back(Setting(kind.ListCaption));
      files.push_back(Setting(kind.ListFile));
    }
    captions.push_back(Setting(kind.DetailsCaption));
    files.push_back(Setting(kind.DetailsFile));
    std::string browser;
    if (Flag(DOPTIONSHTMLOBJECTBROWSER))
      for (const TVELNamedObject* object : objects)
        AppendLine(browser, "<li><a href=\"#" + EscapeXML(object->GetName()) + "\">" + EscapeXML(object->GetName()) + "</a></li>");
    text = WritePageHead();
    AppendLine(text, WriteMenu());
    AppendLine(text, WriteTabs(captions, files, Setting(kind.DetailsCaption)));
    AppendLine(text, WriteChapterStart(browser));
    pageFile = std::make_unique<TVELAtomicFileSink>(HtmlFile(kind.DetailsFile));
    sink = pageFile.get();
  } else {
    text = WriteChapterStart({}) + WriteTabs({}, {}, Setting(kind.DetailsCaption));
  }

  auto writeOut = [&] {
    if (sink != nullptr) sink->Write(std::string(NormalizeLineBreaks(text)));
    text.clear();
  };
  for (int i = 0; i < objects.Count(); ++i) {
    TVELNamedObject& object = *objects.GetObject(i);
    AppendLine(text, WriteObjectDetails(object, kind));
    AppendLine(text, "<BR>");
    AppendLine(text, "<BR>");
    if (i % kDetailsPortion == 0) {
      writeOut();
      KeepAlive();
    }
  }
  if (objects.Count() == 0) AppendLine(text, "No " + EscapeXML(LowerCase(GetKindCaption(kind.Type))) + " available.");
  AppendLine(text, WriteChapterEnd());
  if (html) AppendLine(text, WritePageEnd());
  writeOut();
  if (pageFile) pageFile->Commit();
}

std::string TVELReportGenerator::Anchor(const TVELNamedObject& object) const {
  return "<A NAME=\"" + EscapeXML(object.GetName()) + "\"></A>";
}

std::string TVELReportGenerator::WriteObjectDetails(TVELNamedObject& object, const TVELReportKindPages& kind) {
  switch (kind.Type) {
    case TVELObjectType::Entity: return WriteTableDetails(object);
    case TVELObjectType::Attribute: return WriteColumnDetails(object);
    case TVELObjectType::Domain: return WriteDomainDetails(object);
    default: break;
  }
  std::string word = kind.HeadingWord != nullptr ? kind.HeadingWord : Setting(kind.HeadingKey);
  if (kind.Type == TVELObjectType::Sequence) {
    const TVELDatabaseSettings* target = DataDictionary != nullptr ? DataDictionary->DatabaseSettings.get() : nullptr;
    word = CapitalizeFirst(target != nullptr && !target->seqlabel.empty() ? target->seqlabel : word);
  }
  std::string text = Anchor(object);
  AppendLine(text, WriteObjectHeading(word + ": " + object.GetName()));
  AppendLine(text, WriteDetailsTable(object, kind.DetailsKind));
  return text;
}

std::string TVELReportGenerator::WriteTableDetails(TVELNamedObject& object) {
  auto& table = dynamic_cast<TVELEntity&>(object);
  std::string text = Anchor(table);
  AppendLine(text, WriteObjectHeading(Setting(CAPTIONENTITY) + ": " + table.GetName()));
  AppendLine(text, WriteDetailsTable(table, rlkTableDetails));
  AppendLine(text, "<BR>");
  if (Flag(INCLUDEDETAILSOFTABLESCOLUMNS)) {
    AppendLine(text, WriteSubHeading(Setting(CAPTIONATTRIBUTES) + ":"));
    AppendLine(text, WriteSubTable(table.Attributes, rlkTableColumns, true));
    AppendLine(text, "<BR>");
  }
  if (Flag(INCLUDEDETAILSOFTABLESRELATIONSHIPS)) {
    TVELObjectRefs relationships;
    if (DataDictionary != nullptr) {
      CollectRelationshipsFromParent(table.ID, *DataDictionary, relationships);
      CollectRelationshipsToChild(table.ID, *DataDictionary, relationships);
    }
    const std::string sub = WriteSubTable(relationships, rlkTableRelationships, false);
    if (!sub.empty()) {
      AppendLine(text, WriteSubHeading(Setting(CAPTIONRELATIONSHIPS) + ":"));
      AppendLine(text, sub);
    }
    AppendLine(text, "<BR>");
  }
  if (Flag(INCLUDEDETAILSOFTABLESINDEXES) && table.Indexes.Count() > 0) {
    AppendLine(text, WriteSubHeading(Setting(CAPTIONINDEXES) + ":"));
    AppendLine(text, WriteSubTable(table.Indexes, rlkTableIndexes, false));
    AppendLine(text, "<BR>");
  }
  if (Flag(INCLUDEDETAILSOFTABLESCONSTRAINTS)) {
    TVELObjectRefs constraints;
    for (TVELConstraint* constraint : table.GetAllConstraints()) constraints.Add(constraint);
    if (constraints.Count() > 0) {
      AppendLine(text, WriteSubHeading(Setting(CAPTIONCONSTRAINTS) + ":"));
      AppendLine(text, WriteSubTable(constraints, rlkTableConstraints, false));
      AppendLine(text, "<BR>");
    }
  }
  if (Flag(INCLUDEDETAILSOFTABLESTRIGGERS) && table.Triggers.Count() > 0) {
    AppendLine(text, WriteSubHeading(Setting(CAPTIONTRIGGERS) + ":"));
    AppendLine(text, WriteSubTable(table.Triggers, rlkTableTriggers, false));
  }
  KeepAlive();
  return text;
}

std::string TVELReportGenerator::WriteColumnDetails(TVELNamedObject& column) {
  const TVELNamedObject* table = column.Owner != nullptr ? column.Owner->AsNamedObject() : nullptr;
  std::string tableLink;
  if (IsHtmlOutput() && Flag(INCLUDEDETAILSOFTABLES) && table != nullptr)
    tableLink = Setting(FILEENTITYDETAILS) + "#" + table->GetName();
  std::string text = Anchor(column);
  AppendLine(text, WriteObjectHeading(Setting(CAPTIONATTRIBUTE) + ": " + column.GetName()));
  AppendLine(text, WriteDetailsTable(column, rlkColumnDetails, "ownername", tableLink));
  return text;
}

std::string TVELReportGenerator::WriteDomainDetails(TVELNamedObject& domain) {
  std::string text = Anchor(domain);
  AppendLine(text, WriteObjectHeading("Domain: " + domain.GetName()));
  AppendLine(text, WritePropertyTable(domain, rlkDomainDetails));
  AppendLine(text, WriteSubHeading("Domain usage:"));
  AppendLine(text, WriteTableStart());
  AppendLine(text, WriteHeaderRow({"Columns"}, {13000}));
  TVELObjectRefs columns;
  if (DataDictionary != nullptr) CollectAttributesOfDomain(domain.ID, *DataDictionary, columns);
  const bool link = IsHtmlOutput() && Flag(INCLUDEDETAILSOFCOLUMNS);
  for (const TVELNamedObject* column : columns) {
    const TVELNamedObject* table = column->Owner != nullptr ? column->Owner->AsNamedObject() : nullptr;
    const std::string shown = (table != nullptr ? table->GetName() : std::string()) + "." + column->GetName();
    AppendLine(text, WriteRow(WriteValueCell(EscapeXML(shown), link ? Setting(FILEATTRIBUTEDETAILS) + "#" + column->GetName() : "",
                                          true)));
  }
  AppendLine(text, WriteTableEnd());
  return text;
}
