/*
 * Delivers signals to subscribers through one channel per declared signal type, looked up on this
 * bus and then on its parents. Handlers may subscribe, unsubscribe, fire again or destroy the bus
 * during a fire. To allow that, removal just marks a handler dead, and Sweep erases the dead ones
 * once the outermost fire on the channel has ended.
 */
#include "inject/signal_bus.h"

#include <algorithm>

#include "engine/log.h"
#include "inject/container.h"

namespace Inject {

namespace detail {
// Erasing during a fire would shift the indices FireRaw is walking and could delete the handler
// that is running, so nothing happens until depth is back at 0.
void SignalChannel::Sweep() {
    if (depth != 0 || !dirty) return;
    std::erase_if(handlers, [](const std::unique_ptr<SignalHandler>& h) { return !h->alive; });
    dirty = false;
}
}  // namespace detail

namespace {
void Kill(detail::SignalChannel& ch, detail::SignalHandler& h) {
    if (!h.alive) return;
    h.alive = false;
    --ch.live;
    ch.dirty = true;
}

// Restores the depth even when a handler throws, and its share keeps the channel alive until the
// sweep is done.
struct FireGuard {
    std::shared_ptr<detail::SignalChannel> ch;
    ~FireGuard() {
        --ch->depth;
        ch->Sweep();
    }
};
}  // namespace

void SignalBus::ThrowUndeclared(const std::string& name, const char* what) {
    throw InjectError("Inject: signal " + name + " was " + what + " but is not declared on the signal bus");
}

// Checks this bus alone, so a child may declare a signal its parent has; the child's channel then
// hides the parent's for look-ups from the child.
void SignalBus::DeclareRaw(TypeId id, NameFn name) {
    auto [it, added] = channels_.try_emplace(id);
    if (!added) throw InjectError("Inject: signal " + name() + " is already declared on this signal bus");
    it->second = std::make_shared<detail::SignalChannel>();
    it->second->name = name;
}

const std::shared_ptr<detail::SignalChannel>* SignalBus::FindChannel(TypeId id) const {
    for (const SignalBus* bus = this; bus != nullptr; bus = bus->parent_) {
        auto it = bus->channels_.find(id);
        if (it != bus->channels_.end()) return &it->second;
    }
    return nullptr;
}

SignalToken SignalBus::Add(TypeId id, NameFn name, std::unique_ptr<detail::SignalHandler> h) {
    const std::shared_ptr<detail::SignalChannel>* found = FindChannel(id);
    if (!found) ThrowUndeclared(name(), "subscribed to");
    detail::SignalChannel* ch = found->get();
    // Ids are unique per bus chain: a subscription on a parent's channel takes its id from this bus,
    // so tokens never collide within one channel when both buses use it.
    SignalBus* root = this;
    while (root->parent_) root = root->parent_;
    // If the topmost bus last gave out 4, a subscription through a child gets 5 and the next one
    // through the parent gets 6.
    h->id = ++root->nextId_;
    const SignalToken token{id, h->id};
    ch->handlers.push_back(std::move(h));
    ++ch->live;
    return token;
}

bool SignalBus::Unsubscribe(SignalToken token) {
    if (!token) return false;
    const std::shared_ptr<detail::SignalChannel>* found = FindChannel(token.signal);
    if (!found) return false;
    detail::SignalChannel* ch = found->get();
    for (auto& h : ch->handlers) {
        if (h->id == token.id && h->alive) {
            Kill(*ch, *h);
            // Sweep may erase the handler and invalidate the loop, hence the return right after
            // it.
            ch->Sweep();
            return true;
        }
    }
    return false;
}

// Removes the first live match only, so a member subscribed twice needs two calls.
bool SignalBus::RemoveMember(TypeId id, const detail::MemberKey& key) {
    const std::shared_ptr<detail::SignalChannel>* found = FindChannel(id);
    if (!found) return false;
    detail::SignalChannel* ch = found->get();
    for (auto& h : ch->handlers) {
        if (h->alive && h->member == key) {
            Kill(*ch, *h);
            ch->Sweep();
            return true;
        }
    }
    return false;
}

void SignalBus::FireRaw(std::shared_ptr<detail::SignalChannel> keep, const void* signal) {
    // keep: the channel survives a handler destroying the bus.
    detail::SignalChannel& ch = *keep;
    if (ch.live == 0) return;
    if (ch.depth >= kMaxFireDepth) {
        Engine::Debug::LogError("Inject: signal " + ch.name() + " fired recursively more than " +
                                std::to_string(kMaxFireDepth) + " levels deep; this fire is dropped");
        return;
    }
    ++ch.depth;
    FireGuard guard{std::move(keep)};
    // Handlers added during this fire lie beyond n and do not get this signal. The vector may
    // still reallocate, but h points at the handler itself, which does not move.
    const std::size_t n = ch.handlers.size();
    for (std::size_t i = 0; i < n && i < ch.handlers.size(); ++i) {
        detail::SignalHandler* h = ch.handlers[i].get();
        if (!h->alive) continue;
        if (h->watched && h->life.expired()) {
            Kill(ch, *h);
            continue;
        }
        h->fn(signal);
    }
}

void SignalBusInstaller::Install(Container& container) {
    if (container.HasLocalBinding<SignalBus>()) return;  // a second bus here would make look-ups ambiguous
    container.Bind<SignalBus>()
        .FromMethod([](Container& c) {
            // Looked up when the bus is first created, not at install time, so a parent bus bound
            // in between is still found. The parent's bus is kept as a plain pointer and must
            // outlive this one.
            SignalBus* parentBus = c.parent() ? c.parent()->TryResolve<SignalBus>() : nullptr;
            return std::make_unique<SignalBus>(parentBus);
        })
        .AsSingle();
}

}  // namespace Inject
