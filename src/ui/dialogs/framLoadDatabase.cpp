/*
 * Lets the user enter the connection parameters of a database type and test them. The model holds
 * the parameters and the frame builds one widget for each of its controls, with controls_[i]
 * belonging to model_.Controls[i]. ShowModel copies texts and visibility to the widgets and
 * ReadWidgets copies the texts back, so saving, validating and changing a group's kind read the
 * widgets first. A new database id discards the widgets, changes the model and builds them again,
 * in that order, because the two lists are matched by index.
 */
#include "ui/dialogs/framLoadDatabase.h"

#include <QSignalBlocker>
#include <algorithm>

#include "dbaccess/zCreateDBConnection.h"
#include "dbaccess/zDBDrivers.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/frmPickList.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

// The info row's height until RebuildParameterControls fixes a smaller one. The height of the test
// row below is a minimum.
constexpr int kInfoRowHeight = 77;
constexpr int kComboRowHeight = 48;
constexpr int kTestRowHeight = 33;

// A row's labelled drop-down: caption above, box 20 pixels from the top.
TVELLabeledComboBox* MakeRowCombo(QWidget* row, const char* caption) {
  auto* box = new TVELLabeledComboBox(row);
  box->SetLabelPosition(lpAbove);
  box->SetLabelSpacing(3);
  box->BoundLabel()->SetCaption(QString::fromUtf8(caption));
  box->setEditable(false);
  return box;
}

}  // namespace

TFrameLoadDatabase::TFrameLoadDatabase(QWidget* owner) : QWidget(owner) {
  resize(437, 414);
  pnlInfo = new QWidget(this);
  lblInfo = new TVELInfoLabel(pnlInfo);
  pnlStoredConnection = new QWidget(this);
  cbStoredConnection = MakeRowCombo(pnlStoredConnection, "Use a stored database connection:");
  pnlDatabaseType = new QWidget(this);
  cbDatabaseType = MakeRowCombo(pnlDatabaseType, "Database type:");
  gbParameters = new QGroupBox(this);
  gbParameters->setTitle({});
  pnlTest = new QWidget(this);
  bTestConnection = new QPushButton(QStringLiteral("Test connection"), pnlTest);
  // At least 119 wide, more when the font or style needs it.
  bTestConnection->resize(std::max(119, bTestConnection->sizeHint().width()), 25);
  connect(cbDatabaseType, &QComboBox::activated, this, GuardedSlot([this] { cbDatabaseTypeClick(); }));
  connect(bTestConnection, &QPushButton::clicked, this, GuardedSlot([this] { TestConnection(); }));
  // Comes last because it touches every row and both combos.
  ArrangeRows();
}

TFrameLoadDatabase::~TFrameLoadDatabase() = default;

void TFrameLoadDatabase::SetRowVisible(QWidget* row, bool visible) {
  row->setVisible(visible);
  ArrangeRows();
}

// Updates the file pickers at once. The info text and default parameters for the purpose are
// fetched by RebuildParameterControls, so the purpose should be set before the database id.
void TFrameLoadDatabase::SetPurpose(uint8_t purpose) {
  model_.Purpose = purpose;
  ApplyFileFilter();
}

void TFrameLoadDatabase::SetInfoVisible(bool visible) { SetRowVisible(pnlInfo, visible); }
void TFrameLoadDatabase::SetStoredConnectionVisible(bool visible) { SetRowVisible(pnlStoredConnection, visible); }
void TFrameLoadDatabase::SetDatabaseTypeVisible(bool visible) { SetRowVisible(pnlDatabaseType, visible); }
void TFrameLoadDatabase::SetTestConnectionVisible(bool visible) { SetRowVisible(pnlTest, visible); }
// isHidden, not isVisible: the frame's own owner may not be shown yet.
bool TFrameLoadDatabase::IsInfoVisible() const { return !pnlInfo->isHidden(); }
bool TFrameLoadDatabase::IsStoredConnectionVisible() const { return !pnlStoredConnection->isHidden(); }

void TFrameLoadDatabase::SetDatabaseTypes(const TStringList& names) {
  // Refilling changes the combo's current item; with signals blocked, no listener takes that for a
  // choice.
  const QSignalBlocker block(cbDatabaseType);
  cbDatabaseType->clear();
  for (const std::string& name : names) cbDatabaseType->addItem(ToQString(name));
}

