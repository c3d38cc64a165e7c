#include "foundation/GameStartup.h"

// Including the scene components' headers registers them for content in every program that runs the start-up.
#include "foundation/ApplicationComponents.h"
#include "foundation/ApplicationService.h"
#include "foundation/ApplicationTracker.h"
#include "foundation/DataService.h"
#include "foundation/DemoScripts.h"
#include "foundation/FastlaneRepositioner.h"
#include "foundation/FPSCounter.h"
#include "foundation/Halvix.h"
#include "foundation/OptimizationService.h"
#include "foundation/ReturnReminder.h"
#include "foundation/SaveService.h"
#include "foundation/SceneService.h"
#include "foundation/StandardDebugOptions.h"
#include "interface/InterfaceTypes.h"

namespace HalvixGames::GameStartup {

void BeforeSplash() { SaveService::Initialize(); }

void BeforeFirstScene() {
    RegisterContentTypes();
    RegisterInterfaceTypes();
    RegisterDemoScriptTypes();
    ApplicationService::RunTimeInitialize();
    ApplicationTracker::Initialize();
    DebugConsoleInitializer::RunTimeInitialize();
    // The console lists the game's page from the first scene on.
    RegisterStandardDebugOptions();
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
