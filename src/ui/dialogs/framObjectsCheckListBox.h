#pragma once
// The tree of the generate dialog's Selection page: a category per kind of
// object, a check box per object; the unchecked objects are left out of the
// generation. It is filled only when first shown, since a large model takes
// a moment, and keeps the keys of the objects left out meanwhile.
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "utils/zStringUtils.h"

class TVELDataDictionary;
class TVELNamedObject;
class TVELObjectRefs;

class TFrameObjectsCheckListBox : public QWidget {
public:
  explicit TFrameObjectsCheckListBox(QWidget* owner);

  // Caption and model class name, in the order added.
  std::vector<std::pair<std::string, std::string>> Categories;
  TVELDataDictionary* DataDictionary = nullptr;
  TStringList UnselectedKeys;

  void AddCategory(const std::string& caption, const std::string& className);
  void FillTree();
  bool IsFilled() const { return tree->topLevelItemCount() > 0; }
  void SetAllChecked(bool checked);
  // Every node unchecked, then the nodes of the listed objects checked.
  void CheckOnly(const TVELObjectRefs& objects);
  // Clears the Selected flag of each object left out; see the .cpp for the
  // tree that was never shown.
  void ApplySelection();

  // The model object a node stands for; none for a category.
  static TVELNamedObject* NodeObject(const QTreeWidgetItem* node);

  QStackedWidget* pages = nullptr;
  QLabel* lblWait = nullptr;
  QTreeWidget* tree = nullptr;
};
