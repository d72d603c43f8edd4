#include "ui/editors/frmAttributePackage.h"

#include <QApplication>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "model/zPackages.h"
#include "targets/zSLDatatypes.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zPropertiesEditor.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

std::string PackageItemsGridKey() { return std::string(kAppRegistryKey) + "\\grids\\packageitems"; }

struct TPackageItemProperty {
  bool Constraints;
  int Column;
  int Row;
  const char* Caption;
  const char* Property;
  TPropertiesEditorType Editor;
  const char* Choices;
};

constexpr TPackageItemProperty kPackageItemProperties[] = {
    {false, 1, 1, "Length", "Length", petEdit, ""},
    {false, 1, 1, "Precision", "Precision", petEdit, ""},
    {false, 1, 2, "Items", "Items", petEdit, ""},
    {false, 1, 3, "Expression", "Expression", petEdit, ""},
    {false, 1, 4, "Characterset", "Characterset", petEdit, ""},
    {false, 2, 1, "Zerofill", "Zerofill", petDropDownList, "Yes,No"},
    {false, 2, 2, "Unsigned", "Unsigned", petDropDownList, "Yes,No"},
    {false, 2, 3, "Autoincrement", "Autonumber", petDropDownList, "Yes,No"},
    {false, 2, 4, "Seed", "Seed", petEdit, ""},
    {false, 2, 4, "Increment", "Increment", petEdit, ""},
    {true, 1, 1, "Check constraint", "CheckConstraint", petEdit, ""},
    {true, 1, 2, "Default value", "DefaultValue", petEdit, ""},
};

}  // namespace

TFormAttributePackage::TFormAttributePackage(QWidget* parent, TVELPackage& package, TVELPackageItem* selectItem,
                                             int startPage)
    : TFormSimple(parent, "FormAttributePackage"),
      Package(package),
      state_(std::make_unique<TPackageEditState>(package)),
      selectItem_(selectItem) {
  resize(546, 423);
  setWindowTitle(ToQString("Edit package : " + package.GetName()));
  PageControl = new QTabWidget(Panel1);
  Panel1Layout->addWidget(PageControl, 1);

  auto* general = new QWidget(PageControl);
  PageControl->addTab(general, QStringLiteral("&General"));
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->setContentsMargins(8, 8, 8, 8);
  auto* lName = new QLabel(QStringLiteral("Package name:"), general);
  eName = new QLineEdit(general);
  eName->setObjectName(QStringLiteral("eName"));
  lName->setBuddy(eName);
  generalLayout->addWidget(lName);
  generalLayout->addWidget(eName);
  generalLayout->addStretch(1);

  auto* attributes = new QWidget(PageControl);
  PageControl->addTab(attributes, QStringLiteral("&Attributes"));
  BuildAttributesPage(attributes);

  auto memoPage = [this](const char* caption, const char* name) {
    auto* page = new QWidget(PageControl);
    PageControl->addTab(page, QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(QString::fromLatin1(name));
    layout->addWidget(memo);
    return memo;
  };
  memDescription = memoPage("&Description", "memDescription");
  memToDo = memoPage("&To Do", "memToDo");
  if (startPage >= 0 && startPage < PageControl->count()) PageControl->setCurrentIndex(startPage);

  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int) { PageChanged(); }));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("SettAttributepackageproperties"); }));
  qApp->installEventFilter(this);
}

TFormAttributePackage::~TFormAttributePackage() {
  qApp->removeEventFilter(this);
  PageControl->blockSignals(true);
  Guarded([this] { Grid->SaveColumnWidths(PackageItemsGridKey()); });
}

