#pragma once
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "DownloadOptions.h"
#include "ReportResult.h"
#include "SpoolFileRow.h"

class RunContext;
class VB2PDF;

// Downloads one spooled file and writes it as a PDF document through VB2PDF,
// with the given PDF options ("Best fit" chooses paper,
// orientation and font size by the record width). The result has the first
// reply's width code once the host has accepted the request, and the name
// written.
//
// Done: the whole report is in the document. Stopped, the user told why:
// it is not (refused, failed, cancelled, a later block refused, a file
// error, a font size that is no number); an existing document is
// then left as it was, and where there was none, the pages that arrived are
// a valid document.
ReportResult ProcPDF(RunContext& ctx, const DownloadOptions& options, DownloadProgress& progress,
                     const QString& fileName, const SpoolFileRow& row);

// The "Best fit" page of a record width: paper code, landscape, font size.
struct PdfBestFit {
    int paperSize;
    bool landscape;
    int fontSize;
};
std::optional<PdfBestFit> BestFitFor(int recordWidth);
// Sets a writer to the best-fit page of a record width: a 66-line host page
// on a page, a longer one at a tighter leading (its lines held, HeldPdfPage).
void UseBestFit(VB2PDF& pdf, int recordWidth);

// A best-fit page held until it is complete, so that its leading can give all
// of its lines room on one page; a page without end (no skips) goes out every
// 255 lines, each part on a page of its own. The held lines keep their room from page to page: no line costs
// an allocation.
class HeldPdfPage {
public:
    explicit HeldPdfPage(VB2PDF& pdf) : pdf_(pdf) {}
    // The room of the page's next line, filled by the caller.
    std::string& add();
    // Writes the lines held.
    void write();

private:
    VB2PDF& pdf_;
    std::vector<std::string> lines_;
    size_t held_ = 0;
    bool continued_ = false;  // the lines held go on a host page already begun
};
// A font or line size the PDF options take: a whole number of points from 1 to 999.
bool IsPdfPointSize(const QString& text);
// The paper code of a paper-size text of the screen; none for any other text.
std::optional<int> PaperCodeOf(const QString& text);
