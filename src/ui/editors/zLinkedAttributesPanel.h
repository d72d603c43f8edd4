#pragma once
// The relationship editor's Linked attributes page: the parent's attributes
// on the left, the child's on the right, a line with arrowheads between the
// two attributes of every pending pair, and the button (or a drag from the
// left list onto the right one) that links or unlinks the selected two. The
// pairs live in TLinkedAttributePairs until Apply writes them.
#include <QListWidget>
#include <QPoint>
#include <functional>

#include "ui/editors/zLinkedAttributePairs.h"

class QLabel;
class QPushButton;
class TVELRelationship;

// A list that reports every move of its vertical scroll position, so that
// what is drawn beside it can follow.
class TScrollListBox : public QListWidget {
public:
  explicit TScrollListBox(QWidget* parent = nullptr);
  std::function<void(TScrollListBox* sender)> OnVScroll;
};

class TVELLinkedAttributesPanel : public QWidget {
public:
  static constexpr int kLinkAreaWidth = 100;
  static constexpr int kButtonWidth = 90;

  TVELLinkedAttributesPanel(QWidget* parent, TVELRelationship& relationship);

  TVELRelationship& Relationship;
  TLinkedAttributePairs Pairs;
  TScrollListBox* lbParent = nullptr;
  TScrollListBox* lbChild = nullptr;
  QWidget* LinkArea = nullptr;
  QPushButton* bLink = nullptr;
  QLabel* lParent = nullptr;
  QLabel* lChild = nullptr;

  // Fills the lists and the pairs from the relationship.
  void Load();
  // The relationship's pairs replaced by the pending ones.
  void Apply() const;
  // Connect or Disconnect by the selection's state; nothing in state 0.
  void LinkButtonClick();
  TLinkState GetLinkState() const;
  // The button from the state, the controls placed, the links repainted.
  void UpdateLayout();
  // The line of each pair on the link area.
  void PaintLinks(TCanvas& canvas) const;
  // What a drop on the right list does at the point (right list viewport
  // coordinates): the item under it is selected and the link button runs.
  void DropOnChild(const QPoint& position);
  // Runs instead of the drag's own event loop when set (tests).
  std::function<void()> DragHook;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Changed();
  void StartDrag();
  QPoint pressPoint_;
  bool pressed_ = false;
};
