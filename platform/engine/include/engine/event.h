#pragma once
// Multicast event with stable handles. Raising walks the handler list by index up to the count taken at the
// start of the raise: a handler added during a raise is not called by it, one removed is skipped, and removed
// slots are swept once the outermost raise ends. Re-entrant raises are allowed.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

/// Identifies one subscription of one event; 0 = none.
struct EventHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(EventHandle a, EventHandle b) { return a.id == b.id; }
};

namespace detail {
/// Type-erased removal used by Connection (lets a connection outlive its event safely).
struct EventCoreBase {
    virtual ~EventCoreBase() = default;
    virtual bool Remove(std::uint64_t id) = 0;
};
}  // namespace detail

/// A subscription that can disconnect itself; safe after the event is gone. Copyable (copies refer to the
/// same subscription).
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCoreBase> core, EventHandle handle)
        : core_(std::move(core)), handle_(handle) {}
    /// Removes the handler if the event still exists; harmless twice. May be called inside a raise.
    void Disconnect() {
        if (auto c = core_.lock()) c->Remove(handle_.id);
        core_.reset();
        handle_ = {};
    }
    /// True while the event exists and this handle has not been disconnected through it.
    bool connected() const { return !core_.expired() && handle_.id != 0; }
    EventHandle handle() const { return handle_; }

private:
    std::weak_ptr<detail::EventCoreBase> core_;
    EventHandle handle_;
};

/// Disconnects on destruction. Move-only.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}  // NOLINT: implicit on purpose
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, Connection())) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.Disconnect();
            c_ = std::exchange(o.c_, Connection());
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { c_.Disconnect(); }
    void Disconnect() { c_.Disconnect(); }
    /// Gives up ownership without disconnecting.
    Connection Release() { return std::exchange(c_, Connection()); }
    bool connected() const { return c_.connected(); }

private:
    Connection c_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    /// Adds a handler; returns its handle. May be called inside a raise (not called by that raise).
    EventHandle Subscribe(Handler fn) {
        if (!fn) return {};
        Core& c = core();
        const EventHandle h{++c.nextId};
        c.slots.push_back(std::make_unique<Slot>(Slot{h.id, std::move(fn), true}));
        ++c.live;
        return h;
    }
    /// Subscribe and get a Connection (disconnects safely even after this event is destroyed).
    Connection Connect(Handler fn) {
        const EventHandle h = Subscribe(std::move(fn));
        if (!h) return {};
        return Connection(std::weak_ptr<detail::EventCoreBase>(core_), h);
    }
    /// Removes a handler; false when unknown. May be called inside a raise (the handler is skipped).
    bool Unsubscribe(EventHandle h) { return core_ && core_->Remove(h.id); }
    /// Removes every handler. May be called inside a raise.
    void Clear() {
        if (!core_) return;
        for (auto& s : core_->slots) s->alive = false;
        core_->live = 0;
        core_->dirty = true;
        core_->SweepIfIdle();
    }
    /// Calls the handlers subscribed before this call, in subscription order. Exceptions from handlers
    /// propagate to the caller (the remaining handlers of that raise are not called).
    void Raise(Args... args) {
        if (!core_ || core_->live == 0) return;
        std::shared_ptr<Core> keep = core_;  // survives the event being destroyed by a handler
        Core& c = *keep;
        RaiseGuard guard{c};
        const std::size_t n = c.slots.size();
        for (std::size_t i = 0; i < n && i < c.slots.size(); ++i) {
            Slot* s = c.slots[i].get();
            if (s->alive) s->fn(args...);
        }
    }
    void operator()(Args... args) { Raise(std::forward<Args>(args)...); }
    /// Number of live handlers.
    std::size_t subscriberCount() const { return core_ ? core_->live : 0; }
    bool empty() const { return subscriberCount() == 0; }

private:
    struct Slot {
        std::uint64_t id;
        Handler fn;
        bool alive;
    };
    struct Core : detail::EventCoreBase {
        std::vector<std::unique_ptr<Slot>> slots;
        std::uint64_t nextId = 0;
        std::size_t live = 0;
        int depth = 0;
        bool dirty = false;
        bool Remove(std::uint64_t id) override {
            if (id == 0) return false;
            for (auto& s : slots) {
                if (s->id == id && s->alive) {
                    s->alive = false;
                    --live;
                    dirty = true;
                    SweepIfIdle();
                    return true;
                }
            }
            return false;
        }
        void SweepIfIdle() {
            if (depth != 0 || !dirty) return;
            std::erase_if(slots, [](const std::unique_ptr<Slot>& s) { return !s->alive; });
            dirty = false;
        }
    };
    struct RaiseGuard {
        Core& c;
        explicit RaiseGuard(Core& core) : c(core) { ++c.depth; }
        ~RaiseGuard() {
            --c.depth;
            c.SweepIfIdle();
        }
    };
    Core& core() {
        if (!core_) core_ = std::make_shared<Core>();
        return *core_;
    }
    std::shared_ptr<Core> core_;
};

}  // namespace Engine
