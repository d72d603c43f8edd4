#include "ui/dialogs/frmAutoLayout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "diagram/dgOverview.h"
#include "diagram/zDiagram.h"
#include "elements/zSettingsList.h"
#include "layout/zAutoLayout.h"
#include "layout/zAutoLayoutUtils.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zFormBuilders.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zRegistry.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

constexpr const char* kDirections[] = {"Top to bottom", "Left to right", "Bottom to top", "Right to left"};

TVELProject& LayoutProject() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No project is open.");
  return *project;
}

class TLayoutPreviewBox : public QWidget {
public:
  TLayoutPreviewBox(TFormAutolayout& form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName(QStringLiteral("pbdiagram"));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    Guarded([&] { form_.DrawPreview(painter); });
  }

private:
  TFormAutolayout& form_;
};

// Radio buttons stacked in a group box, 24 pixels a row.
std::vector<QRadioButton*> FillRadioGroup(QGroupBox* group, const std::vector<std::string>& items) {
  std::vector<QRadioButton*> buttons;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(ToQString(items[i]), group);
    button->setObjectName(QStringLiteral("%1Item%2").arg(group->objectName()).arg(i));
    button->adjustSize();
    button->move(12, 18 + static_cast<int>(i) * 24);
    buttons.push_back(button);
  }
  group->resize(group->width(), static_cast<int>(items.size()) * 24 + 18);
  return buttons;
}

int CheckedIndex(const std::vector<QRadioButton*>& buttons) {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

}  // namespace

TFormAutolayout::TFormAutolayout(QWidget* parent, TVELDiagram& target)
    : TFormSTD(parent, "FormAutolayout"), TargetPanel(&target) {
  setWindowTitle(QStringLiteral("Layout diagram"));
  resize(780, 520);
  QWidget* left = Panel1;
  rgLayoutMethod = MakeNamedGroup(left, "rgLayoutMethod", "Layout method: ");
  rgLayoutMethod->setGeometry(8, 8, 257, 90);
  MethodButtons = FillRadioGroup(rgLayoutMethod, {kLayoutMethodNames[0], kLayoutMethodNames[1], kLayoutMethodNames[2]});
  for (QRadioButton* button : MethodButtons)
    connect(button, &QRadioButton::clicked, this, GuardedSlot([this] { UpdateDirectionEnabled(); }));
  gpLayoutOptions = MakeNamedGroup(left, "gpLayoutOptions", "Layout options: ");
  gpLayoutOptions->setGeometry(8, 108, 257, 70);
  chStraightenLines = MakeNamedCheck(gpLayoutOptions, "chStraightenLines", "Straighten lines");
  chStraightenLines->move(12, 20);
  chAutosizeControls = MakeNamedCheck(gpLayoutOptions, "chAutosizeControls", "Autosize controls");
  chAutosizeControls->move(12, 44);
  rgGrouping = MakeNamedGroup(left, "rgGrouping", "Grouping: ");
  rgGrouping->setGeometry(8, 188, 257, 60);
  gpGroupingOptions = MakeNamedGroup(left, "gpGroupingOptions", "Grouping options: ");
  gpGroupingOptions->setGeometry(8, 258, 257, 80);
  eMinControlsPerGroup =
      MakeNamedLabeled<TVELLabeledIntegerEdit>(gpGroupingOptions, "eMinControlsPerGroup", "Min. objects per group:", 140);
  eMinControlsPerGroup->setGeometry(20 + eMinControlsPerGroup->CaptionWidth(), 20, 80, 22);
  eMaxControlsPerGroup =
      MakeNamedLabeled<TVELLabeledIntegerEdit>(gpGroupingOptions, "eMaxControlsPerGroup", "Max objects per group:", 140);
  eMaxControlsPerGroup->setGeometry(20 + eMaxControlsPerGroup->CaptionWidth(), 48, 80, 22);
  gpHierarchicalLayoutMethodOptions =
      MakeNamedGroup(left, "gpHierarchicalLayoutMethodOptions", "Hierarchical layout method options: ");
  gpHierarchicalLayoutMethodOptions->setGeometry(8, 348, 257, 56);
  cbDirection = MakeNamedLabeled<TVELLabeledComboBox>(gpHierarchicalLayoutMethodOptions, "cbDirection", "Direction: ", 60);
  cbDirection->setEditable(false);
  for (const char* direction : kDirections) cbDirection->addItem(QString::fromLatin1(direction));
  cbDirection->setGeometry(20 + cbDirection->CaptionWidth(), 22, 150, 22);
  bRegenerateLayout = new QPushButton(QStringLiteral("Generate new layout"), left);
  bRegenerateLayout->setObjectName(QStringLiteral("bRegenerateLayout"));
  bRegenerateLayout->setGeometry(8, 414, std::max(160, bRegenerateLayout->sizeHint().width()), 25);
  connect(bRegenerateLayout, &QPushButton::clicked, this, GuardedSlot([this] { GenerateLayout(); }));
  pPaintBox = new QWidget(left);
  pPaintBox->setObjectName(QStringLiteral("pPaintBox"));
  pPaintBox->setAutoFillBackground(true);
  pPaintBox->setGeometry(276, 8, 492, 460);
  pbdiagram = new TLayoutPreviewBox(*this, pPaintBox);
  work_ = std::make_unique<TLayoutWorkDiagram>(LayoutProject(), target);
}

TFormAutolayout::~TFormAutolayout() = default;

