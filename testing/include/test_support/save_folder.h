#pragma once
// A test's own save folder: for its lifetime the application's persistent data path (where the save file and
// preferences live) is a fresh temporary folder and the save store starts empty; the previous path comes back
// when it goes. Include it in a test that links the game.

#include <string>
#include <string_view>

#include "engine/application.h"
#include "foundation/SaveService.h"
#include "test_support/temp_folder.h"

namespace HalvixGames::TestSupport {

class SaveFolder {
public:
    explicit SaveFolder(std::string_view prefix) : folder_(prefix), previous_(Engine::Application::persistentDataPath()) {
        Engine::Application::SetPersistentDataPath(folder_.string());
        SaveService::DeleteSave(false);
    }
    ~SaveFolder() { Engine::Application::SetPersistentDataPath(previous_); }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;

    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
    std::string previous_;
};

}  // namespace HalvixGames::TestSupport
