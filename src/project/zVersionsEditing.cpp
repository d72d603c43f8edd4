#include "project/zVersionsEditing.h"

#include <cstdio>
#include <set>

#include "project/zProject.h"
#include "utils/zError.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

TVELVersionsEditing::TVELVersionsEditing(TVELProject& project) : project_(project) {
  for (TVELNamedObject* item : project.Versions.Items()) {
    auto* version = dynamic_cast<TVELVersionInfo*>(item);
    if (version == nullptr || version->Deleted) continue;
    auto copy = std::make_unique<TVELVersionInfo>();
    copy->AssignFrom(version, false);
    Copies.Add(std::move(copy));
  }
}

TVELVersionInfo* TVELVersionsEditing::AddNewVersion(const TVELDateTime& now) {
  long long number = StrToInt(project_.Versions.GetNextVersionNumber());
  for (TVELNamedObject* item : Copies.Items()) {
    const long long taken = StrToInt(static_cast<TVELVersionInfo*>(item)->VersionNumber);
    if (taken >= number) number = taken + 1;
  }
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.Year, now.Month, now.Day);
  const std::string base = std::string("Version ") + date;
  auto used = [this](const std::string& label) {
    for (TVELNamedObject* item : Copies.Items())
      if (SameText(static_cast<TVELVersionInfo*>(item)->VersionLabel, label)) return true;
    return false;
  };
  std::string label = base;
  for (int i = 1; used(label); ++i) label = base + " " + std::to_string(i);
  auto copy = std::make_unique<TVELVersionInfo>();
  copy->VersionNumber = std::to_string(number);
  copy->VersionLabel = label;
  copy->VersionDate = now;
  copy->VersionType = 0;
  copy->TargetDBMSId = project_.DataDictionary.GetTargetDBMSId();
  return Copies.Add(std::move(copy));
}

int TVELVersionsEditing::Remove(TVELVersionInfo* copy) {
  const int index = Copies.IndexOf(copy);
  if (index < 0) return -1;
  Copies.DeleteObject(copy);
  return index < Copies.Count() ? index : -1;
}

void TVELVersionsEditing::CheckSwitch(const TVELVersionInfo* copy) {
  if (copy == nullptr) throw EVELError("No version to switch to selected.");
  if (copy->VersionType != 0)
    throw EVELError(
        "You can only switch to versions which contain data dictionary and diagrams information. The selected "
        "version is not such a version.");
}

void TVELVersionsEditing::Save() {
  std::set<std::string> kept;
  for (TVELNamedObject* item : Copies.Items()) {
    auto* copy = static_cast<TVELVersionInfo*>(item);
    kept.insert(copy->VersionNumber);
    if (TVELVersionInfo* version = project_.Versions.FindByNumber(copy->VersionNumber)) {
      version->AssignFrom(copy, false);
      continue;
    }
    auto version = std::make_unique<TVELVersionInfo>();
    version->AssignFrom(copy, false);
    project_.StoreVersion(std::move(version));
  }
  std::vector<std::string> gone;
  for (TVELNamedObject* item : project_.Versions.Items()) {
    auto* version = static_cast<TVELVersionInfo*>(item);
    if (!version->Deleted && kept.count(version->VersionNumber) == 0) gone.push_back(version->VersionNumber);
  }
  for (const std::string& number : gone) project_.Versions.MarkVersionDeleted(number);
}
