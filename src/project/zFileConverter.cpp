/*
 * Converts a project file of an older format into the current XML, one VERSION record after
 * another. Convert makes a backup, obtains the source text (the line format is first turned into
 * XML) and opens a temporary working file; ConvertVersions writes each upgraded record there and
 * returns the text read back after checking it. UpgradeVersionRecord loads the model through the
 * current classes, whose load event calls UpgradeLoadedObject to fill in what old elements held,
 * and rebuilds diagrams, settings and version data around it. The steps share format_, which must
 * be known before a record is upgraded.
 */
#include "project/zFileConverter.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "project/zOldFormat.h"
#include "project/zProject.h"
#include "project/zVersions.h"
#include "utils/zDateUtils.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zNumberText.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"
#include "utils/zTextFiles.h"

namespace fs = std::filesystem;

namespace {

// Model elements and the tags their shapes had in the formats that kept
// shapes outside the diagrams, in the order they are moved.
struct TShapeTag {
  // Needed only when shapes are nested in their objects: it finds the object whose identifier the
  // shape is to carry.
  const char* Element;
  const char* Shape;
};
constexpr TShapeTag kShapeTags[] = {
    {"ENT", "ENTC"},     {"TEXTAR", "TEXTC"},      {"SUBCAT", "SUBCATC"},
    {"REL", "RELC"},     {"GROUPBOX", "GROUPBOXC"}, {"SUBCATEGORYCONNECTION", "SUBCATEGORYCONNECTOR"},
    {"STAMP", "STAMPC"}, {"VIEW", "VIEWC"},
};

// Read from the version record itself and moved into the common settings.
constexpr const char* kScriptLeaves[] = {"BEGINDATABASESCRIPT",     "ENDDATABASESCRIPT",
                                         "BEGINDROPDATABASESCRIPT", "ENDDROPDATABASESCRIPT",
                                         "BEGINALTERDATABASESCRIPT", "ENDALTERDATABASESCRIPT"};

// Read from the record's DDSETTINGS element and moved into a group of their own, NAMETEMPLATES.
constexpr const char* kNameTemplateLeaves[] = {
    "PKCONNAMETEMPLATE",   "FKCONNAMETEMPLATE",  "CCONNAMETEMPLATE", "NOTNULLCONNAMETEMPLATE",
    "DEFAULTCONNAMETEMPLATE", "TUCONNAMETEMPLATE", "TCCONNAMETEMPLATE", "RELNAMETEMPLATE",
    "INDEXNAMETEMPLATE",   "DEFAULTSCHEMANAME"};

// Each call searches from the start of the text, so the order of calls does not matter. Content
// taken this way goes back between tags as it is, whereas text from Value is written anew by
// ValueToXML or set in the model.
std::string Raw(std::string_view tag, std::string_view text) {
  long long position = 0;
  return GetElementFromXML(tag, position, text, "");
}

std::string Value(std::string_view tag, std::string_view text) {
  long long position = 0;
  return GetValueFromXML(tag, position, text, "");
}

bool Flag(std::string_view tag, std::string_view text) { return TextToBool(Value(tag, text)); }

void CopyCommentToNote(TVELDatabaseObject& object) { object.Note = object.Comment; }

// What older formats kept in other elements of an entity: table constraints,
// the key's name, unique columns and column constraints.
void UpgradeOldEntity(TVELEntity& entity, std::string_view text) {
  ForEachXMLElement("TABLECHECKCONSTRAINT", text, [&](std::string_view element) {
    TVELConstraint* constraint = entity.AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
    constraint->ReadXMLBody(element);
    constraint->SetNameTemplate(Value("NAME", element));
    // Level and kind are set again after ReadXMLBody, so nothing read from the old element can
    // leave them different.
    constraint->Level = TVELConstraintLevel::TableConstraint;
    constraint->Kind = TVELConstraintKind::Check;
    constraint->Value = Value("CHECKCONSTRAINT", element);
    return true;
  });
  ForEachXMLElement("TABLEUNIQUECONSTRAINT", text, [&](std::string_view element) {
    TVELConstraint* constraint =
        entity.AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
    constraint->ReadXMLBody(element);
    constraint->SetNameTemplate(Value("NAME", element));
    constraint->Level = TVELConstraintLevel::TableConstraint;
    constraint->Kind = TVELConstraintKind::Unique;
    return true;
  });
  // Here and below, a name given by the user is kept as it stands; otherwise the name becomes a
  // template with placeholders.
  entity.PKConstraint->SetNameTemplate(Flag("USRDEFPKCONNAME", text) ? Value("PKCONNAME", text) : "PK_%table%");
  // First pass over the columns: each one marked unique gets its own table constraint, so two
  // unique columns give two constraints of one column each, not one constraint over both.
  ForEachXMLElement("ATTR", text, [&](std::string_view element) {
    if (Value("UN", element) != "1") return true;
    TVELConstraint* constraint =
        entity.AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
    constraint->SetNameTemplate(Value("USRDEFUCON", element) == "1" ? Value("UCONNAME", element)
                                                                     : "TUC_%table%_%counter%");
    constraint->AttributeIDs.Add(Value("ID", element));
    return true;
  });
  // Placed after the last AddConstraint, so the recalculation takes in the constraints added
  // above.
  entity.TableConstraints.RecalcLastID();
  ForEachXMLElement("ATTR", text, [&](std::string_view element) {
    // The second pass finds the loaded attribute by its name; an element without a match is
    // skipped and the others go on.
    auto* attribute = dynamic_cast<TVELAttribute*>(entity.Attributes.FindByName(Value("NAME", element)));
    if (attribute == nullptr) return true;
    attribute->AutoNum = Flag("SIMULATEAUTONUMBER", element);
    if (Flag("REQ", element)) {
      attribute->NotNullConstraint->Value = "1";
      attribute->NotNullConstraint->SetNameTemplate("NN_%table%_%column%");
    }
    const std::string check = Value("CCON", element);
    // A blank check or default leaves the attribute's constraint as it was loaded, without a value
    // or name template from here.
    if (!IsBlankText(check)) {
      attribute->CheckConstraint->Value = check;
      attribute->CheckConstraint->SetNameTemplate(Flag("USRDEFCCON", element) ? Value("CCONNAME", element)
                                                                               : "CC_%table%_%column%");
    }
    const std::string defaultValue = Value("DEFVAL", element);
    if (!IsBlankText(defaultValue)) {
      attribute->DefaultConstraint->Value = defaultValue;
      attribute->DefaultConstraint->SetNameTemplate("DEF_%table%_%column%");
    }
    attribute->SetPrimaryKey(Flag("PK", element));
    return true;
  });
}

}  // namespace

