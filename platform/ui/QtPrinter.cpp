/*
 * Prints lines of text with a QPainter on a QPrinter made at first use: the default printer, or a
 * PDF file. start opens the painter on the first printLine or newPage, and endDoc or abortDoc
 * closes it; y_ is the top of the next line in device pixels and goes back to 0 on each page. Font
 * changes reach the painter at once while a document is open; an orientation set while printing
 * waits in pendingOrientation_ until the next page, and orientation() and printableWidthPoints
 * already report it.
 */
#include "QtPrinter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/Presenter.h"

QtPrinter::QtPrinter(QString pdfFile) : pdfFile_(std::move(pdfFile)) {
    // Asks for a monospace font even when the family named later is not found.
    font_.setStyleHint(QFont::TypeWriter);
    font_.setFixedPitch(true);
}

QtPrinter::~QtPrinter() {
    // An open document is ended so that what was printed is finished.
    if (started_) painter_.end();
}

QPrinter& QtPrinter::device() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!pdfFile_.isEmpty()) {
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(pdfFile_);
        }
    }
    return *printer_;
}

bool QtPrinter::showDialog(Presenter& presenter, QWidget* parent) { return presenter.printDialog(parent, &device()); }

QString QtPrinter::deviceName() {
    QPrinter& p = device();
    // PDF output is named by its file, anything else by the printer's name.
    if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty()) return p.outputFileName();
    return p.printerName();
}

void QtPrinter::applyFont() {
    if (started_) painter_.setFont(font_);
}

void QtPrinter::setFontName(const QString& name) {
    font_.setFamily(name);
    applyFont();
}

void QtPrinter::setFontSize(double points) {
    // Zero or negative sizes are refused.
    if (points <= 0) throw PrinterError(380, QStringLiteral("Invalid property value"));
    font_.setPointSizeF(points);
    applyFont();
}

void QtPrinter::setOrientation(int orientation) {
    if (orientation != Portrait && orientation != Landscape)
        throw PrinterError(380, QStringLiteral("Invalid property value"));
    // The page being printed keeps its layout; the new orientation waits for newPage.
    if (started_)
        pendingOrientation_ = orientation;
    else
        device().setPageOrientation(orientation == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int QtPrinter::orientation() {
    // A waiting orientation wins, so a caller reads back what it set.
    if (pendingOrientation_) return pendingOrientation_;
    return device().pageLayout().orientation() == QPageLayout::Landscape ? Landscape : Portrait;
}

double QtPrinter::printableWidthPoints() {
    QPageLayout layout = device().pageLayout();
    if (pendingOrientation_)
        layout.setOrientation(pendingOrientation_ == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The width inside the margins, in points.
    return layout.paintRect(QPageLayout::Point).width();
}

double QtPrinter::textWidthPoints(int columns) {
    const QFontMetricsF fm(font_, &device());
    // The width of `columns` M's in device pixels, turned into points at 72 per inch: 4800 pixels
    // at 1200 dpi give 288 points.
    return fm.horizontalAdvance(QString(columns, QLatin1Char('M'))) * 72.0 / device().resolution();
}

void QtPrinter::setDocumentName(const QString& name) {
    // The name is fixed once a document is open.
    if (!started_) device().setDocName(name);
}

void QtPrinter::start() {
    if (started_) return;
    if (!painter_.begin(&device())) throw PrinterError(kPrinterError, QStringLiteral("Printer error"));
    started_ = true;
    y_ = 0;
    painter_.setFont(font_);
    painter_.setPen(Qt::black);
}

void QtPrinter::printLine(const QString& text) {
    start();
    const QFontMetricsF fm(painter_.font(), &device());
    const qreal height = device().pageLayout().paintRectPixels(device().resolution()).height();
    if (y_ > 0 && y_ + fm.height() > height) newPage();
    // An empty line only moves down.
    if (!text.isEmpty()) painter_.drawText(QPointF(0, y_ + fm.ascent()), text);
    y_ += fm.lineSpacing();
}

void QtPrinter::newPage() {
    start();
    if (pendingOrientation_) {
        // Applied before newPage so that the new page takes it.
        device().setPageOrientation(pendingOrientation_ == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        pendingOrientation_ = 0;
    }
    if (!device().newPage()) throw PrinterError(kPrinterError, QStringLiteral("Printer error"));
    y_ = 0;
}

void QtPrinter::endDoc() {
    if (!started_) return;
    // Cleared before end, so a failed end still leaves the printer ready for a new document.
    started_ = false;
    pendingOrientation_ = 0;
    if (!painter_.end()) throw PrinterError(kPrinterError, QStringLiteral("Printer error"));
}

void QtPrinter::abortDoc() {
    if (!started_) return;
    started_ = false;
    pendingOrientation_ = 0;
    // Drops what was printed; the painter is ended afterwards to release the device.
    device().abort();
    painter_.end();
}

bool QtPrinter::hasPrinter() {
    if (!pdfFile_.isEmpty()) return true;
    // Without a PDF file, a printer exists only when the system names a default one.
    return !QPrinterInfo::defaultPrinter().isNull();
}
