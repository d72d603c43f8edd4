/*
 * Shows the objects of one kind in a grid with tabbed details below, all working on the
 * controller's copies. A focus change in the grid leads to ShowCurrentObject, which writes the
 * typed code and memos to the copy being left and loads the next one. OK ends the running cell
 * edit, writes the remaining text and calls the controller's WriteBack; other results ask before
 * work in new rows is lost. EditObjectsInGrid builds the window, chooses the row to focus and runs
 * it modally.
 */
#include "ui/editors/frmGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "diagram/zDiagrams.h"
#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zPropertiesEditor.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmQueryBuilder.h"
#include "ui/editors/zCodeMemo.h"
#include "ui/editors/zCodePanel.h"
#include "ui/editors/zEditor.h"
#include "ui/editors/zEntityEditController.h"
#include "ui/editors/zEntityPageGrid.h"
#include "ui/editors/zMemoText.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

constexpr const char* kGridNoObject = "No object selected.";

const char* GridWindowName(TVELObjectType kind) {
  switch (kind) {
    case TVELObjectType::Domain: return "frmDomains";
    case TVELObjectType::Sequence: return "frmSequences";
    case TVELObjectType::Procedure: return "frmProcedures";
    case TVELObjectType::View: return "frmViews";
    case TVELObjectType::Rule: return "frmRules";
    default: return "frmGrid";
  }
}

// The constructor loads the column widths under this key and the destructor saves them there, so
// both must build it the same way.
std::string GridWidthsKey(const TGridKindLayout& layout) {
  return std::string(kAppRegistryKey) + "\\" + layout.WidthsKey;
}

}  // namespace

TFormGrid::TFormGrid(QWidget* parent, TVELObjectType kind, TVELDataDictionary& model,
                     const TVELSettingsList* nameTemplates)
    : TFormSimple(parent, GridWindowName(kind)),
      controller_(std::make_unique<TGridEditController>(model, kind, nameTemplates)),
      layout_(GridKindLayout(kind, model)) {
  resize(603, 509);
  setWindowTitle(ToQString(layout_.Caption));
  Panel1Layout->setContentsMargins(8, 8, 8, 8);

  Grid = new TVELGrid(Panel1);
  Grid->Rows = &controller_->Working();
  for (const TGridColumnSpec& column : layout_.Columns)
    Grid->AddColumn(column.Caption, column.Property, column.Width, column.EditorKind, column.Choices);
  Grid->SetAddHint(layout_.AddHint);
  Grid->SetDeleteHint(layout_.DeleteHint);
  Grid->SetUpHint(layout_.UpHint);
  Grid->SetDownHint(layout_.DownHint);
  Grid->SetButtons(layout_.ButtonMask);
  Grid->UpdatePopupMenu();
  Grid->LoadColumnWidths(GridWidthsKey(layout_));
  Panel1Layout->addWidget(Grid, 1);

  // A QPointer turns null when its button is destroyed, so a late grid event finds no button
  // instead of a dangling one.
  QPointer<QAbstractButton> ok(bOK), cancel(bCancel);
  Grid->OnBeforeChange = [this, cancel](TVELGrid*, TVELNamedObject* object, const std::string& property,
                                        const std::string& value) {
    // The copies are about to be dropped: Cancel always gets through.
    if (CancelHasFocus(cancel)) return;
    // The callback returns nothing, so validation can stop the change only by throwing, which also
    // skips the schema step below.
    object->ValidatePropertyValue(property, value);
    if (!SameText(property, "schemaname")) return;
    // A schema typed by hand joins the column's choices, so other rows can pick it. With
    // "dbo,sales" in the list, "hr" makes it "dbo,hr,sales", while " sales " adds nothing because
    // the blanks are trimmed before the comparison.
    const std::string schema = TrimBlanksAndBreaks(value);
    for (std::size_t i = 0; i < Grid->ColumnProperties.size(); ++i) {
      if (!SameText(Grid->ColumnProperties[i], "schemaname")) continue;
      TStringList choices;
      SplitString(Grid->ColumnChoices[i], choices, ",");
      if (schema.empty() || std::any_of(choices.begin(), choices.end(),
                                        [&](const std::string& c) { return SameText(c, schema); }))
        continue;
      choices.push_back(schema);
      std::stable_sort(choices.begin(), choices.end(), TTextLess());
      Grid->ColumnChoices[i] = JoinStrings(choices, ",");
    }
  };
  // As the default button OK could take an Enter meant for the grid, so it gives up that role
  // until the grid loses the focus.
  Grid->OnEnter = [ok](TVELGridBase*) {
    if (auto* button = qobject_cast<QPushButton*>(ok.data())) button->setDefault(false);
  };
  Grid->OnExit = [ok](TVELGridBase*) {
    if (auto* button = qobject_cast<QPushButton*>(ok.data())) button->setDefault(true);
  };
  Grid->OnFocusChanged = [this](TVELGridBase*, TVELGridNode*, int) { ShowCurrentObject(); };
  Grid->OnButtonClick = [this](QObject* sender) { GridButtonClick(sender); };
  Grid->OnHeaderClick = [this](TVELGridBase*, int column) { HeaderClick(column); };
  // A "Pos" typed into one row moves others: every row reads its cell again.
  Grid->OnChange = [this](TVELGrid*) { Grid->View()->viewport()->update(); };

  // Has to come before the PageControl connection below and before anything moves the grid's
  // focus, because ShowCurrentObject uses the controls made here without null checks.
  BuildDetails();
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([this] {
            ShowHelpTopic(layout_.HelpTopic);
          }));
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int) { PageControlChange(); }));
  // On the application the filter catches the grid's shortcuts whichever child has the focus. It
  // also sees the events of other windows, hence the window() test in eventFilter.
  qApp->installEventFilter(this);
}

