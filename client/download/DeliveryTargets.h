#pragma once
#include <QString>
#include <optional>

// The delivery programs found on this PC, that the deliveries read: the mail
// programs' commands and versions; Excel and Word "10".."17" (Word: whatever
// its CurVer ends in), 1-2-3 "97"/"98"; empty when not found. Only the
// destinations' discovery (TargetDiscovery) tells what it found.
class DeliveryTargets {
public:
    const QString& netscapeCommand() const { return netscapeCommand_; }
    const QString& netscapeVersion() const { return netscapeVersion_; }
    const QString& outlookExpressCommand() const { return outlookExpressCommand_; }
    const QString& outlookCommand() const { return outlookCommand_; }
    const QString& excelVersion() const { return excelVersion_; }
    const QString& wordVersion() const { return wordVersion_; }
    const QString& lotus123Version() const { return lotus123Version_; }

    // What one discovery looked at; a value it did not look at keeps what an
    // earlier one found.
    struct Found {
        std::optional<QString> netscapeCommand, netscapeVersion, outlookExpressCommand, outlookCommand;
        std::optional<QString> excelVersion, wordVersion, lotus123Version;
    };
    void found(const Found& found) {
        const auto take = [](QString& value, const std::optional<QString>& seen) {
            if (seen) value = *seen;
        };
        take(netscapeCommand_, found.netscapeCommand);
        take(netscapeVersion_, found.netscapeVersion);
        take(outlookExpressCommand_, found.outlookExpressCommand);
        take(outlookCommand_, found.outlookCommand);
        take(excelVersion_, found.excelVersion);
        take(wordVersion_, found.wordVersion);
        take(lotus123Version_, found.lotus123Version);
    }

private:
    QString netscapeCommand_, netscapeVersion_, outlookExpressCommand_, outlookCommand_;
    QString excelVersion_, wordVersion_, lotus123Version_;
};
