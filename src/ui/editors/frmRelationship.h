#pragma once
// The relationship editor: name and foreign-key name templates with their
// expanded names, phrases, cardinality, type, mandatory parent, rules,
// constraint options, note and to-do text on five pages, a picture that
// follows every change, and the linked attributes page. Nothing reaches the
// relationship before OK; TRelationshipEditState checks and writes.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/frmSimple.h"
#include "ui/editors/zRelationshipEditState.h"

class QLabel;
class TVELLinkedAttributesPanel;
class TVELRelationship;
class TVELRelationshipExample;

class TFormRelationship : public TFormSimple {
public:
  enum Page { pgGeneral, pgLinkedAttributes, pgConstraintOptions, pgNote, pgToDo };
  static constexpr int kRowShift = 24;
  static constexpr int kBottomHeight = 112;

  TFormRelationship(QWidget* parent, TVELRelationship& relationship, bool hideLinkedAttributes);
  ~TFormRelationship() override;

  TVELRelationship& Relationship;
  const bool HideLinkedAttributes;

  QTabWidget* PageControl = nullptr;
  TVELLabeledComboBox* cbName = nullptr;
  QLineEdit* eName = nullptr;
  TVELLabeledComboBox* cbFKName = nullptr;
  QLineEdit* eFKName = nullptr;
  TVELLabeledEdit* eFromPhrase = nullptr;
  QLabel* lToPhrase = nullptr;
  QLineEdit* eToPhrase = nullptr;
  QGroupBox* rgCardinality = nullptr;
  QButtonGroup* CardinalityGroup = nullptr;
  TVELLabeledComboBox* cbType = nullptr;
  QCheckBox* cbMandatory = nullptr;
  QWidget* pBottom = nullptr;
  QWidget* pExample = nullptr;
  TVELRelationshipExample* Example = nullptr;
  QGroupBox* gbIntegrity = nullptr;
  TVELLabeledComboBox* cbOnDelete = nullptr;
  TVELLabeledComboBox* cbOnUpdate = nullptr;
  QPlainTextEdit* memConstraintOptions = nullptr;
  QPlainTextEdit* memNote = nullptr;
  QPlainTextEdit* memToDo = nullptr;
  TVELLinkedAttributesPanel* LinkedAttributesPanel = nullptr;
  QPushButton* bArrangeOrder = nullptr;

  TRelationshipEditState& State() { return *state_; }
  TRelationshipEditValues ValuesFromControls() const;
  // Opens the page when it is one (and shown).
  void OpenPage(int page);

  void InitControls() override;
  void UpdateMandatoryParent();
  void UpdateExample();
  void UpdateRelationshipName();
  void UpdateFKConstraintName();
  void FocusPageControl();
  void bArrangeOrderClick();
  void done(int result) override;

protected:
  void FormShow() override;

private:
  void BuildGeneralPage();
  void PlaceRows(const TRelationshipEditShape& shape);
  void AttachHandlers();

  std::unique_ptr<TRelationshipEditState> state_;
  int captionWidth_ = 120;
  bool handlersAttached_ = false;
};

// Shows the editor on the relationship at the page; true when it closed with OK.
bool EditRelationship(TVELRelationship* relationship, int page, bool hideLinkedAttributes);
