// The data-type list window of a target and the window of one type: what
// reaches the ".typ" file, and when it does not.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "ui/controls/zXMLGrid.h"
#include "ui/dialogs/frmDataType.h"
#include "ui/dialogs/frmDataTypes.h"
#include "utils/zRegistry.h"
#include "zProjectDialogsSupport.h"

namespace {

class DataTypesWindowTest : public ProjectDialogsTest {
protected:
  // Fills the one-type window as a new type and takes it.
  static void FillNewType(TFormDataType& form, const QString& name, const QString& group, const QString& base) {
    Type(form.eListName, name);
    form.cbTypeGroup->setCurrentIndex(form.cbTypeGroup->findText(group));
    Type(form.eBaseTemplate, base);
  }
  std::vector<std::string> GridNames(const TFormDataTypes& form) const {
    std::vector<std::string> names;
    for (int i = 0; i < form.Grid->NodeCount(); ++i) names.push_back(form.Grid->GetCellText(form.Grid->Node(i), 0));
    return names;
  }
  void FocusRow(TFormDataTypes& form, const std::string& name) {
    for (int i = 0; i < form.Grid->NodeCount(); ++i)
      if (form.Grid->GetCellText(form.Grid->Node(i), 0) == name) form.Grid->FocusNode(form.Grid->Node(i));
  }
};

}  // namespace

TEST_F(DataTypesWindowTest, OnlyATargetNoProjectIsOpenOnCanBeManaged) {
  OpenProject("full");
  std::vector<std::string> opened;
  OnModal([&](QDialog& dialog) {
    opened.push_back(dialog.windowTitle().toStdString());
    dynamic_cast<TFormDataTypes&>(dialog).bCancel->click();
  });
  ShowDataTypes("FULL");
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(prompter_.Log, (TStringList{"Info: You can only manage data types when your project is closed. Please "
                                        "close project first."}));
  ShowDataTypes("poor");
  EXPECT_EQ(opened, (std::vector<std::string>{"Edit data types : Poor Test Files 2"}));
}

TEST_F(DataTypesWindowTest, ANewTypeIsPreviewedListedAndSavedWithTheHeader) {
  const std::string before = FileText("poor.typ");
  {
    TFormDataTypes form(main_.get(), "poor");
    ShowActive(form);
    EXPECT_EQ(form.bOK->text(), "Save");
    EXPECT_TRUE(form.bHelp->isHidden());
    EXPECT_EQ(form.cbDefault->currentText(), "VARCHAR");
    EXPECT_TRUE(form.cbDefault->hasFocus());
    EXPECT_EQ(GridNames(form), (std::vector<std::string>{"NUMBER", "VARCHAR", "MEMO", "DATE", "LOGICAL"}));
    ExpectCaptionsFit(form);
    Screenshot(form);

    std::string preview;
    OnModal([&](QDialog& dialog) {
      auto& type = dynamic_cast<TFormDataType&>(dialog);
      EXPECT_EQ(type.windowTitle(), "Edit Data Type : ");
      FillNewType(type, "MYTYPE", "String", "VARCHAR(%L)");
      preview = type.ePreview->text().toStdString();
      ExpectCaptionsFit(type);
      Screenshot(type, "new");
      type.bOK->click();
    });
    QTest::mouseClick(form.bAdd, Qt::LeftButton);
    EXPECT_EQ(preview, "VARCHAR(6)");
    EXPECT_EQ(GridNames(form).back(), "MYTYPE");
    EXPECT_EQ(form.Grid->GetFocusedValue("LISTNAME"), "MYTYPE");
    EXPECT_EQ(form.cbDefault->count(), 6);
    EXPECT_EQ(form.cbDefault->currentText(), "VARCHAR");
    EXPECT_EQ(FileText("poor.typ"), before);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
  }
  // The column widths were kept when the window went.
  EXPECT_NE(ReadRegistryString(std::string(kAppRegistryKey) + "\\grids\\datatypes", "LISTNAME_width", ""), "");
  const std::string saved = FileText("poor.typ");
  // The file keeps its own line breaks (LF in the fixture).
  EXPECT_EQ(saved.rfind(std::string(TSLDatatypes::kHeaderLine) + "\n", 0), 0u);
  EXPECT_NE(saved.find("\nMYTYPE;VARCHAR(%L);;;String;0;0;0;0;0;;0;;0;0;0\n"), std::string::npos);

  TFormDataTypes again(main_.get(), "poor");
  ShowActive(again);
  EXPECT_EQ(GridNames(again).back(), "MYTYPE");
  again.done(mrCancel);
}

