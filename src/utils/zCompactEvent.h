#pragma once
// A hook that calls back with arguments and returns nothing, in half the room
// of a std::function: every object of a large model carries several, and
// nearly all of them hold a lambda that captures one pointer (the holder that
// listens). Such a callable is kept in place; larger ones on the heap. It is
// set, cleared, tested and called as a std::function is; an empty
// std::function assigned to it leaves it empty.
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

template <class Signature>
class TCompactEvent;

template <class... Args>
class TCompactEvent<void(Args...)> {
public:
  TCompactEvent() = default;
  TCompactEvent(std::nullptr_t) {}
  template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, TCompactEvent> &&
                                          !std::is_same_v<std::decay_t<F>, std::nullptr_t>,
                                      int> = 0>
  TCompactEvent(F&& f) {
    Set(std::forward<F>(f));
  }
  TCompactEvent(const TCompactEvent& other) { CopyFrom(other); }
  TCompactEvent(TCompactEvent&& other) noexcept { TakeFrom(other); }
  ~TCompactEvent() { Reset(); }

  TCompactEvent& operator=(const TCompactEvent& other) {
    if (this != &other) {
      Reset();
      CopyFrom(other);
    }
    return *this;
  }
  TCompactEvent& operator=(TCompactEvent&& other) noexcept {
    if (this != &other) {
      Reset();
      TakeFrom(other);
    }
    return *this;
  }
  TCompactEvent& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, TCompactEvent> &&
                                          !std::is_same_v<std::decay_t<F>, std::nullptr_t>,
                                      int> = 0>
  TCompactEvent& operator=(F&& f) {
    // Built first: the callable may be this hook's own copy.
    TCompactEvent made(std::forward<F>(f));
    return *this = std::move(made);
  }

  explicit operator bool() const { return ops_ != nullptr; }
  void operator()(Args... args) const {
    if (ops_ == nullptr) throw std::bad_function_call();
    ops_->invoke(const_cast<void*>(Target()), std::forward<Args>(args)...);
  }

private:
  struct TOps {
    void (*invoke)(void* target, Args&&... args);
    // Null for a callable kept in place: it is copied as bytes and needs no end.
    void* (*clone)(const void* target);
    void (*destroy)(void* target);
  };

  template <class F>
  static constexpr bool kInPlace = sizeof(F) <= sizeof(void*) && alignof(F) <= alignof(void*) &&
                                   std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>;

  template <class F>
  static const TOps* OpsFor() {
    if constexpr (kInPlace<F>) {
      static constexpr TOps ops{[](void* target, Args&&... args) { (*static_cast<F*>(target))(std::forward<Args>(args)...); },
                                nullptr, nullptr};
      return &ops;
    } else {
      static constexpr TOps ops{[](void* target, Args&&... args) { (*static_cast<F*>(target))(std::forward<Args>(args)...); },
                                [](const void* target) -> void* { return new F(*static_cast<const F*>(target)); },
                                [](void* target) { delete static_cast<F*>(target); }};
      return &ops;
    }
  }

  template <class F>
  void Set(F&& f) {
    using T = std::decay_t<F>;
    // A null function pointer, an empty std::function or hook: left empty.
    if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T>) {
      if (f == nullptr) return;
    } else if constexpr (std::is_class_v<T> && std::is_constructible_v<bool, const T&>) {
      if (!static_cast<bool>(f)) return;
    }
    if constexpr (kInPlace<T>) {
      ::new (static_cast<void*>(storage_)) T(std::forward<F>(f));
    } else {
      heap_ = new T(std::forward<F>(f));
    }
    ops_ = OpsFor<T>();
  }

  const void* Target() const { return ops_->clone == nullptr ? static_cast<const void*>(storage_) : heap_; }

  void CopyFrom(const TCompactEvent& other) {
    if (other.ops_ == nullptr) return;
    if (other.ops_->clone == nullptr) std::memcpy(storage_, other.storage_, sizeof(storage_));
    else heap_ = other.ops_->clone(other.heap_);
    ops_ = other.ops_;
  }
  void TakeFrom(TCompactEvent& other) {
    std::memcpy(storage_, other.storage_, sizeof(storage_));
    ops_ = other.ops_;
    other.ops_ = nullptr;
  }
  void Reset() {
    if (ops_ != nullptr && ops_->destroy != nullptr) ops_->destroy(heap_);
    ops_ = nullptr;
  }

  union {
    void* heap_ = nullptr;
    alignas(void*) unsigned char storage_[sizeof(void*)];
  };
  const TOps* ops_ = nullptr;
};
