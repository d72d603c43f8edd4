#pragma once
// The package browser: the attribute packages of the active project's target,
// each with its items, in the order of their lists. Packages are dragged
// from here onto entities; their items never are.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/zObjectsTree.h"

class TVELPackages;
class TVELPackage;

// Pictures of the package image list.
inline constexpr int kImagePackage = 0;
inline constexpr int kImagePackageItem = 2;

inline constexpr const char* kPackagePopupItems[] = {
    "Package properties...", "New package...", "Delete package",
    "Package item properties...", "New package item...", "Delete package item"};
// The items the package popup shows for the focused node (none: nothing focused).
std::vector<std::string> PackagePopupItems(const TVELTreeNode* node);

class TVELPackageBrowserTree : public TVELObjectsTree {
public:
  explicit TVELPackageBrowserTree(QWidget* parent = nullptr);

  // Not owned; none until bound.
  TVELPackages* Packages = nullptr;

  // Without bound packages nothing happens.
  void Rebuild() override;
  int DoGetImageIndex(const TVELTreeNode* node) const override;
  // The package a drag of the node carries; none for an item or nothing.
  TVELPackage* DraggablePackage(const TVELTreeNode* node) const;

  std::function<void(TVELTreeNode* node, const QPoint& globalPos)> OnRightPress;
  std::function<void()> OnNodeDblClick;

protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TFormNewPackageBrowser : public QWidget {
public:
  explicit TFormNewPackageBrowser(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {261, 564}; }

  QWidget* pPackages = nullptr;
  TVELPackageBrowserTree* Tree = nullptr;
};
