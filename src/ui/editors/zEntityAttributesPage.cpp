/*
 * Edits the attributes of one entity in a grid, with tabbed sub-pages below for the attribute that
 * has the focus. Bind attaches the entity and Opened then fills the grid and selects the first
 * attribute. Each change of grid focus passes through AttributeFocusChanged, which sets
 * CurrentAttribute and reloads the sub-pages from it. Memo text travels back when a memo loses the
 * focus, and CommitEdits writes whatever is still pending, so it has to run before the entity's
 * values are relied on.
 */
#include "ui/editors/zEntityAttributesPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zPropertiesEditor.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zEntityPageGrid.h"
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

// Used for the header itself and again in the panel's height, so the two stay in step.
constexpr int kAttributeHeaderHeight = 32;

// The editor kind arrives as a plain number and is cast, so the items' numbering must match
// TPropertiesEditorType.
void AddAttributeItems(TPropertiesEditor& editor, const std::vector<TAttributePropertyItem>& items) {
  for (const TAttributePropertyItem& item : items)
    editor.AddProperty(item.Column, item.Row, 0, item.Caption, item.Property,
                       static_cast<TPropertiesEditorType>(item.Editor), item.Choices);
}

}  // namespace

TEntityAttributesPage::TEntityAttributesPage(TVELProject& project, QAbstractButton* okButton,
                                             QAbstractButton* cancelButton, QWidget* parent)
    : QWidget(parent), project_(project), ok_(okButton), cancel_(cancelButton) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The grid's handlers reach into the property controls, so nothing may move the grid's focus
  // until BuildProperties has created them.
  BuildGrid();
  BuildProperties();
  layout->addWidget(AttributesGrid, 1);
  layout->addWidget(pProperties);
  // Starts the page in its empty state, with the controls hidden and the sub-page texts in their
  // place.
  AttributeFocusChanged(nullptr);
}

TEntityAttributesPage::~TEntityAttributesPage() {
  // The memos are child widgets and are destroyed only after this body has run. Without this,
  // losing the focus during that time could call back into a page that is already partly gone.
  for (QPlainTextEdit* memo : {memAttrOptions, memAttrNote, memAttrToDo}) memo->removeEventFilter(this);
  // Guarded because an exception that leaves a destructor ends the program.
  Guarded([this] { AttributesGrid->SaveColumnWidths(std::string(kAppRegistryKey) + "\\grids\\attributes"); });
}

