#pragma once
// Base of every engine object (game objects, components, designer data assets) and the weak handle Ref<T>.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine {

class Object;
class GameObject;
class Component;

/// Liveness token: every live Object owns one; weak handles watch it. Reset when a destroy takes effect.
struct LifeToken {};

namespace detail {
// The engine's block pool (engine/memory.h): objects and their small parts come from it.
void* AllocateBlock(std::size_t size);
void FreeBlock(void* block, std::size_t size) noexcept;

/// Standard allocator over the engine's block pool.
template <class T>
struct BlockAllocator {
    using value_type = T;
    static_assert(alignof(T) <= 16, "the block pool aligns to 16");
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}  // NOLINT: rebinding is implicit
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BlockAllocator<U>&) const noexcept {
        return true;
    }
};
}  // namespace detail

class Object {
public:
    /// Takes the next instance id of the current runtime (negative ids when no runtime exists).
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Every object comes from the engine's block pool (a destroy frees without touching other objects).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    /// Unique per runtime (per run); stays readable after destroy while the memory exists.
    int GetInstanceID() const { return instanceId_; }
    /// The object's name (a component answers its game object's name).
    virtual const std::string& name() const { return name_; }
    /// Renames (a component renames its game object).
    virtual void SetName(std::string name) { name_ = std::move(name); }
    /// False once a destroy took effect. Weak handles read null from that moment.
    bool alive() const { return token_ != nullptr; }
    /// The liveness token (null once dead); used by Ref.
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }
    /// Moves (process-wide) each time an object's liveness ends: a destroy taking effect, or an object freed
    /// while alive. A Ref that read an object at revision R reads it still while the revision reads R, so a
    /// watcher holding several Refs need test them only once it moved.
    static std::uint64_t livenessRevision() { return s_livenessRevision.load(std::memory_order_relaxed); }

protected:
    /// Destroy request for objects that are neither game objects nor components (designer data assets).
    /// Default: marks the object dead. Called at the time the destroy takes effect.
    virtual void OnDestroyRequested() { MarkDead(); }
    /// Ends liveness: every Ref to this object reads null afterwards. Idempotent.
    void MarkDead() {
        if (!token_) return;
        token_.reset();
        s_livenessRevision.fetch_add(1, std::memory_order_relaxed);
    }

private:
    friend void DestroyImmediate(Object* obj);
    friend struct EngineAccess;
    int instanceId_;
    std::string name_;
    std::shared_ptr<LifeToken> token_;
    static inline std::atomic<std::uint64_t> s_livenessRevision{0};
};

namespace detail {
template <class T>
const Object* AsObject(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return p;
    } else if constexpr (std::is_polymorphic_v<T>) {
        return dynamic_cast<const Object*>(p);
    } else {
        return nullptr;
    }
}
}  // namespace detail

/// Weak handle to an Object (or to an interface implemented by one). Reads null once the object is
/// destroyed; holding, copying and testing a Ref after destroy is always safe.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit on purpose
    /// From a raw pointer of a live object (a dead or non-Object pointer gives an empty Ref).
    Ref(T* p) {  // NOLINT: implicit on purpose
        if (const Object* o = p ? detail::AsObject(p) : nullptr; o && o->alive()) {
            token_ = o->lifeToken();
            ptr_ = p;
        }
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& o) : token_(o.token_), ptr_(o.ptr_) {}  // NOLINT: implicit on purpose

    /// The object, or nullptr once destroyed (or never set).
    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// The pointer that was stored, even when dead: for identity only, never dereference it.
    T* raw() const { return ptr_; }
    /// Forgets the object.
    void reset() {
        token_.reset();
        ptr_ = nullptr;
    }
    /// Dynamic cast to another type sharing the same liveness; empty when the cast fails or dead.
    template <class U>
    Ref<U> As() const {
        T* p = get();
        if (!p) return {};
        Ref<U> r;
        if (U* u = dynamic_cast<U*>(p)) {
            r.token_ = token_;
            r.ptr_ = u;
        }
        return r;
    }

    /// Equal when both read the same live object, or both read null (a dead Ref equals nullptr).
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(detail::AsObject(get())) == static_cast<const void*>(detail::AsObject(o.get()));
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U>
    friend class Ref;
    std::weak_ptr<LifeToken> token_;
    T* ptr_ = nullptr;
};

/// Makes a Ref with the type deduced.
template <class T>
Ref<T> MakeRef(T* p) {
    return Ref<T>(p);
}

/// True for a non-null object whose destroy has not taken effect. The pointer must still point at valid
/// memory (destroyed objects are freed at the end of the frame); hold a Ref to be safe across frames.
inline bool IsAlive(const Object* obj) { return obj != nullptr && obj->alive(); }
template <class T>
bool IsAlive(const Ref<T>& r) {
    return static_cast<bool>(r);
}

/// Schedules a destroy: at the end of the current frame (delay 0) or once delaySeconds of scaled time have
/// passed. A GameObject takes its children along; a component alone can be destroyed (not the Transform).
/// Null, dead or already-scheduled objects are harmless. May be called from inside any callback.
void Destroy(Object* obj, float delaySeconds = 0.0f);
template <class T>
void Destroy(const Ref<T>& r, float delaySeconds = 0.0f) {
    if (T* p = r.get()) Destroy(const_cast<Object*>(detail::AsObject(p)), delaySeconds);
}
/// Destroys now: OnDisable / OnDestroy run inside this call, Refs read null on return. Memory is kept until
/// the end of the frame, so a component may destroy itself from its own hook. Harmless when null or dead.
void DestroyImmediate(Object* obj);
/// Moves a root game object (or the object of a component on a root) to the scene "DontDestroyOnLoad",
/// which survives scene changes. A non-root object is left where it is (warning).
void DontDestroyOnLoad(Object* obj);

}  // namespace Engine
