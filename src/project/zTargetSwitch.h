#pragma once
// The Dictionary menu's switch of a model to another target, without the
// window: the new target set and the model converted from the old one
// (TVELDataDictionary::ChangeTargetDBMS), all or nothing.
#include <string>

class TVELDataDictionary;

// Raises "Selected target DBMS is already the current target DBMS." for the
// current id. The conversion runs on a copy first: a target whose definition
// or conversion fails raises before the model is touched, so a failed switch
// leaves the model as it was. The conversion's messages reach the model's
// OnMessage once, from the model's own run.
void SwitchModelTarget(TVELDataDictionary& model, const std::string& newId);
