#pragma once
// The one way a command holds an undo action open: opened on construction,
// closed on every way out of the scope.
//
// How an action closes:
// - Keep(): kept, also when it recorded nothing (a command the user sees as a
//   step, "add entity" with its editor accepted).
// - Cancel(): dropped at once, whatever it recorded (an editor cancelled after
//   the command took back what it made).
// - KeepIf(bool) leaves the choice for a normal end to the command; without
//   it a normal end keeps the action when it recorded anything.
// - A command that fails half-way (an exception leaves the scope while the
//   action is open) keeps the action when it recorded anything, whatever the
//   command had chosen, and drops it otherwise. What the command changed before
//   it failed is then one step Undo takes back; nothing is rolled back on the
//   spot, because a restore that failed as well would leave the model in
//   neither state and the older steps describing a model no longer there.
//
// Without a list (undo off) nothing is opened, recorded or closed.
#include <string>

class TVELUndoAction;
class TVELUndoList;

class TVELUndoTransaction {
public:
  TVELUndoTransaction(TVELUndoList* list, std::string description);
  TVELUndoTransaction(TVELUndoList& list, std::string description) : TVELUndoTransaction(&list, std::move(description)) {}
  ~TVELUndoTransaction();
  TVELUndoTransaction(const TVELUndoTransaction&) = delete;
  TVELUndoTransaction& operator=(const TVELUndoTransaction&) = delete;
  TVELUndoTransaction(TVELUndoTransaction&&) = delete;
  TVELUndoTransaction& operator=(TVELUndoTransaction&&) = delete;

  void Describe(std::string description) { description_ = std::move(description); }
  const std::string& Description() const { return description_; }
  // Still open (not yet kept, cancelled or closed; never with undo off).
  bool IsOpen() const;
  // The action holds at least one record.
  bool Recorded() const;

  void KeepIf(bool keep) { decision_ = keep ? Decision::Keep : Decision::Drop; }
  // Closes now, kept.
  void Keep();
  // Closes now, dropped.
  void Cancel();
  // Closes now as a normal end of the scope would.
  void Close();

private:
  enum class Decision { Recorded, Keep, Drop };
  void End(bool keep);

  TVELUndoList* list_;
  TVELUndoAction* action_ = nullptr;
  std::string description_;
  Decision decision_ = Decision::Recorded;
  int uncaught_;
};
