#include "ui/main/zObjectBrowser.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

#include "diagram/zDiagrams.h"
#include "project/zSmallEditCommands.h"
#include "elements/zFilterUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/zObjectKinds.h"
#include "ui/main/zToolWindowDrag.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

constexpr const char* kSearchPlaceholder = "<Search...>";

bool IsEntityChild(TVELObjectType type) {
  return type == TVELObjectType::Attribute || type == TVELObjectType::Index || type == TVELObjectType::Trigger;
}

TVELEntity* EntityOf(const TVELNamedObject* object) {
  return object != nullptr ? dynamic_cast<TVELEntity*>(object->Owner) : nullptr;
}

// True when the node's object is the object or belongs to it.
bool NodeBelongsTo(const TVELTreeNode& node, const TVELObject* object) {
  for (const TVELObject* o = node.Record.Object; o != nullptr;) {
    if (o == object) return true;
    const TVELNamedObject* named = o->AsNamedObject();
    o = named != nullptr ? named->Owner : nullptr;
  }
  return false;
}

void CollectNodes(const std::vector<std::unique_ptr<TVELTreeNode>>& nodes,
                  const std::function<bool(const TVELTreeNode&)>& wanted, std::vector<TVELTreeNode*>& found) {
  for (const auto& node : nodes) {
    if (wanted(*node)) {
      found.push_back(node.get());
      continue;  // its children go with it
    }
    CollectNodes(node->Children, wanted, found);
  }
}

const char* const kRootCaptions[] = {"Diagrams", "Entities", "Relationships", "Domains",
                                     "Sequences", "Procedures", "Views", "Rules"};
const int kRootTypes[] = {13, 1, 4, 5, 8, 14, 15, 19};

}  // namespace

std::string SearchTextToMask(std::string_view text) {
  std::string mask(TrimView(text));
  if (mask.empty() || mask == kSearchPlaceholder) return {};
  if (mask.front() != '*') mask.insert(mask.begin(), '*');
  if (mask.back() != '*') mask += '*';
  return mask;
}

int32_t ShapeIDOf(const TVELNamedObject* object) {
  switch (ObjectTypeOf(object)) {
    case TVELObjectType::Procedure:
    case TVELObjectType::View:
    case TVELObjectType::Sequence:
    case TVELObjectType::Domain:
    case TVELObjectType::None:
      return -1;
    case TVELObjectType::Attribute:
    case TVELObjectType::Index:
    case TVELObjectType::Trigger: {
      const TVELEntity* entity = EntityOf(object);
      return entity != nullptr ? int32_t{entity->ID} : -1;
    }
    default:
      return object->ID;
  }
}

std::vector<std::string> TreePopupItems(const TVELObjectBrowserTree& tree, const TVELTreeNode* node) {
  std::vector<std::string> items;
  if (node == nullptr) return items;
  const TVELTreeNode* diagrams = tree.Root(TVELObjectBrowserTree::rDiagrams);
  if (node->IsCaptionNode() && node->Parent == nullptr) {
    items.push_back("New...");
    if (node->Record.Caption.starts_with("Diagrams")) {
      items.push_back("-2");
      items.push_back("New diagram folder...");
    }
    return items;
  }
  if (node->IsCaptionNode() && diagrams != nullptr && node->Parent == diagrams) {
    return {"-2", "New diagram folder...", "Rename diagram folder...", "Delete diagram folder"};
  }
  if (node->IsCaptionNode()) {
    // A folder of an entity offers what it holds.
    const std::string& caption = node->Record.Caption;
    if (caption == "Attributes") return {"New attribute..."};
    if (caption == "Indexes") return {"New index..."};
    if (caption == "Triggers") return {"New trigger..."};
    return items;
  }
  if (const TVELDiagram* diagram = tree.NodeDiagram(node)) {
    items = {"New...", "Properties...", "Delete"};
    if (node->Parent == diagrams && !diagram->IsMainDiagram) items.push_back("Add/remove objects...");
    return items;
  }
  const TVELObject* object = tree.GetNodeObject(node);
  const TVELNamedObject* named = object != nullptr ? object->AsNamedObject() : nullptr;
  if (named == nullptr) return items;
  const TVELDatabaseSettings* target =
      tree.DataDictionary != nullptr ? tree.DataDictionary->DatabaseSettings.get() : nullptr;
  const bool triggers = target != nullptr && target->enabletriggers;
  for (const char* item : *ObjectKindUi(ObjectTypeOf(named)).BrowserPopup)
    if (triggers || std::string_view(item) != "New trigger...") items.push_back(item);
  return items;
}

