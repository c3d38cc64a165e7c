// Currencies, their counter and the flow of pieces towards it.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "economy/Currency.h"
#include "economy/CurrencyFlow.h"
#include "economy/CurrencyPanelHandler.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "foundation/Halvix.h"
#include "foundation/SaveService.h"
#include "test_support/fields.h"
#include "test_support/game_state.h"
#include "test_support/temp_folder.h"

using namespace HalvixGames;

namespace {

using TestSupport::SetRef;

// Fixture with its own data folder and resource root, an emptied save, and a currency service
// holding Money and Gems. Tests act on the amounts through the service, build a counter with
// Counter when they need one, and move time forward with Step, so frames pass just where a test
// asks for them.
class HalvixCurrencyTest : public ::testing::Test {
protected:
    // The order matters: the old paths are read before they are replaced, the settings file is
    // written before the resource root points at it, and the settings hold the currency list
    // before the service component is added.
    HalvixCurrencyTest() {
        TestSupport::ResetProcessState();
        previousPath_ = Engine::Application::persistentDataPath();
        previousRoot_ = Engine::Resources::root();
        Engine::Application::SetPersistentDataPath(data_.string());
        std::filesystem::create_directories(resources_ / "resources");
        std::ofstream(resources_ / "resources" / "HalvixSettings.json") << R"({"type": "HalvixGames.HalvixSettings", "fields": {}})";
        Engine::Resources::SetRoot(resources_.string());
        SaveService::DeleteSave(false);
        money_ = Engine::ScriptableObject::CreateInstance<CurrencyScriptable>();
        money_->key = "Money";
        gems_ = Engine::ScriptableObject::CreateInstance<CurrencyScriptable>();
        gems_->key = "Gems";
        // The null entry sits between two valid ones, so skipping it shifts Gems from position 2
        // to index 1.
        Halvix::Settings()->SetCurrencyScriptables({money_, nullptr, gems_});
        service_ = Engine::GameObject::Create("CurrencyService")->AddComponent<CurrencyService>();
    }
    // The body runs before the members are destroyed, so the state is reset and the old paths are
    // back while the temporary folders still exist.
    ~HalvixCurrencyTest() override {
        TestSupport::ResetProcessState();
        Engine::Application::SetPersistentDataPath(previousPath_);
        Engine::Resources::SetRoot(previousRoot_);
    }

    HalvixCurrency* Money() const { return service_->GetCurrency("Money"); }

    /// A counter of Money under a root canvas, with its icon at (0, 500) and a flow handler whose pieces
    /// come from a template (none when withPiece is false).
    CurrencyPanelHandler* Counter(bool withPiece = true) {
        Engine::GameObject* canvas = Engine::GameObject::Create("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::RectTransform>();
        Engine::GameObject* go = Engine::GameObject::Create("MoneyCounter", canvas->transform());
        // Kept inactive until the references are set, so that nothing run on activation can find
        // them missing.
        go->SetActive(false);
        go->AddComponent<Engine::RectTransform>();
        auto* flow = go->AddComponent<HalvixFlowHandler>();
        auto* counter = go->AddComponent<CurrencyPanelHandler>();
        Engine::GameObject* text = Engine::GameObject::Create("Text", go->transform());
        auto* label = text->AddComponent<Engine::TextLabel>();
        Engine::GameObject* icon = Engine::GameObject::Create("Icon", go->transform());
        icon->transform()->SetLocalPosition(Engine::Vector3(0, 500, 0));
        auto* image = icon->AddComponent<Engine::Image>();
        // The references are set by field name, so renaming one of these fields in the handler
        // means changing the string here too.
        SetRef(*counter, "currencyScriptable", money_.get());
        SetRef(*counter, "currencyText", label);
        SetRef(*counter, "currencyIcon", image);
        SetRef(*counter, "flowHandler", flow);
        if (withPiece) {
            Engine::Template* piece = Engine::Template::Create("Piece");
            piece->root()->AddComponent<Engine::RectTransform>();
            piece->root()->AddComponent<HalvixFlowPiece>();
            // The template hangs on the currency definition, not on the counter, and is set before
            // the counter becomes active.
            money_->halvixPiece = piece;
        }
        go->SetActive(true);
        counter->Appear();
        // A few frames pass here, so tests get a counter that has already appeared.
        Step(3);
        text_ = label;
        return counter;
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) runtime_.Step();
    }

