/*
 * Shows nodes that carry either a caption with a kind or a reference to an object, and lets them
 * be sorted, looked up and found by typing. The model owns the nodes through nested child lists,
 * and each valid index carries the raw pointer of its node, which is how view positions and nodes
 * are turned into each other. For text, icon and sibling order the model calls back into the
 * tree's DoGetText, DoGetImageIndex and DoCompare. Structural changes go through the model, which
 * reports them one by one or, between BeginUpdate and EndUpdate, makes them quietly and lets a
 * single reset cover them.
 */
#include "ui/controls/zObjectsTree.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>

#include <algorithm>

#include "model/zNamedObject.h"
#include "utils/zCaseFold.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zQtText.h"

// ---------------------------------------------------------------- model

TVELObjectsTreeModel::TVELObjectsTreeModel(TVELObjectsTree& tree) : QAbstractItemModel(&tree), tree_(tree) {}

TVELTreeNode* TVELObjectsTreeModel::Node(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TVELTreeNode*>(index.internalPointer()) : nullptr;
}

// A null parent stands for the invisible root, whose children are the top-level nodes.
std::vector<std::unique_ptr<TVELTreeNode>>& TVELObjectsTreeModel::ChildList(TVELTreeNode* parent) {
  return parent != nullptr ? parent->Children : top_;
}

// RowHint remembers the node's last known row, which spares a search on most calls. It is trusted
// only if that row still holds this node; otherwise the siblings are searched and the hint is
// renewed. A node that is not among them gives the invalid index.
QModelIndex TVELObjectsTreeModel::IndexOf(const TVELTreeNode* node) const {
  if (node == nullptr) return {};
  const auto& siblings = node->Parent != nullptr ? node->Parent->Children : top_;
  if (node->RowHint >= siblings.size() || siblings[node->RowHint].get() != node) {
    const auto it = std::find_if(siblings.begin(), siblings.end(), [node](const auto& s) { return s.get() == node; });
    if (it == siblings.end()) return {};
    node->RowHint = static_cast<std::size_t>(it - siblings.begin());
  }
  return createIndex(static_cast<int>(node->RowHint), 0, const_cast<TVELTreeNode*>(node));
}

QModelIndex TVELObjectsTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const TVELTreeNode* parentNode = Node(parent);
  const auto& children = parentNode != nullptr ? parentNode->Children : top_;
  if (row >= static_cast<int>(children.size())) return {};
  return createIndex(row, 0, children[row].get());
}

// A top-level node has no Parent, and IndexOf turns that into the invalid index, by which Qt means
// the root.
QModelIndex TVELObjectsTreeModel::parent(const QModelIndex& child) const {
  const TVELTreeNode* node = Node(child);
  return node != nullptr ? IndexOf(node->Parent) : QModelIndex();
}

int TVELObjectsTreeModel::rowCount(const QModelIndex& parent) const {
  // By Qt's convention only column 0 has children.
  if (parent.column() > 0) return 0;
  const TVELTreeNode* node = Node(parent);
  return node != nullptr ? node->ChildCount() : static_cast<int>(top_.size());
}

int TVELObjectsTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TVELObjectsTreeModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::DecorationRole) {
    // An image number outside Images, such as -1, means no icon, and so does an exception, which
    // must not reach the view.
    try {
      const int image = tree_.DoGetImageIndex(Node(index));
      if (image >= 0 && image < static_cast<int>(tree_.Images.size())) return tree_.Images[static_cast<std::size_t>(image)];
    } catch (...) {
    }
    return {};
  }
  if (role != Qt::DisplayRole) return {};
  // A subclass's text must never throw into the view.
  try {
    return ToQString(tree_.DoGetText(Node(index)));
  } catch (...) {
    return QString();
  }
}

