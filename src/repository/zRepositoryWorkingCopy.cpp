#include "repository/zRepositoryWorkingCopy.h"

#include "elements/zXMLUtils.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zVersions.h"
#include "repository/zRepository.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"

namespace fs = std::filesystem;

std::string RepositoryProjectText(TVELProject& project) {
  const TVELProjectDiagrams diagrams(project.Diagrams);
  return std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><varlo>\r\n") +
         ValueToXML("FILEFORMATVERSION", "60") + "\r\n" +
         SaveVersionRecord(nullptr, &project.Settings, &project.DataDictionary, &project.Labels, &diagrams) +
         "</varlo>";
}

void CheckFetchedFileName(std::string_view fileName) {
  if (!IsValidProjectFileName(fileName)) throw EVELError(Fmt("Invalid project file name \"%s\".", fileName));
}

fs::path WriteFetchedProject(const fs::path& workingFolder, std::string_view fileName, std::string_view projectText) {
  CheckFetchedFileName(fileName);
  const fs::path file = workingFolder / ToSystemPath(std::string(fileName));
  WriteFileAtomically(file, ProjectTextToFileBytes(std::string(projectText) + "\r\n"));
  return file;
}
