#pragma once
// The memos of an editor page bound to the texts of the object the page
// shows: showing an object fills them, and each memo's text goes back into
// its field when the memo loses the focus or the page writes back (before
// another object is shown, on OK). A text is written only where it differs,
// so an object whose memos were merely looked at is left untouched.
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/editors/zMemoText.h"

template <class T>
class TMemoBinder : public QObject {
public:
  using TRead = std::function<std::string(const T&)>;
  using TWrite = std::function<void(T&, const std::string&)>;

  TMemoBinder() = default;
  // The memos stop reporting here before they go.
  ~TMemoBinder() override {
    for (const TBinding& binding : bindings_)
      if (binding.Memo != nullptr) binding.Memo->removeEventFilter(this);
  }
  TMemoBinder(const TMemoBinder&) = delete;
  TMemoBinder& operator=(const TMemoBinder&) = delete;

  // A memo on a plain text field of the object (a string or a rarely set
  // one).
  template <class TField, class TOwner>
    requires std::is_base_of_v<TOwner, T>
  void Bind(QPlainTextEdit* memo, TField TOwner::*field) {
    Bind(memo, [field](const T& object) { return std::string(static_cast<const std::string&>(object.*field)); },
         [field](T& object, const std::string& text) { object.*field = text; });
  }
  // A memo on a text the object reads and writes through its own routines.
  void Bind(QPlainTextEdit* memo, TRead read, TWrite write) {
    memo->installEventFilter(this);
    bindings_.push_back({memo, std::move(read), std::move(write)});
  }

  T* Object() const { return object_; }
  // Fills the memos from the object (empties them for none) without writing
  // anything back first.
  void Show(T* object) {
    object_ = object;
    for (const TBinding& binding : bindings_)
      if (binding.Memo != nullptr) SetMemoText(*binding.Memo, object != nullptr ? binding.Read(*object) : std::string());
  }
  // Every memo's text into the object shown, where it differs.
  void WriteBack() {
    for (const TBinding& binding : bindings_) Write(binding);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut)
      for (const TBinding& binding : bindings_)
        if (binding.Memo == watched) Write(binding);
    return QObject::eventFilter(watched, event);
  }

private:
  struct TBinding {
    QPointer<QPlainTextEdit> Memo;
    TRead Read;
    TWrite Write;
  };

  void Write(const TBinding& binding) {
    if (object_ == nullptr || binding.Memo == nullptr) return;
    const std::string text = MemoText(*binding.Memo);
    if (binding.Read(*object_) != text) binding.Write(*object_, text);
  }

  std::vector<TBinding> bindings_;
  T* object_ = nullptr;
};
