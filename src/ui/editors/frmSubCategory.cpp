#include "ui/editors/frmSubCategory.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "model/zConnection.h"
#include "model/zDataDictionary.h"
#include "model/zSubCategory.h"
#include "project/zProject.h"
#include "project/zValueChange.h"
#include "ui/controls/zUIApplication.h"
#include "ui/controls/zWindowUtils.h"
#include "ui/editors/zDiagramFurniture.h"
#include "ui/editors/zObjectEditorRun.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

constexpr int kSubCategoryBoxLeft = 8;
constexpr int kSubCategoryBoxWidth = 343;
constexpr int kParentBoxTop = 56;
constexpr int kParentBoxHeight = 50;
constexpr int kChildrenBoxTop = 114;

TVELDataDictionary& SubCategoryModel(const TVELSubCategory& subCategory) {
  // The active model holds what the buttons open; a sub-category outside any
  // model has nothing to show.
  if (TVELProject* project = AppContext().ActiveProject) return project->DataDictionary;
  if (auto* model = dynamic_cast<TVELDataDictionary*>(subCategory.Owner)) return *model;
  throw EVELError("The sub-category belongs to no model.");
}

}  // namespace

TFormSubCategory::TFormSubCategory(QWidget* parent, TVELSubCategory& subCategory)
    : TFormSimple(parent, "FormSubCategory"), SubCategory(subCategory) {
  const TVELDataDictionary& model = SubCategoryModel(subCategory);
  TVELConnection* parentConnection = SubCategoryParentConnection(model, subCategory);
  const std::vector<TVELNamedObject*> children = SubCategoryChildren(model, subCategory);
  TVELObjectRefs duplicates;
  model.FindDuplicateNames(duplicates);

  SetSizeable(false);
  bHelp->hide();
  setWindowTitle(ToQString("Edit subcategory : " + subCategory.GetName()));
  PageControl = new QTabWidget(Panel1);
  Panel1Layout->addWidget(PageControl, 1);
  auto* general = new QWidget(PageControl);
  PageControl->addTab(general, QStringLiteral("&General"));
  auto* lName = new QLabel(QStringLiteral("Subcategory name:"), general);
  lName->move(8, 8);
  lName->adjustSize();
  eSubcategoryName = new QLineEdit(general);
  eSubcategoryName->setObjectName(QStringLiteral("eSubcategoryName"));
  eSubcategoryName->setGeometry(8, 24, kSubCategoryBoxWidth, eSubcategoryName->sizeHint().height());
  lName->setBuddy(eSubcategoryName);

  gpParent = new QGroupBox(QStringLiteral("Parent: "), general);
  gpParent->setObjectName(QStringLiteral("gpParent"));
  gpParent->setGeometry(kSubCategoryBoxLeft, kParentBoxTop, kSubCategoryBoxWidth, kParentBoxHeight);
  const int n = static_cast<int>(children.size());
  gpChildren = new QGroupBox(QStringLiteral("Children: "), general);
  gpChildren->setObjectName(QStringLiteral("gpChildren"));
  gpChildren->setGeometry(kSubCategoryBoxLeft, kChildrenBoxTop, kSubCategoryBoxWidth, kButtonRowHeight * n + 24);
  if (TVELNamedObject* parentObject = parentConnection != nullptr ? parentConnection->GetParentObject() : nullptr)
    AddObjectButton(gpParent, 16, *parentObject, duplicates);
  for (int i = 0; i < n; ++i) AddObjectButton(gpChildren, kButtonRowHeight * i + 16, *children[i], duplicates);

  auto memoPage = [this](const char* caption) {
    auto* page = new QWidget(PageControl);
    PageControl->addTab(page, QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* memo = new QPlainTextEdit(page);
    layout->addWidget(memo);
    return memo;
  };
  memNote = memoPage("&Note");
  memNote->setObjectName(QStringLiteral("memNote"));
  memToDo = memoPage("&To Do");
  memToDo->setObjectName(QStringLiteral("memToDo"));
  resize(375, kButtonRowHeight * n + 226);
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int) { FocusPage(); }));
}

TFormSubCategory::~TFormSubCategory() { PageControl->blockSignals(true); }

QPushButton* TFormSubCategory::AddObjectButton(QGroupBox* box, int top, const TVELNamedObject& object,
                                               const TVELObjectRefs& duplicates) {
  const QString caption = ToQString(ObjectButtonCaption(object, duplicates));
  auto* button = new QPushButton(caption, box);
  button->setAutoDefault(false);
  button->setProperty("Tag", static_cast<int>(object.ID));
  const int width = CaptionTextWidth(font(), caption) + 50;
  const int left = static_cast<int>(std::lround(box->width() / 2.0)) - static_cast<int>(std::lround(width / 2.0));
  button->setGeometry(left, top, width, kButtonHeight);
  const int32_t id = object.ID;
  connect(button, &QPushButton::clicked, this, GuardedSlot([id] {
    if (EditObjectHook) EditObjectHook(id);
  }));
  ObjectButtons.push_back(button);
  return button;
}

void TFormSubCategory::InitControls() {
  eSubcategoryName->setText(ToQString(SubCategory.GetName()));
  memToDo->setPlainText(ToQString(SubCategory.ToDo));
  memNote->setPlainText(ToQString(SubCategory.Note));
}

void TFormSubCategory::FormShow() { FocusPage(); }

void TFormSubCategory::FocusPage() {
  switch (PageControl->currentIndex()) {
    case pgGeneral: eSubcategoryName->setFocus(); break;
    case pgNote: memNote->setFocus(); break;
    case pgToDo: memToDo->setFocus(); break;
    default: break;
  }
}

void TFormSubCategory::done(int result) {
  if (result == mrOK && !Guarded([this] {
        // No undo step of its own; older steps holding it are forgotten.
        RunValueWrites(AppContext().UndoList, {{{&SubCategory, nullptr, nullptr}, [this] {
                                                  SubCategory.SetName(FromQString(eSubcategoryName->text()));
                                                  SubCategory.ToDo = FromQString(memToDo->toPlainText());
                                                  SubCategory.Note = FromQString(memNote->toPlainText());
                                                }}},
                       "edit subcategory", false);
      }))
    return;
  TFormSimple::done(result);
}

bool EditSubCategory(TVELSubCategory* subCategory) { return RunObjectEditor<TFormSubCategory>(subCategory); }
