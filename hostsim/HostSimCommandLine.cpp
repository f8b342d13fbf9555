/*
 * Registers hostsim's command-line options on a QCommandLineParser and turns the parsed values,
 * fault knobs included, into a HostSimOptions. addOptions must run before parsing and before read,
 * jobPortsAtStart or listRequested, because those look each option up by name in options_, which
 * only addOptions fills. read checks every value and stops at the first bad one, leaving a message
 * in error when one is given. listing prints the spool folder as SpoolStore reads it, and manual
 * returns the long help text.
 */
#include "HostSimCommandLine.h"

#include <QDir>
#include <QFileInfo>

#include "SpoolStore.h"

namespace {
// Returns the registered option that carries name; if none does, it returns a placeholder option
// named "-" that was never added to the parser.
const QCommandLineOption& find(const std::vector<QCommandLineOption>& list, const QString& name) {
    for (const QCommandLineOption& o : list)
        if (o.names().contains(name)) return o;
    // Static, so the returned reference stays valid after the function returns.
    static const QCommandLineOption none(QStringLiteral("-"));
    return none;
}

// Leaves out untouched when the option was not given, so the caller's current value acts as the
// default. Otherwise only a whole number from min to max is accepted. For example, "--split 0"
// with min 1 fails with "--split: not a number from 1 to 1073741824: 0". The message is written
// only when error is non-null.
bool readInt(const QCommandLineParser& p, const QCommandLineOption& o, int& out, QString* error, int min = 0,
             int max = 1 << 30) {
    if (!p.isSet(o)) return true;
    bool ok = false;
    // toInt fails on text such as "12x" and on values beyond int, and both count as bad input.
    const int v = p.value(o).toInt(&ok);
    if (!ok || v < min || v > max) {
        if (error)
            *error = QStringLiteral("--%1: not a number from %2 to %3: %4")
                         .arg(o.names().first())
                         .arg(min)
                         .arg(max)
                         .arg(p.value(o));
        return false;
    }
    out = v;
    return true;
}
}  // namespace

