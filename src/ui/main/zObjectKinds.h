#pragma once
// What the windows do with each kind of model object, in one table keyed by
// the object type: the editor that opens on it, its picture and popup in the
// object browser and the items of its shape's popup.
#include <vector>

#include "elements/zObjectTypes.h"

class TVELDatabaseObject;
class TVELNamedObject;

// Opens the kind's editor on the object; true when it changed something.
using TObjectEditor = bool (*)(TVELDatabaseObject& object, int startPage, int flags);

// The shape popup's items for a kind, besides what its shape's state adds
// (triggers, recalculate size, a line's routing) and the Format submenu's
// "Level" of every box.
struct TShapePopupItems {
  std::vector<const char*> Items;
  std::vector<const char*> FormatItems;
};

struct TObjectKindUi {
  // None: no editor of its own.
  TObjectEditor Edit = nullptr;
  // The browser's picture (kImage...), -1 none; an attribute's picture also
  // shows its key marks.
  int Image = -1;
  // The popup of the kind's shape; a kind without a shape has the plain one.
  const TShapePopupItems* Popup = nullptr;
  // The object browser's popup on an object of the kind ("New trigger..."
  // only where the target has triggers).
  const std::vector<const char*>* BrowserPopup = nullptr;
};

// The model object's type; None for an object that is no database object.
TVELObjectType ObjectTypeOf(const TVELNamedObject* object);
// The row of the kind; types outside the enumeration get None's.
const TObjectKindUi& ObjectKindUi(TVELObjectType type);
