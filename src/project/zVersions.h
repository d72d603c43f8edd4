#pragma once
// Archived versions. Every model a project keeps, the current one and each
// archived one, is a VERSION record of the project file. While a project is
// open its archived records wait in a versions file of their own, beside a
// list of their descriptions, so a long history is never held in memory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
#include "utils/zDateUtils.h"
#include "utils/zFileUtils.h"
#include "utils/zStringUtils.h"

class TVELByteSink;
class TVELDataDictionary;
class TVELLabels;
class TVELProjectSettings;

// The diagrams of a version record, as the project's diagram list writes and
// reads its section.
class TVELVersionDiagrams {
public:
  virtual ~TVELVersionDiagrams() = default;
  // The DIAGRAMS element.
  virtual std::string SaveToText() const = 0;
  virtual void Clear() = 0;
  // Finds the DIAGRAMS element in a whole version record itself.
  virtual void LoadFromText(std::string_view text) = 0;
};

// A version's description: its VERSIONINFO element.
class TVELVersionInfo : public TVELNamedObject {
public:
  std::string VersionLabel;
  std::string Comments;
  TVELDateTime VersionDate;
  std::string VersionNumber;
  // 0: diagrams and data dictionary; 1: data dictionary only.
  uint8_t VersionType = 0;
  std::string TargetDBMSId;
  // Kept in the list and the versions file while the project is open, but
  // skipped by every lookup by label and list of versions, and not saved.
  bool Deleted = false;

  TVELVersionInfo() : TVELNamedObject(nullptr) {}
  std::string ClassName() const override { return "TVELVersionInfo"; }

  std::string GetInfoText() const;
  bool LoadFromText(std::string_view text);

  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  void GetListColumns(TStringList& columns) const override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  std::string WriteXMLBody() const override;
};

// "yyyy-mm-dd hh:mm".
std::string FormatVersionDate(const TVELDateTime& date);
std::string VersionTypeCode(uint8_t type);
std::string VersionTypeDescription(uint8_t type);

class TVELOldVersions : public TVELNamedObjectsList {
public:
  std::filesystem::path VersionsFile;

  TVELOldVersions() = default;
  ~TVELOldVersions() override;

  std::string ClassName() const override { return "TVELOldVersions"; }

  TVELVersionInfo* GetVersion(int index) const { return GetObjectAs<TVELVersionInfo>(index); }

  // Stores the name and creates the file empty; a failure to create it is
  // left for the first use to report. The file stays open while the list
  // uses it: a temp cleaner that removes the name takes no record away, and
  // another instance that makes a working file of the freed name gets a file
  // of its own.
  void SetVersionsFile(const std::filesystem::path& fileName);
  // Takes a working file that OpenFreeNumberedFile made and opened; the list
  // closes it.
  void SetVersionsFile(const std::filesystem::path& fileName, int fd);
  // Removes the versions file, when its name still leads to it, and forgets
  // the name.
  void RemoveVersionsFile();
  // The project file that holds the records read at open or written at the
  // last save, and its stamp then. The file is held open: while it keeps that
  // stamp, a record the versions file lost (a temp cleaner, a full temp
  // folder) is read back from it, even after another instance saved a new
  // file under its name.
  void SetProjectFile(const std::filesystem::path& fileName, const std::optional<TVELFileStamp>& stamp);
  // Lists the archived records of a project file and copies them, one at a
  // time, into the versions file. A versions file that cannot take them is
  // no failure: the project file still holds them.
  void LoadFromProjectFile(const std::filesystem::path& projectFile);
  // The same from the project file's text.
  void LoadFromProjectText(std::string_view text);
  // Appends the record of the given parts to the versions file; the caller
  // lists the version only once this returned. A record that cannot be
  // written whole raises EVELError and leaves the file as it was before.
  void ArchiveVersionRecord(TVELVersionInfo& info, const TVELProjectSettings* settings, const TVELLabels* labels,
                            const TVELVersionDiagrams* diagrams, const TVELDataDictionary* model);
  // After an archive that found the versions file cut behind the program's
  // back: the versions whose records neither it nor the unchanged project
  // file holds any more are marked deleted and their numbers returned, so
  // the loss is told once, there, and not again at each save.
  std::vector<std::string> DropUnreadableVersions();
  // Writes every listed version that is not deleted, with its current
  // description, in the order of the list. A version whose record neither
  // the versions file nor the unchanged project file holds any more is
  // marked deleted and its number returned: the save goes on without it.
  std::vector<std::string> WriteToStream(TVELByteSink& sink);
  // The content of that version's record, from the versions file or else
  // the unchanged project file; empty when neither holds it. Raises when no
  // listed version has the number.
  std::string GetVersionText(std::string_view number) const;

