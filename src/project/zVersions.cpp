/*
 * Turns versions of a project into VERSION records and back, and keeps the archived ones in a
 * working file while the list holds their descriptions. Loading a project's text skips its first
 * record, lists the others and copies them into the working file; archiving appends one more
 * record; saving joins each kept record with its current description. Reads try the working file
 * first and fall back on the project file, held open and used only while its stamp is unchanged.
 * Both sources are matched to the list by version number, so a number must stay unique among the
 * listed versions. The project file must be set before that fallback can work. The free functions
 * at the end recognise a project file's format and check that its text is complete.
 */
#include "project/zVersions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zLabels.h"
#include "project/zProjectSettings.h"
#include "utils/zByteSink.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"
#include "utils/zTextFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCurrentVersionLabel = "[  current version  ]";

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The number of a version as an integer for ordering; text that is no
// integer sorts as 0.
int64_t NumberValue(std::string_view number) {
  // The value counts only when the whole conversion succeeds, so "12" orders as 12 and "12a" as 0.
  int64_t value = 0;
  return TryStrToInt64(number, value) ? value : 0;
}

// The error code overload keeps a failing lookup from throwing; a directory or an unreachable path
// simply counts as no file.
bool FileExists(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// A whole project or versions file: walking it in memory is far cheaper than
// searching it block by block for each record.
std::string ReadRecordsFile(const fs::path& file) {
  if (!FileExists(file)) throw EVELError(Fmt("File \"%s\" does not exist.", file));
  return ReadFileBytes(file);
}

}  // namespace

// ---- version info ---------------------------------------------------------------------------

std::string FormatVersionDate(const TVELDateTime& date) {
  return std::to_string(date.Year) + "-" + TwoDigits(date.Month) + "-" + TwoDigits(date.Day) + " " +
         TwoDigits(date.Hour) + ":" + TwoDigits(date.Minute);
}

// Only type 1 has a code. LoadFromText turns any text but "DB" back into 0, so a further type
// needs a code here and a case there.
std::string VersionTypeCode(uint8_t type) { return type == 1 ? "DB" : ""; }

std::string VersionTypeDescription(uint8_t type) {
  return type == 1 ? "Data dictionary only (no diagrams)" : "Diagrams and data dictionary";
}

// State() compares this text to find changes, so a field written here also takes part in
// IsModified. VERSIONTYPEDESC is derived from the type and is not read back by LoadFromText.
std::string TVELVersionInfo::GetInfoText() const {
  std::string body = ValueToXML("VERSIONNUMBER", VersionNumber);
  AppendValueToXML(body, "VERSIONLABEL", VersionLabel);
  AppendValueToXML(body, "VERSIONDATE", FormatVersionDate(VersionDate));
  AppendValueToXML(body, "VERSIONCOMMENTS", Comments);
  AppendValueToXML(body, "VERSIONTYPE", VersionTypeCode(VersionType));
  AppendValueToXML(body, "VERSIONTYPEDESC", VersionTypeDescription(VersionType));
  AppendValueToXML(body, "VERSIONDBID", TargetDBMSId);
  return WrapInXMLTag("VERSIONINFO", body);
}

std::string TVELVersionInfo::WriteXMLBody() const { return GetInfoText(); }

// Deleted is no part of the record and keeps its value. The result is true whatever the text
// holds, so it tells a caller nothing about missing elements.
bool TVELVersionInfo::LoadFromText(std::string_view text) {
  VersionNumber = ReadLeafFromXML("VERSIONNUMBER", text);
  VersionLabel = ReadLeafFromXML("VERSIONLABEL", text);
  VersionDate = ParseDateTimeText(ReadLeafFromXML("VERSIONDATE", text));
  Comments = ReadLeafFromXML("VERSIONCOMMENTS", text);
  VersionType = ReadLeafFromXML("VERSIONTYPE", text) == "DB" ? 1 : 0;
  TargetDBMSId = ReadLeafFromXML("VERSIONDBID", text);
  return true;
}

