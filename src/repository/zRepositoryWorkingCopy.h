#pragma once
// The local copy of a repository project: the text a version holds of an
// open project, and the file a fetched version becomes in the working folder.
// A version's text is engine text; the working file is a project file like
// any other, so it is written in the project file's form (Windows-1252 bytes,
// every other character as a numeric reference), which is what the declared
// "iso-8859-1" promises the reader. Written as raw UTF-8 instead, every name
// beyond ASCII would be read back as Windows-1252 and grow at each fetch.
#include <filesystem>
#include <string>
#include <string_view>

class TVELProject;

// The text a repository version holds: only the current model, never the
// archived versions.
std::string RepositoryProjectText(TVELProject& project);
// Raises "Invalid project file name "<name>"." for a name the repository
// refuses; called before anything is closed or written.
void CheckFetchedFileName(std::string_view fileName);
// Writes the fetched text and a line break into the working folder under the
// file name, atomically, in the project file's form, laid out as an opened
// project writes it (so that opening it finds nothing edited); the file
// written, which nothing writes again after it is opened.
std::filesystem::path WriteFetchedProject(const std::filesystem::path& workingFolder, std::string_view fileName,
                                          std::string_view projectText);