// Text that is not a number gives 0, the same value that stands for "not determined yet" in
// format_.
int32_t TVELFileConverter::GetSourceFormat() const { return StrToIntDef(Project.FileFormat, 0); }

// The backup stands in the project's own folder. The last four characters of the suffix serve as
// extension: "model.vlz" with the suffix "_old.vlz" asks for a free name built from "model_old"
// and ".vlz".
fs::path TVELFileConverter::BackupName() const {
  const fs::path& file = Project.FileName();
  std::string suffix = Project.GetBackupSuffix();
  const std::string extension = suffix.size() >= 4 ? suffix.substr(suffix.size() - 4) : std::string(".vlz");
  suffix.resize(suffix.size() - extension.size());
  return GetFreeNumberedFileName(file.parent_path(), FromSystemPath(file.stem()) + suffix, extension);
}

void TVELFileConverter::MakeBackup() { CopyFileWithPrompt(Project.FileName(), BackupName(), false); }

std::string TVELFileConverter::ConvertLineFormat() {
  std::string target;
  if (Project.OnAskTargetDbms) Project.OnAskTargetDbms(&Project, target);
  // An unset handler and a handler that leaves the target empty both end here. The backup has been
  // made by then, but no working file has been opened.
  if (target.empty()) throw EVELError("Conversion aborted by user.");
  TVELOldFormat reader(Project.FileName());
  reader.TargetDbms = target;
  return reader.ConvertToXml();
}

std::string TVELFileConverter::Convert() {
  // Determined first, because the choice of reader below and every record upgrade depend on it.
  format_ = GetSourceFormat();
  MakeBackup();
  // The line reader's text serves only as the upgrade's source.
  const std::string source = format_ == 20 ? ConvertLineFormat() + "\r\n" : ReadFileBytes(Project.FileName());
  fs::path name;
  int fd = OpenFreeNumberedFile(GetTempFolder(), "vlzconvert", ".vcf", name);
  // Runs on every way out, so an exception during the conversion does not leave the descriptor
  // open.
  TScopeExit cleanup([&] { CloseWorkingFile(fd, name); });
  return ConvertVersions(source, fd, name);
}