Qt::ItemFlags TVELObjectsTreeModel::flags(const QModelIndex& index) const {
  // The invalid index stands for the empty area of the tree; this flag lets a drop be accepted
  // there.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

TVELTreeNode* TVELObjectsTreeModel::Append(TVELTreeNode* parent, TVELTreeRecord record) {
  auto& children = ChildList(parent);
  const int row = static_cast<int>(children.size());
  auto node = std::make_unique<TVELTreeNode>();
  node->Record = std::move(record);
  node->Parent = parent;
  node->RowHint = static_cast<std::size_t>(row);
  // The open reset already covers the new row, and row notices must not be sent inside it.
  if (updating_ > 0) {
    children.push_back(std::move(node));
    return children.back().get();
  }
  beginInsertRows(IndexOf(parent), row, row);
  children.push_back(std::move(node));
  endInsertRows();
  // The parent's text may contain its child count, so it has to be drawn again.
  if (parent != nullptr) NodeChanged(parent);
  // The pointer outlives later insertions and sorts, because the lists hold the nodes by
  // unique_ptr and only move those. It ends when the node or one of its ancestors is removed.
  return children.back().get();
}

// Sorts row numbers rather than the nodes, so that the comparison finds every node in its place.
// Children named C, A, B give the order 1, 2, 0: new row 0 takes old row 1, and so on. The sort is
// stable, so children that compare equal keep their order.
void TVELObjectsTreeModel::SortChildren(TVELTreeNode* parent) {
  auto& children = ChildList(parent);
  std::vector<std::size_t> order(children.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return tree_.DoCompare(children[a].get(), children[b].get()) < 0;
  });
  // Row numbers still ascending mean that nothing moves, and the view is spared a layout change.
  if (std::is_sorted(order.begin(), order.end())) return;
  if (updating_ > 0) {
    std::vector<std::unique_ptr<TVELTreeNode>> sorted(children.size());
    for (std::size_t newRow = 0; newRow < order.size(); ++newRow) {
      sorted[newRow] = std::move(children[order[newRow]]);
      sorted[newRow]->RowHint = newRow;
    }
    children = std::move(sorted);
    return;
  }
  // The view must hear of the change before any node moves, since it notes the positions it wants
  // to keep at that signal.
  const QPersistentModelIndex parentIndex(IndexOf(parent));
  Q_EMIT layoutAboutToBeChanged({parentIndex}, QAbstractItemModel::VerticalSortHint);
  QModelIndexList from;
  QModelIndexList to;
  std::vector<std::unique_ptr<TVELTreeNode>> sorted(children.size());
  for (std::size_t newRow = 0; newRow < order.size(); ++newRow) {
    TVELTreeNode* node = children[order[newRow]].get();
    // The same node is paired under its old and its new row. The pointer was taken beforehand
    // because the list entry is empty after the move below.
    from.append(createIndex(static_cast<int>(order[newRow]), 0, node));
    to.append(createIndex(static_cast<int>(newRow), 0, node));
    node->RowHint = newRow;
    sorted[newRow] = std::move(children[order[newRow]]);
  }
  children = std::move(sorted);
  // Carries the selection and the expanded nodes over to the new rows; this must be done before
  // layoutChanged tells the view to go on.
  changePersistentIndexList(from, to);
  Q_EMIT layoutChanged({parentIndex}, QAbstractItemModel::VerticalSortHint);
}

// Destroys the node with everything below it, so pointers to any of them are dead afterwards. A
// null node or one not found in its parent's list changes nothing.
void TVELObjectsTreeModel::Remove(TVELTreeNode* node) {
  if (node == nullptr) return;
  TVELTreeNode* parent = node->Parent;
  auto& siblings = ChildList(parent);
  const auto it = std::find_if(siblings.begin(), siblings.end(), [node](const auto& s) { return s.get() == node; });
  if (it == siblings.end()) return;
  const int row = static_cast<int>(it - siblings.begin());
  if (updating_ == 0) beginRemoveRows(IndexOf(parent), row, row);
  siblings.erase(it);
  // The rows behind the gap have moved up by one; their hints are corrected before the view asks
  // for indexes again.
  for (std::size_t i = static_cast<std::size_t>(row); i < siblings.size(); ++i) siblings[i]->RowHint = i;
  if (updating_ == 0) {
    endRemoveRows();
    if (parent != nullptr) NodeChanged(parent);
  }
}

void TVELObjectsTreeModel::Clear() {
  if (updating_ > 0) {
    top_.clear();
    return;
  }
  beginResetModel();
  top_.clear();
  endResetModel();
}

// Calls may be nested, and only the outermost pair opens and closes the reset. The view loses its
// selection and expanded nodes with it.
void TVELObjectsTreeModel::BeginUpdate() {
  if (updating_++ == 0) beginResetModel();
}

