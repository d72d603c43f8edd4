#include "ui/dialogs/zDifferencesView.h"

#include <QPixmap>

#include "ui/controls/zButtonEdit.h"
#include "utils/zCaseFold.h"
#include "utils/zStringUtils.h"

const std::vector<QIcon>& DifferenceImages() {
  static const std::vector<QIcon> images = [] {
    std::vector<QIcon> list(11);
    const std::pair<int, const char*> glyphs[] = {
        {diTable, "DIFF_TABLE"},         {diDomain, "DIFF_DOMAIN"},         {diSequence, "DIFF_SEQUENCE"},
        {diProcedure, "DIFF_PROCEDURE"}, {diView, "DIFF_VIEW"},             {diIdentical, "DIFF_IDENTICAL"},
        {diDifferent, "DIFF_DIFFERENT"}, {diSourceOnly, "DIFF_SOURCEONLY"}, {diDestinationOnly, "DIFF_DESTINATIONONLY"},
        {diRule, "DIFF_RULE"},
    };
    for (const auto& [index, name] : glyphs) list[static_cast<std::size_t>(index)] = ControlGlyph(name);
    return list;
  }();
  return images;
}

int ObjectKindImage(TVELObjectType type) {
  switch (type) {
    case TVELObjectType::Entity: return diTable;
    case TVELObjectType::Domain: return diDomain;
    case TVELObjectType::Sequence: return diSequence;
    case TVELObjectType::Procedure: return diProcedure;
    case TVELObjectType::View: return diView;
    case TVELObjectType::Rule: return diRule;
    default: return -1;
  }
}

int StatusImage(TVELDifferenceStatus status) {
  switch (status) {
    case TVELDifferenceStatus::LeftOnly: return diSourceOnly;
    case TVELDifferenceStatus::Unchanged: return diIdentical;
    case TVELDifferenceStatus::Changed: return diDifferent;
    case TVELDifferenceStatus::RightOnly: return diDestinationOnly;
    default: return -1;
  }
}

int StatusImage(std::string_view statusName) { return StatusImage(TVELDifference::StatusFromText(statusName)); }

QPixmap WizardStripPicture() { return QPixmap(QStringLiteral(":/glyphs/WIZARD_STRIP.png")); }

bool DifferenceStatusShown(TVELDifferenceStatus status, bool accepted, const std::array<bool, 4>& down) {
  if (!accepted) return false;
  switch (status) {
    case TVELDifferenceStatus::LeftOnly: return down[2];
    case TVELDifferenceStatus::Unchanged: return down[0];
    case TVELDifferenceStatus::Changed: return down[1];
    case TVELDifferenceStatus::RightOnly: return down[3];
    default: return accepted;
  }
}

std::vector<TVELLinePiece> SplitMarkedPieces(std::string_view line) {
  static constexpr std::string_view kOpen = "<BOLD>";
  static constexpr std::string_view kClose = "</BOLD>";
  if (line.find(kOpen) == std::string_view::npos) return {{std::string(line), false}};
  std::vector<TVELLinePiece> pieces;
  std::string_view rest = line;
  while (!rest.empty()) {
    const std::size_t open = rest.find(kOpen);
    const std::size_t close = rest.find(kClose);
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
      pieces.push_back({std::string(rest), false});
      break;
    }
    pieces.push_back({std::string(rest.substr(0, open)), false});
    const std::string_view marked = rest.substr(open, close + kClose.size() - open);
    pieces.push_back({ReplaceAllIgnoringCase(ReplaceAllIgnoringCase(marked, kOpen, ""), kClose, ""), true});
    rest = rest.substr(close + kClose.size());
  }
  return pieces;
}

std::optional<TVELLineColours> DetailLineColours(std::string_view status, bool rightGrid) {
  const TVELLineColours added{QColor(0x00, 0x80, 0x00), QColor(0xD7, 0xFD, 0xAC)};
  switch (TVELDifference::StatusFromText(status)) {
    case TVELDifferenceStatus::LeftOnly:
      if (!rightGrid) return added;
      return std::nullopt;
    case TVELDifferenceStatus::RightOnly:
      if (rightGrid) return added;
      return std::nullopt;
    case TVELDifferenceStatus::Changed: return TVELLineColours{QColor(0x00, 0x00, 0x80), kChangedLineBackground};
    default: return std::nullopt;
  }
}

TVELResultColumnWidths ResultColumnWidths(int panelWidth, bool selectionVisible, bool actionVisible) {
  TVELResultColumnWidths widths;
  const int w = panelWidth - (selectionVisible ? 110 : 80);
  widths.Selected = selectionVisible ? 30 : 0;
  widths.Class = 30;
  widths.Status = 30;
  widths.Source = widths.Destination = actionVisible ? (w - 160) / 2 : w / 2;
  widths.Action = actionVisible ? 160 : 0;
  return widths;
}
