#pragma once
// What the data-type windows decide without a widget: the checks of one type
// before it is taken, the preview of its templates, the auto-numbering rules
// between its check boxes, and the list being edited until it is saved.
#include <filesystem>
#include <string>
#include <string_view>

#include "targets/zSLDatatypes.h"
#include "utils/zStringUtils.h"

// The captions a refusal names, as the one-type window shows them.
inline constexpr const char* kDTListNameCaption = "List name:";
inline constexpr const char* kDTTypeGroupCaption = "Type group:";
inline constexpr const char* kDTBaseTemplateCaption = "Base template:";
inline constexpr const char* kDTExtraTemplateCaption = "Additional properties template:";
inline constexpr const char* kDTAutoNumberTemplateCaption = "Autonumber properties template:";
inline constexpr const char* kDTDefLengthCaption = "Default length:";
inline constexpr const char* kDTDefPrecisionCaption = "Default precision:";
inline constexpr const char* kDTMaxLengthCaption = "Max. length:";
inline constexpr const char* kDTFKTypeCaption = "Data type for FK column:";
inline constexpr const char* kDTSynonymsCaption = "Synonyms (separate synonyms with , ):";
inline constexpr const char* kDTDefinitionIDCaption = "Definition ID:";

// The first refusal for the record, empty when it may be taken. editedIndex
// is the type's line in the list (-1 for a new one); it is left out of the
// uniqueness test, so a type may change the case of its own name.
std::string CheckDataTypeDefinition(const TDefRec& record, std::string_view originalName, int editedIndex,
                                    const TSLDatatypes& list);

// The three templates filled with the example values, the additional and
// autonumber parts only when they are not blank.
std::string DataTypePreview(std::string_view baseTemplate, std::string_view extraTemplate,
                            std::string_view autoNumberTemplate);

// The state of the auto-numbering controls after a click of either box.
struct TDTAutoNumberState {
  bool IsAutoNumberChecked = false;
  bool IsAutoNumberEnabled = true;
  bool AutoNumberTemplateEditable = true;  // read-only and cleared otherwise
  bool FKTypeEditable = true;              // read-only and cleared otherwise
};
TDTAutoNumberState AutoNumberRules(bool enableAutoNumbering, bool isAutoNumber);

// One target's ".typ" list while the list window is open; nothing reaches the
// file before Save.
class TDataTypeListEdit {
public:
  explicit TDataTypeListEdit(std::string targetId);

  // Raises when the file cannot be read.
  void Load();
  const TSLDatatypes& Types() const { return types_; }
  // The new line's index; the type is found by name at once.
  int Add(const TDefRec& record);
  void Replace(int index, const TDefRec& record);
  void Delete(int index);
  // Every list name in list order, and the flagged type's (empty when none).
  TStringList ListNames() const;
  std::string DefaultName() const;
  // Raises "No default data type available." for an empty name; otherwise
  // flags the type as the only default and writes the file.
  void Save(std::string_view defaultName);
  std::filesystem::path FilePath() const;

private:
  std::string targetId_;
  TSLDatatypes types_;
};
