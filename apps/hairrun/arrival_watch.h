#pragma once
// The watchers' look-up for a kind of object that may turn up at any time (the brush, the booster button):
// Engine::FindAnyObjectOfType<T>, asked only while some live T could be found by it. The watch knows every T
// that was in the scenes when it was made and every one that woke since (the runtime's before-awake notice):
// an object is active only once it woke, so with none of those alive no T can be found and the look-up, which
// costs the most for a type that is absent, is skipped.

#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/gameobject.h"
#include "engine/object.h"
#include "engine/runtime.h"

namespace HairRun {

template <class T>
class ArrivalWatch {
public:
    ArrivalWatch() {
        Engine::Runtime* runtime = Engine::Runtime::Current();
        if (runtime == nullptr) return;  // no notice to follow: every look-up is made
        watching_ = true;
        woke_ = runtime->beforeAwake().Connect([this](Engine::Component& c) {
            if (T* t = Engine::ComponentCast<T>(&c)) known_.emplace_back(t);
        });
        for (T* t : Engine::FindObjectsOfType<T>(true)) known_.emplace_back(t);
    }
    ArrivalWatch(const ArrivalWatch&) = delete;
    ArrivalWatch& operator=(const ArrivalWatch&) = delete;

    /// False when Find would surely find nothing (a check that touches only the watch).
    bool MayFind() const { return !watching_ || !known_.empty(); }
    /// What Engine::FindAnyObjectOfType<T>() finds now.
    T* Find() {
        if (watching_) {
            std::erase_if(known_, [](const Engine::Ref<T>& t) { return !t; });
            if (known_.empty()) return nullptr;
        }
        return Engine::FindAnyObjectOfType<T>();
    }

private:
    bool watching_ = false;
    Engine::ScopedConnection woke_;
    std::vector<Engine::Ref<T>> known_;
};

}  // namespace HairRun