int ObjectImageIndex(const TVELNamedObject* object) {
  const TVELObjectType type = ObjectTypeOf(object);
  if (type != TVELObjectType::Attribute) return ObjectKindUi(type).Image;
  const auto* attribute = static_cast<const TVELAttribute*>(object);
  const bool pk = attribute->IsPrimaryKey();
  const bool fk = attribute->IsForeignKey();
  return pk && fk ? kImageAttributePKFK : pk ? kImageAttributePK : fk ? kImageAttributeFK : kImageAttribute;
}

std::vector<QIcon> ObjectBrowserImages() {
  // Plain coloured marks: one colour per kind, a key mark for the key attributes.
  static const QColor colours[18] = {QColor(128, 64, 0),   QColor(),           QColor(0, 128, 0),
                                     QColor(200, 160, 0),  QColor(128, 128, 128), QColor(),
                                     QColor(200, 100, 0),  QColor(),           QColor(0, 128, 128),
                                     QColor(32, 66, 136),  QColor(128, 0, 128), QColor(160, 0, 0),
                                     QColor(96, 96, 0),    QColor(0, 64, 160), QColor(0, 160, 160),
                                     QColor(230, 190, 60), QColor(0, 120, 200), QColor(160, 80, 160)};
  std::vector<QIcon> images;
  for (const QColor& colour : colours) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    if (colour.isValid()) {
      QPainter painter(&pixmap);
      painter.setPen(colour.darker(150));
      painter.setBrush(colour);
      painter.drawRect(2, 3, 11, 9);
    }
    images.emplace_back(pixmap);
  }
  return images;
}

// ---------------------------------------------------------------- tree

TVELObjectBrowserTree::TVELObjectBrowserTree(QWidget* parent) : TVELObjectsTree(parent) {
  setObjectName("ObjectBrowserTree");
  Images = ObjectBrowserImages();
  setDragDropMode(QAbstractItemView::DragDrop);
  setAcceptDrops(true);
}

void TVELObjectBrowserTree::SetActiveDiagramOnly(bool value) {
  if (value == activeDiagramOnly_) return;
  activeDiagramOnly_ = value;
  Rebuild();
}

void TVELObjectBrowserTree::ClearTree() {
  std::fill(std::begin(roots_), std::end(roots_), nullptr);
  Clear();
}

TVELDiagram* TVELObjectBrowserTree::ActiveDiagram() const {
  return Diagrams != nullptr ? Diagrams->ActiveDiagram : nullptr;
}

bool TVELObjectBrowserTree::OnActiveDiagram(int32_t id) const {
  if (!activeDiagramOnly_) return true;
  TVELDiagram* active = ActiveDiagram();
  return active == nullptr || active->ContainsObjectID(id);
}

bool TVELObjectBrowserTree::Matches(const TVELNamedObject* object, const std::string& text) const {
  return MatchNameMasks(text, searchMask_, &object->Labels) > 0;
}

TVELTreeNode* TVELObjectBrowserTree::AddRoot(TRoot root, const std::string& caption, uint8_t kind) {
  roots_[root] = AddNode(nullptr, caption, kind, nullptr);
  return roots_[root];
}

TVELTreeNode* TVELObjectBrowserTree::AddLeaf(TVELTreeNode* parent, TVELNamedObject* object) {
  return AddNode(parent, {}, 0, object);
}

void TVELObjectBrowserTree::List(TVELNamedObject* object) {
  if (std::find(ListedObjects.begin(), ListedObjects.end(), object) == ListedObjects.end())
    ListedObjects.push_back(object);
}

