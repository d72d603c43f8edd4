#pragma once
// What the entity editor does to the model, without widgets: one entity is
// loaded at a time with its own open undo action and a snapshot of its
// children; apply checks and writes the General page's values and closes the
// action (kept only when the entity's text changed), cancel puts the
// children back and drops the action. The window reads its controls into a
// TEntityGeneralValues and hands it here; the preview writes the same values
// into a copy of the model, so the real one stays untouched.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/zUndoTransaction.h"
#include "utils/zStringUtils.h"

class TVELAttribute;
class TVELDataDictionary;
class TVELDatabaseSettings;
class TVELDiagram;
class TVELEntity;
class TVELNamedObject;
class TVELProject;
class TVELUndoList;

// The values of the General page and the pages the window writes back as a
// whole (the grids write into the children as the user types).
struct TEntityGeneralValues {
  std::string Name;
  std::string Schema;
  std::string Abbreviation;
  std::string Comment;
  std::string Note;
  std::string ToDo;
  std::string PKNameTemplate;
  std::string PKOptions;
  // Empty when the clustering combo has no items.
  std::string PKClustering;
  std::string BeginTableScript;
  std::string EndTableScript;
  std::string TableOptions;
  TStringList Labels;
  bool operator==(const TEntityGeneralValues&) const = default;
};

// Which step of the apply refused the entity: the window opens the General
// page and focuses the name edit for a name refusal.
enum class TEntityApplyRefusal : uint8_t { None, Name, Other };

class TEntityEditController {
public:
  // The caller's list of changed entities; every entity whose apply found
  // changes is added once.
  TEntityEditController(TVELProject& project, TVELUndoList& undo, std::vector<TVELEntity*>& changed);
  ~TEntityEditController();
  TEntityEditController(const TEntityEditController&) = delete;
  TEntityEditController& operator=(const TEntityEditController&) = delete;

  TVELEntity* Entity() const { return entity_; }
  const std::string& LoadedText() const { return loadedText_; }
  const std::vector<TVELEntity*>& CreatedEntities() const { return created_; }
  // Which step refused the last failed apply.
  TEntityApplyRefusal LastRefusal() const { return lastRefusal_; }

  // The values the General page shows for the loaded entity.
  TEntityGeneralValues ReadValues() const;
  // Opens the entity's undo action and takes its snapshots.
  void Load(TVELEntity* entity);
  // Checks and writes the values; EVELError with the user's message refuses
  // and leaves the entity loaded with its action open.
  void Apply(const TEntityGeneralValues& values);
  // Restores the loaded entity's children and drops its action.
  void Cancel();
  // The loaded entity is new (made just before its editor opened, or by New
  // entity here) and the window's values or its children differ from what it
  // was loaded with: a cancel would lose that work.
  bool CancelLosesNewWork(const TEntityGeneralValues& values) const;
  // Applies the current entity (which may raise: it then stays current)
  // and loads the other one; nothing when they are the same.
  void SwitchTo(TVELEntity* entity, const TEntityGeneralValues& currentValues);
  // Applies the current entity, then makes a new one on the diagram at the
  // centre of its view and loads it. Nothing is created when the apply raises.
  TVELEntity* NewEntity(const TEntityGeneralValues& currentValues, TVELDiagram& diagram);
  // The create script of the entity as the values would make it, from a copy
  // of the model.
  std::string PreviewSQL(const TEntityGeneralValues& values) const;

private:
  void CheckValues(const TEntityGeneralValues& values);

  TVELProject& project_;
  TVELUndoList& undo_;
  // The step of the entity on show, open from Load to Apply or Cancel.
  std::optional<TVELUndoTransaction> action_;
  std::vector<TVELEntity*>& changed_;
  std::vector<TVELEntity*> created_;
  TVELEntity* entity_ = nullptr;
  std::string loadedText_;
  TEntityApplyRefusal lastRefusal_ = TEntityApplyRefusal::None;
};

// --- what the edit command around the window does

// The entity the editor opens for an object: the entity itself, or the owner
// of an attribute, index, trigger or constraint; none for a foreign-key
// constraint (the relationship editor's) and for anything else.
TVELEntity* EntityOfEditedObject(TVELNamedObject* object);
// The page a focus object opens (attributes 1, indexes 2, table constraints
// 4, triggers 3); -1 for none.
int PageOfFocusObject(const TVELNamedObject* object);
// After the window changed entities: relationships repaired, and the shapes
// of each changed entity fitted to their contents when autoSize is on or the
// window created it; each reports its change.
void FinishEntityEdits(TVELDataDictionary& model, const std::vector<TVELEntity*>& changed,
                       const std::vector<TVELEntity*>& created, bool autoSize);

