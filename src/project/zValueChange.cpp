/*
 * Runs value writes in order, either as one undo action that records each holder just before its
 * write, or without undo, forgetting the steps that hold those holders' states once the writes
 * end.
 */
#include "project/zValueChange.h"

#include <string>

#include "diagram/zDiagram.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"

namespace {

void RecordHolder(TVELUndoList& undo, const TVELValueHolder& holder) {
  if (holder.Object != nullptr) undo.RecordModified(holder.Object);
  if (holder.Shape != nullptr) undo.RecordModified(holder.Shape);
  if (holder.Diagram != nullptr) undo.RecordModified(holder.Diagram);
}

void ForgetHolder(TVELUndoList& undo, const TVELValueHolder& holder) {
  if (holder.Object != nullptr) undo.ForgetStepsHolding(holder.Object);
  if (holder.Shape != nullptr) undo.ForgetStepsHolding(holder.Shape);
  if (holder.Diagram != nullptr) undo.ForgetStepsHolding(holder.Diagram);
}

}  // namespace

int RunValueWrites(TVELUndoList* undo, const std::vector<TVELValueWrite>& writes, std::string_view description,
                   bool withUndo) {
  if (writes.empty()) return 0;
  int written = 0;
  // Without a list the writes still run below, and nothing is forgotten.
  if (withUndo && undo != nullptr) {
    TVELUndoTransaction action(undo, std::string(description));
    for (const TVELValueWrite& write : writes) {
      RecordHolder(*undo, write.Holder);
      write.Write();
      ++written;
    }
    // Keeps the step even if no holder was set; a write that raises skips this and leaves the
    // choice to the destructor.
    action.Keep();
    return written;
  }
  // Forgotten also when a write fails, its own holder included: it may have
  // changed part of what it holds before it raised.
  std::size_t attempted = 0;
  struct TForgetOnExit {
    TVELUndoList* Undo;
    const std::vector<TVELValueWrite>& Writes;
    const std::size_t& Attempted;
    ~TForgetOnExit() {
      if (Undo == nullptr) return;
      for (std::size_t i = 0; i < Attempted; ++i) ForgetHolder(*Undo, Writes[i].Holder);
    }
  } forget{undo, writes, attempted};
  for (const TVELValueWrite& write : writes) {
    // Counted before the write: if the second of three raises, attempted is 2, so two holders are
    // forgotten and the third keeps its steps.
    ++attempted;
    write.Write();
    ++written;
  }
  return written;
}
