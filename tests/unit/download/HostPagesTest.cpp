#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/unit/download/PagesOfEveryDestination.h"

// The host's pages, checked against nothing of the client's: where each
// record goes follows from the skips and spacings the host sent alone.
namespace {
std::optional<int> numberIn(const std::string& field) {
    if (field.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    return std::stoi(field);
}

// The host's page and line of each record. The host numbers its pages with
// a counter that starts at 1, that a skip sets and a spacing digit adds to
// (a record with neither, one): a skip below the counter begins a page. A skip to a line already printed
// on the page, like an overprint (spacing 0), prints over it; a spacing of n
// moves n lines down; neither, one line down.
struct HostPlace {
    int page, line;
    bool overprint;
};
std::vector<HostPlace> hostPlaces(const std::vector<Record>& records) {
    std::vector<HostPlace> out;
    int page = 0, line = 0, counter = 1;
    for (const Record& r : records) {
        const int digit = r.spacing >= '0' && r.spacing <= '9' ? r.spacing - '0' : 0;
        if (const auto skip = numberIn(r.skip)) {
            const int s = std::max(*skip, 1);
            const bool newPage = page == 0 || s < counter;
            if (newPage) ++page;
            out.push_back({page, s, !newPage && s <= line});
            line = s;
            counter = s + digit;
            continue;
        }
        page = std::max(page, 1);
        const bool overprint = r.spacing == '0' && line > 0;
        if (!overprint) line += r.spacing == ' ' ? 1 : std::max(digit, 1);
        counter += r.spacing == ' ' ? 1 : digit;
        out.push_back({page, line, overprint});
    }
    return out;
}

// Where a destination that cannot print over a line puts the records: an
// overprint on the first free line below, a record on its host line or the
// first free line below it. With a page length (the text file's) a host
// line below the page's end goes on to the file's next page; the pages are
// that long unless overprints left no empty line to take.
struct OwnLines {
    Placement placed;
    std::vector<int> pageLengths;
};
OwnLines ownLines(const std::vector<Record>& records, int length = 0) {
    const std::vector<HostPlace> host = hostPlaces(records);
    OwnLines out;
    int hostPage = 0, part = 0, last = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const HostPlace& h = host[i];
        if (h.page != hostPage) {
            hostPage = h.page;
            part = last = 0;
            out.pageLengths.push_back(0);
        }
        int line = last + 1;
        if (!h.overprint) {
            const int k = length > 0 ? (h.line - 1) / length : 0;
            for (; part < k; ++part, last = 0) out.pageLengths.push_back(0);
            line = std::max(h.line - k * length, last + 1);
        }
        last = line;
        out.pageLengths.back() = std::max(out.pageLengths.back(), line);
        if (!records[i].text.empty()) out.placed.push_back({int(out.pageLengths.size()), line, records[i].text});
    }
    if (length > 0)
        for (int& n : out.pageLengths) n = std::max(n, length);
    return out;
}

// One line per record, one page.
Placement oneLineEach(const std::vector<Record>& records) {
    Placement out;
    for (size_t i = 0; i < records.size(); ++i)
        if (!records[i].text.empty()) out.push_back({1, int(i) + 1, records[i].text});
    return out;
}

// A file of pages: the page mark's lines before each page after the first
// (none: the pages are their lengths), then the page's lines.
std::vector<std::string> pagedFile(const OwnLines& o, const std::vector<std::string>& mark) {
    std::vector<std::string> out;
    auto placed = o.placed.begin();
    for (size_t p = 0; p < o.pageLengths.size(); ++p) {
        if (p > 0) out.insert(out.end(), mark.begin(), mark.end());
        for (int l = 1; l <= o.pageLengths[p]; ++l) {
            const bool here = placed != o.placed.end() && placed->page == int(p) + 1 && placed->line == l;
            out.push_back(here ? (placed++)->text : std::string());
        }
    }
    return out;
}

// The page objects' lines of a PDF of this writer: one text object a page,
// each row begun by T*.
Placement pdfRows(const std::string& pdf) {
    Placement out;
    int page = 0;
    for (size_t at = pdf.find("\nBT"); at != std::string::npos; at = pdf.find("\nBT", at + 1)) {
        ++page;
        const size_t end = pdf.find("\nET", at);
        int row = 0;
        for (size_t i = at; i < end; ++i) {
            if (pdf.compare(i, 3, "T* ") == 0) ++row;
            if (pdf[i] != '(') continue;
            std::string text;
            for (++i; i < end && pdf[i] != ')'; ++i) text += pdf[i] == '\\' ? pdf[++i] : pdf[i];
            const size_t last = text.find_last_not_of(' ');
            if (last != std::string::npos) out.push_back({page, row, text.substr(0, last + 1)});
        }
    }
    return out;
}

Placement mailPartRows(const std::vector<MailDirectives::Row>& rows) {
    Placement out;
    int page = 1, line = 0;
    for (const MailDirectives::Row& r : rows) {
        if (r.kind == MailDirectives::Row::PageBreak) {
            ++page;
            line = 0;
            continue;
        }
        ++line;
        if (r.kind == MailDirectives::Row::Text && !r.text.trimmed().isEmpty())
            out.push_back({page, line, Codec::fromUnicode(r.text)});
    }
    return out;
}

// A report as a host may send it, and the options it is downloaded with.
struct HostReport {
    unsigned seed = 0;
    const char* widthCode = " 80";
    const char* pageLength = "66";
    bool removeBlank = false, suppress = false;
    std::vector<Record> records;
};

std::string describe(const HostReport& r) {
    std::ostringstream os;
    os << "seed " << r.seed << ", width" << r.widthCode << ", page length " << r.pageLength
       << (r.removeBlank ? ", blank lines removed" : "") << (r.suppress ? ", overprinting suppressed" : "") << ", "
       << r.records.size() << " records (skip, spacing, text):";
    for (const Record& rec : r.records) os << "\n  [" << rec.skip << "][" << rec.spacing << "] " << rec.text;
    return os.str();
}

// Skips above, at and below the host's line and beyond the page length,
// spacings of 0 to 3, records with neither, blank records; a page range of
// the host's pages; overprints left out when the host is told to.
HostReport generatedReport(unsigned seed) {
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    HostReport r;
    r.seed = seed;
    r.widthCode = std::array{" 80", "132", "198", "990"}[size_t(pick(4))];
    r.pageLength = std::array{"66", "88", "Variable"}[size_t(pick(3))];
    r.removeBlank = pick(5) == 0;
    r.suppress = pick(3) == 0;
    const auto skip = [](int s) {
        char field[16];
        std::snprintf(field, sizeof field, "%03d", s);
        return std::string(field);
    };
    std::vector<Record> all{{skip(1 + pick(5)), ' ', "R1 TITLE"}};
    int line = std::stoi(all[0].skip);
    const int count = 1 + pick(45);
    for (int i = 2; i <= count; ++i) {
        Record rec{
            "   ", ' ',
            "R" + std::to_string(i) + std::string(size_t(pick(3)), ' ') + " AMOUNT " + std::to_string(pick(100000))};
        // A slot of blanks alone is no record: a blank one has a spacing at least.
        if (pick(10) == 0) rec.text.clear();
        const int kind = line > 120 ? 0 : pick(10);
        if (kind <= 2 || kind == 9) {
            int s;
            switch (line > 120 ? 0 : pick(5)) {
                case 0: s = 1 + pick(std::max(line - 1, 1)); break;  // above: a new page
                case 1: s = line; break;                             // at: a new page too
                case 2: s = 60 + pick(41); break;                    // about the page length and beyond
                default: s = line + 1 + pick(6);                     // below
            }
            rec.skip = skip(s);
            if (kind == 9) rec.spacing = char('1' + pick(3));  // the skip places it
            line = s;
        } else if (kind <= 5) {
            rec.spacing = char('1' + pick(3));
            line += rec.spacing - '0';
        } else if (kind <= 7) {
            rec.spacing = '0';
        } else if (rec.text.empty()) {
            rec.spacing = '1';
            line += 1;
        } else {
            line += 1;
        }
        all.push_back(rec);
    }
    // The host sends the pages asked for, and leaves out overprints when told to.
    const std::vector<HostPlace> host = hostPlaces(all);
    const int from = 1 + pick(host.back().page), to = from + pick(host.back().page - from + 1);
    for (size_t i = 0; i < all.size(); ++i)
        if (host[i].page >= from && host[i].page <= to && !(r.suppress && host[i].overprint))
            r.records.push_back(all[i]);
    return r;
}

enum class Where {
    TextFile,
    MailTextAttachment,
    Prtctl,
    Fcfc,
    AutomaticMailWorkFile,
    MailPart,
    Pdf,
    Html,
    Xml,
    Printer,
    Preview,
    FullView,
    ExcelWorkFile,
    Lotus123WorkFile,
    WordWorkFile,
    Word6WorkFile,
    WordProWorkFile,
};
const char* nameOf(Where w) {
    static const char* const names[] = {"TextFile",
                                        "MailTextAttachment",
                                        "Prtctl",
                                        "Fcfc",
                                        "AutomaticMail",
                                        "MailPart",
                                        "Pdf",
                                        "Html",
                                        "Xml",
                                        "Printer",
                                        "Preview",
                                        "FullView",
                                        "ExcelWorkFile",
                                        "Lotus123WorkFile",
                                        "WordWorkFile",
                                        "Word6WorkFile",
                                        "WordProWorkFile"};
    return names[int(w)];
}

class HostPages : public PagesOfEveryDestination, public ::testing::WithParamInterface<Where> {
protected:
    // Empty when the destination holds every record where the host put it;
    // else what differs.
    std::string mismatch(Where where, const HostReport& r) {
        widthCode = r.widthCode;
        options.pageLength = QString::fromLatin1(r.pageLength);
        options.removeBlankLines = r.removeBlank;
        options.suppressOverprinting = r.suppress;
        options.printControl = options.fcfc = false;
        options.destination = Destination::TextFile;
        const std::vector<Record>& records = r.records;
        // Read here, not by the program's own reader of the option.
        const std::optional<int> length = std::isdigit(static_cast<unsigned char>(r.pageLength[0]))
                                              ? std::optional<int>(std::atoi(r.pageLength))
                                              : std::nullopt;
        const auto lines = [&](ProcessCode code) { return fileLines(transfer(code, records)); };
        const auto asSent = [&] {
            std::vector<std::string> out;
            for (const Record& rec : records) {
                std::string slot = SpoolReplies::slot(widthOf(), rec);
                slot.erase(slot.find_last_not_of(' ') + 1);
                out.push_back(std::move(slot));
            }
            return out;
        };
        const auto paged = [&](const std::vector<std::string>& mark, int pageLength = 0) {
            if (r.removeBlank) {
                std::vector<std::string> out;
                for (const Record& rec : records) out.push_back(rec.text);
                return out;
            }
            return pagedFile(ownLines(records, pageLength), mark);
        };
        const auto textPages = [&] { return length ? paged({}, *length) : paged({"\f"}); };
        const Placement own = r.removeBlank ? oneLineEach(records) : ownLines(records).placed;
        switch (where) {
            // With a page length the pages are their lengths; else a form feed ends each.
            case Where::TextFile: return differ(lines(LayoutOf(Destination::TextFile)), textPages());
            case Where::MailTextAttachment:
                options.destination = Destination::OutlookMail;
                return differ(lines(LayoutOf(Destination::TextFile)), textPages());
            case Where::Prtctl:
                options.printControl = true;
                return differ(lines(LayoutOf(Destination::TextFile)), asSent());
            case Where::AutomaticMailWorkFile: return differ(lines(ProcessCode::AutoMail), asSent());
            case Where::Fcfc: {
                // Printed over the line, as the host does.
                options.printControl = options.fcfc = true;
                Placement host;
                const std::vector<HostPlace> places = hostPlaces(records);
                for (size_t i = 0; i < records.size(); ++i)
                    if (!records[i].text.empty()) host.push_back({places[i].page, places[i].line, records[i].text});
                return differ(asaPlacement(lines(LayoutOf(Destination::TextFile))), host);
            }
            case Where::MailPart: {
                QStringList part;
                for (const std::string& l : asSent()) part << Codec::toUnicode(l);
                const std::vector<MailDirectives::Row> rows = MailDirectives::layout(part, r.removeBlank);
                if (std::string rowsDiffer = differ(mailPartRows(rows), own); !rowsDiffer.empty()) return rowsDiffer;
                // The part's text file, as it is mailed.
                TextPartFile file(true);
                const QString name = path("part.txt");
                QFile::remove(name);
                file.open(name, QString::fromLatin1(r.widthCode));
                for (const MailDirectives::Row& row : rows)
                    row.kind == MailDirectives::Row::PageBreak ? file.newPage() : file.line(row.text);
                if (!file.close()) return "the part file was not written: " + file.error().toStdString();
                if (std::string textDiffers = differ(fileLines(ReadFileBytes(name)), paged({"\f"}));
                    !textDiffers.empty() || r.removeBlank)
                    return textDiffers;
                // And as a PDF: a PDF page for each host page.
                const QString pdfName = path("part.pdf");
                QFile::remove(pdfName);
                const std::unique_ptr<PartFile> pdf = MakePdfPartFile();
                pdf->open(pdfName, QString::fromLatin1(r.widthCode));
                for (const MailDirectives::Row& row : rows)
                    row.kind == MailDirectives::Row::PageBreak ? pdf->newPage() : pdf->line(row.text);
                if (!pdf->close()) return "the PDF part was not written: " + pdf->error().toStdString();
                return differ(pdfRows(ReadFileBytes(pdfName)), own);
            }
            case Where::Pdf:
                // "Remove blank lines" plays no part in a PDF.
                return differ(pdfRows(document(ProcPDF, "report.pdf", records)), ownLines(records).placed);
            case Where::Html: return differ(htmlPlacement(document(ProcHtml, "report.html", records)), own);
            case Where::Xml: return differ(xmlPlacement(document(ProcXml, "report.xml", records)), own);
            case Where::Printer: {
                serve(records);
                t.ctx.mode.gBatchMode = t.ctx.mode.gBatchNoDialogs = true;
                const bool printed = bool(PrintSpoolFileToPrinter(t.ctx, options, screen, SampleRow()));
                t.ctx.mode.gBatchMode = t.ctx.mode.gBatchNoDialogs = false;
                if (!printed || t.printer->documents().empty()) return "nothing printed";
                return differ(printerPlacement(t.printer->documents().back()), own);
            }
            case Where::Preview: {
                serve(records);
                PreviewText preview(!r.removeBlank);
                ExchangeStyle style;
                RunSpoolExchange(t.ctx, DownloadRequestFor(options, SampleRow()).build(), style, preview, screen);
                const std::vector<std::string> got = fileLines(preview.bytes());
                const std::string rule(widthOf() == 80 ? 80 : 132, '_');
                return differ(placeLines(got, [&](size_t i) -> size_t { return got[i] == rule ? 1 : 0; }), own);
            }
            case Where::FullView: {
                const std::string w(size_t(widthOf()), '_');
                std::vector<std::string> got = lines(LayoutOf(Destination::ViewEntireReport));
                // The separator: an empty line, a rule and the page's number.
                std::vector<std::string> expected;
                int page = 1;
                for (const std::string& l : paged({"<separator>"}))
                    if (l == "<separator>") {
                        ++page;
                        for (const std::string& s :
                             {std::string(), w, std::string(w.size() + 1, ' ') + std::to_string(page)})
                            expected.push_back(s);
                    } else {
                        expected.push_back(l);
                    }
                return differ(got, expected);
            }
            case Where::ExcelWorkFile: return differ(lines(LayoutOf(Destination::MicrosoftExcel)), paged({"\x95"}));
            case Where::Lotus123WorkFile: return differ(lines(LayoutOf(Destination::Lotus123)), paged({"\x95"}));
            case Where::WordWorkFile: return differ(lines(LayoutOf(Destination::MicrosoftWord)), paged({"\x95"}));
            case Where::Word6WorkFile: return differ(lines(LayoutOf(Destination::MicrosoftWord695)), paged({"\x95"}));
            case Where::WordProWorkFile: return differ(lines(LayoutOf(Destination::LotusWordPro)), paged({"\x95"}));
        }
        return "no such destination";
    }

