/*
 * Writes a spooled file as lines of a text file. ProcTxt builds TextLayoutOptions from the
 * download options and the caller's process code, hands a TextFileSink to RunFileDownload, and
 * rewords any file error afterwards. The sink opens its ReportFile only when the host accepts the
 * request; each record then goes through a TextLayout whose lines go straight into the file. On a
 * whole report the layout is finished and the file committed; otherwise the file is abandoned.
 */
#include "ProcTxt.h"

#include "ProcessType.h"

#include "FileDownload.h"
#include "ReportFile.h"
#include "RunContext.h"
#include "SpoolExchange.h"
#include "TextLayout.h"
#include "platform/MousePointer.h"

SpoolDownloadRequest DownloadRequestFor(const DownloadOptions& options, const SpoolFileRow& row) {
    SpoolDownloadRequest req;
    req.row = row;
    // The page range is passed on as the option texts, unparsed.
    req.fromText = options.fromPage;
    req.toText = options.toPage;
    req.convertMinus = options.sendsMinusConversion();
    req.suppressOverprint = options.sendsOverprintSuppression();
    return req;
}

namespace {
// Writes the records into the file as they arrive; the file is opened only
// once the host has accepted the request.
class TextFileSink : public FileSink {
public:
    TextFileSink(RunContext& ctx, const QString& fileName, bool append, TextLayoutOptions layout)
        : ctx_(ctx), fileName_(fileName), append_(append), options_(layout) {}

    void accepted(const std::string& widthCode) override {
        // The width comes from the host's first reply, so the layout can only be built here.
        // layout_ stays empty until then.
        options_.width = RecordWidth(widthCode);
        file.open(ctx_, fileName_, append_, nameWasFree);
        layout_.emplace(options_, [this](std::string_view line) { file.writeLine(line); });
    }
    void record(const SpoolRecordSlot& slot) override { layout_->record(slot); }
    // Before acceptance there is no layout, and so no page model.
    const PageModel* placing() const override { return layout_ ? layout_->placing() : nullptr; }
    void finish(bool whole) override {
        // A partial report skips the layout's finish, so nothing it still holds is written to the
        // file.
        if (!whole) {
            file.abandon();
            return;
        }
        // layout_ is empty if the host never accepted, yet the file is still committed.
        if (layout_) layout_->finish();
        file.commit();
    }
    void abandon() noexcept override { file.discard(); }
    bool replacesEarlierFile() const override { return file.replacesEarlierFile(); }
    QString writtenName() const override { return file.path(); }

    // Public so that ProcTxt can abandon the file after a file error.
    ReportFile file;

private:
    RunContext& ctx_;
    QString fileName_;
    bool append_;
    TextLayoutOptions options_;
    std::optional<TextLayout> layout_;
};
}  // namespace

Failure TextFileError(int number, const QString& description, const QString& fileName) {
    Failure f{QStringLiteral("PC level file error:") + QLatin1Char(' ') + QString::number(number) +
                  QStringLiteral("  File may already be in use or the default directory for saving files is "
                                 "invalid.  Please specify a valid directory in Naming Options.  Description: ") +
                  description + QStringLiteral("  Path and file: ") + fileName + QLatin1Char(' '),
              MsgIcon::Exclamation, QStringLiteral("iSeries Spoolwright - ProcTxt"), number};
    // The reason and path are kept apart from the worded text, marked as a file error.
    f.fileError = true;
    f.reason = description;
    f.path = fileName;
    return f;
}

ReportResult ProcTxt(RunContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                     const QString& fileName, ProcessCode layoutCode, const SpoolFileRow& row) {
    TextLayoutOptions layout;
    layout.code = layoutCode;
    // Only the Text layout sent to the text-file destination counts as the text file. Other
    // destinations using the Text layout do not.
    layout.textFile = layout.code == ProcessCode::Text && options.destination == Destination::TextFile;
    // The print-control box is offered for the text file alone: a remembered
    // tick changes no other destination, nor what the host is asked for.
    DownloadOptions request = options;
    if (!layout.textFile) request.printControl = false;
    layout.printControl = request.printControl;
    layout.fcfc = options.fcfc;
    layout.removeBlank = options.removeBlankLines;
    layout.pageLength = PageLengthOf(options.pageLength);
    // The file is appended to unless the options say it is replaced.
    const bool append = !options.replacesTextFile();

    TextFileSink sink(ctx, fileName, append, layout);
    ExchangeStyle style;
    style.refusedText = QStringLiteral(
        "Spool file is not available. The spool file may have been removed from the system, "
        "may be empty, possible authority problem or IPDS/AFP printer data was found.");
    // Resets the pointer on every way out of this function, the early return included.
    struct DefaultPointerOnExit {
        ~DefaultPointerOnExit() { setMousePointer(MousePointer::Normal); }
    } pointer;
    ReportResult result = RunFileDownload(ctx, request, style, progress, fileName, append, row, sink);
    // The exchange's own failure goes back to be told; a file error is worded here.
    if (!result.outcome.failure || !result.outcome.failure->fileError) return result;
    const Failure error = *result.outcome.failure;
    // The file is abandoned before the user is told.
    sink.file.abandon();
    const Failure told = TextFileError(error.number, error.text, fileName);
    Outcome stop = Outcome::Told(told);
    // Messages the exchange already gathered are kept, and the file error is added after them.
    stop.telling = std::move(result.outcome.telling);
    stop.telling.message(told);
    // The naming options let the user pick another folder; a run nobody watches opens no window.
    if (error.number == 76 && !ctx.services.nobodyAnswers()) stop.telling.then(Telling::Naming{&ctx.runWindows()});
    result.outcome = std::move(stop);
    return result;
}
