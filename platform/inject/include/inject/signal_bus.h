#pragma once
// Signal bus: typed fire-and-forget messages between services.
//
// A signal type must be declared on a bus before it is subscribed to or fired (InjectError otherwise). A
// bus made by SignalBusInstaller in a child container forwards signals it does not declare itself to the
// parent container's bus.
//
// Firing calls the handlers subscribed before the fire began, in subscription order. Handlers may subscribe,
// unsubscribe and fire (also the same signal) while a fire runs: a handler added during a fire is not called
// by it, a handler removed during a fire is not called afterwards. Removed entries are swept once the
// outermost fire of that signal ends. Nested fires of one signal deeper than kMaxFireDepth are refused
// (error logged). Exceptions thrown by handlers propagate to the caller of Fire.
//
// Member subscriptions (Subscribe(owner, &Owner::Method)) on an engine object are skipped and dropped once
// that object is destroyed. Subscribing the same handler twice makes two subscriptions.
// Main thread only.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "inject/types.h"

namespace Inject {

class Container;

/// Identifies one subscription; 0 = none.
struct SignalToken {
    TypeId signal = nullptr;
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const SignalToken& a, const SignalToken& b) { return a.signal == b.signal && a.id == b.id; }
};

namespace detail {

/// Identity of a bound-member handler: owner address, member pointer type and bytes.
struct MemberKey {
    const void* owner = nullptr;
    TypeId methodType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};
    bool empty() const { return owner == nullptr; }
    friend bool operator==(const MemberKey& a, const MemberKey& b) {
        return a.owner == b.owner && a.methodType == b.methodType && a.bytes == b.bytes;
    }
};

template <class C, class M>
MemberKey MakeMemberKey(const C* owner, M method) {
    static_assert(sizeof(M) <= sizeof(MemberKey::bytes), "Inject: member pointer too large");
    MemberKey k;
    k.owner = owner;
    k.methodType = TypeIdOf<M>();
    std::memcpy(k.bytes.data(), &method, sizeof(M));
    return k;
}

struct SignalHandler {
    std::uint64_t id = 0;
    std::function<void(const void*)> fn;
    MemberKey member;
    std::weak_ptr<Engine::LifeToken> life;
    bool watched = false;
    bool alive = true;
};

struct SignalChannel {
    NameFn name = nullptr;
    std::vector<std::unique_ptr<SignalHandler>> handlers;
    std::size_t live = 0;
    int depth = 0;
    bool dirty = false;
    void Sweep();
};

}  // namespace detail

class SignalBus {
public:
    /// Nested fires of one signal deeper than this are refused.
    static constexpr int kMaxFireDepth = 32;

    /// A bus; signals it does not declare are looked up in parent (which must outlive it).
    explicit SignalBus(SignalBus* parent = nullptr) : parent_(parent) {}
    SignalBus(const SignalBus&) = delete;
    SignalBus& operator=(const SignalBus&) = delete;

    /// The parent bus or nullptr.
    SignalBus* parent() const { return parent_; }

    /// Declares T on this bus. Throws InjectError when T is already declared here. Callback-safe.
    template <class T>
    void DeclareSignal() {
        DeclareRaw(TypeIdOf<T>(), &TypeName<T>);
    }
    /// True when T is declared here or on a parent bus.
    template <class T>
    bool IsDeclared() const {
        return FindChannel(TypeIdOf<T>()) != nullptr;
    }

