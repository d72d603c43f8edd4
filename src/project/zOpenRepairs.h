#pragma once
// What opening a project changed in it. The reading of a model repairs what
// it cannot keep (relationships without both ends, attribute identifiers
// given twice, group boxes without caption), and the checks after the load
// add missing shapes, follow attribute packages and drop what the target
// does not support. None of that may pass unseen: the objects as the file
// held them are noted when it is read, and afterwards each object removed,
// added or changed since is named in a message. The project then differs
// from its file, which is what makes it count as modified.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/zNamedObject.h"

class TVELDataDictionary;

class TVELOpenedModel {
public:
  // Notes the top-level objects of a version record's model, as read from
  // the file; an empty text notes nothing (a converted project, whose
  // conversion was announced).
  void Note(std::string_view recordText);
  void Clear();
  bool Noted() const { return noted_; }
  // One Warning for each object the model no longer holds, holds anew or
  // holds otherwise than the file did; the number of messages.
  int ReportChanges(const TVELDataDictionary& model, const TVELMessageEvent& onMessage) const;

  // One Warning for each object of the ids that got a shape on the main
  // diagram when the project was opened.
  static void ReportAddedShapes(const TVELDataDictionary& model, const std::vector<int32_t>& ids,
                                const TVELMessageEvent& onMessage);

  // An element of a model's text: its tag, identifier (empty when it has
  // none), name and a hash of its whole text.
  struct TElement {
    std::string Tag;
    std::string ID;
    std::string Name;
    std::size_t Hash = 0;
  };
  // The direct child elements of a DATADICT body, in text order.
  static std::vector<TElement> ElementsOf(std::string_view body);

private:
  bool noted_ = false;
  std::vector<TElement> elements_;
};
