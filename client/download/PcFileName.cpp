/*
 * Builds PC file names for downloaded spooled files, either the short numbered name or a
 * blank-separated string of the report's attributes. Every host-supplied attribute passes through
 * SafeNamePart before it joins a name. NamingFirst reads the naming settings, and AttributeName
 * uses that choice to order the parts. BuildPcFileName tries a candidate without a counter, then
 * counters 001, 002 and so on until no existing file or link has the name. NextFreeName numbers an
 * already chosen path the same way and also checks it against a set of names claimed elsewhere.
 */
#include "PcFileName.h"

#include <QFileInfo>

#include <algorithm>

#include "DownloadState.h"
#include "client/connection/Services.h"
#include "client/connection/WorkDirectory.h"
#include "platform/Codec.h"

namespace {
// Trims the host bytes before converting and sanitising them, so an all-blank column gives an
// empty part.
QString part(const std::string& bytes) { return SafeNamePart(Codec::toUnicode(Trim(bytes))); }

// The counter is zero-padded to kCounterDigits after one leading blank, so 7 becomes " 007"; short
// names drop the blank with mid(1).
QString counterSuffix(int counter) { return QStringLiteral(" %1").arg(counter, kCounterDigits, 10, QLatin1Char('0')); }

// A candidate is taken when anything of that name exists (a folder cannot be
// written as a file either).
bool taken(const QString& candidate) { return QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); }

// A name that starts with "." is hidden from listings and globs, one that
// starts with "-" is read by a shell's commands as an option.
QString unhiddenName(QString name) {
    // Only the first character changes: ".-x" becomes "_-x", which may still start a shell option
    // further in but no longer at the start.
    if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-'))) name[0] = QLatin1Char('_');
    return name;
}
}  // namespace

NameFirst NamingFirst(Services& services) {
    // A choice is made by "True" alone (blanks aside): a hand's "true" or "1" makes none.
    auto on = [&](const TruthKey& key) { return services.getSetting(key).value_or(false); };
    // With no setting on, the printer file's name leads.
    NameFirst first = NameFirst::FileName;
    const std::pair<TruthKey, NameFirst> later[] = {{Setting::UseJobName, NameFirst::JobName},
                                                    {Setting::UseJobNumber, NameFirst::JobNumber},
                                                    {Setting::UseUserName, NameFirst::UserName},
                                                    {Setting::UseDateAndTime, NameFirst::DateAndTime},
                                                    {Setting::UseUserData, NameFirst::UserData}};
    // Later entries overwrite earlier ones, so the last one switched on in this list wins: with
    // UseJobName and UseUserData both on, the result is UserData.
    for (const auto& [key, choice] : later)
        if (on(key)) first = choice;
    return first;
}

QString AttributeName(Services& services, const SpoolFileRow& row) {
    const QString F = part(row.fileName());
    const QString U = part(row.user());
    const QString N = part(row.jobNumber());
    const QString D = part(row.userData());
    // The job name stops before a "/" at its 2nd to 10th character.
    std::string job = row.columns(75, 84);
    const size_t slash = job.find('/');
    if (slash != std::string::npos && slash >= 1) job = job.substr(0, slash);
    const QString J = part(job);
    const QString S = part(row.spooledFileNumber());
    // Unlike part(), these date and time columns are not trimmed before being made safe.
    auto cols = [&](int a, int b) { return SafeNamePart(Codec::toUnicode(row.columns(a, b))); };
    // Joins the six column groups with "-" inside the date and the time and a blank between them,
    // giving the "2024-01-31 14-05-09" shape.
    const QString T = cols(48, 51) + QLatin1Char('-') + cols(53, 54) + QLatin1Char('-') + cols(56, 57) +
                      QLatin1Char(' ') + cols(59, 60) + QLatin1Char('-') + cols(62, 63) + QLatin1Char('-') +
                      cols(65, 66);

    switch (NamingFirst(services)) {
        case NameFirst::JobName: return QStringList{J, F, U, N, S, T}.join(QLatin1Char(' '));
        case NameFirst::JobNumber: return QStringList{N, F, J, U, S, T}.join(QLatin1Char(' '));
        case NameFirst::UserName: return QStringList{U, F, J, N, S, T}.join(QLatin1Char(' '));
        case NameFirst::DateAndTime: return QStringList{T, U, F, J, N, S}.join(QLatin1Char(' '));
        case NameFirst::UserData:
            // Without user data the order falls back to the job-name order, so no empty leading
            // part is added.
            return (D.isEmpty() ? QStringList{J, F, U, N, S, T} : QStringList{D, J, F, U, N, S, T})
                .join(QLatin1Char(' '));
        case NameFirst::FileName: break;
    }
    // FileName, and any value the switch does not return for, gives the printer file's name first.
    const QStringList order{F, J, U, N, S, T};
    return order.join(QLatin1Char(' '));
}