// The General page's values into the entity; the labels only when asked
// (the preview leaves them out).
void WriteEntityValues(TVELEntity& entity, const TEntityGeneralValues& values, bool withLabels);

// The entity combo's completion: the first item whose first caret characters
// match the text's (case-blind) replaces the text, and what follows the caret
// is selected. None when nothing matches or the caret is at the start.
struct TEntityCompletion {
  std::string Text;
  int SelStart = 0;
  int SelLength = 0;
};
std::optional<TEntityCompletion> CompleteEntityName(std::string_view text, int caret, const TStringList& items);

// "&<n>. <caption>" for the visible captions, numbered from 1 without gaps;
// hidden captions stay as they are.
TStringList NumberVisibleTabs(const TStringList& captions, const std::vector<bool>& visible);

// The attribute properties panel's height for n capabilities in use (at
// least five rows and one more for the header).
int AttributePanelHeight(int capabilitiesUsed, int headerHeight, int tabHeight);

// --- the attribute properties panel

// The six sub-pages under the attributes grid, in their order.
enum TAttributeSubPage : uint8_t { aspGeneral, aspAttributeOptions, aspConstraintOptions, aspAdvanced, aspNote,
                                   aspToDo, aspCount };
inline constexpr const char* kAttributeSubPageCaptions[aspCount] = {
    "General", "Attribute options", "Constraint options", "Advanced", "Note", "To do"};

// How many of the twelve capabilities that give the General sub-page a row
// the union of the target's type capabilities uses (array options do not
// count).
int CountAttributeCapabilities(uint32_t capabilities);
// Which sub-pages the target shows, in sub-page order.
std::vector<bool> AttributeSubPagesShown(const TVELDatabaseSettings& settings);
// The text of a sub-page's panel: empty while an attribute is bound.
std::string AttributeSubPageEmptyText(int subPage, bool hasAttribute);
// "Inherits from package "<package>.<item>"" for an attribute a package
// brought; empty for any other (and for none).
std::string AttributePackageCaption(const TVELAttribute* attribute);

// One item of a property editor: where it stands and what it edits. The
// editor kinds are those of the property panel (1 edit, 2 editable combo,
// 3 drop-down list, 16 edit with a "..." button).
struct TAttributePropertyItem {
  int Column = 1;
  int Row = 1;
  std::string Caption;
  std::string Property;
  int Editor = 1;
  std::string Choices;
};
// The General sub-page's items: the constraint items stand in column 2 when
// the target's types use any capability, else in column 1.
// The three name templates are the choices of their combos.
std::vector<TAttributePropertyItem> AttributeGeneralItems(int capabilitiesUsed, const std::string& notNullTemplate,
                                                          const std::string& checkTemplate,
                                                          const std::string& defaultTemplate);
// The Advanced sub-page's items; the sequences in ID order.
std::vector<TAttributePropertyItem> AttributeAdvancedItems(const TStringList& sequenceNames);
std::vector<TAttributePropertyItem> AttributeConstraintOptionItems();

// --- attribute buttons

// A new attribute with its default name at the end, or (insertAt >= 0 within
// the list) moved up to stand at that position.
TVELAttribute* AddEntityAttribute(TVELEntity& entity, int insertAt);
// Deletes the attribute, or with the package it came from all of that
// package's attributes once confirm says yes. False when nothing went.
bool DeleteEntityAttribute(TVELEntity& entity, TVELAttribute& attribute,
                           const std::function<bool(const std::string& question)>& confirm);
// The row to select after deleting the row at index: none (-1) past the end.
int RowAfterDelete(const TVELEntity& entity, int deletedIndex);

// --- the indexes page

class TVELIndex;
class TVELIndexColumn;

// A target's ";"-separated code list as the choices of a grid or panel
// item: "," between the items, an empty item kept.
std::string CodeListChoices(std::string_view codes);
// Whether any of the index order, case, compression and clustering lists
// holds a code; without one the General sub-page has no property editor.
bool HasIndexCodeLists(const TVELDatabaseSettings& settings);
// The index column strip: add, second add (expressions) and delete when the
// target takes expressions, else add and delete.
uint8_t IndexColumnButtonMask(const TVELDatabaseSettings* settings);
// Adds, in the order given, a column for each named attribute of the entity
// (names found without regard to case) that the index has no column for yet;
// the columns added, none for unknown names or attributes already there.
std::vector<TVELIndexColumn*> AddIndexAttributeColumns(TVELIndex& index, const TVELEntity& entity,
                                                       const TStringList& names);
