#pragma once
// The relationship editor's picture as a pure function of its values and
// size: the two entity boxes, the line between them, the end marks at each
// end (the kinds DrawConnectorEndMark draws) and where every text stands.
// Drawing it on a canvas is the last step and adds no decisions.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zGraphicUtils.h"

class TCanvas;

struct TRelationshipExampleValues {
  std::string ParentName;
  std::string ChildName;
  int Cardinality = 0;       // 0 Zero Or More, 1 One Or More, 2 Zero Or One, 3 Exactly One
  int RelationshipType = 0;  // 0 Identifying, 1 Non Identifying, 2 SubCategory
  bool MandatoryParent = false;
  int Notation = 0;  // 0 relational, 1 IDEF1X
  std::string FromPhrase;
  std::string ToPhrase;
};

struct TExampleText {
  std::string Text;
  TPoint At;
  bool Bold = false;
};

struct TRelationshipExampleGeometry {
  TRect ParentBox;
  TRect ChildBox;
  // Rounded boxes with a gradient (relational) or plain rectangles (IDEF1X).
  bool RoundedBoxes = false;
  TRect ParentMarkBox;
  TRect ChildMarkBox;
  TPoint LineFrom;
  TPoint LineTo;
  bool Dashed = false;
  // Mark kinds in drawing order.
  std::vector<int32_t> ParentMarks;
  std::vector<int32_t> ChildMarks;
  std::vector<TExampleText> Texts;
};

// The size of a text in the regular or the bold font.
using TExampleMeasure = std::function<TSize(std::string_view text, bool bold)>;

TRelationshipExampleGeometry RelationshipExampleGeometry(const TRelationshipExampleValues& values, int width,
                                                         int height, const TExampleMeasure& measure);

// Fills the surface with the background and draws the picture in the font
// (regular and bold).
void DrawRelationshipExample(TCanvas& canvas, const TRelationshipExampleValues& values, int width, int height,
                             const TFont& font, TColor background);
