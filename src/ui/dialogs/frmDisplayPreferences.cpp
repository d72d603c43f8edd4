#include "ui/dialogs/frmDisplayPreferences.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <cctype>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "project/zDisplayPreferenceTable.h"
#include "project/zProject.h"
#include "project/zWindowEditCommands.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtCanvas.h"
#include "utils/zStringUtils.h"

namespace {

using F = TVELPreferenceForm;

// Captions of the controls; keys the table leaves without one show their key.
const std::map<std::string, const char*>& Captions() {
  static const std::map<std::string, const char*> captions = {
      {"eEntNameFont", "Entity name font:"}, {"eAttrFont", "Attributes font:"},
      {"ePKFont", "Primary key font:"},      {"eFKFont", "Foreign key font:"},
      {"eEntLineColor", "Default line color:"}, {"eEntColor", "Default color:"},
      {"chIndicatorLine", "Line next to the indicator"}, {"ePKIndicator", "PK:"},
      {"eFKIndicator", "FK:"},               {"ePFIndicator", "PK/FK:"},
      {"eViewNameFont", "Name font:"},       {"eViewCodeFont", "Code font:"},
      {"eViewLineColor", "Default line color:"}, {"eViewColor", "Default color:"},
      {"eTextAreaFont", "Default font:"},    {"eTextAreaLineColor", "Default line color:"},
      {"eTextAreaColor", "Default color:"},  {"cbTextAreaLineWidth", "Default line width:"},
      {"cbTextAreaLineStyle", "Default line style:"}, {"chTextAreaTransparent", "Default transparent"},
      {"eStampFont", "Default font:"},       {"eStampLineColor", "Default line color:"},
      {"eStampColor", "Default color:"},     {"cbStampLineWidth", "Default line width:"},
      {"cbStampLineStyle", "Default line style:"}, {"chStampTransparent", "Default transparent"},
      {"eCaptionFont", "Caption font:"},     {"eConLineColor", "Default line color:"},
      {"eSubCatLineColor", "Default line color:"}, {"eGroupBoxFont", "Default font:"},
      {"eGroupBoxLineColor", "Default line color:"}, {"eGroupBoxColor", "Default color:"},
      {"cbGroupBoxLineWidth", "Default line width:"}, {"cbGroupboxLineStyle", "Default line style:"},
      {"cbUseGradient", "Use gradient"},
  };
  return captions;
}

// The object name of an "Other objects" group: "gb" and its caption's words.
std::string GroupBoxName(const std::string& caption) {
  std::string name = "gb";
  for (char c : caption)
    if (std::isalpha(static_cast<unsigned char>(c)) != 0) name += c;
  return name;
}

std::string GroupOf(const std::string& control) {
  static const std::pair<const char*, const char*> groups[] = {
      {"View", "Views: "},        {"TextArea", "Text areas: "}, {"Stamp", "Stamps: "},
      {"Con", "Connectors: "},    {"Caption", "Connectors: "},  {"SubCat", "SubCategories: "},
      {"GroupBox", "Group boxes: "}, {"Groupbox", "Group boxes: "}, {"Gradient", "Miscellaneous"},
  };
  for (const auto& [part, group] : groups)
    if (control.find(part) != std::string::npos) return group;
  if (control.find("Font") != std::string::npos) return "Entity fonts";
  if (control.find("Color") != std::string::npos) return "Entity colors";
  return "Indicators";
}

// The indicators page keeps a form layout; the other pages place their rows
// themselves (ArrangeControls), the caption standing beside its control.
void AddRow(QWidget* page, QWidget* control, const QString& caption) {
  if (auto* form = qobject_cast<QFormLayout*>(page->layout())) {
    if (caption.isEmpty()) form->addRow(control);
    else form->addRow(caption, control);
    return;
  }
  if (auto* host = dynamic_cast<TVELLabelHost*>(control); host != nullptr && !caption.isEmpty())
    host->BoundLabel()->SetCaption(caption);
}

constexpr int kPreferenceRowHeight = 24;
constexpr int kPreferenceCaptionWidth = 120;
constexpr int kPreferenceGroupGap = 10;

// The stated caption width, or the widest caption of the boxes when the
// fonts here need more: a cut caption hides what the row sets.
int CaptionWidthFor(std::initializer_list<QGroupBox*> boxes) {
  int width = kPreferenceCaptionWidth;
  for (QWidget* box : boxes)
    for (QObject* child : box->children())
      if (auto* label = dynamic_cast<TVELBoundLabel*>(child)) width = std::max(width, label->width() + 4);
  return width;
}

// Controls take their natural height (check boxes also their width) before
// the rows place them.
void FitPreferenceRowControls(QWidget* box, int width) {
  for (QObject* child : box->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr || dynamic_cast<TVELBoundLabel*>(w) != nullptr) continue;
    if (qobject_cast<QCheckBox*>(w) != nullptr)
      w->resize(std::min(w->sizeHint().width(), width - 16), w->sizeHint().height());
    else
      w->resize(w->width(), std::min(w->sizeHint().height(), kPreferenceRowHeight - 2));
  }
}

