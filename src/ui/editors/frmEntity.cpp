#include "ui/editors/frmEntity.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zCodePanel.h"
#include "ui/editors/zEntityAttributesPage.h"
#include "ui/editors/zEntityIndexesPage.h"
#include "ui/editors/zEntityTableConstraintsPage.h"
#include "ui/editors/zEntityTableScriptsPage.h"
#include "ui/editors/zEntityTriggersPage.h"
#include "ui/editors/zLabelPanel.h"
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormEntity::TFormEntity(QWidget* parent, TVELProject& project, std::unique_ptr<TEntityEditController> controller)
    : TFormSimple(parent, "FormEntity"), project_(project), controller_(std::move(controller)) {
  resize(738, 582);
  TVELDatabaseSettings* settings = project.DataDictionary.DatabaseSettings.get();

  auto* header = new QWidget(Panel1);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(0, 0, 0, 0);
  sbNewEntity = new QToolButton(header);
  sbNewEntity->setText(QStringLiteral("+"));
  sbNewEntity->setToolTip(QStringLiteral("New entity (CTRL-E)"));
  sbNewEntity->setAutoRaise(true);
  cbEntities = new QComboBox(header);
  cbEntities->setEditable(true);
  cbEntities->setCompleter(nullptr);
  cbEntities->setInsertPolicy(QComboBox::NoInsert);
  sbPreviousEntity = new QToolButton(header);
  sbPreviousEntity->setArrowType(Qt::LeftArrow);
  sbPreviousEntity->setToolTip(QStringLiteral("Previous entity (Alt-Left)"));
  sbPreviousEntity->setAutoRaise(true);
  sbNextEntity = new QToolButton(header);
  sbNextEntity->setArrowType(Qt::RightArrow);
  sbNextEntity->setToolTip(QStringLiteral("Next entity (Alt-Right)"));
  sbNextEntity->setAutoRaise(true);
  headerLayout->addWidget(sbNewEntity);
  headerLayout->addWidget(cbEntities, 1);
  headerLayout->addWidget(sbPreviousEntity);
  headerLayout->addWidget(sbNextEntity);
  Panel1Layout->addWidget(header);

  auto* strip = new QWidget(Panel1);
  strip->setFixedHeight(26);
  LabelsButton = new TVELLabelsButton(strip);
  LabelsButton->move(6, 0);
  LabelsControl = new TVELLabelsGraphicControl(strip);
  LabelsControl->move(42, 4);
  LabelsControl->Labels = &project.Labels;
  LabelsButton->Strip = LabelsControl;
  Panel1Layout->addWidget(strip);

  PageControl = new QTabWidget(Panel1);
  Panel1Layout->addWidget(PageControl, 1);
  const char* captions[] = {"&General", "Att&ributes", "&Indexes", "Trigg&ers", "Table &constraints",
                            "Ta&ble scripts", "&Description", "&Note", "Preview SQL", "&To do"};
  std::vector<QWidget*> pages;
  for (const char* caption : captions) {
    auto* page = new QWidget(PageControl);
    PageControl->addTab(page, QString::fromUtf8(caption));
    pages.push_back(page);
  }
  BuildGeneralPage(settings);
  AttributesPage = new TEntityAttributesPage(project, bOK, bCancel);
  AttributesGrid = AttributesPage->AttributesGrid;
  auto fill = [&](int index, QWidget* child) {
    auto* layout = new QVBoxLayout(pages[static_cast<std::size_t>(index)]);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
  };
  fill(pgDescription, memDescription = new QPlainTextEdit);
  fill(pgNote, memNote = new QPlainTextEdit);
  fill(pgToDo, memToDo = new QPlainTextEdit);
  fill(pgPreview, Preview = new TCodePanel);
  TableScriptsPage = new TEntityTableScriptsPage;
  BeginScript = TableScriptsPage->BeginScript;
  EndScript = TableScriptsPage->EndScript;
  fill(pgTableScripts, TableScriptsPage);
  for (TCodePanel* panel : {BeginScript, EndScript, Preview})
    panel->OnOptionsChanged = [this](QWidget*) { ApplyEditorSettings(); };
  ApplyEditorSettings();
  fill(pgAttributes, AttributesPage);
  TriggersPage = new TEntityTriggersPage(project, bOK, bCancel);
  fill(pgTriggers, TriggersPage);
  IndexesPage = new TEntityIndexesPage(project, bOK, bCancel);
  fill(pgIndexes, IndexesPage);
  TableConstraintsPage = new TEntityTableConstraintsPage(project, bOK, bCancel);
  fill(pgTableConstraints, TableConstraintsPage);

  // Pages for what the target lacks stay hidden and keep their index.
  PageControl->setTabVisible(pgIndexes, settings && settings->enableindexes);
  PageControl->setTabVisible(pgTriggers, settings && settings->enabletriggers);
  PageControl->setTabVisible(pgTableConstraints, settings && settings->enabletableconstraints);
  PageControl->setTabVisible(pgTableScripts, settings && settings->enablebeginendtablescripts);
  PageControl->setTabVisible(pgDescription, settings && settings->enabletablecomments);

  connect(sbNewEntity, &QToolButton::clicked, this, GuardedSlot([this] { NewEntity(); }));
  connect(sbPreviousEntity, &QToolButton::clicked, this, GuardedSlot([this] { PreviousEntity(); }));
  connect(sbNextEntity, &QToolButton::clicked, this, GuardedSlot([this] { NextEntity(); }));
  connect(cbEntities, &QComboBox::activated, this, GuardedSlot([this](int) { EntitiesClick(); }));
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int index) { PageChanged(index); }));
  // On the application, so keys reach the window's rules before any child
  // control of it handles them.
  qApp->installEventFilter(this);
  bOK->setAutoDefault(false);
  bCancel->setAutoDefault(false);
  bHelp->setAutoDefault(false);
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Settingentityproperties"); }));
}

