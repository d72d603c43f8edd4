#include "ui/editors/zDiagramFurniture.h"

#include <algorithm>

#include "model/zConnection.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "model/zGroupbox.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"
#include "utils/zError.h"

TVELConnection* SubCategoryParentConnection(const TVELDataDictionary& model, const TVELSubCategory& subCategory) {
  TVELObjectRefs connections;
  CollectConnectionsToChild(subCategory.ID, model, connections);
  if (connections.Count() != 1)
    throw EVELError("Sub-Category \"" + subCategory.GetName() +
                    "\" is corrupt. The Sub Category must have and can only have one parent entity.");
  return dynamic_cast<TVELConnection*>(connections.GetObject(0));
}

std::vector<TVELNamedObject*> SubCategoryChildren(const TVELDataDictionary& model, const TVELSubCategory& subCategory) {
  TVELObjectRefs connections;
  CollectConnectionsFromParent(subCategory.ID, model, connections);
  std::vector<TVELNamedObject*> children;
  for (TVELNamedObject* object : connections)
    if (auto* connection = dynamic_cast<TVELConnection*>(object))
      if (TVELNamedObject* child = connection->GetChildObject()) children.push_back(child);
  return children;
}

std::string ObjectButtonCaption(const TVELNamedObject& object, const TVELObjectRefs& duplicates) {
  const auto* database = dynamic_cast<const TVELDatabaseObject*>(&object);
  if (database == nullptr || duplicates.IndexOf(&object) < 0) return object.GetName();
  return object.GetName() + " (" + database->Schema + ")";
}

const TStringList& StampItems() {
  static const TStringList items = {"Project Name", "Created",     "Modified",    "Author",
                                    "Copyright",    "Target DBMS", "Diagram Name"};
  return items;
}

void SplitStampItems(const TVELStamp& stamp, TStringList& available, TStringList& visible) {
  visible = stamp.Properties;
  available.clear();
  for (const std::string& item : StampItems())
    if (std::find(visible.begin(), visible.end(), item) == visible.end()) available.push_back(item);
}

void ApplyStamp(TVELStamp& stamp, std::string_view name, const TStringList& visible) {
  if (IsBlankText(name)) throw EVELError("Stamp name may not be empty.");
  if (visible.empty()) throw EVELError("At least one item should be visible.");
  stamp.SetName(name);
  stamp.Properties = visible;
}

void ApplyTextArea(TVELTextArea& area, std::string_view name, std::string_view text) {
  if (IsBlankText(name)) throw EVELError("Text area name may not be empty.");
  area.SetName(name);
  area.Text = std::string(text);
}

std::string GroupBoxCaption(const TVELGroupbox& box) { return box.Caption.empty() ? box.GetName() : box.Caption; }

void ApplyGroupBox(TVELDataDictionary* model, TVELGroupbox& box, std::string_view caption) {
  if (IsBlankText(caption)) throw EVELError("Caption of groupbox may not be empty.");
  if (model != nullptr) {
    const std::string old = box.GetName();
    try {
      box.CheckName(old, "Groupbox name", false, false, nullptr, -1, model);
    } catch (const EVELError&) {
      box.SetName(model->GetUniqueName(old + "_", true, &box));
    }
  }
  box.Caption = std::string(caption);
}
