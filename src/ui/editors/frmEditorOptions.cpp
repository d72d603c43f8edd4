#include "ui/editors/frmEditorOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zEditorSettings.h"
#include "utils/zQtText.h"

namespace {

struct TOptionRow {
  const char* Caption;
  const char* Key;  // none for a category
  enum { Category, Color, Boolean, Integer, Font } Kind;
};

// "Wordwrap" writes the value of "WordWrap": keys match without regard to case.
constexpr TOptionRow kRows[] = {
    {"General", nullptr, TOptionRow::Category},
    {"Background color", "BKColor", TOptionRow::Color},
    {"Wordwrap", "Wordwrap", TOptionRow::Boolean},
    {"Auto indent", "AutoIndent", TOptionRow::Boolean},
    {"Back indent", "BackIndent", TOptionRow::Boolean},
    {"Tab stops", "TabStops", TOptionRow::Integer},
    {"Left margin", "LeftMargin", TOptionRow::Integer},
    {"Right margin", "RightMargin", TOptionRow::Integer},
    {"Editor font", "Editorfont", TOptionRow::Font},
    {"End of text indicator", nullptr, TOptionRow::Category},
    {"End of text indicator color", "EndOfTextIndicatorColor", TOptionRow::Color},
    {"End of text indicator width", "EndOfTextIndicatorWidth", TOptionRow::Integer},
};

constexpr const char* kElements[] = {"Comments", "Numbers", "Operators", "Keywords", "Strings"};

}  // namespace

TFormEditorOptions::TFormEditorOptions(QWidget* parent) : TFormSTDDialog(parent, "FormEditorOptions") {
  setWindowTitle(QStringLiteral("Editor options"));
  HelpTopic = "codeeditor";
  resize(460, 430);
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(0, 0, 0, 0);
  InfoLabel = new TVELInfoLabel(pMain);
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  InfoLabel->SetCaption(QStringLiteral("Here you can setthe options to customize the behavior of the code editor."));
  InfoLabel->setMinimumHeight(48);
  layout->addWidget(InfoLabel);
  Pages = new QTabWidget(pMain);
  Pages->setObjectName(QStringLiteral("Pages"));
  layout->addWidget(Pages, 1);

  tsGeneral = new QWidget;
  tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
  auto* generalLayout = new QVBoxLayout(tsGeneral);
  generalLayout->setContentsMargins(0, 0, 0, 0);
  Inspector = new TVELSettingsListInspector(tsGeneral);
  Inspector->setObjectName(QStringLiteral("Inspector"));
  Inspector->CheckBoxes = true;
  Inspector->SetSplitter(210);
  generalLayout->addWidget(Inspector);
  Pages->addTab(tsGeneral, QStringLiteral("General"));

  tsColors = new QWidget;
  tsColors->setObjectName(QStringLiteral("tsColors"));
  cbElement = new TVELLabeledComboBox(tsColors);
  cbElement->setObjectName(QStringLiteral("cbElement"));
  cbElement->BoundLabel()->SetCaption(QStringLiteral("Element:"));
  cbElement->setGeometry(80, 14, 180, 22);
  auto* group = new QGroupBox(QStringLiteral("Element settings: "), tsColors);
  group->setObjectName(QStringLiteral("gbElement"));
  group->setGeometry(16, 50, 400, 130);
  gbElement = group;
  const auto addBox = [group](const char* name, const char* caption, int top) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), group);
    box->setObjectName(QString::fromLatin1(name));
    box->move(16, top);
    box->adjustSize();
    return box;
  };
  cbBold = addBox("cbBold", "Bold", 28);
  cbItalic = addBox("cbItalic", "Italic", 56);
  cbUnderline = addBox("cbUnderline", "Underline", 84);
  const auto addPicker = [group](const char* name, const char* caption, int top) {
    auto* picker = new TVELLabeledColorPicker(group);
    picker->setObjectName(QString::fromLatin1(name));
    picker->BoundLabel()->SetCaption(QString::fromLatin1(caption));
    picker->setGeometry(300, top, 60, 24);
    return picker;
  };
  cpText = addPicker("cpText", "Text color:", 28);
  cpBackground = addPicker("cpBackground", "Background color:", 62);
  Pages->addTab(tsColors, QStringLiteral("Colors"));

  for (const char* element : kElements) cbElement->addItem(QString::fromLatin1(element));
  connect(cbElement, &QComboBox::activated, this, GuardedSlot([this] { ElementSwitch(); }));
  connect(Pages, &QTabWidget::currentChanged, this, GuardedSlot([this](int index) { PageChanged(index); }));
}

