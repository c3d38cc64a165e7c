// The finger script (--input): any text. Every line the reader accepts formats back to a line that reads
// to the same event, so a recording always replays.

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "fuzz_support.h"
#include "touch/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietEngine();
    Engine::Runtime runtime;
    Fuzz::QuietEngine();  // each runtime has a console of its own
    const auto script = Touch::ScriptSource::FromText(Fuzz::Text(data, size), "fuzz");
    Fuzz::Check(script->loaded(), "script text did not load");
    for (const Touch::ScriptedEvent& e : script->events()) {
        const std::string line = Touch::FormatScriptLine(e);
        Touch::ScriptedEvent back;
        std::string error;
        Fuzz::Check(Touch::ParseScriptLine(line, back, &error), "a formatted line is refused: " + line + " (" + error + ")");
        Fuzz::Check(back == e, "a formatted line reads back as another event: " + line);
    }
    return 0;
}
