// Weak handles. Every GameObject and Component carries a shared liveness flag; a Ref reads as
// empty the moment its target is destroyed, even though the memory is only freed at the end of the
// frame. Stored cross-object references are Refs; raw pointers only live inside one call.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace mirabelto {

struct Liveness {
    bool alive = true;
};

// Base of everything a Ref can point at.
class Object {
  public:
    Object() { s_liveCount.fetch_add(1, std::memory_order_relaxed); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        m_live->alive = false;
        s_liveCount.fetch_sub(1, std::memory_order_relaxed);
    }

    // Objects and components whose memory is still held, for leak checks over long runs.
    static std::size_t LiveCount() { return s_liveCount.load(std::memory_order_relaxed); }

    bool Alive() const { return m_live->alive; }
    const std::shared_ptr<Liveness>& liveness() const { return m_live; }

  protected:
    void markDead() { m_live->alive = false; }

  private:
    static inline std::atomic<std::size_t> s_liveCount{0};
    std::shared_ptr<Liveness> m_live = std::make_shared<Liveness>();
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target_) : m_ptr(target_), m_live(target_ ? target_->liveness() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other_) : Ref(other_.Get()) {}

    T* Get() const { return (m_live && m_live->alive) ? m_ptr : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferencing an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& other_) const { return Get() == other_.Get(); }
    bool operator==(const T* other_) const { return Get() == other_; }
    void Reset() {
        m_ptr = nullptr;
        m_live.reset();
    }

  private:
    T* m_ptr = nullptr;
    std::shared_ptr<Liveness> m_live;
};

}  // namespace mirabelto
