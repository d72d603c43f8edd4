#pragma once
// The create statements a comparison in statement mode reads: the target's
// templates filled for each object, a template switched off with "*" still
// giving its text, so that switching a statement off hides no difference.
#include <string>

#include "compare/zDDComparer.h"

class TVELTemplateDDLSource : public TVELObjectDDLSource {
public:
  // By kind: tables with their keys, constraints, indexes, triggers and
  // comments; domains (as types where the target creates them so), views,
  // rules, procedures and sequences; "" for every other kind.
  std::string GetDDLText(TVELNamedObject& object) override;
};
