/*
 * Turns a project file of plain text lines into one VERSION element. The constructor splits the
 * file into FileLines; ConvertToXml then loads the type list of TargetDbms, takes the header from
 * fixed lines and hands known section markers to their readers. A reader finds its fields by their
 * distance from the marker, adds to the shared tables and returns the index where reading goes on.
 * Records refer to one another by ids from a common counter, or by name where the other record may
 * still follow. WriteResult runs last, because it joins domain items, attributes, indexes and key
 * pairs to their objects.
 */
#include "project/zOldFormat.h"

#include "elements/zXMLUtils.h"
#include "targets/zDefinitionFiles.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zPrompts.h"
#include "utils/zScopeExit.h"

namespace fs = std::filesystem;

namespace {

// Stands three lines below the marker of an attribute that is a foreign key. ReadAttribute then
// expects three more lines: the parent entity, its key and the relationship.
constexpr std::string_view kFKMarker = "__FK__";

// "1:N" and "0:N" are the many ends; the letter stands third.
bool IsManyEnd(std::string_view cardinality) { return cardinality.size() >= 3 && cardinality[2] == 'N'; }

std::string Leaf(std::string_view tag, std::string_view value) { return ValueToXML(tag, value); }

// The callers pass "0" as the diagram, the ID that WriteResult gives to the one diagram it writes.
std::string ShapeLeaves(std::string_view diagramID, int32_t id) {
  return Leaf("DIAGRAMID", diagramID) + Leaf("ID", IntToStr(id));
}

std::string RelationshipShape(int32_t id) {
  return WrapInXMLTag("RELATIONSHIPCONNECTORS", WrapInXMLTag("RELC", ShapeLeaves("0", id)));
}

// Items are written as SQL literals: a quote inside one is doubled.
std::string ItemsCheck(const std::vector<std::string>& items) {
  // The items A and O'B give VALUE IN ('A','O''B'). No items would give VALUE IN (), so
  // WriteResult calls this only for a domain that has some.
  std::string text = "VALUE IN (";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ',';
    text += '\'';
    for (char c : items[i]) {
      text += c;
      if (c == '\'') text += '\'';
    }
    text += '\'';
  }
  return text + ")";
}

// Changes its own copy, so the stored line keeps its bars: A|B|C comes back as A,B,C.
std::string PipesToCommas(std::string text) {
  for (char& c : text)
    if (c == '|') c = ',';
  return text;
}

}  // namespace

TVELOldFormat::TVELOldFormat(const fs::path& fileName) : FileName(fileName) {
  FileLines = SplitLines(ReadFileBytes(fileName));
}

// The readers fetch their fields through here, so a file cut off inside a record ends the
// conversion with an error instead of an access past the vector. The references stay valid while
// converting, since FileLines is filled in the constructor and not changed afterwards.
const std::string& TVELOldFormat::Line(size_t index) const {
  if (index >= FileLines.size())
    throw EVELError(Fmt("The project file \"%s\" is damaged or incomplete (it ends at line %d, inside a record).",
                        FromSystemPath(FileName.filename()), static_cast<long long>(FileLines.size())));
  return FileLines[index];
}

// Counts apart from the object ids, so the first generated name is RELATIONSHIP1 whatever LastID
// has reached.
std::string TVELOldFormat::NewRelationshipName() { return "RELATIONSHIP" + IntToStr(++LastRelationshipNumber); }

// Sees only the entities read so far. A reader that stores the result as owner or parent depends
// on the entity standing earlier in the file. Ids start at 1, so a stored -1 matches no object in
// WriteResult.
int32_t TVELOldFormat::FindEntityID(std::string_view name) const {
  for (const TObject& object : ObjectTable)
    if (object.Kind == TKind::Entity && SameText(object.Name, name)) return object.ID;
  return -1;
}

int32_t TVELOldFormat::FindObjectID(std::string_view name) const {
  for (const TObject& object : ObjectTable)
    if (SameText(object.Name, name)) return object.ID;
  return -1;
}

