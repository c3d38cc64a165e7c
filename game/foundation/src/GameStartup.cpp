#include "foundation/GameStartup.h"

// Including the scene components' headers registers them for content in every program that runs the start-up.
#include "foundation/ApplicationComponents.h"
#include "foundation/ApplicationService.h"
#include "foundation/ApplicationTracker.h"
#include "foundation/DataService.h"
#include "foundation/Halvix.h"
#include "foundation/SaveService.h"

namespace HalvixGames::GameStartup {

void BeforeSplash() { SaveService::Initialize(); }

void BeforeFirstScene() {
    RegisterContentTypes();
    ApplicationService::RunTimeInitialize();
    ApplicationTracker::Initialize();
}

void Run() {
    BeforeSplash();
    BeforeFirstScene();
}

void ResetForNewRun() {
    SaveService::ResetForNewRun();
    ApplicationTracker::ResetForNewRun();
    Halvix::Clear();
}

}  // namespace HalvixGames::GameStartup
