#pragma once
// The keys sheet: a comma-separated text with one row per SDK identifier, key or token, per platform
// (columns Type, Data, Platform, Value). It fills the settings asset's keys in the editor-side import
// (HalvixFrameworkSettings::ParseFromCsv); the game never reads it.
//
// Sheet format: lines end at line feeds; cells are separated by commas, with no quoting. The first line is
// a header: it is skipped, and its cell count fixes the number of columns (cells beyond it are ignored).
// Blank lines are skipped; a line with fewer cells than the header reads its missing cells as empty text;
// a header of fewer than four cells gives no rows. A row is Android when its Platform cell contains
// "Android" (case-sensitive), iPhone otherwise.
//
// Pure functions over text; safe anywhere.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HalvixGames::Framework::Settings::Utilities::Parser::Abstract {

/// Reads a text resource into a T.
template <class T>
class HalvixParser {
public:
    virtual ~HalvixParser() = default;
    /// A missing resource is none.
    virtual T Parse(std::optional<std::string_view> textResource) = 0;
};

}  // namespace HalvixGames::Framework::Settings::Utilities::Parser::Abstract

namespace HalvixGames::Framework::Settings::Utilities::Parser {

enum class KeysPlatform { iPhone, Android };

/// One sheet row.
struct GameKeysData {
    std::string Type;
    std::string Data;
    KeysPlatform Platform = KeysPlatform::iPhone;
    std::string Value;

    friend bool operator==(const GameKeysData&, const GameKeysData&) = default;
};

/// The sheet's rows in sheet order (the header skipped).
class HalvixCsvParser : public Abstract::HalvixParser<std::vector<GameKeysData>> {
public:
    std::vector<GameKeysData> Parse(std::optional<std::string_view> textResource) override;
};

}  // namespace HalvixGames::Framework::Settings::Utilities::Parser

namespace HalvixGames::Framework::Common {

struct TextResourceExtension {
    /// The cell matrix: one row per non-blank line, one column per header cell (missing cells empty).
    /// A missing resource writes "CSV File is null." as an error and gives an empty matrix.
    static std::vector<std::vector<std::string>> CreateCsvMatrix(std::optional<std::string_view> textResource);
};

}  // namespace HalvixGames::Framework::Common

namespace HalvixGames::Framework::Config::Attributes {

/// Marks a settings method that reads the keys sheet's rows; the import runs the marked methods in
/// declaration order.
struct HalvixParserMethodAttribute {
    std::string_view method;
};

}  // namespace HalvixGames::Framework::Config::Attributes