TFormEntity::~TFormEntity() { qApp->removeEventFilter(this); }

void TFormEntity::BuildGeneralPage(TVELDatabaseSettings* settings) {
  QWidget* page = PageControl->widget(pgGeneral);
  auto labelled = [page](auto* control, const char* caption, bool shown) {
    control->setParent(page);
    control->BoundLabel()->SetCaption(QString::fromUtf8(caption));
    control->setVisible(shown);
    return control;
  };
  const bool clustering = settings && !settings->pkclustering.empty();
  // Created in tab order: the arrangement follows it.
  eName = labelled(new TVELLabeledEdit, "Entity name:", true);
  eAbbreviation = labelled(new TVELLabeledEdit, "Abbreviation:", true);
  cbPKClustering = labelled(new TVELLabeledComboBox, "PK clustering:", clustering);
  cbPKName = labelled(new TVELLabeledComboBox, "PK constraint name:", settings && settings->enablepkconstraintnames);
  cbPKName->setEditable(true);
  memPKOptions =
      labelled(new TVELLabeledMemo, "PK constraint options:", settings && settings->enablepkconstraintoptions);
  memTableOptions = labelled(new TVELLabeledMemo, "Table options:", settings && settings->enabletableoptions);
  for (QPlainTextEdit* memo : {memPKOptions, memTableOptions}) {
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->resize(memo->width(), 60);
  }
  auto* schema = labelled(new TVELLabeledComboBox, "Schema name:", false);
  schema->SetLabelSpacing(8);
  schema->setEditable(true);
  schema->setInsertPolicy(QComboBox::InsertAlphabetically);
  cbSchema = schema;
  showSchema_ = settings && settings->enableschemas;
  // The caption column grows where a caption would not fit the fonts here.
  captionWidth_ = 120;
  for (QWidget* control : {static_cast<QWidget*>(eName), static_cast<QWidget*>(eAbbreviation),
                           static_cast<QWidget*>(cbPKClustering), static_cast<QWidget*>(cbPKName),
                           static_cast<QWidget*>(memPKOptions), static_cast<QWidget*>(memTableOptions)}) {
    const QLabel* label = dynamic_cast<TVELLabelHost*>(control)->BoundLabel();
    captionWidth_ = std::max(captionWidth_, label->fontMetrics().horizontalAdvance(label->text()) + 8);
  }
  if (clustering) {
    TStringList codes;
    SplitString(settings->pkclustering, codes, ";");
    for (const std::string& code : codes) cbPKClustering->addItem(ToQString(code));
  }
}

