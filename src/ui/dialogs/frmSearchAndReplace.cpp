#include "ui/dialogs/frmSearchAndReplace.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/frmProgress.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmListResults.h"
#include "ui/dialogs/zDialogStrip.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

// Whole words and regular expression are not kept between runs of the program.
TVELSearchOptions& RunSearchOptions() {
  static TVELSearchOptions options;
  return options;
}
std::vector<std::string>& RunScopeKeys() {
  static std::vector<std::string> keys;
  return keys;
}

TVELProject& SearchProject() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No active project.");
  return *project;
}

constexpr int kScopeKeyRole = Qt::UserRole + 1;

// Hides the progress window on every way out.
struct TSearchProgress {
  explicit TSearchProgress(std::string_view text) { ShowProgressForm(text); }
  ~TSearchProgress() { HideProgressForm(); }
  TSearchProgress(const TSearchProgress&) = delete;
  TSearchProgress& operator=(const TSearchProgress&) = delete;
};

int RunModelSearch(const TVELMessageEvent& onHit, TVELNamedObjectsList* hits) {
  TSearchProgress progress("Searching.");
  TVELObjectRefs objects;
  SearchProject().DataDictionary.GetAllObjects(objects);
  return SearchModel(CurrentSearchOptions(), onHit, hits, objects, ChosenSearchScopeKeys());
}

}  // namespace

const TVELSearchOptions& CurrentSearchOptions() {
  TVELSearchOptions& options = RunSearchOptions();
  const TVELProgramOptions& kept = ProgramOptions();
  options.Text = kept.SearchText;
  options.Replacement = kept.ReplaceText;
  options.CaseSensitive = kept.SearchCaseSensitive;
  return options;
}

const std::vector<std::string>& ChosenSearchScopeKeys() { return RunScopeKeys(); }

TFormSearchAndReplace::TFormSearchAndReplace(QWidget* parent, bool searchOnly)
    : TFormSTD(parent, "FormSearchAndReplace"), searchOnly_(searchOnly) {
  HelpTopic = "Searchinginmodel";
  resize(400, 380);
  PageControl = new QTabWidget(Panel1);
  Panel1Layout->addWidget(PageControl, 1);

  tsSearch = new QWidget();
  PageControl->addTab(tsSearch, QStringLiteral("Search"));
  gbSearchAndReplace = new QGroupBox(tsSearch);
  eSearch = new TVELLabeledEdit(gbSearchAndReplace);
  eSearch->setObjectName(QStringLiteral("eSearch"));
  eSearch->SetLabelPosition(lpLeft);
  eSearch->BoundLabel()->SetCaption(QStringLiteral("Text to find:"));
  eReplace = new TVELLabeledEdit(gbSearchAndReplace);
  eReplace->setObjectName(QStringLiteral("eReplace"));
  eReplace->SetLabelPosition(lpLeft);
  eReplace->BoundLabel()->SetCaption(QStringLiteral("Replace with:"));
  gbOptions = new QGroupBox(QStringLiteral("Options: "), tsSearch);
  chCaseSensitive = new QCheckBox(QStringLiteral("Case sensitive"), gbOptions);
  chWholeWordsOnly = new QCheckBox(QStringLiteral("Whole words only"), gbOptions);
  chRegularExpression = new QCheckBox(QStringLiteral("Regular expression"), gbOptions);

  tsScope = new QWidget();
  PageControl->addTab(tsScope, QStringLiteral("Scope"));
  auto* scopeLayout = new QVBoxLayout(tsScope);
  auto* strip = new QHBoxLayout();
  sbCheckAll = NewDialogStripButton(tsScope, "sbCheckAll", ":/glyphs/CHECK.png", "Select all", false);
  sbUncheckAll = NewDialogStripButton(tsScope, "sbUncheckAll", ":/glyphs/UNCHECK.png", "Deselect all", false);
  strip->addWidget(sbCheckAll);
  strip->addWidget(sbUncheckAll);
  strip->addStretch(1);
  scopeLayout->addLayout(strip);
  tvScope = new QTreeWidget(tsScope);
  tvScope->setHeaderHidden(true);
  scopeLayout->addWidget(tvScope, 1);
  connect(sbCheckAll, &QToolButton::clicked, this, GuardedSlot([this] { CheckAll(true); }));
  connect(sbUncheckAll, &QToolButton::clicked, this, GuardedSlot([this] { CheckAll(false); }));
}

