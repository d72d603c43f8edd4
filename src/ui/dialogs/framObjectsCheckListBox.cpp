#include "ui/dialogs/framObjectsCheckListBox.h"

#include <QApplication>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "ui/dialogs/zGenerateSelection.h"
#include "utils/zCaseFold.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

constexpr int kCheckTreeObjectRole = Qt::UserRole + 1;

// Every node, categories first and then their objects, in tree order.
template <class Visit>
void ForEachCheckNode(QTreeWidget* tree, Visit visit) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* category = tree->topLevelItem(i);
    visit(category);
    for (int j = 0; j < category->childCount(); ++j) visit(category->child(j));
  }
}

std::vector<TVELDatabaseObject*> ObjectsOfClassSorted(const TVELDataDictionary& model, const std::string& className) {
  std::vector<std::pair<std::string, TVELDatabaseObject*>> keyed;
  for (int i = 0; i < model.Count(); ++i)
    if (auto* object = dynamic_cast<TVELDatabaseObject*>(model.GetObject(i)); object && object->ClassName() == className)
      keyed.emplace_back(UpperCase(object->GetNonQuotedQualifiedName()), object);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TVELDatabaseObject*> result;
  for (const auto& entry : keyed) result.push_back(entry.second);
  return result;
}

}  // namespace

TFrameObjectsCheckListBox::TFrameObjectsCheckListBox(QWidget* owner) : QWidget(owner) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pages = new QStackedWidget(this);
  layout->addWidget(pages);
  lblWait = new QLabel(QStringLiteral("Please wait while list is being filled..."));
  lblWait->setAlignment(Qt::AlignCenter);
  lblWait->setAutoFillBackground(true);
  QPalette white = lblWait->palette();
  white.setColor(QPalette::Window, Qt::white);
  lblWait->setPalette(white);
  pages->addWidget(lblWait);
  tree = new QTreeWidget;
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  pages->addWidget(tree);
  pages->setCurrentWidget(lblWait);
}

void TFrameObjectsCheckListBox::AddCategory(const std::string& caption, const std::string& className) {
  Categories.emplace_back(caption, className);
}

TVELNamedObject* TFrameObjectsCheckListBox::NodeObject(const QTreeWidgetItem* node) {
  return reinterpret_cast<TVELNamedObject*>(node->data(0, kCheckTreeObjectRole).value<quintptr>());
}

void TFrameObjectsCheckListBox::FillTree() {
  pages->setCurrentWidget(lblWait);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The tree shows again also when filling fails.
  const TScopeExit show([this] {
    tree->setUpdatesEnabled(true);
    pages->setCurrentWidget(tree);
  });
  tree->clear();
  tree->setUpdatesEnabled(false);
  if (DataDictionary == nullptr) return;
  const std::unordered_set<std::string> unselected(UnselectedKeys.begin(), UnselectedKeys.end());
  for (const auto& [caption, className] : Categories) {
    auto* category = new QTreeWidgetItem(tree, QStringList(ToQString(caption)));
    // Qt derives a tristate node's state from its children; a category
    // without any keeps the state set here.
    category->setFlags(category->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    category->setCheckState(0, Qt::Checked);
    for (TVELDatabaseObject* object : ObjectsOfClassSorted(*DataDictionary, className)) {
      auto* node = new QTreeWidgetItem(category, QStringList(ToQString(object->GetNonQuotedQualifiedName())));
      node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
      node->setData(0, kCheckTreeObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
      node->setCheckState(0, unselected.count(GenerationObjectKey(*object)) > 0 ? Qt::Unchecked : Qt::Checked);
    }
    category->setExpanded(true);
  }
}

void TFrameObjectsCheckListBox::SetAllChecked(bool checked) {
  ForEachCheckNode(tree, [checked](QTreeWidgetItem* node) { node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked); });
}

void TFrameObjectsCheckListBox::CheckOnly(const TVELObjectRefs& objects) {
  SetAllChecked(false);
  ForEachCheckNode(tree, [&objects](QTreeWidgetItem* node) {
    if (TVELNamedObject* object = NodeObject(node); object && objects.IndexOf(object) >= 0)
      node->setCheckState(0, Qt::Checked);
  });
}

// A tree never shown keeps the keys as loaded, so the selection of an earlier
// generation holds for one in which the Selection page was never opened.
void TFrameObjectsCheckListBox::ApplySelection() {
  if (!IsFilled()) {
    if (DataDictionary) ApplyUnselectedKeys(*DataDictionary, UnselectedKeys);
    return;
  }
  UnselectedKeys.clear();
  ForEachCheckNode(tree, [this](QTreeWidgetItem* node) {
    TVELNamedObject* object = NodeObject(node);
    if (object == nullptr || node->checkState(0) != Qt::Unchecked) return;
    object->Selected = false;
    if (auto* databaseObject = dynamic_cast<TVELDatabaseObject*>(object))
      UnselectedKeys.push_back(GenerationObjectKey(*databaseObject));
  });
}
