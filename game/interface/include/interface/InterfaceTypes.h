#pragma once
// The interface types content authors (scenes and templates name them), registered in one call so a
// program that loads such content knows them whatever it links. Idempotent; main thread.

namespace HalvixGames {

void RegisterInterfaceTypes();

}  // namespace HalvixGames
