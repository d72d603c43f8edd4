#include "project/zProject.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "diagram/dgbase.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConnection.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zModelWriter.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"
#include "project/zFileConverter.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zDateUtils.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zGraphicUtils.h"
#include "utils/zNumberText.h"
#include "utils/zPrompts.h"
#include "utils/zRegistry.h"
#include "utils/zScopeExit.h"

namespace fs = std::filesystem;

namespace {

std::string TodayText() { return FormatDateTimeText(NowLocal()).substr(0, 10); }

// What the comparison of memory and file leaves out: the save stamps, the
// repository mark that only the saved file carries, and the file's own path,
// which a project fetched from the repository carries as another user saved
// it. The repository's markers stand first in a fetched file's settings and
// in their own place once the project saved them, so they are compared apart
// from where they stand; their element goes with the line breaks after it.
std::string WithoutSaveStamps(std::string text) {
  for (const char* tag : {"MODIFIED", "VERSIONDATE", "REPOSITORYPROJECTCHANGED", "PROJECTFILENAME"})
    text = RemoveElementsFromXML(tag, text);
  long long position = 1;
  const std::string repository = GetElementFromXML("REPOSITORYSETTINGS", position, text, "");
  const std::size_t start = FindTextFrom("<REPOSITORYSETTINGS>", text, 1);
  if (start != 0 && position > static_cast<long long>(start)) {
    std::size_t end = static_cast<std::size_t>(position) - 1;
    while (end < text.size() && IsLineBreak(text[end])) ++end;
    text.erase(start - 1, end - (start - 1));
  }
  return text + "\r\n" + repository;
}

// The ends a pasted connection may name: an entity or a subcategory that the
// text itself holds, or one that the model holds. Anything else (a missing
// end, the connection itself, an object of another kind, a number that is no
// number) is refused before the paste changes anything.
void CheckPastedConnectionsOf(const TVELDataDictionary& model, std::string_view text) {
  std::vector<int32_t> textEnds;
  for (TVELObjectType type : {TVELObjectType::Entity, TVELObjectType::SubCategory})
    ForEachXMLElement(ObjectTypeTag(type), text, [&](std::string_view element) {
      int32_t id = 0;
      if (TryStrToInt(ReadLeafFromXML("ID", element), id)) textEnds.push_back(id);
      return true;
    });
  const auto isEnd = [&](std::string_view value) {
    int32_t id = 0;
    if (!TryStrToInt(value, id) || id <= 0) return false;
    if (std::find(textEnds.begin(), textEnds.end(), id) != textEnds.end()) return true;
    const TVELNamedObject* end = model.FindByID(id);
    return dynamic_cast<const TVELEntity*>(end) != nullptr || dynamic_cast<const TVELSubCategory*>(end) != nullptr;
  };
  for (TVELObjectType type : {TVELObjectType::Relationship, TVELObjectType::SubCategoryConnection})
    ForEachXMLElement(ObjectTypeTag(type), text, [&](std::string_view element) {
      // Read as the connection reads them: a missing end counts as 1.
      const std::string parent = ReadLeafFromXML("PARENTOBJECTID", element, "1");
      const std::string child = ReadLeafFromXML("CHILDOBJECTID", element, "1");
      if (!isEnd(parent) || !isEnd(child))
        throw EVELError(Fmt("The pasted text was not inserted: the connection \"%s\" does not join two tables of "
                            "the text or of the model.",
                            ReadLeafFromXML("NAME", element)));
      return true;
    });
}

}  // namespace

// ---- TVELProject ------------------------------------------------------------

void RemoveAbandonedProjectWorkingFiles() {
  const fs::path folder = GetTempFolder();
  if (folder.empty()) return;
  RemoveAbandonedWorkingFiles(folder, "vlzversions", ".vvf");
  RemoveAbandonedWorkingFiles(folder, "vlzconvert", ".vcf");
}