void ArrangePreferenceRows(QWidget* box, int width, int captionWidth) {
  FitPreferenceRowControls(box, width);
  ArrangeGroupBoxControls(box, width, captionWidth, kPreferenceRowHeight);
}

void PlacePreferenceGroupBelow(QWidget* upper, QWidget* lower) { lower->move(upper->x(), upper->geometry().bottom() + 1 + kPreferenceGroupGap); }

}  // namespace

TFormDisplayPreferences::TFormDisplayPreferences(QWidget* parent, TVELProject& project)
    : TFormSimple(parent, "FormDisplayPreferences"), Project(project) {
  setWindowTitle(QStringLiteral("Display preferences"));
  resize(640, 540);
  PageControl = new QTabWidget(Panel1);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  Panel1Layout->addWidget(PageControl);

  auto* entities = new QWidget(PageControl);
  auto* entitiesLayout = new QHBoxLayout(entities);
  auto* entityPages = new QTabWidget(entities);
  entityPages->setObjectName(QStringLiteral("EntityPages"));
  entitiesLayout->addWidget(entityPages);
  auto* exampleBox = new QGroupBox(QStringLiteral("Entity example:"), entities);
  auto* exampleLayout = new QVBoxLayout(exampleBox);
  ExampleImage = new QLabel(exampleBox);
  ExampleImage->setObjectName(QStringLiteral("ExampleImage"));
  ExampleImage->setMinimumSize(220, 160);
  exampleLayout->addWidget(ExampleImage);
  entitiesLayout->addWidget(exampleBox);
  PageControl->addTab(entities, QStringLiteral("Entities"));
  auto* others = new QWidget(PageControl);
  others->setObjectName(QStringLiteral("tsOtherObjects"));
  PageControl->addTab(others, QStringLiteral("Other objects"));
  auto* misc = new QWidget(PageControl);
  misc->setObjectName(QStringLiteral("tsMiscellaneous"));
  PageControl->addTab(misc, QStringLiteral("Miscellaneous"));

  std::map<std::string, QWidget*> pages;
  auto pageOf = [&](const std::string& group) -> QWidget* {
    if (auto it = pages.find(group); it != pages.end()) return it->second;
    QWidget* page = nullptr;
    if (group == "Miscellaneous") {
      page = misc;
    } else if (group == "Indicators") {
      page = new QWidget(entityPages);
      page->setLayout(new QFormLayout);
      entityPages->addTab(page, QString::fromStdString(group));
    } else if (group.rfind("Entity", 0) == 0) {
      auto* tab = new QWidget(entityPages);
      entityPages->addTab(tab, QString::fromStdString(group));
      auto* box = new QGroupBox(tab);
      box->setObjectName(QString::fromStdString(group == "Entity fonts" ? "gbEntityFonts" : "gbEntityColors"));
      box->move(4, 4);
      page = box;
    } else {
      auto* box = new QGroupBox(QString::fromStdString(group), others);
      box->setObjectName(QString::fromStdString(GroupBoxName(group)));
      if (group == "Views: ") gbViews = box;
      page = box;
    }
    pages[group] = page;
    return page;
  };
  // The indicator radio groups come first on their page.
  auto radios = [&](const char* name, const char* caption, std::initializer_list<const char*> items) {
    QWidget* page = pageOf("Indicators");
    auto* box = new QGroupBox(QString::fromUtf8(caption), page);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    int id = 0;
    for (const char* item : items) {
      auto* radio = new QRadioButton(QString::fromUtf8(item), box);
      layout->addWidget(radio);
      group->addButton(radio, id++);
    }
    AddRow(page, box, {});
    radios_[name] = group;
    controls_[name] = box;
  };
  radios("rgIndicatorPos", "Indicator position", {"Left", "Right"});
  radios("rgIndicatorStyle", "Indicator style: ",
         {"Text indicators", "Version 2 style bitmaps", "Version 3 style bitmaps"});

  for (const TVELPreferenceRow& row : DisplayPreferenceTable()) {
    const std::string name = row.Control;
    if (controls_.count(name) != 0) continue;
    QWidget* page = pageOf(GroupOf(name));
    const auto caption = Captions().count(name) ? QString::fromUtf8(Captions().at(name)) : QString::fromStdString(name);
    QWidget* control = nullptr;
    switch (row.Form) {
      case F::Font: {
        auto* picker = new TVELLabeledFontPicker(page);
        picker->OnValueChanged = [this, key = std::string(row.Key)](QObject* sender) {
          fonts_[key] = FromQFont(static_cast<QWidget*>(sender)->font(), fonts_[key]);
          DrawExample();
        };
        control = picker;
        break;
      }
      case F::Colour: {
        auto* picker = new TVELLabeledColorPicker(page);
        picker->OnValueChanged = [this](QObject*) { DrawExample(); };
        control = picker;
        break;
      }
      case F::Boolean: {
        auto* check = new QCheckBox(caption, page);
        connect(check, &QCheckBox::toggled, this, GuardedSlot([this] { DrawExample(); }));
        control = check;
        break;
      }
      case F::Index: {
        auto* combo = new TVELLabeledComboBox(page);
        if (name.find("Width") != std::string::npos)
          combo->addItems({"0", "1", "2", "3", "4"});
        else
          combo->addItems({"Solid", "Dash", "Dot", "Dash Dot"});
        control = combo;
        break;
      }
      case F::Text: {
        auto* edit = new TVELLabeledEdit(page);
        connect(edit, &QLineEdit::textChanged, this, GuardedSlot([this] { DrawExample(); }));
        control = edit;
        break;
      }
    }
    control->setObjectName(QString::fromStdString(name));
    controls_[name] = control;
    AddRow(page, control, row.Form == F::Boolean ? QString() : caption);
  }
  for (auto& [name, group] : radios_)
    connect(group, &QButtonGroup::idClicked, this, GuardedSlot([this] {
              UpdateIndicatorEdits();
              DrawExample();
            }));
  if (gbViews != nullptr) gbViews->hide();
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Settingprojectdisplayprefer"); }));

  // The example stands outside the model: the entity names the project's
  // model as its owner only for its target, and no list holds it.
  exampleEntity_ = std::make_unique<TVELEntity>(&Project.DataDictionary);
  exampleEntity_->Name = "Customer";
  for (const char* attribute : {"Customer_id", "Name", "Company", "FK_ContactID"}) {
    auto* a = exampleEntity_->AddChild<TVELAttribute>(false);
    a->Name = attribute;
    if (std::string(attribute) == "Customer_id") a->SetPrimaryKey(true);
  }
  exampleCanvas_ = std::make_unique<TDGPanel>();
  exampleCanvas_->SetBackgroundColor(FromQColor(palette().color(QPalette::Window)));
  ExampleShape = exampleCanvas_->CreateObject<TDGEntityControl>();
  ExampleShape->ModelObject = exampleEntity_.get();
  ExampleShape->SetBounds(10, 10, 180, 100);
  ExampleShape->OnIsAttributeHidden = [](const TVELAttribute&, bool& hidden) { hidden = false; };
  // The example has no relationship, so its foreign key is marked by hand:
  // the line's three flags become " F " ahead of its colour and name.
  ExampleShape->OnGetAttributeLine = [](TDGEntityControl*, std::string& line) {
    constexpr std::size_t kNameStart = 11;
    if (line.size() > kNameStart && line.compare(kNameStart, std::string::npos, "FK_ContactID") == 0)
      line.replace(0, 3, " F ");
  };
}