void TFrameLoadDatabase::SetDatabaseTypeEnabled(bool enabled) { cbDatabaseType->setEnabled(enabled); }

void TFrameLoadDatabase::cbDatabaseTypeClick() {
  const std::string name = FromQString(cbDatabaseType->currentText());
  if (name.empty()) return SetDbId({});
  if (!TargetDatabases) return;
  SetDbId(TargetDatabases->GetTargetByName(name).Id);
}

void TFrameLoadDatabase::SetDbId(const std::string& id) {
  // Choosing the same type again returns here, so what the user has typed is kept.
  if (id == model_.DbId()) return;
  gbParameters->hide();
  // Shows the box again even when one of the steps below throws.
  const TScopeExit showAgain([this] { gbParameters->show(); });
  ClearParameterControls();
  model_.SetDbId(id);
  RebuildParameterControls();
  const QString name = ToQString(model_.Settings().dbmsname);
  // Brings the combo in line when the id was set by code. A name that is not in the list gives
  // index -1, which leaves the combo without a selection.
  if (cbDatabaseType->currentText() != name) {
    const QSignalBlocker block(cbDatabaseType);
    cbDatabaseType->setCurrentIndex(cbDatabaseType->findText(name));
  }
}

void TFrameLoadDatabase::ClearParameterControls() {
  const QList<QWidget*> children = gbParameters->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;
  // The pointers are dead now. With the list empty, the loops over controls_ have nothing to visit
  // until the widgets are built again.
  controls_.clear();
}

void TFrameLoadDatabase::RebuildParameterControls() {
  CreateParameterControls();
  if (IsInfoVisible()) {
    const std::string info = model_.PurposeInfoText();
    lblInfo->setGeometry(0, 0, pnlInfo->width(), lblInfo->height());
    lblInfo->SetCaption(ToQString(info));
    // ArrangeRows reads this back through maximumHeight: a label 40 high makes a row of 40, and an
    // empty text makes one of 0. Without a fixed height the row takes 77.
    pnlInfo->setFixedHeight(info.empty() ? 0 : lblInfo->height());
    lblInfo->resize(pnlInfo->width(), lblInfo->height());
  }
  // LoadParameters passes its list to OnBeforeLoadParameters, which may change it, so it gets a
  // list made for this call.
  TVELSettingsList defaults;
  defaults.Assign(model_.PurposeParameters());
  LoadParameters(defaults);
}

// Builds the widgets in the order of model_.Controls, which keeps the indexes matched. Each one
// starts hidden and without a value; ShowModel fills it and shows it if the model says so.
void TFrameLoadDatabase::CreateParameterControls() {
  using K = TParameterControlKind;
  for (const TParameterControl& control : model_.Controls) {
    QWidget* widget = nullptr;
    TVELLabelHost* host = nullptr;
    switch (control.Kind) {
      case K::GroupChoice: {
        auto* box = new TVELLabeledComboBox(gbParameters);
        // Filled before the signal is connected: the first item added becomes current, and
        // reacting to that would read widgets that are not all built yet.
        for (const std::string& item : control.Items) box->addItem(ToQString(item));
        const std::string key = control.Key;
        connect(box, &QComboBox::currentTextChanged, this, GuardedSlot([this, key](const QString& text) {
                  // ShowModel changes this box too. Without the check, GroupChoiceChanged would
                  // read the half-filled widgets back over the model's texts.
                  if (!loading_) GroupChoiceChanged(key, FromQString(text));
                }));
        widget = box;
        host = box;
        break;
      }
      case K::ButtonEdit: {
        auto* edit = new TVELLabeledButtonEdit(gbParameters);
        connect(edit->BoundButton(), &QToolButton::clicked, this,
                GuardedSlot([this, edit] { PickDatabaseName(edit->BoundButton()); }));
        widget = edit;
        host = edit;
        break;
      }
      case K::FilePicker: {
        auto* picker = new TVELLabeledFilePicker(gbParameters);
        widget = picker;
        host = picker;
        break;
      }
      case K::DirectoryPicker: {
        auto* picker = new TVELLabeledDirectoryPicker(gbParameters);
        widget = picker;
        host = picker;
        break;
      }
      case K::IntegerEdit: {
        auto* edit = new TVELLabeledIntegerEdit(gbParameters);
        widget = edit;
        host = edit;
        break;
      }
      case K::Password:
      case K::Edit: {
        auto* edit = new TVELLabeledEdit(gbParameters);
        if (control.Kind == K::Password) edit->setEchoMode(QLineEdit::Password);
        widget = edit;
        host = edit;
        break;
      }
    }
    widget->setObjectName(ToQString(control.Key));
    widget->hide();
    host->SetCaptionWidth(CaptionWidth);
    if (host->BoundLabel()) host->BoundLabel()->SetCaption(ToQString(control.Caption));
    controls_.push_back(widget);
  }
}