void TFormAutolayout::InitControls() {
  TVELProject& project = LayoutProject();
  const TVELDatabaseSettings* target = project.DataDictionary.DatabaseSettings.get();
  const std::vector<std::string> groupings = LayoutGroupingItems(target != nullptr && target->enableschemas);
  for (QRadioButton* button : GroupingButtons) delete button;
  GroupingButtons = FillRadioGroup(rgGrouping, groupings);
  gpGroupingOptions->move(gpGroupingOptions->x(), rgGrouping->geometry().bottom() + 1 + 10);
  gpHierarchicalLayoutMethodOptions->move(gpHierarchicalLayoutMethodOptions->x(),
                                          gpGroupingOptions->geometry().bottom() + 1 + 10);
  const TLayoutDialogValues values = ReadLayoutDialogValues(project.GetCommonSettings());
  const std::vector<std::string> methods(std::begin(kLayoutMethodNames), std::end(kLayoutMethodNames));
  MethodButtons[static_cast<std::size_t>(LayoutItemIndex(methods, values.Method))]->setChecked(true);
  chAutosizeControls->setChecked(values.AutosizeControls);
  chStraightenLines->setChecked(values.StraightenLines);
  GroupingButtons[static_cast<std::size_t>(LayoutItemIndex(groupings, values.Grouping))]->setChecked(true);
  eMinControlsPerGroup->SetValue(values.MinControlsPerGroup);
  eMaxControlsPerGroup->SetValue(values.MaxControlsPerGroup);
  const std::vector<std::string> directions(std::begin(kDirections), std::end(kDirections));
  cbDirection->setCurrentIndex(LayoutItemIndex(directions, values.Direction));
  UpdateDirectionEnabled();
}

int TFormAutolayout::SelectedMethod() const { return CheckedIndex(MethodButtons); }

void TFormAutolayout::UpdateDirectionEnabled() {
  const int method = SelectedMethod();
  cbDirection->setEnabled(method >= 0 && FromQString(MethodButtons[static_cast<std::size_t>(method)]->text())
                                                 .find("Hierarchical") != std::string::npos);
}

TLayoutDialogValues TFormAutolayout::Values() const {
  TLayoutDialogValues values;
  const int method = SelectedMethod();
  values.Method = method >= 0 ? FromQString(MethodButtons[static_cast<std::size_t>(method)]->text()) : std::string();
  values.AutosizeControls = chAutosizeControls->isChecked();
  values.StraightenLines = chStraightenLines->isChecked();
  const int grouping = CheckedIndex(GroupingButtons);
  values.Grouping =
      grouping >= 0 ? FromQString(GroupingButtons[static_cast<std::size_t>(grouping)]->text()) : std::string();
  values.MinControlsPerGroup = eMinControlsPerGroup->Value();
  values.MaxControlsPerGroup = eMaxControlsPerGroup->Value();
  values.Direction = FromQString(cbDirection->currentText());
  return values;
}

void TFormAutolayout::SaveSettings(TVELSettingsList& settings) const { StoreLayoutDialogValues(settings, Values()); }

void TFormAutolayout::GenerateLayout() {
  ShowProgress("Executing auto layout routine.");
  TScopeExit hide([] { HideProgress(); });
  TVELSettingsList options;
  SaveSettings(options);
  AutoLayoutControls(WorkPanel(), std::max(SelectedMethod(), 0), LaidOutControls(), &options);
  LayoutGenerated = true;
  PaintPreview();
}

void TFormAutolayout::ApplyChanges() {
  SaveSettings(LayoutProject().GetCommonSettings());
  if (LayoutGenerated) ApplyWorkingLayout(WorkPanel(), *TargetPanel);
}

void TFormAutolayout::AfterShow() {
  PaintPreview();
  // Told once: the same box at every layout only stands in the way.
  TVELRegistry registry;
  if (!registry.OpenKey(std::string(kAppRegistryKey) + "\\Autolayout", true)) return;
  if (registry.ValueExists("previewinfoshown") && registry.ReadBool("previewinfoshown")) return;
  registry.WriteBool("previewinfoshown", true);
  registry.CloseKey();
  ShowInfo("The preview pane displays the current layout. Click button \"Generate new layout\" to preview a new "
           "layout.");
}

void TFormAutolayout::PaintPreview() {
  if (painting_) return;
  const TScopedFlag painting(painting_);
  TVELDiagram& work = WorkPanel();
  // The working diagram has no view, so its client size is 0 and nothing widens.
  const TSize client = work.View() != nullptr ? work.View()->GetClientSize() : TSize{};
  preview_ = ComputeLayoutPreview(work.GetMinLeft(false), work.GetMinTop(false), work.GetMaxRight(false, false),
                                  work.GetMaxBottom(false, false), client.Width, client.Height, work.Zoom,
                                  pPaintBox->width(), pPaintBox->height());
  pbdiagram->setGeometry(preview_.Left, preview_.Top, preview_.Width, preview_.Height);
  pbdiagram->update();
}

void TFormAutolayout::DrawPreview(QPainter& painter) {
  TQtCanvas canvas(painter);
  DrawDiagramOverview(&WorkPanel(), canvas, pbdiagram->width(), pbdiagram->height(), preview_.OffsetX,
                      preview_.OffsetY, preview_.Scale);
}

bool ShowAutoLayoutDialog(TVELDiagram& panel) {
  TVELProjectEventsPause pause(LayoutProject());
  TFormAutolayout form(MainWindowWidget(), panel);
  return RunModal(form) == mrOK;
}