TFormDisplayPreferences::~TFormDisplayPreferences() {
  ExampleShape = nullptr;
  exampleCanvas_.reset();
  exampleEntity_.reset();
}

QWidget* TFormDisplayPreferences::Control(const std::string& name) const {
  auto it = controls_.find(name);
  return it != controls_.end() ? it->second : nullptr;
}
TVELLabeledFontPicker* TFormDisplayPreferences::FontPicker(const std::string& name) const {
  return dynamic_cast<TVELLabeledFontPicker*>(Control(name));
}
TVELLabeledColorPicker* TFormDisplayPreferences::ColorPicker(const std::string& name) const {
  return dynamic_cast<TVELLabeledColorPicker*>(Control(name));
}
QCheckBox* TFormDisplayPreferences::CheckBox(const std::string& name) const {
  return dynamic_cast<QCheckBox*>(Control(name));
}
TVELLabeledEdit* TFormDisplayPreferences::Edit(const std::string& name) const {
  return dynamic_cast<TVELLabeledEdit*>(Control(name));
}
QComboBox* TFormDisplayPreferences::Combo(const std::string& name) const {
  return dynamic_cast<QComboBox*>(Control(name));
}
QButtonGroup* TFormDisplayPreferences::Radios(const std::string& name) const {
  auto it = radios_.find(name);
  return it != radios_.end() ? it->second : nullptr;
}

