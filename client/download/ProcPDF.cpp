/*
 * Turns a spooled-file download into a PDF through VB2PDF. ProcPDF reads the PDF options into
 * PdfOptions, failing with error 13 when a size is no number, then hands a PdfSink to
 * RunDocumentDownload. When the host accepts, the sink sets up the writer and starts the document,
 * using either the record width's best-fit page or the user's paper, font, leading and
 * orientation. Records pass through a PageModel, which calls back the sink's PageCanvas methods
 * for page breaks, blank lines and text. With best fit, lines gather in a HeldPdfPage and go out a
 * host page at a time; otherwise each line is written at once.
 */
#include "ProcPDF.h"

#include <optional>
#include <utility>

#include "DocumentDownload.h"
#include "PageModel.h"
#include "ProcTxt.h"
#include "ProcessType.h"
#include "ReportFile.h"
#include "RunContext.h"
#include "SpoolDownload.h"
#include "VB2PDF.h"
#include "client/connection/SettingValues.h"

std::optional<PdfBestFit> BestFitFor(int recordWidth) {
    switch (recordWidth) {
        case 80: return PdfBestFit{2, false, 11};
        case 132: return PdfBestFit{5, false, 12};
        case 198: return PdfBestFit{4, true, 9};
        case 990: return PdfBestFit{4, true, 7};
        default: return std::nullopt;
    }
}

// Codes run from 1 in list order, so "Wide" is 1 and "Letter" 9. The match is exact and
// case-sensitive, so any other text, "Best fit" included, gives none.
std::optional<int> PaperCodeOf(const QString& text) {
    static const char* const kPapers[] = {"Wide",  "Standard A4", "Narrow A5", "Tabloid", "Ledger",
                                          "Legal", "Statement",   "Executive", "Letter"};
    for (int i = 0; i < 9; ++i)
        if (text == QLatin1String(kPapers[i])) return i + 1;
    return std::nullopt;
}

void UseBestFit(VB2PDF& pdf, int recordWidth) {
    // Host pages are 66 lines; best fit keeps one on one PDF page.
    constexpr int kHostPageLines = 66;
    const std::optional<PdfBestFit> fit = BestFitFor(recordWidth);
    // A width with no best-fit page leaves paper, orientation and font as the writer had them.
    if (!fit) return;
    pdf.PaperSize = fit->paperSize;
    pdf.LandScape = fit->landscape;
    pdf.FontSize = fit->fontSize;
    // HeldPdfPage::write later fits each page to the number of lines it actually holds.
    pdf.Spacing.bestFit = true;
    pdf.Spacing.fitLines = kHostPageLines;
    // The widest reports would run off the paper: the page grows to hold a whole record.
    pdf.FitColumns = recordWidth;
}

std::string& HeldPdfPage::add() {
    // A host page with no skip would otherwise grow without end. At kLinesPerPage held lines, that
    // part is written out first.
    if (held_ >= size_t(kLinesPerPage)) {
        write();
        // The rest of the host page goes on a page of its own, fitted as this one.
        continued_ = true;
    }
    // held_ never exceeds lines_.size(), so a new slot is needed only when every existing one is
    // already in use.
    if (held_ == lines_.size()) lines_.emplace_back();
    return lines_[held_++];
}

void HeldPdfPage::write() {
    // The flag is taken and cleared even when nothing is held, so it never carries over to a later
    // page.
    const bool continued = std::exchange(continued_, false);
    if (held_ == 0) return;
    // Only a continuation needs its own page here. The first part of a host page goes on the page
    // that pageBreak already opened.
    if (continued) pdf_.NewPage();
    pdf_.FitPageLines(int(held_));
    for (size_t i = 0; i < held_; ++i) pdf_.WritePDF(lines_[i], true);
    // Slots are kept, not cleared: the next page's lines overwrite them in place.
    held_ = 0;
}

namespace {

// When bestFit is set, the other fields keep their defaults, because accepted ignores them. An
// empty paper keeps the writer's own paper.
struct PdfOptions {
    bool bestFit = false;
    std::optional<int> paper;
    int fontSize = 10;
    std::optional<int> vertical;  // none: "Auto"
    bool landscape = false;
};

// A whole number of points; none for a text that is no number (error 13).
std::optional<int> pointsOf(const QString& text) {
    // Surrounding blanks are allowed, so " 12 " gives 12. "12.5", "0" and "1000" give none.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 1 || v > 999) return std::nullopt;
    return v;
}
}  // namespace

bool IsPdfPointSize(const QString& text) { return pointsOf(text).has_value(); }

namespace {
// None when a size is no number.
std::optional<PdfOptions> pdfOptionsOf(const DownloadOptions& d) {
    PdfOptions o;
    // E-mail attachments always use best fit.
    const ProcessType* type = FindProcessType(d.destination);
    const bool email = type && type->mail;
    // Best fit is settled before any size is read, so a font text that is no number never fails a
    // best-fit or e-mail download.
    o.bestFit = d.pdfPaperSize == QLatin1String("Best fit") || email;
    if (o.bestFit) return o;
    o.paper = PaperCodeOf(d.pdfPaperSize);
    const std::optional<int> font = pointsOf(d.pdfFontSize);
    if (!font) return std::nullopt;
    o.fontSize = *font;
    // "Auto" leaves vertical empty; any other text must be a point size, or the options fail.
    if (d.pdfVertSize != QLatin1String("Auto")) {
        o.vertical = pointsOf(d.pdfVertSize);
        if (!o.vertical) return std::nullopt;
    }
    o.landscape = d.pdfLandscape;
    return o;
}

class PdfSink : public DocumentSink, private PageCanvas {
public:
    PdfSink(RunContext& ctx, const PdfOptions& o, QString creator, QString fileName)
        : ctx_(ctx), o_(o), creator_(std::move(creator)), fileName_(std::move(fileName)) {}

