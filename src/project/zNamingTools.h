#pragma once
// Renaming many model objects in one undoable action: giving constraints or
// relationships the project's default name template of their kind, and
// changing the case of the names of chosen kinds of object. Both work on the
// active project and record on the program's undo list.
#include <string>
#include <string_view>
#include <vector>

#include "generation/zDBRestructure.h"

#include "utils/zStringUtils.h"

class TVELDatabaseSettings;

// Which objects a key of the project's name templates names, and how the
// naming dialog speaks of them; none for a key that is not a rename key.
struct TVELNameTemplateKind {
  const char* Key;
  const char* KindText;
};
const TVELNameTemplateKind* FindNameTemplateKind(std::string_view key);

// The information text of the apply dialog for a key and its template.
std::string NameTemplateInfoText(std::string_view key, std::string_view currentTemplate);

enum class TVELNameScope : int { All = 0, EmptyNames = 1 };

// Returns how many objects were renamed. An empty old template means none:
// with scope All, objects whose template already is the key's are left
// alone; with an old template, only objects that still carry it follow.
int ApplyNameTemplateToObjects(std::string_view templateKey, TVELNameScope scope,
                               std::string_view oldTemplate = {});

// The kinds of name a case change applies to.
struct TVELCaseChangeKinds {
  bool Entity = false;
  bool Relationship = false;
  bool SubCategory = false;
  bool Sequence = false;
  bool Trigger = false;
  bool Index = false;
  bool Attribute = false;
  bool Domain = false;
  bool View = false;
  bool Procedure = false;
  bool Rule = false;
  bool Any() const;
};

// The kinds a target cannot hold are never offered for a case change.
struct TVELCaseChangeOffer {
  bool Trigger = false;
  bool Sequence = false;
  bool View = false;
  bool Procedure = false;
  bool Rule = false;
};
TVELCaseChangeOffer CaseChangeOfferFor(const TVELDatabaseSettings* settings);

inline constexpr const char* kNoCaseKindMessage =
    "Please specify to which name type(s) a case change will apply to.";

// One undo action "change case of names", kept even when nothing changed.
// With no kind chosen raises EVELError(kNoCaseKindMessage) and leaves no
// action; any failure cancels the action. Returns how many names changed.
int ChangeCaseOfNames(const TVELCaseChangeKinds& kinds, TVELTextFormat format);

class TVELDataDictionary;
class TVELUndoList;

// After the alter road renamed tables, the model's foreign keys whose names
// the server renamed with their table (a name it gave the key itself, on a
// target whose definition says so) take the names the server gave them, so
// that the next comparison finds them alike. One undo action "follow the
// database's key names", kept when a name changed; returns how many did.
int FollowRenamedKeyNamesCommand(TVELUndoList* undo, TVELDataDictionary& model,
                                 const std::vector<TDBRestructure::TRenamedTable>& renamed);
