/*
 * Sends a spooled file to the PC printer. The print dialog runs first unless nobody answers, then
 * the job is named from the report's identifiers. The download runs through RunSpoolExchange into
 * a PrintLayout sink. When the exchange accepts a width code, the sink's callback sets the font
 * and orientation and shrinks the font until the widest line fits the page. PageModel places each
 * record, and the line printed is the record's full shown text. The document is ended after a
 * completed, cancelled or broken exchange, and aborted when any exception escapes.
 */
#include "PrintReport.h"

#include <algorithm>
#include <cmath>

#include "ProcTxt.h"
#include "RunContext.h"
#include "platform/Codec.h"
#include "platform/MousePointer.h"

std::optional<int> PrintFontSizeOf(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Only whole numbers from 1 to 72 count; "Auto", fractions and out-of-range values give
    // nullopt, so the caller's automatic size applies.
    if (ok && n >= 1 && n <= 72) return n;
    return std::nullopt;
}

bool IsPrintFontSizeText(const QString& text) {
    return text.trimmed() == QLatin1String("Auto") || PrintFontSizeOf(text).has_value();
}

double SetUpPrinterForWidth(Printer& printer, const std::string& widthCode,
                            const DownloadOptions::PrinterFormat& format) {
    printer.setFontName(QStringLiteral("Courier New"));
    struct Row {
        const char* code;
        int autoPortrait, autoLandscape;
    };
    // Each row's position matches the same index in the format's orientationSet, landscape and
    // fontSize arrays. The 80-column code carries a leading blank.
    static const Row rows[] = {{" 80", 9, 9}, {"132", 6, 9}, {"198", 4, 6}};
    for (size_t i = 0; i < 3; ++i) {
        const Row& r = rows[i];
        if (widthCode != r.code) continue;
        if (format.orientationSet[i])
            printer.setOrientation(format.landscape[i] ? Printer::Landscape : Printer::Portrait);
        // The automatic size is read after any orientation change: a 132-column report gets 6
        // points in portrait and 9 in landscape.
        const int size = PrintFontSizeOf(format.fontSize[i])
                             .value_or(printer.orientation() == Printer::Portrait ? r.autoPortrait : r.autoLandscape);
        printer.setFontSize(size);
        return size;
    }
    // A width code matching no row ignores the stored format and always prints landscape at 6
    // points.
    printer.setOrientation(Printer::Landscape);
    printer.setFontSize(6);
    return 6;
}

double FitPrinterFontToWidth(Printer& printer, int columns, double size) {
    const double room = printer.printableWidthPoints();
    const double need = columns > 0 ? printer.textWidthPoints(columns) : 0;
    // An unknown printable width (zero or less) or lines that already fit leave the size
    // unchanged.
    if (room <= 0 || need <= room) return size;
    // Scales the size by room over need, floors it to a tenth and keeps at least 0.1. For example,
    // room 540 and need 600 at 9 points gives 8.1.
    const double fits = std::max(std::floor(size * room / need * 10) / 10, 0.1);
    printer.setFontSize(fits);
    return fits;
}

PrintLayout::PrintLayout(Printer& printer, bool layout, std::function<void(const std::string&)> onAccepted)
    : printer_(printer), pages_(PageModelOptions{.layout = layout}), onAccepted_(std::move(onAccepted)) {}

void PrintLayout::accepted(const std::string& widthCode) {
    if (onAccepted_) onAccepted_(widthCode);
}

void PrintLayout::record(const SpoolRecordSlot& slot) {
    whole_ = slot.text;
    pages_.record(slot, *this);
    ++printed_;
}

// The count of filling lines is ignored; the printer's own page break ends the page.
void PrintLayout::pageBreak(int) { printer_.newPage(); }

void PrintLayout::emptyLines(int count) {
    for (int i = 0; i < count; ++i) printer_.printLine(QString());
}

// Prints whole_ rather than the trimmed text, so every column including trailing blanks reaches
// the printer.
void PrintLayout::line(std::string_view, int, int) { printer_.printLine(Codec::toUnicode(ShownText(whole_))); }

