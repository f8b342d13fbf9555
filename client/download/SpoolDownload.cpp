/*
 * Builds the request for one spooled file's download and splits each received block into records.
 * The page texts become ten-digit fields for the request. RecordWidth turns the host's width code
 * into a width, and SlotsPerBlock says how many slots of that width plus four bytes fit a block.
 * ForEachRecord hands each non-blank slot to the caller with its skip and spacing already parsed.
 */
#include "SpoolDownload.h"

#include <QByteArray>
#include <algorithm>
#include <cctype>

#include "client/connection/HostLink.h"

// Only 1 to maxDigits ASCII digits, after trimming, with a value of at least 1: "0", "12a" and ""
// give nothing.
std::optional<qint64> WholeNumberOf(const QString& text, int maxDigits) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > maxDigits) return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const qint64 n = t.toLongLong();
    if (n < 1) return std::nullopt;
    return n;
}

std::optional<qint64> PageNumber(const QString& text) { return WholeNumberOf(text, 10); }

namespace {
std::string tenDigits(qint64 n) {
    std::string s = std::to_string(n);
    // PageNumber allows at most ten digits, so the pad count stays at zero or above; 42 gives
    // "0000000042".
    return std::string(10 - s.size(), '0') + s;
}
}  // namespace

std::string FirstPageField(const QString& txtFrom) {
    const auto n = PageNumber(txtFrom);
    // An empty or unusable From starts at page 1.
    return n ? tenDigits(*n) : std::string("0000000001");
}

std::string LastPageField(const QString& txtTo) {
    const auto n = PageNumber(txtTo);
    // An empty or unusable To runs to the largest number the field holds.
    return n ? tenDigits(*n) : std::string("9999999999");
}

std::string SpoolDownloadRequest::build() const {
    using HostWire::field;
    std::string body(10, ' ');
    body += code;
    body += row.fileName();
    body += row.jobName();
    body += row.user();
    body += row.jobNumber();
    body += field(row.spooledFileNumber(), 4);
    body += FirstPageField(fromText);
    body += LastPageField(toText);
    body += convertMinus ? 'Y' : ' ';
    body += suppressOverprint ? '1' : ' ';
    if (withTranslation) body += row.translationTable();
    body = field(body, 100);
    // Only a to z are raised, so other bytes pass unchanged.
    if (upperCase)
        std::transform(body.begin(), body.end(), body.begin(),
                       [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return body + std::string(24, ' ');
}

int RecordWidth(std::string_view code) {
    if (code == " 80") return 80;
    if (code == "132") return 132;
    if (code == "198") return 198;
    if (code == "990") return 990;
    return 0;
}

// Width 132 takes 136 bytes a slot; an unknown code's width 0 gives no slots.
int SlotsPerBlock(int width) { return width > 0 ? HostWire::kDataLength / (width + 4) : 0; }

namespace {
bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
}  // namespace

std::optional<int> SpoolRecordSlot::skipLine() const {
    // ForEachRecord fills the parsed values before handing a slot out.
    if (parsed) return parsedSkip;
    const std::string_view t = trimmed(skip);
    // Blanks on either side are dropped, then digits only: "  3" gives 3, and all blanks give
    // nothing.
    if (!allDigits(t)) return std::nullopt;
    int n = 0;
    for (char c : t) n = n * 10 + (c - '0');
    return n;
}

std::optional<int> SpoolRecordSlot::spacingLines() const {
    if (parsed) return parsedSpacing;
    // One digit character only: "2" gives 2, and a blank gives nothing.
    if (spacing.size() == 1 && allDigits(spacing)) return spacing[0] - '0';
    return std::nullopt;
}

void ForEachRecord(std::string_view data, int width, const std::function<void(const SpoolRecordSlot&)>& fn) {
    const int slotCount = SlotsPerBlock(width);
    const size_t len = static_cast<size_t>(width) + 4;
    for (int i = 0; i < slotCount; ++i) {
        const size_t at = static_cast<size_t>(i) * len;
        // A short block ends at its last whole slot.
        if (at + len > data.size()) break;
        const std::string_view s = data.substr(at, len);
        if (s.find_first_not_of(' ') == std::string_view::npos) continue;
        // Three bytes of skip, one of spacing, then the width's bytes of text.
        SpoolRecordSlot slot{s, s.substr(0, 3), s.substr(3, 1), s.substr(4)};
        slot.parsedSkip = slot.skipLine();
        slot.parsedSpacing = slot.spacingLines();
        slot.parsed = true;
        fn(slot);
    }
}
