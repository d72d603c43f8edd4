#pragma once
// The pending key pairs of the relationship editor, without widgets: two
// parallel lists of a parent and a child attribute each, linked and unlinked
// by the selection's link state, put in key order on request, and written
// into the relationship only by Apply. A parent attribute stands in at most
// one pair, and so does a child attribute. The attributes are not owned.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zGraphicUtils.h"
#include "utils/zStringUtils.h"

class TVELAttribute;
class TVELEntity;
class TVELRelationship;

// The link state of a selected parent and child attribute.
enum TLinkState : uint8_t {
  lsNone = 0,    // a list has no selection, or one of the two is paired elsewhere
  lsLinked = 1,  // the two form a pair
  lsFree = 2,    // neither is in any pair
};

// The link button as the state shows it.
struct TLinkButtonLook {
  const char* Caption;
  TColor FontColor;
  bool Enabled;
};
TLinkButtonLook LinkButtonLook(TLinkState state);

// The entity's attribute the list text names (first match without regard to
// case); none for no entity or no match.
TVELAttribute* FindAttributeByText(const TVELEntity* entity, std::string_view text);

class TLinkedAttributePairs {
public:
  std::vector<TVELAttribute*> ParentAttributes;
  std::vector<TVELAttribute*> ChildAttributes;

  int Count() const { return static_cast<int>(ParentAttributes.size()); }
  // The relationship's pairs in their order; pairs whose attributes are gone are left out.
  void Load(const TVELRelationship& relationship);
  int IndexOfParent(const TVELAttribute* attribute) const;
  int IndexOfChild(const TVELAttribute* attribute) const;
  TLinkState LinkState(const TVELAttribute* parent, const TVELAttribute* child) const;
  // Connect in the free state, Disconnect (the parent's pair) in the linked
  // state, nothing otherwise; true when the pairs changed.
  bool LinkOrUnlink(TVELAttribute* parent, TVELAttribute* child);
  // The pairs in the order of their parent attributes in the entity.
  void AutoArrange(const TVELEntity& parentEntity);
  // "<parent> <-> <child>" per pair, in pair order.
  TStringList ArrangeTexts() const;
  // The pairs taken in the given order of their present indexes; indexes out
  // of range or given twice are left out.
  void Reorder(const std::vector<int>& order);
  // The relationship's pairs replaced by these, in this order.
  void Apply(TVELRelationship& relationship) const;
};

// Where a pair's line meets a list: the middle of the item's row, held
// within the list's height when the item is scrolled out of view.
int LinkEndY(int position, int topIndex, int itemHeight, int listHeight);

// One stroke of the link area.
struct TLinkStroke {
  TPoint From;
  TPoint To;
};
// The strokes of one pair's line in the 100 px link area: the two end
// segments, the slanted middle and the two arrowheads.
std::vector<TLinkStroke> LinkStrokes(int y1, int y2);