    int widthOf() const { return std::stoi(widthCode); }

    template <class T>
    static std::string differ(const std::vector<T>& got, const std::vector<T>& expected) {
        if (got == expected) return {};
        std::ostringstream os;
        size_t i = 0;
        while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
        os << "first difference at item " << i << " of " << got.size() << " (expected " << expected.size() << "): got ";
        if (i < got.size()) PrintTo(got[i], &os);
        os << ", expected ";
        if (i < expected.size()) PrintTo(expected[i], &os);
        return os.str();
    }
    static void PrintTo(const std::string& s, std::ostream* os) { *os << '"' << s << '"'; }
    static void PrintTo(const Placed& p, std::ostream* os) { ::PrintTo(p, os); }

    // The shortest record sequence that still fails, found by leaving records out.
    HostReport shortestFailing(Where where, HostReport r) {
        for (bool shorter = true; shorter;) {
            shorter = false;
            for (size_t i = 0; i < r.records.size() && r.records.size() > 1; ++i) {
                HostReport less = r;
                less.records.erase(less.records.begin() + std::ptrdiff_t(i));
                if (!mismatch(where, less).empty()) {
                    r = less;
                    shorter = true;
                    --i;
                }
            }
        }
        return r;
    }
};
}  // namespace

TEST_P(HostPages, EveryRecordOnItsHostPageAndLine) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const HostReport r = generatedReport(seed);
        const std::string why = mismatch(GetParam(), r);
        if (why.empty()) continue;
        const HostReport shortest = shortestFailing(GetParam(), r);
        ADD_FAILURE() << nameOf(GetParam()) << ": " << why << "\n"
                      << describe(r) << "\nshortest failing: " << mismatch(GetParam(), shortest) << "\n"
                      << describe(shortest);
        return;
    }
}