  TVELVersionInfo* FindByNumber(std::string_view number) const;
  TVELVersionInfo* FindVersionByLabel(std::string_view label) const;
  std::string GetVersionLabel(std::string_view number) const;
  // Versions not deleted, the highest number first.
  void GetVersionsByNumber(std::vector<TVELVersionInfo*>& result) const;
  void GetVersionLabels(TStringList& labels, bool withCurrent) const;
  // One more than the highest number listed. Deleted versions count too: a
  // number names one record for as long as the project is open.
  std::string GetNextVersionNumber() const;
  bool IsVersionLabelUsed(std::string_view label) const;
  bool IsVersionLabelUnique(std::string_view label, std::string_view number) const;
  std::string MakeUniqueVersionLabel(std::string_view label) const;
  // A new, unlisted description; the caller owns it until it lists it.
  std::unique_ptr<TVELVersionInfo> NewVersionInfo() const;
  void MarkVersionDeleted(std::string_view number);
  void MarkAllVersionsDeleted();

  // Whether the listed versions differ from what was last read from a project
  // file or written to one.
  bool IsModified() const { return State() != saved_; }

private:
  using TState = std::vector<std::pair<std::string, std::string>>;
  TState State() const;
  // Calls visit with the content of every VERSION record of the text, in order,
  // until it returns false.
  template <class Visit>
  static void ForEachRecord(std::string_view text, bool skipFirst, Visit visit);
  // Writes the record at the end of the last whole one and drops any bytes
  // after it; on a failure the file is cut back to where it was.
  void AppendRecord(std::string_view record);
  // The length of the whole records at the start of the bytes, with the line
  // break after the last.
  static std::size_t EndOfWholeRecords(std::string_view bytes);
  // The records of the project file, when it still has the stamp it had
  // when they were read or written; empty otherwise.
  std::string ProjectFileRecords() const;

  // The bytes of the versions file; empty when it holds none or cannot be
  // read.
  std::string WorkingRecords() const;

  TState saved_;
  // The versions file while it is open; -1 before and after.
  int fd_ = -1;
  // The length of the versions file up to the end of its last whole record.
  std::int64_t recordedLength_ = 0;
  // An append found the file shorter than recordedLength_.
  bool shortened_ = false;
  std::filesystem::path projectFile_;
  std::optional<TVELFileStamp> projectStamp_;
  // That file as it was then; -1 when it was not kept.
  int projectFd_ = -1;
};

// The VERSION record of the parts given, in their fixed order.
std::string SaveVersionRecord(const TVELVersionInfo* info, const TVELProjectSettings* settings,
                              const TVELDataDictionary* model, const TVELLabels* labels,
                              const TVELVersionDiagrams* diagrams);
// The model of a version record: the container is emptied and reads the
// record's DATADICT element (or the whole text when it has none).
void LoadDictionaryFromVersionText(TVELDataDictionary& model, std::string_view text);
void LoadVersionRecord(TVELVersionInfo* info, TVELProjectSettings* settings, TVELDataDictionary* model,
                       std::string_view text, TVELLabels* labels, TVELVersionDiagrams* diagrams);

// "60", "51", "41", "40", "30", "20", or empty for an unknown format or a
// missing file.
std::string DetectProjectFileFormat(const std::filesystem::path& fileName);
// The same from a project file's bytes.
std::string DetectProjectTextFormat(std::string_view bytes);
// Raises EVELError when the text of the project file fileName ends inside an
// element: a VERSION without its end tag, or (rootMustClose) a root element
// without its end. The oldest XML format wrote no root end.
void CheckProjectTextWhole(std::string_view bytes, const std::filesystem::path& fileName, bool rootMustClose);
// The content of the first VERSION element of the file; empty when none.
std::string ReadFirstVersionElement(const std::filesystem::path& fileName);
// The same from a project file's text, as a view into it.
std::string_view FirstVersionElementOf(std::string_view text);