void TFormSearchAndReplace::CheckAll(bool checked) {
  for (int i = 0; i < tvScope->topLevelItemCount(); ++i) {
    QTreeWidgetItem* kind = tvScope->topLevelItem(i);
    for (int j = 0; j < kind->childCount(); ++j) kind->child(j)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TFormSearchAndReplace::InitControls() {
  tvScope->clear();
  const TVELDatabaseSettings* settings = SearchProject().DataDictionary.DatabaseSettings.get();
  for (const TVELScopeKind& kind : BuildSearchScope(settings)) {
    auto* kindItem = new QTreeWidgetItem(tvScope, QStringList(ToQString(kind.Caption)));
    kindItem->setFlags(kindItem->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    for (const TVELScopeProperty& property : kind.Properties) {
      auto* item = new QTreeWidgetItem(kindItem, QStringList(ToQString(property.Caption)));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setData(0, kScopeKeyRole, ToQString(property.Key));
      item->setCheckState(0, Qt::Checked);
    }
  }
  tvScope->expandAll();

  const TVELSearchOptions& options = CurrentSearchOptions();
  eSearch->setText(ToQString(options.Text));
  eReplace->setText(ToQString(options.Replacement));
  chCaseSensitive->setChecked(options.CaseSensitive);
  chWholeWordsOnly->setChecked(options.WholeWords);
  chRegularExpression->setChecked(options.RegularExpression);

  if (searchOnly_) {
    eReplace->hide();
    bOK->setText(QStringLiteral("Search"));
    setWindowTitle(QStringLiteral("Search"));
  } else {
    bOK->setText(QStringLiteral("Search && replace..."));
    bOK->setFixedWidth(std::max(120, bOK->sizeHint().width()));
    setWindowTitle(QStringLiteral("Search & replace"));
    ArrangeButtons();
  }
  gbSearchAndReplace->setGeometry(8, 8, 340, 0);
  ArrangeGroupBoxControls(gbSearchAndReplace, 340, 98, 24);
  gbOptions->setGeometry(8, gbSearchAndReplace->geometry().bottom() + 1 + 16, 340, 0);
  ArrangeGroupBoxControls(gbOptions, 340, 98, 24);

  TStringList unselected;
  SplitString(ProgramOptions().UnselectedScopeList, unselected, ",");
  for (int i = 0; i < tvScope->topLevelItemCount(); ++i) {
    QTreeWidgetItem* kind = tvScope->topLevelItem(i);
    for (int j = 0; j < kind->childCount(); ++j) {
      QTreeWidgetItem* item = kind->child(j);
      const std::string key = FromQString(item->data(0, kScopeKeyRole).toString());
      for (const std::string& off : unselected)
        if (off == key) item->setCheckState(0, Qt::Unchecked);
    }
  }
  PageControl->setCurrentWidget(tsSearch);
  if (eSearch->isEnabled()) eSearch->setFocus();
}

void TFormSearchAndReplace::ApplyChanges() {
  if (eSearch->text().isEmpty()) {
    PageControl->setCurrentWidget(tsSearch);
    eSearch->setFocus();
    throw EVELError("Please enter a text to find.");
  }
  TVELProgramOptions& kept = ProgramOptions();
  kept.SearchText = FromQString(eSearch->text());
  kept.ReplaceText = FromQString(eReplace->text());
  kept.SearchCaseSensitive = chCaseSensitive->isChecked();
  RunSearchOptions().WholeWords = chWholeWordsOnly->isChecked();
  RunSearchOptions().RegularExpression = chRegularExpression->isChecked();

  TStringList unselected;
  std::vector<std::string>& chosen = RunScopeKeys();
  chosen.clear();
  for (int i = 0; i < tvScope->topLevelItemCount(); ++i) {
    QTreeWidgetItem* kind = tvScope->topLevelItem(i);
    for (int j = 0; j < kind->childCount(); ++j) {
      QTreeWidgetItem* item = kind->child(j);
      const std::string key = FromQString(item->data(0, kScopeKeyRole).toString());
      if (item->checkState(0) == Qt::Checked)
        chosen.push_back(key);
      else
        unselected.push_back(key);
    }
  }
  kept.UnselectedScopeList = JoinStrings(unselected, ",");
}

bool ShowSearchAndReplace(bool searchOnly) {
  TFormSearchAndReplace form(MainWindowWidget(), searchOnly);
  return RunModal(form) == mrOK;
}

void SearchCommand(const TVELMessageEvent& onHit) {
  if (!ShowSearchAndReplace(true)) return;
  RunModelSearch(onHit, nullptr);
}

void SearchAndReplaceCommand() {
  if (!ShowSearchAndReplace(false)) return;
  TVELNamedObjectsList hits;
  RunModelSearch(nullptr, &hits);
  if (hits.Count() == 0) throw EVELError("Nothing found.");
  if (!ShowSearchResults(hits)) return;
  TVELReplaceOutcome outcome;
  {
    TSearchProgress progress("Replacing text for selected search results.");
    outcome = ReplaceInSearchResults(CurrentSearchOptions(), hits);
  }
  SearchProject().RefreshAllDiagrams();
  if (outcome.Processed > 0) ShowInfo(Fmt("Finished. %d properties affected.", outcome.Processed));
  if (!outcome.Refusals.empty()) ShowError("These texts were left unchanged:\n" + JoinStrings(outcome.Refusals, "\n"));
}
