#include "reports/zReportLists.h"

#include "elements/zXMLUtils.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"

namespace {

struct TCatalogueEntry {
  const char* Caption;
  const char* Key;
  int Width;
};

// Views and procedures share one set of entries.
const TCatalogueEntry kCodeObjectEntries[] = {
    {"Name", "objectname", 2000}, {"Schema name", "schemaname", 2000}, {"Comment", "comment", 4000},
    {"Note", "note", 4000},       {"To do", "todo", 4000},             {"Code", "code", 6500},
    {"Labels", "labels", 3000},
};

const TCatalogueEntry kTableEntries[] = {
    {"Name", "objectname", 3000},          {"Number of columns", "numattributes", 1000},
    {"Primary key constraint name", "pkconstraintname", 2500},
    {"Primary key columns", "pkattributes", 3000},
    {"Schema name", "schemaname", 2000},   {"Comment", "comment", 4000},
    {"Note", "note", 4000},                {"To do", "todo", 4000},
    {"Table options", "tableoptions", 2000}, {"Labels", "labels", 3000},
};

const TCatalogueEntry kColumnEntries[] = {
    {"Column name", "objectname", 2000},
    {"Table", "ownername", 2000},
    {"Comment", "comment", 4000},
    {"Note", "note", 4000},
    {"To do", "todo", 4000},
    {"Primary key", "primarykey", 1500},
    {"Domain name", "domainname", 2000},
    {"Length", "length", 1000},
    {"Not NULL", "notnull", 1000},
    {"Precision", "precision", 1000},
    {"Data type", "physname", 2000},
    {"Base data type", "datatype", 2000},
    {"Default", "defaultvalue", 3500},
    {"Key", "key", 1000},
    {"Collate", "collate", 1000},
    {"Check constraint", "checkconstraint", 3000},
    {"Check constraint name", "checkconstraintname", 3000},
    {"Not Null constraint name", "notnullconstraintname", 3000},
    {"Default constraint name", "defaultconstraintname", 3000},
    // Spelled so in stored templates; caption and width look-ups are exact.
    {"Seed", "Seed", 1000},
    {"Increment", "increment", 1000},
    {"Expression", "expression", 1000},
    {"Items", "items", 1000},
    {"Autonumber", "autonumber", 1000},
    {"Zerofill", "zerofill", 1000},
    {"Unsigned", "unsigned", 1000},
    {"Character set", "characterset", 3000},
    {"Refers to", "refersto", 3500},
    {"Labels", "labels", 3000},
};

const TCatalogueEntry kSequenceEntries[] = {
    {"Name", "objectname", 2000}, {"Schema name", "schemaname", 2000}, {"Comment", "comment", 4000},
    {"Note", "note", 4000},       {"To do", "todo", 4000},             {"Increment", "increment", 1000},
    {"Seed", "seed", 1000},       {"Max", "max", 1000},                {"Min", "min", 1000},
    {"Cycle", "cycle", 1000},     {"Cache", "cache", 1000},            {"Cache code", "cachecode", 2000},
    {"Order", "order", 1000},     {"Labels", "labels", 3000},
};

const TCatalogueEntry kRelationshipEntries[] = {
    {"Name", "objectname", 3000},
    {"Schema name", "schemaname", 2000},
    {"Comment", "comment", 4000},
    {"Note", "note", 4000},
    {"To do", "todo", 4000},
    {"Foreign key constraint name", "fkconstraintname", 3000},
    {"Parent", "parent", 2000},
    {"Child", "child", 2000},
    {"Parent columns", "parentcolumns", 3500},
    {"Child columns", "childcolumns", 3500},
    {"Cardinality", "cardinality", 3000},
    {"Relationship type", "relationshiptype", 2500},
    {"Parent with columns", "parentwithcolumns", 4000},
    {"Child with columns", "childwithcolumns", 4000},
    {"Update rule", "updaterule", 2500},
    {"Delete rule", "deleterule", 2500},
    {"Labels", "labels", 3000},
};

const TCatalogueEntry kDomainEntries[] = {
    {"Name", "objectname", 2000},       {"Schema name", "schemaname", 2000},
    {"Comment", "comment", 4000},       {"Note", "note", 4000},
    {"To do", "todo", 4000},            {"Check constraint", "checkconstraint", 2000},
    {"Default value", "defaultvalue", 2000}, {"Length", "length", 1000},
    {"Not NULL", "notnull", 1000},      {"Precision", "precision", 1000},
    {"Data type", "physname", 3000},    {"Base data type", "datatype", 2000},
    {"Collate", "collate", 1500},       {"Seed", "seed", 1000},
    {"Increment", "increment", 1000},   {"Expression", "expression", 3000},
    {"Items", "items", 1000},           {"Auto number", "autonumber", 1000},
    {"Zero fill", "zerofill", 1000},    {"Unsigned", "unsigned", 1000},
    {"Character set", "characterset", 2000}, {"Labels", "labels", 3000},
};

const TCatalogueEntry kRuleEntries[] = {
    {"Name", "objectname", 2000}, {"Schema name", "schemaname", 2000}, {"Comment", "comment", 4000},
    {"Note", "note", 4000},       {"To do", "todo", 4000},             {"Code", "code", 6500},
    {"Rule type", "ruletype", 2000},
};

const TCatalogueEntry kIndexEntries[] = {
    {"Name", "indexname", 2000},          {"Comment", "comment", 4000},
    {"Note", "note", 4000},               {"To do", "todo", 4000},
    {"Index type", "indextype", 2000},    {"Sort option", "indexsortoption", 2000},
    {"Case Prop", "caseprop", 2000},      {"Compression", "compression", 2000},
    {"Clustering", "clustering", 2000},   {"Index options", "indexoptions", 2000},
    {"Index columns", "indexcolumns", 4000}, {"Labels", "labels", 3000},
};

const TCatalogueEntry kConstraintEntries[] = {
    {"Name", "objectname", 3000}, {"Constraint", "constraintdesc", 3500}, {"Comment", "comment", 4000},
    {"Note", "note", 4000},       {"To do", "todo", 4000},                {"Type", "type", 2000},
    {"Level", "level", 2000},     {"Labels", "labels", 3000},
};

const TCatalogueEntry kTriggerEntries[] = {
    {"Trigger name", "objectname", 2000},
    {"Comment", "comment", 4000},
    {"Code", "code", 6500},
    {"Labels", "labels", 3000},
};

template <std::size_t N>
void FillCatalogue(TVELStringMappingList& catalogue, TVELStringMappingList& widths, const TCatalogueEntry (&entries)[N]) {
  catalogue.Clear();
  widths.Clear();
  for (const TCatalogueEntry& e : entries) {
    catalogue.Add(e.Caption, e.Key);
    widths.Add(e.Key, std::to_string(e.Width));
  }
}

struct TKindInfo {
  TVELReportCatalogue Catalogue;
  TVELObjectType Type;
  const char* Tag;
};

// By kind number.
const TKindInfo kKinds[kReportListKindCount] = {
    {rcTables, TVELObjectType::Entity, "SELECTEDTABLEPROPSLIST"},
    {rcTables, TVELObjectType::Entity, "SELECTEDTABLEPROPSDETAILS"},
    {rcColumns, TVELObjectType::Attribute, "SELECTEDTABLECOLUMNPROPS"},
    {rcRelationships, TVELObjectType::Relationship, "SELECTEDTABLERELATIONSHIPPROPS"},
    {rcIndexes, TVELObjectType::Index, "SELECTEDTABLESINDEXPROPS"},
    {rcConstraints, TVELObjectType::Constraint, "SELECTEDTABLESCONSTRAINTPROPS"},
    {rcTriggers, TVELObjectType::Trigger, "SELECTEDTABLESTRIGGERPROPS"},
    {rcColumns, TVELObjectType::Attribute, "SELECTEDCOLUMNPROPSLIST"},
    {rcColumns, TVELObjectType::Attribute, "SELECTEDCOLUMNPROPSDETAILS"},
    {rcDomains, TVELObjectType::Domain, "SELECTEDDOMAINSPROPSLIST"},
    {rcDomains, TVELObjectType::Domain, "SELECTEDDOMAINPROPSDETAILS"},
    {rcSequences, TVELObjectType::Sequence, "SELECTEDSEQUENCEPROPSLIST"},
    {rcSequences, TVELObjectType::Sequence, "SELECTEDSEQUENCEPROPSDETAILS"},
    {rcProcedures, TVELObjectType::Procedure, "SELECTEDPROCEDUREPROPSLIST"},
    {rcProcedures, TVELObjectType::Procedure, "SELECTEDPROCEDUREPROPSDETAILS"},
    {rcViews, TVELObjectType::View, "SELECTEDVIEWPROPSLIST"},
    {rcViews, TVELObjectType::View, "SELECTEDVIEWPROPSDETAILS"},
    {rcRelationships, TVELObjectType::Relationship, "SELECTEDRELATIONSHIPPROPSLIST"},
    {rcRelationships, TVELObjectType::Relationship, "SELECTEDRELATIONSHIPPROPSDETAILS"},
    {rcRules, TVELObjectType::Rule, "SELECTEDRULESPROPSLIST"},
    {rcRules, TVELObjectType::Rule, "SELECTEDRULEPROPSDETAILS"},
};

// The order of the current selections in a template, by kind: stored
// templates keep it, whatever order the kinds are numbered in.
const int kTemplateKindOrder[kReportListKindCount] = {0, 1, 2, 3, 4, 5, 6, 15, 16, 13, 14, 7, 8, 11, 12, 17, 18, 9, 10, 19, 20};

struct TObjectSelectionTag {
  TVELReportObjectSelection Selection;
  const char* Tag;
};
// The relationship selection is filled by the report run for each run and
// never stored.
const TObjectSelectionTag kObjectSelectionTags[] = {
    {rosTables, "OBJECTSSELECTEDLISTTABLES"},         {rosViews, "OBJECTSSELECTEDLISTVIEWS"},
    {rosProcedures, "OBJECTSSELECTEDLISTPROCEDURES"}, {rosSequences, "OBJECTSSELECTEDLISTSEQUENCES"},
    {rosDomains, "OBJECTSSELECTEDLISTDOMAINS"},       {rosRules, "OBJECTSSELECTEDLISTRULES"},
};

int CatalogueIndexOf(TVELObjectType type) {
  switch (type) {
    case TVELObjectType::Entity: return rcTables;
    case TVELObjectType::Relationship: return rcRelationships;
    case TVELObjectType::Domain: return rcDomains;
    case TVELObjectType::Trigger: return rcTriggers;
    case TVELObjectType::Sequence: return rcSequences;
    case TVELObjectType::Index: return rcIndexes;
    case TVELObjectType::Attribute: return rcColumns;
    case TVELObjectType::Procedure: return rcProcedures;
    case TVELObjectType::View: return rcViews;
    case TVELObjectType::Constraint: return rcConstraints;
    case TVELObjectType::Rule: return rcRules;
    default: return -1;
  }
}

bool ValidKind(int kind) { return kind >= 0 && kind < kReportListKindCount; }

// The target's definition and data types, loaded for one filter run.
struct TFilterTarget {
  TVELDatabaseSettings Definition;
  TSLDatatypes DataTypes;
  explicit TFilterTarget(std::string_view targetId) {
    Definition.DBID = std::string(targetId);
    Definition.LoadDefinition();
    DataTypes.LoadForTarget(targetId);
  }
};

struct TCapabilityKey {
  const char* Key;
  uint32_t Capability;
};
const TCapabilityKey kCapabilityKeys[] = {
    {"Length", tcLength},         {"Precision", tcPrecision},   {"Items", tcItems},
    {"Expression", tcExpression}, {"CharacterSet", tcCharacterSet}, {"SubType", tcSubType},
    {"SegmentSize", tcSegmentSize}, {"Increment", tcIncrement}, {"Seed", tcSeed},
    {"Unsigned", tcUnsigned},     {"ZeroFill", tcZeroFill},     {"AutoNumber", tcAutoNumber},
};

bool ContainsFolded(std::string_view key, std::string_view part) {
  return part.empty() || FindTextFrom(part, key, 1) != 0;
}

}  // namespace

