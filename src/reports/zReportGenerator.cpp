#include "reports/zReportGenerator.h"

#include "generation/zTemplateFiller.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zNamedObjectsList.h"
#include "reports/zReportFileNames.h"
#include "reports/zReportKinds.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zScopeExit.h"

using namespace ReportKeys;

namespace {

// Settings written by the report dialog on Windows may hold "\" between folders.
std::string PathSetting(std::string value) {
  for (char& c : value)
    if (c == '\\') c = '/';
  return value;
}

// The documents folder as engine text.
std::string DocumentsFolderText() {
  return AddTrailingBackslash(FromSystemPath(GetMyDocumentsFolder()));
}

const char* const kCaptionDefaults[][2] = {
    {CAPTIONTITLEPAGE, "Project details"},
    {CAPTIONERDIAGRAM, "Diagrams"},
    {CAPTIONENTITY, "Table"},
    {CAPTIONENTITIES, "Tables"},
    {CAPTIONATTRIBUTE, "Column"},
    {CAPTIONATTRIBUTES, "Columns"},
    {CAPTIONENTITIESLIST, "List of tables"},
    {CAPTIONATTRIBUTESLIST, "List of columns"},
    {CAPTIONENTITIESDETAILS, "Table details"},
    {CAPTIONATTRIBUTESDETAILS, "Column details"},
    {CAPTIONRELATIONSHIPS, "Relationships"},
    {CAPTIONDOMAINS, "Domains"},
    {CAPTIONSEQUENCES, "Sequences"},
    {CAPTIONPROCEDURES, "Procedures"},
    {CAPTIONRULES, "Rules"},
    {CAPTIONVIEWS, "Views"},
    {CAPTIONINDEXES, "Indexes"},
    {CAPTIONCONSTRAINTS, "Constraints"},
    {CAPTIONTRIGGERS, "Triggers"},
    {CAPTIONRELATIONSHIPSLIST, "List of relationships"},
    {CAPTIONDOMAINSLIST, "List of domains"},
    {CAPTIONSEQUENCESLIST, "List of sequences"},
    {CAPTIONPROCEDURESLIST, "List of procedures"},
    {CAPTIONRULESLIST, "List of rules"},
    {CAPTIONVIEWSLIST, "List of views"},
    {CAPTIONRELATIONSHIPSDETAILS, "Relationship details"},
    {CAPTIONDOMAINSDETAILS, "Domain details"},
    {CAPTIONSEQUENCESDETAILS, "Sequence details"},
    {CAPTIONPROCEDURESDETAILS, "Procedure details"},
    {CAPTIONRULESDETAILS, "Rule details"},
    {CAPTIONVIEWSDETAILS, "View details"},
};

const char* const kFileDefaults[][2] = {
    {FILETITLEPAGE, "index.html"},        {FILEENTITIESLIST, "entl.html"},
    {FILEATTRIBUTESLIST, "attrl.html"},   {FILERELATIONSHIPSLIST, "rell.html"},
    {FILEDOMAINSLIST, "doml.html"},       {FILEVIEWSLIST, "viewl.html"},
    {FILEPROCEDURESLIST, "procl.html"},   {FILERULESLIST, "rulesl.html"},
    {FILESEQUENCESLIST, "seql.html"},     {FILEENTITYDETAILS, "entd.html"},
    {FILEATTRIBUTEDETAILS, "attrd.html"}, {FILERELATIONSHIPDETAILS, "reld.html"},
    {FILEDOMAINDETAILS, "domd.html"},     {FILEVIEWDETAILS, "viewd.html"},
    {FILEPROCEDUREDETAILS, "procd.html"}, {FILERULEDETAILS, "ruled.html"},
    {FILESEQUENCESDETAILS, "seqd.html"},  {ERFILEDIAGRAM, "erdiagram.html"},
};

}  // namespace

void AppendLine(std::string& text, std::string_view part) {
  if (!text.empty()) text += "\r\n";
  text += part;
}

TVELReportGenerator::TVELReportGenerator() {
  ReportLists.InitCatalogues();
  ApplyDefaults();
  targetId_.clear();
  ApplyTargetDefaults();
}

TVELReportGenerator::~TVELReportGenerator() = default;

void TVELReportGenerator::SetDbId(std::string_view id) {
  if (id == targetId_) return;
  targetId_ = std::string(id);
  ApplyTargetDefaults();
}