// Qt deletes the child widgets only after this body, when this class's part of the object is
// already gone. Filters and tab signals are therefore cut here, so that no late event calls back
// into it.
TFormGrid::~TFormGrid() {
  qApp->removeEventFilter(this);
  for (QPlainTextEdit* memo : {memDescription, memNote, memToDo}) memo->removeEventFilter(this);
  CodePanel->Editor->Memo->removeEventFilter(this);
  PageControl->blockSignals(true);
  Guarded([this] { Grid->SaveColumnWidths(GridWidthsKey(layout_)); });
}

// The controls are made once, and ShowCurrentObject fills and shows or hides them for each focused
// row. The General page holds both the property editor and the code panel, of which
// ShowCurrentObject shows at most one.
void TFormGrid::BuildDetails() {
  pDetails = new QWidget(Panel1);
  pDetails->setFixedHeight(layout_.DetailsHeight);
  auto* details = new QVBoxLayout(pDetails);
  details->setContentsMargins(0, 4, 0, 0);
  details->setSpacing(2);
  auto* header = new QLabel(QStringLiteral("Properties"), pDetails);
  header->setObjectName(QStringLiteral("lProperties"));
  details->addWidget(header);
  PageControl = new QTabWidget(pDetails);
  details->addWidget(PageControl, 1);
  Panel1Layout->addWidget(pDetails);

  Properties = new TPropertiesEditor;
  for (const TGridPropertySpec& item : layout_.Properties)
    Properties->AddProperty(item.Column, item.Row, 0, item.Caption, item.Property,
                            static_cast<TPropertiesEditorType>(item.EditorType), item.Choices);
  CodePanel = new TCodePanel;
  CodePanel->ApplyEditorSettings();
  if (layout_.CodeKind && controller_->Kind() == TVELObjectType::View) {
    // The button's connections to the panel go first, or one click would run the panel's own
    // action as well as the query builder.
    QObject::disconnect(CodePanel->Button2, &QPushButton::clicked, CodePanel, nullptr);
    CodePanel->Button2->setText(QStringLiteral("Query builder..."));
    CodePanel->Button2->resize(140, CodePanel->Button2->height());
    CodePanel->Button2->show();
    connect(CodePanel->Button2, &QPushButton::clicked, this, GuardedSlot([this] { bQueryBuilderClick(); }));
  }
  memDescription = new QPlainTextEdit;
  memNote = new QPlainTextEdit;
  lbDomainUsage = new QListWidget;
  PreviewPanel = new TCodePanel;
  PreviewPanel->ApplyEditorSettings();
  memToDo = new QPlainTextEdit;

  // Captions, control lists and pageTexts_ are all indexed by page number, so their order must
  // follow the page constants.
  const char* captions[pgCount] = {"General", "Description", "Note", "Domain usage", "Preview SQL", "To do"};
  const std::array<std::vector<QWidget*>, pgCount> controls{{{Properties, CodePanel},
                                                             {memDescription},
                                                             {memNote},
                                                             {lbDomainUsage},
                                                             {PreviewPanel},
                                                             {memToDo}}};
  for (int i = 0; i < pgCount; ++i) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    QLabel*& text = pageTexts_[static_cast<std::size_t>(i)];
    text = new QLabel(page);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 1);
    // These controls were created without a parent; adding them to the layout makes the page their
    // parent and owner.
    for (QWidget* control : controls[static_cast<std::size_t>(i)]) layout->addWidget(control, 1);
    PageControl->addTab(page, QString::fromUtf8(captions[i]));
  }
  for (QPlainTextEdit* memo : {memDescription, memNote, memToDo}) memo->installEventFilter(this);
  CodePanel->Editor->Memo->installEventFilter(this);
}

