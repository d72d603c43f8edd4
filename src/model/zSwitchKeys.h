#pragma once
// The keys of a model moved to another target: what the new server keys is
// narrower than what the old one did (no key on a text of any length, a key
// of fewer bytes, one key per set of columns, a foreign key only between
// columns of one type). Each step below adapts what it can without losing a
// value the key could hold, and names every column or key it changed in a
// Warning with its new type; what it cannot adapt is left for the model
// check to name as an Error before a script is written.

#include <cstddef>
#include <cstdint>

class TVELDataDictionary;
class TVELDatabaseSettings;

// The bytes a key of that many columns holds of its columns' values
// (maxindexkeylength, less what compoundkeychunkbytes takes of a key of
// several columns).
int64_t KeyBudget(const TVELDatabaseSettings& target, std::size_t columns);

// A text or binary column of no length in a key the new target can only
// make on a bounded type (unindexabletypes; prefixindextypes where the key
// is unique, which a key prefix would make another rule) becomes the
// target's widest keyable type (keytexttype, keybinarytype): its length is
// the key's bytes (maxindexkeylength, less what the key's other columns
// take) shared among such columns of the key, a character counting
// indexkeycharbytes. The narrowest length of the keys a column is in wins.
void BoundTextKeyColumns(TVELDataDictionary& model);

// A foreign-key column of another type than the column it refers to, on a
// target whose foreign keys join only columns of one type
// (foreignkeytypesmatch): the move widened one side and not the other (an
// unsigned integer that grew). The column takes the type of the one it
// refers to, which holds every value the key can take.
void MatchForeignKeyTypes(TVELDataDictionary& model);

// A unique key on the very columns of the primary key, on a target that
// refuses two keys on one set of columns (onekeypercolumns): the primary key
// already says it; the unique key goes, named in a Warning, and a foreign
// key to it now refers to the primary key.
void DropUniqueKeysThePrimaryKeyRepeats(TVELDataDictionary& model);

// A unique index that a foreign key refers to, on a target whose foreign
// keys refer only to a primary or unique key (foreignkeysneedkeyconstraint):
// it becomes a unique key of the index's name, named in a Warning.
void KeyUniqueIndexesForeignKeysReferTo(TVELDataDictionary& model);