void TVELObjectBrowserTree::Rebuild() {
  ListedObjects.clear();
  ClearTree();
  {
    const bool autoSort = AutoSort;
    AutoSort = false;
    Model().BeginUpdate();
    // An invalid mask raises half-way: the nodes added so far are shown.
    TScopeExit restore([&] {
      Model().EndUpdate();
      AutoSort = autoSort;
    });
    Fill();
    SortAll(nullptr);
  }
  if (!searchMask_.empty()) expandAll();
}

void TVELObjectBrowserTree::Fill() {

  const TVELDatabaseSettings* target = DataDictionary != nullptr ? DataDictionary->DatabaseSettings.get() : nullptr;
  if (searchMask_.empty()) {
    if (!activeDiagramOnly_) AddRoot(rDiagrams, kRootCaptions[rDiagrams], 1);
    AddRoot(rEntities, kRootCaptions[rEntities], 2);
    AddRoot(rRelationships, kRootCaptions[rRelationships], 2);
    AddRoot(rDomains, kRootCaptions[rDomains], 2);
    if (DataDictionary != nullptr && !activeDiagramOnly_ && target != nullptr) {
      if (target->enablesequences) AddRoot(rSequences, target->seqslabel, 2);
      if (target->enableprocedures) AddRoot(rProcedures, kRootCaptions[rProcedures], 2);
      if (target->enableviews) AddRoot(rViews, kRootCaptions[rViews], 2);
      if (target->enablerules) AddRoot(rRules, kRootCaptions[rRules], 2);
    }
    if (!activeDiagramOnly_ && Diagrams != nullptr) {
      for (int i = 0; i < Diagrams->Count(); ++i) {
        TVELDiagram* diagram = Diagrams->Get(i);
        if (Diagrams->FindFolderOf(diagram->DiagramID).empty()) AddDiagramNode(diagram);
      }
      for (int f = 0; f < Diagrams->Folders.Count(); ++f) {
        const std::string folder = Diagrams->Folders.GetName(f);
        TVELTreeNode* folderNode = AddNode(roots_[rDiagrams], folder, 0, nullptr);
        std::vector<std::string> ids;
        Diagrams->GetFolderDiagramIDs(folder, ids);
        for (const std::string& id : ids) {
          int32_t number = 0;
          if (!TryStrToInt(id, number)) continue;
          if (TVELDiagram* diagram = Diagrams->FindByID(number)) {
            TVELTreeNode* node = AddNode(folderNode, {}, 0, nullptr);
            node->Record.Diagram = diagram;
          }
        }
      }
    }
  }
  if (DataDictionary == nullptr) return;
  if (searchMask_.empty()) {
    for (int i = 0; i < DataDictionary->Count(); ++i) AddObjectNode(DataDictionary->GetObject(i));
    return;
  }
  // Objects found by their own name come first, then the entities' parts,
  // so a table does not drown among the columns that bear its name.
  for (int i = 0; i < DataDictionary->Count(); ++i) AddMatchingObject(DataDictionary->GetObject(i));
  for (int i = 0; i < DataDictionary->Count(); ++i)
    if (auto* entity = dynamic_cast<TVELEntity*>(DataDictionary->GetObject(i))) AddMatchingParts(entity);
}

TVELTreeNode* TVELObjectBrowserTree::AddMatchingObject(TVELNamedObject* object) {
  const TVELObjectType type = ObjectTypeOf(object);
  if (type == TVELObjectType::Entity || IsEntityChild(type)) {
    TVELEntity* entity = type == TVELObjectType::Entity ? static_cast<TVELEntity*>(object) : EntityOf(object);
    if (entity != nullptr && !OnActiveDiagram(entity->ID)) return nullptr;
    if (IsEntityChild(type)) return Matches(object, object->GetName()) ? AddLeaf(nullptr, object) : nullptr;
  }
  if (!Matches(object, GetNodeText(object))) return nullptr;
  List(object);
  return AddLeaf(nullptr, object);
}