void TVELReportLists::InitCatalogues() {
  FillCatalogue(Catalogues[rcTables], Widths[rcTables], kTableEntries);
  FillCatalogue(Catalogues[rcViews], Widths[rcViews], kCodeObjectEntries);
  FillCatalogue(Catalogues[rcProcedures], Widths[rcProcedures], kCodeObjectEntries);
  FillCatalogue(Catalogues[rcColumns], Widths[rcColumns], kColumnEntries);
  FillCatalogue(Catalogues[rcSequences], Widths[rcSequences], kSequenceEntries);
  FillCatalogue(Catalogues[rcRelationships], Widths[rcRelationships], kRelationshipEntries);
  FillCatalogue(Catalogues[rcDomains], Widths[rcDomains], kDomainEntries);
  FillCatalogue(Catalogues[rcRules], Widths[rcRules], kRuleEntries);
  FillCatalogue(Catalogues[rcIndexes], Widths[rcIndexes], kIndexEntries);
  FillCatalogue(Catalogues[rcConstraints], Widths[rcConstraints], kConstraintEntries);
  FillCatalogue(Catalogues[rcTriggers], Widths[rcTriggers], kTriggerEntries);
  // The trigger widths know two properties the catalogue does not offer.
  Widths[rcTriggers].Add("note", "4000");
  Widths[rcTriggers].Add("todo", "4000");

  auto& d = DefaultSelections;
  d[rlkTableList] = {"objectname", "pkconstraintname", "numattributes", "comment"};
  d[rlkTableDetails] = {"pkconstraintname", "comment", "tableoptions"};
  d[rlkTableColumns] = {"objectname", "primarykey", "physname", "notnull", "comment"};
  d[rlkTableRelationships] = {"objectname", "relationshiptype", "parent", "child", "cardinality"};
  d[rlkTableIndexes] = {"indexname", "indexcolumns", "indextype"};
  d[rlkTableConstraints] = {"objectname", "type", "level", "constraintdesc"};
  d[rlkTableTriggers] = {"objectname", "code"};
  d[rlkViewList] = {"objectname", "comment"};
  d[rlkViewDetails] = {"objectname", "comment", "code"};
  d[rlkProcedureList] = {"objectname", "comment"};
  d[rlkProcedureDetails] = {"objectname", "comment", "code"};
  d[rlkColumnList] = {"objectname", "ownername", "key", "physname", "notnull"};
  d[rlkColumnDetails] = {"ownername", "comment", "primarykey", "physname", "domainname", "notnull", "defaultvalue"};
  d[rlkSequenceList] = {"objectname", "comment"};
  d[rlkSequenceDetails] = {"objectname", "comment", "increment", "seed", "max", "min"};
  d[rlkRelationshipList] = {"objectname", "relationshiptype", "parent", "child", "cardinality"};
  d[rlkRelationshipDetails] = {"objectname", "comment", "relationshiptype", "cardinality",
                               "parentwithcolumns", "childwithcolumns", "updaterule", "deleterule"};
  d[rlkDomainList] = {"objectname", "physname", "checkconstraint", "defaultvalue", "comment"};
  d[rlkDomainDetails] = d[rlkDomainList];
  d[rlkRuleList] = {"objectname", "ruletype", "comment"};
  d[rlkRuleDetails] = {"objectname", "comment", "ruletype", "code"};
}

