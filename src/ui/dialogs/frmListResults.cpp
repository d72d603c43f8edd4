#include "ui/dialogs/frmListResults.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <tuple>
#include <vector>

#include "model/zNamedObjectsList.h"
#include "project/zSearchReplace.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zDialogStrip.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

bool TVELGridExt::CanEditCell(const TVELGridNode* node, int column) const {
  return column == 0 && TVELGrid::CanEditCell(node, column);
}

void TVELGridExt::DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                                const QRect& textRect, const QStyleOptionViewItem& option) {
  if (column == 0 || !text.contains(QStringLiteral("<BOLD>"), Qt::CaseInsensitive)) {
    TVELGrid::DrawCellItems(painter, node, column, text, textRect, option);
    return;
  }
  painter.save();
  QFont plain = option.font;
  plain.setBold(false);
  QFont bold = plain;
  bold.setBold(true);
  int left = textRect.left();
  for (const TVELMarkedPiece& piece : SplitMarkedText(FromQString(text))) {
    const QString pieceText = ToQString(piece.Text);
    painter.setFont(piece.Bold ? bold : plain);
    const int width = QFontMetrics(painter.font()).horizontalAdvance(pieceText);
    painter.drawText(QRect(left, textRect.top(), width, textRect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     pieceText);
    left += width;
    if (left > textRect.right()) break;
  }
  painter.restore();
}

TFormSearchResults::TFormSearchResults(QWidget* parent, TVELNamedObjectsList& hits)
    : TFormSTD(parent, "FormSearchResults"), hits_(hits) {
  resize(640, 440);
  setWindowTitle(QStringLiteral("Search results"));
  bOK->setText(QStringLiteral("&Replace"));
  bHelp->hide();
  InfoLabel = new TVELInfoLabel(Panel1);
  InfoLabel->SetBitmap(QPixmap(QStringLiteral(":/glyphs/CHECK.png")));
  Panel1Layout->addWidget(InfoLabel);
  auto* strip = new QHBoxLayout();
  sbCheckAll = NewDialogStripButton(Panel1, "sbCheckAll", ":/glyphs/CHECK.png", "Select all", false);
  sbUncheckAll = NewDialogStripButton(Panel1, "sbUncheckAll", ":/glyphs/UNCHECK.png", "Deselect all", false);
  strip->addWidget(sbCheckAll);
  strip->addWidget(sbUncheckAll);
  strip->addStretch(1);
  Panel1Layout->addLayout(strip);
  Grid = new TVELGridExt(Panel1);
  Panel1Layout->addWidget(Grid, 1);
  Grid->Rows = &hits_;
  SortGridOnHeaderClick(*Grid);
  connect(sbCheckAll, &QToolButton::clicked, this, GuardedSlot([this] { SelectAll(true); }));
  connect(sbUncheckAll, &QToolButton::clicked, this, GuardedSlot([this] { SelectAll(false); }));
}

void TFormSearchResults::SelectAll(bool selected) {
  Grid->EndEditing();
  for (TVELNamedObject* hit : hits_.Items()) hit->Selected = selected;
  Grid->Refresh();
}

namespace {

bool RunResultsWindow(TVELNamedObjectsList& hits, const char* info,
                      const std::vector<std::tuple<const char*, const char*, int>>& columns) {
  TFormSearchResults form(MainWindowWidget(), hits);
  form.InfoLabel->SetCaption(QString::fromUtf8(info));
  bool first = true;
  for (const auto& [caption, property, width] : columns) {
    form.Grid->AddColumn(caption, property, width, first ? gekCheckBox : gekText);
    first = false;
  }
  form.Grid->Refresh();
  const bool accepted = RunModal(form) == mrOK;
  if (accepted) form.Grid->EndEditing();
  return accepted;
}

}  // namespace

bool ShowSearchResults(TVELNamedObjectsList& hits) {
  return RunResultsWindow(hits,
                          "Below you find the search results. Please select the search results you would like to "
                          "replace with the replacement text provided in the search && replace dialog.",
                          {{"Select", "SELECTED", 45},
                           {"Object type", "ep_objecttype", 87},
                           {"Found in", "ep_objectname", 300},
                           {"Details", "ep_displaytext", 1000}});
}

bool ShowDataTypeResults(TVELNamedObjectsList& hits) {
  return RunResultsWindow(hits,
                          "Below you find the list of objects that use the data type you specified. Please select "
                          "the attributes and/or domains for which you want to replace the data type.",
                          {{"Select", "SELECTED", 45}, {"Type", "ep_objecttype", 70}, {"Name", "ep_objectname", 300}});
}
