#pragma once
// The object browser: the model of the active project as a tree under eight
// root captions, or, while a search text is set, as a flat list of the
// objects whose names match. The tree holds no model data of its own: every
// rebuild starts from the bound model and diagrams.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls/zObjectsTree.h"

class QLineEdit;
class QTabBar;
class QToolButton;
class TVELDataDictionary;
class TVELDiagram;
class TVELDiagrams;
class TVELEntity;
class TVELNamedObject;

// The search text as the tree's mask: "<Search...>" and blanks are no text;
// otherwise "*" in front and behind unless the text starts or ends with one.
std::string SearchTextToMask(std::string_view text);

// Picture indexes of the main window's tree image list.
enum : int {
  kImageRelationship = 0,
  kImageAttributeFK = 2,
  kImageAttributePK = 3,
  kImageAttribute = 4,
  kImageAttributePKFK = 6,
  kImageDomain = 8,
  kImageDiagram = 9,
  kImageIndex = 10,
  kImageProcedure = 11,
  kImageTrigger = 12,
  kImageEntity = 13,
  kImageSequence = 14,
  kImageCaption = 15,
  kImageView = 16,
  kImageRule = 17,
};
// The picture of a model object's node; -1 for kinds without one.
int ObjectImageIndex(const TVELNamedObject* object);
// The tree pictures (18 of them), drawn once.
std::vector<QIcon> ObjectBrowserImages();

// The ID whose shape stands for the object on a diagram: an attribute's,
// index's or trigger's entity; -1 for diagrams, procedures, views, sequences
// and domains, which a click does not look for.
int32_t ShapeIDOf(const TVELNamedObject* object);

class TVELObjectBrowserTree;

// The tree popup's items in menu order; "-1" and "-2" are its two separators.
inline constexpr const char* kTreePopupItems[] = {
    "New attribute...", "New index...", "New trigger...",         "New...",          "Properties...",
    "Delete",           "-1",           "Related objects",        "In diagrams",     "Add/remove objects...",
    "-2",               "New diagram folder...", "Rename diagram folder...", "Delete diagram folder"};
// The items the popup shows for the node (none: nothing focused).
std::vector<std::string> TreePopupItems(const TVELObjectBrowserTree& tree, const TVELTreeNode* node);

class TVELObjectBrowserTree : public TVELObjectsTree {
public:
  enum TRoot { rDiagrams, rEntities, rRelationships, rDomains, rSequences, rProcedures, rViews, rRules, rCount };

  explicit TVELObjectBrowserTree(QWidget* parent = nullptr);

  // Not owned; none until bound.
  TVELDataDictionary* DataDictionary = nullptr;
  TVELDiagrams* Diagrams = nullptr;
  // Every model object that received a node, except attributes, indexes,
  // triggers and diagrams.
  std::vector<TVELNamedObject*> ListedObjects;

  bool ActiveDiagramOnly() const { return activeDiagramOnly_; }
  void SetActiveDiagramOnly(bool value);
  const std::string& SearchMask() const { return searchMask_; }
  // The mask for the next rebuild (no rebuild here).
  void SetSearchMask(std::string mask) { searchMask_ = std::move(mask); }

  // Clears and fills the tree. An invalid mask raises after the nodes added
  // before it.
  void Rebuild() override;
  // Forgets the roots, then empties the tree.
  void ClearTree();
  // The object's node (and its children) for the current mode; none when it gets none.
  TVELTreeNode* AddObjectNode(TVELNamedObject* object);
  // A diagram's node under "Diagrams" (none without that root), in list order.
  TVELTreeNode* AddDiagramNode(TVELDiagram* diagram);
  // The object's nodes go, and with it its place among the listed objects.
  void RemoveObjectNode(const TVELNamedObject* object);
  void RemoveDiagramNode(const TVELDiagram* diagram);
  // The node's text is shown again (a rename).
  void RefreshObjectNode(const TVELNamedObject* object);