void TFormDisplayPreferences::InitControls() {
  const TVELSettingsList& preferences = Project.Diagrams.DisplayPreferences;
  for (const TVELPreferenceRow& row : DisplayPreferenceTable()) {
    const std::string name = row.Control;
    const std::string value = PreferenceValueForDialog(preferences, row);
    switch (row.Form) {
      case F::Font: {
        TFont font;
        TextToFont(value, font);
        fonts_[row.Key] = font;
        FontPicker(name)->setFont(ToQFont(font));
        break;
      }
      case F::Colour: ColorPicker(name)->SetColor(PreferenceNumberForDialog(preferences, row)); break;
      case F::Boolean: {
        QSignalBlocker block(CheckBox(name));
        CheckBox(name)->setChecked(TextToBool(value));
        break;
      }
      case F::Index:
        if (QButtonGroup* group = Radios(name)) {
          if (QAbstractButton* button = group->button(PreferenceNumberForDialog(preferences, row))) button->setChecked(true);
        } else {
          Combo(name)->setCurrentIndex(PreferenceNumberForDialog(preferences, row));
        }
        break;
      case F::Text: {
        QSignalBlocker block(Edit(name));
        Edit(name)->setText(QString::fromStdString(value));
        break;
      }
    }
  }
  ArrangeControls();
  UpdateIndicatorEdits();
  DrawExample();
  PageControl->setCurrentIndex(0);
  if (auto* entityPages = findChild<QTabWidget*>(QStringLiteral("EntityPages")))
    for (int i = 0; i < entityPages->count(); ++i)
      if (entityPages->tabText(i) == QStringLiteral("Entity fonts")) entityPages->setCurrentIndex(i);
}

QGroupBox* TFormDisplayPreferences::Group(const char* name) const { return findChild<QGroupBox*>(QString::fromLatin1(name)); }

void TFormDisplayPreferences::ArrangeControls() {
  QGroupBox* fonts = Group("gbEntityFonts");
  QGroupBox* colours = Group("gbEntityColors");
  const int entityCaption = CaptionWidthFor({fonts, colours});
  ArrangePreferenceRows(fonts, 230, entityCaption);
  ArrangePreferenceRows(colours, 230, entityCaption);
  if (auto* entityPages = findChild<QTabWidget*>(QStringLiteral("EntityPages")))
    entityPages->setMinimumWidth(230 + 16);

  QGroupBox* stamps = Group("gbStamps");
  QGroupBox* textAreas = Group("gbTextareas");
  QGroupBox* connectors = Group("gbConnectors");
  QGroupBox* subCategories = Group("gbSubCategories");
  QGroupBox* groupBoxes = Group("gbGroupboxes");
  const int otherCaption = CaptionWidthFor({stamps, textAreas, connectors, subCategories, groupBoxes, static_cast<QGroupBox*>(gbViews)});
  for (QWidget* box : {static_cast<QWidget*>(stamps), static_cast<QWidget*>(textAreas), static_cast<QWidget*>(connectors),
                       static_cast<QWidget*>(subCategories), static_cast<QWidget*>(groupBoxes), gbViews})
    ArrangePreferenceRows(box, 220, otherCaption);
  stamps->move(4, 4);
  textAreas->move(stamps->geometry().right() + 1 + kPreferenceGroupGap, 4);
  PlacePreferenceGroupBelow(stamps, connectors);
  PlacePreferenceGroupBelow(textAreas, subCategories);
  PlacePreferenceGroupBelow(connectors, groupBoxes);
  PlacePreferenceGroupBelow(subCategories, gbViews);
  QWidget* others = stamps->parentWidget();
  others->setMinimumSize(textAreas->geometry().right() + 1 + 4,
                         std::max(groupBoxes->geometry().bottom(), subCategories->geometry().bottom()) + 1 + 4);

  QWidget* misc = findChild<QWidget*>(QStringLiteral("tsMiscellaneous"));
  FitPreferenceRowControls(misc, 230);
  ArrangePanelControls(misc, 8, 12, 230, kPreferenceCaptionWidth);
  resize(width(), 540);
}

