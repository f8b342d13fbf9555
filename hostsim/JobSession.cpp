/*
 * Produces the job port's 1024-byte replies from a SpoolStore. HostReply lays out fields, slots
 * and replies, and JobSession maps each 124-byte request to a reply. answer dispatches: a test
 * message gets no reply, a cancel ends the running list, an identical repeat continues it through
 * nextBlock, and anything else starts afresh. begin stores the slots and paging state that
 * nextBlock uses up block by block, reading the faults again at each block.
 */
#include "JobSession.h"

#include <algorithm>
#include <cctype>

using namespace HostText;

namespace HostReply {
// Cuts or right-pads with blanks to exactly width characters: "AB" at width 4 becomes "AB  ".
std::string field(const std::string& text, size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}

// A reply is always 1000 data characters plus 24 control characters. A non-empty widthCode
// overwrites control positions 21-23, the last three.
std::string make(const std::string& data, const std::string& control, const std::string& widthCode) {
    std::string area = field(control, 24);
    if (!widthCode.empty()) area.replace(21, 3, field(widthCode, 3));
    return field(data, kDataLength) + area;
}

// Right-aligns in three characters: 80 gives " 80" and 132 gives "132". A longer number is
// returned whole, and make keeps only its first 3 characters.
std::string widthCode(int width) {
    std::string s = std::to_string(width);
    return std::string(3 - std::min<size_t>(3, s.size()), ' ') + s;
}

// 70 characters. listOutputQueues sends 14 per block, which is 980 of the 1000 data characters.
std::string outqSlot(const OutputQueueInfo& q) {
    return field(q.name, 10) + field(q.library, 10) + field(q.description, 50);
}

namespace {
// A negative value becomes 0, and a value that is too long keeps its last digits: 7 at width 4
// gives "0007", and 123456 gives "3456".
std::string zeroPadded(long value, size_t width) {
    std::string s = std::to_string(std::max(0L, value));
    if (s.size() > width) s = s.substr(s.size() - width);
    return std::string(width - s.size(), '0') + s;
}

bool numberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == '.'; }
}  // namespace

// 97 characters in all, so 10 per block fill 970 of the data area.
std::string spoolListSlot(const SpooledFileInfo& f) {
    const std::string date = field(f.date, 8);  // CCYYMMDD
    // Dates starting "19" give century digit '0'. Any other date, including a blank one, gives
    // '1', followed by the six characters after the century.
    const char century = date.compare(0, 2, "19") == 0 ? '0' : '1';
    std::string s;
    s += field(f.name, 10);
    s += field(f.job, 10);
    s += field(f.user, 10);
    s += field(f.jobNumber, 6);
    s += field(f.outq, 10);
    s += field(f.formType, 10);
    s += century;
    s += date.substr(2, 6);
    s += field(f.time, 6);
    s += std::string(5, ' ');
    s += zeroPadded(f.number, 4);
    s += std::string(3, ' ');
    s += zeroPadded(f.pages, 6);
    s += field(f.userData, 10);
    return s;
}

// Always width + 4 characters (3 skip, 1 space, then the text), with empty records as blanks of
// the same length, so that every slot in a block has equal size.
std::string recordSlot(const SpoolRecord& r, int width) {
    if (r.empty) return std::string(static_cast<size_t>(width) + 4, ' ');
    return field(r.skip, 3) + r.space + field(r.text, static_cast<size_t>(width));
}

// "  12.50- X" becomes "  -12.50 X", and "5CR" becomes " -5". The replacement has the same length
// as the number plus its sign, so the columns do not move.
std::string convertRightMinus(std::string t) {
    size_t i = 0;
    while (i < t.size()) {
        // An amount stands on its own; digits inside a word are a code, not a number.
        const bool starts = std::isdigit(static_cast<unsigned char>(t[i])) && (i == 0 || t[i - 1] == ' ');
        if (!starts) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < t.size() && numberChar(t[e])) ++e;
        size_t signLen = 0;
        if (e < t.size() && t[e] == '-')
            signLen = 1;
        else if (t.compare(e, 2, "CR") == 0)
            signLen = 2;
        const size_t after = e + signLen;
        // A number with no sign, or whose sign runs into a letter or digit, as in "12-34" or
        // "5CRATES", is left unchanged.
        if (signLen == 0 || (after < t.size() && std::isalnum(static_cast<unsigned char>(t[after])))) {
            i = e;
            continue;
        }
        const std::string number = t.substr(i, e - i);
        const std::string moved = std::string(signLen - 1, ' ') + "-" + number;
        t.replace(i, moved.size(), moved);
        i = after;
    }
    return t;
}

