#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/doubles/ScriptedHostSocket.h"

class RunContext;

// Makes every socket of ctx talk to `host`.
std::shared_ptr<ScriptedHost> UseScriptedHost(RunContext& ctx);

// Download replies as the host builds them.
namespace SpoolReplies {
struct Record {
    std::string skip;  // "001", "   ", ...
    char spacing = ' ';
    std::string text;
};
// One slot of the width: skip (3), spacing (1), text padded to the width.
std::string slot(int width, const Record& r);
// A reply: the slots (padded to the data area) and a control area holding
// `control` and the width code in its last 3 characters.
std::string reply(const std::vector<std::string>& slotTexts, const std::string& control, const std::string& widthCode);
// The replies of a whole report: full blocks of "(MORE)", the last "(END)".
std::vector<std::string> report(const std::vector<Record>& records, const std::string& widthCode);
}  // namespace SpoolReplies
