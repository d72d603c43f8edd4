/*
 * Tells the user what opening a project changed in its model. Note cuts the stored DATADICT text
 * into elements and keeps tag, ID, name and a hash of each. ReportChanges saves the opened model
 * to text, cuts it in the same way and compares the two sets by key, which yields removed,
 * repaired and added elements. Note has to run before it, or nothing is reported.
 * ReportAddedShapes needs no noted state and works from a list of ids.
 */
#include "project/zOpenRepairs.h"

#include <functional>
#include <map>
#include <utility>

#include "elements/zObjectTypes.h"
#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// "entity", "relationship" ... for an element tag; the tag itself for any other.
std::string KindOfTag(const std::string& tag) {
  // Type 0 is left out of the search. A result equal to the tag tells ReportChanges that the
  // element is no known object type.
  for (int i = 1; i < kObjectTypeCount; ++i) {
    const auto type = static_cast<TVELObjectType>(i);
    if (ObjectTypeTag(type) == tag) return LowerCase(ObjectTypeDisplayName(type));
  }
  return tag;
}

std::string KindOfObject(const TVELNamedObject& object) {
  for (int i = 1; i < kObjectTypeCount; ++i) {
    const auto type = static_cast<TVELObjectType>(i);
    if (ObjectTypeClassName(type) == object.ClassName()) return LowerCase(ObjectTypeDisplayName(type));
  }
  return "object";
}

using TKey = std::pair<std::string, std::string>;

// The map points into the given vector, which must outlive it and must not grow meanwhile. Two
// elements without ID under one tag get the keys #0 and #1. If a key occurs twice, emplace keeps
// the first element.
std::map<TKey, const TVELOpenedModel::TElement*> ByKey(const std::vector<TVELOpenedModel::TElement>& elements) {
  std::map<TKey, const TVELOpenedModel::TElement*> keyed;
  // Elements without an identifier (the model's own leaves) count by their place among their tag.
  std::map<std::string, int> seen;
  for (const auto& element : elements) {
    std::string id = element.ID;
    if (id.empty()) id = "#" + std::to_string(seen[element.Tag]++);
    keyed.emplace(TKey{element.Tag, id}, &element);
  }
  return keyed;
}

}  // namespace

std::vector<TVELOpenedModel::TElement> TVELOpenedModel::ElementsOf(std::string_view body) {
  std::vector<TElement> elements;
  // A list element (ENTITIES, VIEWS ...) holds object elements; the objects
  // count one by one, the list itself not.
  const auto isObjectTag = [](std::string_view tag) {
    for (int i = 1; i < kObjectTypeCount; ++i)
      if (ObjectTypeTag(static_cast<TVELObjectType>(i)) == tag) return true;
    return false;
  };
  // At the top level an element counts as a list when its first child has an object tag, and its
  // content is scanned with inList set. Objects in a list are then taken whole, so a change in
  // something nested inside one shows as a change of that object.
  const std::function<void(std::string_view, bool)> scan = [&](std::string_view text, bool inList) {
    std::size_t at = 0;
    while (true) {
      const std::size_t open = text.find('<', at);
      if (open == std::string_view::npos) return;
      const std::size_t close = text.find('>', open);
      if (close == std::string_view::npos) return;
      const std::string_view tag = text.substr(open + 1, close - open - 1);
      // Closing tags, declarations, comments and self-closing tags start no element and are
      // stepped over.
      if (tag.empty() || tag[0] == '/' || tag[0] == '?' || tag[0] == '!' || tag.back() == '/') {
        at = close + 1;
        continue;
      }
      const std::string endTag = "</" + std::string(tag) + ">";
      const std::size_t end = text.find(endTag, close + 1);
      if (end == std::string_view::npos) return;
      const std::string_view content = text.substr(close + 1, end - close - 1);
      at = end + endTag.size();
      const std::size_t first = content.find('<');
      if (!inList && first != std::string_view::npos) {
        const std::size_t firstEnd = content.find('>', first);
        if (firstEnd != std::string_view::npos && isObjectTag(content.substr(first + 1, firstEnd - first - 1))) {
          scan(content, true);
          continue;
        }
      }
      // An empty list says nothing the objects do not say.
      const std::string_view trimmed = TrimBlanksAndBreaksView(content);
      // This way an empty list on one side and no list on the other do not count as a difference.
      // An empty object still counts.
      if (trimmed.empty() && !isObjectTag(tag)) continue;
      TElement element;
      element.Tag = std::string(tag);
      // Both hashes are made in the same run, which is as long as std::hash promises equal results
      // for equal text. Blanks around the content do not count.
      element.Hash = std::hash<std::string_view>()(trimmed);
      if (first != std::string_view::npos) {
        element.ID = ReadRawLeafFromXML("ID", content);
        element.Name = ReadLeafFromXML("NAME", content);
      }
      elements.push_back(std::move(element));
    }
  };
  scan(body, false);
  return elements;
}