void TEntityAttributesPage::BuildGrid() {
  AttributesGrid = new TVELGrid(this);
  TVELDataDictionary& model = project_.DataDictionary;
  std::string types = model.DataTypes ? model.DataTypes->GetListNamesText(false) : std::string();
  TVELObjectRefs domains;
  model.GetDomains(domains);
  TStringList domainNames;
  for (int i = 0; i < domains.Count(); ++i) domainNames.push_back(domains.GetObject(i)->GetName());
  // Domains are listed by name without depending on model order; names that compare equal keep the
  // order they had.
  std::stable_sort(domainNames.begin(), domainNames.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  // Domains follow the data types in the same list, marked by an at sign: a domain Money is added
  // as ",@Money".
  for (const std::string& name : domainNames) types += ",@" + name;
  std::string labels;
  for (const TVELNamedObject* label : project_.Labels) labels += (labels.empty() ? "" : ",") + label->GetName();
  AttributesGrid->AddColumn("Key", "Key", 40, gekText);
  AttributesGrid->AddColumn("Attribute name", "ObjectName", 140, gekText);
  AttributesGrid->AddColumn("Data type", "DataType", 140, gekDropDownList, types);
  AttributesGrid->AddColumn("Length", "Length", 40, gekText);
  AttributesGrid->AddColumn("Precision", "Precision", 40, gekInteger);
  AttributesGrid->AddColumn("PK", "PrimaryKey", 50, gekCheckBox);
  AttributesGrid->AddColumn("Not null", "NotNull", 50, gekCheckBox);
  TVELDatabaseSettings* settings = model.DatabaseSettings.get();
  // Without database settings the column is left out. Labels therefore has no fixed column number,
  // while the columns before this one do.
  if (settings && settings->enablecolumncomments)
    AttributesGrid->AddColumn("Description", "Comment", 100, gekButtonEdit);
  AttributesGrid->AddColumn("Labels", "labels", 160, gekCheckList, labels);
  // Column 0 is the key display, which cannot be typed into.
  AttributesGrid->ColumnEditable[0] = 0;
  AttributesGrid->SetButtons(63);
  AttributesGrid->SetAddHint("Add attribute (CTRL-Insert)");
  AttributesGrid->SetAdd2Hint("Insert attribute");
  AttributesGrid->SetDeleteHint("Delete attribute (CTRL-Del)");
  AttributesGrid->SetUpHint("Move attribute upwards");
  AttributesGrid->SetDownHint("Move attribute downwards");
  AttributesGrid->SetDelete2Hint("Duplicate attribute");
  AttributesGrid->UpdatePopupMenu();
  // The insert button is out of sight, but AttributeButtonClick still knows it as a sender.
  if (AttributesGrid->Add2Button) AttributesGrid->Add2Button->setVisible(false);
  AttributesGrid->OnButtonClick = [this](QObject* sender) { AttributeButtonClick(sender); };
  HookEntityPageGrid(*AttributesGrid, project_, ok_, cancel_);
  // Set after HookEntityPageGrid, so this handler and the next replace any that the hook put in
  // the same places.
  AttributesGrid->OnFocusChanged = [this](TVELGridBase*, TVELGridNode* node, int) {
    AttributeFocusChanged(node != nullptr ? node->Object : nullptr);
  };
  // A new data type or key state changes what the sub-pages offer.
  AttributesGrid->OnChange = [this](TVELGrid*) { AttributeFocusChanged(AttributesGrid->GetFocusedObject()); };
  // The columns must exist by now, and the key must be the one the destructor saves under.
  AttributesGrid->LoadColumnWidths(std::string(kAppRegistryKey) + "\\grids\\attributes");
}

void TEntityAttributesPage::BuildProperties() {
  TVELDataDictionary& model = project_.DataDictionary;
  TVELDatabaseSettings* settings = model.DatabaseSettings.get();
  // A model without data types counts as having no capabilities. The count also sets the height of
  // the panel further down.
  const int used = CountAttributeCapabilities(model.DataTypes ? model.DataTypes->Capabilities() : 0);

  pProperties = new QWidget(this);
  auto* layout = new QVBoxLayout(pProperties);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QWidget(pProperties);
  header->setFixedHeight(kAttributeHeaderHeight);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(4, 0, 4, 0);
  headerLayout->addWidget(new QLabel(QStringLiteral("Properties"), header));
  headerLayout->addStretch(1);
  pPackage = new QLabel(header);
  pPackage->setObjectName(QStringLiteral("pPackage"));
  pPackage->setMargin(4);
  pPackage->setAutoFillBackground(true);
  QPalette tip = pPackage->palette();
  // A label fills its background with the Window colour, so the tooltip colours are copied into
  // the roles it paints with.
  tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
  tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
  pPackage->setPalette(tip);
  pPackage->hide();
  headerLayout->addWidget(pPackage);
  layout->addWidget(header);

  AttrPageControl = new QTabWidget(pProperties);
  layout->addWidget(AttrPageControl, 1);
  PropertiesGeneral = new TPropertiesEditor;
  memAttrOptions = new QPlainTextEdit;
  PropertiesConstraints = new TPropertiesEditor;
  PropertiesAdvanced = new TPropertiesEditor;
  memAttrNote = new QPlainTextEdit;
  memAttrToDo = new QPlainTextEdit;
  // The order must follow the sub-page numbers, because captions, texts, pages and shown_ are all
  // reached by the same index.
  const std::array<QWidget*, aspCount> controls = {PropertiesGeneral, memAttrOptions, PropertiesConstraints,
                                                   PropertiesAdvanced, memAttrNote,    memAttrToDo};
  for (int i = 0; i < aspCount; ++i) {
    auto* page = new QWidget(AttrPageControl);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    subPageTexts_[i] = new QLabel(page);
    subPageTexts_[i]->setAlignment(Qt::AlignCenter);
    // The label shares the page with its control; AttributeFocusChanged decides which of them is
    // seen.
    pageLayout->addWidget(subPageTexts_[i]);
    pageLayout->addWidget(controls[i], 1);
    subPages_[i] = page;
    AttrPageControl->addTab(page, ToQString(kAttributeSubPageCaptions[i]));
  }
  for (TPropertiesEditor* editor : {PropertiesGeneral, PropertiesConstraints, PropertiesAdvanced})
    editor->EmptyText = "No attribute selected.";

  TVELSettingsList& templates = project_.GetNameTemplates();
  AddAttributeItems(*PropertiesGeneral,
           AttributeGeneralItems(used, templates.GetValue("NOTNULLCONNAMETEMPLATE"),
                                 templates.GetValue("CCONNAMETEMPLATE"), templates.GetValue("DEFAULTCONNAMETEMPLATE")));
  TVELObjectRefs sequences;
  model.GetSequences(sequences);
  std::vector<TVELNamedObject*> byID;
  for (int i = 0; i < sequences.Count(); ++i) byID.push_back(sequences.GetObject(i));
  // Sequences are offered in the order of their IDs, not by name: IDs 7, 3 and 5 are listed as 3,
  // 5, 7.
  std::stable_sort(byID.begin(), byID.end(), [](const TVELNamedObject* a, const TVELNamedObject* b) {
    return a->ID < b->ID;
  });
  TStringList sequenceNames;
  for (const TVELNamedObject* sequence : byID) sequenceNames.push_back(sequence->GetName());
  AddAttributeItems(*PropertiesAdvanced, AttributeAdvancedItems(sequenceNames));
  AddAttributeItems(*PropertiesConstraints, AttributeConstraintOptionItems());
  // Only the General items are checked; the others write what is typed.
  PropertiesGeneral->OnBeforeChange = [this](TPropertiesEditor*, TVELNamedObject* object, const std::string& property,
                                             const std::string& value) {
    // Moving to Cancel also ends the edit in a field, and a value about to be thrown away must not
    // hold the user back with an error.
    if (CancelHasFocus(cancel_)) return;
    object->ValidatePropertyValue(property, value);
  };

  const std::vector<bool> shown =
      settings ? AttributeSubPagesShown(*settings) : std::vector<bool>{true, false, false, false, true, true};
  TStringList captions(std::begin(kAttributeSubPageCaptions), std::end(kAttributeSubPageCaptions));
  const TStringList numbered = NumberVisibleTabs(captions, shown);
  for (int i = 0; i < aspCount; ++i) {
    shown_[i] = shown[i];
    AttrPageControl->setTabText(i, ToQString(numbered[i]));
    // Tabs are hidden, not removed, so a tab's index remains its sub-page number. SubPageChanged
    // and SubPageIndex depend on that.
    AttrPageControl->setTabVisible(i, shown[i]);
  }
  // Measured after the captions are set, since the tab bar's size hint depends on them.
  pProperties->setFixedHeight(AttributePanelHeight(used, kAttributeHeaderHeight, AttrPageControl->tabBar()->sizeHint().height()));

  for (QPlainTextEdit* memo : {memAttrOptions, memAttrNote, memAttrToDo}) memo->installEventFilter(this);
  // Connected last, because adding the first tab already changes the current index and would
  // otherwise run SubPageChanged on a page still being built.
  connect(AttrPageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int index) { SubPageChanged(index); }));
}