TVELTreeNode* TVELObjectBrowserTree::AddMatchingParts(TVELEntity* entity) {
  if (!OnActiveDiagram(entity->ID)) return nullptr;
  TVELTreeNode* first = nullptr;
  auto addMatching = [&](const TVELNamedObjectsBase& list) {
    for (TVELNamedObject* child : list)
      if (Matches(child, child->GetName())) {
        TVELTreeNode* node = AddLeaf(nullptr, child);
        if (first == nullptr) first = node;
      }
  };
  addMatching(entity->Attributes);
  addMatching(entity->Indexes);
  addMatching(entity->Triggers);
  return first;
}

void TVELObjectBrowserTree::SortAll(TVELTreeNode* parent) {
  const auto& children = parent != nullptr ? parent->Children : Model().TopNodes();
  // Kind-1 folders are filled in the model's order already.
  if (parent != nullptr && parent->IsCaptionNode() && parent->Record.Kind == 2) Model().SortChildren(parent);
  for (const auto& child : children)
    if (!child->Children.empty()) SortAll(child.get());
}

TVELTreeNode* TVELObjectBrowserTree::AddDiagramNode(TVELDiagram* diagram) {
  if (diagram == nullptr || roots_[rDiagrams] == nullptr) return nullptr;
  const bool autoSort = AutoSort;
  AutoSort = false;
  TVELTreeNode* node = AddNode(roots_[rDiagrams], {}, 0, nullptr);
  AutoSort = autoSort;
  node->Record.Diagram = diagram;
  // Diagrams stand before the folders, in the project's order.
  if (!Model().Updating()) {
    Model().SortChildren(roots_[rDiagrams]);
    Model().NodeChanged(node);
  }
  return node;
}

TVELTreeNode* TVELObjectBrowserTree::AddObjectNode(TVELNamedObject* object) {
  if (object == nullptr) return nullptr;
  const TVELObjectType type = ObjectTypeOf(object);
  const TVELDatabaseSettings* target = DataDictionary != nullptr ? DataDictionary->DatabaseSettings.get() : nullptr;
  if (!searchMask_.empty()) {
    TVELTreeNode* own = AddMatchingObject(object);
    TVELTreeNode* parts = type == TVELObjectType::Entity ? AddMatchingParts(static_cast<TVELEntity*>(object)) : nullptr;
    return own != nullptr ? own : parts;
  }

  switch (type) {
    case TVELObjectType::Entity: {
      auto* entity = static_cast<TVELEntity*>(object);
      if (!OnActiveDiagram(entity->ID) || roots_[rEntities] == nullptr) return nullptr;
      TVELTreeNode* node = AddLeaf(roots_[rEntities], entity);
      List(entity);
      TVELTreeNode* attributes = AddNode(node, "Attributes", 1, nullptr);
      for (TVELNamedObject* attribute : entity->Attributes) AddLeaf(attributes, attribute);
      if (target != nullptr && target->enableindexes) {
        TVELTreeNode* indexes = AddNode(node, "Indexes", 2, nullptr);
        for (TVELNamedObject* index : entity->Indexes) AddLeaf(indexes, index);
      }
      if (target != nullptr && target->enabletriggers) {
        TVELTreeNode* triggers = AddNode(node, "Triggers", 2, nullptr);
        for (TVELNamedObject* trigger : entity->Triggers) AddLeaf(triggers, trigger);
      }
      return node;
    }
    case TVELObjectType::Attribute:
    case TVELObjectType::Index:
    case TVELObjectType::Trigger: {
      TVELEntity* entity = EntityOf(object);
      if (entity == nullptr || !OnActiveDiagram(entity->ID)) return nullptr;
      const char* caption = type == TVELObjectType::Attribute ? "Attributes"
                            : type == TVELObjectType::Index   ? "Indexes"
                                                              : "Triggers";
      TVELTreeNode* folder = FindChildByCaption(FindObjectNode(entity), caption);
      if (folder == nullptr) return nullptr;
      TVELTreeNode* node = AddLeaf(folder, object);
      if (!Model().Updating()) Model().SortChildren(folder);
      return node;
    }
    default:
      break;
  }

  TVELTreeNode* parent = nullptr;
  switch (type) {
    case TVELObjectType::Domain: parent = roots_[rDomains]; break;
    case TVELObjectType::Sequence:
      if (target != nullptr && target->enablesequences) parent = roots_[rSequences];
      break;
    case TVELObjectType::Procedure:
      if (target != nullptr && target->enableprocedures) parent = roots_[rProcedures];
      break;
    case TVELObjectType::View:
      if (target != nullptr && target->enableviews) parent = roots_[rViews];
      break;
    case TVELObjectType::Relationship:
      if (!activeDiagramOnly_ || (ActiveDiagram() != nullptr && ActiveDiagram()->ContainsObjectID(object->ID)))
        parent = roots_[rRelationships];
      break;
    case TVELObjectType::Rule: parent = roots_[rRules]; break;
    default: break;
  }
  if (parent == nullptr) return nullptr;
  TVELTreeNode* node = AddLeaf(parent, object);
  List(object);
  if (!Model().Updating()) Model().SortChildren(parent);
  return node;
}