    // Declared first and so destroyed last: the currency references below are released while the
    // runtime still exists.
    Engine::Runtime runtime_;
    Engine::LogCapture log_;
    TestSupport::TempFolder data_{"hx-currency-data"};
    TestSupport::TempFolder resources_{"hx-currency-res"};
    std::string previousPath_;
    std::string previousRoot_;
    Engine::Ref<CurrencyScriptable> money_;
    Engine::Ref<CurrencyScriptable> gems_;
    CurrencyService* service_ = nullptr;
    // Null until Counter has run, so a test must call Counter before it reads the text.
    Engine::TextLabel* text_ = nullptr;
};

TEST_F(HalvixCurrencyTest, TheServiceFindsCurrenciesByIndexKeyAndDefinition) {
    ASSERT_EQ(service_->Currencies().size(), 2u);  // the missing entry was skipped with an error
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 1u);
    // Indices count the kept entries, so 0 and 1 are valid here, while 2 and -1 fall outside the
    // list and give null instead of failing.
    EXPECT_EQ(service_->GetCurrency(0), Money());
    EXPECT_EQ(service_->GetCurrency(1)->Key(), "Gems");
    EXPECT_EQ(service_->GetCurrency(2), nullptr);
    EXPECT_EQ(service_->GetCurrency(-1), nullptr);
    EXPECT_EQ(service_->GetCurrency(gems_.get()), service_->GetCurrency(1));
    EXPECT_EQ(service_->GetCurrency("money"), nullptr);  // keys compare exactly
}

// Runs each case from a known start amount and checks four things: the returned value, the amount
// in memory, the saved amount and the event. A refused amount must leave the first three at the
// start value and raise no event.
TEST_F(HalvixCurrencyTest, SetAddClampAndRefuseNonFiniteAmounts) {
    struct Case {
        const char* name;
        double start, amount;
        bool add;
        // The delta is the change really stored, not the one asked for: spending 50 from 30 stops
        // at 0 and reports -30.
        double stored, delta;
        bool raised;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"set", 100, 250, false, 250, 150, true},
        {"add", 100, 50, true, 150, 50, true},
        {"negative set clamps and reports the stored change", 100, -5, false, 0, -100, true},
        {"spending more than there is", 30, -50, true, 0, -30, true},
        {"NaN is refused", 100, std::nan(""), false, 100, 0, false},
        {"infinity is refused", 100, inf, true, 100, 0, false},
    };
    HalvixCurrency* money = Money();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the listener connects, so the change to the start amount is not recorded as
        // an event of the case.
        money->SetCurrency(c.start, false);
        std::vector<double> deltas;
        Engine::Connection watch = money->OnVisibleCurrencyUpdate().Connect([&](double d, bool) { deltas.push_back(d); });
        const double result = c.add ? money->AddCurrency(c.amount, false) : money->SetCurrency(c.amount, false);
        // The listener holds a reference to this turn's list, so it must be gone before the next
        // turn.
        watch.Disconnect();
        EXPECT_EQ(result, c.stored);
        EXPECT_EQ(money->Currency(), c.stored);
        // The fallback of -1 tells a missing entry from a saved 0, which two of the cases expect.
        EXPECT_EQ(SaveService::Get<double>("Halvix.CurrencyService.Currencies.Money", -1.0), c.stored);
        // An assertion that stops the test, because the next line reads the first element.
        ASSERT_EQ(deltas.size(), c.raised ? 1u : 0u);
        if (c.raised) EXPECT_EQ(deltas[0], c.delta);
    }
    EXPECT_EQ(service_->GetCurrency(1)->Currency(), 0.0);  // other currencies keep their own amount
}

