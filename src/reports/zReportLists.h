#pragma once
// What a report documents of each kind of object: the catalogue of properties
// a report can show (caption and property key), their relative column widths,
// the default and current property selections, and the names of the objects
// chosen for the report. The report generator owns one; the report dialogs
// edit it in place, and report templates store its selections.
//
// Property keys are compared without regard to case by the target filter,
// but exactly by the caption and width look-ups: the column catalogue's
// "Seed" is spelled so in stored templates, and only that spelling finds its
// caption.
#include <array>
#include <string>
#include <string_view>

#include "elements/zObjectTypes.h"
#include "elements/zStringMappingList.h"
#include "utils/zStringUtils.h"

class TVELDatabaseSettings;
class TSLDatatypes;

// The property selections the list writer knows, by number.
enum TVELReportListKind : int {
  rlkTableList = 0,
  rlkTableDetails = 1,
  rlkTableColumns = 2,
  rlkTableRelationships = 3,
  rlkTableIndexes = 4,
  rlkTableConstraints = 5,
  rlkTableTriggers = 6,
  rlkColumnList = 7,
  rlkColumnDetails = 8,
  rlkDomainList = 9,
  rlkDomainDetails = 10,
  rlkSequenceList = 11,
  rlkSequenceDetails = 12,
  rlkProcedureList = 13,
  rlkProcedureDetails = 14,
  rlkViewList = 15,
  rlkViewDetails = 16,
  rlkRelationshipList = 17,
  rlkRelationshipDetails = 18,
  rlkRuleList = 19,
  rlkRuleDetails = 20,
};
inline constexpr int kReportListKindCount = 21;

// The kinds of object that have a catalogue.
enum TVELReportCatalogue : int {
  rcTables = 0,
  rcViews,
  rcProcedures,
  rcColumns,
  rcSequences,
  rcRelationships,
  rcDomains,
  rcRules,
  rcIndexes,
  rcConstraints,
  rcTriggers,
};
inline constexpr int kReportCatalogueCount = 11;

// The object selections, by the kind of object they name.
enum TVELReportObjectSelection : int {
  rosTables = 0,
  rosProcedures,
  rosDomains,
  rosRules,
  rosViews,
  rosRelationships,
  rosSequences,
};
inline constexpr int kReportObjectSelectionCount = 7;

class TVELReportLists {
public:
  // Left caption, right property key.
  std::array<TVELStringMappingList, kReportCatalogueCount> Catalogues;
  // Left property key, right width as decimal text.
  std::array<TVELStringMappingList, kReportCatalogueCount> Widths;
  // Property keys in column (list) or row (details) order, by kind.
  std::array<TStringList, kReportListKindCount> DefaultSelections;
  std::array<TStringList, kReportListKindCount> Selections;
  // Non-quoted qualified names (schema "." name, or the name).
  std::array<TStringList, kReportObjectSelectionCount> ObjectSelections;

  TVELReportLists() = default;
  TVELReportLists(const TVELReportLists&) = delete;
  TVELReportLists& operator=(const TVELReportLists&) = delete;

  // Catalogues, widths and default selections; nothing else is touched.
  void InitCatalogues();
  // Each current selection becomes a copy of the default of its kind.
  void ResetSelections();

  // A copy of the object type's catalogue without what the target cannot
  // have; for a type without catalogue the list keeps what it held.
  void GetCatalogue(TVELObjectType type, TVELStringMappingList& target, std::string_view targetId) const;
  // Both do nothing for an empty target id and raise the definition reader's
  // error for a target without definition.
  static void RemoveUnsupportedKeys(TStringList& keys, std::string_view targetId, TVELObjectType type);
  static void RemoveUnsupportedEntries(TVELStringMappingList& list, std::string_view targetId, TVELObjectType type);
  static bool IsUnsupportedProperty(std::string_view key, const TSLDatatypes& dataTypes, TVELObjectType type,
                                    const TVELDatabaseSettings& definition);

  // The object selections (relationships aside) and the 21 current
  // selections as elements of a report template.
  std::string SaveReportLists() const;
  // A missing element empties its list; the relationship object selection
  // stays. Always true.
  bool LoadReportLists(std::string_view text);

  // By kind; none (and object type None) outside 0..20.
  const TVELStringMappingList* GetListCatalogue(int kind) const;
  const TVELStringMappingList* GetListWidths(int kind) const;
  TStringList* GetListSelection(int kind);
  const TStringList* GetListSelection(int kind) const;
  static TVELObjectType GetListObjectType(int kind);
  // The catalogue of an object type; none for a type without one.
  const TVELStringMappingList* CatalogueOf(TVELObjectType type) const;
  const TVELStringMappingList* WidthsOf(TVELObjectType type) const;
  // The element tag of a kind in a template.
  static const char* ListTag(int kind);
};