void TVELObjectBrowserTree::RemoveObjectNode(const TVELNamedObject* object) {
  if (object == nullptr) return;
  std::vector<TVELTreeNode*> nodes;
  CollectNodes(Model().TopNodes(), [object](const TVELTreeNode& node) { return NodeBelongsTo(node, object); }, nodes);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) Model().Remove(*it);
  ListedObjects.erase(std::remove(ListedObjects.begin(), ListedObjects.end(), object), ListedObjects.end());
}

void TVELObjectBrowserTree::RemoveDiagramNode(const TVELDiagram* diagram) {
  while (TVELTreeNode* node = FindDiagramNode(diagram)) Model().Remove(node);
}

void TVELObjectBrowserTree::RefreshObjectNode(const TVELNamedObject* object) {
  std::vector<TVELTreeNode*> nodes;
  CollectNodes(Model().TopNodes(), [object](const TVELTreeNode& node) { return node.Record.Object == object; }, nodes);
  for (TVELTreeNode* node : nodes) Model().NodeChanged(node);
}

TVELTreeNode* TVELObjectBrowserTree::FindDiagramNode(const TVELDiagram* diagram) const {
  if (diagram == nullptr) return nullptr;
  std::vector<TVELTreeNode*> nodes;
  CollectNodes(Model().TopNodes(), [diagram](const TVELTreeNode& node) { return node.Record.Diagram == diagram; },
               nodes);
  return nodes.empty() ? nullptr : nodes.front();
}

int TVELObjectBrowserTree::GetNodeKind(const TVELTreeNode* node) const {
  if (node == nullptr) return 0;
  if (node->Record.Diagram != nullptr) return 13;
  if (node->Record.Object != nullptr) return static_cast<int>(ObjectTypeOf(node->Record.Object->AsNamedObject()));
  for (int root = 0; root < rCount; ++root)
    if (roots_[root] == node) return kRootTypes[root];
  if (node->Parent != nullptr && ObjectTypeOf(node->Parent->Record.Object ? node->Parent->Record.Object->AsNamedObject()
                                                                    : nullptr) == TVELObjectType::Entity)
    return 1;
  return 0;
}

bool TVELObjectBrowserTree::IsUnderDiagrams(const TVELTreeNode* node) const {
  return HasAncestor(node, roots_[rDiagrams]);
}

std::string TVELObjectBrowserTree::GetNodeText(const TVELNamedObject* object) const {
  if (object == nullptr) return {};
  if (IsEntityChild(ObjectTypeOf(object))) return object->GetName();
  if (const auto* database = dynamic_cast<const TVELDatabaseObject*>(object))
    if (ProgramOptions().DisplaySchemaNamesInObjectBrowser) return database->GetNonQuotedQualifiedName();
  return object->GetName();
}

