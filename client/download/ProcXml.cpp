/*
 * Writes a spooled file as an XML document. ProcXml hands an XmlSink to RunDocumentDownload. When
 * the host accepts, the sink opens a new file and writes the declaration and an Attributes block
 * cut from fixed columns of the row. Each record's skip and spacing become attributes; the record
 * then goes through a PageModel, whose callbacks pageBreak, emptyLines and line write numbered
 * Page and Line elements. writeEnd closes the last page and the document.
 */
#include "ProcXml.h"

#include <algorithm>
#include <optional>

#include "DocumentDownload.h"
#include "PageModel.h"
#include "ProcTxt.h"
#include "ReportFile.h"
#include "RunContext.h"
#include "SpoolDownload.h"

namespace {
inline void appendXmlChar(std::string& out, char ch, bool escapeAngles) {
    // "&" is always escaped. Angle brackets are escaped only when asked; otherwise they face the
    // same IsShownByte test as any byte, and a rejected byte becomes a blank.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '&')
        out += "&amp;";
    else if (escapeAngles && c == '<')
        out += "&lt;";
    else if (escapeAngles && c == '>')
        out += "&gt;";
    else
        out += IsShownByte(c) ? ch : ' ';
}

// A record's text in an element: "<" and ">" of the host become "{" and "}",
// as stored files have them. Runs of characters that stay as they are go in
// whole: this runs for every character of the report.
void appendRecordText(std::string& out, std::string_view text) {
    // start marks the first byte not yet copied, and each byte that must change first flushes the
    // run before it. For example, "a<b" copies "a", adds "{", and "b" goes in after the loop.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '&' && c != '<' && c != '>' && IsShownByte(c)) continue;
        out.append(text.data() + start, i - start);
        if (c == '&')
            out += "&amp;";
        else
            out += c == '<' ? '{' : c == '>' ? '}' : ' ';
        start = i + 1;
    }
    // The last run, or the whole text when nothing needed changing.
    out.append(text.data() + start, text.size() - start);
}

std::string digits(long long v, int width) {
    std::string s = std::to_string(v);
    // Pads on the left with zeros to the width and keeps longer numbers whole: digits(7, 3) is
    // "007", digits(1234, 3) is "1234".
    return s.size() < size_t(width) ? std::string(width - s.size(), '0') + s : s;
}

std::string element(const char* name, const std::string& value) {
    // Element values are trimmed, then escaped with angle brackets.
    return std::string("<") + name + ">" + XmlText(Trim(value), true) + "</" + name + ">";
}

class XmlSink : public LineDocumentSink, private PageCanvas {
public:
    XmlSink(RunContext& ctx, const SpoolFileRow& row, bool removeBlank, QString fileName)
        : ctx_(ctx),
          row_(row),
          fileName_(std::move(fileName)),
          format_(removeBlank ? 7 : 3),
          pages_(PageModelOptions{.layout = !removeBlank}) {}