TEST_F(DataTypesWindowTest, ATypeAddedThenEditedOrDeletedBehavesLikeALoadedOne) {
  const std::string before = FileText("poor.typ");
  TFormDataTypes form(main_.get(), "poor");
  ShowActive(form);
  OnModal([&](QDialog& dialog) {
    auto& type = dynamic_cast<TFormDataType&>(dialog);
    FillNewType(type, "T1", "Binary", "RAW");
    type.bOK->click();
  });
  QTest::mouseClick(form.bAdd, Qt::LeftButton);

  std::string title;
  OnModal([&](QDialog& dialog) {
    auto& type = dynamic_cast<TFormDataType&>(dialog);
    title = type.windowTitle().toStdString();
    Type(type.eListName, "T2");
    type.bOK->click();
  });
  QTest::mouseClick(form.bEdit, Qt::LeftButton);
  EXPECT_EQ(title, "Edit Data Type : T1");
  EXPECT_EQ(form.Grid->GetFocusedValue("LISTNAME"), "T2");
  EXPECT_EQ(form.List().Types().IndexOfListName("t2"), 5);
  EXPECT_EQ(form.List().Types().IndexOfListName("T1"), -1);
  EXPECT_EQ(form.cbDefault->findText("T2"), 5);

  // A cancelled edit changes nothing.
  OnModal([&](QDialog& dialog) {
    auto& type = dynamic_cast<TFormDataType&>(dialog);
    Type(type.eListName, "T3");
    type.bCancel->click();
  });
  QTest::mouseClick(form.bEdit, Qt::LeftButton);
  EXPECT_EQ(form.Grid->GetFocusedValue("LISTNAME"), "T2");

  // Deleting focuses the row that followed.
  FocusRow(form, "LOGICAL");
  QTest::mouseClick(form.bDelete, Qt::LeftButton);
  EXPECT_EQ(form.Grid->GetFocusedValue("LISTNAME"), "T2");
  QTest::mouseClick(form.bDelete, Qt::LeftButton);
  EXPECT_EQ(GridNames(form), (std::vector<std::string>{"NUMBER", "VARCHAR", "MEMO", "DATE"}));
  EXPECT_EQ(form.List().Types().IndexOfListName("T2"), -1);
  EXPECT_EQ(form.cbDefault->count(), 4);
  EXPECT_EQ(FileText("poor.typ"), before);
  form.done(mrCancel);
  EXPECT_EQ(FileText("poor.typ"), before);
}