std::string TVELObjectBrowserTree::GetObjectText(TVELObject* object) const {
  const TVELNamedObject* named = object != nullptr ? object->AsNamedObject() : nullptr;
  if (named == nullptr) return {};
  if (searchMask_.empty()) return GetNodeText(named);
  const TVELObjectType type = ObjectTypeOf(named);
  std::string text = IsEntityChild(type) ? named->GetDisplayName() : GetNodeText(named);
  return text + " (" + ObjectTypeDisplayName(type) + ")";
}

int TVELObjectBrowserTree::CompareObjects(TVELObject* first, TVELObject* second, uint8_t kind) const {
  if (kind == 1 && first != nullptr && second != nullptr) {
    const auto* a = dynamic_cast<const TVELAttribute*>(first);
    const auto* b = dynamic_cast<const TVELAttribute*>(second);
    if (a != nullptr && b != nullptr && a->GetEntity() != nullptr && a->GetEntity() == b->GetEntity())
      return a->GetEntity()->Attributes.IndexOf(a) - b->GetEntity()->Attributes.IndexOf(b);
    return 0;
  }
  return TVELObjectsTree::CompareObjects(first, second, kind);
}

int TVELObjectBrowserTree::DoCompare(const TVELTreeNode* first, const TVELTreeNode* second) const {
  if (first == nullptr || second == nullptr) return 0;
  const uint8_t kind = first->Parent != nullptr ? first->Parent->Record.Kind : 0;
  if (kind == 1) {
    // Objects first in the model's order, then the folders as they came.
    if (first->IsCaptionNode() || second->IsCaptionNode())
      return static_cast<int>(first->IsCaptionNode()) - static_cast<int>(second->IsCaptionNode());
    if (first->Record.Diagram != nullptr && second->Record.Diagram != nullptr && Diagrams != nullptr)
      return Diagrams->IndexOf(first->Record.Diagram) - Diagrams->IndexOf(second->Record.Diagram);
  }
  return TVELObjectsTree::DoCompare(first, second);
}

std::string TVELObjectBrowserTree::DoGetText(const TVELTreeNode* node) const {
  if (node != nullptr && node->Record.Diagram != nullptr) return node->Record.Diagram->Name;
  return TVELObjectsTree::DoGetText(node);
}

int TVELObjectBrowserTree::DoGetImageIndex(const TVELTreeNode* node) const {
  if (node == nullptr) return -1;
  if (node->IsCaptionNode()) return kImageCaption;
  if (node->Record.Diagram != nullptr) return kImageDiagram;
  return ObjectImageIndex(node->Record.Object != nullptr ? node->Record.Object->AsNamedObject() : nullptr);
}

// ---------------------------------------------------------------- events

bool TVELObjectBrowserTree::CanDrag(const TVELTreeNode* node) const {
  if (node == nullptr || DataDictionary == nullptr) return false;
  if (IsUnderDiagrams(node)) return node->Record.Diagram != nullptr || node->IsCaptionNode();
  const TVELNamedObject* object = node->Record.Object != nullptr ? node->Record.Object->AsNamedObject() : nullptr;
  const TVELObjectType type = ObjectTypeOf(object);
  if (type == TVELObjectType::Entity) return true;
  return type == TVELObjectType::View && roots_[rViews] != nullptr && node->Parent == roots_[rViews];
}

std::pair<std::string, std::string> TVELObjectBrowserTree::DragIdentity(const TVELTreeNode* node) const {
  if (node == nullptr) return {};
  if (node->Record.Diagram != nullptr) return {"diagram", std::to_string(node->Record.Diagram->DiagramID)};
  if (node->IsCaptionNode()) return {"folder", node->Record.Caption};
  const TVELNamedObject* object = node->Record.Object != nullptr ? node->Record.Object->AsNamedObject() : nullptr;
  if (object == nullptr) return {};
  return {ObjectTypeOf(object) == TVELObjectType::View ? "view" : "entity", std::to_string(object->ID)};
}