// Exactly 124 characters: 120 blanks followed by "test".
bool isJobTestMessage(const std::string& frame) { return frame == std::string(120, ' ') + "test"; }

// 'X' in column 100 with only blanks before it. Anything after column 100 is ignored.
bool isCancelRequest(const std::string& frame) {
    return frame.size() >= 100 && frame[99] == 'X' && frame.find_first_not_of(' ') == 99;
}
}  // namespace HostReply

namespace {
// The column numbers are 1-based and inclusive. A frame that is too short gives a shorter or empty
// string.
std::string columns(const std::string& frame, size_t from, size_t to) {
    return from <= frame.size() ? frame.substr(from - 1, to - from + 1) : std::string();
}

// Only all-digit text counts as a number; blanks or signs give the fallback. At most the first 12
// digits are used.
long numberOr(const std::string& s, long fallback) {
    const std::string t = trimmed(s);
    if (t.empty() ||
        !std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return fallback;
    return std::stol(t.substr(0, 12));
}
}  // namespace

JobSession::JobSession(const SpoolStore& store, std::string currentUser, int previewPages, const HostSimFaults& faults)
    : store_(store), user_(upper(trimmed(currentUser))), previewPages_(previewPages), faults_(faults) {}

// The cancel check comes before the repeat check, so a cancel always ends the list. Repeating a
// request after its "(END)" starts it again from the first block.
std::optional<std::string> JobSession::answer(const std::string& frame) {
    if (HostReply::isJobTestMessage(frame)) return std::nullopt;
    if (HostReply::isCancelRequest(frame)) {
        active_ = false;
        return HostReply::make({}, "(END)");
    }
    if (active_ && frame == request_) return nextBlock();
    active_ = false;
    return start(frame);
}

std::string JobSession::start(const std::string& frame) {
    // The request code is in column 11. A short frame gets ' ', which leads to "(INVALID)".
    const char code = frame.size() > 10 ? frame[10] : ' ';
    switch (code) {
        case 'Q': return listOutputQueues(frame);
        case 'F': return listSpooledFiles(frame);
        case 'W': return download(frame, false);
        case 'P': return download(frame, true);
        default: return HostReply::make({}, "(INVALID)");
    }
}

std::string JobSession::nextBlock() {
    // blocksSent_ counts the first block as well. With invalidAfterBlocks 2, blocks one and two
    // are sent and the third request gets "(INVALID)". With 0, even the first reply is
    // "(INVALID)".
    if (isDownload_ && faults_.invalidAfterBlocks >= 0 && blocksSent_ >= faults_.invalidAfterBlocks) {
        active_ = false;
        return HostReply::make({}, "(INVALID)", faults_.widthCode.empty() ? widthCode_ : faults_.widthCode);
    }
    std::string data;
    // A host that repeats its list: after the last entry, the first again.
    const bool repeating = repeatsList_ && faults_.repeatList && !slots_.empty();
    if (repeating && pos_ >= slots_.size()) pos_ = 0;
    // 25 spooled-file slots at 10 per block are sent as 0-9, 10-19 and 20-24, and only the last
    // says "(END)". An empty list gives one empty "(END)" block.
    const size_t end = std::min(slots_.size(), pos_ + perBlock_);
    for (size_t i = pos_; i < end; ++i) data += slots_[i];
    pos_ = end;
    ++blocksSent_;
    const bool more = pos_ < slots_.size() || faults_.endlessMore || repeating;
    // Only an unfinished list accepts the repeat request, so after "(END)" the same request starts
    // over.
    active_ = more;
    std::string width;
    if (isDownload_) width = faults_.widthCode.empty() ? widthCode_ : faults_.widthCode;
    return HostReply::make(data, more ? "(MORE)" : "(END)", width);
}

// "*ALL" collects every queue in the resolved libraries. A named queue returns only its first
// match in library order.
std::vector<OutputQueueInfo> JobSession::queuesFor(const std::string& queueField,
                                                   const std::string& libraryField) const {
    const std::string queue = upper(trimmed(queueField));
    std::vector<OutputQueueInfo> out;
    for (const std::string& lib : store_.resolveLibraries(libraryField))
        for (const OutputQueueInfo& q : store_.outputQueues(lib)) {
            if (queue == "*ALL")
                out.push_back(q);
            else if (q.name == queue)
                return {q};
        }
    return out;
}

// Resets all paging state so that nothing from the previous list carries over. A non-empty width
// code marks the run as a download.
std::string JobSession::begin(const std::string& frame, std::vector<std::string> list, size_t perBlock,
                              std::string widthCode, bool repeatable) {
    request_ = frame;
    repeatsList_ = repeatable;
    slots_ = std::move(list);
    perBlock_ = perBlock;
    pos_ = 0;
    blocksSent_ = 0;
    isDownload_ = !widthCode.empty();
    widthCode_ = std::move(widthCode);
    return nextBlock();
}

std::string JobSession::listOutputQueues(const std::string& frame) {
    std::vector<std::string> list;
    for (const OutputQueueInfo& q : queuesFor(columns(frame, 1, 10), columns(frame, 12, 100)))
        list.push_back(HostReply::outqSlot(q));
    if (list.empty()) return HostReply::make({}, "(INVALID)");
    return begin(frame, std::move(list), 14);
}

std::string JobSession::listSpooledFiles(const std::string& frame) {
    // A blank user field, like "*ALL", lists the files of every user.
    std::string who = upper(trimmed(columns(frame, 22, 100)));
    if (who == "*CURRENT") who = user_;
    const std::vector<OutputQueueInfo> queues = queuesFor(columns(frame, 1, 10), columns(frame, 12, 21));
    // An unknown queue is refused, but a queue with no matching files gives a single empty "(END)"
    // block.
    if (queues.empty()) return HostReply::make({}, "(INVALID)");
    std::vector<std::string> list;
    for (const OutputQueueInfo& q : queues)
        for (const SpooledFileInfo& f : store_.spooledFiles(q))
            if (who.empty() || who == "*ALL" || sameName(f.user, who)) list.push_back(HostReply::spoolListSlot(f));
    return begin(frame, std::move(list), 10, {}, true);
}

std::string JobSession::download(const std::string& frame, bool preview) {
    const std::optional<SpooledFileInfo> found =
        store_.findSpooledFile(columns(frame, 12, 21), columns(frame, 22, 31), columns(frame, 32, 41),
                               columns(frame, 42, 47), static_cast<int>(numberOr(columns(frame, 48, 51), -1)));
    if (!found || found->refuse) return HostReply::make({}, "(INVALID)");
    // first is at least 1, and a blank last means no limit. For a preview with first 3 and
    // previewPages 5, last becomes at most 7.
    const long first = std::max(1L, numberOr(columns(frame, 52, 61), 1));
    long last = numberOr(columns(frame, 62, 71), 9999999999L);
    if (preview) last = std::min(last, first + std::max(1, previewPages_) - 1);
    const bool minus = columns(frame, 72, 72) == "Y";
    const bool noOverprint = columns(frame, 73, 73) == "1";

    std::vector<std::string> list;
    for (const SpoolRecord& r : SpoolStore::readRecords(found->path)) {
        if (r.page < first || r.page > last) continue;
        // Drops records that space 0 lines and skip to no line, which would print over the line
        // before.
        if (noOverprint && !r.empty && r.space == '0' && trimmed(r.skip).empty()) continue;
        if (minus && !r.empty) {
            SpoolRecord c = r;
            // The text is padded to the full width first, so a sign in the last columns is found
            // and the slot keeps its length.
            c.text = HostReply::convertRightMinus(HostReply::field(c.text, static_cast<size_t>(found->width)));
            list.push_back(HostReply::recordSlot(c, found->width));
        } else {
            list.push_back(HostReply::recordSlot(r, found->width));
        }
    }
    // Slots per block is 1000 / (width + 4): 11 for width 80, 7 for 132, 4 for 198 and 1 for 990.
    return begin(frame, std::move(list), HostReply::kDataLength / static_cast<size_t>(found->width + 4),
                 HostReply::widthCode(found->width));
}
