#include "model/zNamedObject.h"

#include <cassert>

#include "model/zNamedObjectsList.h"

#include "utils/zStringUtils.h"

#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

int LabelIndex(const TStringList& labels, std::string_view name) {
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (SameText(labels[i], name)) return static_cast<int>(i);
  return -1;
}

std::string TrimmedName(std::string_view text) {
  // Names lose blanks and control characters at both ends, as any trimmed
  // text of the program does.
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

bool IsBlank(std::string_view text) { return TrimmedName(text).empty(); }

}  // namespace

TVELNamedObject::TVELNamedObject(TVELObject* owner) : Owner(owner) {}

TVELNamedObject::~TVELNamedObject() {
  // A list owns what it frees: a held object leaves its list before it goes.
  assert(holdingList_ == nullptr && "an object is freed while a list still holds it");
}

std::string TVELNamedObject::GetTemplatedName() const { return NameTemplate; }

void TVELNamedObject::SetName(std::string_view name) {
  if (name == Name) return;
  Name = TrimmedName(name);
  NameMayHaveChanged();
  DoNameChange();
  DoChange();
}

bool TVELNamedObject::NameIsOwn() const {
  return !UseNameTemplate || NameTemplate.find('%') == std::string::npos;
}

void TVELNamedObject::NameMayHaveChanged() {
  if (holdingList_ != nullptr) holdingList_->NameChanged(*this);
}

std::string TVELNamedObject::GetName() const { return UseNameTemplate ? GetTemplatedName() : Name; }

void TVELNamedObject::SetID(int32_t id) { ID = id; }

void TVELNamedObject::SetNameTemplate(std::string_view nameTemplate) {
  if (nameTemplate == NameTemplate) return;
  NameTemplate = TrimmedName(nameTemplate);
  NameMayHaveChanged();
  DoNameChange();
  DoChange();
}

void TVELNamedObject::ReportMessage(TVELMessageKind kind, const std::string& text, const TVELMessageEvent& callback) {
  if (callback) {
    callback(this, kind, text, this);
    return;
  }
  if (kind == TVELMessageKind::Error) throw EVELError(text);
}

std::string TVELNamedObject::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "ObjectName")) return GetName();
  if (SameText(name, "NameTemplate")) return NameTemplate;
  if (SameText(name, "PosNR")) return IntToStr(PosNR);
  if (SameText(name, "ID")) return IntToStr(ID);
  if (SameText(name, "ToDo")) return ToDo;
  if (SameText(name, "Labels")) return JoinStrings(Labels, ",");
  if (SameText(name, "Marked")) return BoolToYesNo(Marked);
  if (SameText(name, "Selected")) return BoolToYesNo(Selected);
  // The prefix is exact while the key lookup is not: "ep_Color" finds a key
  // stored as EP_COLOR after a reload, "EP_Color" is no user property at all.
  if (name.substr(0, 3) == "ep_") return ExtraProps.GetValue(name);
  return std::string();
}

void TVELNamedObject::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "ObjectName")) {
    SetName(value);
  } else if (SameText(name, "NameTemplate")) {
    SetNameTemplate(value);
  } else if (SameText(name, "PosNR")) {
    PosNR = StrToInt(value);
  } else if (SameText(name, "ID")) {
    SetID(StrToInt(value));
  } else if (SameText(name, "ToDo")) {
    ToDo = std::string(value);
  } else if (SameText(name, "Labels")) {
    Labels.clear();
    TStringList pieces;
    SplitString(value, pieces, ",");
    for (std::string& piece : pieces) {
      std::string bare;
      for (char c : piece)
        if (c != '[' && c != ']') bare += c;
      Labels.push_back(std::move(bare));
    }
  } else if (SameText(name, "Marked")) {
    Marked = SameText(value, "Yes");
  } else if (SameText(name, "Selected")) {
    Selected = SameText(value, "Yes");
  } else if (name.substr(0, 3) == "ep_") {
    ExtraProps.SetValue(name, value);
  }
}

TVELPropertyState TVELNamedObject::GetPropertyState(std::string_view) const { return TVELPropertyState::Editable; }