TVELTreeNode* TVELObjectBrowserTree::NodeOfDrag(const std::string& kind, const std::string& identifier) const {
  if (kind == "folder") return FindChildByCaption(roots_[rDiagrams], identifier);
  int32_t id = 0;
  if (!TryStrToInt(identifier, id)) return nullptr;
  if (kind == "diagram") return Diagrams != nullptr ? FindDiagramNode(Diagrams->FindByID(id)) : nullptr;
  if (DataDictionary == nullptr) return nullptr;
  return FindObjectNode(DataDictionary->FindByID(id));
}

void TVELObjectBrowserTree::DropOnNode(TVELTreeNode* dragged, TVELTreeNode* target) {
  if (Diagrams == nullptr || dragged == nullptr || target == nullptr || dragged == target) return;
  if (!IsUnderDiagrams(dragged)) return;
  TVELDiagram* draggedDiagram = dragged->Record.Diagram;
  TVELDiagram* targetDiagram = target->Record.Diagram;
  if ((draggedDiagram != nullptr && draggedDiagram->IsMainDiagram) ||
      (targetDiagram != nullptr && targetDiagram->IsMainDiagram)) {
    ShowInfo("The position of the main diagram cannot be changed.");
    return;
  }
  const std::string draggedFolder = dragged->IsCaptionNode() ? dragged->Record.Caption : std::string();
  const std::string targetFolder = target->IsCaptionNode() ? target->Record.Caption : std::string();
  MoveDiagramInBrowserCommand(AppContext().UndoList, *Diagrams, draggedDiagram, targetDiagram, draggedFolder,
                              targetFolder);
  Rebuild();
  if (roots_[rDiagrams] != nullptr) expand(Model().IndexOf(roots_[rDiagrams]));
}

void TVELObjectBrowserTree::startDrag(Qt::DropActions) {
  Guarded([this] {
    TVELTreeNode* node = FocusedNode();
    if (!CanDrag(node)) return;
    const auto [kind, identifier] = DragIdentity(node);
    auto* drag = new QDrag(this);
    drag->setMimeData(NewObjectDragData(kind, identifier));
    drag->exec(Qt::MoveAction | Qt::CopyAction);
  });
}

void TVELObjectBrowserTree::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(kObjectDragMimeType)) event->acceptProposedAction();
  else event->ignore();
}

void TVELObjectBrowserTree::dragMoveEvent(QDragMoveEvent* event) {
  const TVELTreeNode* target = Model().Node(indexAt(event->position().toPoint()));
  if (event->mimeData()->hasFormat(kObjectDragMimeType) && IsUnderDiagrams(target)) event->acceptProposedAction();
  else event->ignore();
}

void TVELObjectBrowserTree::dropEvent(QDropEvent* event) {
  Guarded([&] {
    std::string kind;
    std::string identifier;
    if (!ReadObjectDragData(event->mimeData(), kind, identifier)) return;
    TVELTreeNode* target = Model().Node(indexAt(event->position().toPoint()));
    DropOnNode(NodeOfDrag(kind, identifier), target);
    event->acceptProposedAction();
  });
}

void TVELObjectBrowserTree::mousePressEvent(QMouseEvent* event) {
  if (HandleRightPress(event, OnRightPress)) return;
  TVELObjectsTree::mousePressEvent(event);
}

void TVELObjectBrowserTree::mouseReleaseEvent(QMouseEvent* event) {
  TVELObjectsTree::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton)
    Guarded([this] {
      if (OnNodeClick) OnNodeClick();
    });
}

void TVELObjectBrowserTree::mouseDoubleClickEvent(QMouseEvent* event) {
  TVELObjectsTree::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton)
    Guarded([this] {
      if (OnNodeClick) OnNodeClick();
      if (OnNodeDblClick) OnNodeDblClick();
    });
}