// Empty text leaves noted_ false and so turns reporting off. A text without elements still sets
// it, and whatever the model then holds is reported as added.
void TVELOpenedModel::Note(std::string_view recordText) {
  Clear();
  if (recordText.empty()) return;
  elements_ = ElementsOf(ReadRawLeafViewFromXML("DATADICT", recordText));
  noted_ = true;
}

void TVELOpenedModel::Clear() {
  noted_ = false;
  elements_.clear();
}

int TVELOpenedModel::ReportChanges(const TVELDataDictionary& model, const TVELMessageEvent& onMessage) const {
  if (!noted_) return 0;
  const std::string text = model.SaveToXML();
  const std::vector<TElement> now = ElementsOf(ReadRawLeafViewFromXML("DATADICT", text));
  const auto before = ByKey(elements_);
  const auto after = ByKey(now);
  int count = 0;
  // Counts even without a listener, so the return value does not depend on onMessage.
  const auto report = [&](const std::string& line, const TElement& element) {
    ++count;
    if (!onMessage) return;
    TVELNamedObject* object = element.ID.empty() ? nullptr : model.FindByID(StrToIntDef(element.ID, -1));
    onMessage(nullptr, TVELMessageKind::Warning, line, object);
  };
  // A known type gives its kind with the quoted name, or with the ID if it has no name. An unknown
  // tag without ID is worded as a value of the model.
  const auto named = [](const TElement& element) {
    std::string words = KindOfTag(element.Tag);
    if (words == element.Tag && element.ID.empty()) return "the model's " + element.Tag + " value";
    if (!element.Name.empty()) words += " \"" + element.Name + "\"";
    else if (!element.ID.empty()) words += " " + element.ID;
    return words;
  };
  // Messages follow the order of the map, by tag and then by ID as text, so 10 comes before 2. A
  // removed element is described from the noted state, a repaired one from the present model.
  for (const auto& [key, element] : before) {
    const auto it = after.find(key);
    if (it == after.end())
      report(Fmt("Opening the project removed %s, which it could not keep as the file held it.", named(*element)),
             *element);
    else if (it->second->Hash != element->Hash)
      report(Fmt("Opening the project repaired %s.", named(*it->second)), *it->second);
  }
  for (const auto& [key, element] : after)
    if (before.find(key) == before.end())
      report(Fmt("Opening the project added %s.", named(*element)), *element);
  return count;
}

void TVELOpenedModel::ReportAddedShapes(const TVELDataDictionary& model, const std::vector<int32_t>& ids,
                                        const TVELMessageEvent& onMessage) {
  if (!onMessage) return;
  // Ids for which the model has no object are passed over.
  for (int32_t id : ids)
    if (TVELNamedObject* object = model.FindByID(id))
      onMessage(nullptr, TVELMessageKind::Warning,
                Fmt("Opening the project added a shape for %s \"%s\" to the main diagram.", KindOfObject(*object),
                    object->GetName()),
                object);
}