std::string TVELVersionInfo::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "VersionNumber")) return VersionNumber;
  if (SameText(name, "VersionLabel")) return VersionLabel;
  if (SameText(name, "VersionDate")) return FormatVersionDate(VersionDate);
  if (SameText(name, "VersionType")) return VersionTypeDescription(VersionType);
  if (SameText(name, "Comments")) return Comments;
  return TVELNamedObject::GetPropertyValue(name);
}

// The three names in the last condition are dropped silently, without an error; a name unknown
// here goes to the base class.
void TVELVersionInfo::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "VersionLabel"))
    VersionLabel = std::string(value);
  else if (SameText(name, "Comments"))
    Comments = std::string(value);
  else if (!SameText(name, "VersionNumber") && !SameText(name, "VersionDate") && !SameText(name, "VersionType"))
    TVELNamedObject::SetPropertyValue(name, value);
}

// The base class is not asked, so its own properties show as read-only here too.
TVELPropertyState TVELVersionInfo::GetPropertyState(std::string_view name) const {
  return SameText(name, "VersionLabel") || SameText(name, "Comments") ? TVELPropertyState::Editable
                                                                      : TVELPropertyState::ReadOnly;
}

// Only an empty label is refused here. Whether another version has the same label takes the list
// to decide, through IsVersionLabelUnique.
void TVELVersionInfo::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "VersionLabel") && value.empty()) throw EVELError("Version label may not be empty.");
  TVELNamedObject::ValidatePropertyValue(name, value);
}

void TVELVersionInfo::GetListColumns(TStringList& columns) const {
  columns = {VersionNumber, VersionLabel, VersionTypeDescription(VersionType), FormatVersionDate(VersionDate),
             Comments};
}

void TVELVersionInfo::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELNamedObject::AssignFrom(source, copyShapes);
  // A source of another class gives only what the base class copies; the version's own fields then
  // stay as they are.
  if (const auto* other = dynamic_cast<const TVELVersionInfo*>(source)) {
    VersionLabel = other->VersionLabel;
    VersionDate = other->VersionDate;
    VersionNumber = other->VersionNumber;
    VersionType = other->VersionType;
    TargetDBMSId = other->TargetDBMSId;
    Comments = other->Comments;
    // The mark is copied too, so a copy of a deleted version counts as deleted wherever it is
    // listed.
    Deleted = other->Deleted;
  }
}

// ---- the record ---------------------------------------------------------------------------------

std::string SaveVersionRecord(const TVELVersionInfo* info, const TVELProjectSettings* settings,
                              const TVELDataDictionary* model, const TVELLabels* labels,
                              const TVELVersionDiagrams* diagrams) {
  // One text for the whole record, as WrapInXMLTag would write it.
  std::string out = "\r\n<VERSION>";
  // Each null part is left out without a trace. The line break before the opening tag is trimmed
  // again by ArchiveVersionRecord.
  if (info != nullptr) out += info->GetInfoText();
  if (settings != nullptr) out += settings->SaveToText();
  if (model != nullptr) model->AppendXML(out);
  if (diagrams != nullptr) out += diagrams->SaveToText();
  if (labels != nullptr) out += labels->ToXML();
  out += "\r\n</VERSION>";
  return out;
}

void LoadDictionaryFromVersionText(TVELDataDictionary& model, std::string_view text) {
  model.DeleteAllObjects();
  // A view into the record, so that an index over the record serves the model's readers.
  const std::string_view body = ReadRawLeafViewFromXML("DATADICT", text);
  // An element that is present but empty gives an empty body as well, so the whole record is read
  // in that case too.
  model.LoadFromXML(body.empty() ? text : body);
}