void TVELNamedObject::ValidatePropertyValue(std::string_view, std::string_view) {}

std::string TVELNamedObject::GetDisplayName() const { return GetName(); }

void TVELNamedObject::GetListColumns(TStringList&) const {}

void TVELNamedObject::AssignFrom(const TVELObject* source, bool copyShapes) {
  const auto* src = dynamic_cast<const TVELNamedObject*>(source);
  if (src == nullptr)
    throw EVELError(Fmt("Cannot assign a %s to a %s.", source ? source->ClassName() : std::string("nil"), ClassName()));
  if (src == this) return;
  // A copy names itself the way its source does: an index or key named
  // through its plain name would otherwise fall back to its (often empty)
  // template in every copy made for generation and compare.
  UseNameTemplate = src->UseNameTemplate;
  Name = src->Name;
  NameTemplate = src->NameTemplate;
  PosNR = src->PosNR;
  Deleting = src->Deleting;
  OriginalID = src->OriginalID;
  MultiDiagram = src->MultiDiagram;
  ID = src->ID;
  ToDo = src->ToDo;
  Marked = src->Marked;
  Selected = src->Selected;
  ExtraProps.Assign(src->ExtraProps);
  Labels = src->Labels;
  if (copyShapes)
    DiagramShapes = src->DiagramShapes;
  else
    DiagramShapes.clear();
  AOID = src->AOID;
  DeleteWithoutChildConnection = src->DeleteWithoutChildConnection;
  DeleteWithoutParentConnection = src->DeleteWithoutParentConnection;
  // The flags are part of what the holding list indexes.
  if (holdingList_ != nullptr) holdingList_->InvalidateIndex();
}

bool TVELNamedObject::Check(bool, const TVELMessageEvent&) { return true; }

void TVELNamedObject::DoChange() {
  if (OnChange) OnChange(this);
}

void TVELNamedObject::DoNameChange() {
  if (OnNameChange) OnNameChange(this);
}

void TVELNamedObject::LoadFromXML(std::string_view text) {
  ReadXMLBody(text);
  DoChange();
}

bool TVELNamedObject::CanDelete() const { return true; }

std::string TVELNamedObject::ToXML(std::string_view tag) const { return WrapInXMLTag(tag, WriteXMLBody()); }

std::string TVELNamedObject::WriteXMLBody() const {
  std::string out;
  AppendNamedBody(out);
  return out;
}

void TVELNamedObject::AppendXML(std::string& out, std::string_view tag) const { out += ToXML(tag); }

void TVELNamedObject::AppendNamedBody(std::string& out) const {
  AppendValueToXML(out, "NAME", GetName());
  if (UseNameTemplate) AppendValueToXML(out, "NAMETEMPLATE", NameTemplate);
  AppendValueToXML(out, "ID", IntToStr(ID));
  if (!ToDo.empty()) AppendValueToXML(out, "TODO", ToDo);
  if (AOID != -1) AppendValueToXML(out, "AOID", IntToStr(AOID));
  AppendValueToXML(out, "POSNR", IntToStr(PosNR));
  if (ExtraProps.Count() > 0 && !IsBlank(ExtraProps.GetAsText())) out += ExtraProps.SaveToXML("EXTRAPROPS");
  if (!Labels.empty()) {
    std::string lines;
    for (const std::string& label : Labels) lines += label + "\r\n";
    AppendValueToXML(out, "OBJLABELS", lines);
  }
}

bool TVELNamedObject::ReadXMLBody(std::string_view text) {
  // An absent part (an attribute without a check or default) is read from
  // an empty text: every leaf takes its default, so none is looked up.
  if (text.empty()) {
    SetName("");
    NameTemplate.clear();
    NameMayHaveChanged();
    OriginalID = 1;
    SetID(1);
    ToDo.clear();
    AOID = -1;
    PosNR = 0;
    Labels.clear();
    return true;
  }
  TVELLeafReader leaves(text);
  ReadNamedLeaves(leaves);
  return true;
}

