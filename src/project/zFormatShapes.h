#pragma once

// The Format commands on a diagram's shapes. Each is one undo action of its
// own, closed on every way out.

#include <cstdint>
#include <functional>
#include <vector>

#include "utils/zGraphicUtils.h"

class TDGConnector;
class TDGObject;
class TVELDiagram;
class TVELUndoList;

// The shapes a Format command acts on: the selection and the connectors
// whose two ends are selected.
std::vector<TDGObject*> FormatTargets(TVELDiagram& diagram);

// Kept only when a shape changed: the fill colour of the boxes among the
// shapes, the pen colour of all of them.
void ChangeFillColor(const std::vector<TDGObject*>& shapes, TColor color, TVELUndoList& undo);
void ChangeLineColor(const std::vector<TDGObject*>& shapes, TColor color, TVELUndoList& undo);
// The line of the stamps, text areas and group boxes among the shapes; a
// width without an undo list is no undo step.
void ChangeLineStyle(const std::vector<TDGObject*>& shapes, TPenStyle style, TVELUndoList& undo);
void ChangeLineWidth(const std::vector<TDGObject*>& shapes, int width, TVELUndoList* undo);

// The font of the stamps, text areas and group boxes among the shapes, each
// made from its own font by `fontOf`; without one (a cancelled font dialog)
// nothing changes, and the action is kept all the same.
void ChangeFont(const std::vector<TDGObject*>& shapes, const std::function<TFont(const TFont&)>* fontOf,
                TVELUndoList& undo);

// Every connector of the diagram straightened; their moves go into this one
// action.
void StraightenAllConnectors(TVELDiagram& diagram, TVELUndoList& undo);

// The shape popup's connector commands, each one action, dropped when the
// route came out as it was: the connector straightened ("straighten line"),
// or given a routing, 0 auto, 1 left-right, 2 top-bottom ("change line routing").
void StraightenLine(TDGConnector& connector, TVELUndoList& undo);
void ChangeLineRouting(TDGConnector& connector, uint8_t routing, TVELUndoList& undo);

// Whether a shape has a line, font and transparency of its own: stamps, text
// areas and group boxes.
bool HasOwnLine(const TDGObject* shape);
