/*
 * Turns CSV text into a matrix of strings and then into game key records. CreateCsvMatrix cuts the
 * text into lines and cells with Split and gives each row the width of the first non-blank line.
 * Parse takes that first row as the header and reads four cells from each later one.
 */
#include "framework/HalvixCsvParser.h"

#include <algorithm>

#include "engine/log.h"

namespace HalvixGames::Framework::Common {

namespace {
// The parts are views into text, so text must outlive them. "a,,b" gives three parts with an empty
// one in the middle, and empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

bool IsBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}
}  // namespace

std::vector<std::vector<std::string>> TextResourceExtension::CreateCsvMatrix(std::optional<std::string_view> textResource) {
    if (!textResource) {
        Engine::Debug::LogError("CSV File is null.");
        return {};
    }
    std::vector<std::vector<std::string>> matrix;
    std::size_t columns = 0;
    bool header = true;
    for (std::string_view line : Split(*textResource, '\n')) {
        // Carriage returns stay in the cells; a line of nothing but white space is no row.
        if (IsBlankLine(line)) continue;
        const std::vector<std::string_view> cells = Split(line, ',');
        if (header) {
            columns = cells.size();
            header = false;
        }
        // The row starts as empty cells of the header's width: under four columns "x,y" gains two
        // empty cells, and extra cells are dropped.
        std::vector<std::string> row(columns);
        for (std::size_t i = 0; i < columns && i < cells.size(); ++i) row[i] = std::string(cells[i]);
        matrix.push_back(std::move(row));
    }
    return matrix;
}

}  // namespace HalvixGames::Framework::Common

namespace HalvixGames::Framework::Settings::Utilities::Parser {

std::vector<GameKeysData> HalvixCsvParser::Parse(std::optional<std::string_view> textResource) {
    const auto matrix = Common::TextResourceExtension::CreateCsvMatrix(textResource);
    std::vector<GameKeysData> rows;
    // A header of fewer than four cells leaves the rows without their four columns.
    if (matrix.empty() || matrix.front().size() < 4) return rows;
    for (std::size_t r = 1; r < matrix.size(); ++r) {
        const auto& cells = matrix[r];
        GameKeysData row;
        row.Type = cells[0];
        row.Data = cells[1];
        // A cell without "Android" in it counts as iPhone, an empty one included.
        row.Platform = cells[2].find("Android") != std::string::npos ? KeysPlatform::Android : KeysPlatform::iPhone;
        std::string value = cells[3];
        // As the last cell of a CRLF line the value still ends in a carriage return: "abc\r"
        // becomes abc, and a cell of nothing else becomes empty.
        if (value.find('\r') != std::string::npos) {
            const auto first = value.find_first_not_of('\r');
            const auto last = value.find_last_not_of('\r');
            value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        }
        row.Value = std::move(value);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace HalvixGames::Framework::Settings::Utilities::Parser
