// The shop on the built command line: with money in the save, a finger script opens the shop, buys an
// accessory with money and closes it, then starts the level, which the runner plays wearing it; the save
// holds the item as unlocked and active, and the next run starts with the runner wearing it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e_run.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class ShopEndToEnd : public ::testing::Test {
protected:
    ShopEndToEnd() { fs::create_directories(data_); }

    e2e::RunResult Play(std::vector<std::string> extra, const std::string& tag) {
        std::vector<std::string> args = {"play", "--data-dir", data_.string(), "--verbose"};
        args.insert(args.end(), extra.begin(), extra.end());
        e2e::RunResult r = e2e::RunHairrun(args, dir_ / ("out" + tag + ".txt"));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r;
    }
    Json Save() const { return Json::parse(e2e::ReadText(data_ / "Save.dat"), nullptr, false); }

    HalvixGames::TestSupport::TempFolder folder_{"hx-e2e-shop"};
    const fs::path dir_ = folder_.path();
    const fs::path data_ = dir_ / "data";
};

TEST_F(ShopEndToEnd, AnAccessoryBoughtInTheShopIsWornInTheLevelAndKeptForTheNextRun) {
    // A first run makes the save file; then the player has money in it.
    Play({"--seconds", "1"}, "0");
    Json save = Save();
    ASSERT_TRUE(save.is_object());
    save["values"]["Halvix.CurrencyService.Currencies.Money"] = {{"kind", "double"}, {"value", 5000.0}};
    std::ofstream(data_ / "Save.dat", std::ios::trunc) << save.dump();

    const fs::path script = dir_ / "shop.jsonl";
    std::ofstream(script) << R"({"frame":30,"tap":"ShopButton"})" "\n"
                          << R"({"frame":40,"tap":"AccessoriesPageButton"})" "\n"
                          << R"({"frame":50,"tap":"RandomBuyButton"})" "\n"
                          << R"({"frame":60,"tap":"ShopBackButton"})" "\n"
                          << R"({"frame":70,"tap":"PlayButton"})" "\n";
    const e2e::RunResult first = Play({"--input", script.string(), "--seconds", "6"}, "1");
    std::smatch bought;
    const std::regex boughtLine(R"(shop: (\S+) bought with money for (\d+), money now (\d+))");
    ASSERT_TRUE(std::regex_search(first.output, bought, boughtLine)) << first.output;
    const std::string item = bought[1];
    EXPECT_EQ(std::stod(bought[3]), 5000.0 - std::stod(bought[2]));
    const std::size_t wears = first.output.find("runner wears hairaccessoriesfront " + item);
    EXPECT_NE(wears, std::string::npos) << first.output;
    const std::size_t closes = first.output.find("shop closes");
    ASSERT_NE(closes, std::string::npos) << first.output;
    EXPECT_LT(wears, closes);
    const std::size_t playing = first.output.find("game state Playing", closes);
    EXPECT_NE(playing, std::string::npos) << "the level starts after the shop closed\n" << first.output;
    // Nothing took the accessory off during the level.
    EXPECT_EQ(first.output.find("runner wears nothing", closes), std::string::npos) << first.output;

    // Stored as unlocked and worn, under the item's key.
    std::string key = item;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    save = Save();
    bool unlocked = false;
    bool active = false;
    for (const auto& [name, value] : save["values"].items()) {
        if (name.find(".upgradeableobjects." + key + ".IsUnlocked") != std::string::npos) unlocked = value.value("value", false);
        if (name.find(".upgradeableobjects." + key + ".IsActive") != std::string::npos) active = value.value("value", false);
    }
    EXPECT_TRUE(unlocked) << save.dump();
    EXPECT_TRUE(active) << save.dump();

    // The next run: the runner wears it from the start.
    const e2e::RunResult second = Play({"--autopilot", "--seconds", "3"}, "2");
    const std::regex wearsLine("runner wears [^\\n]*" + item);
    EXPECT_TRUE(std::regex_search(second.output, wearsLine)) << second.output;
}

}  // namespace
