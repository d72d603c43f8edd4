#pragma once
// The command behind the one-line edits of the windows (a flag of a shape, the
// labels or to-do text of an object, a folder of the diagrams): one old value,
// one new value and what holds it.
//
// With undo the writes are one action of the description, each holder
// recorded just before its write. Without undo (edits the user is given no
// undo step for) no action is opened, and afterwards the undo list forgets
// the steps that hold a state of each holder (TVELUndoList::ForgetStepsHolding):
// a later undo of an older step would otherwise silently put the old value
// back.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

class TDGObject;
class TVELDiagram;
class TVELObject;
class TVELUndoList;

// What holds a value: the one set is recorded or forgotten. None of them for
// project-wide values no undo record describes.
struct TVELValueHolder {
  TVELObject* Object = nullptr;
  TDGObject* Shape = nullptr;
  TVELDiagram* Diagram = nullptr;
};

// A write ready to run and what it changes.
struct TVELValueWrite {
  TVELValueHolder Holder;
  std::function<void()> Write;
};

// The writes in order as one command (see above); the number run. A write
// that raises ends the command: the action keeps what was written before it.
int RunValueWrites(TVELUndoList* undo, const std::vector<TVELValueWrite>& writes, std::string_view description,
                   bool withUndo);

template <class T>
struct TVELValueChange {
  TVELValueHolder Holder;
  T Old;
  T New;
  std::function<void(const T&)> Set;
};

// The changes whose new value differs from the old; the number written.
template <class T>
int ChangeValuesCommand(TVELUndoList* undo, const std::vector<TVELValueChange<T>>& changes,
                        std::string_view description, bool withUndo) {
  std::vector<TVELValueWrite> writes;
  for (const TVELValueChange<T>& change : changes)
    if (!(change.Old == change.New))
      writes.push_back({change.Holder, [set = change.Set, value = change.New] { set(value); }});
  return RunValueWrites(undo, writes, description, withUndo);
}

template <class T>
bool ChangeValueCommand(TVELUndoList* undo, TVELValueChange<T> change, std::string_view description,
                        bool withUndo) {
  return ChangeValuesCommand<T>(undo, {std::move(change)}, description, withUndo) > 0;
}
