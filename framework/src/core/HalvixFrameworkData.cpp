/*
 * Keeps a new-user mark and a session count in the engine's player prefs; an absent mark or 0
 * reads as a new user until Save stores 1.
 */
#include "framework/HalvixFrameworkData.h"

#include "engine/prefs.h"

namespace HalvixGames::Framework {

Engine::Event<std::string_view> HalvixFrameworkData::OnTrackEvent;

bool HalvixFrameworkData::IsNewUser() { return Engine::PlayerPrefs::GetInt(IsNewUserKey, 0) == 0; }

void HalvixFrameworkData::Save() { Engine::PlayerPrefs::SetInt(IsNewUserKey, 1); }

int HalvixFrameworkData::SessionCount() { return Engine::PlayerPrefs::GetInt(SessionCountKey, 0); }

void HalvixFrameworkData::SetSessionCount(int count) { Engine::PlayerPrefs::SetInt(SessionCountKey, count); }

}  // namespace HalvixGames::Framework