// No frame is stepped in this test: completion has to happen inside AddCurrency itself, first with
// no counter at all and then with a counter that has no pieces to send.
TEST_F(HalvixCurrencyTest, AFlowWithNobodyToReceiveItStoresAndCompletesAtOnce) {
    HalvixCurrency* money = Money();
    int completions = 0;
    std::vector<double> shown;
    Engine::Connection watch = money->OnVisibleCurrencyUpdate().Connect([&](double d, bool) { shown.push_back(d); });
    money->AddCurrency(250, Engine::Vector2(0, -640), [&] { ++completions; }, 0);
    EXPECT_EQ(money->Currency(), 250.0);
    EXPECT_EQ(completions, 1);
    // One event carries the whole 250; without a receiver the amount is not split into shares.
    EXPECT_EQ(shown, std::vector<double>{250});

    // A counter without a piece template: the share of every piece lands at once, so the payment completes.
    CurrencyPanelHandler* counter = Counter(false);
    // The counter was built after the payment, so its text comes from the stored amount.
    EXPECT_EQ(text_->text(), "250");
    money->AddCurrency(100, Engine::Vector2(0, 0), [&] { ++completions; }, 0);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(counter->ShownCurrency(), 350.0);
    EXPECT_EQ(text_->text(), "350");
}

TEST_F(HalvixCurrencyTest, FlowPiecesFlyToTheCounterAndCompleteBeforeTheLastShareShows) {
    CurrencyPanelHandler* counter = Counter();
    HalvixCurrency* money = Money();
    EXPECT_EQ(text_->text(), "0");
    std::vector<std::string> order;
    // Shares and the completion are written to one list, which makes their relative order
    // testable.
    counter->FlowHandler()->OnHalvixReach().Connect([&](double) { order.push_back("share"); });
    int completions = 0;
    money->AddCurrency(250, Engine::Vector2(0, -640), [&] {
        ++completions;
        order.push_back("complete");
    }, 0);
    EXPECT_EQ(money->Currency(), 250.0);  // stored at once
    EXPECT_EQ(counter->FlowHandler()->ActivePieces(), 25);
    Step(2);
    EXPECT_EQ(text_->text(), "0");  // nothing shown until the pieces land
    // The limit of 600 frames turns a flow that never completes into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 600 && completions == 0; ++i) Step(1);
    ASSERT_EQ(completions, 1);
    // 25 shares and one completion. Indices 0 to 23 are the first 24 shares, so the completion
    // stands at 24, just ahead of the last share.
    ASSERT_EQ(order.size(), 26u);
    EXPECT_EQ(order[24], "complete");  // the last piece completes before its share is shown
    EXPECT_EQ(order[25], "share");
    EXPECT_EQ(counter->ShownCurrency(), 250.0);
    EXPECT_EQ(text_->text(), "250");
    Step(30);
    EXPECT_EQ(counter->FlowHandler()->ActivePieces(), 0);  // faded out and back in the pool

    // A second payment reuses the pieces; a disappeared counter gives the flow back to nobody.
    counter->Disappear();
    Step(3);
    // With the counter gone the callback runs inside the call again, as it does when no counter
    // exists.
    money->AddCurrency(10, Engine::Vector2(0, 0), [&] { ++completions; }, 0);
    EXPECT_EQ(completions, 2);
}

