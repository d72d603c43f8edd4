#include "ui/main/zPackageBrowser.h"

#include <QDrag>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "model/zPackages.h"
#include "ui/controls/zUIApplication.h"
#include "ui/controls/zWindowUtils.h"
#include "ui/main/zToolWindowDrag.h"
#include "utils/zScopeExit.h"

namespace {

std::vector<QIcon> PackageImages() {
  std::vector<QIcon> images;
  const QColor colours[] = {QColor(160, 110, 40), QColor(), QColor(90, 140, 200)};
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

}  // namespace

std::vector<std::string> PackagePopupItems(const TVELTreeNode* node) {
  const TVELObject* object = node != nullptr ? node->Record.Object : nullptr;
  if (dynamic_cast<const TVELPackage*>(object) != nullptr)
    return {"Package properties...", "New package...", "Delete package"};
  if (dynamic_cast<const TVELPackageItem*>(object) != nullptr)
    return {"Package item properties...", "New package item...", "Delete package item"};
  return {"New package..."};
}

TVELPackageBrowserTree::TVELPackageBrowserTree(QWidget* parent) : TVELObjectsTree(parent) {
  setObjectName("PackageBrowserTree");
  ShowChildCount = false;
  ApplyApplicationFont(this);
  Images = PackageImages();
  setDragDropMode(QAbstractItemView::DragOnly);
}

void TVELPackageBrowserTree::Rebuild() {
  if (Packages == nullptr) return;
  const bool autoSort = AutoSort;
  AutoSort = false;
  Model().BeginUpdate();
  TScopeExit restore([&] {
    Model().EndUpdate();
    AutoSort = autoSort;
  });
  Clear();
  for (TVELNamedObject* package : Packages->Packages) {
    TVELTreeNode* node = AddNode(nullptr, {}, 0, package);
    for (TVELNamedObject* item : static_cast<TVELPackage*>(package)->Items) AddNode(node, {}, 0, item);
  }
}

int TVELPackageBrowserTree::DoGetImageIndex(const TVELTreeNode* node) const {
  if (node == nullptr || node->Record.Object == nullptr) return -1;
  if (dynamic_cast<const TVELPackage*>(node->Record.Object) != nullptr) return kImagePackage;
  if (dynamic_cast<const TVELPackageItem*>(node->Record.Object) != nullptr) return kImagePackageItem;
  return -1;
}

TVELPackage* TVELPackageBrowserTree::DraggablePackage(const TVELTreeNode* node) const {
  if (node == nullptr || Packages == nullptr) return nullptr;
  return dynamic_cast<TVELPackage*>(node->Record.Object);
}

void TVELPackageBrowserTree::startDrag(Qt::DropActions) {
  Guarded([this] {
    TVELPackage* package = DraggablePackage(FocusedNode());
    if (package == nullptr) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(NewObjectDragData("package", package->GetName()));
    drag->exec(Qt::CopyAction);
  });
}

void TVELPackageBrowserTree::mousePressEvent(QMouseEvent* event) {
  if (HandleRightPress(event, OnRightPress)) return;
  TVELObjectsTree::mousePressEvent(event);
}

void TVELPackageBrowserTree::mouseDoubleClickEvent(QMouseEvent* event) {
  TVELObjectsTree::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton)
    Guarded([this] {
      if (OnNodeDblClick) OnNodeDblClick();
    });
}

TFormNewPackageBrowser::TFormNewPackageBrowser(QWidget* parent) : QWidget(parent) {
  setObjectName("FormNewPackageBrowser");
  setWindowTitle("Package browser");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pPackages = new QWidget(this);
  pPackages->setObjectName("pPackages");
  outer->addWidget(pPackages);
  auto* layout = new QVBoxLayout(pPackages);
  layout->setContentsMargins(0, 0, 0, 0);
  Tree = new TVELPackageBrowserTree(pPackages);
  layout->addWidget(Tree);
}