void TVELReportLists::ResetSelections() {
  for (int kind = 0; kind < kReportListKindCount; ++kind) Selections[kind] = DefaultSelections[kind];
}

void TVELReportLists::GetCatalogue(TVELObjectType type, TVELStringMappingList& target, std::string_view targetId) const {
  if (const TVELStringMappingList* catalogue = CatalogueOf(type)) target.Assign(*catalogue);
  RemoveUnsupportedEntries(target, targetId, type);
}

void TVELReportLists::RemoveUnsupportedKeys(TStringList& keys, std::string_view targetId, TVELObjectType type) {
  if (targetId.empty()) return;
  TFilterTarget target(targetId);
  for (int i = static_cast<int>(keys.size()) - 1; i >= 0; --i)
    if (IsUnsupportedProperty(keys[i], target.DataTypes, type, target.Definition)) keys.erase(keys.begin() + i);
}

void TVELReportLists::RemoveUnsupportedEntries(TVELStringMappingList& list, std::string_view targetId,
                                               TVELObjectType type) {
  if (targetId.empty()) return;
  TFilterTarget target(targetId);
  for (int i = list.Count() - 1; i >= 0; --i)
    if (IsUnsupportedProperty(list.Rights()[i], target.DataTypes, type, target.Definition)) list.Delete(i);
}