void LoadVersionRecord(TVELVersionInfo* info, TVELProjectSettings* settings, TVELDataDictionary* model,
                       std::string_view text, TVELLabels* labels, TVELVersionDiagrams* diagrams) {
  // One pass over the record finds the tags every reader below asks for.
  const TVELXMLLeaves leaves(text);
  // The index above has to live until the last reader is done, so it stays a local of the whole
  // function. Each part may be null and is then skipped.
  if (info != nullptr) info->LoadFromText(text);
  if (settings != nullptr) settings->LoadFromText(text);
  // The model first: shapes find their model objects by identifier.
  if (model != nullptr) LoadDictionaryFromVersionText(*model, text);
  if (diagrams != nullptr) {
    // Emptied before reading, so that no diagrams of an earlier version stay beside the ones
    // loaded.
    diagrams->Clear();
    diagrams->LoadFromText(text);
  }
  if (labels != nullptr) {
    labels->FreeAll();
    // Labels get just the content of their element, while the settings and diagrams readers take
    // the whole record and look for their own part.
    labels->LoadFromXML(ReadRawLeafFromXML("LABELS", text));
  }
}

// ---- the list -------------------------------------------------------------------------------------

template <class Visit>
void TVELOldVersions::ForEachRecord(std::string_view text, bool skipFirst, Visit visit) {
  std::size_t from = 0;
  bool first = true;
  for (;;) {
    std::size_t start = 0, end = 0;
    if (!FindElementInXMLText(text, from, "VERSION", start, end)) return;
    // The start and end enclose the content without its tags. Searching on from the end of the
    // content meets the closing tag first, which opens no record, and then the next one.
    from = end;
    if (first && skipFirst) {
      first = false;
      continue;
    }
    first = false;
    if (!visit(text.substr(start, end - start))) return;
  }
}

// Closes both descriptors but leaves the versions file on disk; removing it takes a call of
// RemoveVersionsFile before.
TVELOldVersions::~TVELOldVersions() {
  if (fd_ >= 0) ::close(fd_);
  if (projectFd_ >= 0) ::close(projectFd_);
}