// Accepts null, which leaves the page empty. The grid keeps a pointer into the entity, so the
// entity must stay alive until another Bind. Rows are not loaded here; Opened does that.
void TEntityAttributesPage::Bind(TVELEntity* entity) {
  entity_ = entity;
  // Cleared before Rows changes, so that no row of the old entity is left over the new list.
  AttributesGrid->Clear();
  AttributesGrid->Rows = entity != nullptr ? &entity->Attributes : nullptr;
  AttributeFocusChanged(nullptr);
}

// Call after Bind. An entity without attributes shows the empty state, and the page returns to
// General each time.
void TEntityAttributesPage::Opened() {
  AttributesGrid->Refresh();
  if (entity_ != nullptr && entity_->Attributes.Count() > 0)
    SelectAttribute(entity_->Attributes.GetObject(0));
  else
    AttributeFocusChanged(nullptr);
  AttrPageControl->setCurrentIndex(aspGeneral);
}

// Null, or an object that is not an attribute, gives the empty state. The memos are overwritten
// here, so text typed for the previous attribute must already have been written by the focus
// change or by CommitEdits.
void TEntityAttributesPage::AttributeFocusChanged(TVELNamedObject* object) {
  CurrentAttribute = dynamic_cast<TVELAttribute*>(object);
  TVELAttribute* attribute = CurrentAttribute;
  for (TPropertiesEditor* editor : {PropertiesGeneral, PropertiesConstraints, PropertiesAdvanced}) {
    editor->SetObject(attribute);
    editor->Relayout();
  }
  SetMemoText(*memAttrOptions, attribute ? attribute->GetAttributeOptions() : std::string());
  SetMemoText(*memAttrNote, attribute ? attribute->Note : std::string());
  SetMemoText(*memAttrToDo, attribute ? attribute->ToDo : std::string());
  // Hiding the controls makes room for the text that tells why the sub-page is empty.
  for (QWidget* control : std::initializer_list<QWidget*>{PropertiesGeneral, memAttrOptions, PropertiesConstraints,
                                                          PropertiesAdvanced, memAttrNote, memAttrToDo})
    control->setVisible(attribute != nullptr);
  const std::string caption = AttributePackageCaption(attribute);
  if (caption.empty()) {
    pPackage->hide();
  } else {
    pPackage->setText(ToQString(caption));
    // The 20 extra pixels cover the label's margin of 4 on both sides and leave 12 to spare.
    pPackage->setFixedWidth(pPackage->fontMetrics().horizontalAdvance(pPackage->text()) + 20);
    pPackage->show();
  }
  for (int i = 0; i < aspCount; ++i) {
    const std::string text = AttributeSubPageEmptyText(i, attribute != nullptr);
    subPageTexts_[i]->setText(ToQString(text));
    subPageTexts_[i]->setVisible(!text.empty());
  }
}

