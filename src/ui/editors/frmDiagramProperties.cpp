#include "ui/editors/frmDiagramProperties.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zFilteredListBox.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

QToolButton* NewStripButton(QWidget* parent, const char* name, const char* glyph, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);
  button->setIcon(QIcon(QString::fromLatin1(glyph)));
  button->setToolTip(QString::fromUtf8(hint));
  return button;
}

TVELDataDictionary* DiagramModel(const TVELDiagram& diagram) {
  return diagram.Diagrams != nullptr ? diagram.Diagrams->DataDictionary : nullptr;
}

}  // namespace

TFormDiagramProperties::TFormDiagramProperties(QWidget* parent, TVELDiagram& diagram, int startPage)
    : TFormSimple(parent, "FormDiagramProperties"), Diagram(diagram) {
  SetSizeable(false);
  resize(487, 498);
  setWindowTitle(ToQString("Diagram : " + diagram.Name));
  PageControl = new QTabWidget(Panel1);
  Panel1Layout->addWidget(PageControl, 1);

  auto* general = new QWidget(PageControl);
  PageControl->addTab(general, QStringLiteral("General"));
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->setContentsMargins(8, 8, 8, 8);
  lDiagramName = new QLabel(QStringLiteral("Diagram name:"), general);
  eDiagramName = new QLineEdit(general);
  eDiagramName->setObjectName(QStringLiteral("eDiagramName"));
  lDiagramName->setBuddy(eDiagramName);
  auto* lDescription = new QLabel(QStringLiteral("Description:"), general);
  memDescription = new QPlainTextEdit(general);
  memDescription->setObjectName(QStringLiteral("memDescription"));
  lDescription->setBuddy(memDescription);
  generalLayout->addWidget(lDiagramName);
  generalLayout->addWidget(eDiagramName);
  generalLayout->addSpacing(8);
  generalLayout->addWidget(lDescription);
  generalLayout->addWidget(memDescription, 1);

  auto* objects = new QWidget(PageControl);
  PageControl->addTab(objects, QStringLiteral("Add/remove objects"));
  BuildObjectsPage(objects);
  PageControl->setTabVisible(pgObjects, !diagram.IsMainDiagram);
  if (startPage >= 0 && startPage < PageControl->count() && PageControl->isTabVisible(startPage))
    PageControl->setCurrentIndex(startPage);

  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int page) {
    if (page == pgGeneral) FocusName();
  }));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Managingsubdiagrams"); }));
}

TFormDiagramProperties::~TFormDiagramProperties() { PageControl->blockSignals(true); }

void TFormDiagramProperties::BuildObjectsPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* strip = new QHBoxLayout;
  sbCheckAll = NewStripButton(page, "sbCheckAll", ":/glyphs/CHECK.png", "Select all");
  sbUncheckAll = NewStripButton(page, "sbUncheckAll", ":/glyphs/UNCHECK.png", "Deselect all");
  sbCheckAllInActiveDiagram = NewStripButton(page, "sbCheckAllInActiveDiagram", ":/glyphs/CHOICE.png",
                                             "Select all objects of your active diagram");
  lSelected = new QLabel(page);
  lSelected->setObjectName(QStringLiteral("lSelected"));
  // Room for the count of a large model without cutting it.
  lSelected->setMinimumWidth(lSelected->fontMetrics().horizontalAdvance(QStringLiteral("9999 of 9999 items selected.")));
  cbFilter = new TVELLabeledFilterComboBox(page);
  cbFilter->setObjectName(QStringLiteral("cbFilter"));
  cbFilter->setMinimumWidth(150);
  sbFilter = new QToolButton(page);
  sbFilter->setObjectName(QStringLiteral("sbFilter"));
  sbFilter->setText(QStringLiteral("Filter"));
  for (QWidget* widget : {static_cast<QWidget*>(sbCheckAll), static_cast<QWidget*>(sbUncheckAll),
                          static_cast<QWidget*>(sbCheckAllInActiveDiagram), static_cast<QWidget*>(lSelected)})
    strip->addWidget(widget);
  strip->addStretch(1);
  // The combo's caption is its sibling, placed beside it on every move.
  strip->addSpacing(QFontMetrics(font()).horizontalAdvance(QStringLiteral("Filter:")) + 8);
  strip->addWidget(cbFilter);
  strip->addWidget(sbFilter);
  layout->addLayout(strip);
  lFilter = new QLabel(page);
  lFilter->setObjectName(QStringLiteral("lFilter"));
  layout->addWidget(lFilter);
  List = new TVELFilteredListBox(page);
  List->setObjectName(QStringLiteral("List"));
  List->SelectedLabel = lSelected;
  List->FilterLabel = lFilter;
  cbFilter->FilteredListBox = List;
  layout->addWidget(List, 1);

  connect(sbCheckAll, &QToolButton::clicked, this, GuardedSlot([this] { List->CheckAll(); }));
  connect(sbUncheckAll, &QToolButton::clicked, this, GuardedSlot([this] { List->UncheckAll(); }));
  connect(sbCheckAllInActiveDiagram, &QToolButton::clicked, this,
          GuardedSlot([this] { sbCheckAllInActiveDiagramClick(); }));
  connect(sbFilter, &QToolButton::clicked, this, GuardedSlot([this] { cbFilter->Click(); }));
}

