/*
 * Creates popups from templates, keeps a list of the open ones and closes them by type or all
 * together. Show adds a popup to the list and starts a task that waits out the delay and then
 * plays the opening animation. A closing popup reports through the signal bus, and that signal
 * takes it off the list. The handler is subscribed only while the list has entries. The installers
 * at the end bind the bus, the signal, the factory and the settings that the handler needs.
 */
#include "framework/HalvixPopupHandler.h"

#include <algorithm>
#include <memory>

#include "tasks/combinators.h"
#include "tasks/owner.h"
#include "tasks/waits.h"

namespace HalvixGames::Framework {

void HalvixPopupHandler::Settings::Describe(Engine::TypeBuilder<Settings>& t) {
    t.Name(std::string(kTypeName)).Field("transform", &Settings::transform).Field("popupTemplates", &Settings::popupTemplates);
}

HalvixPopupHandler::HalvixPopupHandler(Inject::SignalBus& signalBus, const Settings& settings,
                                       HalvixPopup::Factory& factory)
    : signalBus_(&signalBus), settings_(settings), factory_(&factory) {}

HalvixPopupHandler::~HalvixPopupHandler() {
    // The subscribed lambda captures this, so the subscription must not outlast the handler.
    if (closeToken_) signalBus_->Unsubscribe(closeToken_);
}

// Compares the exact dynamic type: a template whose popup derives from the requested class does
// not match. Empty references and templates without a popup are skipped, and null means nothing
// matched.
Engine::Template* HalvixPopupHandler::FindTemplate(const std::type_info& type) const {
    for (const Engine::Ref<Engine::Template>& ref : settings_.popupTemplates) {
        Engine::Template* t = ref.get();
        if (t == nullptr) continue;
        const HalvixPopup* popup = t->GetComponent<HalvixPopup>();
        if (popup != nullptr && typeid(*popup) == type) return t;
    }
    return nullptr;
}

void HalvixPopupHandler::Show(Engine::Template* popupTemplate, float delay) {
    HalvixPopup* popup = factory_->Create(popupTemplate);
    if (popup == nullptr) {
        Engine::Debug::LogError("HalvixPopupHandler: the popup template could not be instantiated; nothing is shown.");
        return;
    }
    Engine::Transform* parent = settings_.transform.get();
    if (parent != nullptr)
        popup->transform()->SetParent(parent, false);
    else
        Engine::Debug::LogError("HalvixPopupHandler: the popup parent transform is missing; \"" + popup->name() +
                                "\" stays at the scene root.");
    // Templates are stored inactive; a copy of one that is not still waits out its delay unseen.
    if (delay > 0.0f && popup->gameObject()->activeSelf()) popup->gameObject()->SetActive(false);
    // Listed before the animation starts, so a popup still waiting out its delay can already be
    // closed.
    activePopups_.emplace_back(popup);
    UpdateSubscription();
    // The task belongs to the popup and receives everything it needs as arguments; StartAnimation
    // uses no handler members.
    Tasks::Run(Tasks::Owner(popup), &HalvixPopupHandler::StartAnimation, Engine::Ref<HalvixPopup>(popup),
               settings_.transform, delay);
}

Tasks::Task<> HalvixPopupHandler::StartAnimation(Engine::Ref<HalvixPopup> popup, Engine::Ref<Engine::Transform> parent,
                                                 float delay) {
    // A delay of zero or less skips the wait altogether.
    if (delay > 0.0f) {
        auto wait = Tasks::Delay(delay, Tasks::DelayType::Scaled);
        co_await wait;
    }
    // The popup may have been closed during the wait, so the reference is looked up only now.
    HalvixPopup* p = popup.get();
    if (p == nullptr) co_return;
    p->gameObject()->SetActive(true);
    if (!popup) co_return;  // its own wake closed it
    if (Engine::Transform* t = parent.get()) p->transform()->SetParent(t, false);
    p->transform()->SetLocalPosition(Engine::Vector3::zero);
    p->Show(0.25f);
}

// The list is in the order of Show calls, so of several open popups of one type the oldest is
// closed. False means none was open.
bool HalvixPopupHandler::CloseFirst(const std::type_info& type) {
    for (const Engine::Ref<HalvixPopup>& ref : activePopups_) {
        HalvixPopup* p = ref.get();
        if (p != nullptr && typeid(*p) == type) {
            // Close can erase entries through the signal, which invalidates the loop's iterator
            // and ref. The loop must therefore not go on after this call.
            p->Close();
            Prune();
            return true;
        }
    }
    return false;
}

void HalvixPopupHandler::CloseAllPopups() {
    // Newest first; each close takes its popup off the list through the signal.
    for (std::size_t i = activePopups_.size(); i-- > 0;) {
        // A close handler may close further popups, so the list can shrink by more than one. With
        // three entries, if closing index 2 also removes another, the size is 1: index 1 is
        // skipped and index 0 is still closed.
        if (i >= activePopups_.size()) continue;
        if (HalvixPopup* p = activePopups_[i].get()) p->Close();
    }
    Prune();
}

void HalvixPopupHandler::OnHalvixPopupOnCloseSignal(const HalvixPopupOnCloseSignal& args) {
    const HalvixPopup* closed = args.PopupIdentity();
    const auto it = std::find_if(activePopups_.begin(), activePopups_.end(),
                                 [closed](const Engine::Ref<HalvixPopup>& r) { return r.raw() == closed; });
    if (it != activePopups_.end()) activePopups_.erase(it);
    // Runs even when the popup was not listed, which also drops entries whose popup is gone.
    Prune();
}

// Updating the subscription belongs to every removal: when the last entry goes, the handler stops
// listening.
void HalvixPopupHandler::Prune() {
    std::erase_if(activePopups_, [](const Engine::Ref<HalvixPopup>& r) { return !r; });
    UpdateSubscription();
}

void HalvixPopupHandler::UpdateSubscription() {
    const bool wanted = !activePopups_.empty();
    // The token doubles as the subscribed flag, so repeated calls change nothing. If the signal is
    // undeclared no token is stored, and the next call tries again.
    if (wanted && !closeToken_) {
        if (!signalBus_->IsDeclared<HalvixPopupOnCloseSignal>()) {
            Engine::Debug::LogError("HalvixPopupHandler: HalvixPopupOnCloseSignal is not declared on the signal bus; "
                                    "closed popups are only noticed once they are gone.");
            return;
        }
        closeToken_ = signalBus_->Subscribe<HalvixPopupOnCloseSignal>(
            [this](const HalvixPopupOnCloseSignal& args) { OnHalvixPopupOnCloseSignal(args); });
    } else if (!wanted && closeToken_) {
        signalBus_->Unsubscribe(closeToken_);
        // Without the reset, a later popup would find a token and never subscribe again.
        closeToken_ = {};
    }
}

void HalvixPopupInstaller::InstallBindings() {
    Inject::Container& c = container();
    // A bus that is already bound is reused, and one has to be bound before the Resolve below.
    if (!c.HasBinding<Inject::SignalBus>()) Inject::SignalBusInstaller::Install(c);
    Inject::SignalBus* bus = c.Resolve<Inject::SignalBus>();
    if (!bus->IsDeclared<HalvixPopupOnCloseSignal>()) bus->DeclareSignal<HalvixPopupOnCloseSignal>();
    // Running the installer twice on one container must not leave two factories to choose from.
    if (!c.HasLocalBinding<HalvixPopup::Factory>()) c.BindFactory<HalvixPopup::Factory>().FromFactory<HalvixPopupFactory>();
}

void HalvixPopupHandlerInstaller::Describe(Engine::TypeBuilder<HalvixPopupHandlerInstaller>& t) {
    t.Name(std::string(kTypeName)).Field("popupHandlerSettings", &HalvixPopupHandlerInstaller::popupHandlerSettings_);
}

void HalvixPopupHandlerInstaller::InstallBindings() {
    Inject::Container& c = container();
    // A copy kept by the container: the handler may outlive the scene holding this installer.
    c.Bind<HalvixPopupHandler::Settings>().FromInstance(std::make_shared<HalvixPopupHandler::Settings>(popupHandlerSettings_));
    // Supplies the signal bus and popup factory that the handler's constructor takes.
    HalvixPopupInstaller::Install(c);
    c.Bind<HalvixPopupHandler>().AsCached();
}

}  // namespace HalvixGames::Framework
