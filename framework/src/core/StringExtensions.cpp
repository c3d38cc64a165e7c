/*
 * Replaces the system clipboard's content with the given text through the engine.
 */
#include "framework/StringExtensions.h"

#include <utility>

#include "engine/application.h"

namespace HalvixGames::Framework {

void StringExtensions::CopyToClipboard(std::string text) { Engine::Application::SetSystemCopyBuffer(std::move(text)); }

}  // namespace HalvixGames::Framework