void TFormAttributePackage::BuildAttributesPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  Grid = new TVELGrid(page);
  Grid->setObjectName(QStringLiteral("Grid"));
  const TVELPackages* packages = Package.GetPackages();
  const std::string types =
      packages != nullptr && packages->DataTypes != nullptr ? packages->DataTypes->GetListNamesText(false) : "";
  Grid->AddColumn("Attribute name", "ObjectName", 140, gekText);
  Grid->AddColumn("Data type", "DataType", 140, gekComboBox, types);
  Grid->AddColumn("Not null", "NotNull", 50, gekCheckBox);
  Grid->AddColumn("Description", "Comment", 140, gekText);
  Grid->SetButtons(1 | 2 | 4 | 16);
  Grid->SetAddHint("Add attribute (CTRL-Insert)");
  Grid->SetDeleteHint("Delete attribute (CTRL-Del)");
  Grid->SetUpHint("Move attribute upwards");
  Grid->SetDownHint("Move attribute downwards");
  Grid->UpdatePopupMenu();
  Grid->OnButtonClick = [this](QObject* sender) {
    if (sender == Grid->AddButton.data()) AddClick();
    else if (sender == Grid->DeleteButton.data()) DeleteClick();
  };
  Grid->OnBeforeChange = [this](TVELGrid*, TVELNamedObject* item, const std::string& property,
                                const std::string& value) {
    if (!CancelActive()) item->ValidatePropertyValue(property, value);
  };
  Grid->OnFocusChanged = [this](TVELGridBase*, TVELGridNode* node, int) {
    ItemFocusChanged(node != nullptr ? node->Object : nullptr);
  };
  Grid->Rows = &Package.Items;
  Grid->LoadColumnWidths(PackageItemsGridKey());
  layout->addWidget(Grid, 1);

  auto* details = new QWidget(page);
  details->setFixedHeight(168);
  auto* detailsLayout = new QVBoxLayout(details);
  detailsLayout->setContentsMargins(0, 4, 0, 0);
  auto* caption = new QLabel(QStringLiteral("Properties"), details);
  caption->setAutoFillBackground(true);
  caption->setBackgroundRole(QPalette::Mid);
  detailsLayout->addWidget(caption);
  ItemPages = new QTabWidget(details);
  PropertiesGeneral = new TPropertiesEditor;
  PropertiesGeneral->setObjectName(QStringLiteral("PropertiesGeneral"));
  PropertiesConstraints = new TPropertiesEditor;
  PropertiesConstraints->setObjectName(QStringLiteral("PropertiesConstraints"));
  ItemPages->addTab(PropertiesGeneral, QStringLiteral("General"));
  ItemPages->addTab(PropertiesConstraints, QStringLiteral("Constraints"));
  for (const TPackageItemProperty& p : kPackageItemProperties)
    (p.Constraints ? PropertiesConstraints : PropertiesGeneral)
        ->AddProperty(p.Column, p.Row, 0, p.Caption, p.Property, p.Editor, p.Choices);
  for (TPropertiesEditor* editor : {PropertiesGeneral, PropertiesConstraints}) {
    editor->EmptyText = "No attribute selected.";
    editor->OnBeforeChange = [this](TPropertiesEditor*, TVELNamedObject* item, const std::string& property,
                                    const std::string& value) {
      if (!CancelActive()) item->ValidatePropertyValue(property, value);
    };
  }
  detailsLayout->addWidget(ItemPages, 1);
  layout->addWidget(details);
}

bool TFormAttributePackage::eventFilter(QObject* watched, QEvent* event) {
  const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!key || widget == nullptr || widget->window() != this || PageControl->currentIndex() != pgAttributes)
    return TFormSimple::eventFilter(watched, event);
  auto* press = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  if (mods != Qt::ControlModifier || (press->key() != Qt::Key_Insert && press->key() != Qt::Key_Delete))
    return TFormSimple::eventFilter(watched, event);
  // Claimed before the cell editor, whose own Copy would take Ctrl+Insert.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  QObject* button = press->key() == Qt::Key_Insert ? static_cast<QObject*>(Grid->AddButton.data())
                                                    : static_cast<QObject*>(Grid->DeleteButton.data());
  Guarded([&] { Grid->ButtonClick(button); });
  return true;
}

bool TFormAttributePackage::CancelActive() const {
  return bCancel->hasFocus() || QApplication::focusWidget() == bCancel;
}