QString BuildPcFileName(Services& services, const DownloadState& download, QString& directory, const SpoolFileRow& row,
                        bool useAttributes, QString& extension) {
    const bool hasDir = !directory.trimmed().isEmpty();
    // Appending the separator here changes the caller's variable, so later uses of the directory
    // see it too.
    if (hasDir && !EndsWithSeparator(directory)) directory += PathSeparator();
    if (extension.isEmpty()) extension = QStringLiteral("txt");
    const QString dot = QStringLiteral(".") + extension;
    const QString batch = download.batchFileName().trimmed();

    std::function<QString(const QString&)> candidate;
    // Attribute names apply only when the caller asks for them and the FullName setting equals 1;
    // any other value or no value gives the short name.
    if (useAttributes && services.getSetting(Setting::FullName) == 1) {
        const QString base = unhiddenName((batch + QLatin1Char(' ') + AttributeName(services, row)).trimmed());
        candidate = [&, base](const QString& suffix) {
            // With a directory the counter keeps its blank ("... 001.txt"); without one the blank
            // is dropped ("...001.txt").
            return hasDir ? directory + base + suffix + dot : base + suffix.mid(1) + dot;
        };
    } else {
        // The batch name becomes the stem only when no directory is given; otherwise, or when the
        // batch name is empty, the stem is "Spwrt".
        const QString stem = hasDir || batch.isEmpty() ? QStringLiteral("Spwrt") : unhiddenName(batch);
        candidate = [&, stem](const QString& suffix) {
            return (hasDir ? directory : QString()) + stem + suffix.mid(1) + dot;
        };
    }
    QString name = candidate(QString());
    // The plain name is tried first, then counters from 1: if Spwrt.txt exists, Spwrt001.txt is
    // tried, then Spwrt002.txt.
    for (int counter = 1; taken(name); ++counter) name = candidate(counterSuffix(counter));
    return name;
}

// Takes the directory and extension by value, so the caller's own strings are left unchanged.
QString BuildPcFileName(Services& services, const DownloadState& download, QString directory, const SpoolFileRow& row,
                        bool useAttributes, const QString& extension) {
    QString ext = extension;
    return BuildPcFileName(services, download, directory, row, useAttributes, ext);
}

QString NextFreeName(const QString& path, const QSet<QString>& takenNames) {
    const QFileInfo fi(path);
    // The directory part keeps its trailing separator, because only the file name's length is cut
    // from the end.
    const QString dir = path.left(path.size() - fi.fileName().size());
    const QString suffix = fi.suffix();
    // Only the part after the last dot counts as the suffix, so "a.b.txt" has stem "a.b".
    const QString stem = suffix.isEmpty() ? fi.fileName() : fi.fileName().chopped(suffix.size() + 1);
    const QString dot = suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix;
    // Attribute names number with a blank before the counter, short names without.
    const bool blank = stem.contains(QLatin1Char(' '));
    auto isTaken = [&](const QString& name) {
        // Claimed names are compared as absolute paths, so the set must hold absolute paths to
        // match.
        return taken(name) || takenNames.contains(QFileInfo(name).absoluteFilePath());
    };
    // A name that is itself the numbered variant of a taken one goes on with
    // that series: after "Spwrt001" comes "Spwrt002", not "Spwrt001001".
    QString base = stem;
    const qsizetype counterLength = blank ? kNumberedNameCounterLength : kCounterDigits;
    // For a blank-style stem, the character four from the end must be the blank before the
    // counter, as in "X 001".
    if (stem.size() > counterLength &&
        (!blank || stem.at(stem.size() - kNumberedNameCounterLength) == QLatin1Char(' '))) {
        const QString digits = stem.right(kCounterDigits);
        const bool numbered = std::all_of(digits.begin(), digits.end(), [](QChar ch) { return ch.isDigit(); });
        // The counter is removed only when the name without it is itself taken, so a name merely
        // ending in digits keeps them.
        if (numbered && isTaken(dir + stem.chopped(counterLength) + dot)) base = stem.chopped(counterLength);
    }
    // The loop starts at counter 1 every time and skips taken numbers. For "Spwrt001" with
    // Spwrt.txt and Spwrt001.txt taken, it returns Spwrt002.txt.
    for (int counter = 1;; ++counter) {
        const QString c = counterSuffix(counter);
        const QString name = dir + base + (blank ? c : c.mid(1)) + dot;
        if (!isTaken(name)) return name;
    }
}