// Each option is both added to the parser and kept in options_, so later lookups by name get the
// same object the parser knows. An option without a value name is a plain flag. The last argument
// is the value that p.value() returns when the flag is absent.
void HostSimCommandLine::addOptions(QCommandLineParser& parser) {
    const auto add = [&](const QString& name, const QString& help, const QString& value = {}, const QString& def = {}) {
        QCommandLineOption o(name, help, value, def);
        parser.addOption(o);
        options_.push_back(o);
    };
    // For address, spool, user, password and job-ports, these defaults are what read stores when
    // the flag is absent, because read takes them through p.value(). They override the
    // HostSimOptions initialisers.
    add(QStringLiteral("address"), QStringLiteral("Address to bind (default 127.0.0.1)."), QStringLiteral("addr"),
        QStringLiteral("127.0.0.1"));
    add(QStringLiteral("spool"), QStringLiteral("Spool folder to serve (default ./samples)."), QStringLiteral("dir"),
        QStringLiteral("samples"));
    add(QStringLiteral("user"), QStringLiteral("The host user that may sign on (default SWUSER)."),
        QStringLiteral("name"), QStringLiteral("SWUSER"));
    add(QStringLiteral("password"), QStringLiteral("That user's password (default SWPASS)."), QStringLiteral("pw"),
        QStringLiteral("SWPASS"));
    add(QStringLiteral("any-user"), QStringLiteral("Accept every user ID and password."));
    // This default text is only shown in the help. readInt skips options that are not set, so an
    // absent --listener-port keeps o.listenerPort as it was.
    add(QStringLiteral("listener-port"), QStringLiteral("Listener port (default 17850)."), QStringLiteral("n"),
        QStringLiteral("17850"));
    add(QStringLiteral("job-ports"), QStringLiteral("Range of job ports (default 17851-18050)."),
        QStringLiteral("first-last"), QStringLiteral("17851-18050"));
    add(QStringLiteral("no-listener"), QStringLiteral("Open no listener; only --open-job-port ports."));
    // The option can be given several times: read checks every value and jobPortsAtStart returns
    // them all.
    add(QStringLiteral("open-job-port"),
        QStringLiteral("Open this job port at start without sign-on (0: the next free one); repeatable."),
        QStringLiteral("port"));
    add(QStringLiteral("preview-pages"), QStringLiteral("Pages a preview (\"P\") reply carries (default 5)."),
        QStringLiteral("n"), QStringLiteral("5"));
    add(QStringLiteral("frame-log"), QStringLiteral("Append every received frame to this file."),
        QStringLiteral("file"));
    add(QStringLiteral("list"), QStringLiteral("Print the spool folder as the host sees it and exit."));
    // Fault knobs.
    add(QStringLiteral("refuse-signon"), QStringLiteral("Fault: answer every sign-on \"(INVALID)\"."));
    add(QStringLiteral("silent-signon"), QStringLiteral("Fault: never answer a sign-on."));
    add(QStringLiteral("bad-job-port"), QStringLiteral("Fault: name this number as the job port."),
        QStringLiteral("n"));
    add(QStringLiteral("version-letter"), QStringLiteral("Fault: this version letter instead of E."),
        QStringLiteral("c"));
    add(QStringLiteral("late-job-port"), QStringLiteral("Fault: job ports start listening ms after the sign-on reply."),
        QStringLiteral("ms"));
    add(QStringLiteral("delay"), QStringLiteral("Fault: send every reply ms late."), QStringLiteral("ms"));
    add(QStringLiteral("split"), QStringLiteral("Fault: send every reply in pieces of this many bytes."),
        QStringLiteral("bytes"));
    // No parser default is set here. The 1 ms comes from HostSimFaults::pieceGapMs, which readInt
    // leaves alone when the flag is absent.
    add(QStringLiteral("split-gap"), QStringLiteral("Pause between two pieces (default 1 ms)."), QStringLiteral("ms"));
    add(QStringLiteral("byte-every"), QStringLiteral("Fault: send every reply one byte at a time, ms apart."),
        QStringLiteral("ms"));
    add(QStringLiteral("silent-after"), QStringLiteral("Fault: answer n requests per job connection, then none."),
        QStringLiteral("n"));
    add(QStringLiteral("drop-after"), QStringLiteral("Fault: answer n requests per job connection, then close it."),
        QStringLiteral("n"));
    // read caps this at 1024, the length of one reply.
    add(QStringLiteral("drop-partial"), QStringLiteral("Bytes of the last reply sent before the close (default 0)."),
        QStringLiteral("bytes"));
    add(QStringLiteral("endless-more"), QStringLiteral("Fault: lists and downloads say \"(MORE)\" for ever."));
    add(QStringLiteral("repeat-list"), QStringLiteral("Fault: spooled-file lists name their entries again, for ever."));
    add(QStringLiteral("width-code"), QStringLiteral("Fault: this record width code in download replies."),
        QStringLiteral("ccc"));
    add(QStringLiteral("invalid-after"), QStringLiteral("Fault: downloads answer \"(INVALID)\" after n blocks."),
        QStringLiteral("n"));
}

