/*
 * Shows the result of a comparison in a panel and lets the user copy its detail lines or save the
 * whole as an HTML page. The constructor builds the panel over a list of differences it only
 * references, so that list must outlive the form. When the form shows, the selection and the
 * status counts are worked out first, because the filter state and the summary window both depend
 * on them. Copying reads the rows of one detail grid, while the export reads the differences
 * themselves and takes its captions from the panel.
 */
#include "ui/dialogs/frmCompareDifferences.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include "compare/zDifferences.h"
#include "compare/zDifferencesHtml.h"
#include "elements/zSettingsList.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/frmComparisonSummary.h"
#include "ui/dialogs/zCompareDifferencesText.h"
#include "ui/dialogs/zDifferencesView.h"
#include "utils/zDateUtils.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zEncoding.h"

// A null target adds no kinds, so with both null the view, procedure and sequence buttons are
// hidden and only the domain button is switched on here. The status and table buttons are left as
// they are.
void ShowComparedKindFilters(TVELDifferencesGrid& grid, const TVELDatabaseSettings* one,
                             const TVELDatabaseSettings* other) {
  // Takes a pointer to a bool member, so one null-checked test serves each kind. If only the other
  // side has enablesequences set, the result is still true.
  const auto either = [&](bool TVELDatabaseSettings::*kind) {
    return (one != nullptr && one->*kind) || (other != nullptr && other->*kind);
  };
  // The panel's buttons: four statuses, then tables, views, procedures, domains, sequences, rules.
  grid.GetFilterButton(5)->setVisible(either(&TVELDatabaseSettings::enableviews));
  grid.GetFilterButton(6)->setVisible(either(&TVELDatabaseSettings::enableprocedures));
  grid.GetFilterButton(7)->setVisible(true);
  grid.GetFilterButton(8)->setVisible(either(&TVELDatabaseSettings::enablesequences));
}

TFormCompareDifferences::TFormCompareDifferences(QWidget* owner, TVELDifferences& differences,
                                                 const std::string& sourceName, const std::string& destinationName)
    : TFormSimple(owner, "FormCompareDifferences"),
      differences_(differences),
      sourceName_(sourceName),
      destinationName_(destinationName) {
  setWindowTitle(QStringLiteral("Comparison results"));
  resize(818, 514);
  bHelp->hide();
  lInfo = new QLabel(QStringLiteral("Here you can see the differences between the selected sources. Use the "
                                    "\"filter buttons\" for a better overview of the differences."),
                     Panel1);
  lInfo->setWordWrap(true);
  Panel1Layout->addWidget(lInfo);
  Panel = new TVELDifferencesPanel(Panel1);
  Panel->SetImages(&DifferenceImages());
  Panel->SetDifferences(&differences_);
  Panel->ShowAllStatuses();
  Panel->SetSelectionVisible(false);
  Panel->SetActionVisible(false);
  Panel->SetSourceOnlyCaption("Only found in " + sourceName_);
  Panel->SetDestinationOnlyCaption("Only found in " + destinationName_);
  Panel->SetSourceCaption("Found in " + sourceName_);
  Panel->SetDestinationCaption("Found in " + destinationName_);
  Panel1Layout->addWidget(Panel, 1);
  Panel->SetUpperHeight(160);
  // Each grid gets its own action, and the slot captures that grid's pointer, so Copy takes the
  // lines of the side whose menu was opened.
  for (TVELGridBase* grid : {static_cast<TVELGridBase*>(Panel->LeftDetailsGrid()),
                             static_cast<TVELGridBase*>(Panel->RightDetailsGrid())}) {
    auto* copy = new QAction(QStringLiteral("Copy"), grid);
    grid->View()->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->View()->addAction(copy);
    connect(copy, &QAction::triggered, this, GuardedSlot([this, grid] { CopyDetails(*grid); }));
  }
  // Placed by hand in the parent of the OK button, so its text must be set before sizeHint gives
  // the width.
  bExport = new QPushButton(QStringLiteral("Export to HTML file..."), bOK->parentWidget());
  bExport->setGeometry(8, 8, bExport->sizeHint().width(), TVELBaseForm::kButtonHeight);
  connect(bExport, &QPushButton::clicked, this, GuardedSlot([this] { ExportClick(); }));
}

void TFormCompareDifferences::FormShow() {
  SelectChangedDifferences(differences_);
  CountDifferenceStatuses(differences_);
  // Also true when the comparison found nothing at all, since the unchanged count is not looked
  // at. One changed object is enough to make it false.
  const bool onlyIdentical =
      differences_.ChangedCount == 0 && differences_.LeftOnlyCount == 0 && differences_.RightOnlyCount == 0;
  Panel->ResultsGrid()->GetFilterButton(0)->SetDown(onlyIdentical);
  Panel->RefreshGrid();
  Panel->FocusFirstRow();
  // A zero delay runs the slot once control is back in the event loop, so the summary does not
  // hold up FormShow. With the form as context, the call is dropped if the form is destroyed
  // first.
  QTimer::singleShot(0, this, GuardedSlot([this] {
    ShowComparisonSummary(this, sourceName_, destinationName_, differences_.LeftOnlyCount,
                          differences_.RightOnlyCount, differences_.UnchangedCount, differences_.ChangedCount);
    // The summary came up over the results as they opened: the keys go back
    // to the results' first row, not to whatever window the platform picks.
    activateWindow();
  }));
}

// Takes every node of the grid, not just a selected one, and leaves the removal of the marks to
// DifferencesCopyText.
void TFormCompareDifferences::CopyDetails(TVELGridBase& grid) {
  std::vector<std::string> lines;
  for (int i = 0; i < grid.NodeCount(); ++i) lines.push_back(grid.DoGetText(grid.Node(i), 0));
  QGuiApplication::clipboard()->setText(ToQString(DifferencesCopyText(lines)));
}

void TFormCompareDifferences::ExportClick() {
  const std::filesystem::path file =
      SaveFileDialog("differences.html", {}, "HTML file (*.html)|*.html|All files (*.*)|*.*", "html");
  // An empty path means no file was chosen. Both this and a refused output file end the export
  // before anything is generated.
  if (file.empty() || !PrepareOutputFile(file)) return;
  TVELSettingsList settings;
  settings.SetValue("FILENAME", FromSystemPath(file));
  settings.SetValue("LEFT", Panel->GetSourceCaption());
  settings.SetValue("RIGHT", Panel->GetDestinationCaption());
  settings.SetValue("TITLE", FromQString(windowTitle()));
  settings.SetValue("TEXTAFTERTITLE", DifferencesTextAfterTitle(sourceName_, destinationName_,
                                                                FormatLocaleShortDate(EncodeDateTime(
                                                                    NowLocal().Year, NowLocal().Month, NowLocal().Day))));
  ExportDifferencesToHtml(differences_, settings);
  if (Confirm("Report generated. Do you want to view the generated differences report now?"))
    ShowWrittenFile(file, "The differences report");
}
