#include "ui/editors/frmSelectLabels.h"

#include <QVBoxLayout>
#include <algorithm>

#include "model/zLabels.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmManageLabels.h"
#include "ui/editors/zLabelChanges.h"
#include "utils/zCaseFold.h"
#include "utils/zQtText.h"

TFormSelectLabels::TFormSelectLabels(QWidget* parent, TVELLabels& labels, TStringList& names)
    : TFormSTDDialog(parent, "FormSelectLabels"), labels_(labels), names_(names) {
  setWindowTitle(QStringLiteral("Select labels"));
  resize(355, height());
  auto* layout = new QVBoxLayout(pMain);
  layout->setContentsMargins(4, 4, 4, 4);
  lInfo = new QLabel(pMain);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->setWordWrap(true);
  layout->addWidget(lInfo);
  lbLabels = new TCheckListView(pMain);
  lbLabels->setObjectName(QStringLiteral("lbLabels"));
  layout->addWidget(lbLabels, 1);
  bNewLabel = new QPushButton(QStringLiteral("New label..."), pButtons);
  bNewLabel->setObjectName(QStringLiteral("bNewLabel"));
  bNewLabel->setGeometry(8, (kButtonPanelHeight - kButtonHeight) / 2 - 2, 100, kButtonHeight);
  connect(bNewLabel, &QPushButton::clicked, this, GuardedSlot([this] { NewLabelClick(); }));
}

void TFormSelectLabels::Fill(const TStringList& marked) {
  TStringList all;
  for (const TVELNamedObject* label : labels_)
    if (label != nullptr) all.push_back(label->GetName());
  std::stable_sort(all.begin(), all.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  std::vector<TCheckableRow> rows;
  for (const std::string& name : all)
    rows.push_back({name, std::find(marked.begin(), marked.end(), name) != marked.end()});
  lbLabels->Rows().SetRows(std::move(rows));
}

void TFormSelectLabels::InitControls() { Fill(KeepExistingLabelNames(names_, labels_)); }

TStringList TFormSelectLabels::MarkedNames() const {
  return lbLabels->Rows().CheckedTexts();
}

void TFormSelectLabels::NewLabelClick() {
  const TStringList marked = MarkedNames();
  ManageLabels(labels_);
  Fill(KeepExistingLabelNames(marked, labels_));
}

void TFormSelectLabels::ApplyChanges() { names_ = MarkedNames(); }

bool SelectLabels(TVELLabels& labels, TStringList& names, const std::string& info) {
  TFormSelectLabels form(MainWindowWidget(), labels, names);
  form.lInfo->setText(ToQString(info));
  form.lInfo->setVisible(!info.empty());
  return RunModal(form) == QDialog::Accepted;
}