    void accepted(const std::string& widthCode) override {
        const int width = RecordWidth(widthCode);
        pdf_.Creator = creator_;
        // The creation time comes from the run's services clock.
        pdf_.Now = [this] { return ctx_.services.now(); };
        pdf_.Spacing.bestFit = o_.bestFit;
        if (o_.bestFit) {
            UseBestFit(pdf_, width);
        } else {
            if (o_.paper) pdf_.PaperSize = *o_.paper;
            pdf_.FontSize = o_.fontSize;
            pdf_.Spacing.vertical = o_.vertical;
            if (o_.vertical) pdf_.VertSpace = *o_.vertical;
            pdf_.LandScape = o_.landscape;
            // Nothing runs off the right edge: a report too wide for the paper gets a smaller font.
            pdf_.ShrinkToColumns = width;
        }
        width_ = width;
        pdf_.FileName = fileName_;
        pdf_.Output = ReportFile::optionsFor(ctx_, fileName_, false, nameWasFree);
        pdf_.StartPDF();
        // A file the writer newly created is reported to the connection here and again when the
        // document ends whole.
        if (pdf_.createdFile()) ctx_.connection.noteCreatedFile(pdf_.writtenPath());
    }
    void record(const SpoolRecordSlot& slot) override { pages_.record(slot, *this); }
    const PageModel* placing() const override { return &pages_; }
    QString completionNote() const override {
        // There is no note unless the text was set smaller than asked. For example, a font of 10
        // set at 8.5 names both sizes, and 8.0 shows as "8".
        if (pdf_.fontPoints() >= pdf_.FontSize) return {};
        return QStringLiteral(
                   "The text is set in %1 points instead of %2, so that all %3 columns fit across the paper.")
            .arg(QString::number(pdf_.fontPoints(), 'f', 1).remove(QStringLiteral(".0")))
            .arg(pdf_.FontSize)
            .arg(width_);
    }
    void finish(bool whole) override {
        // Held best-fit lines go out first in both cases, so a partial document still keeps its
        // last page.
        held_.write();
        if (whole) {
            pdf_.EndPDF();
            if (pdf_.createdFile()) ctx_.connection.noteCreatedFile(pdf_.writtenPath());
        } else {
            pdf_.EndPartialPDF();
        }
    }
    void abandon() noexcept override { pdf_.abandon(); }
    // A file the writer did not create was already there, so writing counts as replacing it.
    bool replacesEarlierFile() const override { return !pdf_.createdFile(); }
    QString writtenName() const override { return pdf_.writtenPath(); }

private:
    void pageBreak(int) override {
        // The held lines belong to the page ending here, so they must be written before the new
        // page opens.
        held_.write();
        pdf_.NewPage();
    }
    void emptyLines(int count) override {
        // Blank lines are written as a single space, without the record-text conversion.
        for (int i = 0; i < count; ++i) put(" ", false);
    }
    void line(std::string_view text, int, int) override { put(text, true); }
    // Best fit holds each host page until it is complete (HeldPdfPage).
    void put(std::string_view text, bool record) {
        // Best fit fills a held slot. Otherwise the one shown_ buffer is reused and written
        // straight away.
        std::string& l = o_.bestFit ? held_.add() : shown_;
        if (record)
            AssignShownText(l, text);
        else
            l.assign(text);
        if (!o_.bestFit) pdf_.WritePDF(l, true);
    }

    RunContext& ctx_;
    PdfOptions o_;
    QString creator_;
    QString fileName_;
    VB2PDF pdf_;
    // "Remove blank lines and page breaks" plays no part in a PDF.
    PageModel pages_;
    // pdf_ is declared above, so it is built before held_ takes its reference and destroyed after
    // held_.
    HeldPdfPage held_{pdf_};
    std::string shown_;
    int width_ = 0;
};
}  // namespace

ReportResult ProcPDF(RunContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                     const QString& fileName, const SpoolFileRow& row) {
    const std::optional<PdfOptions> pdf = pdfOptionsOf(options);
    // A bad size stops before any exchange with the host. The result has no width code and the
    // name as given.
    if (!pdf) {
        return {Outcome::Failed(
                    DocumentFileError(QStringLiteral("ProcPDF"), 13, QStringLiteral("Type mismatch"), fileName)),
                {},
                fileName};
    }
    const QString user = ctx.services.getSetting(Setting::User);
    // Without a stored user, the creator is ten blanks.
    PdfSink sink(ctx, *pdf, IsStored(user) ? user : QString(10, QLatin1Char(' ')), fileName);
    return RunDocumentDownload(ctx, options, progress, QStringLiteral("ProcPDF"), fileName, row, sink);
}