QWidget* TFrameLoadDatabase::FindParameterControl(const std::string& key) const {
  // Bounded by controls_, because the model's list is longer while the widgets are being built.
  for (std::size_t i = 0; i < controls_.size(); ++i)
    if (model_.Controls[i].Key == key) return controls_[i];
  return nullptr;
}

// Writes every control, hidden ones included. The flag keeps the group boxes from answering these
// changes as if the user had made them.
void TFrameLoadDatabase::ShowModel() {
  const TScopedFlag loading(loading_);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const TParameterControl& control = model_.Controls[i];
    QWidget* widget = controls_[i];
    const QString text = ToQString(control.Text);
    if (auto* box = dynamic_cast<TVELLabeledComboBox*>(widget))
      box->setCurrentIndex(box->findText(text));
    else if (auto* number = dynamic_cast<TVELLabeledIntegerEdit*>(widget))
      number->SetText(text);
    else if (auto* edit = dynamic_cast<QLineEdit*>(widget))
      edit->setText(text);
    widget->setVisible(control.Visible);
  }
}

// Hidden widgets are read too, so what was typed for one kind of a group is still in the model
// when another kind is shown.
void TFrameLoadDatabase::ReadWidgets() {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    TParameterControl& control = model_.Controls[i];
    QWidget* widget = controls_[i];
    if (auto* box = dynamic_cast<TVELLabeledComboBox*>(widget))
      control.Text = FromQString(box->currentText());
    else if (auto* number = dynamic_cast<TVELLabeledIntegerEdit*>(widget))
      control.Text = FromQString(number->Text());
    else if (auto* edit = dynamic_cast<QLineEdit*>(widget))
      control.Text = FromQString(edit->text());
  }
}

void TFrameLoadDatabase::GroupChoiceChanged(const std::string& key, const std::string& kind) {
  // Must come first: ShowModel writes all texts back, and anything typed since the last read would
  // be lost.
  ReadWidgets();
  model_.ChooseGroupKind(key, kind);
  ShowModel();
  ArrangeParameterControls();
}

void TFrameLoadDatabase::LoadParameters(TVELSettingsList& list) {
  // The owner may adjust the list before the model takes it.
  if (OnBeforeLoadParameters) OnBeforeLoadParameters(list);
  model_.LoadParameters(list);
  ShowModel();
  ArrangeParameterControls();
}

void TFrameLoadDatabase::SaveParameters(TVELSettingsList& list, bool onlyVisible) {
  ReadWidgets();
  model_.SaveParameters(list, onlyVisible);
}

void TFrameLoadDatabase::ValidateParameters() {
  ReadWidgets();
  model_.ValidateParameters();
}

void TFrameLoadDatabase::ArrangeParameterControls() {
  ArrangeGroupBoxControls(gbParameters, gbParameters->width(), 120, 24);
  // Hidden controls learn their places only when shown; their captions need them now.
  for (QWidget* widget : controls_)
    if (auto* host = dynamic_cast<TVELLabelHost*>(widget)) host->PlaceBoundParts();
  // Repeated on each arrangement, so file pickers that were just created get their filter.
  ApplyFileFilter();
  ArrangeRows();
}

void TFrameLoadDatabase::ApplyFileFilter() {
  for (QWidget* widget : controls_)
    if (auto* picker = dynamic_cast<TVELLabeledFilePicker*>(widget)) picker->Filter = model_.PurposeFileFilter();
}

