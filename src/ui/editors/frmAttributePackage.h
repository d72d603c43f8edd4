#pragma once
// One attribute package: its name, description and to-do text, and its
// attribute templates in a grid with their details below. OK saves the
// package's file; any other end gives the items back as they were.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <memory>

#include "ui/controls/frmSimple.h"
#include "ui/editors/zAttributePackageEdit.h"

class TPropertiesEditor;
class TVELGrid;
class TVELNamedObject;
class TVELPackage;
class TVELPackageItem;

class TFormAttributePackage : public TFormSimple {
public:
  enum Page { pgGeneral, pgAttributes, pgDescription, pgToDo };

  // selectItem, when given, is selected on the attributes page when shown.
  TFormAttributePackage(QWidget* parent, TVELPackage& package, TVELPackageItem* selectItem, int startPage);
  ~TFormAttributePackage() override;

  TVELPackage& Package;
  TPackageEditState& State() { return *state_; }

  QTabWidget* PageControl = nullptr;
  QLineEdit* eName = nullptr;
  TVELGrid* Grid = nullptr;
  QTabWidget* ItemPages = nullptr;
  TPropertiesEditor* PropertiesGeneral = nullptr;
  TPropertiesEditor* PropertiesConstraints = nullptr;
  QPlainTextEdit* memDescription = nullptr;
  QPlainTextEdit* memToDo = nullptr;

  void InitControls() override;
  void AddClick();
  void DeleteClick();
  void done(int result) override;

protected:
  void FormShow() override;
  // Ctrl+Insert and Ctrl+Del on the attributes page add and delete items,
  // wherever the focus is on that page.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildAttributesPage(QWidget* page);
  void PageChanged();
  void ItemFocusChanged(TVELNamedObject* item);
  bool CancelActive() const;

  std::unique_ptr<TPackageEditState> state_;
  TVELPackageItem* selectItem_;
};

// Edits the package, or the package of an item with that item selected; on
// OK saves the package's file and tells whether its name changed. True on OK.
bool EditAttributePackage(TVELNamedObject* packageOrItem, int startPage, bool& nameChanged);

class TVELPackages;
// A new package of the target (AddNewPackage) in its editor: kept and saved
// on OK; otherwise, also when the editor fails, it goes again. None when it
// was not kept.
TVELPackage* AddAndEditNewPackage(TVELPackages& packages);