TEST_F(DataTypesWindowTest, EveryRefusalKeepsTheWindowOpenAndTheFileUnchanged) {
  const std::string before = FileText("poor.typ");
  TDataTypeListEdit list("poor");
  list.Load();
  struct TCase {
    const char* name;
    const char* edited;  // the type the window opens on; empty for a new one
    std::function<void(TFormDataType&)> change;
    const char* refusal;  // empty: taken
  };
  const TCase cases[] = {
      {"another type's name in other case", "VARCHAR", [](TFormDataType& f) { Type(f.eListName, "number"); },
       "List name: is not unique."},
      {"its own name in other case", "VARCHAR", [](TFormDataType& f) { Type(f.eListName, "varchar"); }, ""},
      {"no group", "", [](TFormDataType& f) { FillNewType(f, "X", "", "X"); }, "Type group: is required."},
      {"negative length", "VARCHAR", [](TFormDataType& f) { f.eDefLength->SetText("-1"); },
       "Default length: may not be less than zero."},
      {"separator in a template", "VARCHAR", [](TFormDataType& f) { Type(f.eExtraTemplate, "[ %UNSIGNED];"); },
       "Additional properties template: may not contain \";\" or a line break."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    prompter_.Log.clear();
    TDefRec record;
    const int index = *c.edited != 0 ? list.Types().IndexOfListName(c.edited) : -1;
    if (index >= 0) list.Types().GetDataType(index, record);
    TFormDataType form(main_.get(), record, list.Types(), index);
    ShowActive(form);
    c.change(form);
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    if (*c.refusal != 0) {
      EXPECT_EQ(prompter_.Log, (TStringList{std::string("Error: ") + c.refusal}));
      EXPECT_TRUE(form.isVisible());
      form.done(mrCancel);
    } else {
      EXPECT_TRUE(prompter_.Log.empty());
      EXPECT_FALSE(form.isVisible());
    }
  }

  // Without any type there is no default to save.
  prompter_.Log.clear();
  TFormDataTypes form(main_.get(), "poor");
  ShowActive(form);
  while (form.Grid->NodeCount() > 0) {
    form.Grid->FocusNode(form.Grid->Node(0));
    QTest::mouseClick(form.bDelete, Qt::LeftButton);
  }
  EXPECT_EQ(form.cbDefault->count(), 0);
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: No default data type available."}));
  EXPECT_TRUE(form.isVisible());
  form.done(mrCancel);
  EXPECT_EQ(FileText("poor.typ"), before);
}

TEST_F(DataTypesWindowTest, AFileThatCannotBeWrittenIsReportedAndTheWindowStaysOpen) {
  TFormDataTypes form(main_.get(), "poor");
  ShowActive(form);
  // A plain file where the definitions folder stood: nothing can be written
  // below it.
  std::filesystem::remove_all(Definitions());
  std::ofstream(root_ + "definitions") << "x";
  QTest::mouseClick(form.bOK, Qt::LeftButton);
  ASSERT_EQ(prompter_.Log.size(), 1u);
  EXPECT_EQ(prompter_.Log[0].rfind("Error: ", 0), 0u);
  EXPECT_TRUE(form.isVisible());
  form.done(mrCancel);
}

TEST_F(DataTypesWindowTest, AutoNumberingBoxesClearWhatTheyDisable) {
  TDataTypeListEdit list("full");
  list.Load();
  TDefRec serial;
  list.Types().GetDataTypeByName("SERIAL", serial);  // an auto-number type with an FK type
  TFormDataType form(main_.get(), serial, list.Types(), list.Types().IndexOfListName("SERIAL"));
  ShowActive(form);
  EXPECT_TRUE(form.chIsAutoNumber->isChecked());
  EXPECT_EQ(form.eFKType->text(), "INTEGER");
  EXPECT_TRUE(form.eAutoNumberTemplate->isReadOnly());

  QTest::mouseClick(form.chEnableAutoNumber, Qt::LeftButton);
  EXPECT_FALSE(form.chIsAutoNumber->isChecked());
  EXPECT_FALSE(form.chIsAutoNumber->isEnabled());
  EXPECT_FALSE(form.eAutoNumberTemplate->isReadOnly());
  EXPECT_EQ(form.eFKType->text(), "");
  EXPECT_TRUE(form.eFKType->isReadOnly());
  Type(form.eAutoNumberTemplate, " IDENTITY[(%S,%I)]");
  EXPECT_EQ(form.ePreview->text(), "SERIAL IDENTITY(1,1)");

  QTest::mouseClick(form.chEnableAutoNumber, Qt::LeftButton);
  EXPECT_EQ(form.eAutoNumberTemplate->text(), "");
  EXPECT_TRUE(form.eAutoNumberTemplate->isReadOnly());
  EXPECT_TRUE(form.chIsAutoNumber->isEnabled());
  EXPECT_EQ(form.ePreview->text(), "SERIAL");
  Screenshot(form);
  form.done(mrCancel);
}

TEST_F(DataTypesWindowTest, EditingARecordKeepsTheFieldsTheWindowDoesNotShow) {
  TDataTypeListEdit list("poor");
  list.Load();
  TDefRec record;
  list.Types().GetDataTypeByName("VARCHAR", record);
  record.ViewInDomainOnly = true;
  record.CreateAsType = true;
  const TDefRec original = record;

  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormDataType&>(dialog);
    Type(form.eSynonyms, "CHARACTER,VARCHAR2");
    form.bCancel->click();
  });
  EXPECT_FALSE(EditDataTypeDefinition(record, list.Types(), 1));
  EXPECT_EQ(TSLDatatypes::RecordToLine(record), TSLDatatypes::RecordToLine(original));

  OnModal([](QDialog& dialog) {
    auto& form = dynamic_cast<TFormDataType&>(dialog);
    Type(form.eSynonyms, "CHARACTER,VARCHAR2");
    form.bOK->click();
  });
  EXPECT_TRUE(EditDataTypeDefinition(record, list.Types(), 1));
  EXPECT_EQ(record.Synonyms, "CHARACTER,VARCHAR2");
  EXPECT_TRUE(record.IsDefault);
  EXPECT_TRUE(record.ViewInDomainOnly);
  EXPECT_TRUE(record.CreateAsType);
}
