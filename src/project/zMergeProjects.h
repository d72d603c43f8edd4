#pragma once
// Bringing another project file into the active project: loading and
// checking the other file, comparing the two models for the merge, the lists
// of subdiagrams to add, update and delete, the summary the user confirms,
// and finally carrying the chosen subdiagrams over. Diagrams travel between
// the projects as shape texts in which each shape names its object instead
// of giving its identifier, because identifiers of the two projects differ.
#include <filesystem>
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

class TVELDataDictionary;
class TVELDiagram;
class TVELDiagrams;
class TVELDifferences;
class TVELProject;

// Every "<ID>n</ID>" of a shape whose object the model holds under the
// original identifier n becomes "<NAME>name</NAME>" (the name escaped);
// shapes are written back by kind in the order of the object kinds.
std::string ReplaceShapeIDsByNames(std::string_view shapes, const TVELDataDictionary& model);
// The way back against the model the shapes go to. A name is looked up only
// among the objects of the kind the shape's tag shows: a view and a table of
// one name must not swap shapes. Connections, and shapes whose name the model
// lacks, keep the name form, which the shape loader skips.
std::string ReplaceShapeNamesByIDs(std::string_view shapes, const TVELDataDictionary& model);

// The shapes of the diagram of that name (found without regard to case) in a
// DIAGRAMS text, with names for identifiers; empty when there is no such diagram.
std::string DiagramShapesByName(std::string_view name, std::string_view diagramsText,
                                const TVELDataDictionary& model);
// Whether the diagram of that name shows the same shapes on both sides,
// compared by object name without regard to case; the diagrams' own
// identifiers do not count. Sets OriginalID := ID on
// every object of the active model, which the name lookup reads.
bool DiagramsEqual(std::string_view name, std::string_view otherDiagramsText, std::string_view activeDiagramsText,
                   const TVELDataDictionary& otherModel, TVELDataDictionary& activeModel);
// Loads named shapes onto a diagram of the active project and lets the main
// diagram rule draw the connections whose ends are both shown.
void LoadShapesIntoDiagram(TVELDataDictionary& activeModel, TVELDiagrams& diagrams, TVELDiagram& diagram,
                           std::string_view shapes);
// Applies DIAGRAMSTOADD, DIAGRAMSTOUPDATE and DIAGRAMSTODELETE of the
// project's Merge_Settings, with the other project's current-model text as
// the source of added and updated diagrams.
void MergeProjectDiagrams(TVELProject& project, std::string_view otherText);

// What leaving the file step learns of the other file.
struct TVELMergeSource {
  // The content of the file's first VERSION element.
  std::string Text;
  // The inner text of its DIAGRAMS element.
  std::string DiagramsText;
};
// Checks the other file and loads its model into otherModel; raises with the
// message the user sees. activeFile is the active project's file (empty for
// a project never saved); both are compared as the one file they name.
TVELMergeSource LoadMergeSource(const std::filesystem::path& fileName, const std::filesystem::path& activeFile,
                                const TVELDataDictionary& activeModel, TVELDataDictionary& otherModel);

// Compares a copy of the active model (left) with the other model (right),
// renumbered to match, into the list; then ticks what the merge takes over
// by default and writes the action texts. True when anything differs.
bool CompareForMerge(const TVELDataDictionary& activeModel, TVELDataDictionary& otherModel,
                     TVELDifferences& differences);
// The ticks and action texts of the merge for a compared list; true when
// anything differs.
bool PrepareMergeDifferences(TVELDifferences& differences);

// The subdiagram lists of the diagram steps, main diagrams left out.
struct TVELMergeDiagramLists {
  TStringList ToAdd;
  TStringList Unchanged;
  TStringList ToUpdate;
  TStringList ToDelete;
};
TVELMergeDiagramLists ListMergeDiagrams(TVELProject& active, std::string_view otherDiagramsText,
                                        const TVELDataDictionary& otherModel);

// The summary of the last step, lines joined by CR LF; the counters of the
// list are counted afresh from its ticks.
std::string MergeSummaryText(std::string_view fileName, TVELDifferences& differences, const TStringList& toAdd,
                             const TStringList& toDelete, const TStringList& toUpdate);