TEST_F(HalvixCurrencyTest, PieceCountsAndSharesFollowTheTotal) {
    struct Case {
        double total, perPoint;
        std::uint32_t max;
        std::uint32_t pieces;
    };
    // 250 / 10 gives 25 pieces and 1000 / 10 gives 100, cut to the maximum of 50. A total below
    // one step still gets a piece, a maximum of 0 gives none, and a step of zero or less falls
    // back to a single piece.
    for (const Case c : {Case{5, 10, 50, 1}, Case{250, 10, 50, 25}, Case{1000, 10, 50, 50}, Case{1000, 10, 0, 0},
                         Case{10, 0, 50, 1}, Case{10, -3, 50, 1}}) {
        SCOPED_TRACE(testing::Message() << c.total << " / " << c.perPoint << " max " << c.max);
        EXPECT_EQ(HalvixFlowHandler::PieceCount(c.total, c.perPoint, c.max), c.pieces);
    }

    CurrencyPanelHandler* counter = Counter();
    std::vector<double> shares;
    counter->FlowHandler()->OnHalvixReach().Connect([&](double v) { shares.push_back(v); });
    bool done = false;
    // The last argument asks for 3 pieces here, where the other tests pass 0 and leave the count
    // to the total. 7 over 3 pieces gives 2 each with 1 left over, which one piece carries.
    Money()->AddCurrency(7, Engine::Vector2(0, 0), [&] { done = true; }, 3);
    for (int i = 0; i < 600 && !done; ++i) Step(1);
    ASSERT_TRUE(done);
    // Sorted because the test fixes the sizes of the shares, not which piece lands first or takes
    // the remainder.
    std::sort(shares.begin(), shares.end());
    EXPECT_EQ(shares, (std::vector<double>{2, 2, 3}));
    EXPECT_EQ(counter->ShownCurrency(), 7.0);
}

TEST_F(HalvixCurrencyTest, APieceStartingAtItsTargetArrivesInItsFirstFrame) {
    CurrencyPanelHandler* counter = Counter();
    counter->FlowHandler()->time = 0;  // no start delays
    bool done = false;
    // The start (1, 501) is about 1.4 units from the icon at (0, 500), near enough to count as
    // arrived, so the callback has run before AddCurrency returns and no Step is needed.
    Money()->AddCurrency(10, Engine::Vector2(1, 501), [&] { done = true; }, 1);
    EXPECT_TRUE(done);
}

TEST_F(HalvixCurrencyTest, CounterTextFollowsTheDefinitionsFormat) {
    struct Case {
        bool abbreviate, format;
        const char* special;
        double value;
        const char* text;
    };
    // 1234.6 is rounded to 1235 with or without grouping, abbreviation keeps two decimals, and a
    // special format replaces its {0} with the amount. A special format of blanks counts as none.
    const Case cases[] = {
        {false, false, "", 0, "0"},
        {false, true, "", 1234.6, "1,235"},
        {false, false, "", 1234.6, "1235"},
        {true, false, "", 1500, "1.50k"},
        {false, false, "x{0}!", 12, "x12!"},
        {false, false, "  ", 12, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // All three settings are written for each case, since the cases share one definition and
        // would otherwise inherit the previous one's format.
        money_->willAbbrivate = c.abbreviate;
        money_->willFormat = c.format;
        money_->specialFormat = c.special;
        EXPECT_EQ(CurrencyPanelHandler::FormatAmount(money_.get(), c.value), c.text);
    }
}

TEST_F(HalvixCurrencyTest, CountUpsJumpToTheirEndWhenInterruptedAndCounterReadsTheStoreAtEachAppearance) {
    CurrencyPanelHandler* counter = Counter();
    HalvixCurrency* money = Money();
    money->AddCurrency(100, false);
    EXPECT_TRUE(counter->IsCounting());
    Step(10);
    money->AddCurrency(50, false);
    // The shown value is exactly 100 after only 10 frames, so the new payment ended the running
    // count rather than letting it go on from a partial value.
    EXPECT_EQ(counter->ShownCurrency(), 100.0);  // the first count jumped to its end
    Step(30);
    const int midway = std::stoi(text_->text());
    // Strict bounds on both sides prove that the second count is still moving from 100 to 150 at
    // this point.
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 150);
    Step(40);
    EXPECT_FALSE(counter->IsCounting());
    EXPECT_EQ(text_->text(), "150");

    money->AddCurrency(1000, false);
    counter->Disappear();
    Step(5);
    counter->Appear();
    Step(1);
    // The counter left while the step from 150 to 1150 was still being counted. One frame after
    // its return it shows the stored 1150 without counting up again.
    EXPECT_EQ(text_->text(), "1150");
    money->SetCurrency(5, true);  // instant: shown at once
    EXPECT_EQ(text_->text(), "5");
}

}  // namespace
