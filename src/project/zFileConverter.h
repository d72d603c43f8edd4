#pragma once
// Brings a project file of an older format (20, 30, 40, 41 or 51) up to the
// current one. The old file is first copied to a backup beside it; a
// line-based file is translated into element text; then every VERSION record
// (the current model and each archived version) is rebuilt: its model is
// read through the current model classes and written anew, while the pieces
// older formats kept elsewhere (constraints, name templates, settings,
// shapes, version data) are moved to where they live now. The result is a
// temporary file of VERSION records that the project reads and deletes.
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

  // The final conversion file.
  std::filesystem::path Convert();
  // The first free "<name><suffix without .vlz><k>.vlz" beside the project file.
  std::filesystem::path BackupName() const;
  void MakeBackup();
  // The line-based file as element text; an empty target raises
  // "Conversion aborted by user.".
  std::string ConvertLineFormat();
  void ConvertVersions(const std::filesystem::path& source, const std::filesystem::path& destination);
  int32_t GetSourceFormat() const;
  std::string UpgradeVersionRecord(std::string_view text);
  // Called for each top-level object the temporary model reads.
  void UpgradeLoadedObject(TVELObject* sender, TVELNamedObject* object, std::string_view text);

private:
  int32_t format_ = 0;
};
