#pragma once
// The sample model's scripts on the shipped targets, for the definition lint
// and the live runs: the generator in script mode on a connection that only
// carries the target definition, and the scan for what a fill left behind.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "model/zDataDictionary.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"

// The first column of every row the statement gives on the connection,
// joined by ",".
std::string FirstColumnOf(TDBConnection& connection, const std::string& sql);

// The shipped definitions (data/definitions of the source tree), looked up as
// the installed program looks them up. Scopes nest: the end of an inner one
// gives back what was in force before it, not the copy beside the binaries.
class TShippedTargetsScope {
public:
  TShippedTargetsScope();
  ~TShippedTargetsScope();
  TShippedTargetsScope(const TShippedTargetsScope&) = delete;
  TShippedTargetsScope& operator=(const TShippedTargetsScope&) = delete;

private:
  std::filesystem::path before_;
};

// The sample on the target, everything selected as the generation command
// leaves a model.
std::unique_ptr<TVELDataDictionary> SampleModel(const std::string& target);

// BuildTemplateLookalikeSample on the target, with the domain where the
// target has domains, everything selected.
std::unique_ptr<TVELDataDictionary> TemplateLookalikeModel(const std::string& target);

// The sample's tables built on the independent target, then moved to the
// target as the target-change command moves them; the change's messages go
// to the collector.
std::unique_ptr<TVELDataDictionary> IndependentSample(const std::string& target, TMessageCollector& messages);

struct TScripts {
  TStringList Create, Drop;
  TStringList CreateLog;  // the generator's messages while it wrote Create
  int CreateErrors = 0, DropErrors = 0;
};

TScripts GenerateScripts(TVELDataDictionary& model, const std::string& target);

// A fresh engine of the target's own driver (its overrides shape
// statements) on a connection that only carries the target definition.
std::unique_ptr<TDBConnection> TargetEngine(const std::string& target);

// The sample as a later version of it: on "MixedCase" a column inserted
// between kept ones and changed comments, on "order" a column added last
// with a default and a retyped column, on "Line Item" a new default, a
// renamed column that becomes NOT NULL and a first table comment.
void ChangeSample(TVELDataDictionary& model);

struct TAlterScript {
  TStringList Script;
  int Errors = 0;
};

// The alter script from before to now, in script mode on the target's engine.
TAlterScript GenerateAlterScriptFor(TVELDataDictionary& now, TVELDataDictionary& before, const std::string& target);

// Table "T" of the columns a and id, both NOT NULL and INTEGER in the
// target's words, the primary key over the given columns and id
// auto-numbered unless told otherwise; everything selected.
std::unique_ptr<TVELDataDictionary> AutoNumberKeyModel(const std::string& target, const std::vector<std::string>& key,
                                                       bool autoNumber = true);

// The script's entries, each ending with CR LF.
std::string Joined(const TStringList& script);

// What a template left unfilled: "%word%" placeholders outside '...'
// literals, and the filler's own markers anywhere (the sample's texts hold
// none of them).
std::vector<std::string> Leftovers(const std::string& script);
