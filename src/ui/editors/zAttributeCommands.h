#pragma once
// What the copy, sort and colour dialogs do to a model and a diagram, without
// widgets: each records its own undo so the dialogs stay thin.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/dgcontrols.h"
#include "utils/zStringUtils.h"

class TVELDataDictionary;
class TVELEntity;
class TVELUndoList;

// ------------------------------------------------------------ copy attributes

// Display names of the model's entities in model order, each with its entity;
// a name that several entities share carries " (<schema>)" where one is set.
struct TCopyTargetChoice {
  std::string Name;
  TVELEntity* Entity = nullptr;
};
std::vector<TCopyTargetChoice> CopyTargetChoices(const TVELDataDictionary& model);

// Copies the named attributes of source (in the order given) into each
// target as new attributes with fresh identifiers and no package link, all
// in one undo action "copy attributes" that is kept only when a target was
// given. A copy whose name its entity already holds takes the first free
// number after it, within the target's column-name limit, so no entity ends
// up with two columns of one name. The model's relationships are repaired
// and the action closed also when a step raises. Raises "No attributes
// selected." (EVELError) before anything happens when names is empty.
// Returns the number of copies made.
int CopyAttributes(TVELEntity& source, const TStringList& names, const std::vector<TVELEntity*>& targets,
                   TVELDataDictionary& model, TVELUndoList* undo);

// ------------------------------------------------------------ sort attributes

inline constexpr std::string_view kSortPrimaryKey = "Primary Key";
inline constexpr std::string_view kSortRequired = "Required";

// The two criteria in the order the option names them: its first three
// letters are read ("P" key, "R" required, others skipped), then whichever
// is still missing follows.
TStringList SortOptionItems(std::string_view option);
// The option for criteria in list order: the first letter of each.
std::string SortOptionFromItems(const TStringList& items);

// Sorts the attributes of every entity of the model, in model order, by the
// option, in one undo action "sorting attributes" that holds the text before
// the sort of each entity that changed and is kept only when one did. When a
// step raises, what changed so far is kept and the error goes on.
bool SortModelAttributes(TVELDataDictionary& model, std::string_view option, TVELUndoList* undo);

// ------------------------------------------------------------ attribute colours

// The 16 colours of the colour buttons, row by row.
TColor AttributeColorButtonColor(int n);

// The colour dialog's working copy: one item per attribute of the shape's
// entity, in entity order, each with a setting of its own or none. The
// settings belong to this object until Apply hands them to the shape.
class TAttributeColorWorkingSet {
public:
  struct TItem {
    int32_t AttributeID = 0;
    std::string Name;
    std::unique_ptr<TAttrColorSetting> Setting;
  };

  explicit TAttributeColorWorkingSet(const TDGEntityControl& shape);

  // The shape's brush colour when the set was made: what an attribute
  // without a setting shows.
  TColor BackgroundColor = clWhite;
  std::vector<TItem> Items;

  int Count() const { return static_cast<int>(Items.size()); }
  // The item's own colour, else the background.
  TColor ShownColor(int row) const;
  bool HasColor(int row) const;
  // Rows outside the list are ignored.
  void SetColor(const std::vector<int>& rows, TColor color);
  void ClearColor(const std::vector<int>& rows);
  // Records the shape's colours into the open undo action, replaces them by
  // the items' settings and rebuilds the shape's lines. The items let go of
  // their settings.
  void Apply(TDGEntityControl& shape, TVELUndoList* undo);
};

// Opens an undo action, runs edit and closes the action as "change attribute
// colors", kept when edit returned true; when edit raises the action is
// dropped and the error goes on.
bool InAttributeColorsAction(TVELUndoList* undo, const std::function<bool()>& edit);

// ------------------------------------------------------------ the commands

// What the windows run: the steps above on the open project's undo list, so
// no window records undo itself.
int CopyAttributesCommand(TVELEntity& source, const TStringList& names, const std::vector<TVELEntity*>& targets,
                          TVELDataDictionary& model);
bool SortAttributesCommand(TVELDataDictionary& model, std::string_view option);
void ApplyAttributeColorsCommand(TAttributeColorWorkingSet& working, TDGEntityControl& shape);
bool AttributeColorsCommand(const std::function<bool()>& edit);