void TEntityAttributesPage::SelectAttribute(TVELNamedObject* attribute) {
  // The name column is the one that opens for editing.
  QTreeView* view = AttributesGrid->View();
  // Makes column 1, the name, current before the object is selected; column 0 is read-only. An
  // empty grid has no such cell, hence the row count.
  if (view->model() != nullptr && view->model()->rowCount() > 0)
    view->setCurrentIndex(view->model()->index(0, 1));
  AttributesGrid->SelectObject(attribute);
  // Shows what the grid really focused, which need not be the attribute asked for, and does not
  // wait for a focus event.
  AttributeFocusChanged(AttributesGrid->GetFocusedObject());
}

void TEntityAttributesPage::AttributeButtonClick(QObject* sender) {
  TVELEntity* entity = entity_;
  if (entity == nullptr) return;
  TVELNamedObject* focused = AttributesGrid->GetFocusedObject();
  // Taken before any change, because a deleted attribute can no longer be looked up.
  const int row = focused ? entity->Attributes.IndexOf(focused) : -1;
  if (sender == AttributesGrid->AddButton.data() || sender == AttributesGrid->Add2Button.data()) {
    const bool insert = sender == AttributesGrid->Add2Button.data();
    // A row of -1 means no position. Inserting with nothing focused also passes -1 and so does the
    // same as adding.
    TVELAttribute* added = AddEntityAttribute(*entity, insert ? row : -1);
    // The grid must have a row for the new attribute before it can be selected.
    AttributesGrid->Refresh();
    SelectAttribute(added);
  } else if (sender == AttributesGrid->Delete2Button.data()) {
    if (auto* attribute = dynamic_cast<TVELAttribute*>(focused)) {
      TVELAttribute* copy = entity->DuplicateAttribute(*attribute);
      AttributesGrid->Refresh();
      SelectAttribute(copy);
    }
  } else if (sender == AttributesGrid->DeleteButton.data()) {
    auto* attribute = dynamic_cast<TVELAttribute*>(focused);
    if (attribute == nullptr) return;
    // The rows let go of the attribute before it may go.
    AttributesGrid->Refresh();
    // Drops CurrentAttribute and the editors' object, which would otherwise point to an attribute
    // that is gone.
    AttributeFocusChanged(nullptr);
    DeleteEntityAttribute(*entity, *attribute, [](const std::string& q) { return Confirm(q); });
    AttributesGrid->Refresh();
    // Also runs when the user answers no, since the selection was cleared above in either case. A
    // negative result means there is no row to select.
    const int next = RowAfterDelete(*entity, row);
    if (next >= 0) SelectAttribute(entity->Attributes.GetObject(next));
  }
}