bool TVELReportLists::IsUnsupportedProperty(std::string_view key, const TSLDatatypes& dataTypes, TVELObjectType type,
                                            const TVELDatabaseSettings& d) {
  bool rejected = false;
  if (type == TVELObjectType::Domain || type == TVELObjectType::Attribute) {
    const uint32_t capabilities = dataTypes.Capabilities();
    for (const TCapabilityKey& c : kCapabilityKeys)
      if (SameText(key, c.Key) && (capabilities & c.Capability) == 0) rejected = true;
  }

  if (SameText(key, "pkconstraintname")) {
    if (!d.enablepkconstraintnames) rejected = true;
  } else if (SameText(key, "fkconstraintname")) {
    if (!d.enablefkconstraintnames) rejected = true;
  } else if (SameText(key, "checkconstraintname")) {
    if (!d.enablechecktableconstraintnames && !d.enablecheckcolumnconstraintnames) rejected = true;
  } else if (SameText(key, "notnullconstraintname")) {
    if (!d.enablenotnullconstraintnames) rejected = true;
  } else if (SameText(key, "defaultconstraintname")) {
    if (!d.enabledefaultconstraintnames) rejected = true;
  } else if (SameText(key, "uniqueconstraintname")) {
    if (!d.enableuniqueconstraintnames) rejected = true;
  } else if (SameText(key, "schemaname") || ContainsFolded(key, "qualifiedname")) {
    if (!d.enableschemas) rejected = true;
  } else if (SameText(key, "comment")) {
    rejected = false;
  } else if (SameText(key, "tableoptions")) {
    if (!d.enabletableoptions) rejected = true;
  } else if (ContainsFolded(key, "domain")) {
    if (!d.enabledomains) rejected = true;
  } else if (SameText(key, "collate")) {
    if (!d.enablecolumncollate) rejected = true;
  } else if (SameText(key, "updaterule") || SameText(key, "deleterule")) {
    if (!d.enablerefint) rejected = true;
  }

  if (type == TVELObjectType::Index) {
    if (SameText(key, "caseprop") && d.idxcasecodes.empty()) rejected = true;
    if (SameText(key, "compression") && d.idxcompressioncodes.empty()) rejected = true;
    if (SameText(key, "clustering") && d.idxclustering.empty()) rejected = true;
    if (SameText(key, "indexsortoption") && !d.idxcolumnordercodes.empty()) rejected = true;
  }
  if (type == TVELObjectType::Sequence) {
    if ((SameText(key, "increment") && !d.EnableSeqIncrement) || (SameText(key, "min") && !d.EnableSeqMin) ||
        (SameText(key, "max") && !d.EnableSeqMax) || (SameText(key, "cache") && !d.EnableSeqCache) ||
        (SameText(key, "cycle") && d.SeqCycleCodes.empty()) || (SameText(key, "order") && d.SeqOrderCodes.empty()) ||
        (SameText(key, "cachecode") && d.SeqCacheCodes.empty()))
      rejected = true;
  }
  return rejected;
}

