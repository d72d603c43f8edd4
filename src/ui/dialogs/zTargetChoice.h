#pragma once

// A target chosen by its name in a drop-down list, and the catalogue the
// name is looked up in.

#include <string>

class QComboBox;
class TTargetDatabases;

// The window's own catalogue when it has one, else the program's; raises
// when neither is loaded.
TTargetDatabases& TargetCatalogue(TTargetDatabases* own);

// The id of the target the list's choice names; empty when nothing is
// chosen. A chosen name the catalogue lacks raises.
std::string ChosenTargetId(const QComboBox& list, TTargetDatabases& catalogue);

// Chooses the target's name; an empty id clears the choice, an id the
// catalogue lacks raises.
void ChooseTargetId(QComboBox& list, TTargetDatabases& catalogue, const std::string& id);