TVELProject::TVELProject() {
  try {
    fs::path name;
    const int fd = OpenFreeNumberedFile(GetTempFolder(), "vlzversions", ".vvf", name);
    Versions.SetVersionsFile(name, fd);
  } catch (const std::exception&) {
    // The first archive or save reports a versions file that cannot be made.
  }

  DataDictionary.OnObjectNameChange = [this](TVELNamedObject* object) {
    if (OnObjectNameChange) OnObjectNameChange(object);
  };
  DataDictionary.OnObjectAdded = [this](TVELNamedObject* object) { ApplyNameTemplates(object); };
  DataDictionary.OnObjectChange = [this](TVELNamedObject* object) { RepaintObjectShapes(object); };
  DataDictionary.OnListChange = [this](TVELNamedObject* object) { DeleteObjectShapes(object); };
  DataDictionary.OnRelationshipChange = [this](TVELNamedObject* object) {
    if (OnRelationshipChange) OnRelationshipChange(object);
  };

  Diagrams.DataDictionary = &DataDictionary;
  Diagrams.Labels = &Labels;
  Diagrams.OnActiveDiagramChanged = [this](TVELDiagram* diagram) { ActiveDiagramChanged(diagram); };
  Diagrams.OnDiagramRenamed = [this](TVELDiagram* diagram, const std::string& newName, const std::string& oldName) {
    RenameDiagramInHidingRules(diagram, newName, oldName);
  };
  Diagrams.OnDiagramRemoved = [this](TVELDiagram* diagram) {
    if (OnDiagramRemoved) OnDiagramRemoved(diagram);
  };
  Diagrams.OnObjectChange = [this](TDGObject* shape) { RepaintShape(shape); };
  Diagrams.OnDiagramAdded = [this](TVELDiagram* diagram) {
    if (OnDiagramAdded) OnDiagramAdded(diagram);
  };
  Diagrams.OnIsAttributeHidden = [this](TVELDiagram* diagram, const TVELAttribute& attribute, bool& hidden) {
    hidden = FindHidingRule(diagram, attribute) >= 0;
  };

  AddDefaultProjectSettings(Settings);
  Settings.OnChange = [this](TVELProjectSettings*) { UpdateStamps(); };
}

TVELProject::~TVELProject() {
  // The model's objects go after the diagrams, without telling a project
  // that is being taken apart.
  Settings.OnChange = nullptr;
  DataDictionary.OnListChange = nullptr;
  DataDictionary.OnObjectChange = nullptr;
  DataDictionary.OnObjectNameChange = nullptr;
  DataDictionary.OnObjectAdded = nullptr;
  DataDictionary.OnRelationshipChange = nullptr;
  Diagrams.OnActiveDiagramChanged = nullptr;
  Diagrams.OnObjectChange = nullptr;
  Diagrams.OnDiagramRemoved = nullptr;
  if (AppContext().ActiveProject == this) {
    AppContext().ActiveProject = nullptr;
    AppContext().ActiveDiagram = nullptr;
  }
  Diagrams.Clear();
  DataDictionary.Clear();
  DeleteVersionsFile();
}

void TVELProject::DeleteVersionsFile() {
  // Removed once: Close and the destructor both come here.
  Versions.RemoveVersionsFile();
}

void TVELProject::Close() {
  if (OnClose) OnClose(this);
  DeleteVersionsFile();
  if (Projects) {
    // Freed here, as the last step.
    std::unique_ptr<TVELProject> self = Projects->Take(this);
  }
}

void TVELProject::SetFileName(const fs::path& fileName) {
  if (fileName == fileName_) return;
  fileName_ = fileName;
  fileStamp_.reset();
  Settings.CommonSettings.SetValue("PROJECTFILENAME", FromSystemPath(fileName));
  if (OnFileNameChanged) OnFileNameChanged(this);
}

std::string TVELProject::GetBackupSuffix() const {
  if (FileFormat == "20") return " varlov2.vlz";
  if (FileFormat == "30") return " varlov3.vlz";
  if (FileFormat == "40" || FileFormat == "41") return " varlov4.vlz";
  if (FileFormat == "51") return " varlov5.vlz";
  return {};
}

std::string TVELProject::GetFormatDescription() const {
  if (FileFormat == "20") return "version 2";
  if (FileFormat == "30") return "version 3";
  if (FileFormat == "40") return "version 4";
  if (FileFormat == "41") return "version 4 (or 5)";
  if (FileFormat == "51") return "version 5";
  return {};
}

void TVELProject::RefreshAllDiagrams() {
  for (int i = 0; i < Diagrams.Count(); ++i) {
    TVELDiagram* diagram = Diagrams.Get(i);
    for (TDGControl* control : diagram->Controls()) control->Changed();
    for (TDGConnector* connector : diagram->Connectors()) connector->Changed();
  }
}

int32_t TVELProject::GetRepositoryVersionNumber() const {
  int32_t number = -1;
  if (!TryStrToInt(Settings.RepositorySettings.GetValue("REPOSITORYVERSIONNUMBER"), number)) return -1;
  return number;
}