// Attributes of different entities may share a name, so the owner has to match as well.
int32_t TVELOldFormat::FindAttributeID(int32_t entityID, std::string_view name) const {
  for (const TChild& attribute : AttributeTable)
    if (attribute.OwnerID == entityID && SameText(attribute.Name, name)) return attribute.ID;
  return -1;
}

// Compares ids, so the letter case of the two names does not matter, but the direction does: a
// relationship from A to B is not found when asked for B to A.
std::string TVELOldFormat::FindRelationshipName(std::string_view parentName, std::string_view childName) const {
  const int32_t parent = FindEntityID(parentName);
  const int32_t child = FindEntityID(childName);
  for (const TObject& object : ObjectTable)
    if (object.Kind == TKind::Relationship && object.ParentID == parent && object.ChildID == child)
      return object.Name;
  return {};
}

std::string TVELOldFormat::MapDataType(std::string_view oldName, std::string& todo) const {
  todo.clear();
  const int index = DataTypes.IndexOfListName(oldName);
  if (index >= 0) {
    TDefRec record;
    DataTypes.GetDataType(index, record);
    return record.ListName;
  }
  TDefRec record;
  DataTypes.FindBestMatch(0, oldName, record, todo);
  return record.ListName;
}

// YES in any letter case gives 1; anything else, an empty line included, gives 0.
std::string TVELOldFormat::YesNoToFlag(std::string_view text) { return UpperCase(text) == "YES" ? "1" : "0"; }

// ---- sections ----------------------------------------------------------------------------------

size_t TVELOldFormat::ReadDomain(size_t m) {
  // The id goes into the table together with the name, so attributes read later can refer to this
  // domain through FindObjectID.
  TObject domain{TKind::Domain, NextObjectID(), Line(m + 1), {}, {}};
  std::string todo;
  const std::string listName = MapDataType(Line(m + 3), todo);
  domain.Body = Leaf("ID", IntToStr(domain.ID)) + Leaf("NAME", domain.Name) + Leaf("TODO", todo) +
                WrapInXMLTag("DT", Leaf("DTLISTNAME", listName) + Leaf("LE", Line(m + 4)) +
                                       Leaf("PR", Line(m + 5)) + Leaf("ITMS", PipesToCommas(Line(m + 6)))) +
                Leaf("DESC", Line(m + 7)) + Leaf("DEFVAL", Line(m + 8));
  // Kept out of Body, because WriteResult can choose between this text and a check built from
  // items only when all items have been read.
  domain.Check = Line(m + 9);
  ObjectTable.push_back(std::move(domain));
  return m + 10;
}

size_t TVELOldFormat::ReadDomainItem(size_t m) {
  // Stored under the domain's name and not its id, so an item may stand before or after its
  // domain. The record takes six lines, though only two of them are used.
  DomainItems.emplace_back(Line(m + 1), Line(m + 2));
  return m + 6;
}

size_t TVELOldFormat::ReadEntity(size_t m) {
  TObject entity{TKind::Entity, NextObjectID(), Line(m + 1), {}, {}};
  // Body is only the first part of the ENT element. WriteResult appends attributes, indexes and
  // shape, since the first two come from later sections.
  entity.Body = Leaf("ID", IntToStr(entity.ID)) + Leaf("NAME", entity.Name) + Leaf("ABBR", Line(m + 2)) +
                Leaf("DESC", Line(m + 3)) + Leaf("TODO", "");
  entity.Shape = WrapInXMLTag("ENTC", ShapeLeaves("0", entity.ID) + Leaf("L", Line(m + 5)) + Leaf("T", Line(m + 6)) +
                                          Leaf("W", Line(m + 7)) + Leaf("H", Line(m + 8)));
  ObjectTable.push_back(std::move(entity));
  return m + 9;
}

