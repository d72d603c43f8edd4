#pragma once
// The zip archive a repository version is stored as: exactly one entry,
// "project.vlz", holding the project text, without any folder. Archives are
// made and read in memory; no temporary file ever holds a version.
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kRepositoryArchiveEntry = "project.vlz";
// The largest project text an archive may unpack to: a version blob comes
// from a database anyone with access can write to, and a small archive can
// claim (and unpack to) gigabytes.
inline constexpr uint64_t kMaxRepositoryProjectSize = uint64_t{512} * 1024 * 1024;

// The archive's bytes; raises EVELError when it cannot be made.
std::string ZipProjectText(std::string_view projectText);
// The project text of an archive, false for anything but a readable archive
// with exactly the one entry of at most kMaxRepositoryProjectSize bytes.
bool UnzipProjectText(std::string_view archive, std::string& projectText);