TEST_P(HostPages, AFormAnUnderlinedHeadingAndALongPage) {
    const struct {
        const char* what;
        std::vector<Record> records;
    } fixtures[] = {{"three-page form", threePageForm()},
                    {"underlined headings", kUnderlinedHeadings},
                    {"71-line page", kLongPage},
                    {"skip to its own line", kSkipToItsLine}};
    for (const auto& f : fixtures)
        for (const char* length : {"66", "88", "Variable"})
            for (const bool suppress : {false, true}) {
                HostReport r{.seed = 0, .widthCode = " 80", .pageLength = length, .suppress = suppress};
                for (const Record& rec : f.records)
                    if (!suppress || rec.spacing != '0') r.records.push_back(rec);
                EXPECT_EQ(mismatch(GetParam(), r), "") << f.what << "\n" << describe(r);
            }
}

INSTANTIATE_TEST_SUITE_P(EveryDestination, HostPages,
                         ::testing::Values(Where::TextFile, Where::MailTextAttachment, Where::Prtctl, Where::Fcfc,
                                           Where::AutomaticMailWorkFile, Where::MailPart, Where::Pdf, Where::Html,
                                           Where::Xml, Where::Printer, Where::Preview, Where::FullView,
                                           Where::ExcelWorkFile, Where::Lotus123WorkFile, Where::WordWorkFile,
                                           Where::Word6WorkFile, Where::WordProWorkFile),
                         [](const auto& info) { return std::string(nameOf(info.param)); });