// The grid is not refreshed here: GridButtonClick does that itself, and EditObjectsInGrid relies
// on FormShow.
TVELNamedObject* TFormGrid::NewRowObject() { return controller_->NewRowObject(); }

void TFormGrid::FormShow() {
  Grid->Refresh();
  TVELDataDictionary& working = controller_->Working();
  // An ID of -1 means no particular row is wanted, so the first object is taken if there is one.
  // With no object to focus, ShowCurrentObject still has to run to put up the empty state.
  TVELNamedObject* focus = FocusID != -1 ? working.FindByID(FocusID) : (working.Count() > 0 ? working.GetObject(0) : nullptr);
  if (focus != nullptr)
    SelectRow(focus);
  else
    ShowCurrentObject();

  const bool domains = controller_->Kind() == TVELObjectType::Domain;
  PageControl->setTabVisible(pgDomainUsage, domains);
  PageControl->setTabVisible(pgPreview, !domains || working.DatabaseSettings->enabledomains);
  const char* captions[pgCount] = {"General", "Description", "Note", "Domain usage", "Preview SQL", "To do"};
  std::vector<bool> visible;
  for (int i = 0; i < pgCount; ++i) visible.push_back(PageControl->isTabVisible(i));
  // The numbering depends on which tabs are visible, so visibility is settled first.
  const TStringList numbered = NumberVisibleTabs(TStringList(std::begin(captions), std::end(captions)), visible);
  for (int i = 0; i < pgCount; ++i) PageControl->setTabText(i, ToQString(numbered[static_cast<std::size_t>(i)]));
  {
    // With the signal blocked the page handler runs just once, through the direct call below, even
    // if General was already the current page.
    const QSignalBlocker quiet(PageControl);
    PageControl->setCurrentIndex(pgGeneral);
  }
  PageControlChange();
}

void TFormGrid::SelectRow(TVELNamedObject* object) {
  Grid->SelectObject(object);
  // Called directly so the details are loaded even when the grid reports no focus change.
  ShowCurrentObject();
}

// Loads the detail controls from the focused object, or empties and hides them when there is none.
// For an unchanged object it reloads without writing first, so text that is still only in the
// controls must have been written before the call.
void TFormGrid::ShowCurrentObject() {
  TVELNamedObject* focused = Grid->GetFocusedObject();
  // What was typed for the copy that loses the focus stays with it.
  if (CurrentObject != nullptr && CurrentObject != focused) {
    // Both writers store into CurrentObject, so they must run before it is switched, or the text
    // would land in the wrong copy.
    WriteCode();
    WriteMemos();
  }
  CurrentObject = focused;
  const bool code = CurrentObject != nullptr && controller_->IsCodeKind();
  // A null object or one of another type gives null here, and the description and note memos then
  // stay empty.
  const auto* typed = dynamic_cast<const TVELDatabaseObject*>(CurrentObject);
  Properties->SetObject(code ? nullptr : CurrentObject);
  Properties->Relayout();
  SetMemoText(*memToDo, CurrentObject ? CurrentObject->ToDo : std::string());
  SetMemoText(*memDescription, typed ? typed->Comment : std::string());
  SetMemoText(*memNote, typed ? typed->Note : std::string());
  CodePanel->SetCode(code ? CurrentObject->GetPropertyValue("Code") : std::string());
  if (CurrentObject != nullptr && controller_->Kind() == TVELObjectType::Domain &&
      PageControl->currentIndex() == pgDomainUsage)
    RefreshDomainUsage();
  if (CurrentObject == nullptr) lbDomainUsage->clear();

  const bool has = CurrentObject != nullptr;
  for (QWidget* memo : std::initializer_list<QWidget*>{memToDo, memDescription, memNote, lbDomainUsage, PreviewPanel})
    memo->setVisible(has);
  Properties->setVisible(has && !code);
  CodePanel->setVisible(code);
  for (int i = 0; i < pgCount; ++i) {
    QLabel* text = pageTexts_[static_cast<std::size_t>(i)];
    const bool empty = !has;
    text->setText(empty ? QString::fromUtf8(kGridNoObject) : QString());
    text->setVisible(empty);
  }
  // Brings the open page's usage list or preview in line with the new object. It can also move the
  // focus to that page's text control.
  PageControlChange();
}