namespace {
Failure printerMessage(const PrinterError& e) {
    // The blank before the number is added only when it is zero or more; a negative number follows
    // the text directly.
    return Failure{QStringLiteral("PC printer error") + (e.number >= 0 ? QStringLiteral(" ") : QString()) +
                       QString::number(e.number),
                   MsgIcon::Exclamation, QStringLiteral("iSeries Spoolwright")};
}
}  // namespace

Outcome PrintSpoolFileToPrinter(RunContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                                const SpoolFileRow& row) {
    struct DefaultPointerOnExit {
        // Runs on every return and on exceptions, so the pointer is restored however the function
        // ends.
        ~DefaultPointerOnExit() { setMousePointer(MousePointer::Normal); }
    } pointer;
    setMousePointer(MousePointer::ArrowHourglass);
    Printer& printer = *ctx.services.printer;

    // Without a printer there is nothing to choose in the print dialog and
    // nothing to print on: the report is not asked for.
    if (!printer.hasPrinter()) {
        return Outcome::Failed(
            Failure{QStringLiteral("No printer is set up on this computer.  The spool file was not printed."),
                    MsgIcon::Critical, BoxTitle()});
    }
    // A run nobody watches prints on the default printer and waits for nobody.
    if (!ctx.services.nobodyAnswers()) {
        try {
            // A cancelled dialog prints nothing and says nothing.
            if (!printer.showDialog(*ctx.services.presenter, nullptr)) return Outcome::Cancelled();
        } catch (const PrinterError& e) {
            return Outcome::Failed(Failure{QStringLiteral("A printer error has been reported.  The error text is ") +
                                               e.description + QStringLiteral(". The error code number is ") +
                                               QString::number(e.number) + QStringLiteral("."),
                                           MsgIcon::Critical, BoxTitle()});
        }
    }

    // A shared queue holds many users' reports: each job is named after its own.
    QStringList title;
    // Blank identifiers are left out, so the document name has no doubled blanks.
    for (const std::string& part : {row.fileName(), row.jobName(), row.jobNumber(), row.spooledFileNumber()})
        if (!Trim(part).empty()) title << QString::fromStdString(Trim(part));
    printer.setDocumentName(title.join(QLatin1Char(' ')));

    QString printerName;
    QString fitNote;
    // Layout is on unless "Remove blank lines" is chosen. The callback runs once the host's width
    // code is known, before any record is printed.
    PrintLayout sink(printer, !options.removeBlankLines, [&](const std::string& widthCode) {
        const double chosen = SetUpPrinterForWidth(printer, widthCode, options.printer);
        // Nothing runs off the right edge of the paper.
        const double used = FitPrinterFontToWidth(printer, RecordWidth(widthCode), chosen);
        if (used < chosen)
            fitNote = QStringLiteral(
                          "  The lines are printed in %1 points instead of %2, so that all %3 columns fit "
                          "across the page.")
                          .arg(used)
                          .arg(chosen)
                          .arg(RecordWidth(widthCode));
        // The device name is read after setup, so the status names the printer actually used; it
        // stays empty if this callback never runs.
        printerName = printer.deviceName();
        progress.status(QStringLiteral("Printing spool records to ") + printerName + QStringLiteral("..."));
    });
    ExchangeStyle style;
    style.progressPrefix = QStringLiteral("Records printed: ");
    style.pageLimit = PageLimitOf(row);
    try {
        const ExchangeResult r = RunSpoolExchange(ctx, DownloadRequestFor(options, row).build(), style, sink, progress);
        // An exchange that never started returns its outcome without ending a document.
        if (!r.started()) return r.outcome();
        if (r.end == ExchangeEnd::Canceled || r.end == ExchangeEnd::Broken) {
            // What came is printed; the status keeps the exchange's own text.
            printer.endDoc();
            return r.outcome();
        }
        progress.status(QStringLiteral("Print is complete to ") + printerName + QStringLiteral(".  ") +
                        QString::number(sink.printed()) + QStringLiteral(" records printed.") + fitNote);
        printer.endDoc();
        return r.outcome();
    } catch (const PrinterError& e) {
        // An error from the printer drops the partly printed document instead of ending it.
        printer.abortDoc();
        return Outcome::Failed(printerMessage(e));
    } catch (...) {
        // Any other exception also drops the document, then propagates unchanged.
        printer.abortDoc();
        throw;
    }
}
