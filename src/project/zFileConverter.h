#pragma once
// Brings a project file of an older format (20, 30, 40, 41 or 51) up to the
// current one. The old file is first copied to a backup beside it; a
// line-based file is translated into element text; then every VERSION record
// (the current model and each archived version) is rebuilt: its model is
// read through the current model classes and written anew, while the pieces
// older formats kept elsewhere (constraints, name templates, settings,
// shapes, version data) are moved to where they live now. The result is a
// working file of VERSION records, made and held open by the conversion
// alone, whose checked text the project reads.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class TVELProject;
class TVELObject;
class TVELNamedObject;

class TVELFileConverter {
public:
  // Not owned: its file name and loaded format are converted.
  TVELProject& Project;

  explicit TVELFileConverter(TVELProject& project) : Project(project) {}

  // The converted VERSION records, in the project file's byte form.
  std::string Convert();
  // The first free "<name><suffix without .vlz><k>.vlz" beside the project file.
  std::filesystem::path BackupName() const;
  void MakeBackup();
  // The line-based file as element text; an empty target raises
  // "Conversion aborted by user.".
  std::string ConvertLineFormat();
  // Upgrades each VERSION record of the source into the open working file and
  // returns the file's text, once it is known to hold those records whole.
  std::string ConvertVersions(std::string_view source, int fd, const std::filesystem::path& workingFile);
  int32_t GetSourceFormat() const;
  std::string UpgradeVersionRecord(std::string_view text);
  // Called for each top-level object the temporary model reads.
  void UpgradeLoadedObject(TVELObject* sender, TVELNamedObject* object, std::string_view text);

  // Test seam: called after each record reached the working file.
  static inline void (*AfterRecord)(const std::filesystem::path& workingFile) = nullptr;

private:
  int32_t format_ = 0;
};
