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
  // A version the repository merged is stored in the merge's own layout (its
  // mixed-case wrappers among others), which an opened project writes
  // otherwise: left so, the untouched project would count as edited. The
  // file takes the project's own form here, before anyone opens it: a second
  // write after the opening would leave the open project's stamp behind, and
  // its first save would warn of a change made by another program.
  std::string ownForm;
  try {
    TVELProject scratch;
    scratch.Open(file);
    if (scratch.IsModified()) ownForm = RepositoryProjectText(scratch);
  } catch (const std::exception&) {
    // The opening that follows reports what this one met.
    return file;
  }
  if (!ownForm.empty()) WriteFileAtomically(file, ProjectTextToFileBytes(ownForm + "\r\n"));
  return file;
}