void TVELOldVersions::SetVersionsFile(const fs::path& fileName) {
  // Set to -1 at once, so that no closed descriptor stays behind. If the open below fails, the -1
  // makes AppendRecord try to create the file again.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  VersionsFile = fileName;
  recordedLength_ = 0;
  // Made empty in place: a working file needs no atomic write, and a
  // failure is left for the first use to report.
  fd_ = ::open(VersionsFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void TVELOldVersions::SetVersionsFile(const fs::path& fileName, int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  VersionsFile = fileName;
  // The file is not emptied here. With a length of 0 the first append writes from the start and
  // cuts away whatever lies beyond its record.
  recordedLength_ = 0;
}

void TVELOldVersions::RemoveVersionsFile() {
  CloseWorkingFile(fd_, VersionsFile);
  // With no name left, AppendRecord raises instead of creating a file again.
  VersionsFile.clear();
  recordedLength_ = 0;
}

std::string TVELOldVersions::WorkingRecords() const {
  try {
    return ReadOpenFile(fd_);
  } catch (const EVELError&) {
    // A read failure looks like a file without records, which sends the callers on to the project
    // file.
    return {};
  }
}

void TVELOldVersions::SetProjectFile(const fs::path& fileName, const std::optional<TVELFileStamp>& stamp) {
  projectFile_ = fileName;
  projectStamp_ = stamp;
  if (projectFd_ >= 0) ::close(std::exchange(projectFd_, -1));
  // Without a stamp there is nothing to judge the file by, so the fallback stays off and
  // ProjectFileRecords gives an empty text.
  if (!stamp) return;
  // Held open: another instance that saves the same name puts a new file in
  // its place, and this one still holds the records read or written here.
  projectFd_ = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // The name may lead to a new file since the stamp was taken. The stamp is compared with that of
  // the opened file itself, and a file that differs is not kept.
  if (projectFd_ >= 0 && FileStampOfOpen(projectFd_) != stamp) ::close(std::exchange(projectFd_, -1));
}

// Writes at a known offset, then cuts the file at the end of the record, and moves recordedLength_
// only when both worked. Until that last step a failure leaves the length as it was, so the next
// append starts at the same place and overwrites the remains.
void TVELOldVersions::AppendRecord(std::string_view record) {
  const auto failed = [&](int err) {
    return EVELError(Fmt("Cannot write file \"%s\". %s", VersionsFile, std::string(std::strerror(err))));
  };
  if (VersionsFile.empty()) throw EVELError("The versions working file could not be created in the temporary folder.");
  if (fd_ < 0) {
    // Not made when the project was: the temporary folder may take it now.
    const int fd = ::open(VersionsFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw failed(errno);
    fd_ = fd;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(std::exchange(fd_, -1));
    throw failed(err);
  }
  // Bytes past the recorded length are a record an earlier failure cut. A
  // file shorter than that was cut behind the program's back, maybe inside a
  // record: the new one goes after the last whole record, or the cut one
  // would swallow it.
  off_t at = static_cast<off_t>(recordedLength_);
  // With a recorded length of 900, a file of 700 bytes and a last whole record ending at 600, the
  // new record goes to 600 and the 100 bytes of the cut one are overwritten or cut off.
  if (st.st_size < at) {
    at = static_cast<off_t>(EndOfWholeRecords(WorkingRecords()));
    // Remembered for DropUnreadableVersions, which looks for lost records only when this is set.
    shortened_ = true;
  }
  std::size_t done = 0;
  while (done < record.size()) {
    // One call may write less than asked, so the loop goes on from the bytes done. The explicit
    // offset makes the descriptor's own position irrelevant.
    const ssize_t n = ::pwrite(fd_, record.data() + done, record.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so it is reported as a full disk.
      const int err = n < 0 ? errno : ENOSPC;
      // Cutting back only ever frees room, so it works on a full disk too.
      [[maybe_unused]] const int cut = ::ftruncate(fd_, at);
      throw failed(err);
    }
    done += static_cast<std::size_t>(n);
  }
  // Removes the tail of an earlier failure. With a recorded length of 500, a file of 620 bytes and
  // a record of 100, the record ends at 600 and the last 20 bytes go.
  const off_t end = at + static_cast<off_t>(record.size());
  if (::ftruncate(fd_, end) != 0) {
    const int err = errno;
    [[maybe_unused]] const int cut = ::ftruncate(fd_, at);
    throw failed(err);
  }
  recordedLength_ = end;
}

std::string TVELOldVersions::ProjectFileRecords() const {
  // The stamp is taken from the open descriptor, so a new file under the same name does not
  // matter, but a change to this one does.
  if (projectFd_ < 0 || FileStampOfOpen(projectFd_) != projectStamp_) return {};
  try {
    std::string text = FileBytesToProjectText(ReadOpenFile(projectFd_));
    // Read, then judged again: a writer in place changes the file itself.
    if (FileStampOfOpen(projectFd_) != projectStamp_) return {};
    return text;
  } catch (const EVELError&) {
    return {};
  }
}

void TVELOldVersions::LoadFromProjectFile(const fs::path& projectFile) {
  LoadFromProjectText(FileBytesToProjectText(ReadRecordsFile(projectFile)));
}

void TVELOldVersions::LoadFromProjectText(std::string_view text) {
  FreeAll();
  // The list and the length start again together, so the first record copied goes to offset 0.
  recordedLength_ = 0;
  bool copying = true;
  // Emptied first: the file may hold the records of an earlier open. A file
  // that could not be made then is made by the first record.
  if (fd_ >= 0) {
    [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
  }
  ForEachRecord(text, true, [&](std::string_view content) {
    auto info = std::make_unique<TVELVersionInfo>();
    info->LoadFromText(ReadRawLeafFromXML("VERSIONINFO", content));
    Add(std::move(info));
    // After the first failed copy the remaining versions are still listed, but no more copies are
    // tried. Their text then comes from the project file through GetVersionText and WriteToStream.
    if (!copying) return true;
    // The visitor gets the content without its tags, so they are put back; without them the record
    // could not be found in the versions file.
    std::string record = "<VERSION>";
    record += content;
    record += "</VERSION>";
    try {
      AppendRecord(record);
    } catch (const EVELError&) {
      // A full temporary folder: the records stay in the project file.
      copying = false;
    }
    return true;
  });
  // The list just read is the baseline, so IsModified is false until a version is added, deleted
  // or edited.
  saved_ = State();
}

namespace {

// Each record's number and content, in the order of the text.
std::vector<std::pair<std::string, std::string_view>> RecordsByNumber(std::string_view text, bool skipFirst) {
  // The contents are views into the text, which has to outlive the result. Callers therefore keep
  // the text in a local variable of their own.
  std::vector<std::pair<std::string, std::string_view>> records;
  std::size_t from = 0;
  bool first = true;
  for (;;) {
    std::size_t start = 0, end = 0;
    if (!FindElementInXMLText(text, from, "VERSION", start, end)) break;
    from = end;
    if (std::exchange(first, false) && skipFirst) continue;
    const std::string_view content = text.substr(start, end - start);
    // The number is looked up inside VERSIONINFO only, so an element of the same name elsewhere in
    // the record cannot be taken for it.
    records.emplace_back(ReadLeafFromXML("VERSIONNUMBER", ReadRawLeafFromXML("VERSIONINFO", content)), content);
  }
  return records;
}

// The first record with the number wins. Numbers compare as text, so "07" does not find "7", and
// no result means no record, unlike a record with empty content.
std::optional<std::string_view> RecordOf(const std::vector<std::pair<std::string, std::string_view>>& records,
                                         std::string_view number) {
  for (const auto& [n, content] : records)
    if (n == number) return content;
  return std::nullopt;
}

}  // namespace

std::size_t TVELOldVersions::EndOfWholeRecords(std::string_view bytes) {
  std::size_t from = 0, whole = 0;
  for (;;) {
    std::size_t start = 0, end = 0;
    if (!FindElementInXMLText(bytes, from, "VERSION", start, end)) return whole;
    from = end;
    // The content ends where the closing tag starts, so the next '>' ends the record. In
    // "<VERSION>ab</VERSION>" the content ends at 11, the '>' is at 20 and the record is 21 bytes
    // long.
    whole = bytes.find('>', end) + 1;
    // Records archived here end in a line break, while those copied from a project file have none;
    // both forms count as whole.
    if (bytes.compare(whole, 2, "\r\n") == 0) whole += 2;
  }
}

std::vector<std::string> TVELOldVersions::DropUnreadableVersions() {
  std::vector<std::string> lost;
  // The flag is cleared as it is read, so a second call returns nothing until another append finds
  // the file cut.
  if (!std::exchange(shortened_, false)) return lost;
  const std::string records = WorkingRecords();
  const auto working = RecordsByNumber(records, false);
  const std::string projectText = ProjectFileRecords();
  // The first record of a project file is the current version, not an archived one, and must not
  // stand in for a lost record.
  const auto saved = RecordsByNumber(projectText, true);
  for (TVELVersionInfo* version : Items<TVELVersionInfo>())
    if (!version->Deleted && !RecordOf(working, version->VersionNumber) && !RecordOf(saved, version->VersionNumber))
      lost.push_back(version->VersionNumber);
  for (const std::string& number : lost) MarkVersionDeleted(number);
  return lost;
}

void TVELOldVersions::ArchiveVersionRecord(TVELVersionInfo& info, const TVELProjectSettings* settings,
                                           const TVELLabels* labels, const TVELVersionDiagrams* diagrams,
                                           const TVELDataDictionary* model) {
  // Set before the record is built, because the description with this identifier becomes part of
  // it. The caller's object keeps the new value even when archiving fails.
  if (model != nullptr) info.TargetDBMSId = model->GetTargetDBMSId();
  // Trimming makes the record begin at its tag; the line break added below separates it from the
  // next one.
  const std::string record = TrimCRLFAndSpaces(SaveVersionRecord(&info, settings, model, labels, diagrams));
  try {
    AppendRecord(record + "\r\n");
  } catch (const EVELError& e) {
    throw EVELError(Fmt("The version \"%s\" was not archived. %s", info.VersionLabel, std::string(e.what())));
  }
}


std::vector<std::string> TVELOldVersions::WriteToStream(TVELByteSink& sink) {
  // A file that cannot be read is read as empty: the project file may still
  // hold the records.
  const std::string records = WorkingRecords();
  const auto working = RecordsByNumber(records, false);
  // The project file is read only when the versions file lost a record.
  std::string projectText;
  // These views and those in the list of kept records point into the two texts above, so neither
  // text may change or go away before the writing loop ends. The project text is assigned once
  // only.
  std::vector<std::pair<std::string, std::string_view>> saved;
  bool projectRead = false;
  std::vector<std::string> lost;
  std::vector<std::pair<const TVELVersionInfo*, std::string_view>> kept;
  for (TVELVersionInfo* version : Items<TVELVersionInfo>()) {
    if (version->Deleted) continue;
    std::optional<std::string_view> content = RecordOf(working, version->VersionNumber);
    if (!content) {
      // The first missing record triggers the read; later ones use the same result, even when it
      // was empty.
      if (!std::exchange(projectRead, true)) {
        projectText = ProjectFileRecords();
        saved = RecordsByNumber(projectText, true);
      }
      content = RecordOf(saved, version->VersionNumber);
    }
    if (content) kept.emplace_back(version, *content);
    else lost.push_back(version->VersionNumber);
  }
  // The stored VERSIONINFO is replaced by the current description, since label and comments can be
  // edited after archiving while the stored record stays as it was.
  for (const auto& [version, content] : kept)
    sink.Write("<VERSION>" + version->GetInfoText() + RemoveElementsFromXML("VERSIONINFO", content) +
               "</VERSION>\r\n");
  // Marking comes after all writes, so a sink that throws leaves the marks and the saved state
  // untouched. It comes before the state is taken, so the lost versions do not show as a later
  // change.
  for (const std::string& number : lost) MarkVersionDeleted(number);
  saved_ = State();
  return lost;
}

std::string TVELOldVersions::GetVersionText(std::string_view number) const {
  // The lookup includes deleted versions, so their text can still be read while the project is
  // open.
  if (FindByNumber(number) == nullptr)
    throw EVELError(Fmt("Cannot find version \"%s\" in file \"%s\".", number, VersionsFile));
  std::string text;
  {
    // The inner block frees this text before the project file is read, so the two are not held in
    // memory together. The content is copied out because its view ends with the text.
    const std::string records = WorkingRecords();
    if (const auto content = RecordOf(RecordsByNumber(records, false), number)) return std::string(*content);
  }
  const std::string projectText = ProjectFileRecords();
  if (const auto content = RecordOf(RecordsByNumber(projectText, true), number)) text = *content;
  return text;
}

TVELVersionInfo* TVELOldVersions::FindByNumber(std::string_view number) const {
  for (TVELVersionInfo* version : Items<TVELVersionInfo>())
    if (version->VersionNumber == number) return version;
  return nullptr;
}

// Labels compare exactly, case included. A deleted version is passed over, so its label is free
// for use again.
TVELVersionInfo* TVELOldVersions::FindVersionByLabel(std::string_view label) const {
  for (TVELVersionInfo* version : Items<TVELVersionInfo>())
    if (!version->Deleted && version->VersionLabel == label) return version;
  return nullptr;
}

std::string TVELOldVersions::GetVersionLabel(std::string_view number) const {
  const TVELVersionInfo* version = FindByNumber(number);
  return version != nullptr ? version->VersionLabel : std::string();
}

void TVELOldVersions::GetVersionsByNumber(std::vector<TVELVersionInfo*>& result) const {
  result.clear();
  for (TVELVersionInfo* version : Items<TVELVersionInfo>())
    if (!version->Deleted) result.push_back(version);
  // Compared as integers, "10" comes before "9", which text order would reverse. Equal values,
  // such as two numbers that are no integers, keep the order of the list.
  std::stable_sort(result.begin(), result.end(), [](const TVELVersionInfo* a, const TVELVersionInfo* b) {
    return NumberValue(a->VersionNumber) > NumberValue(b->VersionNumber);
  });
}

void TVELOldVersions::GetVersionLabels(TStringList& labels, bool withCurrent) const {
  labels.clear();
  // This entry has no version behind it: with it, label n belongs to entry n - 1 of
  // GetVersionsByNumber.
  if (withCurrent) labels.emplace_back(kCurrentVersionLabel);
  std::vector<TVELVersionInfo*> versions;
  GetVersionsByNumber(versions);
  for (const TVELVersionInfo* version : versions) labels.push_back(version->VersionLabel);
}

std::string TVELOldVersions::GetNextVersionNumber() const {
  // Listed numbers "3", "7" and "x" count as 3, 7 and 0 and give "8"; an empty list gives "1".
  int64_t highest = 0;
  for (const TVELVersionInfo* version : Items<TVELVersionInfo>())
    highest = std::max(highest, NumberValue(version->VersionNumber));
  return IntToStr(highest + 1);
}

bool TVELOldVersions::IsVersionLabelUsed(std::string_view label) const { return FindVersionByLabel(label) != nullptr; }

// The version with the given number is left out of the comparison, so it may keep its own label.
bool TVELOldVersions::IsVersionLabelUnique(std::string_view label, std::string_view number) const {
  for (const TVELVersionInfo* version : Items<TVELVersionInfo>()) {
    if (!version->Deleted && version->VersionNumber != number && version->VersionLabel == label) return false;
  }
  return true;
}

std::string TVELOldVersions::MakeUniqueVersionLabel(std::string_view label) const {
  if (!IsVersionLabelUsed(label)) return std::string(label);
  // If "Draft" and "Draft 1" are in use, the result is "Draft 2". The loop ends because the list
  // holds a finite number of labels.
  for (int n = 1;; ++n) {
    std::string candidate = std::string(label) + " " + std::to_string(n);
    if (!IsVersionLabelUsed(candidate)) return candidate;
  }
}

std::unique_ptr<TVELVersionInfo> TVELOldVersions::NewVersionInfo() const {
  auto info = std::make_unique<TVELVersionInfo>();
  info->VersionNumber = GetNextVersionNumber();
  info->VersionDate = NowLocal();
  // The first ten characters of the date text are its day without the time, so a second version on
  // one day gets a number after its label.
  info->VersionLabel = MakeUniqueVersionLabel("Version " + FormatVersionDate(info->VersionDate).substr(0, 10));
  info->VersionType = 0;
  return info;
}

void TVELOldVersions::MarkVersionDeleted(std::string_view number) {
  // An unknown number is ignored. The record stays in the versions file, and only the next save
  // leaves it out.
  if (TVELVersionInfo* version = FindByNumber(number)) version->Deleted = true;
}

void TVELOldVersions::MarkAllVersionsDeleted() {
  for (TVELVersionInfo* version : Items<TVELVersionInfo>()) version->Deleted = true;
}

// The order of the list counts as well as the content. A version both added and deleted since the
// last save leaves no difference.
TVELOldVersions::TState TVELOldVersions::State() const {
  TState state;
  for (const TVELVersionInfo* version : Items<TVELVersionInfo>()) {
    if (!version->Deleted) state.emplace_back(version->VersionNumber, version->GetInfoText());
  }
  return state;
}

// ---- project files --------------------------------------------------------------------------------

std::string DetectProjectFileFormat(const fs::path& fileName) {
  if (!FileExists(fileName)) return "";
  for (const char* format : {"60", "51", "41", "40"})
    if (FindTextInFile(fileName, std::string("<FILEFORMATVERSION>") + format, 0) >= 0) return format;
  if (FindTextInFile(fileName, "<FILEFORMATVERSIONNUMBER>", 0) >= 0 ||
      FindTextInFile(fileName, "<VARLOVERSIONNUMBER>", 0) >= 0)
    return "30";
  const int64_t marker = FindTextInFile(fileName, "***VERSION***", 0);
  // The marker counts only when it starts within the first ten bytes, so the same words deeper in
  // a file do not decide its format.
  if (marker >= 0 && marker <= 9) return "20";
  return "";
}

std::string DetectProjectTextFormat(std::string_view bytes) {
  for (const char* format : {"60", "51", "41", "40"}) {
    // A longer number (600) is another version, not this one.
    const std::string tag = std::string("<FILEFORMATVERSION>") + format;
    const std::size_t at = bytes.find(tag);
    if (at == std::string_view::npos) continue;
    const std::size_t after = at + tag.size();
    // For "<FILEFORMATVERSION>600" the tag with 60 is found, but the digit after it rules that
    // format out and the search goes on.
    if (after < bytes.size() && bytes[after] >= '0' && bytes[after] <= '9') continue;
    return format;
  }
  if (bytes.find("<FILEFORMATVERSIONNUMBER>") != std::string_view::npos ||
      bytes.find("<VARLOVERSIONNUMBER>") != std::string_view::npos)
    return "30";
  const std::size_t marker = bytes.find("***VERSION***");
  if (marker != std::string_view::npos && marker <= 9) return "20";
  return "";
}

void CheckProjectTextWhole(std::string_view bytes, const fs::path& fileName, bool rootMustClose) {
  const auto damaged = [&](std::string_view tag) {
    return EVELError(Fmt("The project file \"%s\" is damaged or incomplete (it ends inside <%s>).",
                         FromSystemPath(fileName.filename()), std::string(tag)));
  };
  // Values are written escaped, so a VERSION tag in the text is one of the
  // records; each must close before the next opens.
  constexpr std::string_view open = "<VERSION>", close = "</VERSION>";
  for (std::size_t at = bytes.find(open); at != std::string_view::npos;) {
    const std::size_t end = bytes.find(close, at + open.size());
    const std::size_t next = bytes.find(open, at + open.size());
    // A record is broken when no end tag follows, or when the next record opens first: with
    // opening tags at 0 and 50 and the first end tag at 90, the record at 0 never closed.
    if (end == std::string_view::npos || (next != std::string_view::npos && next < end)) throw damaged("VERSION");
    at = next;
  }
  if (!rootMustClose) return;
  // The root is the first element after the declaration and comments.
  std::size_t at = 0;
  for (;;) {
    at = bytes.find('<', at);
    if (at == std::string_view::npos || at + 1 >= bytes.size()) throw damaged("?");
    // A '<' followed by '?' or '!' starts a declaration or comment, so the search steps past it to
    // the next one.
    if (bytes[at + 1] != '?' && bytes[at + 1] != '!') break;
    ++at;
  }
  // The name stops at a space or slash as well as at '>', so attributes do not get into the end
  // tag looked for below.
  const std::size_t nameEnd = bytes.find_first_of("> \t\r\n/", at + 1);
  if (nameEnd == std::string_view::npos) throw damaged(bytes.substr(at + 1));
  const std::string_view root = bytes.substr(at + 1, nameEnd - at - 1);
  const std::string rootClose = "</" + std::string(root) + ">";
  if (bytes.find(rootClose, nameEnd) == std::string_view::npos) throw damaged(root);
}

std::string ReadFirstVersionElement(const fs::path& fileName) {
  int64_t start = 0, end = 0;
  // The positions found are file offsets, so just that range is read and converted, not the whole
  // file.
  if (!FindElementInXMLFile(fileName, start, end, "VERSION")) return "";
  return end >= start ? FileBytesToProjectText(ReadFileRange(fileName, start, end)) : std::string();
}

std::string_view FirstVersionElementOf(std::string_view text) {
  std::size_t start = 0, end = 0;
  // An empty view stands both for no record and for a record without content. The result is valid
  // only as long as the text it points into.
  if (!FindElementInXMLText(text, 0, "VERSION", start, end)) return {};
  return text.substr(start, end - start);
}