QString TFormGrid::PageText(int page) const {
  if (page < 0 || page >= pgCount) return {};
  QLabel* text = pageTexts_[static_cast<std::size_t>(page)];
  // isHidden looks at the label's own state, so a message on a tab that is not in front is still
  // returned, where isVisible would be false.
  return text->isHidden() ? QString() : text->text();
}

// Focuses the page's text control and computes usage and preview only when their page is open. The
// isVisible tests leave the focus alone while a control is hidden, as the memos are when no object
// is selected.
void TFormGrid::PageControlChange() {
  const int page = PageControl->currentIndex();
  QPlainTextEdit* memo = page == pgDescription ? memDescription : page == pgNote ? memNote : page == pgToDo ? memToDo : nullptr;
  if (memo != nullptr && memo->isVisible()) memo->setFocus();
  switch (page) {
    case pgGeneral:
      if (CodePanel->isVisible()) CodePanel->SetFocus();
      break;
    case pgDomainUsage:
      if (CurrentObject != nullptr) RefreshDomainUsage();
      break;
    case pgPreview: RunPreview(); break;
    default: break;
  }
}

void TFormGrid::RefreshDomainUsage() {
  lbDomainUsage->clear();
  if (CurrentObject == nullptr) return;
  for (const std::string& name : controller_->DomainUsage(*CurrentObject)) lbDomainUsage->addItem(ToQString(name));
}

void TFormGrid::RunPreview() {
  PreviewPanel->SetCode("Generating SQL. Please wait...");
  // The preview shows what was typed so far, not what was last written.
  WriteCode();
  WriteMemos();
  // With no row focused the controller is still called, with null; only the focus step is skipped.
  PreviewPanel->SetCode(controller_->PreviewSQL(CurrentObject));
  if (CurrentObject != nullptr) PreviewPanel->SetFocus();
}

// The sender tells the action. eventFilter passes the same button objects for the keyboard, so
// both ways share the confirmation and the choice of the next row.
void TFormGrid::GridButtonClick(QObject* sender) {
  if (sender == Grid->AddButton.data()) {
    TVELNamedObject* added = NewRowObject();
    Grid->Refresh();
    SelectRow(added);
  } else if (sender == Grid->DeleteButton.data()) {
    TVELNamedObject* focused = Grid->GetFocusedObject();
    if (focused == nullptr) return;
    if (!ConfirmDelete(TGridEditController::DeleteDescription(*focused))) return;
    // The next row to focus is found while the grid still has its rows: the one below, or the one
    // above if there is none. Deleting the last of rows 0 to 2 finds nothing at 3 and takes row 1.
    // Its object is remembered because the nodes do not outlast Clear.
    const int row = Grid->RowOf(Grid->FindObjectNode(focused));
    TVELGridNode* next = Grid->Node(row + 1);
    if (next == nullptr) next = Grid->Node(row - 1);
    TVELNamedObject* remembered = next != nullptr ? next->Object : nullptr;
    // Reset before the delete, so that ShowCurrentObject does not write the memos into a copy that
    // is gone. The grid is cleared first for the same reason: its nodes point at the objects.
    CurrentObject = nullptr;
    Grid->Clear();
    controller_->DeleteRowObject(focused);
    Grid->Refresh();
    if (sortColumn_ >= 0) Grid->SortTree(sortColumn_, sortDirection_);
    if (remembered != nullptr)
      SelectRow(remembered);
    else
      ShowCurrentObject();
  }
}

void TFormGrid::HeaderClick(int column) {
  // Another column starts ascending and the same one flips: clicks on columns 1, 1 and 2 sort
  // ascending, descending and ascending.
  sortDirection_ = column == sortColumn_ && sortDirection_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder;
  sortColumn_ = column;
  Grid->SortTree(column, sortDirection_);
}

void TFormGrid::bQueryBuilderClick() {
  TFormQueryBuilder builder(this, &controller_->Edited());
  if (RunModal(builder) != mrOK) return;
  InsertQuery(builder.SQLText());
  CodePanel->SetFocus();
}