  TVELTreeNode* Root(TRoot root) const { return roots_[root]; }
  TVELDiagram* NodeDiagram(const TVELTreeNode* node) const { return node != nullptr ? node->Record.Diagram : nullptr; }
  TVELTreeNode* FindDiagramNode(const TVELDiagram* diagram) const;
  // The object type a "New..." on the node would create (13 for a diagram);
  // 1 for a caption under an entity; 0 otherwise.
  int GetNodeKind(const TVELTreeNode* node) const;
  // True when the node lies below the "Diagrams" root.
  bool IsUnderDiagrams(const TVELTreeNode* node) const;
  // The text matched against the mask.
  std::string GetNodeText(const TVELNamedObject* object) const;

  std::string GetObjectText(TVELObject* object) const override;
  int CompareObjects(TVELObject* first, TVELObject* second, uint8_t kind) const override;
  int DoCompare(const TVELTreeNode* first, const TVELTreeNode* second) const override;
  std::string DoGetText(const TVELTreeNode* node) const override;
  int DoGetImageIndex(const TVELTreeNode* node) const override;

  // With a model bound: an entity, a view right under "Views", a diagram or
  // folder below "Diagrams".
  bool CanDrag(const TVELTreeNode* node) const;
  // What a drag of the node carries: kind ("entity", "view", "diagram",
  // "folder") and identifier (an ID, or a folder's name).
  std::pair<std::string, std::string> DragIdentity(const TVELTreeNode* node) const;
  TVELTreeNode* NodeOfDrag(const std::string& kind, const std::string& identifier) const;
  // A diagram or folder dropped on another node below "Diagrams": moved
  // there, unless either is the main diagram.
  void DropOnNode(TVELTreeNode* dragged, TVELTreeNode* target);

  std::function<void(TVELTreeNode* node, const QPoint& globalPos)> OnRightPress;
  std::function<void()> OnNodeClick;
  std::function<void()> OnNodeDblClick;
  // (node, popup item caption): a key asks for the item of the node's popup.
  std::function<void(TVELTreeNode* node, const std::string& item)> OnPopupKey;

protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Enter opens the focused object's editor; Delete and F2 run the popup's
  // delete and rename items where the node offers them.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Fill();
  TVELDiagram* ActiveDiagram() const;
  bool OnActiveDiagram(int32_t id) const;
  bool Matches(const TVELNamedObject* object, const std::string& text) const;
  // Under a search mask: the object when its own name matches; an entity's
  // attributes, indexes and triggers that match.
  TVELTreeNode* AddMatchingObject(TVELNamedObject* object);
  TVELTreeNode* AddMatchingParts(TVELEntity* entity);
  TVELTreeNode* AddRoot(TRoot root, const std::string& caption, uint8_t kind);
  TVELTreeNode* AddLeaf(TVELTreeNode* parent, TVELNamedObject* object);
  void List(TVELNamedObject* object);
  void SortAll(TVELTreeNode* parent);

  bool activeDiagramOnly_ = false;
  std::string searchMask_;
  TVELTreeNode* roots_[rCount] = {};
  TVELTreeNode* dragged_ = nullptr;
};

// The dockable window around the tree: search edit, clear button, the tree
// and the two tabs.
class TFormNewObjectBrowser : public QWidget {
public:
  explicit TFormNewObjectBrowser(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {302, 606}; }

  QWidget* pObjects = nullptr;
  QLineEdit* eObjectBrowserFilter = nullptr;
  QToolButton* sbObjectBrowserSearchDelete = nullptr;
  TVELObjectBrowserTree* Tree = nullptr;
  QTabBar* TabSetObjectBrowser = nullptr;

  // The edit's text as a mask, then a rebuild.
  void SearchChanged();
  // An empty edit and no mask, without a rebuild: the tree is bound anew next.
  void ClearSearch();

private:
  bool changing_ = false;
};