void TFormEntity::FormResize() {
  QWidget* page = PageControl->widget(pgGeneral);
  const int width = page->width();
  cbSchema->hide();
  ArrangePanelControls(page, 0, 8, width, captionWidth_);
  if (!showSchema_) return;
  cbSchema->show();
  auto* schema = dynamic_cast<TVELLabelHost*>(cbSchema);
  const int schemaWidth = std::max(cbSchema->sizeHint().width(), 120);
  eName->resize(std::max(width - captionWidth_ - schemaWidth - 100, 40), eName->height());
  cbSchema->setGeometry(width - schemaWidth, eName->y(), schemaWidth, cbSchema->height());
  schema->PlaceBoundParts();
}

TEntityGeneralValues TFormEntity::ValuesFromControls() const {
  TEntityGeneralValues v;
  v.Name = FromQString(eName->text());
  v.Schema = FromQString(cbSchema->currentText());
  v.Abbreviation = FromQString(eAbbreviation->text());
  v.Comment = MemoText(*memDescription);
  v.Note = MemoText(*memNote);
  v.ToDo = MemoText(*memToDo);
  v.PKNameTemplate = FromQString(cbPKName->currentText());
  v.PKOptions = MemoText(*memPKOptions);
  v.PKClustering = cbPKClustering->count() > 0 ? FromQString(cbPKClustering->currentText()) : std::string();
  v.BeginTableScript = BeginScript->GetCode();
  v.EndTableScript = EndScript->GetCode();
  v.TableOptions = MemoText(*memTableOptions);
  v.Labels = LabelsControl->Names();
  return v;
}

void TFormEntity::LoadControls() {
  TVELEntity* entity = controller_->Entity();
  if (entity == nullptr) return;
  const TEntityGeneralValues v = controller_->ReadValues();
  eName->setText(ToQString(v.Name));
  cbSchema->setCurrentText(ToQString(v.Schema));
  eAbbreviation->setText(ToQString(v.Abbreviation));
  SetMemoText(*memDescription, v.Comment);
  SetMemoText(*memNote, v.Note);
  SetMemoText(*memToDo, v.ToDo);
  cbPKName->clear();
  cbPKName->addItem(ToQString(project_.GetNameTemplates().GetValue("PKCONNAMETEMPLATE")));
  cbPKName->setCurrentText(ToQString(v.PKNameTemplate));
  cbPKClustering->setCurrentIndex(cbPKClustering->findText(ToQString(v.PKClustering)));
  SetMemoText(*memPKOptions, v.PKOptions);
  SetMemoText(*memTableOptions, v.TableOptions);
  BeginScript->SetCode(v.BeginTableScript);
  EndScript->SetCode(v.EndTableScript);
  LabelsControl->SetNames(v.Labels);
  AttributesPage->Bind(entity);
  TriggersPage->Bind(entity);
  IndexesPage->Bind(entity);
  TableConstraintsPage->Bind(entity);
  AttributesGrid->Refresh();
  setWindowTitle(ToQString("Edit entity : " + entity->GetNonQuotedQualifiedName()));
  cbEntities->setCurrentIndex(cbEntities->findText(ToQString(entity->GetName())));
  // Index, trigger and table constraint children wait for the pages that
  // list them; an attribute opens its own page and row.
  if (AddChildType == static_cast<int>(TVELObjectType::Attribute)) FocusObject = AddEntityAttribute(*entity, -1);
  AddChildType = 0;
  auto* focusAttribute = dynamic_cast<TVELAttribute*>(FocusObject);
  if (const int page = PageOfFocusObject(FocusObject); page >= 0) {
    PageControl->setCurrentIndex(page);
  } else if (StartPage >= 0 && StartPage < PageControl->count()) {
    PageControl->setCurrentIndex(StartPage);
  }
  StartPage = -1;
  PageChanged(PageControl->currentIndex());
  if (focusAttribute != nullptr) SelectAttribute(focusAttribute);
  // The other children open on their own rows too.
  if (dynamic_cast<TVELIndex*>(FocusObject) != nullptr) IndexesPage->SelectIndex(FocusObject);
  if (dynamic_cast<TVELTrigger*>(FocusObject) != nullptr) TriggersPage->SelectTrigger(FocusObject);
  if (dynamic_cast<TVELConstraint*>(FocusObject) != nullptr) TableConstraintsPage->SelectTableConstraint(FocusObject);
  FocusObject = nullptr;
}