void TVELObjectsTreeModel::EndUpdate() {
  // A call without a matching BeginUpdate is ignored.
  if (updating_ > 0 && --updating_ == 0) endResetModel();
}

void TVELObjectsTreeModel::NodeChanged(const TVELTreeNode* node) {
  const QModelIndex index = IndexOf(node);
  if (index.isValid()) Q_EMIT dataChanged(index, index, {Qt::DisplayRole});
}

// ---------------------------------------------------------------- tree

TVELObjectsTree::TVELObjectsTree(QWidget* parent) : QTreeView(parent), model_(new TVELObjectsTreeModel(*this)) {
  setModel(model_);
  setHeaderHidden(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDropIndicatorShown(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

// With an object given, the caption and kind arguments are not used. AutoSort orders only the
// children of a parent; top-level nodes stay in the order they were added.
TVELTreeNode* TVELObjectsTree::AddNode(TVELTreeNode* parent, const std::string& caption, uint8_t kind,
                                       TVELObject* object) {
  TVELTreeRecord record;
  if (object != nullptr) {
    record.Object = object;
  } else {
    record.Caption = caption;
    record.Kind = kind;
  }
  TVELTreeNode* node = model_->Append(parent, std::move(record));
  if (parent != nullptr && AutoSort) model_->SortChildren(parent);
  return node;
}

// The kind is that of the parent node. Under any kind but 2 all children compare equal, and the
// stable sort then leaves them as they were added.
int TVELObjectsTree::CompareObjects(TVELObject* first, TVELObject* second, uint8_t kind) const {
  if (kind != 2 || first == nullptr || second == nullptr) return 0;
  if (first->AsNamedObject() == nullptr || second->AsNamedObject() == nullptr) return 0;
  return CompareText(GetObjectText(first), GetObjectText(second));
}

std::string TVELObjectsTree::GetObjectText(TVELObject* object) const {
  const TVELNamedObject* named = object != nullptr ? object->AsNamedObject() : nullptr;
  return named != nullptr ? named->GetName() : std::string();
}

int TVELObjectsTree::DoCompare(const TVELTreeNode* first, const TVELTreeNode* second) const {
  if (first == nullptr || second == nullptr || first->IsCaptionNode()) return 0;
  // A top-level node has no parent to take a kind from; 0 makes CompareObjects treat it as
  // unordered.
  const uint8_t kind = first->Parent != nullptr ? first->Parent->Record.Kind : 0;
  return CompareObjects(first->Record.Object, second->Record.Object, kind);
}

std::string TVELObjectsTree::DoGetText(const TVELTreeNode* node) const {
  if (node == nullptr) return {};
  if (node->IsCaptionNode()) {
    // Only top-level captions get the count: "Items" with three children reads "Items (3)", and
    // the record keeps the bare caption.
    if (ShowChildCount && node->Parent == nullptr)
      return node->Record.Caption + " (" + std::to_string(node->ChildCount()) + ")";
    return node->Record.Caption;
  }
  if (node->Record.Object != nullptr) return GetObjectText(node->Record.Object);
  return "[nil]";
}

void TVELObjectsTree::Clear() { model_->Clear(); }

std::string TVELObjectsTree::GetNodeCaption(const TVELTreeNode* node) const {
  return node != nullptr ? node->Record.Caption : std::string();
}

// Looks at direct children only, with exact case, and compares the stored caption, so a displayed
// count plays no part. A null parent finds nothing; it does not stand for the top level here.
TVELTreeNode* TVELObjectsTree::FindChildByCaption(const TVELTreeNode* parent, const std::string& caption) const {
  if (parent == nullptr) return nullptr;
  for (const auto& child : parent->Children)
    if (child->Record.Caption == caption) return child.get();
  return nullptr;
}

TVELObject* TVELObjectsTree::GetNodeObject(const TVELTreeNode* node) const {
  return node != nullptr && !node->IsCaptionNode() ? node->Record.Object : nullptr;
}

namespace {

// Goes depth first and returns the first match in display order. The object is compared by address
// and not read.
TVELTreeNode* FindNodeOfObject(const std::vector<std::unique_ptr<TVELTreeNode>>& nodes, const TVELObject* object) {
  for (const auto& node : nodes) {
    if (!node->IsCaptionNode() && node->Record.Object == object) return node.get();
    if (TVELTreeNode* found = FindNodeOfObject(node->Children, object)) return found;
  }
  return nullptr;
}

}  // namespace

TVELTreeNode* TVELObjectsTree::FindObjectNode(const TVELObject* object) const {
  // Null must be turned away here, or it would match a node shown as "[nil]".
  return object != nullptr ? FindNodeOfObject(model_->TopNodes(), object) : nullptr;
}

int TVELObjectsTree::GetLevel(const TVELTreeNode* node) const {
  if (node == nullptr) return -1;
  int level = 0;
  for (const TVELTreeNode* p = node->Parent; p != nullptr; p = p->Parent) ++level;
  return level;
}

// A node does not count as its own ancestor.
bool TVELObjectsTree::HasAncestor(const TVELTreeNode* node, const TVELTreeNode* ancestor) const {
  if (node == nullptr || ancestor == nullptr) return false;
  for (const TVELTreeNode* p = node->Parent; p != nullptr; p = p->Parent)
    if (p == ancestor) return true;
  return false;
}

// Follows the current index, not the selection, and is null when there is no current node.
TVELTreeNode* TVELObjectsTree::FocusedNode() const { return model_->Node(currentIndex()); }

TVELObject* TVELObjectsTree::GetSelectedObject() const { return GetNodeObject(FocusedNode()); }

void TVELObjectsTree::SetSelectedObject(TVELObject* object) {
  const TVELTreeNode* node = FindObjectNode(object);
  // An object that is not in the tree leaves the selection as it is.
  if (node == nullptr) return;
  const QModelIndex index = model_->IndexOf(node);
  setCurrentIndex(index);
  selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  // QTreeView also expands collapsed parents here, so the node does become visible.
  scrollTo(index);
}

void TVELObjectsTree::keyboardSearch(const QString& search) {
  if (search.isEmpty()) return;
  // Keys that follow each other within the system's interval add up to one search text; after a
  // longer pause the text starts anew.
  const bool continuing = typedTimer_.isValid() && typedTimer_.elapsed() < QApplication::keyboardInputInterval();
  typed_ = continuing ? typed_ + search : search;
  typedTimer_.start();
  const std::string typed = FromQString(typed_);

  // The visible nodes in display order: collapsed children are skipped.
  std::vector<QModelIndex> visible;
  for (QModelIndex index = model_->index(0, 0); index.isValid(); index = indexBelow(index)) visible.push_back(index);
  if (visible.empty()) return;
  int start = 0;
  const QModelIndex current = currentIndex();
  for (std::size_t i = 0; i < visible.size(); ++i)
    if (visible[i] == current) start = static_cast<int>(i) + (continuing ? 0 : 1);
  const int count = static_cast<int>(visible.size());
  for (int step = 0; step < count; ++step) {
    const QModelIndex index = visible[(start + step) % count];
    const TVELTreeNode* node = model_->Node(index);
    // Uses the bare caption, so a displayed child count is not searched.
    const std::string text = node->IsCaptionNode() ? node->Record.Caption : GetObjectText(node->Record.Object);
    // The text is cut to the typed length for a prefix match; substr accepts a text that is
    // shorter.
    if (SameText(std::string_view(text).substr(0, typed.size()), typed)) {
      setCurrentIndex(index);
      selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
      scrollTo(index);
      return;
    }
  }
}

bool TVELObjectsTree::HandleRightPress(
    QMouseEvent* event, const std::function<void(TVELTreeNode* node, const QPoint& globalPos)>& onRightPress) {
  if (event->button() != Qt::RightButton) return false;
  const QModelIndex index = indexAt(event->position().toPoint());
  // The node under the pointer becomes current first, so the callback gets that node. A press on
  // the empty area leaves the current node alone, and the callback gets that one, or null if there
  // is none.
  if (index.isValid()) setCurrentIndex(index);
  Guarded([&] {
    if (onRightPress) onRightPress(FocusedNode(), event->globalPosition().toPoint());
  });
  // Tells the caller that the press was a right click, whether or not it hit a node or a callback
  // was set.
  return true;
}
