#pragma once
// The model-wide text search and its replace step: which properties of which
// kinds can be searched for a target, the hits of one search, and the marked
// text ("<BOLD>" ... "</BOLD>") the windows show of each hit.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"

class TVELDatabaseSettings;
class TVELUndoList;

// One hit: the object the text was found in (not owned) and the user
// properties "ep_propname", "ep_displaytext", "ep_objectname" and
// "ep_objecttype". Its Selected flag is what the results grid ticks.
class TVELSearchReplaceObject : public TVELNamedObject {
public:
  TVELNamedObject* FoundObject = nullptr;

  explicit TVELSearchReplaceObject(TVELObject* owner) : TVELNamedObject(owner) {}
  std::string ClassName() const override { return "TVELSearchReplaceObject"; }
};

// ---------------------------------------------------------------- scope

struct TVELScopeProperty {
  std::string Caption;
  std::string Key;  // kind name "_" property name
};
struct TVELScopeKind {
  std::string Caption;
  std::vector<TVELScopeProperty> Properties;
};
// The kinds and properties the target offers for searching, in tree order;
// without settings only what every target shows.
std::vector<TVELScopeKind> BuildSearchScope(const TVELDatabaseSettings* settings);
// The kind name an object's scope keys begin with; empty for kinds never
// searched (diagrams, stamps, sub-category connections).
std::string SearchScopeKindName(const TVELNamedObject& object);

// ---------------------------------------------------------------- search

struct TVELSearchOptions {
  std::string Text;
  std::string Replacement;
  bool CaseSensitive = false;
  bool WholeWords = false;
  bool RegularExpression = false;
};

// The marked text (replace false) or the new property text (replace true)
// when the property holds at least one occurrence, else empty.
std::string SearchObjectProperty(const TVELSearchOptions& options, const TVELNamedObject& object,
                                 std::string_view propertyName, bool replace);

// Where a hit lies, as the results list shows it.
std::string SearchHitLocation(const TVELNamedObject& object);

// Searches every object for every chosen key of its kind; each hit is added
// to hits (when given, selected) and handed to onHit (when given) as kind 0.
// Returns the number of hits. A bad pattern raises before anything is added.
int SearchModel(const TVELSearchOptions& options, const TVELMessageEvent& onHit, TVELNamedObjectsList* hits,
                const TVELNamedObjectsBase& objects, const std::vector<std::string>& scopeKeys);

struct TVELReplaceOutcome {
  int Processed = 0;
  // "Found in" + ": " + the objection, one for each refused hit.
  std::vector<std::string> Refusals;
};
// Replaces in the selected hits, in order. Each new text is validated first;
// a refused hit keeps its text and is not counted. With an undo list, every
// touched top-level object is recorded once in one action with the given
// description, kept only when a text changed.
TVELReplaceOutcome ReplaceInSearchResults(const TVELSearchOptions& options, const TVELNamedObjectsList& hits,
                                          TVELUndoList* undo, std::string_view undoDescription = "search and replace");
// The same on the open project's undo list.
TVELReplaceOutcome ReplaceInSearchResults(const TVELSearchOptions& options, const TVELNamedObjectsList& hits);

// The top-level object an undo record of the object stands for: an
// attribute's entity, a constraint's entity, the object itself otherwise.
TVELNamedObject* SearchTopLevelObject(TVELNamedObject* object);

// ---------------------------------------------------------------- marked text

struct TVELMarkedPiece {
  std::string Text;  // without the marks
  bool Bold = false;
};
// Cuts the text into plain and marked pieces; marks are found without regard
// to case and a "</BOLD>" before the next "<BOLD>" leaves the rest plain.
std::vector<TVELMarkedPiece> SplitMarkedText(std::string_view text);
