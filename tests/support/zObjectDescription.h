#pragma once
// A model as one text per object, for comparing two models of the same
// schema object by object (a round trip through a script or a server).
#include <map>
#include <string>
#include <vector>

class TVELDataDictionary;

// One text per model object, keyed "<kind> <qualified name>" (columns,
// keys, checks, indexes and triggers under their table's name): the facts a
// round trip must keep. Names and kinds only; no identifiers.
std::map<std::string, std::string> DescribeObjects(const TVELDataDictionary& model);

struct TObjectDifference {
  std::string Object;  // the key of DescribeObjects
  std::string Detail;  // "missing after the round trip", "added", or A and B
};

std::vector<TObjectDifference> CompareDescriptions(const std::map<std::string, std::string>& a,
                                                   const std::map<std::string, std::string>& b);
