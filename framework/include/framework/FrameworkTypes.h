#pragma once
// Registers every type the boot scene and its templates author (the injector and its installers, the
// handler, the loading screen, the framework popups, the scene context), so a program that loads the boot
// scene knows them even when nothing else in it names them. Idempotent; main thread only.

namespace HalvixGames::Framework {

void RegisterFrameworkTypes();

}  // namespace HalvixGames::Framework