// Returns false at the first invalid option, and o may then already be partly filled. Numeric
// options that are absent keep o's incoming values.
bool HostSimCommandLine::read(const QCommandLineParser& p, HostSimOptions& o, QString* error) const {
    const auto opt = [&](const char* name) -> const QCommandLineOption& { return find(options_, QLatin1String(name)); };
    o.address = p.value(opt("address"));
    // A relative folder is resolved against the current working directory at this moment. With no
    // flag, "samples" becomes <cwd>/samples.
    o.spoolRoot = QDir(p.value(opt("spool"))).absolutePath();
    o.user = p.value(opt("user"));
    o.password = p.value(opt("password"));
    o.acceptAnyUser = p.isSet(opt("any-user"));
    o.listen = !p.isSet(opt("no-listener"));
    o.frameLogFile = p.value(opt("frame-log"));
    // The value goes through an int so that the range 1..65535 is checked before it is narrowed to
    // quint16.
    int port = o.listenerPort;
    if (!readInt(p, opt("listener-port"), port, error, 1, 65535)) return false;
    o.listenerPort = static_cast<quint16>(port);
    // "17851-18050" splits into two numbers. "18050" alone gives one part and "-5" an empty first
    // part, so both are rejected. "18050-17851" fails because first > last.
    const QStringList range = p.value(opt("job-ports")).split(QLatin1Char('-'));
    bool ok1 = false, ok2 = false;
    // QStringList::value gives an empty string for a missing index, which then fails toInt instead
    // of reading out of range.
    const int first = range.value(0).toInt(&ok1), last = range.value(1).toInt(&ok2);
    if (range.size() != 2 || !ok1 || !ok2 || first < 1 || last > 65535 || first > last) {
        if (error) *error = QStringLiteral("--job-ports: expected first-last, got %1").arg(p.value(opt("job-ports")));
        return false;
    }
    o.firstJobPort = static_cast<quint16>(first);
    o.lastJobPort = static_cast<quint16>(last);
    if (!readInt(p, opt("preview-pages"), o.previewPages, error, 1)) return false;
    // These values are only validated here and are stored by jobPortsAtStart. 0 is allowed. toUInt
    // fails on "-1", so negative text is caught by !ok.
    for (const QString& v : p.values(opt("open-job-port"))) {
        bool ok = false;
        if (v.toUInt(&ok) > 65535 || !ok) {
            if (error) *error = QStringLiteral("--open-job-port: not a port from 0 to 65535: %1").arg(v);
            return false;
        }
    }

    HostSimFaults& f = o.faults;
    f.refuseSignOn = p.isSet(opt("refuse-signon"));
    f.silentSignOn = p.isSet(opt("silent-signon"));
    // jobPortReply stays empty unless the flag is given. The 0..99999 range keeps the number
    // within five digits.
    if (p.isSet(opt("bad-job-port"))) {
        int n = 0;
        if (!readInt(p, opt("bad-job-port"), n, error, 0, 99999)) return false;
        f.jobPortReply = n;
    }
    if (p.isSet(opt("version-letter"))) {
        const QString v = p.value(opt("version-letter"));
        // Only a single character with a code of 127 or below is accepted, so the cast to char
        // keeps its value.
        if (v.size() != 1 || v.at(0).unicode() > 127) {
            if (error) *error = QStringLiteral("--version-letter: one character expected");
            return false;
        }
        f.versionLetter = static_cast<char>(v.at(0).unicode());
    }
    // The || chain stops at the first failure, so later fault fields keep their values. split
    // needs at least 1 because 0 means off. The other counts accept 0, and leaving them absent
    // keeps -1 (off).
    if (!readInt(p, opt("late-job-port"), f.lateJobPortMs, error) || !readInt(p, opt("delay"), f.replyDelayMs, error) ||
        !readInt(p, opt("split"), f.pieceBytes, error, 1) || !readInt(p, opt("split-gap"), f.pieceGapMs, error) ||
        !readInt(p, opt("byte-every"), f.byteEveryMs, error) ||
        !readInt(p, opt("silent-after"), f.silentAfter, error) || !readInt(p, opt("drop-after"), f.dropAfter, error) ||
        !readInt(p, opt("drop-partial"), f.dropPartialBytes, error, 0, 1024) ||
        !readInt(p, opt("invalid-after"), f.invalidAfterBlocks, error))
        return false;
    f.endlessMore = p.isSet(opt("endless-more"));
    f.repeatList = p.isSet(opt("repeat-list"));
    if (p.isSet(opt("width-code"))) {
        const QString w = p.value(opt("width-code"));
        // Three characters are required, matching the 3-character width code that make puts at the
        // end of a reply.
        if (w.size() != 3) {
            if (error) *error = QStringLiteral("--width-code: three characters expected, e.g. \" 81\"");
            return false;
        }
        f.widthCode = w.toStdString();
    }
    return true;
}

// Does no checking of its own. Call it only after read has succeeded, because toUInt turns an
// unparsable value into 0, which means the next free port.
std::vector<quint16> HostSimCommandLine::jobPortsAtStart(const QCommandLineParser& p) const {
    std::vector<quint16> out;
    for (const QString& v : p.values(find(options_, QStringLiteral("open-job-port"))))
        out.push_back(static_cast<quint16>(v.toUInt()));
    return out;
}

bool HostSimCommandLine::listRequested(const QCommandLineParser& p) const {
    return p.isSet(find(options_, QStringLiteral("list")));
}

