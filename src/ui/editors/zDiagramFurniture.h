#pragma once
// What the small editors of sub-categories, stamps, text areas and group
// boxes check and write, without widgets. These objects are written in place
// on OK without an undo action, so every check runs before the first write.
#include <string>
#include <string_view>
#include <vector>

#include "utils/zStringUtils.h"

class TVELConnection;
class TVELDataDictionary;
class TVELGroupbox;
class TVELNamedObject;
class TVELObjectRefs;
class TVELStamp;
class TVELSubCategory;
class TVELTextArea;

// The one connection whose child is the sub-category; raises the corruption
// message when there is none or more than one.
TVELConnection* SubCategoryParentConnection(const TVELDataDictionary& model, const TVELSubCategory& subCategory);
// The child objects of the connections that start at the sub-category.
std::vector<TVELNamedObject*> SubCategoryChildren(const TVELDataDictionary& model, const TVELSubCategory& subCategory);
// The name, or "name (schema)" for an object among the duplicate-named ones.
std::string ObjectButtonCaption(const TVELNamedObject& object, const TVELObjectRefs& duplicates);

// Every item a stamp can show, in the order they are offered.
const TStringList& StampItems();
// The items the stamp does not show (in the offered order), and those it shows.
void SplitStampItems(const TVELStamp& stamp, TStringList& available, TStringList& visible);
void ApplyStamp(TVELStamp& stamp, std::string_view name, const TStringList& visible);
void ApplyTextArea(TVELTextArea& area, std::string_view name, std::string_view text);
// The shown caption of a group box: its caption, or its name while it has none.
std::string GroupBoxCaption(const TVELGroupbox& box);
// A name another object of the model bears, or that the target refuses,
// becomes "<name>_<n>" with the first free n from 1; the user is not asked.
void ApplyGroupBox(TVELDataDictionary* model, TVELGroupbox& box, std::string_view caption);
