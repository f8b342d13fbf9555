/*
 * Picks the procedure that delivers one spooled-file report to the destination named by the type's
 * id, as a callable taking the file name and row. It captures the context, options and progress by
 * reference, so it must not outlive them.
 */
#include "CoreDelivery.h"

#include "PrintReport.h"
#include "ProcHtml.h"
#include "ProcPDF.h"
#include "ProcTxt.h"
#include "ProcXml.h"
#include "RunContext.h"

std::optional<DeliveryProcedure> CoreDeliveryFor(RunContext& ctx, const DownloadOptions& options,
                                                 DownloadProgress& progress, const ProcessType& type) {
    // The documents: procedures of one shape, each with its save dialog.
    using DocumentProc =
        ReportResult (*)(RunContext&, const DownloadOptions&, DownloadProgress&, const QString&, const SpoolFileRow&);
    // XML, HTML and PDF share one signature, so one wrapper binds any of them.
    auto document = [&](DocumentProc proc) -> DeliveryProcedure {
        return [&ctx, &options, &progress, proc](const QString& name, const SpoolFileRow& row) {
            return proc(ctx, options, progress, name, row);
        };
    };
    switch (type.id) {
        case Destination::PcPrinter:
            // The printer ignores the file name and leaves the result's other fields empty.
            return [&ctx, &options, &progress](const QString&, const SpoolFileRow& row) {
                return ReportResult{PrintSpoolFileToPrinter(ctx, options, progress, row), {}, {}};
            };
        case Destination::TextFile:
            return [&ctx, &options, &progress](const QString& name, const SpoolFileRow& row) {
                return ProcTxt(ctx, options, progress, name, QStringLiteral("Text"), row);
            };
        case Destination::XmlDocument: return document(ProcXml);
        case Destination::HtmlDocument: return document(ProcHtml);
        case Destination::PdfDocument: return document(ProcPDF);
        // Any other destination has no core procedure here, so none is returned.
        default: return std::nullopt;
    }
}