void TVELObjectBrowserTree::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  TVELTreeNode* node = FocusedNode();
  if (plain && node != nullptr && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete ||
                                   key == Qt::Key_F2)) {
    Guarded([&] {
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (OnNodeClick) OnNodeClick();
        if (OnNodeDblClick) OnNodeDblClick();
        return;
      }
      const std::vector<std::string> offered = TreePopupItems(*this, node);
      const std::vector<std::string> wanted =
          key == Qt::Key_Delete ? std::vector<std::string>{"Delete", "Delete diagram folder"}
                                : std::vector<std::string>{"Rename diagram folder..."};
      for (const std::string& item : wanted)
        if (std::find(offered.begin(), offered.end(), item) != offered.end() && OnPopupKey) {
          OnPopupKey(node, item);
          return;
        }
    });
    event->accept();
    return;
  }
  TVELObjectsTree::keyPressEvent(event);
}

void TVELObjectBrowserTree::keyReleaseEvent(QKeyEvent* event) {
  TVELObjectsTree::keyReleaseEvent(event);
  if (event->key() != Qt::Key_Shift && (event->modifiers() & Qt::ShiftModifier) == 0 && !event->isAutoRepeat())
    Guarded([this] {
      if (OnNodeClick) OnNodeClick();
    });
}

// ---------------------------------------------------------------- window

TFormNewObjectBrowser::TFormNewObjectBrowser(QWidget* parent) : QWidget(parent) {
  setObjectName("FormNewObjectBrowser");
  setWindowTitle("Object browser");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pObjects = new QWidget(this);
  pObjects->setObjectName("pObjects");
  outer->addWidget(pObjects);
  auto* layout = new QVBoxLayout(pObjects);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(0);
  eObjectBrowserFilter = new QLineEdit(pObjects);
  eObjectBrowserFilter->setObjectName("eObjectBrowserFilter");
  eObjectBrowserFilter->setPlaceholderText(kSearchPlaceholder);
  eObjectBrowserFilter->setToolTip("Enter a search text to filter the tree with objects");
  eObjectBrowserFilter->setFixedHeight(21);
  sbObjectBrowserSearchDelete = new QToolButton(pObjects);
  sbObjectBrowserSearchDelete->setObjectName("sbObjectBrowserSearchDelete");
  sbObjectBrowserSearchDelete->setFixedSize(21, 21);
  sbObjectBrowserSearchDelete->setText("x");
  sbObjectBrowserSearchDelete->setAutoRaise(true);
  searchRow->addWidget(eObjectBrowserFilter, 1);
  searchRow->addWidget(sbObjectBrowserSearchDelete);
  layout->addLayout(searchRow);
  Tree = new TVELObjectBrowserTree(pObjects);
  layout->addWidget(Tree, 1);
  TabSetObjectBrowser = new QTabBar(pObjects);
  TabSetObjectBrowser->setObjectName("TabSetObjectBrowser");
  TabSetObjectBrowser->setShape(QTabBar::RoundedSouth);
  // A narrow panel scrolls the tabs rather than cutting their captions.
  TabSetObjectBrowser->setElideMode(Qt::ElideNone);
  TabSetObjectBrowser->setUsesScrollButtons(true);
  TabSetObjectBrowser->addTab("All objects");
  TabSetObjectBrowser->addTab("Active diagram objects");
  layout->addWidget(TabSetObjectBrowser);

  connect(eObjectBrowserFilter, &QLineEdit::textChanged, this, GuardedSlot([this] { SearchChanged(); }));
  connect(sbObjectBrowserSearchDelete, &QToolButton::clicked, this,
          GuardedSlot([this] { eObjectBrowserFilter->clear(); }));
  connect(TabSetObjectBrowser, &QTabBar::currentChanged, this,
          GuardedSlot([this](int index) { Tree->SetActiveDiagramOnly(index == 1); }));
}

void TFormNewObjectBrowser::SearchChanged() {
  if (changing_) return;
  const TScopedFlag changing(changing_);
  Tree->SetSearchMask(SearchTextToMask(FromQString(eObjectBrowserFilter->text())));
  Tree->Rebuild();
}

void TFormNewObjectBrowser::ClearSearch() {
  const QSignalBlocker block(eObjectBrowserFilter);
  eObjectBrowserFilter->clear();
  Tree->SetSearchMask({});
}