// Reads a record of varying length. k is the anchor for the fields behind the foreign key part: m
// + 3 for a plain attribute and m + 7 for a foreign key, so the domain name stands at m + 4 or m +
// 8. The owner must have been read already, as its id is looked up here.
size_t TVELOldFormat::ReadAttribute(size_t m) {
  const int32_t id = NextObjectID();
  const std::string& ownerName = Line(m + 1);
  const std::string& name = Line(m + 2);
  const bool foreignKey = Line(m + 3) == kFKMarker;
  std::string primaryKey;
  size_t k = m + 3;
  if (foreignKey) {
    std::string relationship = Line(m + 6);
    // The attributes of a resolved many-to-many name the relation, which is
    // now an entity: they belong to the generated relationship from their
    // parent and make up the intersection's key.
    if (SameText(relationship, ownerName)) {
      // For a relation M between A and B, an attribute of M that comes from A gets the name of the
      // generated relationship from A to M, such as RELATIONSHIP1. ReadRelation must have made it
      // by now, or the name stays empty.
      relationship = FindRelationshipName(Line(m + 4), ownerName);
      primaryKey = "1";
    }
    // Only names are kept, because the parent's key may be read later than this attribute.
    // WriteResult turns both names into ids.
    PairTable.push_back({relationship, Line(m + 5), name});
    k = m + 7;
  }
  const std::string& domainName = Line(k + 1);
  const bool hasDomain = !domainName.empty();
  std::string todo, listName, length, precision, items, oldType;
  // An attribute with a domain leaves its own type fields unread: length, precision and items stay
  // empty, and no DTLISTNAME is written.
  if (!hasDomain) {
    oldType = Line(k + 3);
    if (IsBlankText(oldType))
      throw EVELError(
          "This file is directly generated using one of our old Ulmarks. You first need to open and save this file "
          "with the old version of Varlo (version 2.x). Data type information is missing. This information will be "
          "added when you save the file in Varlo v2.");
    listName = MapDataType(oldType, todo);
    if (foreignKey) {
      // A key that numbers itself is referred to by a plain number.
      const TDefRec* record = DataTypes.FindListName(listName);
      // The plain type is taken only if the target's list holds it; otherwise the mapped type
      // stays.
      if (record != nullptr && record->IsAutoNumber && DataTypes.IndexOfListName(record->FKPhysName) >= 0)
        listName = record->FKPhysName;
    }
    length = Line(k + 4);
    precision = Line(k + 5);
    items = PipesToCommas(Line(k + 6));
  }
  const std::string unique = YesNoToFlag(Line(k + 7));
  // The key flag set above for an intersection wins over the record's own answer.
  if (primaryKey.empty()) primaryKey = YesNoToFlag(Line(k + 8));
  const std::string required = YesNoToFlag(Line(k + 9));
  const std::string& description = Line(k + 10);
  const std::string& defaultValue = Line(k + 11);
  const std::string& check = Line(k + 12);

  // Optional blocks may follow the thirteen fixed lines: first linked attributes of three lines
  // each, which are passed over, then variable values of two lines each, of which only the exact
  // text unsigned=1 has an effect. The size is tested before the access, because this record may
  // be the last in the file.
  size_t next = k + 13;
  while (next < FileLines.size() && FileLines[next] == "***LINKEDATTRIBUTE***") next += 3;
  std::string isUnsigned;
  while (next < FileLines.size() && FileLines[next] == "***VARIABLEVALUE***") {
    if (Line(next + 1) == "unsigned=1") isUnsigned = "1";
    next += 2;
  }

  std::string dataType;
  if (!hasDomain) dataType += Leaf("DTLISTNAME", listName);
  dataType += Leaf("LE", length) + Leaf("PR", precision) + Leaf("UNS", isUnsigned);
  // oldType is still empty for an attribute with a domain, so this needs an own old type of
  // exactly AUTONUMBER. A foreign key takes its values from the parent's key and so must not
  // number itself.
  if (oldType == "AUTONUMBER" && !foreignKey) dataType += Leaf("AN", "1");
  dataType += Leaf("ITMS", items);
  // DOMAINID is -1 without a domain, and also when no object of that name has been read yet.
  const std::string body = Leaf("ID", IntToStr(id)) + Leaf("NAME", name) + Leaf("DESC", description) +
                           Leaf("DOMAINID", IntToStr(hasDomain ? FindObjectID(domainName) : -1)) + Leaf("REQ", required) +
                           Leaf("PK", primaryKey) + Leaf("UN", unique) + Leaf("DEFVAL", defaultValue) +
                           Leaf("CCON", check) + Leaf("TODO", todo) + WrapInXMLTag("DT", dataType);
  AttributeTable.push_back({id, name, FindEntityID(ownerName), WrapInXMLTag("ATTR", body)});
  return next;
}

