/*
 * Points a run's sockets at one shared scripted host and builds the replies that host sends for a
 * download. slot lays out one record, reply packs slots into a fixed data area followed by a
 * control area, and report cuts a whole list of records into such replies.
 */
#include "ScriptedHost.h"

#include "client/download/RunContext.h"
#include "client/download/SpoolDownload.h"
#include "tests/doubles/TestSocketFactory.h"

// Each socket the factory makes captures the same shared host, so every connection of the run
// talks to it. The link's current socket is discarded after the factory is replaced.
std::shared_ptr<ScriptedHost> UseScriptedHost(RunContext& ctx) {
    auto host = std::make_shared<ScriptedHost>();
    ctx.services.sockets =
        std::make_unique<TestSocketFactory>([host] { return std::make_unique<ScriptedHostSocket>(host); });
    ctx.link.discardSocket();
    return host;
}

namespace SpoolReplies {
// Skip is cut or padded to 3 characters, then the spacing character, then the text cut or padded
// to width. Width 80 gives slots of 84 characters.
std::string slot(int width, const Record& r) {
    std::string s = (r.skip + "   ").substr(0, 3);
    s += r.spacing;
    std::string text = r.text.substr(0, static_cast<size_t>(width));
    text.resize(static_cast<size_t>(width), ' ');
    return s + text;
}

// Slots are joined and cut or padded to a 1000-character data area. The control text is cut or
// padded to 21 characters and the width code to 3, so every reply is 1024 characters.
std::string reply(const std::vector<std::string>& slotTexts, const std::string& control, const std::string& widthCode) {
    std::string data;
    for (const auto& s : slotTexts) data += s;
    data.resize(1000, ' ');
    std::string area = control;
    area.resize(21, ' ');
    area += (widthCode + "   ").substr(0, 3);
    return data + area;
}

// A width code RecordWidth gives 0 for falls back to 11 slots of 80 characters. With 11 slots per
// block, 21 records give one "(MORE)" reply of 11 slots and one "(END)" reply of 10. No records
// give a single empty "(END)" reply.
std::vector<std::string> report(const std::vector<Record>& records, const std::string& widthCode) {
    int width = RecordWidth(widthCode);
    const int perBlock = width ? SlotsPerBlock(width) : 11;
    if (!width) width = 80;
    std::vector<std::string> out;
    std::vector<std::string> block;
    for (size_t i = 0; i < records.size(); ++i) {
        block.push_back(slot(width, records[i]));
        const bool last = i + 1 == records.size();
        if (static_cast<int>(block.size()) == perBlock || last) {
            out.push_back(reply(block, last ? "(END)" : "(MORE)", widthCode));
            block.clear();
        }
    }
    if (records.empty()) out.push_back(reply({}, "(END)", widthCode));
    return out;
}
}  // namespace SpoolReplies