void TFormAttributePackage::InitControls() {
  eName->setText(ToQString(Package.GetName()));
  memDescription->setPlainText(ToQString(Package.Comment));
  memToDo->setPlainText(ToQString(Package.ToDo));
}

void TFormAttributePackage::FormShow() {
  Grid->Refresh();
  ItemFocusChanged(nullptr);
  if (selectItem_ != nullptr) {
    PageControl->setCurrentIndex(pgAttributes);
    Grid->setFocus();
    Grid->SelectObject(selectItem_);
    return;
  }
  PageChanged();
}

void TFormAttributePackage::PageChanged() {
  Grid->Refresh();
  ItemFocusChanged(nullptr);
  switch (PageControl->currentIndex()) {
    case pgGeneral: eName->setFocus(); break;
    case pgAttributes:
      Grid->setFocus();
      if (Package.Items.Count() > 0) Grid->SelectObject(Package.Items.GetObject(0));
      break;
    default: break;
  }
}

void TFormAttributePackage::ItemFocusChanged(TVELNamedObject* item) {
  for (TPropertiesEditor* editor : {PropertiesGeneral, PropertiesConstraints}) {
    editor->SetObject(item);
    editor->Relayout();
  }
}

void TFormAttributePackage::AddClick() {
  TVELPackageItem* item = Package.AddItem();
  Grid->Refresh();
  Grid->SelectObject(item);
}

void TFormAttributePackage::DeleteClick() {
  TVELNamedObject* focused = Grid->GetFocusedObject();
  if (focused == nullptr || !ConfirmDelete("item \"" + focused->GetName() + "\"")) return;
  const int index = Package.Items.IndexOf(focused);
  ItemFocusChanged(nullptr);
  Grid->Refresh();
  Package.Items.DeleteObject(focused);
  Grid->Refresh();
  if (index >= 0 && index < Package.Items.Count()) Grid->SelectObject(Package.Items.GetObject(index));
}

void TFormAttributePackage::done(int result) {
  if (result == mrOK) {
    // Offscreen windows get no focus events: pending values are written here.
    if (!Grid->EndEditing()) return;
    QWidget* focused = QApplication::focusWidget();
    for (TPropertiesEditor* editor : {PropertiesGeneral, PropertiesConstraints})
      if (focused != nullptr && editor->isAncestorOf(focused) && !Guarded([&] { editor->ControlChanged(focused); }))
        return;
    const bool applied = Guarded([this] {
      try {
        state_->Apply(FromQString(eName->text()), FromQString(memDescription->toPlainText()),
                      FromQString(memToDo->toPlainText()));
      } catch (...) {
        if (Package.Items.Count() > 0) {
          PageControl->setCurrentIndex(pgGeneral);
          eName->setFocus();
        }
        throw;
      }
    });
    if (!applied) return;
  } else {
    ItemFocusChanged(nullptr);
    Grid->Clear();
    state_->Restore();
  }
  TFormSimple::done(result);
}

TVELPackage* AddAndEditNewPackage(TVELPackages& packages) {
  TVELPackage* package = AddNewPackage(packages);
  if (package == nullptr) return nullptr;
  bool nameChanged = false;
  bool accepted = false;
  try {
    accepted = EditAttributePackage(package, 0, nameChanged);
  } catch (...) {
    packages.Packages.DeleteObject(package);
    throw;
  }
  if (accepted) return package;
  packages.Packages.DeleteObject(package);
  return nullptr;
}

bool EditAttributePackage(TVELNamedObject* packageOrItem, int startPage, bool& nameChanged) {
  nameChanged = false;
  auto* item = dynamic_cast<TVELPackageItem*>(packageOrItem);
  TVELPackage* package = item != nullptr ? item->GetPackage() : dynamic_cast<TVELPackage*>(packageOrItem);
  if (package == nullptr) return false;
  TFormAttributePackage form(MainWindowWidget(), *package, item, startPage);
  if (RunModal(form) != mrOK) return false;
  package->SaveToFile();
  nameChanged = form.State().NameChanged();
  return true;
}
