#pragma once
// What the label windows do to a project, without widgets: the working copy
// the manage window edits, its checks, and how OK carries renames and
// removals over to the objects that wear the labels. Also the size of the
// label strip, which depends only on the chips' text widths.
#include <string>
#include <vector>

#include "utils/zStringUtils.h"

class TVELLabels;
class TVELNamedObject;
class TVELProject;
class TVELUndoList;

// Empties target and fills it with copies of the labels of source (same
// identifiers, names and colours) in order; target's last identifier
// becomes source's.
void CopyLabels(const TVELLabels& source, TVELLabels& target);

// Refuses a blank name ("Label name may not be empty.") and a name that
// another label has without regard to case ("Label name \"<name>\" is not
// unique.") with EVELError.
void CheckLabelNames(const TVELLabels& labels);

// Checks the working labels, then: every label gone from the working list
// leaves the objects, every renamed one is renamed on them (all renames as
// one mapping per object, so names that trade places stay apart), and the
// project's list becomes a copy of the working one. True when an object's
// labels changed, which no undo action describes.
// The objects changed are put in changed when given.
bool ApplyLabelChanges(TVELProject& project, const TVELLabels& working,
                       std::vector<TVELNamedObject*>* changed = nullptr);
// The same as the command of the manage window's OK: the project's labels
// live in no undo record, so it is no undo step; the steps that hold a state
// of an object whose labels changed are forgotten (the older steps of other
// objects stay), so that no undo puts a removed or old label name back.
bool ApplyLabelChangesCommand(TVELUndoList* undo, TVELProject& project, const TVELLabels& working);

// The names that are still labels of the list, in the order given; the
// check marks a list keeps across a refill.
TStringList KeepExistingLabelNames(const TStringList& names, const TVELLabels& labels);

struct TLabelStripSize {
  int Width = 1;
  int Height = 1;
};
// 1 x 1 without chips; otherwise each chip is its text width + 4 wide and the
// text height + 2 high, 2 pixels apart.
TLabelStripSize LabelStripSize(const std::vector<int>& textWidths, int textHeight);
