#pragma once
// The rules of the filter windows without their widgets: what OK of the
// filter window checks before it takes the typed values, and how the
// include and exclude pattern histories keep the chosen texts.
#include <string>
#include <string_view>

#include "compare/zObjectFilters.h"
#include "utils/zStringUtils.h"

class TVELNamedObjectsBase;

// Refuses, in this order, an empty name, a name another filter of the list
// has (ignoring case), a filter without rules, and a filter that could not
// be stored under the typed name; otherwise the filter takes the trimmed
// name, the type and the combination. A refusal leaves the filter as it was.
void ApplyFilterEdit(const TVELNamedObjectsBase& filters, TVELFilter& filter, std::string_view typedName,
                     TVELFilterType type, TVELFilterCombination combination);

// The chosen text goes to the front of the history, also when it is empty,
// replacing an entry equal to it without regard to case; five entries stay.
void PushFilterHistory(TStringList& history, const std::string& chosen);
inline constexpr int kFilterHistoryLength = 5;
