#pragma once
// Index and key names a model moved to another target could not keep: the
// new server refuses a name longer than it holds, and where a key makes an
// index under the key's own name, that name must differ from every index
// name (and every other such key's) in the scope of index names. Each is
// renamed with a Warning that names the old and the new name, as twin index
// names are.

#include "model/zNamedObject.h"

class TVELDataDictionary;

// Sequence, table, column, index and key constraint names longer than the
// target holds are cut to its length (a table or column numbered where the
// cut meets a name taken); run before twin indexes are told apart, since a
// cut may make one.
void CutLongIndexAndKeyNames(TVELDataDictionary& model);

// Keys of the kinds the target makes an index for under the key's name
// (indexnamingkeys) take the first free "_2", "_3" ... where an index or an
// earlier such key holds their name.
void MakeIndexNamingKeyNamesUnique(TVELDataDictionary& model);

// The model check's word on the same: an Error on each such key whose name
// an index or an earlier such key of the scope holds.
void CheckIndexNamingKeyNames(TVELDataDictionary& model, const TVELMessageEvent& callback);
