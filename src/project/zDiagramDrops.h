#pragma once
// What a drop from the browsers does to a diagram, without widgets: an
// entity given a shape on another diagram, and an attribute package turned
// into a new entity or applied to one. Each is one undo action, closed on
// every way out.
#include <cstdint>
#include <string>
#include <vector>

class TDGObject;
class TVELDiagram;
class TVELEntity;
class TVELNamedObject;
class TVELPackage;
class TVELProject;
class TVELUndoList;

// "add object to diagram": the entity's main-diagram shape copied to the
// diagram at left and top (units). False, changing nothing, when the diagram
// shows the entity already or the main diagram has no shape of it.
bool AddEntityToDiagramCommand(TVELProject& project, TVELUndoList& undo, TVELEntity& entity, TVELDiagram& diagram,
                               int32_t left, int32_t top);

// "manage occurrences in diagrams": on every diagram but the main one, the
// object's shape taken off where the diagram's name is not chosen, and an
// entity's main-diagram shape copied (at its main-diagram place) where it is
// chosen and missing. One action; true when anything changed.
bool ManageDiagramOccurrencesCommand(TVELProject& project, TVELUndoList& undo, TVELNamedObject& object,
                                     const std::vector<std::string>& chosen);

// "Add entity to diagram: <name>": a new entity at left and top (units) on
// the diagram holding copies of the package's attributes, not linked.
TVELEntity* AddPackageEntityCommand(TVELProject& project, TVELUndoList& undo, const TVELPackage& package,
                                    TVELDiagram& diagram, int32_t left, int32_t top);

// "apply attribute package": the package's attributes added to the entity,
// linked to the package (inherit) or as plain copies. Raises, changing
// nothing, when an attribute of the entity is linked to the package already.
void ApplyPackageToEntityCommand(TVELProject& project, TVELUndoList& undo, const TVELPackage& package,
                                 TVELEntity& entity, bool inherit);

// What a drop at a point of the diagram does.
enum class TDropOutcome : uint8_t { Nothing, NewPackageEntity, ApplyPackage, AddEntity, EntityOnEntity };

// The drop of the kind ("entity", "view", "package") on the shape under the
// point (none: empty space). A package on any shape but an entity's makes a
// new entity, as on empty space.
TDropOutcome ClassifyDrop(const std::string& kind, const TDGObject* shapeUnder);
