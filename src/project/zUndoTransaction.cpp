#include "project/zUndoTransaction.h"

#include <exception>

#include "project/zUndo.h"

TVELUndoTransaction::TVELUndoTransaction(TVELUndoList* list, std::string description)
    : list_(list), description_(std::move(description)), uncaught_(std::uncaught_exceptions()) {
  if (list_ != nullptr) action_ = list_->BeginAction();
}

TVELUndoTransaction::~TVELUndoTransaction() {
  if (action_ == nullptr) return;
  if (std::uncaught_exceptions() > uncaught_) {
    End(Recorded());
    return;
  }
  Close();
}

bool TVELUndoTransaction::IsOpen() const {
  // Something the command called may have emptied the list (a wholesale
  // change clears it); the action is then gone and nothing is left to close.
  return action_ != nullptr && list_->Holds(action_) && list_->Recording;
}

bool TVELUndoTransaction::Recorded() const {
  return action_ != nullptr && list_->Holds(action_) &&
         (!action_->ModelRecords.empty() || !action_->DiagramRecords.empty());
}

void TVELUndoTransaction::Keep() { End(true); }

void TVELUndoTransaction::Cancel() { End(false); }

void TVELUndoTransaction::Close() {
  switch (decision_) {
    case Decision::Keep: End(true); break;
    case Decision::Drop: End(false); break;
    case Decision::Recorded: End(Recorded()); break;
  }
}

void TVELUndoTransaction::End(bool keep) {
  if (action_ == nullptr) return;
  if (!IsOpen()) {
    // Emptied under the command: the list records nothing until the next
    // action, and an undo must not wait for a close that cannot come.
    if (!list_->Holds(action_) && list_->Count() == 0) list_->Recording = false;
    action_ = nullptr;
    return;
  }
  action_ = nullptr;
  list_->EndAction(description_, keep);
}
