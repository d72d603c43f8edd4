#pragma once
// Asks for the parent and the child entity of a relationship about to be
// made between two entities of the active diagram. It only gathers them:
// making the relationship and its undo action are the command's.
#include <QComboBox>
#include <cstdint>

#include "ui/controls/frmSimple.h"

class QLabel;
class TVELDiagram;

class TFormNewRelationship : public TFormSimple {
public:
  // Both lists hold the entities of the diagram (the active one when none is given).
  explicit TFormNewRelationship(QWidget* parent, const TVELDiagram* diagram = nullptr);

  QLabel* lParent = nullptr;
  QLabel* lChild = nullptr;
  QComboBox* cbParent = nullptr;
  QComboBox* cbChild = nullptr;

  // The ID of the chosen entity; -1 without a choice.
  int32_t GetParentEntityID() const;
  int32_t GetChildEntityID() const;
  // EVELError with the user's message when a list has no choice.
  void Validate() const;
  void done(int result) override;

protected:
  void FormShow() override;
};
