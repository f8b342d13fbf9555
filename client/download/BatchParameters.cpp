#include "BatchParameters.h"

#include <algorithm>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include "platform/Codec.h"

namespace BatchRun {
namespace {
struct Field {
    const char* type;
    int width;  // 0: any length
    QString Parameters::*field;
    const char* form;  // what its value is, for the list of parameters
};
// By position: 1 SETS, 2 FILE, ... 9 DATA.
const Field kFields[] = {
    {"SETS", 0, nullptr, "a settings file"},
    {"FILE", kNameWidth, &Parameters::file, "the spooled file's name, or *ALL for the whole queue"},
    {"JOB", kNameWidth, &Parameters::job, "the job's name"},
    {"USER", kNameWidth, &Parameters::user, "the job's user"},
    {"NBR", kNbrWidth, &Parameters::nbr, "the job's number"},
    {"SEQ", kSeqWidth, &Parameters::seq, "the spooled file's number, 1 to 9999"},
    {"DATE", kDateWidth, &Parameters::date, "the date and time it was made, yyyy/mm/dd hh:mm:ss"},
    {"NAME", 0, &Parameters::name, "the start of the PC file's name"},
    {"DATA", kNameWidth, &Parameters::data, "the user data"},
};

const Field* fieldOf(const QString& type) {
    bool isNumber = false;
    const int position = type.toInt(&isNumber);
    for (size_t i = 0; i < std::size(kFields); ++i)
        if (isNumber ? position == static_cast<int>(i) + 1 && type == QString::number(position)
                     : type == QLatin1String(kFields[i].type))
            return &kFields[i];
    return nullptr;
}

bool isBareWord(const QString& s) {
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9]+$"));
    return word.match(s).hasMatch();
}

// ".html".
constexpr qsizetype kLongestExtension = 5;

bool validDate(const QString& v) {
    const QDateTime d = QDateTime::fromString(v, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return d.isValid() && d.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) == v;
}
}  // namespace

QString ParameterTypesText() {
    QStringList types;
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const Field& f = kFields[i];
        // A name's length is its limit; a number's and a date's form says it.
        const bool name = f.width == kNameWidth || f.width == kNbrWidth;
        types << QStringLiteral("%1 %2 (%3%4)")
                     .arg(i + 1)
                     .arg(QLatin1String(f.type), QLatin1String(f.form),
                          name ? QStringLiteral(", at most %1 characters").arg(f.width) : QString());
    }
    return QStringLiteral(
               "(a parameter is TYPE:value or a value by its position, each an argument of its own or "
               "all in one separated by commas: ") +
           types.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QStringList GetCommandLineArgs(const QString& commandLine, int maxArgs) {
    QStringList args;
    bool open = false;
    for (const QChar ch : commandLine) {
        if (ch == QLatin1Char(',') || ch == QLatin1Char('\t')) {
            open = false;
            continue;
        }
        if (!open) {
            if (args.size() >= maxArgs) break;
            args.append(QString());
            open = true;
        }
        args.last().append(ch);
    }
    return args;
}

QStringList BatchArguments(const QStringList& programArguments) {
    if (programArguments.size() == 1) return GetCommandLineArgs(programArguments.first(), 18);
    return programArguments.mid(0, 18);
}