void TVELNamedObject::ReadNamedLeaves(TVELLeafReader& leaves) {
  // Every leaf is looked up from the start of the object's text.
  SetName(leaves.Value("NAME"));
  leaves.Into(NameTemplate, "NAMETEMPLATE");
  NameMayHaveChanged();
  const int32_t id = StrToIntDef(leaves.Raw("ID", "1"), 1);
  OriginalID = id;
  SetID(id);
  leaves.Into(ToDo, "TODO");
  AOID = StrToIntDef(leaves.Raw("AOID", "-1"), -1);
  PosNR = leaves.Int("POSNR", "0");
  ExtraProps.LoadFromXML(leaves.Raw("EXTRAPROPS"));
  const std::string_view labels = leaves.Raw("OBJLABELS");
  if (labels.empty())
    Labels.clear();
  else
    Labels = SplitLines(UnescapeXML(labels));
}

namespace {

// field = the value of a leaf as written, reusing the field's storage.
void AssignUnescaped(std::string& field, std::string_view raw) {
  // Only an ampersand starts an entity.
  if (raw.find('&') == std::string_view::npos)
    field.assign(raw);
  else
    field = UnescapeXML(raw);
}

// StrToInt of the value of a leaf as written, with its error.
int32_t IntOfRawLeaf(std::string_view raw) {
  // A number holds no entity, so the text as written is the value; anything
  // else is converted unescaped for the error to quote what was meant.
  int32_t value = 0;
  if (TryStrToInt(raw, value)) return value;
  return StrToInt(UnescapeXML(raw));
}

}  // namespace

int32_t ReadIntLeafFromXML(std::string_view tag, std::string_view text, std::string_view def) {
  return IntOfRawLeaf(ReadRawLeafViewFromXML(tag, text, def));
}

void TVELNamedObject::AddLabel(std::string_view name) {
  if (IsBlank(name) || LabelIndex(Labels, name) >= 0) return;
  Labels.emplace_back(name);
}

void TVELNamedObject::RemoveLabel(std::string_view name) {
  const int i = LabelIndex(Labels, name);
  if (i >= 0) Labels.erase(Labels.begin() + i);
}

int CompareNamedObjectNames(const TVELNamedObject* a, const TVELNamedObject* b) {
  return CompareText(a->GetName(), b->GetName());
}

bool ContainsAnyOf(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

void ReadLeafInto(std::string& field, std::string_view tag, std::string_view text, std::string_view def) {
  AssignUnescaped(field, ReadRawLeafViewFromXML(tag, text, def));
}

void ReadLeafInto(TRareString& field, std::string_view tag, std::string_view text, std::string_view def) {
  const std::string_view raw = ReadRawLeafViewFromXML(tag, text, def);
  if (raw.empty()) field.clear();
  else AssignUnescaped(field.Edit(), raw);
}

// ---------------------------------------------------------------- TVELLeafReader

TVELLeafReader::TVELLeafReader(std::string_view text) : text_(text) {
  // Every "<" not opening an end tag may open a start tag.
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
    if (at + 1 >= text.size() || text[at + 1] != '/') ++unfound_;
}

std::string_view TVELLeafReader::Raw(std::string_view tag, std::string_view def) {
  if (unfound_ == 0) return def;
  // The position moves only when the element was found.
  long long position = 0;
  const std::string_view value = GetElementViewFromXML(tag, position, text_, def);
  if (position != 0) --unfound_;
  return value;
}

std::string TVELLeafReader::Value(std::string_view tag, std::string_view def) { return UnescapeXML(Raw(tag, def)); }

void TVELLeafReader::Into(std::string& field, std::string_view tag, std::string_view def) {
  AssignUnescaped(field, Raw(tag, def));
}

void TVELLeafReader::Into(TRareString& field, std::string_view tag, std::string_view def) {
  const std::string_view raw = Raw(tag, def);
  if (raw.empty()) field.clear();
  else AssignUnescaped(field.Edit(), raw);
}

int32_t TVELLeafReader::Int(std::string_view tag, std::string_view def) { return IntOfRawLeaf(Raw(tag, def)); }