void TFormGrid::InsertQuery(const std::string& query) {
  if (CurrentObject == nullptr || controller_->Kind() != TVELObjectType::View) return;
  // Starts from the text in the panel, not the stored code, so typing that was not yet written is
  // kept; WriteCode then stores the merged text.
  CodePanel->SetCode(InsertQueryIntoViewCode(CodePanel->GetCode(), query));
  WriteCode();
}

void TFormGrid::WriteCode() {
  if (CurrentObject == nullptr || !controller_->IsCodeKind()) return;
  const std::string code = CodePanel->GetCode();
  // This runs on focus loss, row change, preview and closing, so unchanged code is kept from going
  // through SetPropertyValue each time.
  if (CurrentObject->GetPropertyValue("Code") != code) CurrentObject->SetPropertyValue("Code", code);
}

void TFormGrid::WriteMemos() {
  auto* typed = dynamic_cast<TVELDatabaseObject*>(CurrentObject);
  if (typed == nullptr) return;
  typed->ToDo = MemoText(*memToDo);
  typed->Comment = MemoText(*memDescription);
  typed->Note = MemoText(*memNote);
}

// False means the grid could not end its cell edit, and done then keeps the window open. Code and
// memos are written either way.
bool TFormGrid::CommitEdits() {
  const bool kept = Grid->EndEditing();
  WriteCode();
  WriteMemos();
  return kept;
}

// QDialog routes accept and reject through here, so returning before the base call is what keeps
// the window open.
void TFormGrid::done(int result) {
  if (result == mrOK) {
    // Offscreen windows get no focus events: the running edit, the code and
    // the memos are written here.
    if (!CommitEdits()) return;
    Guarded([this] { controller_->WriteBack(); });
  } else {
    // Stays false unless the user declines the question, so with nothing to lose the window simply
    // closes.
    bool keep = false;
    Guarded([&] {
      // The code and memos typed last count as work, though no focus left them.
      WriteCode();
      WriteMemos();
      const TStringList lost = controller_->NewRowsWithWork();
      if (lost.empty()) return;
      keep = !Confirm(lost.size() == 1 ? "Discard the new object \"" + lost.front() + "\" and everything entered for it?"
                                       : "Discard the " + std::to_string(lost.size()) +
                                             " new objects and everything entered for them?");
    });
    if (keep) return;
  }
  TFormSimple::done(result);
}

bool TFormGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == CodePanel->Editor->Memo) Guarded([this] { WriteCode(); });
    if (watched == memToDo || watched == memNote || watched == memDescription) Guarded([this] { WriteMemos(); });
  }
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // Of the three modifiers only Ctrl may be down: Ctrl+Shift+Delete does not match, while the
    // keypad flag is masked out, so Insert on the keypad does.
    const bool mine = widget != nullptr && widget->window() == this &&
                      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) ==
                          Qt::ControlModifier &&
                      (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete);
    if (mine) {
      // Claimed here so an editor's own copy or word delete never sees it.
      event->accept();
      // Qt sends ShortcutOverride ahead of the KeyPress for the same stroke. Both are claimed, but
      // acting only on the second runs the command once.
      if (event->type() == QEvent::KeyPress) {
        QObject* button = key->key() == Qt::Key_Insert ? static_cast<QObject*>(Grid->AddButton.data())
                                                       : static_cast<QObject*>(Grid->DeleteButton.data());
        Guarded([&] {
          // If the cell edit cannot be ended, neither adding nor deleting goes ahead.
          if (Grid->EndEditing()) GridButtonClick(button);
        });
      }
      return true;
    }
  }
  return TFormSimple::eventFilter(watched, event);
}

// True only after OK; a null model or a cancelled window gives false. A negative id leaves FocusID
// at its default.
bool EditObjectsInGrid(TVELDataDictionary* model, TVELObjectType kind, int32_t id, bool isNew) {
  if (model == nullptr) return false;
  TVELProject* project = AppContext().ActiveProject;
  // The project counts only if the model is its own dictionary; otherwise there are no name
  // templates and no diagram rule to apply.
  if (project != nullptr && &project->DataDictionary != model) project = nullptr;
  TFormGrid form(MainWindowWidget(), kind, *model, project ? &project->Settings.NameTemplates : nullptr);
  if (isNew)
    form.FocusID = form.NewRowObject()->ID;
  else if (id >= 0)
    form.FocusID = id;
  if (RunModal(form) != mrOK) return false;
  // Lets events left over from the closed window finish before the diagrams are touched, while
  // user input waits.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (kind == TVELObjectType::View && project != nullptr) project->Diagrams.EnforceMainDiagramRule();
  return true;
}