bool ReadParameters(const QStringList& args, const QString& startTime, Parameters& out, BadParameter& bad) {
    out = Parameters{};
    out.date = startTime;
    if (args.size() > 17) {
        bad = {QString::number(18), args.at(17), QStringLiteral("(at most 17 parameters)")};
        return false;
    }
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const qsizetype colon = arg.indexOf(QLatin1Char(':'));
        QString type, value;
        if (colon >= 0 && isBareWord(arg.left(colon).trimmed())) {
            type = arg.left(colon).trimmed().toUpper();
            value = arg.mid(colon + 1).trimmed();
        } else {
            type = QString::number(i + 1);
            value = arg;
        }
        bad = {type, value, {}};
        // An option of another program ("--help") is no path, file or job name.
        if (colon < 0 && arg.trimmed().startsWith(QLatin1Char('-'))) {
            bad.why = QStringLiteral("(not a parameter) ") + ParameterTypesText();
            return false;
        }
        const Field* f = fieldOf(type);
        if (!f) {
            bad.why = ParameterTypesText();
            return false;
        }
        // Each refusal says what the value is to be.
        auto refuse = [&bad](const QString& why) {
            bad.why = QLatin1Char('(') + why + QLatin1Char(')');
            return false;
        };
        const QString type9 = QString::fromLatin1(f->type);
        if (value.trimmed().isEmpty()) return refuse(QStringLiteral("no value after the type"));
        if (!f->field) {
            out.settings << value.trimmed();
            continue;
        }
        if (f->width > 0 && value.size() > f->width)  // never cut
            return refuse(QStringLiteral("%1 characters: %2 is %3, at most %4 characters")
                              .arg(value.size())
                              .arg(type9, QLatin1String(f->form))
                              .arg(f->width));
        if (type9 == QLatin1String("SEQ")) {
            bool ok = false;
            const int n = value.trimmed().toInt(&ok);
            if (!ok || n < 1 || n > kMostSeq)
                return refuse(
                    QStringLiteral("SEQ is the spooled file's number, a whole number from 1 to %1").arg(kMostSeq));
            value = QStringLiteral("%1").arg(n, kSeqDigits, 10, QLatin1Char('0'));
        }
        if (type9 == QLatin1String("DATE") && !validDate(value))
            return refuse(
                QStringLiteral("DATE is a date and time that exist, written yyyy/mm/dd hh:mm:ss, "
                               "as 2024/01/31 14:05:09"));
        // The row's values go to the host as they stand, and the row and NAME name the
        // PC file: a control character would ask for a report by a name nobody can
        // type, or make a file name nobody can read.
        if (std::any_of(value.begin(), value.end(), Codec::isControl))
            return refuse(QStringLiteral("a value holds no control character"));
        // Both become parts of PC file names: "../" or a folder would put the file elsewhere.
        if ((type9 == QLatin1String("NAME") || type9 == QLatin1String("DATA")) &&
            (value.contains(QLatin1Char('/')) || value.contains(QLatin1Char('\\'))))
            return refuse(type9 +
                          QStringLiteral(" becomes part of a file name in the save path: it holds no \"/\" or \"\\\""));
        // The row puts SEQ after the job's "/", and the host reads the number after the
        // first one: a "/" in JOB would ask for another spooled file.
        if (type9 == QLatin1String("JOB") && value.contains(QLatin1Char('/')))
            return refuse(
                QStringLiteral("JOB is the job's name alone, without \"/\": the spooled file's number is SEQ"));
        // A NAME that leaves no room for the extension can name no file at all.
        if (type9 == QLatin1String("NAME") && QFile::encodeName(value).size() + kLongestExtension > kMaxFileNameBytes)
            return refuse(QStringLiteral("NAME is at most %1 bytes, to leave room for the file's extension")
                              .arg(kMaxFileNameBytes - kLongestExtension));
        if (type9 == QLatin1String("FILE")) out.fileGiven = true;
        out.*(f->field) = f->width > 0 ? value.leftJustified(f->width, QLatin1Char(' ')) : value;
    }
    if (!out.fileGiven) {
        bad = {QStringLiteral("FILE"), QString(),
               QStringLiteral("(no FILE: the spooled file, or *ALL for the whole queue)")};
        return false;
    }
    return true;
}

std::string BatchRow(const Parameters& p) {
    QString row = p.file + QLatin1Char(' ') + p.user + QLatin1Char(' ') + QString(25, QLatin1Char(' ')) +
                  p.date.leftJustified(kDateWidth, QLatin1Char(' '), true) + QLatin1Char(' ') + p.nbr +
                  QLatin1Char(' ');
    row += QString(p.job).remove(QLatin1Char(' ')) + QLatin1Char('/') + p.seq;
    row = row.leftJustified(102, QLatin1Char(' '));
    row.replace(92, kNameWidth, p.data);
    return Codec::fromUnicode(row);
}
}  // namespace BatchRun
