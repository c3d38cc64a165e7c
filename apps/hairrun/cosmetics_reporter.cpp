#include "cosmetics_reporter.h"

#include "economy/CharacterUpgradeService.h"
#include "foundation/Halvix.h"
#include "run_driver.h"

namespace HairRun {

CosmeticsReporter::~CosmeticsReporter() { connection_.Disconnect(); }

void CosmeticsReporter::AfterFrame() {
    using HalvixGames::CharacterUpgradeService;
    if (!verbose_ || service_.get() != nullptr || !HalvixGames::Halvix::HasService<CharacterUpgradeService>()) return;
    CharacterUpgradeService* service = HalvixGames::Halvix::GetService<CharacterUpgradeService>();
    if (service == nullptr || service->UpgradeableObjectControllers().empty()) return;  // no runner dressed yet
    service_ = service;
    last_.clear();
    connection_.Disconnect();
    connection_ = service->WornChanged().Connect([this] {
        if (const CharacterUpgradeService* s = service_.get()) Report(*s);
    });
    Report(*service);
}

void CosmeticsReporter::Report(const HalvixGames::CharacterUpgradeService& service) {
    const std::string text = "runner wears " + service.WornSummary();
    if (text == last_) return;
    last_ = text;
    AccountLine(out_, text);
}

}  // namespace HairRun