// Adds up the actual heights of the shown rows. The test row is not counted: a parameter box of
// 120 with both combo rows gives 120 + 48 + 48 = 216.
int TFrameLoadDatabase::GetRequiredHeight() const {
  int height = gbParameters->height();
  if (!pnlDatabaseType->isHidden()) height += pnlDatabaseType->height();
  if (!pnlStoredConnection->isHidden()) height += pnlStoredConnection->height();
  if (IsInfoVisible()) height += pnlInfo->height();
  return height;
}

void TFrameLoadDatabase::ArrangeRows() {
  const int w = width();
  int top = 0;
  auto place = [&](QWidget* row, int height) {
    // A hidden row takes no space, so the rows below it move up.
    if (row->isHidden()) return;
    row->setGeometry(0, top, w, height);
    top += height;
  };
  place(pnlInfo, pnlInfo->maximumHeight() < kInfoRowHeight ? pnlInfo->maximumHeight() : kInfoRowHeight);
  lblInfo->resize(w, lblInfo->height());
  place(pnlStoredConnection, kComboRowHeight);
  cbStoredConnection->setGeometry(0, 20, w, cbStoredConnection->sizeHint().height());
  place(pnlDatabaseType, kComboRowHeight);
  cbDatabaseType->setGeometry(0, 20, w, cbDatabaseType->sizeHint().height());
  const int groupHeight = model_.ParameterRowHeight();
  gbParameters->setGeometry(0, top, w, groupHeight);
  top += groupHeight;
  // The test row takes what is left. In a frame 414 high, rows of 77, 48, 48 and 150 end at 323
  // and leave it 91. If they ended at 403, it would still get 33 and reach past the bottom edge.
  place(pnlTest, std::max(kTestRowHeight, height() - top));
  bTestConnection->move(pnlTest->width() - bTestConnection->width(), 4);
}

void TFrameLoadDatabase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeRows();
  // Follows ArrangeRows, which gives the box the width used here.
  ArrangeGroupBoxControls(gbParameters, gbParameters->width(), 120, 24);
}

// CheckConnection returns no result, so an exception is what keeps the success message from
// appearing.
void TFrameLoadDatabase::TestConnection() {
  CheckConnection();
  ShowInfo("Connected successfully.");
}

void TFrameLoadDatabase::CheckConnection() {
  const std::string driver = GetDriverName(model_.DbId());
  std::unique_ptr<TDBConnection> connection = CreateDBConnection(driver);
  ValidateParameters();
  TVELSettingsList list;
  SaveParameters(list, true);
  if (OnBeforeTestConnection) {
    // The callback gets a list of its own, so the added DBID entry does not end up among the
    // connection's parameters.
    TVELSettingsList withTarget;
    withTarget.Assign(list);
    withTarget.SetValue("DBID", model_.DbId());
    OnBeforeTestConnection(withTarget);
  }
  connection->SetDBID(model_.DbId());
  connection->Parameters.Assign(list);
  // Drivers that give no description of their own get the catalogue's.
  std::string description = connection->GetConnectionDescription();
  if (description.empty()) description = DescribeConnection(driver, connection->Parameters);
  ShowProgress("Testing connection to " + description + ".");
  {
    // Takes the progress display away even when connecting fails with an exception.
    const TScopeExit hide([] { HideProgress(); });
    connection->Connect();
    connection->Disconnect();
  }
}

// Saves the visible parameters without validating them, since the database name may well be empty
// while the user is looking for one. The inner block ends before the pick list opens, so the
// progress display is gone and the connection released by then.
void TFrameLoadDatabase::PickDatabaseName(QWidget* button) {
  TStringList names;
  {
    ShowProgress("Collecting database names. Please wait....");
    const TScopeExit hide([] { HideProgress(); });
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(GetDriverName(model_.DbId()));
    TVELSettingsList list;
    SaveParameters(list, true);
    connection->SetDBID(model_.DbId());
    connection->Parameters.Assign(list);
    connection->ConnectServer(names);
    std::sort(names.begin(), names.end());
  }
  const std::string picked = PickFromList(names, "Select a database", "");
  // Nothing picked leaves the edit as it was.
  if (picked.empty()) return;
  // The button identifies its edit among the current controls, as there may be more than one edit
  // of this kind.
  for (QWidget* widget : controls_)
    if (auto* edit = dynamic_cast<TVELLabeledButtonEdit*>(widget); edit && edit->BoundButton() == button) {
      edit->setText(ToQString(picked));
      if (edit->isVisible()) edit->setFocus();
    }
}
