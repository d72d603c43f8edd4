#include "ui/dialogs/frmComparisonSummary.h"

#include <QFrame>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zComparisonDialogParts.h"
#include "utils/zFormat.h"
#include "utils/zQtText.h"

namespace {

TVELInfoLabel* MakeSummaryLabel(QWidget* parent, const char* name, QStyle::StandardPixmap picture) {
  auto* label = new TVELInfoLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->SetBitmap(parent->style()->standardIcon(picture).pixmap(16, 16));
  return label;
}

}  // namespace

TFormComparisonSummary::TFormComparisonSummary(QWidget* owner) : TFormSimple(owner, "FormComparisonSummary") {
  setWindowTitle(QStringLiteral("Comparison results summary"));
  resize(420, 300);
  bHelp->hide();
  bCancel->hide();
  VELInfoLabel1 = MakeSummaryLabel(Panel1, "VELInfoLabel1", QStyle::SP_MessageBoxInformation);
  VELInfoLabel1->SetCaption(QStringLiteral("Comparison successfully completed."));
  Panel1Layout->addWidget(VELInfoLabel1);

  pCounters = new QWidget(Panel1);
  pCounters->setObjectName(QStringLiteral("pCounters"));
  auto* outer = new QVBoxLayout(pCounters);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* inner = new QFrame(pCounters);
  pCounters2 = inner;
  inner->setObjectName(QStringLiteral("pCounters2"));
  inner->setFrameShape(QFrame::Box);
  inner->setAutoFillBackground(true);
  QPalette cream = inner->palette();
  cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
  inner->setPalette(cream);
  outer->addWidget(inner);
  auto* counters = new QVBoxLayout(inner);
  counters->setContentsMargins(0, 0, 0, 0);
  counters->setSpacing(0);
  lIdentical = MakeSummaryLabel(inner, "lIdentical", QStyle::SP_DialogApplyButton);
  lDifferent = MakeSummaryLabel(inner, "lDifferent", QStyle::SP_BrowserReload);
  lOnlyInSource = MakeSummaryLabel(inner, "lOnlyInSource", QStyle::SP_ArrowLeft);
  lOnlyInDestination = MakeSummaryLabel(inner, "lOnlyInDestination", QStyle::SP_ArrowRight);
  for (TVELInfoLabel* label : {lIdentical, lDifferent, lOnlyInSource, lOnlyInDestination}) {
    counters->addWidget(label);
  }
  counters->addStretch();
  Panel1Layout->addWidget(pCounters, 1);

  VELInfoLabel2 = MakeSummaryLabel(Panel1, "VELInfoLabel2", QStyle::SP_MessageBoxInformation);
  VELInfoLabel2->SetCaption(QStringLiteral("In the comparison results window you can see the details of the differences."));
  Panel1Layout->addWidget(VELInfoLabel2);
}

void TFormComparisonSummary::InitControls() {
  lIdentical->SetCaption(ToQString(IdenticalCount == 1 ? std::string("1 identical object.")
                                                       : Fmt("%d identical objects.", IdenticalCount)));
  lDifferent->SetCaption(ToQString(DifferentCount == 1 ? std::string("1 object with differences.")
                                                       : Fmt("%d objects with differences.", DifferentCount)));
  const auto missingIn = [](int count, const std::string& where) {
    return count == 1 ? Fmt("1 object does not exist in \"%s\".", where)
                      : Fmt("%d objects do not exist in \"%s\".", count, where);
  };
  lOnlyInSource->SetCaption(ToQString(missingIn(LeftOnlyCount, DestinationName)));
  lOnlyInDestination->SetCaption(ToQString(missingIn(RightOnlyCount, SourceName)));
  int height = 32 + pButtons->height();
  for (TVELInfoLabel* label : {VELInfoLabel1, VELInfoLabel2}) {
    FitInfoLabel(*label, width() - 16);
    height += label->height();
  }
  for (TVELInfoLabel* label : {lIdentical, lDifferent, lOnlyInSource, lOnlyInDestination}) {
    FitInfoLabel(*label, width() - 26, 40);
    height += label->height();
  }
  resize(width(), height);
}

void ShowComparisonSummary(QWidget* owner, const std::string& sourceName, const std::string& destinationName,
                           int leftOnlyCount, int rightOnlyCount, int identicalCount, int differentCount) {
  TFormComparisonSummary form(owner != nullptr ? owner : MainWindowWidget());
  form.SourceName = sourceName;
  form.DestinationName = destinationName;
  form.LeftOnlyCount = leftOnlyCount;
  form.RightOnlyCount = rightOnlyCount;
  form.IdenticalCount = identicalCount;
  form.DifferentCount = differentCount;
  RunModal(form);
}