// The attributes are looked up while reading, so the entity and its attributes must stand before
// the index. A name that is not found is written as -1 and keeps its place in the list.
size_t TVELOldFormat::ReadIndex(size_t m) {
  const int32_t id = NextObjectID();
  const int32_t owner = FindEntityID(Line(m + 1));
  std::string body = Leaf("ID", IntToStr(id)) + Leaf("NAME", Line(m + 2));
  const std::string& sort = Line(m + 3);
  // Code 0 writes an empty element, while a code outside the three writes none. The index type
  // below works the same way.
  if (sort == "0") body += Leaf("INDEXSORTOPTION", "");
  if (sort == "1") body += Leaf("INDEXSORTOPTION", "ASC");
  if (sort == "2") body += Leaf("INDEXSORTOPTION", "DESC");
  const std::string& type = Line(m + 4);
  if (type == "0") body += Leaf("INDEXTYPE", "");
  if (type == "1") body += Leaf("INDEXTYPE", "UNIQUE");
  body += Leaf("DESC", Line(m + 5));
  const int32_t count = StrToInt(Line(m + 6));
  body += "<ATTRIBUTEIDS>";
  for (int32_t i = 0; i < count; ++i)
    body += Leaf("ATTRIBUTEID", IntToStr(FindAttributeID(owner, Line(m + 7 + static_cast<size_t>(i)))));
  body += "</ATTRIBUTEIDS>";
  IndexTable.push_back({id, Line(m + 2), owner, WrapInXMLTag("INDEX", body)});
  // With 3 attributes the next section starts at m + 10. A negative count reads no names and is
  // taken as 0, because after the cast it would move the index backwards.
  return m + 7 + static_cast<size_t>(count < 0 ? 0 : count);
}

