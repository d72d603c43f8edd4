#pragma once
// The rules of the differences panel that need no widget: which rows the
// status buttons let through, how a detail line is cut into plain and
// marked pieces and coloured, where the columns and the legend go; and the
// one image list of object kinds and statuses that the comparison windows share.
#include <QColor>
#include <QIcon>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/zDifferences.h"

// Indexes of the shared image list; 5 stays empty.
enum TVELDifferenceImage : int {
  diTable = 0,
  diDomain = 1,
  diSequence = 2,
  diProcedure = 3,
  diView = 4,
  diIdentical = 6,
  diDifferent = 7,
  diSourceOnly = 8,
  diDestinationOnly = 9,
  diRule = 10,
};
const std::vector<QIcon>& DifferenceImages();
// The picture of an object kind in the results list; -1 for kinds without one.
int ObjectKindImage(TVELObjectType type);
// The picture of a status, by value or by its name (any case); -1 for none.
int StatusImage(TVELDifferenceStatus status);
int StatusImage(std::string_view statusName);
// The picture of the wizards' strip.
QPixmap WizardStripPicture();

// The status buttons 0 "Identical", 1 "Different", 2 "Only found in source",
// 3 "Only found in destination", pressed or not: a row the class rule
// accepted stays only when the button of its status is pressed; status 0
// keeps the verdict.
bool DifferenceStatusShown(TVELDifferenceStatus status, bool accepted, const std::array<bool, 4>& statusButtonsDown);

// One piece of a detail line as it is drawn: marked pieces without their
// markers, drawn in red on cream; plain ones on the changed-line colour.
struct TVELLinePiece {
  std::string Text;
  bool Marked = false;
  bool operator==(const TVELLinePiece&) const = default;
};
// The cut of a line that holds "<BOLD>" (exact case); a line without it is
// one plain piece. A line that opens with a marked word begins with an
// empty plain piece.
std::vector<TVELLinePiece> SplitMarkedPieces(std::string_view line);

// Text and background of a detail line by the STATUS of its row (any case),
// for the left or right grid; none when the line is not coloured.
struct TVELLineColours {
  QColor Text;
  QColor Background;
};
std::optional<TVELLineColours> DetailLineColours(std::string_view status, bool rightGrid);
inline const QColor kChangedLineBackground{0xDB, 0xF1, 0xF3};
inline const QColor kMarkedWordText{0xFF, 0x00, 0x00};
inline const QColor kMarkedWordBackground{0xFD, 0xF5, 0xDF};

// Widths of the six result columns for a panel width; a hidden column gets 0.
struct TVELResultColumnWidths {
  int Selected = 0, Class = 0, Source = 0, Status = 0, Destination = 0, Action = 0;
};
TVELResultColumnWidths ResultColumnWidths(int panelWidth, bool selectionVisible, bool actionVisible);
// Left of the legend's second column of pictures.
inline int LegendSecondColumnX(int label1Width, int label2Width) { return 104 + std::max(label1Width, label2Width); }