void TFormDiagramProperties::InitControls() {
  eDiagramName->setText(ToQString(Diagram.Name));
  memDescription->setPlainText(ToQString(Diagram.Description));
  TVELProject* project = AppContext().ActiveProject;
  cbFilter->SetFilterHistory(project != nullptr ? project->Settings.StoredFilters.GetValue(kFilterKey) : std::string());
  if (Diagram.IsMainDiagram) return;
  List->AllItems.clear();
  if (const TVELDataDictionary* model = DiagramModel(Diagram))
    for (TVELNamedObject* object : DiagramCandidates(*model)) List->AllItems.push_back({DiagramItemText(*object), object});
  List->ApplyFilter();
  sbCheckAllInActiveDiagramClick();
}

void TFormDiagramProperties::sbCheckAllInActiveDiagramClick() {
  // The active diagram may be another one than the edited diagram.
  const TVELDiagram* active = AppContext().ActiveDiagram != nullptr ? AppContext().ActiveDiagram : &Diagram;
  TStringList names;
  if (const TVELDataDictionary* model = DiagramModel(Diagram))
    for (const TVELNamedObject* object : ShownCandidates(*model, *active)) names.push_back(DiagramItemText(*object));
  List->SetCheckedItems(names);
}

void TFormDiagramProperties::FormShow() {
  if (PageControl->currentIndex() == pgGeneral) FocusName();
}

void TFormDiagramProperties::FocusName() {
  if (eDiagramName->isVisible()) eDiagramName->setFocus();
}

void TFormDiagramProperties::Apply() {
  const std::string name(TrimView(FromQString(eDiagramName->text())));
  if (Diagram.Diagrams != nullptr) {
    try {
      CheckDiagramName(*Diagram.Diagrams, Diagram, name, FromQString(lDiagramName->text()));
    } catch (...) {
      PageControl->setCurrentIndex(pgGeneral);
      FocusName();
      throw;
    }
  }
  Diagram.SetName(name);
  Diagram.Description = FromQString(memDescription->toPlainText());
  if (TVELProject* project = AppContext().ActiveProject)
    project->Settings.StoredFilters.SetValue(kFilterKey, cbFilter->GetFilterHistory());
  if (Diagram.IsMainDiagram) return;
  auto named = [](const std::vector<TVELObject*>& objects) {
    std::vector<TVELNamedObject*> result;
    for (TVELObject* object : objects)
      if (auto* named = dynamic_cast<TVELNamedObject*>(object)) result.push_back(named);
    return result;
  };
  ApplyDiagramObjects(Diagram, named(List->GetCheckedObjects()), named(List->GetUncheckedObjects()));
}

void TFormDiagramProperties::done(int result) {
  if (result == mrOK && !Guarded([this] { Apply(); })) return;
  TFormSimple::done(result);
}

bool ShowDiagramProperties(TVELDiagram* diagram, int startPage) {
  if (diagram == nullptr) return false;
  TFormDiagramProperties form(MainWindowWidget(), *diagram, startPage);
  return RunModal(form) == mrOK;
}

bool EditDiagramProperties(TVELDiagram* diagram, int startPage) {
  if (diagram == nullptr) return false;
  TVELUndoList* undo = AppContext().UndoList;
  if (undo == nullptr) return ShowDiagramProperties(diagram, startPage);
  return EditDiagramCommand(*undo, *diagram, [&] { return ShowDiagramProperties(diagram, startPage); });
}