// The two ends are held as parallel pairs of cardinality, entity and identifying flag. Many at
// both ends makes an entity with two relationships, many at one end makes that end the parent, and
// with no many end the user decides. The record takes eleven lines in all three cases.
size_t TVELOldFormat::ReadRelation(size_t m) {
  const std::string& name = Line(m + 1);
  const std::string& description = Line(m + 3);
  std::string cardinality[2] = {Line(m + 4), Line(m + 5)};
  std::string entity[2] = {Line(m + 6), Line(m + 7)};
  const std::string& phrase = Line(m + 8);
  std::string identifying[2] = {Line(m + 9), Line(m + 10)};

  if (IsManyEnd(cardinality[0]) && IsManyEnd(cardinality[1])) {
    TObject intersection{TKind::Entity, NextObjectID(), name, {}, {}};
    intersection.Body = Leaf("ID", IntToStr(intersection.ID)) + Leaf("NAME", name) + Leaf("DESC", description) +
                        Leaf("TODO", "Center");
    intersection.Shape = WrapInXMLTag("ENTC", ShapeLeaves("0", intersection.ID) + Leaf("L", "0") + Leaf("T", "0") +
                                                  Leaf("W", "100") + Leaf("H", "100"));
    const int32_t child = intersection.ID;
    // Stored under the relation's name, so that attribute records naming the relation as their
    // owner find this entity.
    ObjectTable.push_back(std::move(intersection));
    // Each old end becomes the parent of one relationship and the intersection is the child of
    // both: M between A and B becomes A to M and B to M. The cardinality comes from the parent's
    // own end.
    for (int end = 0; end < 2; ++end) {
      TObject relationship{TKind::Relationship, NextObjectID(), NewRelationshipName(), {}, {}};
      relationship.ParentID = FindEntityID(entity[end]);
      relationship.ChildID = child;
      relationship.Body = Leaf("ID", IntToStr(relationship.ID)) + Leaf("NAME", relationship.Name) +
                          Leaf("PARENTOBJECTID", IntToStr(relationship.ParentID)) +
                          Leaf("CHILDOBJECTID", IntToStr(child)) + Leaf("ALLOWNULLS", "0");
      if (cardinality[end] == "1:N") relationship.Body += Leaf("CARDINALITY", "1");
      if (cardinality[end] == "0:N") relationship.Body += Leaf("CARDINALITY", "0");
      relationship.Body += Leaf("RELTYPE", "0");
      relationship.Shape = RelationshipShape(relationship.ID);
      ObjectTable.push_back(std::move(relationship));
    }
    return m + 11;
  }

  TObject relationship{TKind::Relationship, NextObjectID(), name, {}, {}};
  std::string todo;
  if (!IsManyEnd(cardinality[0]) && !IsManyEnd(cardinality[1])) {
    const std::string question = "Conversion question: Found a 1:1 or 0:1 relationship named \"" + name +
                                 "\" between entity \"" + entity[0] + "\" and \"" + entity[1] + "\". " +
                                 "It is not clear which entity is the parent and which entity is the child in "
                                 "this relationship." +
                                 " Is entity \"" + entity[0] + "\" the parent?";
    // On a no, all three pairs are swapped together, so each entity keeps its own values and the
    // chosen parent moves to end 0, which the choice below falls back on.
    if (!Confirm(question)) {
      std::swap(entity[0], entity[1]);
      std::swap(cardinality[0], cardinality[1]);
      std::swap(identifying[0], identifying[1]);
    }
    todo =
        "1:1 or 0:1 relationship. It was not clear which entity was the parent and which entity was the child. User "
        "selected one entity to become the parent.";
  }
  // The many mark stands at the parent's end: with 1:1 and 0:N, parentEnd is 1, so the second
  // entity is the parent and CARDINALITY becomes 0. Without a many end it is 0, the entity settled
  // by the question above.
  const int parentEnd = IsManyEnd(cardinality[0]) || !IsManyEnd(cardinality[1]) ? 0 : 1;
  const int childEnd = 1 - parentEnd;
  relationship.ParentID = FindEntityID(entity[parentEnd]);
  relationship.ChildID = FindEntityID(entity[childEnd]);
  std::string& body = relationship.Body;
  // Whether the parent is mandatory is read from the child's end, where only 0:1 makes it
  // optional.
  body = Leaf("ID", IntToStr(relationship.ID)) + Leaf("NAME", name) + Leaf("USERDEFRELNAME", "1") +
         Leaf("USERDEFFKCONNAME", "0") + Leaf("DESC", description) + Leaf("TODO", todo) +
         Leaf("PARENTOBJECTID", IntToStr(relationship.ParentID)) +
         Leaf("CHILDOBJECTID", IntToStr(relationship.ChildID)) +
         Leaf("MANDATORYPARENT", cardinality[childEnd] == "0:1" ? "0" : "1");
  static constexpr std::pair<std::string_view, std::string_view> kCardinalities[] = {
      {"1:1", "3"}, {"0:1", "2"}, {"1:N", "1"}, {"0:N", "0"}};
  // A text that is not in the table adds no CARDINALITY element.
  for (const auto& [text, value] : kCardinalities)
    if (cardinality[parentEnd] == text) body += Leaf("CARDINALITY", value);
  body += Leaf("RELTYPE", identifying[parentEnd] == "1" ? "0" : "1") + Leaf("PARENTPHRASE", phrase);
  relationship.Shape = RelationshipShape(relationship.ID);
  ObjectTable.push_back(std::move(relationship));
  return m + 11;
}

