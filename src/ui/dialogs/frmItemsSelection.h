#pragma once
// The property selection of a report list: the properties of one object type
// that the target can have, chosen and ordered in a dual list box.
#include "elements/zObjectTypes.h"
#include "ui/controls/frmSTD.h"
#include "utils/zStringUtils.h"

class TVELDualListBox;
class TVELReportLists;

class TFormItemsSelection : public TFormSTDDialog {
public:
  // Both lists are the caller's; chosen is replaced on OK.
  TFormItemsSelection(QWidget* parent, TVELObjectType objectType, const TStringList& captions, TStringList& chosen);
  TVELDualListBox* DualListBox = nullptr;
  TVELObjectType ObjectType;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  const TStringList& captions_;
  TStringList& chosen_;
};

// The window caption and the two list captions for an object type.
struct TItemsSelectionCaptions {
  const char* Window;
  const char* Available;
  const char* Chosen;
};
TItemsSelectionCaptions ItemsSelectionCaptions(TVELObjectType type);

class TVELStringMappingList;
// The captions of the keys (matched exactly) in their order; a key without
// a caption is left out.
TStringList CaptionsOfKeys(const TVELStringMappingList& catalogue, const TStringList& keys);
// Fills the dual list box: the chosen captions on the right in their order,
// every other caption of the catalogue on the left.
void FillPropertyLists(TVELDualListBox& lists, const TStringList& catalogueCaptions, const TStringList& chosen);

// Edits the selection (property keys) in place; true on OK. Keys the target's
// catalogue has no caption for (matched exactly) are left out on OK and kept
// on Cancel.
bool ShowPropertySelection(TVELObjectType type, TStringList& selection, const TVELReportLists& lists,
                           std::string_view targetId);