void TFormEntity::ApplyEditorSettings() {
  // Options changed through one panel's large editor reach all of them.
  for (TCodePanel* panel : {BeginScript, EndScript, Preview}) panel->ApplyEditorSettings();
}

void TFormEntity::FillEntityCombo() {
  TVELObjectRefs entities;
  project_.DataDictionary.GetEntities(entities);
  TStringList names;
  for (int i = 0; i < entities.Count(); ++i) names.push_back(entities.GetObject(i)->GetName());
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  cbEntities->clear();
  for (const std::string& name : names) cbEntities->addItem(ToQString(name));
}

void TFormEntity::FormShow() {
  FillEntityCombo();
  TStringList schemas;
  project_.DataDictionary.GetSchemaNames(schemas);
  cbSchema->clear();
  for (const std::string& schema : schemas)
    if (!schema.empty()) cbSchema->addItem(ToQString(schema));
  SwitchToEntity(Entity);
}

void TFormEntity::SwitchToEntity(TVELEntity* entity) {
  if (entity == controller_->Entity()) return;
  // A refused cell keeps its editor; the apply goes on without that value.
  if (controller_->Entity() != nullptr) {
    AttributesPage->CommitEdits();
    TriggersPage->CommitEdits();
    IndexesPage->CommitEdits();
    TableConstraintsPage->CommitEdits();
  }
  try {
    controller_->SwitchTo(entity, ValuesFromControls());
  } catch (...) {
    if (TVELEntity* current = controller_->Entity())
      cbEntities->setCurrentIndex(cbEntities->findText(ToQString(current->GetName())));
    if (controller_->LastRefusal() == TEntityApplyRefusal::Name) {
      PageControl->setCurrentIndex(pgGeneral);
      eName->setFocus();
    }
    throw;
  }
  LoadControls();
}

void TFormEntity::EntitiesClick() {
  // By plain name, as the combo lists them: an entity in a schema answers too.
  const std::string name = FromQString(cbEntities->currentText());
  TVELObjectRefs entities;
  project_.DataDictionary.GetEntities(entities);
  for (int i = 0; i < entities.Count(); ++i) {
    if (!SameText(entities.GetObject(i)->GetName(), name)) continue;
    SwitchToEntity(dynamic_cast<TVELEntity*>(entities.GetObject(i)));
    return;
  }
}

void TFormEntity::EntitiesEnter() {
  const QString text = cbEntities->currentText();
  const int index = cbEntities->findText(text, Qt::MatchFixedString);
  if (index < 0) {
    Prompter().ShowInfo("No entity found with name \"" + FromQString(text) + "\". Please try again.");
    return;
  }
  cbEntities->setCurrentIndex(index);
  EntitiesClick();
}

