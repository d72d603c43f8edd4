/*
 * Keeps the pending links between parent and child attributes as two parallel vectors, where equal
 * indexes form one pair. Load copies the pairs out of a relationship, the linking and ordering
 * methods change only the vectors, and Apply writes them back. Every change has to touch both
 * vectors alike, since LinkState recognises a pair by equal indexes. The free functions at the end
 * work out the geometry of a pair's line.
 */
#include "ui/editors/zLinkedAttributePairs.h"

#include <algorithm>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

TLinkButtonLook LinkButtonLook(TLinkState state) {
  switch (state) {
    case lsLinked: return {"Disconnect", clGreen, true};
    case lsFree: return {"Connect", clWhite, true};
    default: return {"Unlinked", clRed, false};
  }
}

TVELAttribute* FindAttributeByText(const TVELEntity* entity, std::string_view text) {
  if (entity == nullptr) return nullptr;
  return dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(text));
}

void TLinkedAttributePairs::Load(const TVELRelationship& relationship) {
  ParentAttributes.clear();
  ChildAttributes.clear();
  for (int i = 0; i < relationship.PairCount(); ++i) {
    const TVELPair* pair = relationship.GetPair(i);
    TVELAttribute* parent = relationship.GetParentAttribute(pair->KeyID);
    TVELAttribute* child = relationship.GetChildAttribute(pair->ForeignKeyID);
    // A pair with a missing end could never be drawn, unlinked or written
    // back; the next key repair drops it from the model as well.
    if (parent == nullptr || child == nullptr) continue;
    // The first pair to use an attribute wins; a later one sharing either end is skipped, so each
    // attribute keeps a single index.
    if (IndexOfParent(parent) >= 0 || IndexOfChild(child) >= 0) continue;
    ParentAttributes.push_back(parent);
    ChildAttributes.push_back(child);
  }
}

int TLinkedAttributePairs::IndexOfParent(const TVELAttribute* attribute) const {
  const auto it = std::find(ParentAttributes.begin(), ParentAttributes.end(), attribute);
  return it == ParentAttributes.end() ? -1 : static_cast<int>(it - ParentAttributes.begin());
}

int TLinkedAttributePairs::IndexOfChild(const TVELAttribute* attribute) const {
  const auto it = std::find(ChildAttributes.begin(), ChildAttributes.end(), attribute);
  return it == ChildAttributes.end() ? -1 : static_cast<int>(it - ChildAttributes.begin());
}

TLinkState TLinkedAttributePairs::LinkState(const TVELAttribute* parent, const TVELAttribute* child) const {
  if (parent == nullptr || child == nullptr) return lsNone;
  const int p = IndexOfParent(parent);
  const int c = IndexOfChild(child);
  if (p < 0 && c < 0) return lsFree;
  // Both may be paired and still not to each other: indexes 0 and 2 fall through to lsNone.
  if (p >= 0 && p == c) return lsLinked;
  return lsNone;
}

bool TLinkedAttributePairs::LinkOrUnlink(TVELAttribute* parent, TVELAttribute* child) {
  switch (LinkState(parent, child)) {
    case lsFree:
      ParentAttributes.push_back(parent);
      ChildAttributes.push_back(child);
      return true;
    case lsLinked: {
      // The index is taken before the first erase, because afterwards the parent could no longer
      // be found.
      const auto at = static_cast<std::ptrdiff_t>(IndexOfParent(parent));
      ParentAttributes.erase(ParentAttributes.begin() + at);
      ChildAttributes.erase(ChildAttributes.begin() + at);
      return true;
    }
    default: return false;
  }
}

// With pair parents C, A, X and entity attributes A, B, C, the loops build the order 1, 0, 2 and
// the pairs become A, C, X.
void TLinkedAttributePairs::AutoArrange(const TVELEntity& parentEntity) {
  std::vector<int> order;
  for (const TVELAttribute* attribute : parentEntity.Attributes) {
    const int at = IndexOfParent(attribute);
    if (at >= 0) order.push_back(at);
  }
  // Pairs whose parent attribute is not in the entity keep their order after the others.
  for (int i = 0; i < Count(); ++i)
    if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  Reorder(order);
}

TStringList TLinkedAttributePairs::ArrangeTexts() const {
  TStringList texts;
  for (int i = 0; i < Count(); ++i)
    texts.push_back(ParentAttributes[static_cast<std::size_t>(i)]->GetName() + " <-> " +
                    ChildAttributes[static_cast<std::size_t>(i)]->GetName());
  return texts;
}

// A pair whose index is missing from the order is dropped, so a caller who wants to keep all pairs
// must name every index, as AutoArrange does.
void TLinkedAttributePairs::Reorder(const std::vector<int>& order) {
  std::vector<TVELAttribute*> parents, children;
  std::vector<bool> taken(ParentAttributes.size(), false);
  for (const int i : order) {
    if (i < 0 || i >= Count() || taken[static_cast<std::size_t>(i)]) continue;
    taken[static_cast<std::size_t>(i)] = true;
    parents.push_back(ParentAttributes[static_cast<std::size_t>(i)]);
    children.push_back(ChildAttributes[static_cast<std::size_t>(i)]);
  }
  ParentAttributes = std::move(parents);
  ChildAttributes = std::move(children);
}

void TLinkedAttributePairs::Apply(TVELRelationship& relationship) const {
  relationship.Pairs.FreeAll();
  for (int i = 0; i < Count(); ++i)
    relationship.AddPair(ParentAttributes[static_cast<std::size_t>(i)]->ID,
                         ChildAttributes[static_cast<std::size_t>(i)]->ID);
}

int LinkEndY(int position, int topIndex, int itemHeight, int listHeight) {
  // With rows 20 high and top row 2, row 5 gives 20 * 3 + 10 = 70, and row 0 gives -30, which is
  // held at 0.
  const int y = itemHeight * (position - topIndex) + itemHeight / 2;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  return std::clamp(y, 0, std::max(0, listHeight));
}

std::vector<TLinkStroke> LinkStrokes(int y1, int y2) {
  std::vector<TLinkStroke> strokes = {
      {{0, y1}, {13, y1}},
      {{100, y2}, {88, y2}},
      {{88, y2}, {12, y1}},
  };
  // Vertical strokes growing from 3 pixels at x = 1 to 9 at x = 4 fill an arrowhead with its tip
  // at the left edge; the next loop mirrors it from x = 99 down to 96.
  for (int x = 1; x <= 4; ++x) strokes.push_back({{x, y1 - x}, {x, y1 + x}});
  for (int x = 99; x >= 96; --x) strokes.push_back({{x, y2 - (100 - x)}, {x, y2 + (100 - x)}});
  return strokes;
}
