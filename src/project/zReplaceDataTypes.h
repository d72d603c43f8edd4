#pragma once
// Finding the attributes (and domains) of a model by data type or domain, and
// giving them another type or domain, as one undoable action.
#include <cstdint>
#include <string>

#include "model/zNamedObjectsList.h"

class TVELDataDictionary;
class TVELUndoList;

// A type entry is a data type list name or "@" and a domain name.
struct TVELDataTypeCriteria {
  std::string SearchType;
  int32_t SearchLength = 0;
  int32_t SearchPrecision = 0;
  bool IgnoreLength = false;
  bool IgnorePrecision = false;
  std::string ReplaceType;
  int32_t ReplaceLength = 0;
  int32_t ReplacePrecision = 0;
  bool PreserveLength = false;
  bool PreservePrecision = false;
  bool InDomains = false;
};

// Whether the attribute's or domain's type answers the search side.
bool DataTypeMatches(const TVELNamedObject& object, const TVELDataTypeCriteria& criteria);

// Every matching attribute of every entity in model order, then (when asked)
// every matching domain, each as a selected search hit. Returns the count.
int FindDataTypeHits(const TVELDataDictionary& model, const TVELDataTypeCriteria& criteria,
                     TVELNamedObjectsList& hits);

// Gives one object the replacement type when it still matches; false when it
// no longer does.
bool ReplaceObjectDataType(TVELNamedObject& object, const TVELDataTypeCriteria& criteria,
                           const TVELDataDictionary& model);

// Replaces the type of every selected hit in order; with an undo list, as one
// action "replace data types" recording each touched top-level object, kept
// only when something changed. Returns the number of objects replaced.
int ReplaceDataTypesInHits(const TVELNamedObjectsList& hits, const TVELDataTypeCriteria& criteria,
                           const TVELDataDictionary& model, TVELUndoList* undo);
// The same on the open project's undo list.
int ReplaceDataTypesInHits(const TVELNamedObjectsList& hits, const TVELDataTypeCriteria& criteria,
                           const TVELDataDictionary& model);