void TFormDisplayPreferences::UpdateIndicatorEdits() {
  const bool text = Radios("rgIndicatorStyle")->checkedId() <= 0;
  for (const char* name : {"ePKIndicator", "eFKIndicator", "ePFIndicator"}) Edit(name)->SetReadOnlyEx(!text);
}

void TFormDisplayPreferences::DrawExample() {
  if (ExampleShape == nullptr || ExampleImage == nullptr) return;
  ExampleShape->NameFont = fonts_["EntNameFont"];
  ExampleShape->Font = fonts_["EntAttrFont"];
  ExampleShape->PKFont = fonts_["EntPKFont"];
  ExampleShape->FKFont = fonts_["EntFKFont"];
  ExampleShape->Brush.Color = ColorPicker("eEntColor")->Color();
  ExampleShape->Pen.Color = ColorPicker("eEntLineColor")->Color();
  ExampleShape->IndicatorPosition = static_cast<uint8_t>(std::max(0, Radios("rgIndicatorPos")->checkedId()));
  ExampleShape->UseIndicatorLine = CheckBox("chIndicatorLine")->isChecked() ? 1 : 0;
  ExampleShape->PKIndicator = Edit("ePKIndicator")->text().toStdString();
  ExampleShape->FKIndicator = Edit("eFKIndicator")->text().toStdString();
  ExampleShape->PFIndicator = Edit("ePFIndicator")->text().toStdString();
  ExampleShape->IndicatorBitmaps = static_cast<uint8_t>(std::max(0, Radios("rgIndicatorStyle")->checkedId()));
  ExampleShape->Changed();
  Example = QImage(ExampleImage->minimumSize(), QImage::Format_RGB32);
  Example.fill(Qt::white);
  {
    TQtCanvas canvas(Example);
    exampleCanvas_->PaintObjects(canvas, TRect{0, 0, Example.width(), Example.height()}, 100, false, false, false,
                                 false, 0, 0);
  }
  ExampleImage->setPixmap(QPixmap::fromImage(Example));
}

void TFormDisplayPreferences::WritePreferences() {
  std::vector<std::pair<std::string, std::string>> values;
  for (const TVELPreferenceRow& row : DisplayPreferenceTable()) {
    const std::string name = row.Control;
    std::string value;
    switch (row.Form) {
      case F::Font: value = FontToText(fonts_[row.Key]); break;
      case F::Colour: value = std::to_string(ColorPicker(name)->Color()); break;
      case F::Boolean: value = CheckBox(name)->isChecked() ? "1" : "0"; break;
      case F::Index:
        value = std::to_string(std::max(0, Radios(name) != nullptr ? Radios(name)->checkedId()
                                                                   : Combo(name)->currentIndex()));
        break;
      case F::Text: value = Edit(name)->text().toStdString(); break;
    }
    values.emplace_back(row.Key, value);
  }
  SetDisplayPreferencesCommand(AppContext().UndoList, Project.Diagrams, values);
}

void TFormDisplayPreferences::done(int result) {
  if (result == mrOK && !Guarded([this] { WritePreferences(); })) return;
  TFormSimple::done(result);
}

bool ShowDisplayPreferences() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return false;
  TFormDisplayPreferences form(MainWindowWidget(), *project);
  return RunModal(form) == mrOK;
}