std::string TVELFileConverter::ConvertVersions(std::string_view source, int fd, const fs::path& workingFile) {
  // Covers a direct call that did not come through Convert.
  if (format_ == 0) format_ = GetSourceFormat();
  // Each record's length and check, to know the records read back as the
  // ones written: the file is written through its descriptor only, but a
  // cleaner may still cut it.
  std::vector<std::pair<std::size_t, std::size_t>> written;
  // The offset at which the next record starts: after records of 100 and 50 bytes it is 150.
  off_t length = 0;
  std::size_t from = 0;
  for (;;) {
    std::size_t start = 0, end = 0;
    // Only VERSION elements are carried over; text between them is dropped, and a source without
    // any yields an empty result.
    if (!FindElementInXMLText(source, from, "VERSION", start, end)) break;
    from = end;
    const std::string record = UpgradeVersionRecord(source.substr(start, end - start));
    std::size_t done = 0;
    // pwrite may store fewer bytes than asked, so the loop goes on from the part already written.
    // An interrupted call is repeated, and a call that stores nothing without an error is reported
    // as a full disk.
    while (done < record.size()) {
      const ssize_t n = ::pwrite(fd, record.data() + done, record.size() - done, length + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        throw EVELError(Fmt("Cannot write file \"%s\". %s", workingFile, std::string(std::strerror(n < 0 ? errno : ENOSPC))));
      done += static_cast<std::size_t>(n);
    }
    length += static_cast<off_t>(record.size());
    written.emplace_back(record.size(), std::hash<std::string_view>{}(record));
    // An optional hook, called once the record is completely written and noted.
    if (AfterRecord) AfterRecord(workingFile);
  }
  std::string records = ReadOpenFile(fd);
  // The total length is compared first; only when it fits are the records cut out at their running
  // offsets, so no cut can start beyond the end. The first mismatch ends the loop.
  bool whole = records.size() == static_cast<std::size_t>(length);
  for (std::size_t at = 0, i = 0; whole && i < written.size(); at += written[i].first, ++i)
    whole = std::hash<std::string_view>{}(std::string_view(records).substr(at, written[i].first)) == written[i].second;
  if (!whole)
    throw EVELError(Fmt("The project was not converted: its working file \"%s\" in the temporary folder was "
                        "changed by another program while the conversion wrote it. The original file is unchanged; "
                        "please open it again.",
                        workingFile));
  return records;
}

std::string TVELFileConverter::UpgradeVersionRecord(std::string_view text) {
  if (format_ == 0) format_ = GetSourceFormat();
  const int32_t format = format_;

  // 1. The model, read by the current classes and written anew.
  std::string targetId, dataDict;
  {
    auto model = std::make_unique<TVELDataDictionary>();
    // Has to be set before the load, since the old elements are handed over object by object while
    // the record is read.
    model->OnObjectLoaded = [this](TVELObject* sender, TVELNamedObject* object, std::string_view element) {
      UpgradeLoadedObject(sender, object, element);
    };
    // Declared after the model and therefore run before the model is destroyed, also when loading
    // throws.
    TScopeExit clear([&model] { model->DeleteAllObjects(); });
    LoadVersionRecord(nullptr, nullptr, model.get(), text, nullptr, nullptr);
    // Kept outside this block because the version data in step 5 needs it after the model is gone.
    targetId = model->GetTargetDBMSId();
    dataDict = model->SaveToXML();
  }

  // 2. The diagrams, with the shapes older formats kept beside the model.
  std::string diagrams = Raw("DIAGRAMS", text);
  if (format >= 40) {
    // From format 40 on the shapes are already in the diagrams, and only the spelling of one tag
    // changes.
    diagrams = ReplaceAllIgnoringCase(diagrams, "DisplayPreferences", "DISPLAYPREFERENCES");
  } else if (diagrams.find("<ENTC>") == std::string::npos) {
    // The first entity shape shows which layout the record has. With an identifier of its own,
    // shapes are copied as they are; without one, or without any entity shape, they are looked for
    // inside their objects.
    const std::string firstShape = Raw("ENTC", text);
    if (!Raw("ID", firstShape).empty()) {
      for (const TShapeTag& tag : kShapeTags)
        ForEachXMLElement(tag.Shape, text,
                       [&](std::string_view element) {
          diagrams += WrapInXMLTag(tag.Shape, element);
          return true;
        });
    } else {
      // Shapes inside their objects carry no identifier of their own.
      for (const TShapeTag& tag : kShapeTags) {
        ForEachXMLElement(tag.Element, text, [&](std::string_view object) {
          const std::string id = Raw("ID", object);
          ForEachXMLElement(tag.Shape, object, [&](std::string_view shape) {
            // The object's identifier is put in front of the shape's content: an ENTC inside the
            // ENT with ID 7 becomes an ENTC that begins with ID 7.
            diagrams += WrapInXMLTag(tag.Shape, "<ID>" + id + "</ID>" + std::string(shape));
            return true;
          });
          return true;
        });
      }
    }
  }

  // 3 and 4. The project settings in their groups.
  std::string common = Raw(format >= 40 ? "PROJECTSETTINGS" : "PROJECTPROPERTIES", text);
  // The search ignores case, so these two names end up in capitals however the old file spelled
  // them.
  common = ReplaceAllIgnoringCase(common, "DefTableOptions", "DEFTABLEOPTIONS");
  common = ReplaceAllIgnoringCase(common, "DefIndexOptions", "DEFINDEXOPTIONS");
  for (const char* leaf : kScriptLeaves) common += ValueToXML(leaf, Value(leaf, text));
  const std::string dataDictSettings = Raw("DDSETTINGS", text);
  std::string nameTemplates;
  for (const char* leaf : kNameTemplateLeaves) nameTemplates += ValueToXML(leaf, Value(leaf, dataDictSettings));
  const std::string settings =
      WrapInXMLTag("PROJECTSETTINGS", WrapInXMLTag("COMMONSETTINGS", common) +
                                          WrapInXMLTag("NAMETEMPLATES", nameTemplates));

  // 5. The version's data.
  std::string versionInfo;
  if (format >= 40) {
    // The existing data is kept and only the target database's identifier is added.
    versionInfo = WrapInXMLTag("VERSIONINFO", Raw("VERSIONINFO", text) + ValueToXML("VERSIONDBID", targetId));
  } else {
    // One position runs through the three reads, so number, date and comments are read in this
    // order, each search going on from the one before.
    long long position = 0;
    const std::string number = GetValueFromXML("VERSIONNUMBER", position, text, "");
    // A record without a version number gets no version data at all.
    if (!number.empty()) {
      TVELVersionInfo info;
      info.VersionNumber = number;
      info.VersionDate = ParseDateTimeText(GetElementFromXML("VERSIONDATE", position, text, ""));
      info.Comments = GetValueFromXML("VERSIONCOMMENTS", position, text, "");
      info.VersionLabel = "Archived version " + number;
      info.VersionType = 0;
      info.TargetDBMSId = targetId;
      versionInfo = info.GetInfoText();
    }
  }

  return WrapInXMLTag("VERSION", versionInfo + settings + dataDict + WrapInXMLTag("DIAGRAMS", diagrams));
}

// Called for each object while UpgradeVersionRecord loads the model. Formats below 40 first have
// their old elements translated; the note and the extra properties are treated alike for all
// formats.
void TVELFileConverter::UpgradeLoadedObject(TVELObject*, TVELNamedObject* object, std::string_view text) {
  if (format_ < 40) {
    if (auto* domain = dynamic_cast<TVELDomain*>(object)) {
      domain->CheckCon->Value = Value("CCON", text);
      domain->DefaultCon->Value = Value("DEFVAL", text);
    } else if (auto* relationship = dynamic_cast<TVELRelationship*>(object)) {
      relationship->SetNameTemplate(Flag("USERDEFRELNAME", text) ? Value("NAME", text) : "%parent%_%child%");
      relationship->FKConstraint->SetNameTemplate(Flag("USERDEFFKCONNAME", text) ? Value("FKCONNAME", text)
                                                                                  : "%relname%");
      // Pairs are numbered from 1 in their present order, so three pairs get 1, 2 and 3; the last
      // identifier is recalculated only after that.
      for (int i = 0; i < relationship->PairCount(); ++i) relationship->GetPair(i)->SetID(i + 1);
      relationship->Pairs.RecalcLastID();
    } else if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
      UpgradeOldEntity(*entity, text);
    }
  }
  // Older formats knew one description, which is now both the comment
  // written to the database and the modeller's note.
  auto* databaseObject = dynamic_cast<TVELDatabaseObject*>(object);
  // Objects of other kinds have no comment to copy and are finished here.
  if (databaseObject == nullptr) return;
  CopyCommentToNote(*databaseObject);
  databaseObject->ExtraProps.Clear();
  if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
    // The entity's parts are handled with it. This comes after UpgradeOldEntity, so the table
    // constraints added there are covered as well.
    for (TVELAttribute* attribute : entity->Attributes) CopyCommentToNote(*attribute);
    for (TVELTrigger* trigger : entity->Triggers) CopyCommentToNote(*trigger);
    for (TVELConstraint* constraint : entity->TableConstraints) CopyCommentToNote(*constraint);
    for (TVELIndex* index : entity->Indexes) CopyCommentToNote(*index);
  }
}
