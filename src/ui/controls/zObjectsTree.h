#pragma once
// The tree of model objects under caption folders that the object and
// package browsers fill. A node holds either an object (not owned) or a
// caption with a kind that its filler chooses: only the children of a kind-2
// caption are sorted, by name without regard to case; other children keep
// the order in which they were added.
#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QIcon;
class TVELObject;
class TVELObjectsTree;
class TVELDiagram;

struct TVELTreeRecord {
  TVELObject* Object = nullptr;  // not owned
  std::string Caption;
  uint8_t Kind = 0;
  // A diagram is no model object: its node holds it here (not owned).
  TVELDiagram* Diagram = nullptr;
};

class TVELTreeNode {
public:
  TVELTreeRecord Record;
  TVELTreeNode* Parent = nullptr;  // none for a top-level node
  std::vector<std::unique_ptr<TVELTreeNode>> Children;
  bool IsCaptionNode() const { return !Record.Caption.empty(); }
  int ChildCount() const { return static_cast<int>(Children.size()); }
  // Where the node last stood among its siblings: the view asks for the
  // parent of every node it draws, and a search of a long sibling list
  // each time would make large trees slow.
  mutable std::size_t RowHint = 0;
};

// The item model over the nodes; the tree answers texts and comparisons.
class TVELObjectsTreeModel : public QAbstractItemModel {
public:
  explicit TVELObjectsTreeModel(TVELObjectsTree& tree);
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  TVELTreeNode* Node(const QModelIndex& index) const;
  QModelIndex IndexOf(const TVELTreeNode* node) const;
  const std::vector<std::unique_ptr<TVELTreeNode>>& TopNodes() const { return top_; }
  TVELTreeNode* Append(TVELTreeNode* parent, TVELTreeRecord record);
  // Stable sort of the parent's children by the tree's DoCompare.
  void SortChildren(TVELTreeNode* parent);
  // Frees the node with its children.
  void Remove(TVELTreeNode* node);
  void Clear();
  // Between the two, nodes come, go and move without a signal each: a
  // rebuild of a large model would spend its time telling the view about
  // every node. The view is reset once at the end. They nest.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updating_ > 0; }
  // Text of the node changed (its child count, above all).
  void NodeChanged(const TVELTreeNode* node);

private:
  std::vector<std::unique_ptr<TVELTreeNode>>& ChildList(TVELTreeNode* parent);
  TVELObjectsTree& tree_;
  std::vector<std::unique_ptr<TVELTreeNode>> top_;
  int updating_ = 0;
};

class TVELObjectsTree : public QTreeView {
public:
  explicit TVELObjectsTree(QWidget* parent = nullptr);

  bool ShowChildCount = true;
  bool AutoSort = true;

  // Appends a child (a top-level node without parent): the object's node, or
  // a caption node of the kind. With a parent and AutoSort the parent's
  // children are sorted again.
  virtual TVELTreeNode* AddNode(TVELTreeNode* parent, const std::string& caption, uint8_t kind, TVELObject* object);
  // Clears and fills the tree.
  virtual void Rebuild() = 0;
  // Under a kind-2 caption, named objects by name without regard to case;
  // 0 otherwise.
  virtual int CompareObjects(TVELObject* first, TVELObject* second, uint8_t kind) const;
  // The name of a named object; empty otherwise.
  virtual std::string GetObjectText(TVELObject* object) const;
  // 0 when either node is missing or the first is a caption node.
  virtual int DoCompare(const TVELTreeNode* first, const TVELTreeNode* second) const;
  // A caption (with its child count at the top level), an object's text, or
  // "[nil]".
  virtual std::string DoGetText(const TVELTreeNode* node) const;
  // The node's picture in Images; -1 for none.
  virtual int DoGetImageIndex(const TVELTreeNode*) const { return -1; }
  std::vector<QIcon> Images;

  void Clear();
  TVELObjectsTreeModel& Model() const { return *model_; }
  std::string GetNodeCaption(const TVELTreeNode* node) const;
  TVELTreeNode* FindChildByCaption(const TVELTreeNode* parent, const std::string& caption) const;
  TVELObject* GetNodeObject(const TVELTreeNode* node) const;
  TVELTreeNode* FindObjectNode(const TVELObject* object) const;
  int GetLevel(const TVELTreeNode* node) const;
  bool HasAncestor(const TVELTreeNode* node, const TVELTreeNode* ancestor) const;
  TVELTreeNode* FocusedNode() const;
  TVELObject* GetSelectedObject() const;
  void SetSelectedObject(TVELObject* object);

  // Typing ahead: forward over the visible nodes from the focused one, the
  // typed text compared with the start of each node's text without regard
  // to case.
  void keyboardSearch(const QString& search) override;

protected:
  // A right press focuses the node under the mouse and hands it on (a popup)
  // instead of starting a selection; true when the press was one.
  bool HandleRightPress(QMouseEvent* event,
                        const std::function<void(TVELTreeNode* node, const QPoint& globalPos)>& onRightPress);

private:
  TVELObjectsTreeModel* model_;
  QString typed_;
  QElapsedTimer typedTimer_;
};