// Walks every library and each of its output queues in SpoolStore's order, giving one line per
// queue and one per spooled file. WithRefused includes refused files, marked ", refused". Files
// with a problem show only the reason and are counted in *leftOut, which starts at 0.
QString HostSimCommandLine::listing(const QString& spoolRoot, int* leftOut) {
    const SpoolStore store(spoolRoot);
    QString out;
    if (leftOut) *leftOut = 0;
    for (const std::string& lib : store.libraries())
        for (const OutputQueueInfo& q : store.outputQueues(lib)) {
            out += QStringLiteral("%1/%2  %3\n")
                       .arg(QString::fromStdString(lib), QString::fromStdString(q.name),
                            QString::fromLatin1(q.description.c_str()));
            for (const SpooledFileInfo& f : store.spooledFiles(q, SpoolStore::WithRefused)) {
                if (!f.problem.empty()) {
                    out += QStringLiteral("  %1 left out: %2\n")
                               .arg(QFileInfo(f.path).fileName(), QString::fromStdString(f.problem));
                    if (leftOut) ++*leftOut;
                    continue;
                }
                // With name QSYSPRT, job number 123456, user SWUSER, job QPADEV0001, number 7, 3
                // pages and width 132, this produces "  QSYSPRT    job 123456/SWUSER/QPADEV0001
                // #0007  3 pages, width 132". The name is padded to 10 and the number zero-filled
                // to 4.
                out += QStringLiteral("  %1 job %2/%3/%4 #%5  %6 pages, width %7%8\n")
                           .arg(QString::fromStdString(f.name).leftJustified(10))
                           .arg(QString::fromStdString(f.jobNumber), QString::fromStdString(f.user),
                                QString::fromStdString(f.job))
                           .arg(f.number, 4, 10, QLatin1Char('0'))
                           .arg(f.pages)
                           .arg(f.width)
                           .arg(f.refuse ? QStringLiteral(", refused") : QString());
            }
        }
    return out;
}

// A raw string literal keeps the layout and quotes verbatim. The text starts with a newline.
QString HostSimCommandLine::manual() {
    static const char* const text = R"TXT(
The substitute host
  hostsim speaks the host side of the client's wire protocol on loopback (or
  any address): the listener (default port 17850) takes two test messages, the
  sign-on with the scrambled user ID and password (checked by scrambling
  --user and --password the same way), answers with the job port and the
  version letter "E", and takes the acknowledgement. The job port (one per
  signed-on client, from 17851..18050; it closes when its client goes) answers
  every 124-byte request with one 1024-byte reply:
    Q  output-queue list ("*ALL" in columns 1-10) or check of one queue
    F  spooled-file list of a queue (or "*ALL") for *CURRENT, *ALL or a user
    W  download of a spooled file's pages; record slots of width 80, 132,
       198 or 990 with their skip/space prefixes
    P  preview: as W, at most --preview-pages pages
    X  in column 100: cancel; answered with an empty "(END)" block
  A reply that does not hold the whole answer says "(MORE)" and the host keeps
  its place: the client sends the identical request for the next block. The
  last block says "(END)", a refusal "(INVALID)".

Spool folder (--spool; full description in hostsim/README.md)
  <spool>/libl                      optional: the library list for *LIBL
  <spool>/<LIBRARY>/<OUTQ>/          one folder per library and output queue
  <spool>/<LIBRARY>/<OUTQ>/description   optional: the queue's description
  <spool>/<LIBRARY>/<OUTQ>/*.splf    one file per spooled file, in name order
  A .splf file holds attribute lines "key=value" (name, job, user, jobnumber,
  number, pages, formtype, date YYYY-MM-DD, time hh:mm:ss, userdata, width,
  refuse), then a line "[records]", then one line per record: 3 characters
  skip-to-line, 1 character space-before, the text. An empty line is sent as an
  empty slot. Bytes are Windows-1252.

Faults
  The fault options make the host misbehave so that the client's error paths
  can be seen: a refused or unanswered sign-on, a bad job port number, a wrong
  version letter, a job port that listens late, replies that come late, in
  pieces, or not at all, a connection that drops, lists that never end, a bad
  record width code, a download refused half-way.

Frame log (--frame-log)
  Every frame received, byte for byte, one entry each:
    <listener|job> <port> #<connection> <length>[ partial]
    <the frame's bytes>
)TXT";
    return QString::fromLatin1(text);
}
