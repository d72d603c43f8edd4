#pragma once
// The sample model's scripts on the shipped targets, for the definition lint
// and the live runs: the generator in script mode on a connection that only
// carries the target definition, and the scan for what a fill left behind.
#include <memory>
#include <string>
#include <vector>

#include "model/zDataDictionary.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"

// The shipped definitions (data/definitions of the source tree), looked up as
// the installed program looks them up.
class TShippedTargetsScope {
public:
  TShippedTargetsScope();
  ~TShippedTargetsScope();
  TShippedTargetsScope(const TShippedTargetsScope&) = delete;
  TShippedTargetsScope& operator=(const TShippedTargetsScope&) = delete;
};

// The sample on the target, everything selected as the generation command
// leaves a model: unselected constraints would silently fall out of SQLite's
// inline table constraints.
std::unique_ptr<TVELDataDictionary> SampleModel(const std::string& target);

// The sample's tables built on the independent target, then moved to the
// target as the target-change command moves them; the change's messages go
// to the collector.
std::unique_ptr<TVELDataDictionary> IndependentSample(const std::string& target, TMessageCollector& messages);

struct TScripts {
  TStringList Create, Drop;
  int CreateErrors = 0, DropErrors = 0;
};

TScripts GenerateScripts(TVELDataDictionary& model, const std::string& target);

// The script's entries, each ending with CR LF.
std::string Joined(const TStringList& script);

// What a template left unfilled: "%word%" placeholders outside '...'
// literals, and the filler's own markers anywhere (the sample's texts hold
// none of them).
std::vector<std::string> Leftovers(const std::string& script);