void TFormEditorOptions::InitControls() {
  Pages->setCurrentWidget(tsGeneral);
  const TVELEditorTexts texts = EditorTexts();
  options_.Clear();
  options_.AddText(texts.Options);
  styles_.Clear();
  styles_.AddText(texts.Styles);
  Inspector->Clear();
  for (const TOptionRow& row : kRows) {
    const std::string key = row.Key ? row.Key : "";
    const std::string value = row.Key ? options_.GetValue(key) : "";
    switch (row.Kind) {
      case TOptionRow::Category:
        Inspector->AddItem(row.Caption, "", TInspectorButtonKind::None, "", TInspectorButtonStyle::None,
                           TInspectorValueKind::None, "");
        break;
      case TOptionRow::Color:
        Inspector->AddItem(row.Caption, key, TInspectorButtonKind::Color, "", TInspectorButtonStyle::Dialog,
                           TInspectorValueKind::Edit, value);
        break;
      case TOptionRow::Boolean:
        Inspector->AddItem(row.Caption, key, TInspectorButtonKind::None, "", TInspectorButtonStyle::None,
                           TInspectorValueKind::Boolean, value);
        break;
      case TOptionRow::Integer:
        Inspector->AddItem(row.Caption, key, TInspectorButtonKind::None, "", TInspectorButtonStyle::UpDown,
                           TInspectorValueKind::Edit, value);
        break;
      case TOptionRow::Font:
        Inspector->AddItem(row.Caption, key, TInspectorButtonKind::Font, "", TInspectorButtonStyle::Dialog,
                           TInspectorValueKind::Edit, value);
        break;
    }
  }
  Inspector->Rebuild();
  shownElement_.clear();
  cbElement->setCurrentIndex(0);
  ElementSwitch();
  Pages->setCurrentWidget(tsGeneral);
  if (Inspector->isEnabled()) Inspector->setFocus();
}

void TFormEditorOptions::StoreShownElement() {
  if (shownElement_.empty()) return;
  const TStringList parts = {ColorToText(cpText->Color()), ColorToText(cpBackground->Color()),
                             BoolToDigit(cbBold->isChecked()), BoolToDigit(cbItalic->isChecked()),
                             BoolToDigit(cbUnderline->isChecked())};
  styles_.SetValue(shownElement_, JoinStrings(parts, "+"));
}

void TFormEditorOptions::ElementSwitch() {
  StoreShownElement();
  shownElement_ = FromQString(cbElement->currentText());
  TStringList parts;
  SplitString(styles_.GetValue(shownElement_), parts, "+");
  parts.resize(std::max<std::size_t>(parts.size(), 5));
  cpText->SetColor(TextToColor(parts[0]));
  cpBackground->SetColor(TextToColor(parts[1]));
  cbBold->setChecked(TextToBool(parts[2]));
  cbItalic->setChecked(TextToBool(parts[3]));
  cbUnderline->setChecked(TextToBool(parts[4]));
}

void TFormEditorOptions::PageChanged(int index) {
  QWidget* target = Pages->widget(index) == tsGeneral ? static_cast<QWidget*>(Inspector) : cbElement;
  if (target->isVisible() && target->isEnabled()) target->setFocus();
}

void TFormEditorOptions::ApplyChanges() {
  const TStringList& keys = Inspector->Keys();
  for (const std::string& key : keys)
    if (!key.empty()) options_.SetValue(key, Inspector->GetValue(key));
  StoreShownElement();
  const TVELEditorTexts texts = EditorTexts();
  texts.Styles = styles_.GetAsText();
  texts.Options = options_.GetAsText();
}
