#pragma once
// Installers: code that only adds bindings to a container.
//  - Plain installers derive from Installer<Self> and get `static void Install(Container&)`; the container
//    makes them with injection (ConstructorArgs / Construct), attaches itself and calls InstallBindings.
//    Any other class offering `static void Install(Container&)` works with Container::Install<T>() too.
//  - Component installers (ComponentInstaller) sit on scene objects and are listed by a SceneContext.

#include "engine/component.h"
#include "inject/container.h"

namespace Inject {

/// Base of plain installers.
class InstallerBase {
public:
    virtual ~InstallerBase() = default;
    /// Adds bindings to container(). Called once by Container::Install.
    virtual void InstallBindings() = 0;
    /// The container being installed into. Throws InjectError before the installer is attached (inside its
    /// constructor or Construct).
    Container& container() const;

private:
    friend class Container;
    Container* container_ = nullptr;
};

/// Plain installer with the static Install convention: `FooInstaller::Install(container)`.
template <class TDerived>
class Installer : public InstallerBase {
public:
    /// Makes a TDerived with injection and runs it on c.
    static void Install(Container& c) { c.Install<TDerived>(); }
};

/// Installer component: authored on a scene object and run by a SceneContext (or Container::Install).
class ComponentInstaller : public Engine::Component {
public:
    /// Adds bindings to container(). Called once per Install.
    virtual void InstallBindings() = 0;
    /// The container being installed into. Throws InjectError when not attached.
    Container& container() const;

private:
    friend class Container;
    Container* container_ = nullptr;
};

}  // namespace Inject
