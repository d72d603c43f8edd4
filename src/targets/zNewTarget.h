#pragma once
// A new target made as a copy of an installed one under a new id and name.
#include <string>
#include <string_view>

class TTargetDatabases;

inline constexpr const char* kNewTargetIdCaption = "Target database ID:";
inline constexpr const char* kNewTargetNameCaption = "Target database name:";

// The first refusal of a typed id and name, empty when both are fit. The id
// becomes a file name and the first field of a catalogue line, the name the
// second field: an id holds 1 to 30 letters, digits or "_", a name no ";" or
// line break and at most 40 characters, so nothing is cut or lands elsewhere.
std::string CheckNewTargetIdAndName(std::string_view id, std::string_view name);

// Copies the base's ".def" and ".typ" (and its ".dcr" and ".fcr" when there
// are) to the new id and writes the new name into the copied definition.
// Raises, before any write, for a name or id already taken, an unfit id or
// name, or a missing base file. A failed write shows the write-access error
// box, removes what this call wrote and returns false. The catalogue is
// refreshed either way.
bool CreateTargetDefinitionFiles(std::string_view newId, std::string_view newName, std::string_view baseId,
                                 TTargetDatabases& catalogue);