std::string TVELReportLists::SaveReportLists() const {
  std::string text;
  for (const TObjectSelectionTag& s : kObjectSelectionTags)
    text += ValueToXML(s.Tag, JoinStrings(ObjectSelections[s.Selection], ";"));
  for (int kind : kTemplateKindOrder) text += ValueToXML(kKinds[kind].Tag, JoinStrings(Selections[kind], ";"));
  return text;
}

bool TVELReportLists::LoadReportLists(std::string_view text) {
  auto read = [&](const char* tag, TStringList& list) {
    long long position = 1;
    SplitFields(list, GetValueFromXML(tag, position, text, ""), ";");
  };
  for (const TObjectSelectionTag& s : kObjectSelectionTags) read(s.Tag, ObjectSelections[s.Selection]);
  for (int kind : kTemplateKindOrder) read(kKinds[kind].Tag, Selections[kind]);
  return true;
}

const TVELStringMappingList* TVELReportLists::GetListCatalogue(int kind) const {
  return ValidKind(kind) ? &Catalogues[kKinds[kind].Catalogue] : nullptr;
}

const TVELStringMappingList* TVELReportLists::GetListWidths(int kind) const {
  return ValidKind(kind) ? &Widths[kKinds[kind].Catalogue] : nullptr;
}

TStringList* TVELReportLists::GetListSelection(int kind) { return ValidKind(kind) ? &Selections[kind] : nullptr; }

const TStringList* TVELReportLists::GetListSelection(int kind) const {
  return ValidKind(kind) ? &Selections[kind] : nullptr;
}

TVELObjectType TVELReportLists::GetListObjectType(int kind) {
  return ValidKind(kind) ? kKinds[kind].Type : TVELObjectType::None;
}

const TVELStringMappingList* TVELReportLists::CatalogueOf(TVELObjectType type) const {
  const int index = CatalogueIndexOf(type);
  return index < 0 ? nullptr : &Catalogues[index];
}

const TVELStringMappingList* TVELReportLists::WidthsOf(TVELObjectType type) const {
  const int index = CatalogueIndexOf(type);
  return index < 0 ? nullptr : &Widths[index];
}

const char* TVELReportLists::ListTag(int kind) { return ValidKind(kind) ? kKinds[kind].Tag : ""; }
