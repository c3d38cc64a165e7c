// The keys sheet: any text. The matrix has no more rows than the text has lines and every row has the
// header's width; the import never crashes and an empty result leaves the asset as it was.

#include <algorithm>
#include <cstdint>

#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/HalvixCsvParser.h"
#include "framework/HalvixFrameworkSettings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using HalvixGames::Framework::Common::TextResourceExtension;
    Fuzz::QuietEngine();
    Engine::Runtime runtime;
    Fuzz::QuietEngine();  // each runtime has a console of its own
    const std::string_view text = Fuzz::Text(data, size);
    const auto matrix = TextResourceExtension::CreateCsvMatrix(text);
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    Fuzz::Check(matrix.size() <= lines, "more rows than lines");
    for (const auto& row : matrix) Fuzz::Check(row.size() == matrix.front().size(), "a row of another width");

    auto* settings = Engine::ScriptableObject::CreateInstance<HalvixFrameworkSettings>();
    const Engine::TypeInfo* type = Engine::Registry::TypeOf<HalvixFrameworkSettings>();
    Engine::FieldWriter writer;
    const nlohmann::json before = type->WriteFields(settings, writer);
    const bool hasRows = !HalvixGames::Framework::Settings::Utilities::Parser::HalvixCsvParser().Parse(text).empty();
    settings->ParseFromCsv(text);
    if (!hasRows) Fuzz::Check(type->WriteFields(settings, writer) == before, "an empty sheet changed the asset");
    return 0;
}
