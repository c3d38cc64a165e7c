/*
 * Applies the process-wide settings the game starts with and answers a few questions about the
 * device. Initialize runs the base service's own set-up first, then sets the frame rate, tween
 * capacity and sleep policy. Game load is reported last, so whatever reacts to it finds those
 * settings in place.
 */
#include "foundation/ApplicationService.h"

#include "engine/application.h"
#include "engine/log.h"
#include "engine/memory.h"
#include "framework/HalvixFramework.h"
#include "tween/tween.h"

namespace HalvixGames {

void ApplicationService::RunTimeInitialize() { Engine::Debug::SetFilterLogType(Engine::LogType::Warning); }

void ApplicationService::Initialize() {
    BaseService<ApplicationService>::Initialize();
    SetFrameRate();
    Tweening::SetCapacity(kTweenCapacity, kSequenceCapacity);
    Engine::Screen::SetSleepTimeout(Engine::SleepTimeout::NeverSleep);
    Framework::HalvixFramework::GameLoadCompleted();
}

void ApplicationService::SetFrameRate() {
    Engine::Application::SetTargetFrameRate(
        ChooseFrameRate(Engine::SystemInfo::processorCount(), Engine::Screen::width()));
}

int ApplicationService::ChooseFrameRate(int processorCount, int screenWidth) {
    // Both conditions must hold for 30: one processor at width 600 gives 30, one processor at 601
    // or two at 320 give 60.
    return processorCount == 1 && screenWidth <= 600 ? 30 : 60;
}

bool ApplicationService::Android() { return Engine::Application::platform() == Engine::RuntimePlatform::Android; }

bool ApplicationService::iOS() { return Engine::Application::platform() == Engine::RuntimePlatform::IPhonePlayer; }

void ApplicationService::CollectGarbage() {
    Engine::AssetMemory::UnloadUnusedAssets();
    Engine::GC::Collect();
}

bool ApplicationService::HasInternetReachability() {
    return Engine::Application::internetReachability() != Engine::NetworkReachability::NotReachable;
}

}  // namespace HalvixGames
