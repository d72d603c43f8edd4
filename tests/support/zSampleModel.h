#pragma once
// The sample model the shipped targets' scripts are tried on: most of what a
// create or drop script must get right in one small model. Built on the
// model's current target, which must be set first.
#include <string>

class TVELDataDictionary;

struct TSampleModelOptions {
  // Trigger code in PL/pgSQL, plus what only PostgreSQL has: a table in
  // schema "sales" (which no script creates), a domain, a sequence default
  // and a "$$" function.
  bool PostgreSQL = false;
  // Leaves out the code objects (view, trigger, function): their text is
  // written for one target and is not converted with the types.
  bool WithCode = true;
};

void BuildSampleModel(TVELDataDictionary& model, const TSampleModelOptions& options);

// The names the catalogue must show after the create script, as the server
// stores them (UTF-8).
inline constexpr const char* kSampleTables[] = {"MixedCase", "order", "Line Item"};
