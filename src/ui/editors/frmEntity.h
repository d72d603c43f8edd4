#pragma once
// The entity editor: one entity of the model at a time on ten pages, the
// entity combo and the buttons that move to another or make a new one. The
// model work is TEntityEditController's; the window reads its controls into
// the values the controller writes.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <memory>
#include <vector>

#include "ui/controls/frmSimple.h"
#include "ui/editors/zEntityEditController.h"

class TCodePanel;
class TEntityAttributesPage;
class TEntityIndexesPage;
class TEntityTableConstraintsPage;
class TEntityTableScriptsPage;
class TEntityTriggersPage;
class TVELDatabaseSettings;
class TVELGrid;
class TVELLabelsButton;
class TVELLabelsGraphicControl;
class TVELNamedObject;

class TFormEntity : public TFormSimple {
public:
  // The ten pages in their order; hidden ones keep their index.
  enum Page { pgGeneral, pgAttributes, pgIndexes, pgTriggers, pgTableConstraints, pgTableScripts,
              pgDescription, pgNote, pgPreview, pgToDo };

  // The controller does the model work and records its undo; the window
  // shows and collects the values.
  TFormEntity(QWidget* parent, TVELProject& project, std::unique_ptr<TEntityEditController> controller);
  ~TFormEntity() override;

  TVELEntity* Entity = nullptr;
  TVELNamedObject* FocusObject = nullptr;
  int AddChildType = 0;
  int StartPage = -1;

  QToolButton* sbNewEntity = nullptr;
  QComboBox* cbEntities = nullptr;
  QToolButton* sbPreviousEntity = nullptr;
  QToolButton* sbNextEntity = nullptr;
  TVELLabelsGraphicControl* LabelsControl = nullptr;
  TVELLabelsButton* LabelsButton = nullptr;
  QTabWidget* PageControl = nullptr;
  QLineEdit* eName = nullptr;
  QLineEdit* eAbbreviation = nullptr;
  QComboBox* cbPKClustering = nullptr;
  QComboBox* cbPKName = nullptr;
  QPlainTextEdit* memPKOptions = nullptr;
  QPlainTextEdit* memTableOptions = nullptr;
  QComboBox* cbSchema = nullptr;
  QPlainTextEdit* memDescription = nullptr;
  QPlainTextEdit* memNote = nullptr;
  QPlainTextEdit* memToDo = nullptr;
  TCodePanel* BeginScript = nullptr;
  TCodePanel* EndScript = nullptr;
  TCodePanel* Preview = nullptr;
  TEntityAttributesPage* AttributesPage = nullptr;
  TEntityTableScriptsPage* TableScriptsPage = nullptr;
  TEntityTriggersPage* TriggersPage = nullptr;
  TEntityIndexesPage* IndexesPage = nullptr;
  TEntityTableConstraintsPage* TableConstraintsPage = nullptr;
  TVELGrid* AttributesGrid = nullptr;

  TEntityEditController& Controller() { return *controller_; }
  TEntityGeneralValues ValuesFromControls() const;
  void SwitchToEntity(TVELEntity* entity);
  void NewEntity();
  void PreviewSQL();
  // The global code-editor options onto every code panel of the window.
  void ApplyEditorSettings();
  void PreviousEntity();
  void NextEntity();
  // The combo's Enter: the typed entity, or the message that there is none.
  void EntitiesEnter();
  void EntitiesCompletion();
  void AttributeButtonClick(QObject* sender);
  void SelectAttribute(TVELNamedObject* attribute);
  void done(int result) override;

protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildGeneralPage(TVELDatabaseSettings* settings);
  // The General page's controls one per row; the schema combo at the right
  // end of the name's row when the target has schemas.
  void FormResize();
  void LoadControls();
  void FillEntityCombo();
  void EntitiesClick();
  void PageChanged(int index);
  bool HandleShortcut(int key, Qt::KeyboardModifiers modifiers);

  TVELProject& project_;
  std::unique_ptr<TEntityEditController> controller_;
  int captionWidth_ = 120;
  bool showSchema_ = false;
};

// Edits the entity (and the entities the user moves to); true when any of
// them was changed, also when the window was finally cancelled. Created
// receives the entities New entity made, whose shapes want fitting.
bool EditEntity(TVELEntity* entity, TVELNamedObject* focusObject, std::vector<TVELEntity*>& changed,
                int addChildType, int startPage, std::vector<TVELEntity*>* created = nullptr);
