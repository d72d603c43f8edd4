#pragma once
// The two runs that put another state of a model in place of the active
// project's: merging another project file into it, and switching it to one
// of its archived versions. Both replace model and diagrams through the
// project loader, so both leave the undo list empty: every action it held
// names texts and identifiers of the model that was replaced, and undoing one
// would write an old state over the new objects.
#include <functional>
#include <string>
#include <string_view>

class TVELDataDictionary;
class TVELDifferences;
class TVELProject;

// The merge wizard as the run sees it: the program opens the real wizard,
// tests answer as scripted.
class IVELMergeRunWindows {
public:
  virtual ~IVELMergeRunWindows() = default;
  // True when finished: the other model and the ticked differences are
  // filled, the choices stored in the project's Merge_Settings, and otherText
  // holds the other project's current-model text.
  virtual bool ShowMergeProjectsWizard(TVELDataDictionary& otherModel, TVELDifferences& differences,
                                       std::string& otherText) = 0;
};

// What the runs need of the main window. Every hook may be left empty
// except ReloadActiveProject, which the merge cannot do without.
struct TVELMergeRunHost {
  // The project's settings, the model, its labels and diagrams written as one
  // current-version record and loaded back into the project.
  std::function<void(TVELDataDictionary& model)> ReloadActiveProject;
  // Before the project's diagrams or objects are freed: nothing on screen
  // may keep showing them.
  std::function<void()> ReleaseViews;
  // Browsers and diagram pages on what the project holds now.
  std::function<void()> BindViews;
  std::function<void()> ClearUndoList;
  // The status bar's progress text.
  std::function<void()> ClearProgressText;
};

// "Compare and merge projects...": the wizard, the archive before the merge
// (not for a repository project), the ticked differences merged into a copy
// of the model that is then loaded, new objects laid out on the main
// diagram, the subdiagrams carried over, and the closing message. False when
// the wizard was cancelled; nothing has changed then.
bool RunProjectMerge(TVELProject& project, IVELMergeRunWindows& windows, const TVELMergeRunHost& host);
// The archived version of that number becomes the project's current model,
// labels and diagrams; the versions stay as they are and nothing is saved.
// A number the versions do not list raises.
void SwitchProjectToVersion(TVELProject& project, std::string_view number, const TVELMergeRunHost& host);