size_t TVELOldFormat::ReadTextArea(size_t m) {
  TObject area{TKind::TextArea, NextObjectID(), Line(m + 1), {}, {}};
  std::string text;
  // The text starts ten lines below the marker and runs to its own end marker. Breaks are put
  // between lines, so the last line gets none. If the end marker is missing, Line throws at the
  // end of the file.
  size_t line = m + 10;
  for (bool first = true; Line(line) != "***ENDOFTEXTAREA***"; ++line, first = false) {
    if (!first) text += "\r\n";
    text += Line(line);
  }
  area.Body = Leaf("ID", IntToStr(area.ID)) + Leaf("NAME", area.Name) + Leaf("TEXT", text);
  area.Shape = WrapInXMLTag(
      "TEXTC", ShapeLeaves("0", area.ID) + Leaf("L", Line(m + 2)) + Leaf("T", Line(m + 3)) + Leaf("W", Line(m + 4)) +
                   Leaf("H", Line(m + 5)) + Leaf("BRUSH", "0," + Line(m + 7)) +
                   Leaf("PEN", "0," + Line(m + 6) + ",4," + Line(m + 8)) + Leaf("WORDWRAP", "1") +
                   Leaf("FONT", Line(m + 9)));
  ObjectTable.push_back(std::move(area));
  return line + 1;
}

// ---- the conversion ----------------------------------------------------------------------------

std::string TVELOldFormat::ConvertToXml() {
  // An id that is no bare name names no file of the folder either.
  const fs::path typeFile = DefinitionFilePath(TargetDbms, kDataTypesExt);
  std::error_code error;
  // With an error code passed in, a failed file test counts as false instead of throwing, so it
  // ends in the same message as a missing file.
  if (typeFile.empty() || !fs::is_regular_file(typeFile, error))
    throw EVELError("File conversion error. Unable to find data type file \"" +
                    (typeFile.empty() ? FromSystemPath(GetDefinitionsFolder()) + TargetDbms + kDataTypesExt
                                      : FromSystemPath(typeFile)) +
                    "\".");
  DataTypes.LoadFromFile(typeFile);

  ShowProgress("Converting Varlo project file to the new file format. Please wait.");
  // Also runs when a reader throws, so the progress display does not outlast a failed conversion.
  TScopeExit hide([] { HideProgress(); });

  THeader header;
  header.Name = Line(3);
  header.Description = Line(4);
  header.Author = Line(5);
  header.Copyright = Line(6);
  header.Modified = Line(8);
  // Set here although the members have the same defaults, so the result does not depend on what a
  // failed parse leaves behind.
  if (!TryStrToInt(Line(10), header.Width)) header.Width = 2000;
  if (!TryStrToInt(Line(11), header.Height)) header.Height = 1000;

  using TReader = size_t (TVELOldFormat::*)(size_t);
  static constexpr std::pair<std::string_view, TReader> kSections[] = {
      {"***DOMAIN***", &TVELOldFormat::ReadDomain},       {"***DOMAINITEM***", &TVELOldFormat::ReadDomainItem},
      {"***ENTITY***", &TVELOldFormat::ReadEntity},       {"***ATTRIBUTE***", &TVELOldFormat::ReadAttribute},
      {"***INDEX***", &TVELOldFormat::ReadIndex},         {"***RELATION***", &TVELOldFormat::ReadRelation},
      {"***TEXTAREA***", &TVELOldFormat::ReadTextArea},
  };
  // Lines that match no marker are stepped over one by one, which also passes sections without a
  // reader. The readers return an index beyond their marker, so the loop moves forward. The end
  // marker stops it after the first version.
  size_t line = 16;
  while (line < FileLines.size()) {
    const std::string& text = FileLines[line];
    if (text == "***ENDOFVERSION***") break;
    TReader reader = nullptr;
    for (const auto& [marker, read] : kSections)
      if (text == marker) reader = read;
    line = reader != nullptr ? (this->*reader)(line) : line + 1;
  }
  return WriteResult(header);
}