// Writes the open grid cell, the property field with the focus and the three memos. The result
// speaks only for the grid cell; the rest is written even when that is false.
bool TEntityAttributesPage::CommitEdits() {
  const bool cellKept = AttributesGrid->EndEditing();
  for (TPropertiesEditor* editor : {PropertiesGeneral, PropertiesConstraints, PropertiesAdvanced}) {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && editor->isAncestorOf(focus)) {
      for (QWidget* control : editor->Controls)
        if (control == focus || control->isAncestorOf(focus)) editor->ControlChanged(control);
    }
  }
  // Memos on background tabs are included; WriteMemo skips any whose text has not changed.
  for (QPlainTextEdit* memo : {memAttrOptions, memAttrNote, memAttrToDo}) WriteMemo(memo);
  return cellKept;
}

QString TEntityAttributesPage::SubPageText(int subPage) const {
  if (subPage < 0 || subPage >= aspCount) return {};
  // Asks isHidden and not isVisible, because a label on a background tab is not visible even when
  // it has a text to show.
  return subPageTexts_[subPage]->isHidden() ? QString() : subPageTexts_[subPage]->text();
}

// Returns the number unchanged when that tab is shown, and -1 for a hidden tab or a number out of
// range.
int TEntityAttributesPage::SubPageIndex(int subPage) const {
  return subPage >= 0 && subPage < aspCount && shown_[subPage] ? subPage : -1;
}

// Moves the focus into the sub-page just opened. Without an attribute the controls are hidden, so
// each is checked first; the two sub-pages not named here leave the focus where it is.
void TEntityAttributesPage::SubPageChanged(int index) {
  switch (index) {
    case aspGeneral:
      PropertiesGeneral->Relayout();
      if (PropertiesGeneral->isVisible()) PropertiesGeneral->SetFocusToFirstControl();
      break;
    case aspAttributeOptions:
      if (memAttrOptions->isVisible()) memAttrOptions->setFocus();
      break;
    case aspNote:
      if (memAttrNote->isVisible()) memAttrNote->setFocus();
      break;
    case aspToDo:
      if (memAttrToDo->isVisible()) memAttrToDo->setFocus();
      break;
    default:
      break;
  }
}

void TEntityAttributesPage::WriteMemo(QPlainTextEdit* memo) {
  TVELAttribute* attribute = CurrentAttribute;
  if (attribute == nullptr) return;
  const std::string text = MemoText(*memo);
  if (memo == memAttrOptions) {
    // Compared first, so the setter runs only for a real change and not at each loss of focus.
    if (attribute->GetAttributeOptions() != text) attribute->SetAttributeOptions(text);
    return;
  }
  // Whatever is neither the options nor the note memo is taken for the To do memo, so callers may
  // pass only these three.
  TRareString& target = memo == memAttrNote ? attribute->Note : attribute->ToDo;
  if (target != text) target = text;
}

// Watches the three memos and saves one as it loses the focus. The event is then passed on as
// usual, so the memo still handles it.
bool TEntityAttributesPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    for (QPlainTextEdit* memo : {memAttrOptions, memAttrNote, memAttrToDo})
      if (watched == memo) WriteMemo(memo);
  }
  return QWidget::eventFilter(watched, event);
}
