#pragma once
// Name filters the user types as text: ";" lists of wildcard masks, and the
// label form "[LABEL:<label>:<fragment>]" that selects objects by a label.
// The masks are file-name style: "*" any run, "?" one character, "[a-c]" and
// "[!a-c]" sets; letters match without regard to case.
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

// One wildcard mask against one name. Raises EVELError
// "'<mask>' is an invalid mask at (<pos>)" for a set that is never closed.
bool MatchesMask(std::string_view name, std::string_view mask);

// 1 when a piece of the ";" list matches, -1 when none does, 0 when the list
// is blank. Blank pieces are skipped; other pieces are used as they stand,
// blanks included.
int MatchWildcardMasks(std::string_view name, std::string_view masks);

// As MatchWildcardMasks, but a masks text in the label form selects by the
// object's labels; without labels (nullptr) the label form matches nothing (-1).
int MatchNameMasks(std::string_view name, std::string_view masks, const TStringList* labels);

// An empty include list includes every name; an empty exclude list excludes none.
bool IsNameIncluded(std::string_view name, std::string_view includeMasks, std::string_view excludeMasks);

// Deletes the items that match (exclude) or that do not match (include).
void FilterListByMask(TStringList& list, std::string_view mask, bool exclude);

// A filter text such as "a*;b*;-c*": each piece narrows what the earlier ones
// left, so inclusions combine as "and"; a piece starting with "-" excludes.
void ApplyFilterText(TStringList& list, std::string_view filterText);

// Raises the error ApplyFilterText raises for a mask of the filter text that
// cannot be read, whatever the names: it reads only as many masks as the
// names need, so a window checks the text before it changes anything.
void CheckFilterText(std::string_view filterText);