std::string TVELOldFormat::WriteResult(const THeader& header) const {
  std::string out = "<DBID>" + TargetDbms + "</DBID>";
  out += "<VERSIONNUMBER></VERSIONNUMBER><VERSIONDATE></VERSIONDATE>";
  out += "<VERSIONCOMMENTS></VERSIONCOMMENTS><FILEFORMATVERSION>3.0</FILEFORMATVERSION>";
  // Under the keys of the project's common settings, where the upgrade of
  // old versions reads project data from.
  out += WrapInXMLTag("PROJECTPROPERTIES", Leaf("PROJECTNAME", header.Name) +
                                               Leaf("PROJECTDESCRIPTION", header.Description) +
                                               Leaf("AUTHOR", header.Author) + Leaf("COPYRIGHT", header.Copyright) +
                                               Leaf("MODIFIED", header.Modified));
  out += Leaf("DBID", TargetDbms);
  out += WrapInXMLTag("DIAGRAMS", WrapInXMLTag("DIAGRAM", Leaf("ID", "0") + Leaf("NAME", "Main Diagram") +
                                                             Leaf("ISMAINDIAGRAM", "1") +
                                                             Leaf("W", IntToStr(header.Width)) +
                                                             Leaf("H", IntToStr(header.Height))));
  out += "<DOMAINS>";
  for (const TObject& domain : ObjectTable) {
    if (domain.Kind != TKind::Domain) continue;
    std::vector<std::string> items;
    // Items are matched by name without regard to case and keep the order of the file. A single
    // one is enough to replace the domain's own check text.
    for (const auto& [owner, value] : DomainItems)
      if (SameText(owner, domain.Name)) items.push_back(value);
    out += WrapInXMLTag("DOMAIN", domain.Body + Leaf("CCON", items.empty() ? domain.Check : ItemsCheck(items)));
  }
  out += "</DOMAINS>";

  out += "<ENTITIES>";
  for (const TObject& entity : ObjectTable) {
    if (entity.Kind != TKind::Entity) continue;
    std::string attributes, indexes;
    for (const TChild& attribute : AttributeTable)
      if (attribute.OwnerID == entity.ID) attributes += attribute.Element;
    for (const TChild& index : IndexTable)
      if (index.OwnerID == entity.ID) indexes += index.Element;
    out += WrapInXMLTag("ENT", entity.Body + WrapInXMLTag("ATTRIBUTES", attributes) +
                                   WrapInXMLTag("INDEXES", indexes) + WrapInXMLTag("ENTITYCONTROLS", entity.Shape));
  }
  out += "</ENTITIES>";

  out += "<RELATIONSHIPS>";
  for (const TObject& relationship : ObjectTable) {
    if (relationship.Kind != TKind::Relationship) continue;
    std::string pairs;
    // All attributes are known by now, so a key that was read after its foreign key is found too.
    // The key is looked up in the parent and the foreign key in the child; a missing one is
    // written as -1.
    for (const TPair& pair : PairTable) {
      if (pair.Relationship != relationship.Name) continue;
      pairs += "<PAIR><KEYID>" + IntToStr(FindAttributeID(relationship.ParentID, pair.KeyName)) +
               "</KEYID><FOREIGNKEYID>" + IntToStr(FindAttributeID(relationship.ChildID, pair.ForeignKeyName)) +
               "</FOREIGNKEYID></PAIR>";
    }
    out += WrapInXMLTag("REL", relationship.Body + WrapInXMLTag("PAIRS", pairs) + relationship.Shape);
  }
  out += "</RELATIONSHIPS>";

  out += "<TEXTAREAS>";
  for (const TObject& area : ObjectTable)
    if (area.Kind == TKind::TextArea)
      out += WrapInXMLTag("TEXTAR", area.Body + WrapInXMLTag("TEXTAREACONTROLS", area.Shape));
  out += "</TEXTAREAS>";
  return WrapInXMLTag("VERSION", out);
}