void TVELReportGenerator::ApplyDefaults() {
  ReportLists.ResetSelections();
  ApplyStyleDefaults();
  TVELSettingsList& s = DocumentSettings;
  for (const char* key : {INCLUDEDETAILSOFTABLESCOLUMNS, INCLUDEDETAILSOFTABLESRELATIONSHIPS,
                          INCLUDEDETAILSOFTABLESINDEXES, INCLUDEDETAILSOFTABLESCONSTRAINTS,
                          INCLUDEDETAILSOFTABLESTRIGGERS})
    s.SetValue(key, "1");
  s.SetValue(DOPTIONSHTMLOBJECTBROWSER, "0");
  s.SetValue(DOPTIONSRTFPAGEORIENTATION, "Portrait");
  s.SetValue(DOPTIONSRTFPAGESIZE, "A4");
  s.SetValue(DOPTIONSPDFPAGEORIENTATION, "Portrait");
  s.SetValue(DOPTIONSPDFPAGENUMBERING, "Enable");
  s.SetValue(DOPTIONSPDFPAGESIZE, "A4");
  s.SetValue(OUTPUTTYPE, "HTML");
  const std::string documents = DocumentsFolderText();
  s.SetValue(OUTPUTPATHHTML, documents);
  s.SetValue(OUTPUTPATHPDF, documents + "myreport.pdf");
  s.SetValue(OUTPUTFILERTF, documents + "myreport.doc");
  s.SetValue(SORTOBJECTS, "1");
  for (const auto& entry : kCaptionDefaults) s.SetValue(entry[0], entry[1]);
  for (const auto& entry : kFileDefaults) s.SetValue(entry[0], entry[1]);
  s.SetValue(kReportHTMLTitleKey, "Report");
}

void TVELReportGenerator::ApplyTargetDefaults() {
  TVELDatabaseSettings definition;
  definition.DBID = targetId_;
  if (!targetId_.empty()) definition.LoadDefinition();
  const bool tables = !targetId_.empty();
  TVELSettingsList& s = DocumentSettings;
  auto include = [](bool on) { return on ? INCLUDEALL : DONOTINCLUDE; };
  s.SetValue(INCLUDELISTOFTABLES, BoolToDigit(tables));
  s.SetValue(INCLUDEDETAILSOFTABLES, BoolToDigit(tables));
  s.SetValue(INCLUDELISTOFCOLUMNS, BoolToDigit(tables));
  s.SetValue(INCLUDEDETAILSOFCOLUMNS, BoolToDigit(tables));
  s.SetValue(INCLUDETABLES, include(tables));
  const struct {
    bool on;
    const char *list, *details, *include;
  } kinds[] = {
      {definition.enableprocedures, INCLUDELISTOFPROCEDURES, INCLUDEDETAILSOFPROCEDURES, INCLUDEPROCEDURES},
      {definition.enableviews, INCLUDELISTOFVIEWS, INCLUDEDETAILSOFVIEWS, INCLUDEVIEWS},
      {definition.enablesequences, INCLUDELISTOFSEQUENCES, INCLUDEDETAILSOFSEQUENCES, INCLUDESEQUENCES},
      {definition.enabledomains, INCLUDELISTOFDOMAINS, INCLUDEDETAILSOFDOMAINS, INCLUDEDOMAINS},
      {definition.enablerelationships, INCLUDELISTOFRELATIONSHIPS, INCLUDERELATIONSHIPDETAILS,
       INCLUDERELATIONSHIPS},
  };
  for (const auto& kind : kinds) {
    s.SetValue(kind.list, BoolToDigit(kind.on));
    s.SetValue(kind.details, BoolToDigit(kind.on));
    s.SetValue(kind.include, include(kind.on));
  }
}

bool TVELReportGenerator::IsHtmlOutput() const { return SameText(Setting(OUTPUTTYPE), "HTML"); }

void TVELReportGenerator::CheckOutputType() const {
  const std::string type = Setting(OUTPUTTYPE);
  if (!SameText(type, "HTML") && !SameText(type, "RTF") && !SameText(type, "PDF"))
    throw EVELError("Unknown report output type \"" + type + "\".");
}

std::string TVELReportGenerator::GetOutputFolder() const {
  const std::string type = Setting(OUTPUTTYPE);
  if (SameText(type, "HTML")) return AddTrailingBackslash(PathSetting(Setting(OUTPUTPATHHTML)));
  if (SameText(type, "PDF")) return ExtractFolderPart(PathSetting(Setting(OUTPUTPATHPDF)));
  return ExtractFolderPart(PathSetting(Setting(OUTPUTFILERTF)));
}

std::filesystem::path TVELReportGenerator::HtmlFile(std::string_view fileKey) const {
  // Settings also come from projects and old templates: the run checks again.
  const std::string name = Setting(fileKey);
  if (!IsBareReportFileName(name))
    throw EVELError(Fmt("Report not written: \"%s\" names \"%s\", which is not a bare file name in the output "
                        "folder.",
                        fileKey, name));
  std::filesystem::path file =
      ToSystemPath(AddTrailingBackslash(PathSetting(Setting(OUTPUTPATHHTML))) + PathSetting(name));
  std::error_code ec;
  if (std::filesystem::is_symlink(file, ec))
    throw EVELError(Fmt("Report not written: \"%s\" is a link, which may lead out of the output folder.",
                        PathForMessage(file)));
  return file;
}