    void accepted(const std::string& widthCode) override {
        width_ = RecordWidth(widthCode);
        // The XML file is always written new, never appended to.
        file_.open(ctx_, fileName_, false, nameWasFree);
        const QDateTime now = ctx_.services.now();
        const QDate d = now.date();
        const QTime t = now.time();
        const std::string downloaded = digits(d.year(), 4) + "/" + digits(d.month(), 2) + "/" + digits(d.day(), 2) +
                                       " " + digits(t.hour(), 2) + ":" + digits(t.minute(), 2) + ":" +
                                       digits(t.second(), 2);
        // The encoding is named so that parsers read the bytes above 127.
        file_.writeLine("<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
        file_.writeLine("<Report>");
        file_.writeLine("<Attributes>");
        file_.writeLine(element("SpoolFile", row_.columns(1, 10)));
        file_.writeLine(element("JobName", row_.jobName()));
        file_.writeLine(element("User", row_.columns(12, 21)));
        file_.writeLine(element("JobNumber", row_.columns(68, 73)));
        file_.writeLine(element("Sequence", row_.spooledFileNumber()));
        file_.writeLine(element("UserData", row_.columns(93, 102)));
        file_.writeLine(element("DateCreated", row_.columns(48, 66)));
        file_.writeLine(element("DateDownloaded", downloaded));
        file_.writeLine(element("PageCount", row_.columns(33, 37)));
        file_.writeLine(element("Forms", row_.columns(38, 47)));
        file_.writeLine("</Attributes>");
        file_.writeLine("<Pages>");
    }

    void record(const SpoolRecordSlot& slot) override {
        // "<" and ">" of the host become "{" and "}", as stored files have them.
        skip_.assign(slot.skip);
        spacing_.assign(slot.spacing);
        for (std::string* s : {&skip_, &spacing_})
            for (char& c : *s) c = c == '<' ? '{' : c == '>' ? '}' : c;
        // A page opens with the skip and spacing of its first record, as they arrived.
        if (page_ == 0) openPage();
        const std::optional<int> skip = slot.skipLine();
        const std::optional<int> spacing = slot.spacingLines();
        // For 132-column reports the parsed skip is written as three digits, so 5 becomes "005".
        // Other widths keep the host's text, and no skip gives "000".
        if (skip)
            skipAttr_ = width_ == 132 ? digits(*skip, 3) : skip_;
        else
            skipAttr_.assign("000");
        // When there is no spacing, the attribute is "1".
        spaceAttr_.assign(spacing ? std::string_view(spacing_) : std::string_view("1"));
        pages_.record(skip, spacing, RightTrimmed(slot.text), *this);
    }

private:
    void writeEnd() override {
        // A report without records never opened a page, so only the closing tags are written.
        if (page_ > 0) closePage();
        file_.writeLine("</Pages>");
        file_.writeLine("</Report>");
    }
    void openPage() {
        // Pages count from 1 into the element name, e.g. Page000001.
        ++page_;
        file_.writeLine("<Page" + digits(page_, 6) + " skip=\"" + XmlText(skip_, true) + "\" space=\"" +
                        XmlText(spacing_, true) + "\">");
    }
    void closePage() { file_.writeLine("</Page" + digits(page_, 6) + ">"); }

    void pageBreak(int) override {
        closePage();
        openPage();
        // Line numbering restarts on each new page.
        next_ = 1;
    }
    void emptyLines(int count) override {
        // Blank lines take consecutive numbers from next_ and carry no attributes.
        for (int i = 0; i < count; ++i, ++next_) {
            const std::string number = digits(next_, format_);
            file_.writeLine("<Line" + number + "></Line" + number + ">");
        }
    }
    void line(std::string_view text, int, int at) override {
        // at is the line's place on the page, and the next blank line is numbered after it.
        next_ = at + 1;
        // The number without a string of its own: this runs for every record.
        char digitsOf[16];
        int n = 0;
        // Digits come out lowest first and are padded with zeros up to format_. For example, 42
        // with format_ 3 gives "240", which is reversed to "042"; 0 gives "000".
        for (int v = at; v > 0 || n < format_; v /= 10) digitsOf[n++] = char('0' + v % 10);
        std::reverse(digitsOf, digitsOf + n);
        const std::string_view number(digitsOf, size_t(n));
        // One line built in place: this runs for every record.
        line_.clear();
        line_ += "<Line";
        line_ += number;
        line_ += " skip=\"";
        AppendXmlText(line_, skipAttr_, true);
        // The spacing attribute is spelled "space" for 132-column reports and "Space" for every
        // other width.
        line_ += width_ == 132 ? "\" space=\"" : "\" Space=\"";
        AppendXmlText(line_, spaceAttr_, true);
        line_ += "\">";
        appendRecordText(line_, text);
        line_ += "</Line";
        line_ += number;
        line_ += '>';
        file_.writeLine(line_);
    }

    RunContext& ctx_;
    SpoolFileRow row_;
    QString fileName_;
    int format_;
    PageModel pages_;
    int width_ = 0;
    std::string skip_, spacing_, skipAttr_, spaceAttr_;
    std::string line_;
    int page_ = 0;
    int next_ = 1;
};
}  // namespace

std::string XmlText(std::string_view text, bool escapeAngles) {
    std::string out;
    // Leaves room for a few entities beyond the text itself.
    out.reserve(text.size() + 16);
    AppendXmlText(out, text, escapeAngles);
    return out;
}

void AppendXmlText(std::string& out, std::string_view text, bool escapeAngles) {
    for (char ch : text) appendXmlChar(out, ch, escapeAngles);
}

ReportResult ProcXml(RunContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                     const QString& fileName, const SpoolFileRow& row) {
    XmlSink sink(ctx, row, options.removeBlankLines, fileName);
    return RunDocumentDownload(ctx, options, progress, QStringLiteral("ProcXml"), fileName, row, sink);
}
