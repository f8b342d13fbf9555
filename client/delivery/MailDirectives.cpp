/*
 * Finds the mail directive lines of a report work file, cuts the file into parts at them, and lays
 * a part's lines out as rows. split reads the line source once and keeps only positions and
 * counts, so a caller reads a part's lines again from its `from` later. messages then groups
 * neighbouring parts into messages. layout feeds a part's lines through the page model, whose
 * canvas callbacks become Row values. The in-memory overloads wrap a QStringList in the callback
 * form.
 */
#include "MailDirectives.h"

#include <QRegularExpression>
#include <optional>

#include "client/download/PageModel.h"

namespace MailDirectives {
namespace {
const QLatin1String kKeyword("MAILTO:");

// Searches an upper-cased copy so the keyword matches in any case, and returns the index just past
// it, or -1; with "  1 MAILTO:a@x" the keyword sits at 4 and the result is 11.
qsizetype keywordEnd(const QString& line) {
    const qsizetype at = line.toUpper().indexOf(kKeyword);
    return at < 0 ? -1 : at + kKeyword.size();
}

QString recordText(const QString& line) { return line.mid(4); }

// Trims each ';' piece, drops empty ones and keeps only the first of duplicates, in order; with
// `lower`, "a@x; A@X;" gives the single entry "a@x", without it two entries.
QStringList splitList(const QString& list, bool lower) {
    QStringList out;
    for (const QString& piece : list.split(QLatin1Char(';'))) {
        const QString a = lower ? piece.trimmed().toLower() : piece.trimmed();
        if (!a.isEmpty() && !out.contains(a)) out << a;
    }
    return out;
}

// A numeric prefix field ("  3", " 1", "12 ") and its value.
bool numeric(const QString& field, int& value) {
    bool ok = false;
    value = field.trimmed().toInt(&ok);
    return ok && value >= 0;
}
}  // namespace

bool isDirective(const QString& line) { return keywordEnd(line) >= 0; }

QString shortList(const QString& line) {
    const qsizetype from = keywordEnd(line);
    if (from < 0) return {};
    // From the keyword to the first blank: "a@x;B@Y REPORT:Q" gives "a@x;B@Y"; with no blank, the
    // rest of the line.
    const qsizetype blank = line.indexOf(QLatin1Char(' '), from);
    return blank < 0 ? line.mid(from) : line.mid(from, blank - from);
}

QString longList(const QString& line) {
    const qsizetype from = keywordEnd(line);
    if (from < 0) return {};
    // The long list stops at "REPORT:" as written here and is then trimmed, so it may hold blanks
    // between addresses.
    const qsizetype report = line.indexOf(QLatin1String("REPORT:"), from);
    return (report < 0 ? line.mid(from) : line.mid(from, report - from)).trimmed();
}

bool isAddressList(const QString& text) {
    static const QRegularExpression address(QStringLiteral("^[^\\s@;,<>()]+@[^\\s@;,<>()]+$"));
    // Each non-blank piece must be one whole address with a single '@' and no blank or separator;
    // a text with only blanks and ';' gives false because `any` stays unset.
    const QStringList pieces = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    bool any = false;
    for (const QString& p : pieces) {
        if (p.trimmed().isEmpty()) continue;
        if (!address.match(p.trimmed()).hasMatch()) return false;
        any = true;
    }
    return any;
}

Split split(const LineSource& workLines, ListForm form) {
    Split out;
    // Points into out.parts and is reset right after each push_back, which may move the vector's
    // elements.
    Part* current = nullptr;
    bool header = false;  // right after a directive, where address lines may follow (long form)
    QString line;
    qint64 at = 0;
    while (workLines(line, at)) {
        if (isDirective(line)) {
            ++out.directives;
            // The part being closed records the first four characters, skip and space, of the
            // directive that ends it.
            if (current) current->endPrefix = line.left(4);
            const QString list = shortList(line);
            QStringList addresses = form == ListForm::Long ? splitList(longList(line), true) : splitList(list, false);
            out.parts.push_back(Part{list, addresses, 0, 0, {}});
            current = &out.parts.back();
            header = form == ListForm::Long;
            continue;
        }
        if (!current) continue;  // before the first directive: no recipient
        // In long form, only lines directly after a directive that are nothing but addresses join
        // the recipients; the first other line ends this state until the next directive.
        if (header && isAddressList(recordText(line).trimmed())) {
            for (const QString& a : splitList(recordText(line), true))
                if (!current->addresses.contains(a)) current->addresses << a;
            continue;
        }
        // Only the first counted line sets `from`; later lines just raise lineCount.
        header = false;
        // The address lines come first: the part's own lines follow one another.
        if (current->lineCount++ == 0) current->from = at;
    }
    // A directive with no line of its own before the next directive or the end is dropped and
    // counted in skipped, even when address lines followed it.
    std::vector<Part> kept;
    for (Part& p : out.parts) {
        if (p.lineCount == 0)
            ++out.skipped;
        else
            kept.push_back(std::move(p));
    }
    out.parts = std::move(kept);
    return out;
}

// Here `at` is the list index, so a part's `from` is the index of its first line.
Split split(const QStringList& workLines, ListForm form) {
    qsizetype i = 0;
    return split(
        [&](QString& line, qint64& at) {
            if (i >= workLines.size()) return false;
            at = i;
            line = workLines.at(i++);
            return true;
        },
        form);
}

// Only neighbours merge, compared by exact short-list text: lists A, A, B, A give three messages
// [A, A], [B], [A].
std::vector<std::vector<Part>> messages(const std::vector<Part>& parts) {
    std::vector<std::vector<Part>> out;
    for (const Part& p : parts) {
        if (out.empty() || out.back().front().list != p.list) out.emplace_back();
        out.back().push_back(p);
    }
    return out;
}

namespace {
// The rows of a part as the page model lays them out.
class RowCanvas : public PageCanvas {
public:
    // Keeps the caller's callback by reference, so the canvas must not outlive it; layout creates
    // both in one scope.
    explicit RowCanvas(const std::function<void(const Row&)>& row) : row_(row) {}
    void pageBreak(int) override { row_({Row::PageBreak, {}}); }
    void emptyLines(int count) override {
        for (int i = 0; i < count; ++i) row_({Row::Blank, QStringLiteral(" ")});
    }
    // Emits the record text set before each record call, not the view the model passes in.
    void line(std::string_view, int, int) override { row_({Row::Text, text}); }
    QString text;

private:
    const std::function<void(const Row&)>& row_;
};

// "  3" gives 3; a blank "   " gives nullopt.
std::optional<int> fieldValue(const QString& field) {
    int v = 0;
    return numeric(field, v) ? std::optional<int>(v) : std::nullopt;
}
}  // namespace

void layout(const std::function<bool(QString& line)>& partLines, bool removeLayout,
            const std::function<void(const Row&)>& row) {
    // A part ends with its last line: the directive after it belongs to the next part.
    PageModel pages(PageModelOptions{.layout = !removeLayout});
    RowCanvas canvas(row);
    QString line;
    while (partLines(line)) {
        canvas.text = recordText(line);
        // Characters 0 to 2 are the skip field, character 3 the space field, and the record text
        // starts at 4.
        pages.record(fieldValue(line.left(3)), fieldValue(line.mid(3, 1)), {}, canvas);
    }
}

std::vector<Row> layout(const QStringList& partLines, bool removeLayout) {
    std::vector<Row> rows;
    qsizetype i = 0;
    layout(
        [&](QString& line) {
            if (i >= partLines.size()) return false;
            line = partLines.at(i++);
            return true;
        },
        removeLayout, [&](const Row& r) { rows.push_back(r); });
    return rows;
}
}  // namespace MailDirectives