void TFormEntity::EntitiesCompletion() {
  QLineEdit* edit = cbEntities->lineEdit();
  TStringList items;
  for (int i = 0; i < cbEntities->count(); ++i) items.push_back(FromQString(cbEntities->itemText(i)));
  const std::string text = FromQString(edit->text());
  // The caret counts characters; the rule compares bytes of UTF-8 text.
  const int caret = static_cast<int>(FromQString(edit->text().left(edit->cursorPosition())).size());
  if (auto completion = CompleteEntityName(text, caret, items)) {
    const int start = static_cast<int>(ToQString(completion->Text.substr(0, completion->SelStart)).size());
    edit->setText(ToQString(completion->Text));
    edit->setSelection(start, static_cast<int>(edit->text().size()) - start);
  }
}

void TFormEntity::PreviousEntity() {
  const int index = cbEntities->currentIndex();
  if (index < 1) return;
  cbEntities->setCurrentIndex(index - 1);
  EntitiesClick();
}

void TFormEntity::NextEntity() {
  const int index = cbEntities->currentIndex();
  if (index < 0 || index >= cbEntities->count() - 1) return;
  cbEntities->setCurrentIndex(index + 1);
  EntitiesClick();
}

void TFormEntity::NewEntity() {
  TVELDiagram* diagram = AppContext().ActiveDiagram;
  if (diagram == nullptr) return;
  AttributesPage->CommitEdits();
  TriggersPage->CommitEdits();
  IndexesPage->CommitEdits();
  TableConstraintsPage->CommitEdits();
  try {
    controller_->NewEntity(ValuesFromControls(), *diagram);
  } catch (...) {
    if (controller_->LastRefusal() == TEntityApplyRefusal::Name) {
      PageControl->setCurrentIndex(pgGeneral);
      eName->setFocus();
    }
    throw;
  }
  FillEntityCombo();
  PageControl->setCurrentIndex(pgGeneral);
  LoadControls();
}

void TFormEntity::PreviewSQL() {
  Preview->SetCode("Generating SQL. Please wait...");
  Preview->SetCode(controller_->PreviewSQL(ValuesFromControls()));
}

void TFormEntity::PageChanged(int index) {
  switch (index) {
    case pgGeneral: eName->setFocus(); break;
    case pgNote: memNote->setFocus(); break;
    case pgToDo: memToDo->setFocus(); break;
    case pgPreview: PreviewSQL(); break;
    case pgAttributes: AttributesPage->Opened(); break;
    case pgTriggers: TriggersPage->Opened(); break;
    case pgIndexes: IndexesPage->Opened(); break;
    case pgTableConstraints: TableConstraintsPage->Opened(); break;
    default: break;
  }
}

void TFormEntity::SelectAttribute(TVELNamedObject* attribute) { AttributesPage->SelectAttribute(attribute); }

void TFormEntity::AttributeButtonClick(QObject* sender) { AttributesPage->AttributeButtonClick(sender); }

bool TFormEntity::HandleShortcut(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers mods = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  if (mods == Qt::ControlModifier && key == Qt::Key_E) return Guarded([this] { NewEntity(); }), true;
  if (mods == Qt::AltModifier && key == Qt::Key_Right) return Guarded([this] { NextEntity(); }), true;
  if (mods == Qt::AltModifier && key == Qt::Key_Left) return Guarded([this] { PreviousEntity(); }), true;
  if (mods == Qt::ControlModifier && (key == Qt::Key_Insert || key == Qt::Key_Delete)) {
    // The current page's grid takes them as clicks of its first add and
    // delete buttons.
    TVELGrid* grid = nullptr;
    switch (PageControl->currentIndex()) {
      case pgAttributes: grid = AttributesGrid; break;
      case pgIndexes: grid = IndexesPage->IndexesGrid; break;
      case pgTriggers: grid = TriggersPage->TriggersGrid; break;
      case pgTableConstraints: grid = TableConstraintsPage->ConstraintsGrid; break;
      default: break;
    }
    if (grid != nullptr) {
      QObject* button = key == Qt::Key_Insert ? static_cast<QObject*>(grid->AddButton.data())
                                              : static_cast<QObject*>(grid->DeleteButton.data());
      Guarded([&] {
        grid->EndEditing();
        if (grid->OnButtonClick) grid->OnButtonClick(button);
      });
    }
    return true;
  }
  return false;
}

