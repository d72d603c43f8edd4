#include "ui/dialogs/zDataTypeEditing.h"

#include "targets/zDefinitionFiles.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

// A ".typ" line is ";"-separated text: either character in a field would
// shift the columns on the next read.
bool BreaksTypeLine(std::string_view text) { return text.find_first_of(";\r\n") != std::string_view::npos; }

}  // namespace

std::string CheckDataTypeDefinition(const TDefRec& record, std::string_view originalName, int editedIndex,
                                    const TSLDatatypes& list) {
  if (record.ListName != originalName) {
    const TStringList& names = list.NameIndex();
    for (std::size_t i = 0; i < names.size(); ++i)
      if (static_cast<int>(i) != editedIndex && SameText(names[i], record.ListName))
        return Fmt("%s is not unique.", kDTListNameCaption);
  }
  const std::pair<const std::string*, const char*> required[] = {{&record.TypeGroup, kDTTypeGroupCaption},
                                                                 {&record.ListName, kDTListNameCaption},
                                                                 {&record.PhysName, kDTBaseTemplateCaption}};
  for (const auto& [text, caption] : required)
    if (IsBlankText(*text)) return Fmt("%s is required.", caption);
  const std::pair<int32_t, const char*> counts[] = {{record.DefLength, kDTDefLengthCaption},
                                                    {record.DefPrecision, kDTDefPrecisionCaption},
                                                    {record.MaxLength, kDTMaxLengthCaption}};
  for (const auto& [value, caption] : counts)
    if (value < 0) return Fmt("%s may not be less than zero.", caption);
  const std::pair<const std::string*, const char*> texts[] = {
      {&record.ListName, kDTListNameCaption},           {&record.PhysName, kDTBaseTemplateCaption},
      {&record.PhysExtra, kDTExtraTemplateCaption},     {&record.PhysAutoNumber, kDTAutoNumberTemplateCaption},
      {&record.FKPhysName, kDTFKTypeCaption},           {&record.Synonyms, kDTSynonymsCaption}};
  for (const auto& [text, caption] : texts)
    if (BreaksTypeLine(*text)) return Fmt("%s may not contain \";\" or a line break.", caption);
  return {};
}

std::string DataTypePreview(std::string_view baseTemplate, std::string_view extraTemplate,
                            std::string_view autoNumberTemplate) {
  TTypeValues values;
  values.Length = "6";
  values.Precision = 2;
  values.Items = "Item1,Item2";
  values.Expression = "MyExpression";
  values.CharacterSet = "MyCharacterSet";
  values.Collation = "MyCollation";
  values.SubType = "MySubSet";
  values.SegmentSize = "MySegmentSize";
  values.DTOptions = "MyDataTypeOptions";
  values.ArrayOptions = "MyArrayOptions";
  values.Unsigned = true;
  values.ZeroFill = true;
  values.AllowZeroLength = true;
  values.Seed = 1;
  values.Increment = 1;
  std::string text = FillTypeTemplate(baseTemplate, values, false);
  if (!IsBlankText(extraTemplate)) text += FillTypeTemplate(extraTemplate, values, false);
  if (!IsBlankText(autoNumberTemplate)) text += FillTypeTemplate(autoNumberTemplate, values, false);
  return text;
}

TDTAutoNumberState AutoNumberRules(bool enableAutoNumbering, bool isAutoNumber) {
  TDTAutoNumberState state;
  state.IsAutoNumberChecked = isAutoNumber;
  if (enableAutoNumbering) {
    state.IsAutoNumberChecked = false;
    state.IsAutoNumberEnabled = false;
  } else {
    state.AutoNumberTemplateEditable = false;
  }
  if (!state.IsAutoNumberChecked) state.FKTypeEditable = false;
  return state;
}

// ---- The list ----------------------------------------------------------------------------

TDataTypeListEdit::TDataTypeListEdit(std::string targetId) : targetId_(std::move(targetId)) {}

std::filesystem::path TDataTypeListEdit::FilePath() const {
  std::filesystem::path path = DefinitionFilePath(targetId_, kDataTypesExt);
  // An id that is no bare name gets no path: nothing outside the folder is read or written.
  if (path.empty()) throw EVELError(Fmt("\"%s\" is no target id.", targetId_));
  return path;
}

void TDataTypeListEdit::Load() { types_.LoadFromFile(FilePath()); }

int TDataTypeListEdit::Add(const TDefRec& record) { return types_.Add(TSLDatatypes::RecordToLine(record)); }

void TDataTypeListEdit::Replace(int index, const TDefRec& record) {
  types_.SetStrings(index, TSLDatatypes::RecordToLine(record));
  types_.SetIndexedListName(index, record.ListName);
}

void TDataTypeListEdit::Delete(int index) { types_.DeleteDataType(index); }

TStringList TDataTypeListEdit::ListNames() const { return types_.NameIndex(); }

std::string TDataTypeListEdit::DefaultName() const {
  const TDefRec* record = types_.DefaultRecord();
  return record != nullptr ? record->ListName : std::string();
}

void TDataTypeListEdit::Save(std::string_view defaultName) {
  if (defaultName.empty()) throw EVELError("No default data type available.");
  types_.SetDefaultDataType(defaultName);
  // The user's own copy: the shipped file stays as it came.
  types_.SaveToFile(UserDefinitionFilePath(targetId_, kDataTypesExt));
}