void TVELReportGenerator::FilterSelections() {
  for (int kind = 0; kind <= rlkRelationshipDetails; ++kind)
    TVELReportLists::RemoveUnsupportedKeys(ReportLists.Selections[kind], targetId_,
                                           TVELReportLists::GetListObjectType(kind));
}

void TVELReportGenerator::Progress(const std::string& text) {
  if (OnProgress) OnProgress(this, text);
}

void TVELReportGenerator::KeepAlive() {
  if (OnKeepAlive) OnKeepAlive();
}

void TVELReportGenerator::WriteHtmlPage(std::string_view fileKey, std::string_view text) const {
  SaveTextToFile(std::string(text), HtmlFile(fileKey));
}

void TVELReportGenerator::AppendToDocument(std::string_view text) {
  if (document_ != nullptr) document_->Write(std::string(text));
}

void TVELReportGenerator::GenerateReport(TVELDataDictionary& model) {
  CheckOutputType();
  DataDictionary = &model;
  FilterSelections();

  DocumentBaseName.clear();
  DocumentSettings.SetValue(OUTPUTPATHHTML, AddTrailingBackslash(Setting(OUTPUTPATHHTML)));
  const bool html = IsHtmlOutput();
  std::unique_ptr<TVELAtomicFileSink> document;
  TScopeExit forget([this] { document_ = nullptr; });
  if (!html) {
    const std::string file = PathSetting(Setting(SameText(Setting(OUTPUTTYPE), "RTF") ? OUTPUTFILERTF : OUTPUTPATHPDF));
    DocumentBaseName = ExtractFolderPart(file) + ExtractFileNameWithoutExt(file);
    document = std::make_unique<TVELAtomicFileSink>(ToSystemPath(DocumentBaseName + ".html"));
    document_ = document.get();
  }

  if (html && Flag(CSSCREATEAUTOMATICALLY)) WriteStyleSheet();
  if (!html) AppendToDocument(WritePageHead());
  WriteTitlePage();
  WriteDiagramsPage();
  TVELObjectRefs objects;
  for (const TVELReportKindPages& kind : ReportKindPages()) {
    CollectObjects(objects, kind.Type);
    WriteKindPages(kind, objects);
  }
  if (!html) {
    AppendToDocument("</body>\r\n</html>");
    document->Commit();
    document_ = nullptr;
    ConvertOutput();
  }
}

// ---------------------------------------------------------------- collecting

bool TVELReportGenerator::IsKindWanted(TVELObjectType type) const {
  if (type == TVELObjectType::Attribute)
    return Flag(INCLUDEDETAILSOFTABLESCOLUMNS) || Flag(INCLUDELISTOFCOLUMNS) || Flag(INCLUDEDETAILSOFCOLUMNS);
  const TVELReportKindPages* kind = FindKindPages(type);
  return kind != nullptr && (Flag(kind->ListFlag) || Flag(kind->DetailsFlag));
}

void TVELReportGenerator::CollectObjects(TVELObjectRefs& list, TVELObjectType type) const {
  list.Clear();
  const TVELReportKindPages* kind = FindKindPages(type);
  if (kind == nullptr || DataDictionary == nullptr) return;
  const std::string include = Setting(kind->IncludeKey);
  if (SameText(include, DONOTINCLUDE) || !IsKindWanted(type)) return;
  const TVELDataDictionary& model = *DataDictionary;
  switch (type) {
    case TVELObjectType::Entity: model.GetEntities(list); break;
    case TVELObjectType::Attribute: model.GetAllAttributes(list); break;
    case TVELObjectType::Relationship: model.GetRelationships(list); break;
    case TVELObjectType::Domain: model.GetDomains(list); break;
    case TVELObjectType::View: model.GetViews(list); break;
    case TVELObjectType::Procedure: model.GetProcedures(list); break;
    case TVELObjectType::Sequence: model.GetSequences(list); break;
    case TVELObjectType::Rule: model.GetRules(list); break;
    default: break;
  }
  if (SameText(include, INCLUDESELECTED)) {
    const TStringList& selected = ReportLists.ObjectSelections[kind->ObjectSelection];
    for (int i = list.Count() - 1; i >= 0; --i) {
      const TVELNamedObject* object = list.GetObject(i);
      // A column is chosen by its table.
      if (type == TVELObjectType::Attribute)
        object = object->Owner != nullptr ? object->Owner->AsNamedObject() : nullptr;
      const auto* dbObject = dynamic_cast<const TVELDatabaseObject*>(object);
      const std::string name = dbObject != nullptr ? dbObject->GetNonQuotedQualifiedName() : std::string();
      const bool chosen = dbObject != nullptr && std::any_of(selected.begin(), selected.end(), [&](const std::string& s) {
                            return SameText(s, name);
                          });
      if (!chosen) list.Remove(list.GetObject(i));
    }
  }
  if (Flag(SORTOBJECTS)) list.SortByName();
}