bool TFormEntity::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == PageControl->widget(pgGeneral))
    Guarded([this] { FormResize(); });
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || (widget != this && widget->window() != this)) return TFormSimple::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool mine = (key->modifiers() & Qt::ControlModifier && (key->key() == Qt::Key_Insert ||
                                                                  key->key() == Qt::Key_Delete ||
                                                                  key->key() == Qt::Key_E)) ||
                      (key->modifiers() & Qt::AltModifier && (key->key() == Qt::Key_Left ||
                                                              key->key() == Qt::Key_Right));
    if (mine) {
      // Claimed here so a line edit's own Copy or word delete never sees it.
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
      }
      return HandleShortcut(key->key(), key->modifiers());
    }
    if (watched == cbEntities->lineEdit() && event->type() == QEvent::KeyPress &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      Guarded([this] { EntitiesEnter(); });
      return true;
    }
  }
  if (watched == cbEntities->lineEdit() && event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && !key->text().isEmpty() &&
        key->text().at(0).unicode() > 31)
      Guarded([this] { EntitiesCompletion(); });
  }
  if (watched == cbEntities->lineEdit() && event->type() == QEvent::FocusIn) bOK->setDefault(false);
  if (watched == cbEntities->lineEdit() && event->type() == QEvent::FocusOut) bOK->setDefault(true);
  return TFormSimple::eventFilter(watched, event);
}

void TFormEntity::done(int result) {
  if (result == mrOK) {
    if (!AttributesPage->CommitEdits() || !TriggersPage->CommitEdits() || !IndexesPage->CommitEdits() ||
        !TableConstraintsPage->CommitEdits())
      return;
    const bool applied = Guarded([this] {
      try {
        controller_->Apply(ValuesFromControls());
      } catch (...) {
        if (controller_->LastRefusal() == TEntityApplyRefusal::Name) {
          PageControl->setCurrentIndex(pgGeneral);
          eName->setFocus();
        }
        throw;
      }
    });
    if (!applied) return;
  } else {
    bool keep = false;
    Guarded([&] {
      if (controller_->CancelLosesNewWork(ValuesFromControls()))
        keep = !Confirm("Discard the new entity \"" + TrimBlanksAndBreaks(FromQString(eName->text())) +
                        "\" and everything entered for it?");
    });
    if (keep) return;
    // The page lets go of the children before the snapshot replaces them.
    AttributesPage->Bind(nullptr);
    TriggersPage->Bind(nullptr);
    IndexesPage->Bind(nullptr);
    TableConstraintsPage->Bind(nullptr);
    Guarded([this] { controller_->Cancel(); });
  }
  TFormSimple::done(result);
}

bool EditEntity(TVELEntity* entity, TVELNamedObject* focusObject, std::vector<TVELEntity*>& changed,
                int addChildType, int startPage, std::vector<TVELEntity*>* created) {
  TVELProject* project = AppContext().ActiveProject;
  TVELUndoList* undo = AppContext().UndoList;
  if (project == nullptr || undo == nullptr || entity == nullptr) return false;
  TFormEntity form(MainWindowWidget(), *project, std::make_unique<TEntityEditController>(*project, *undo, changed));
  form.Entity = entity;
  form.FocusObject = focusObject;
  form.AddChildType = addChildType;
  form.StartPage = startPage;
  RunModal(form);
  if (created != nullptr) *created = form.Controller().CreatedEntities();
  return !changed.empty();
}
