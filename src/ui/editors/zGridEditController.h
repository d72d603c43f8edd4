#pragma once
// The grid editor of domains, sequences, views, procedures and rules without
// its widgets: the private model of copies the window edits, what the window
// shows per kind, and the one command that writes the copies back into the
// edited model on OK. Nothing reaches the edited model before WriteBack, so
// Cancel only has to drop the controller.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zObjectTypes.h"
#include "utils/zStringUtils.h"

class TVELDataDictionary;
class TVELNamedObject;
class TVELSettingsList;
class TVELUndoList;

struct TGridColumnSpec {
  std::string Caption;
  std::string Property;
  int Width = 0;
  int EditorKind = 1;  // the grid's editor kinds: 1 text, 2 editable combo, 3 drop-down list, 4 integer
  std::string Choices;  // comma list
};

struct TGridPropertySpec {
  int Column = 1;
  int Row = 1;
  std::string Caption;
  std::string Property;
  int EditorType = 1;  // the properties editor's: 1 edit, 3 drop-down list
  std::string Choices;
};

// What the window shows for one kind on the edited model's target.
struct TGridKindLayout {
  std::string WindowName;
  std::string Caption;
  std::string HelpTopic;  // empty: the help button opens the help index
  std::string WidthsKey;  // below the program's key
  uint8_t ButtonMask = 0;  // the grid's strip bits
  std::vector<TGridColumnSpec> Columns;
  std::string AddHint, DeleteHint, UpHint, DownHint;
  std::vector<TGridPropertySpec> Properties;  // domains and sequences only
  int DetailsHeight = 227;
  bool CodeKind = false;
};

TGridKindLayout GridKindLayout(TVELObjectType kind, const TVELDataDictionary& model);

// The view code with the query put in after its first AS: a whole word
// outside quoted names, literals and comments. The code up to and including
// that AS stays, a line break follows, then the query; code without one
// becomes the query alone.
std::string InsertQueryIntoViewCode(std::string_view code, std::string_view query);

class TGridEditController {
public:
  // Copies every object of the kind into the private model, in model order,
  // and sorts the copies by position number. The name templates, when given,
  // hold the schema new rows take on targets with schemas.
  TGridEditController(TVELDataDictionary& edited, TVELObjectType kind,
                      const TVELSettingsList* nameTemplates = nullptr);
  ~TGridEditController();
  TGridEditController(const TGridEditController&) = delete;
  TGridEditController& operator=(const TGridEditController&) = delete;

  TVELObjectType Kind() const { return kind_; }
  TVELDataDictionary& Edited() const { return edited_; }
  // The copies; the grid's rows.
  TVELDataDictionary& Working() const { return *working_; }
  bool IsCodeKind() const;

  // A new copy named "<kind><n>" with an identifier free in the edited model.
  TVELNamedObject* NewRowObject();
  bool DeleteRowObject(TVELNamedObject* copy);
  // The names of the new rows (made here since the window opened) that hold
  // something entered since: what a cancel would throw away.
  TStringList NewRowsWithWork() const;
  // "object "<name>"", what a delete asks about.
  static std::string DeleteDescription(const TVELNamedObject& copy);

  // The display names of the edited model's attributes that use the domain
  // whose copy is given.
  TStringList DomainUsage(const TVELNamedObject& copy) const;
  // The create statement the target would write for the copy; empty for none.
  std::string PreviewSQL(TVELNamedObject* copy) const;

  // One "edit <kind>" action on the undo list, kept also when a step raises
  // (what was written until then stays). Records nothing for unchanged copies.
  void WriteBack(TVELUndoList& undo);
  // The same on the project's undo list; without one, on a list of its own
  // that goes with the call.
  void WriteBack();

private:
  void DomainStep(TVELNamedObject& source, const TVELNamedObject* copy, TVELUndoList& undo);

  TVELDataDictionary& edited_;
  TVELObjectType kind_;
  const TVELSettingsList* nameTemplates_;
  std::unique_ptr<TVELDataDictionary> working_;
  // Identifiers of the edited objects of the kind, in model order: pointers
  // would dangle once a write-back deletes one.
  std::vector<int32_t> sourceIDs_;
  // Each new row's identifier and its text when made.
  std::vector<std::pair<int32_t, std::string>> newRows_;
  // Filled by the domain steps of one write-back.
  std::vector<int32_t> collectedEntities_;
  std::vector<std::pair<int32_t, int32_t>> collectedAttributes_;  // entity id, attribute id
};