std::string TVELProject::GetRepositoryLatestVersionDate() const {
  const std::string value = Settings.RepositorySettings.GetValue("REPOSITORYGETLATESTVERSIONDATE");
  if (IsBlankText(value)) return {};
  return FormatLocaleShortDate(TextToDateTime(value));
}

// ---- The project file -----------------------------------------------------

namespace {

// A format version above the one this program writes, as a later program
// would mark its files.
bool NamesNewerFormat(std::string_view bytes) {
  constexpr std::string_view tag = "<FILEFORMATVERSION>";
  const std::size_t at = bytes.find(tag);
  if (at == std::string_view::npos) return false;
  std::size_t pos = at + tag.size();
  int64_t version = 0;
  std::size_t digits = 0;
  while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && digits < 9) {
    version = version * 10 + (bytes[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits > 0 && pos < bytes.size() && bytes[pos] == '<' && version > 60;
}

}  // namespace

namespace {

// Names are engine text on their way to windows, settings and the recent
// files: a name that is no UTF-8 would come back as another name, and a save
// would then write a second file beside the user's.
void RefuseNonUtf8Name(const fs::path& fileName) {
  if (!IsValidUtf8(fileName.native()))
    throw EVELError(Fmt("The file name \"%s\" is not valid UTF-8 text, which this program cannot keep as it is. "
                        "Please rename the file.",
                        PathForMessage(fileName)));
}

}  // namespace

void TVELProject::Open(const fs::path& fileName) {
  RefuseNonUtf8Name(fileName);
  std::error_code error;
  if (fs::is_directory(fileName, error))
    throw EVELError(Fmt("\"%s\" is a folder, not a project file.", fileName));
  if (!fs::exists(fileName, error)) throw EVELError(Fmt("The project file \"%s\" does not exist.", fileName));
  SetFileName(fileName);
  // Taken before the read: a write during it then shows as a change.
  const std::optional<TVELFileStamp> stamp = FileStampOf(fileName);
  // Read once: a file another program is rewriting meanwhile is judged, and
  // loaded, from the one copy of it that was read.
  const std::string bytes = ReadFileBytes(fileName);
  FileFormat = DetectProjectTextFormat(bytes);
  BackupFileName.clear();
  if (FileFormat.empty() && NamesNewerFormat(bytes)) {
    if (OnNewerVersion) OnNewerVersion(this);
    FileFormat = "60";
  }
  if (FileFormat.empty())
    throw EVELError(Fmt("The file \"%s\" is not a project file (its format is not known).", fileName));
  if (FileFormat != "20") CheckProjectTextWhole(bytes, fileName, FileFormat != "30");
  std::string converted;
  if (FileFormat != "60") {
    TVELFileConverter converter(*this);
    const fs::path backupName = converter.BackupName();
    const std::string question = Fmt(
        "This is a project file for Varlo for Zavuradir %s and needs to be converted.\r\n\r\n"
        "For your convenience, a backup of the (original) file will be created. "
        "The original file \"%s\" will be saved as \"%s\".\r\n\r\n"
        "Please note that when you save the converted project, the project can't be opened in an older version of "
        "Varlo for Zavuradir anymore.\r\n\r\nDo you wish to continue?",
        GetFormatDescription(), fileName, backupName);
    if (!OnConversionQuestion) throw EVELError("User pressed cancel. Project not opened or converted.");
    OnConversionQuestion(this, question);
    if (OnConversionStart) OnConversionStart(this);
    {
      TScopeExit ended([this] {
        if (OnConversionEnd) OnConversionEnd(this);
      });
      converted = converter.Convert();
    }
    BackupFileName = backupName;
  }
  const bool asRead = FileFormat == "60";
  {
    const std::string content = FileBytesToProjectText(asRead ? bytes : std::move(converted));
    Versions.LoadFromProjectText(content);
    const std::string_view record = FirstVersionElementOf(content);
    LoadFromText(record, false);
    // A converted project was announced as such; only a file read as it is
    // can be changed unseen by the repairs of the load.
    OpenedModel.Note(asRead ? record : std::string_view());
  }
  Settings.RepositorySettings.Delete("REPOSITORYPROJECTCHANGED");
  fileStamp_ = stamp;
  // A converted file holds its records in the old form only.
  Versions.SetProjectFile(fileName, asRead ? stamp : std::nullopt);
  if (FileFormat != "60" && OnConverted) OnConverted(this);
}

bool TVELProject::ChangedOnDisk() const {
  if (!fileStamp_) return false;
  const std::optional<TVELFileStamp> now = FileStampOf(fileName_);
  return now && *now != *fileStamp_;
}

void TVELProject::LoadProgress(int64_t length) {
  LoadedLength += length;
  if (LoadLength <= 0) return;
  const int32_t percent =
      static_cast<int32_t>(std::min<int64_t>(100, HalfToEven(LoadedLength * 100, LoadLength)));
  if (percent == LastPercent) return;
  LastPercent = percent;
  if (OnProgress) OnProgress(this, percent);
}

void TVELProject::LoadFromText(std::string_view text, bool refresh) {
  DataDictionary.Clear();
  Diagrams.Clear();
  LoadLength = static_cast<int64_t>(text.size());
  LoadedLength = 0;

  DataDictionary.OnLoadProgress = [this](TVELObject*, int64_t length) { LoadProgress(length); };
  Diagrams.OnLoadProgress = [this](TVELDiagrams*, int64_t length) { LoadProgress(length); };
  {
    TVELProjectEventsPause paused(*this);
    TScopeExit restore([&] {
      DataDictionary.OnLoadProgress = nullptr;
      Diagrams.OnLoadProgress = nullptr;
    });
    LoadVersionRecord(nullptr, &Settings, &DataDictionary, text, &Labels, &diagramsSection_);
    if (refresh) DataDictionary.RefreshRelationships();
  }
  UpdateStamps();
  if (OnLoaded) OnLoaded(this);
}

std::string TVELProject::CurrentRecord() const {
  std::string record = SaveVersionRecord(nullptr, &Settings, &DataDictionary, &Labels, &diagramsSection_);
  // Trimmed in place: the record is the size of the whole model.
  const std::string_view trimmed = TrimBlanksAndBreaksView(record);
  record.erase(static_cast<size_t>(trimmed.data() + trimmed.size() - record.data()));
  record.erase(0, static_cast<size_t>(trimmed.data() - record.data()));
  return record;
}

bool TVELProject::Save() {
  RefuseNonUtf8Name(fileName_);
  if (ChangedOnDisk()) {
    const int answer = Prompter().ShowDialog(
        "mbYes,mbRetry,mbCancel", "&Overwrite,&Save as...,+Cancel",
        Fmt("The file \"%s\" was changed on disk after this project was opened or saved, by another program or "
            "another window of this one.\r\n\r\nOverwrite it with this project (the other changes are lost), save "
            "this project under another name, or cancel?",
            PathForMessage(fileName_)),
        dkQuestion);
    if (answer == mrRetry) return OnSaveAs ? OnSaveAs(this) : false;
    if (answer != mrYes) return false;
  }
  // A save that fails leaves the project as it was: the stamps it writes are
  // taken back, and the format changes only with a file written.
  const auto keep = [](const TVELSettingsList& list, const char* key) {
    const std::string* value = list.FindValue(key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
  };
  const std::optional<std::string> modified = keep(Settings.CommonSettings, "Modified");
  const std::optional<std::string> created = keep(Settings.CommonSettings, "Created");
  const std::optional<std::string> changed = keep(Settings.RepositorySettings, "REPOSITORYPROJECTCHANGED");
  const auto restore = [](TVELSettingsList& list, const char* key, const std::optional<std::string>& value) {
    if (value) list.SetValue(key, *value);
    else list.Delete(key);
  };
  std::vector<std::string> lost;
  try {
    SetModified(TodayText());
    if (Created().empty()) SetCreated(TodayText());
    if (!IsBlankText(Settings.RepositorySettings.GetValue("REPOSITORYVERSIONNUMBER")))
      Settings.RepositorySettings.SetValue("REPOSITORYPROJECTCHANGED", "1");
    // Each part goes to the file as it is made, in the very bytes of
    // CurrentRecord: joining them first copied the whole model into ever
    // larger fresh memory, which cost more than writing it.
    std::string settings = Settings.SaveToText();

    TVELAtomicFileSink file(fileName_);
    // Judged again just before the rename: another writer may come in
    // during the seconds of writing, after the question above.
    file.ExpectTargetStamp(FileStampOf(fileName_));
    TVELProjectFileSink sink(file);
    sink.Write("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><varlo>\r\n");
    sink.Write(ValueToXML("FILEFORMATVERSION", "60"));
    sink.Write("\r\n");
    sink.Write("<VERSION>");
    sink.Write(settings);
    std::string().swap(settings);
    WriteModelXML(DataDictionary, [&sink](std::string& piece) { sink.Write(piece); });
    sink.Write(diagramsSection_.SaveToText());
    sink.Write(Labels.ToXML());
    sink.Write("\r\n</VERSION>");
    lost = Versions.WriteToStream(sink);
    sink.Write("\r\n</varlo>");
    sink.Finish();
    file.Commit();
    fileStamp_ = FileStampOf(fileName_);
    Versions.SetProjectFile(fileName_, fileStamp_);
  } catch (...) {
    WarnLostVersions(lost, true);
    restore(Settings.RepositorySettings, "REPOSITORYPROJECTCHANGED", changed);
    restore(Settings.CommonSettings, "Created", created);
    restore(Settings.CommonSettings, "Modified", modified);
    throw;
  }
  FileFormat = "60";
  WarnLostVersions(lost, true);
  return true;
}

bool TVELProject::IsModified() const {
  std::error_code error;
  // Only a file holds what was saved: a folder or other entry in its place
  // counts as no file, so that closing asks to save instead of failing.
  if (fileName_.empty() || !fs::is_regular_file(fileName_, error)) return true;
  if (Versions.IsModified()) return true;
  const std::string current = WithoutSaveStamps(CurrentRecord());
  std::string saved;
  try {
    saved = WithoutSaveStamps(TrimCRLFAndSpaces("<VERSION>" + ReadFirstVersionElement(fileName_) + "</VERSION>"));
  } catch (const std::exception&) {
    // A file that can no longer be read holds nothing of the project.
    return true;
  }
  return current != saved;
}

// ---- Archived versions ----------------------------------------------------

void TVELProject::WarnLostVersions(const std::vector<std::string>& numbers, bool atSave) {
  if (numbers.empty()) return;
  std::vector<std::string> labels;
  for (const std::string& number : numbers)
    labels.push_back(Fmt("\"%s\" (%s)", Versions.GetVersionLabel(number), number));
  ShowInfo(Fmt("Warning: the history of this project could not be kept whole. The records of the archived "
               "version%s %s are no longer in the versions working file in the temporary folder \"%s\", and the "
               "project file on disk no longer holds them either; %s without %s.",
               numbers.size() == 1 ? "" : "s", JoinStrings(labels, ", "),
               PathForMessage(Versions.VersionsFile.parent_path()),
               atSave ? "the project was saved" : "the project goes on", numbers.size() == 1 ? "it" : "them"));
}

void TVELProject::StoreVersion(std::unique_ptr<TVELVersionInfo> info) {
  // Listed only once its record is whole on disk: a listed version without
  // one would be lost at the next save.
  const bool withDiagrams = info->VersionType == 0;
  Versions.ArchiveVersionRecord(*info, &Settings, withDiagrams ? &Labels : nullptr,
                                withDiagrams ? &diagramsSection_ : nullptr, &DataDictionary);
  Versions.Add(std::move(info));
  WarnLostVersions(Versions.DropUnreadableVersions(), false);
}

TVELVersionInfo* TVELProject::ArchiveCurrentModel(uint8_t type, std::string_view label, std::string_view comments) {
  std::unique_ptr<TVELVersionInfo> info = Versions.NewVersionInfo();
  info->VersionType = type;
  info->VersionLabel = Versions.MakeUniqueVersionLabel(label);
  info->Comments = std::string(comments);
  TVELVersionInfo* version = info.get();
  StoreVersion(std::move(info));
  return version;
}

void TVELProject::LoadVersionInto(std::string_view number, TVELDataDictionary& model) const {
  if (number.empty()) {
    model.Assign(DataDictionary);
    return;
  }
  const std::string text = Versions.GetVersionText(number);
  // An empty model in its place would compare as if every object was dropped.
  if (text.empty())
    throw EVELError(Fmt("The archived version \"%s\" (%s) cannot be read: its record is no longer in the versions "
                        "working file, and the project file on disk no longer holds it either.",
                        Versions.GetVersionLabel(number), std::string(number)));
  LoadVersionRecord(nullptr, nullptr, &model, text, nullptr, nullptr);
}

std::string TVELProject::GetVersionLabelOf(std::string_view number) const { return Versions.GetVersionLabel(number); }

// ---- Handlers ---------------------------------------------------------------

void TVELProject::ApplyNameTemplates(TVELNamedObject* object) {
  const TVELSettingsList& templates = Settings.NameTemplates;
  const TVELDatabaseSettings* target = DataDictionary.DatabaseSettings.get();
  if (auto* attribute = dynamic_cast<TVELAttribute*>(object)) {
    if (attribute->CheckConstraint) attribute->CheckConstraint->SetNameTemplate(templates.GetValue("CCONNAMETEMPLATE"));
    if (attribute->NotNullConstraint)
      attribute->NotNullConstraint->SetNameTemplate(templates.GetValue("NOTNULLCONNAMETEMPLATE"));
    if (attribute->DefaultConstraint)
      attribute->DefaultConstraint->SetNameTemplate(templates.GetValue("DEFAULTCONNAMETEMPLATE"));
  } else if (auto* index = dynamic_cast<TVELIndex*>(object)) {
    index->SetNameTemplate(templates.GetValue("INDEXNAMETEMPLATE"));
    if (target && target->enableindexoptions) index->IndexOptions = Settings.CommonSettings.GetValue("DEFINDEXOPTIONS");
  } else if (auto* relationship = dynamic_cast<TVELRelationship*>(object)) {
    relationship->SetNameTemplate(templates.GetValue("RELNAMETEMPLATE"));
    if (relationship->FKConstraint) relationship->FKConstraint->SetNameTemplate(templates.GetValue("FKCONNAMETEMPLATE"));
  } else if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
    if (entity->PKConstraint) entity->PKConstraint->SetNameTemplate(templates.GetValue("PKCONNAMETEMPLATE"));
    if (target && target->enabletableoptions) entity->TableOptions = Settings.CommonSettings.GetValue("DEFTABLEOPTIONS");
    if (target && target->enableschemas) entity->Schema = templates.GetValue("DEFAULTSCHEMANAME");
  }
  if (OnObjectAdded) OnObjectAdded(object);
}

void TVELProject::RepaintShape(TDGObject* shape) {
  shape->Changed();
  if (auto* control = dynamic_cast<TDGControl*>(shape)) control->UpdateConnectors();
}

void TVELProject::RepaintObjectShapes(TVELNamedObject* object) {
  if (std::find(repainting_.begin(), repainting_.end(), object) != repainting_.end()) return;
  repainting_.push_back(object);
  TScopeExit done([this] { repainting_.pop_back(); });
  const std::vector<TDGObject*> shapes = object->DiagramShapes;
  for (TDGObject* shape : shapes) RepaintShape(shape);
  if (const TVELConnectionLink* link = object->AsConnectionLink()) {
    if (TVELNamedObject* parent = DataDictionary.FindByID(link->GetParentObjectID())) parent->DoChange();
    if (TVELNamedObject* child = DataDictionary.FindByID(link->GetChildObjectID())) child->DoChange();
  }
}

void TVELProject::DeleteObjectShapes(TVELNamedObject* object) {
  if (object) {
    // Each Delete leaves the object's list and comes back through the
    // shape-deleted event: walk a copy.
    const std::vector<TDGObject*> shapes = object->DiagramShapes;
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) (*it)->Delete();
  }
  if (OnObjectDeleted) OnObjectDeleted(object, nullptr);
}

void TVELProject::ActiveDiagramChanged(TVELDiagram* diagram) {
  if (diagram)
    diagram->OnObjectDelete = [this](TDGObject* shape) {
      if (OnObjectDeleted) OnObjectDeleted(nullptr, shape);
    };
  if (AppContext().ActiveProject == this) AppContext().ActiveDiagram = diagram;
  if (OnActiveDiagramChanged) OnActiveDiagramChanged(diagram);
}

void TVELProject::RenameDiagramInHidingRules(TVELDiagram* diagram, const std::string& newName,
                                             const std::string& oldName) {
  if (OnDiagramRenamed) OnDiagramRenamed(diagram);
  for (std::string& rule : Settings.HidingRules)
    rule = ReplaceAllIgnoringCase(rule, "[" + oldName + "]", "[" + newName + "]");
}

void TVELProject::UpdateStamps() {
  std::string targetName;
  bool looked = false;
  for (int i = 0; i < DataDictionary.Count(); ++i) {
    auto* stamp = dynamic_cast<TVELStamp*>(DataDictionary.GetObject(i));
    if (!stamp) continue;
    if (!looked) {
      // Only a model with a stamp asks the catalogue, which raises for an
      // unknown target.
      if (const TTargetDatabases* catalogue = AppContext().TargetDatabases)
        targetName = catalogue->GetTargetName(DataDictionary.GetTargetDBMSId());
      looked = true;
    }
    stamp->ProjectName = ProjectName();
    stamp->Created = Created();
    stamp->Modified = Modified();
    stamp->Author = Author();
    stamp->Copyright = Copyright();
    stamp->DBMSName = targetName;
    stamp->DoChange();
  }
}

// ---- Editing services -------------------------------------------------------

int TVELProject::FindHidingRule(const TVELDiagram* diagram, const TVELAttribute& attribute) const {
  const TStringList& rules = Settings.HidingRules;
  // Asked for every attribute line of every box a diagram measures.
  if (rules.empty()) return -1;
  const std::string name = attribute.GetName();
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (SameText(rules[i], name)) return static_cast<int>(i);
  if (!diagram) return -1;
  const std::string qualified = "[" + diagram->Name + "]." + name;
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (SameText(rules[i], qualified)) return static_cast<int>(i);
  return -1;
}

TVELNamedObject* TVELProject::AddObjectToDiagram(TVELObjectType type, TVELDiagram* diagram, int32_t left, int32_t top,
                                                 int32_t parentID, int32_t childID) {
  if (!diagram || Diagrams.IndexOf(diagram) < 0) return nullptr;
  TVELNamedObject* object = DataDictionary.AddObject(type, true);
  if (auto* connection = dynamic_cast<TVELConnection*>(object)) {
    connection->SetParentObjectID(parentID);
    connection->SetChildObjectID(childID);
  }
  TDGObject* shape = Diagrams.CreateShapeIfMissing(object, diagram);
  if (!shape) return object;
  if (auto* control = dynamic_cast<TDGControl*>(shape)) {
    control->Left = left;
    control->Top = top;
  }
  Diagrams.EnsureOnMainDiagram(shape);
  return object;
}

void TVELProject::PasteFromText(std::string_view text, TVELDiagram* diagram, bool rebind) {
  if (rebind) CheckPastedConnectionsOf(DataDictionary, text);
  ClearOriginalIDs(DataDictionary);
  DataDictionary.LoadObjectsFromXML(text, true, rebind);
  Diagrams.LoadShapes(text, diagram, true);
  Diagrams.EnforceMainDiagramRule();
}

std::string TVELProject::CopySelectionToText(const std::vector<TVELNamedObject*>& objects,
                                             const TVELDiagram* diagram) const {
  std::string text;
  for (const TVELNamedObject* object : objects) {
    const auto* databaseObject = dynamic_cast<const TVELDatabaseObject*>(object);
    text += databaseObject ? databaseObject->ToXML("") : object->ToXML(ObjectTypeTag(TVELObjectType::None));
  }
  if (diagram)
    for (const TVELNamedObject* object : objects)
      for (const TDGObject* shape : object->DiagramShapes)
        if (shape->Panel == diagram) text += shape->GetText();
  return text;
}

void TVELProject::AddMissingShapes(TVELDiagram* diagram, std::vector<int32_t>& ids) {
  const bool onMain = diagram == Diagrams.GetMainDiagram();
  const auto addFor = [&](void (TVELDataDictionary::*collect)(TVELObjectRefs&) const, bool place, int32_t at,
                          bool listIt) {
    TVELObjectRefs objects;
    (DataDictionary.*collect)(objects);
    for (int i = 0; i < objects.Count(); ++i) {
      TVELNamedObject* object = objects.GetObject(i);
      if (!object->DiagramShapes.empty()) continue;
      TDGObject* shape = Diagrams.CreateShapeIfMissing(object, diagram);
      if (!shape) continue;
      if (auto* control = dynamic_cast<TDGControl*>(shape); control && place) {
        control->Left = at;
        control->Top = at;
      }
      if (!onMain) Diagrams.EnsureOnMainDiagram(shape);
      if (listIt) ids.push_back(shape->GetModelID());
    }
  };
  addFor(&TVELDataDictionary::GetEntities, true, 100, true);
  addFor(&TVELDataDictionary::GetRelationships, false, 0, true);
  addFor(&TVELDataDictionary::GetTextAreas, true, 10, false);
}

void TVELProject::RenameLabel(std::string_view oldName, std::string_view newName) {
  TVELObjectRefs objects;
  DataDictionary.GetAllObjects(objects);
  for (int i = 0; i < objects.Count(); ++i) {
    TStringList& labels = objects.GetObject(i)->Labels;
    auto it = std::find_if(labels.begin(), labels.end(), [&](const std::string& l) { return SameText(l, oldName); });
    if (it != labels.end()) *it = std::string(newName);
  }
}

void TVELProject::RemoveLabel(std::string_view name) {
  TVELObjectRefs objects;
  DataDictionary.GetAllObjects(objects);
  for (int i = 0; i < objects.Count(); ++i) objects.GetObject(i)->RemoveLabel(name);
}

// ---- TVELProjectEventsPause -------------------------------------------------

TVELProjectEventsPause::TVELProjectEventsPause(TVELProject& project)
    : project_(project),
      nameChange_(std::move(project.DataDictionary.OnObjectNameChange)),
      added_(std::move(project.DataDictionary.OnObjectAdded)),
      change_(std::move(project.DataDictionary.OnObjectChange)),
      shapeChange_(std::move(project.Diagrams.OnObjectChange)) {
  project.DataDictionary.OnObjectNameChange = nullptr;
  project.DataDictionary.OnObjectAdded = nullptr;
  project.DataDictionary.OnObjectChange = nullptr;
  project.Diagrams.OnObjectChange = nullptr;
}

TVELProjectEventsPause::~TVELProjectEventsPause() {
  project_.DataDictionary.OnObjectNameChange = std::move(nameChange_);
  project_.DataDictionary.OnObjectAdded = std::move(added_);
  project_.DataDictionary.OnObjectChange = std::move(change_);
  project_.Diagrams.OnObjectChange = std::move(shapeChange_);
}

// ---- TVELProjects -----------------------------------------------------------

TVELProjects::~TVELProjects() {
  while (!projects_.empty()) projects_.back()->Close();
}

TVELProject* TVELProjects::NewProject() {
  auto created = std::make_unique<TVELProject>();
  TVELProject* project = created.get();
  project->Projects = this;
  project->OnClose = [this](TVELProject* closing) { ProjectRemoved(closing); };
  projects_.push_back(std::move(created));
  SetActiveProject(project);
  project->SetFileName(GetFreeNumberedFileName(GetMyDocumentsFolder(), "Project", ".vlz"));
  if (OnAdded) OnAdded(project);
  return project;
}

void TVELProjects::SetActiveProject(TVELProject* project) {
  PreviousProject = ActiveProject;
  ActiveProject = project;
  AppContext().ActiveProject = project;
  AppContext().ActiveDiagram = project ? project->GetActiveDiagram() : nullptr;
  if (OnActiveChanged) OnActiveChanged(project);
}

void TVELProjects::ProjectRemoved(TVELProject* project) {
  if (project == ActiveProject) SetActiveProject(nullptr);
  if (project == PreviousProject) PreviousProject = nullptr;
  if (OnRemoved) OnRemoved(project);
}

std::unique_ptr<TVELProject> TVELProjects::Take(TVELProject* project) {
  auto it = std::find_if(projects_.begin(), projects_.end(), [&](const auto& p) { return p.get() == project; });
  if (it == projects_.end()) return nullptr;
  std::unique_ptr<TVELProject> taken = std::move(*it);
  projects_.erase(it);
  return taken;
}

TVELProject* ActiveProject() { return AppContext().ActiveProject; }

TVELDiagram* ActiveDiagram() { return AppContext().ActiveProject ? AppContext().ActiveDiagram : nullptr; }

TVELDataDictionary* ActiveDataDictionary() {
  TVELProject* project = AppContext().ActiveProject;
  return project ? &project->DataDictionary : nullptr;
}

// ---- Neighbouring routines --------------------------------------------------

bool CopyFileWithPrompt(const fs::path& source, const fs::path& destination, bool ask) {
  std::error_code error;
  if (!fs::exists(source, error)) throw EVELError(Fmt("Source file %s does not exist.", source));
  if (fs::exists(destination, error)) {
    if (ask && !Confirm(Fmt("The destination file %s does already exist. Overwrite?", destination))) return false;
  }
  WriteFileAtomically(destination, ReadFileBytes(source));
  return true;
}

fs::path GetLastDirectory() {
  TVELRegistry registry;
  if (!registry.OpenKey(AppContext().AppRegistryKey, false)) return {};
  const fs::path folder = ReadRegPath(registry, "lastdirectory", {});
  if (IsBlankText(FromSystemPath(folder))) return {};
  return folder;
}
