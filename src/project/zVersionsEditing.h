#pragma once
// The archived versions of a project as a window edits them: copies that
// reach the project only when saved.
#include <memory>
#include <string>

#include "model/zNamedObjectsList.h"
#include "project/zVersions.h"
#include "utils/zDateUtils.h"

class TVELProject;

class TVELVersionsEditing {
public:
  explicit TVELVersionsEditing(TVELProject& project);

  // The copies of the versions not deleted, in list order; owned.
  TVELNamedObjectsList Copies;

  TVELVersionInfo* Copy(int index) const { return Copies.GetObjectAs<TVELVersionInfo>(index); }
  // A new copy of the current model: the next number above every number the
  // project and the copies know, "Version <date>" made unique among the copies.
  TVELVersionInfo* AddNewVersion(const TVELDateTime& now);
  // Removes and frees the copy; returns the index the next copy now has.
  int Remove(TVELVersionInfo* copy);
  // Raises the refusal for switching to the copy.
  static void CheckSwitch(const TVELVersionInfo* copy);
  // Existing numbers take the copies' values, new ones are archived from the
  // current model, and versions without a copy are marked deleted.
  void Save();

private:
  TVELProject& project_;
};
