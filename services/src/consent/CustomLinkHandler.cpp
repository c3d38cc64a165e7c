/*
 * Opens the link under a click on a text label. OnPointerClick passes the label's markup and font
 * metrics to FindLinkAt, which turns the position into a line and a column and walks the markup to
 * that cell. The text is treated as a grid of equally wide characters, with lines fontSize high
 * and the origin at the first character. Only http and https addresses go on to the in-app
 * browser.
 */
#include "services/consent/CustomLinkHandler.h"

#include <cctype>
#include <cmath>
#include <exception>

#include "engine/application.h"
#include "engine/log.h"
#include "sdk/web.h"

namespace HalvixGames::Framework::GDPR {

namespace {

constexpr std::string_view kOpen = "<link=\"";
constexpr std::string_view kClose = "</link>";

// Only text is lowered, so prefix must be given in lower case. The unsigned char cast is needed
// because std::tolower is undefined for negative values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

void CustomLinkHandler::Awake() { text_ = GetComponent<Engine::TextLabel>(); }

bool CustomLinkHandler::IsWebAddress(std::string_view address) {
    return StartsWithNoCase(address, "https://") || StartsWithNoCase(address, "http://");
}

std::string CustomLinkHandler::FindLinkAt(std::string_view markup, float fontSize, float characterSpacing,
                                          Engine::Vector2 position) {
    const float advance = fontSize * Engine::TextLabel::kGlyphWidthPerSize + characterSpacing;
    // Written as negated comparisons so that NaN is rejected too, and so that neither division
    // below can be by zero.
    if (!(fontSize > 0.0f) || !(advance > 0.0f) || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        position.x < 0.0f || position.y < 0.0f)
        return {};
    const double line = std::floor(position.y / fontSize);
    const double column = std::floor(position.x / advance);
    // Walk the shown characters, tracking the line, the column and the link they belong to.
    double atLine = 0;
    double atColumn = 0;
    std::string_view link;
    bool inLink = false;
    for (std::size_t i = 0; i < markup.size();) {
        const std::string_view rest = markup.substr(i);
        if (rest.substr(0, kOpen.size()) == kOpen) {
            // Tags take up no column: in <link="a">Hi</link> the H is column 0. An opening tag
            // without its closing "> is walked as ordinary characters.
            const std::size_t end = rest.find("\">", kOpen.size());
            if (end != std::string_view::npos) {
                link = rest.substr(kOpen.size(), end - kOpen.size());
                inLink = true;
                i += end + 2;
                continue;
            }
        }
        if (rest.substr(0, kClose.size()) == kClose) {
            inLink = false;
            i += kClose.size();
            continue;
        }
        if (markup[i] == '\n') {
            ++atLine;
            atColumn = 0;
        } else {
            if (atLine == line && atColumn == column) return inLink ? std::string(link) : std::string();
            ++atColumn;
        }
        ++i;
    }
    // Reached when the click lies past the end of its line or below the last one.
    return {};
}

void CustomLinkHandler::OnPointerClick(const PointerEvent& event) {
    const Engine::TextLabel* label = text_.get();
    if (label == nullptr) return;
    const std::string address =
        FindLinkAt(label->text(), label->fontSize(), label->characterSpacing(), event.position);
    if (address.empty()) return;
    if (!IsWebAddress(address)) {
        Engine::Debug::LogWarning("CustomLinkHandler: only http and https links are opened; ignored: " + address);
        return;
    }
    // A browser failure is logged here so that it does not escape into the click dispatch.
    try {
        Sdk::InAppBrowser::Open(address, Engine::Application::productName());
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("CustomLinkHandler: the in-app browser failed: ") + e.what());
    }
}

}  // namespace HalvixGames::Framework::GDPR
