#pragma once
// What the model check window shows while a check runs, without the window:
// the counts by message kind, which object names reach the screen, and how
// a message about a copy of the model is passed on for the project's model.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "utils/zMessageKind.h"

class TVELDataDictionary;
class TVELNamedObject;

class TModelCheckTally {
public:
  // Hints, warnings, errors.
  std::array<int, 3> Counts{};

  // Counts 0, nothing shown yet, and the first object shown at once.
  void Start();
  // The name to show for the object checked now: every tenth one, from the
  // first. None otherwise and for the end of the check (no object).
  std::optional<std::string> StepObject(const TVELNamedObject* object);
  // The counts that differ from the ones shown last, remembered as shown.
  std::array<std::optional<int>, 3> TakeChangedCounts();
  // Hints, warnings and errors count; other kinds pass uncounted.
  void Count(TVELMessageKind kind);

  // "* <dbmsname> * <text>" when prefixing, else the text.
  static std::string MessageText(const TVELDataDictionary& checked, std::string_view text, bool prefixWithTarget);
  // The object of the mapping model that a message about the checked copy
  // means; the object itself when the models are one, and none when the
  // project's model lacks it.
  static TVELNamedObject* MapObject(const TVELDataDictionary& checked, const TVELDataDictionary* mapping,
                                    TVELNamedObject* object);

private:
  std::array<int, 3> shown_{-1, -1, -1};
  int progress_ = 10;
};