    /// Subscribes handler(const T&) or handler(); returns its token. Throws InjectError when T is not
    /// declared. Callback-safe (not called by a fire already running).
    template <class T, class F>
    SignalToken Subscribe(F&& handler) {
        auto h = std::make_unique<detail::SignalHandler>();
        h->fn = Wrap<T>(std::forward<F>(handler));
        return Add(TypeIdOf<T>(), &TypeName<T>, std::move(h));
    }
    /// Subscribes a member of owner: void (C::*)(const T&) or void (C::*)(). An engine-object owner is held
    /// weakly. Throws InjectError when T is not declared. Callback-safe.
    template <class T, class C, class M>
        requires std::is_member_function_pointer_v<M>
    SignalToken Subscribe(C* owner, M method) {
        auto h = std::make_unique<detail::SignalHandler>();
        h->member = detail::MakeMemberKey(owner, method);
        if (const Engine::Object* o = Engine::detail::AsObject(owner)) {
            h->watched = true;
            h->life = o->lifeToken();
        }
        if constexpr (std::is_invocable_v<M, C*, const T&>) {
            h->fn = [owner, method](const void* s) { (owner->*method)(*static_cast<const T*>(s)); };
        } else {
            static_assert(std::is_invocable_v<M, C*>, "Inject: a signal member takes (const T&) or nothing");
            h->fn = [owner, method](const void*) { (owner->*method)(); };
        }
        return Add(TypeIdOf<T>(), &TypeName<T>, std::move(h));
    }

    /// Removes the subscription; false when unknown or already removed. Callback-safe.
    template <class T>
    bool Unsubscribe(SignalToken token) {
        return token.signal == TypeIdOf<T>() && Unsubscribe(token);
    }
    bool Unsubscribe(SignalToken token);
    /// Removes the oldest live subscription of owner's method; false when there is none. Callback-safe.
    template <class T, class C, class M>
        requires std::is_member_function_pointer_v<M>
    bool Unsubscribe(C* owner, M method) {
        return RemoveMember(TypeIdOf<T>(), detail::MakeMemberKey(owner, method));
    }

    /// Calls T's handlers (see the header comment). Throws InjectError naming T when T is not declared.
    template <class T>
    void Fire(const T& signal) {
        const std::shared_ptr<detail::SignalChannel>* ch = FindChannel(TypeIdOf<T>());
        if (!ch) ThrowUndeclared(TypeName<T>(), "fired");
        FireRaw(*ch, &signal);
    }
    /// Like Fire, but does nothing when T is not declared.
    template <class T>
    void TryFire(const T& signal) {
        if (const std::shared_ptr<detail::SignalChannel>* ch = FindChannel(TypeIdOf<T>())) FireRaw(*ch, &signal);
    }
    /// Live subscriptions of T (on the bus that declares it); 0 when undeclared.
    template <class T>
    std::size_t SubscriberCount() const {
        const std::shared_ptr<detail::SignalChannel>* ch = FindChannel(TypeIdOf<T>());
        return ch ? (*ch)->live : 0;
    }

private:
    template <class T, class F>
    static std::function<void(const void*)> Wrap(F&& f) {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_invocable_v<Fn&, const T&>) {
            return [g = Fn(std::forward<F>(f))](const void* s) mutable { g(*static_cast<const T*>(s)); };
        } else {
            static_assert(std::is_invocable_v<Fn&>, "Inject: a signal handler takes (const T&) or nothing");
            return [g = Fn(std::forward<F>(f))](const void*) mutable { g(); };
        }
    }

    void DeclareRaw(TypeId id, NameFn name);
    /// The channel declaring id here or in a parent, or nullptr.
    const std::shared_ptr<detail::SignalChannel>* FindChannel(TypeId id) const;
    SignalToken Add(TypeId id, NameFn name, std::unique_ptr<detail::SignalHandler> h);
    bool RemoveMember(TypeId id, const detail::MemberKey& key);
    static void FireRaw(std::shared_ptr<detail::SignalChannel> ch, const void* signal);
    [[noreturn]] static void ThrowUndeclared(const std::string& name, const char* what);

    SignalBus* parent_ = nullptr;
    std::unordered_map<TypeId, std::shared_ptr<detail::SignalChannel>> channels_;
    std::uint64_t nextId_ = 0;
};

/// Binds a SignalBus (one per container) into a container; its parent is the parent container's bus, if
/// that container has one. Does nothing when the container already binds one itself.
class SignalBusInstaller {
public:
    static void Install(Container& container);
};

}  // namespace Inject
