/*
 * Keeps the registry of live panels, answers whether one of them is visible, and makes new panels
 * by copying templates under a canvas. The registry holds weak references, so entries can outlive
 * their panel and readers have to skip the dead ones. Adding or removing a panel also empties the
 * _casts cache and notes a state change, and those steps must stay together. Creating a copy does
 * not register it here.
 */
#include "interface/PanelService.h"

#include <algorithm>
#include <string>

#include "engine/gameobject.h"
#include "engine/log.h"
#include "engine/template.h"
#include "interface/LoadingCover.h"

namespace HalvixGames {

void PanelService::Initialize() {
    BaseService<PanelService>::Initialize();
    // May be null at this point; Canvas() looks again when needed.
    _canvas = GetComponent<Engine::Canvas>();
    // The scene service covers its loads with this service's loading panel.
    SceneService::SetLoadingCoverSource(&PanelLoadingCover::Current);
}

void PanelService::Add(IPanel* panel) {
    if (panel == nullptr) return;
    // Both tests are needed: a new panel can be allocated at the address of a destroyed one, and
    // the dead entry left there must not pass for a registration.
    for (const auto& entry : _panels)
        if (entry.raw() == panel && entry.get() != nullptr) return;
    _panels.emplace_back(panel);
    // Cleared so that no cached result outlives the list it was made from.
    _casts.clear();
    BasePanel::NoteStateChanged();
}

// Compares stored pointers rather than resolved references, so a panel whose reference already
// reads as null can still be matched.
void PanelService::Remove(IPanel* panel) {
    if (panel == nullptr) return;
    // Entries whose panel is gone go too; identity is by the stored pointer.
    std::erase_if(_panels, [panel](const Engine::Ref<IPanel>& entry) { return entry.raw() == panel || !entry; });
    _casts.clear();
    BasePanel::NoteStateChanged();
}

bool PanelService::IsAnyVisible() const {
    return std::any_of(_panels.begin(), _panels.end(), [](const Engine::Ref<IPanel>& entry) {
        const IPanel* p = entry.get();
        return p != nullptr && p->IsVisible();
    });
}

// Looks the canvas up again whenever the stored reference is empty, and returns null if the object
// has none.
Engine::Canvas* PanelService::Canvas() {
    if (!_canvas) _canvas = GetComponent<Engine::Canvas>();
    return _canvas.get();
}

// Copies the template's component under the given canvas, else the service's own, else the
// service's object. Returns null when the template is null or not an engine component, or when the
// copy fails.
IPanel* PanelService::CreateCopy(Engine::Canvas* canvas, IPanel* panelTemplate) {
    auto* source = dynamic_cast<Engine::Component*>(panelTemplate);
    if (source == nullptr) return nullptr;
    if (canvas == nullptr) canvas = Canvas();
    Engine::Transform* parent = nullptr;
    if (canvas != nullptr) {
        parent = canvas->transform();
    } else {
        // Without any canvas the copy still belongs to the interface: it goes under the service's object.
        Engine::Debug::LogWarning(std::string(kTypeName) + ": no canvas for the new panel \"" + source->name() +
                                  "\"; placed under the panel service's object");
        parent = transform();
    }
    Engine::Component* copy = CopyOnTop(source, parent);
    if (copy == nullptr) return nullptr;
    // The copied component is normally the panel itself; if the cast fails, the panel is looked
    // for among the components of the copied object.
    IPanel* panel = dynamic_cast<IPanel*>(copy);
    if (panel == nullptr) panel = copy->GetComponent<IPanel>();
    return panel;
}

Engine::Component* PanelService::CopyOnTop(Engine::Component* source, Engine::Transform* parent) {
    if (source == nullptr) return nullptr;
    Engine::InstantiateParams params;
    params.parent = parent;
    // Keeps the template's local placement relative to the new parent instead of its old world
    // position.
    params.worldPositionStays = false;
    Engine::Component* copy = Engine::InstantiateComponent(source, params);
    if (copy == nullptr) return nullptr;
    // Later siblings are drawn over earlier ones, so the new panel covers those already there.
    copy->transform()->SetAsLastSibling();
    return copy;
}

// Registers only the templates and the canvas; the panel list is built at run time through Add.
void PanelService::Describe(Engine::TypeBuilder<PanelService>& t) {
    t.Name(std::string(kTypeName))
        .Field("panelTemplates", &PanelService::_panelTemplates)
        .Field("canvas", &PanelService::_canvas);
}

}  // namespace HalvixGames
