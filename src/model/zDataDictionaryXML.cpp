// The model container as the "DATADICT" element of a project file, and the
// paste of object elements from any text.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <string>
#include <typeinfo>
#include <string_view>
#include <vector>

#include "elements/zIntegersList.h"
#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zConnection.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zGroupbox.h"
#include "model/zIndex.h"
#include "model/zModelFactory.h"
#include "model/zModelWriter.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "model/zView.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"
#include "utils/zWorkShare.h"

namespace {

// Sets a flag for the length of a scope, and clears it also when the scope
// is left by an exception.
class TFlagScope {
public:
  explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& flag_;
};

// Stored files without a target id were all made for this one.
constexpr std::string_view kDefaultTargetID = "oracle9";

// The order in which kinds are read: what an object refers to is read before
// it (domains before entities, entities before the connections between them).
constexpr TVELObjectType kLoadOrder[] = {
    TVELObjectType::Domain,     TVELObjectType::Entity,       TVELObjectType::SubCategory,
    TVELObjectType::TextArea,   TVELObjectType::Groupbox,     TVELObjectType::Sequence,
    TVELObjectType::Procedure,  TVELObjectType::View,         TVELObjectType::Relationship,
    TVELObjectType::SubCategoryConnection, TVELObjectType::Stamp, TVELObjectType::Rule,
};

bool IsConnectionKind(TVELObjectType type) {
  return type == TVELObjectType::Relationship || type == TVELObjectType::SubCategoryConnection;
}

// One object a paste read: the identifier and the name as the text had them.
struct TPastedObject {
  TVELNamedObject* object;
  int32_t readID;
  std::string readName;
};

template <class T>
bool HoldsClass(const TVELNamedObject* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

// The object lists of the element in their order; an object is written in
// every list of a class it is of.
struct TSection {
  const char* Tag;
  bool (*Holds)(const TVELNamedObject* object);
};
constexpr TSection kSections[] = {
    {"DOMAINS", HoldsClass<TVELDomain>},
    {"ENTITIES", HoldsClass<TVELEntity>},
    {"SUBCATEGORIES", HoldsClass<TVELSubCategory>},
    {"TEXTAREAS", HoldsClass<TVELTextArea>},
    {"GROUPBOXES", HoldsClass<TVELGroupbox>},
    {"STAMPS", HoldsClass<TVELStamp>},
    {"SEQUENCES", HoldsClass<TVELSequence>},
    {"PROCEDURES", HoldsClass<TVELProcedure>},
    {"VIEWS", HoldsClass<TVELView>},
    {"RELATIONSHIPS", HoldsClass<TVELRelationship>},
    {"SUBCATEGORYCONNECTIONS", HoldsClass<TVELSubCategoryConnection>},
    {"RULES", HoldsClass<TVELRule>},
};

}  // namespace

// ---------------------------------------------------------------- saving

std::string TVELDataDictionary::SaveToXML() const {
  std::string out;
  AppendXML(out);
  return out;
}

namespace {

// The DATADICT element into out; with drain, out is handed on and emptied
// whenever it has grown past kDrainAt at the end of an object, so that a
// large model never stands whole in memory.
constexpr std::size_t kDrainAt = std::size_t{1} << 20;

void AppendModelXML(const TVELDataDictionary& model, std::string& out,
                    const std::function<void(std::string&)>* drain) {
  out += "\r\n<DATADICT>";
  AppendValueToXML(out, "DBID", model.GetTargetDBMSId());
  AppendValueToXML(out, "LASTID", IntToStr(model.LastID));
  // Each object's sections, decided once per class: asking every object
  // for every section's class cost a tenth of the writing.
  const auto& items = model.Items();
  std::vector<std::pair<const std::type_info*, uint32_t>> classes;
  std::vector<uint32_t> sectionsOf;
  sectionsOf.reserve(items.size());
  for (const TVELNamedObject* object : items) {
    uint32_t mask = 0;
    if (object != nullptr) {
      const std::type_info& type = typeid(*object);
      auto known = std::find_if(classes.begin(), classes.end(), [&](const auto& c) { return *c.first == type; });
      if (known == classes.end()) {
        for (std::size_t s = 0; s < std::size(kSections); ++s)
          if (kSections[s].Holds(object)) mask |= 1u << s;
        classes.emplace_back(&type, mask);
      } else {
        mask = known->second;
      }
    }
    sectionsOf.push_back(mask);
  }
  for (std::size_t s = 0; s < std::size(kSections); ++s) {
    // The same form as WrapInXMLTag writes.
    out += "\r\n<";
    out += kSections[s].Tag;
    out += '>';
    for (std::size_t i = 0; i < items.size(); ++i) {
      if ((sectionsOf[i] & (1u << s)) == 0) continue;
      items[i]->AppendXML(out, "");
      if (drain != nullptr && out.size() >= kDrainAt) {
        (*drain)(out);
        out.clear();
      }
    }
    out += "\r\n</";
    out += kSections[s].Tag;
    out += '>';
  }
  out += "\r\n</DATADICT>";
}

}  // namespace

void TVELDataDictionary::AppendXML(std::string& out) const {
  // Written straight into out, room made once from the size of the last
  // writing: a whole model copied at every level, or grown step by step into
  // fresh memory, costs more than the writing itself.
  const std::size_t start = out.size();
  out.reserve(start + lastXMLSize_ + lastXMLSize_ / 8);
  AppendModelXML(*this, out, nullptr);
  lastXMLSize_ = out.size() - start;
}

void WriteModelXML(const TVELDataDictionary& model, const std::function<void(std::string&)>& drain) {
  // One piece's room, reused: a buffer the size of the model would be fresh
  // memory at every save, and touching it first costs more than the writing.
  std::string out;
  out.reserve(kDrainAt + kDrainAt / 4);
  AppendModelXML(model, out, &drain);
  if (!out.empty()) drain(out);
}

namespace {

// The object pasted in the same text as the class T with the identifier as read.
template <class T>
T* FindPasted(const std::vector<TPastedObject>& pasted, int32_t readID, const TPastedObject** entry) {
  for (const TPastedObject& p : pasted)
    if (p.readID == readID)
      if (auto* typed = dynamic_cast<T*>(p.object)) {
        *entry = &p;
        return typed;
      }
  return nullptr;
}

// Moves the links of pasted objects to the objects pasted along with them.
void RebindPastedLinks(const TVELDataDictionary& model, const std::vector<TPastedObject>& pasted, int before) {
  // The text came from this very project when an object of the class with
  // the name and identifier as read was here before the paste: the link then
  // still names the right object and stays.
  auto cameFromHere = [&model, before](const TPastedObject& p) {
    for (int i = 0; i < before && i < model.Count(); ++i) {
      const TVELNamedObject* object = model.GetObject(i);
      if (object->ID == p.readID && typeid(*object) == typeid(*p.object) && SameText(object->GetName(), p.readName))
        return true;
    }
    return false;
  };
  // The new identifier of a linked object, or the link as it stands.
  auto moved = [&]<class T>(int32_t link, T*) -> int32_t {
    if (link <= 0) return link;
    const TPastedObject* entry = nullptr;
    T* target = FindPasted<T>(pasted, link, &entry);
    if (target == nullptr || cameFromHere(*entry)) return link;
    return target->ID;
  };

  for (const TPastedObject& p : pasted) {
    if (auto* sub = dynamic_cast<TVELSubCategory*>(p.object)) {
      sub->AOID = moved(sub->AOID, static_cast<TVELEntity*>(nullptr));
      continue;
    }
    auto* entity = dynamic_cast<TVELEntity*>(p.object);
    if (entity == nullptr) continue;
    for (TVELNamedObject* item : entity->Attributes) {
      auto* attribute = static_cast<TVELAttribute*>(item);
      attribute->SequenceID = moved(attribute->SequenceID, static_cast<TVELSequence*>(nullptr));
      const int32_t domainID = moved(attribute->DomainID, static_cast<TVELDomain*>(nullptr));
      if (domainID != attribute->DomainID) {
        attribute->DomainID = domainID;
        attribute->ApplyDomain();
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- loading

std::size_t TVELDataDictionary::ParallelReadMinimum = TWorkShare::MinimumFor(64);

bool TVELDataDictionary::ReadsUnobserved() const {
  // Reading an entity or a relationship adds and changes objects of its own
  // but removes none and changes no other object, so the removal and
  // relationship events cannot fire.
  return !OnObjectAdded && !OnObjectChange && !OnObjectNameChange && !OnObjectLoaded;
}

void TVELDataDictionary::ReadDetached(TVELObjectType type, const std::vector<std::string_view>& elements,
                                      const std::function<void(TVELNamedObject*, std::string_view)>& finish) {
  // The reader of an entity or a relationship changes only that object and
  // its parts, and only reads what the container holds (target, data types,
  // the objects read before), so such objects read apart from the container
  // can be read side by side. They join it one by one in the order of the
  // text.
  struct TSlot {
    std::unique_ptr<TVELNamedObject> Object;
    std::exception_ptr Error;
    std::atomic<bool> Done{false};
  };
  const std::size_t count = elements.size();
  std::vector<TSlot> slots(count);
  auto read = [&](std::size_t i) {
    TSlot& slot = slots[i];
    try {
      slot.Object = CreateModelObject(type, this);
      const TVELXMLLeaves leaves(elements[i]);
      slot.Object->ReadXMLBody(elements[i]);
    } catch (...) {
      slot.Error = std::current_exception();
    }
    slot.Done.store(true, std::memory_order_release);
    slot.Done.notify_one();
  };

  const unsigned threads = TWorkShare::ThreadsFor(count, ParallelReadMinimum);
  TVELAppContext::TReadOnlyScope readOnly(threads > 1 ? &AppContext() : nullptr);
  if (threads > 1) {
    // What the readers look up but build on first use is built here, once:
    // the type list, the identifier and name indexes and the type texts of
    // the domains, which columns on a domain copy.
    if (DataTypes) DataTypes->DefaultRecord();
    FindByID(0);
    FindByName("");
    for (const TVELNamedObject* object : *this)
      if (const auto* domain = dynamic_cast<const TVELDomain*>(object)) domain->DataType->AutoNumberText();
  }
  TWorkShare share(count, threads, read);
  // The objects join the container only when every reader is done, as the
  // readers look into it; those before the first failure join in order, the
  // failed one as far as it was read.
  auto join = [&](std::size_t upTo) {
    share.Stop();
    readOnly.End();
    for (std::size_t i = 0; i < upTo; ++i) {
      TSlot& slot = slots[i];
      TVELNamedObject* object = slot.Object ? AddCreated(std::move(slot.Object), false) : nullptr;
      if (slot.Error) std::rethrow_exception(slot.Error);
      finish(object, elements[i]);
    }
  };
  // Progress follows the reading in the order of the text; a handler that
  // raises leaves the objects reported before it.
  std::size_t reported = 0;
  try {
    while (reported < count) {
      TSlot& slot = slots[reported];
      if (slot.Done.load(std::memory_order_acquire)) {
        if (OnLoadProgress) OnLoadProgress(this, static_cast<int64_t>(elements[reported].size()));
        ++reported;
        if (slot.Error) break;
      } else if (!share.RunOne()) {
        slot.Done.wait(false, std::memory_order_acquire);
      }
    }
  } catch (...) {
    join(reported);
    throw;
  }
  join(reported);
}

void TVELDataDictionary::LoadFromXML(std::string_view text) {
  TFlagScope loading(Loading);
  // One pass over the text serves the model's own leaves, read before and
  // after its objects, and every object's.
  const TVELXMLLeaves leaves(text);
  // The id reaches the definitions folder only as a bare name: anything else
  // fails with the not-found message before a file is opened.
  SetTargetDBMS(ReadLeafFromXML("DBID", text, kDefaultTargetID));
  LoadObjectsFromXML(text, false, false);
  // Without a stored value the objects decide, and never below 1:
  // identifier 0 is that of an object not yet numbered, and a domain link of
  // 0 counts as none.
  RestoreStoredLastID(*this, StrToInt(ReadLeafFromXML("LASTID", text, "-1")), "LASTID");
  RepairAsRead(true);
}

void TVELDataDictionary::SettleAsRead() {
  TFlagScope loading(Loading);
  SortByID();
  for (TVELNamedObject* object : *this)
    if (auto* entity = dynamic_cast<TVELEntity*>(object))
      for (int i = 0; i < entity->Indexes.Count(); ++i) entity->GetIndex(i)->FitToTarget();
  RepairAsRead();
}

void TVELDataDictionary::RepairAsRead(bool keepStatedTypes) {
  FixDuplicateAttributeIDs();
  UpgradeGroupboxNames();
  RepairRelationships(keepStatedTypes);
}

void TVELDataDictionary::LoadObjectsFromXML(std::string_view text, bool paste, bool rebind) {
  UpdateLastID();
  TIntegersList readIDs;
  TIntegersList finalIDs;
  // What this container held before: a pasted link is moved only when the
  // text came from another project.
  const int before = Count();
  std::vector<TPastedObject> pasted;

  // What follows the reading of one object, in the order of the text.
  auto finish = [&](TVELNamedObject* object, std::string_view element) {
    readIDs.Add(object->ID);

    if (rebind)
      if (auto* connection = dynamic_cast<TVELConnection*>(object)) {
        const int parentAt = readIDs.IndexOf(connection->ParentObjectID);
        const int childAt = readIDs.IndexOf(connection->ChildObjectID);
        if (parentAt >= 0 && childAt >= 0) {
          auto isEnd = [this](int32_t id) {
            TVELNamedObject* end = FindByID(id);
            return dynamic_cast<TVELEntity*>(end) != nullptr || dynamic_cast<TVELSubCategory*>(end) != nullptr;
          };
          const int32_t parentID = finalIDs.Get(parentAt);
          const int32_t childID = finalIDs.Get(childAt);
          if (isEnd(parentID) && isEnd(childID)) {
            connection->SetParentObjectID(parentID);
            connection->SetChildObjectID(childID);
          }
        }
      }

    if (OnObjectLoaded) OnObjectLoaded(this, object, element);
    if (paste) {
      pasted.push_back({object, object->ID, object->GetName()});
      object->SetName(GetUniqueName(object->GetName(), false, object));
      object->SetID(NewID());
      if (OnObjectPasted) OnObjectPasted(object);
    }
    finalIDs.Add(object->ID);
  };

  // Most kinds are absent from most texts: one pass tells which are there.
  const TVELXMLLeaves tags(text);
  for (TVELObjectType type : kLoadOrder) {
    if (paste && !rebind && IsConnectionKind(type)) continue;
    const std::string& tag = ObjectTypeTag(type);
    if (tags.Find(tag).Start == std::string_view::npos) continue;
    long long position = 1;
    std::string_view element;
    if ((type == TVELObjectType::Entity || type == TVELObjectType::Relationship) && !paste && ReadsUnobserved()) {
      std::vector<std::string_view> elements;
      while (GetNextElementFromXML(tag, position, text, element)) elements.push_back(element);
      ReadDetached(type, elements, [&](TVELNamedObject* object, std::string_view read) { finish(object, read); });
      continue;
    }
    while (GetNextElementFromXML(tag, position, text, element)) {
      if (OnLoadProgress) OnLoadProgress(this, static_cast<int64_t>(element.size()));
      TVELNamedObject* object = AddObject(type, false);
      {
        const TVELXMLLeaves leaves(element);
        object->ReadXMLBody(element);
      }
      finish(object, element);
    }
  }

  if (paste)
    RebindPastedLinks(*this, pasted, before);
  else
    SortByID();
}

