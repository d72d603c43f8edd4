#pragma once
// The project options' "apply to all" buttons: the default table options to
// every entity, the default index options to every index, each as one undo
// action, kept only when an entity changed.
#include <string_view>

class TVELProject;
class TVELUndoList;

// The number of entities changed.
int ApplyTableOptionsToAllEntities(TVELProject& project, TVELUndoList* undo, std::string_view options);
int ApplyIndexOptionsToAllIndexes(TVELProject& project, TVELUndoList* undo, std::string_view options);
