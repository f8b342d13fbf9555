/*
 * Tests the Printer interface on two implementations. QtPrinter lays out lines in a set font into
 * a PDF file. RecordingPrinter keeps its pages in memory and logs each call. The PDF checks run
 * qpdf, pdftotext and pdfinfo, so those tools must be on the path. QtPrinter writes no file when
 * nothing is printed, and an orientation change applies from the next page.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/ui/QtPrinter.h"
#include "tests/doubles/RecordingPrinter.h"
#include "tests/doubles/ui/TestPresenter.h"
#include "tests/support/TestSupport.h"

namespace {
// Returns the tool's standard output as UTF-8. The exit code is read after the 30-second wait
// whether or not the tool finished, and a tool that never starts gives an empty string.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

TEST(QtPrinter, PrintsLinesPagesAndOrientationIntoAPdf) {
    ensureApplication();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    {
        QtPrinter printer(pdf);
        TestPresenter presenter;
        // With no print answers queued, the TestPresenter accepts the dialog, and the device name
        // becomes the PDF path.
        ASSERT_TRUE(printer.showDialog(presenter, nullptr));
        EXPECT_EQ(printer.deviceName(), pdf);
        printer.setFontName(QStringLiteral("Courier New"));
        printer.setFontSize(9);
        printer.setOrientation(Printer::Portrait);
        EXPECT_EQ(printer.orientation(), Printer::Portrait);
        printer.printLine(QStringLiteral("QSYSPRT    PAGE 1"));
        printer.printLine(QString());
        printer.printLine(QStringLiteral("RECORD  TWO"));
        printer.setOrientation(Printer::Landscape);  // from the next page
        EXPECT_EQ(printer.orientation(), Printer::Landscape);
        printer.newPage();
        printer.printLine(QStringLiteral("SECOND PAGE"));
        // Lines beyond the page's end flow onto a further page.
        for (int i = 0; i < 80; ++i) printer.printLine(QStringLiteral("LINE %1").arg(i));
        // endDoc closes the document, and the printer's scope ends before any tool reads the file.
        printer.endDoc();
    }
    int rc = -1;
    // qpdf --check exits 0 only when the file passes its structure check.
    runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &rc);
    EXPECT_EQ(rc, 0);
    QStringList lines;
    // With -layout, lines keep their order. simplified() folds runs of blanks, so "QSYSPRT    PAGE
    // 1" is found as "QSYSPRT PAGE 1".
    for (const QString& l : runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                .split(QLatin1Char('\n')))
        lines << l.simplified();
    const int first = lines.indexOf(QStringLiteral("QSYSPRT PAGE 1"));
    ASSERT_GE(first, 0) << lines.join('|').toStdString();
    EXPECT_EQ(lines[first + 1], QString());  // the empty line keeps its place
    EXPECT_EQ(lines[first + 2], QStringLiteral("RECORD TWO"));
    for (const char* line : {"SECOND PAGE", "LINE 0", "LINE 79"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line;
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("3"), pdf});
    // Three pages: page one with three lines, page two begun by newPage, and page three for the
    // LINE lines that overflow page two.
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           3"))) << info.toStdString();
    // Page 1 portrait (taller than wide), page 2 landscape.
    const QRegularExpression size(QStringLiteral("Page +(\\d) size: +([\\d.]+) x ([\\d.]+)"));
    auto it = size.globalMatch(info);
    std::vector<bool> portrait;
    while (it.hasNext()) {
        const auto m = it.next();
        // A page counts as portrait when its width, the first number pdfinfo gives, is less than
        // its height.
        portrait.push_back(m.captured(2).toDouble() < m.captured(3).toDouble());
    }
    ASSERT_EQ(portrait.size(), 3u);
    EXPECT_TRUE(portrait[0]);
    EXPECT_FALSE(portrait[1]);
    // The overflow page keeps the landscape orientation set for page two.
    EXPECT_FALSE(portrait[2]);
}

// The name the print queue shows is the document's title.
TEST(QtPrinter, TheDocumentCarriesItsName) {
    ensureApplication();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("named.pdf"));
    {
        QtPrinter printer(pdf);
        // pdfinfo reports this name as the PDF's title.
        printer.setDocumentName(QStringLiteral("PAYROLL NIGHTLY 100001 0012"));
        printer.printLine(QStringLiteral("one"));
        printer.endDoc();
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(info.readAllStandardOutput().contains("PAYROLL NIGHTLY 100001 0012"));
}

TEST(QtPrinter, NothingPrintedStartsNoDocument) {
    ensureApplication();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("none.pdf"));
    QtPrinter printer(pdf);
    printer.setFontSize(6);
    printer.endDoc();
    // If endDoc comes with no line printed, no file is made, even though a font size was set.
    EXPECT_FALSE(QFile::exists(pdf));
    // A font size of zero is refused with PrinterError.
    EXPECT_THROW(printer.setFontSize(0), PrinterError);
}

TEST(RecordingPrinter, KeepsPagesAndFailsWhereTold) {
    RecordingPrinter printer;
    // The first page takes this orientation, as doc[0] shows below.
    printer.setInitialOrientation(Printer::Landscape);
    TestPresenter presenter;
    presenter.printAnswers = {false};
    // A false print answer makes showDialog return false, but the call is still logged as "dialog"
    // and printing goes on.
    EXPECT_FALSE(printer.showDialog(presenter, nullptr));
    printer.setFontName(QStringLiteral("Courier New"));
    printer.setFontSize(6);
    printer.printLine(QStringLiteral("one"));
    printer.printLine(QString());
    printer.newPage();
    printer.printLine(QStringLiteral("two"));
    // The next "size" call throws with number 380 and this description, and the log records it as
    // "size -1 -> error 380".
    printer.failOn(QStringLiteral("size"), 380, QStringLiteral("Invalid property value"));
    EXPECT_THROW(printer.setFontSize(-1), PrinterError);
    printer.endDoc();
    // Each endDoc makes one document, and the blank line stays on page one as an empty string.
    ASSERT_EQ(printer.documents().size(), 1u);
    const auto& doc = printer.documents()[0];
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0].lines, QStringList({"one", ""}));
    EXPECT_EQ(doc[1].lines, QStringList({"two"}));
    EXPECT_EQ(doc[0].orientation, Printer::Landscape);
    EXPECT_EQ(printer.log(), QStringList({"dialog", "font Courier New", "size 6", "print one", "print", "newpage",
                                          "print two", "size -1 -> error 380", "enddoc"}));
    // The failed call leaves fontSize at the last accepted value, 6.
    EXPECT_EQ(printer.fontSize, 6);
}
