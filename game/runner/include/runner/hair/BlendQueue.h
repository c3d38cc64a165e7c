#pragma once
// The blend queue that line hair and sphere hair share. Each queued operation moves one subject (a line
// part's length weight, the object a sphere step scales) toward its target a given amount per update and
// leaves the queue once there. Operations run together, in order of addition. Carrier growth pauses while
// the queue holds an operation and resumes once it empties.
//
// One subject, one operation: an operation queued for a subject that an older queued operation still moves
// replaces it. The older one is dropped without its leaving side effects (the new one brings its own). Two
// operations pulling one subject toward different targets would otherwise each undo the other's step every
// update, never arrive, and keep growth paused for good (the afro, whose steps all scale one object, does
// this as soon as three step changes come within a few frames).
//
// Update walks a snapshot, so operations may leave (or be replaced) during the walk; one that is no longer
// queued is skipped. Main thread only; every member may be called from inside callbacks.
//
// Operation needs: `const void* Subject() const` (null: never replaced), `void UpdateHairLength(float)`
// (which asks its queue to remove it once it has arrived) and `void SetHairOperationData(Derived*)`.

#include <algorithm>
#include <memory>
#include <vector>

#include "runner/hair/BaseHairController.h"

namespace HalvixGames {

template <class Derived, class Operation>
class BlendQueue {
public:
    explicit BlendQueue(BaseHairController* baseHairController) : _baseHairController(baseHairController) {}
    virtual ~BlendQueue() = default;
    BlendQueue(const BlendQueue&) = delete;
    BlendQueue& operator=(const BlendQueue&) = delete;

    /// Advances every queued operation by amount.
    void Update(float amount) {
        if (_operations.empty()) return;
        const std::vector<std::shared_ptr<Operation>> snapshot = _operations;
        for (const std::shared_ptr<Operation>& op : snapshot)
            if (IsQueued(op.get())) op->UpdateHairLength(amount);
    }

    BaseHairController* GetBaseHairController() const { return _baseHairController; }

protected:
    /// Null ignored. Stamps the queue on op, replaces an older operation on the same subject, appends op,
    /// pauses growth, then runs the kind's arrival effects.
    void Add(std::unique_ptr<Operation> op) {
        if (!op) return;
        op->SetHairOperationData(static_cast<Derived*>(this));
        if (const void* subject = op->Subject())
            std::erase_if(_operations, [subject](const std::shared_ptr<Operation>& e) { return e->Subject() == subject; });
        std::shared_ptr<Operation> shared(std::move(op));
        _operations.push_back(shared);
        _baseHairController->SetIsAutoGrowActive(false);
        OnAdded(*shared);
    }
    /// Null or unknown ignored. Unqueues op, runs the kind's leaving effects, resumes growth once empty.
    void Remove(Operation* op) {
        if (op == nullptr) return;
        auto it = std::find_if(_operations.begin(), _operations.end(),
                               [op](const std::shared_ptr<Operation>& e) { return e.get() == op; });
        if (it == _operations.end()) return;
        const std::shared_ptr<Operation> keep = *it;  // alive until the side effects are done
        _operations.erase(it);
        OnRemoved(*keep);
        if (_operations.empty()) _baseHairController->SetIsAutoGrowActive(true);
    }
    /// The dirt and mess check on arrival and on leaving, for part (or step) number n: a value of 100 (a
    /// part drawn in) takes dirt and mess off it, 0 (a part grown) puts them on when the hair is dirty or
    /// messy; any other value does nothing.
    void CheckDirtMess(int n, float value) {
        BaseHairController* c = _baseHairController;
        if (value == 100.0f) {
            c->DeactivateDirt(n);
            c->DeactivateMess(n);
        } else if (value == 0.0f) {
            if (c->GetHairData().IsDirty()) c->ActivateDirt(n);
            if (c->GetHairData().IsMessy()) c->ActivateMess(n);
        }
    }
    virtual void OnAdded(const Operation& op) = 0;
    virtual void OnRemoved(const Operation& op) = 0;

    const std::vector<std::shared_ptr<Operation>>& Operations() const { return _operations; }
    BaseHairController* _baseHairController;

private:
    bool IsQueued(const Operation* op) const {
        return std::any_of(_operations.begin(), _operations.end(),
                           [op](const std::shared_ptr<Operation>& e) { return e.get() == op; });
    }

    std::vector<std::shared_ptr<Operation>> _operations;
};

}  // namespace HalvixGames
