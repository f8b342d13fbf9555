/*
 * Saves pictures of the spooled-file screen and of the output-queue chooser. The first test fills
 * the screen's grid with three sample rows, then takes one picture for each destination type and
 * one with over-long texts. The second test takes one picture of the chooser with one row picked.
 * Every picture goes through saveScreenshot, which shows the window, lets events run and writes a
 * PNG; grab turns its null-image result into false, so each shot becomes one expectation.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>

#include "client/app/ControlWindows.h"
#include "client/connection/OpenSelection.h"
#include "client/connection/SplfGrid.h"
#include "client/connection/ui/frmOutq.h"
#include "client/control/ui/frmSplf.h"
#include "tests/support/TestSupport.h"

// Pictures of the screens for a person to look at.
namespace {
// The columns must exist before any row is added, since setCellValue addresses a cell by its
// column key.
void fillSample(SplfGrid& grid) {
    defineSplfGridColumns(grid);
    const char* rows[][9] = {
        {"2004/03/15    14:22:07", "QSYSPRT", "JSMITH", "PRT01", "   120", "*STD", "123456", "PAYROLL/0003",
         "MONTH END "},
        {"2009/03/14    08:05:09", "INVOICES", "ACCTG", "PRT01", "     7", "INV", "223344", "INVJOB/0001",
         "          "},
        {"1999/12/31    23:59:59", "QPJOBLOG", "QSYSOPR", "PRT01", "     0", "*STD", "000017", "QPADEV0001/0012",
         "LOG       "},
    };
    for (const auto& r : rows) {
        grid.addRow();
        // Right after addRow, the count is the new row's number, so rows are numbered from 1: the
        // first sample becomes row 1 and the third becomes row 3.
        const int n = grid.rowCount();
        const char* keys[] = {"Date", "File", "User", "Outq", "Pages", "Form", "JobNumber", "Job", "UserData"};
        for (int c = 0; c < 9; ++c) grid.setCellValue(n, QString::fromLatin1(keys[c]), QString::fromLatin1(r[c]));
        // The Pages values are right-aligned with padding spaces, so a fixed-width font keeps
        // their digits in line.
        grid.setCellFont(n, QStringLiteral("Pages"), QFont(QStringLiteral("Courier New")));
    }
    // Widths are fitted only after all three rows are in, so each column fits its widest value
    // over all of them.
    for (const char* k : {"Date", "File", "User", "Outq", "Pages", "Form", "JobNumber", "Job", "UserData"})
        grid.autoWidthColumn(QString::fromLatin1(k));
    // Cell (1, 1) is selected so the pictures show how a highlighted cell looks.
    grid.setCellSelected(1, 1, true);
}

bool grab(QWidget* w, const QString& name) { return !saveScreenshot(*w, name + QStringLiteral(".png")).isNull(); }
}  // namespace

TEST(Screenshots, SpooledFileScreenPerDestination) {
    TestContext t;
    installWindows(t.ctx);
    auto* splf = dynamic_cast<frmSplf*>(&t.ctx.frmSplf());
    ASSERT_NE(splf, nullptr);
    fillSample(splf->grdSplf());
    splf->setCaption(splfScreenCaption(QStringLiteral("QGPL"), QStringLiteral("PRT01"), QStringLiteral("*ALL")));
    // Entry 1 of the Email choice is set once, before the loop, so every destination picture shows
    // the same choice.
    splf->setChosen(ScreenChoice::Email, 1, true);
    const std::pair<const char*, const char*> shots[] = {
        {"Please select a destination...", "splf-prompt"},
        {"Text file", "splf-text"},
        {"HTML document", "splf-html"},
        {"PDF document", "splf-pdf"},
        {"PC printer", "splf-printer"},
        {"Lotus Notes", "splf-notes"},
        {"Microsoft Excel", "splf-excel"},
    };
    for (const auto& [type, name] : shots) {
        // The click handler is called by hand after the text is set, so the screen is laid out for
        // that destination before the grab.
        splf->cboProcessType->setEditText(QString::fromLatin1(type));
        splf->cboProcessType_Click();
        EXPECT_TRUE(grab(splf, QString::fromLatin1(name))) << name;
    }
    // Texts longer than their places: a long path, a host's long name, a long translation.
    splf->setStatus(
        QStringLiteral("Transfer is complete to /home/jsmith/Documents/Reports/QSYSPRT PAYROLL JSMITH 123456 "
                       "0003 2004-03-15 14-22-07.txt.  120 pages, 7,920 records."));
    splf->sbSplfPanel2->setText(QStringLiteral("reports-host.accounting.branch-office.example.org"));
    // count() - 2 is the second-to-last entry: with 5 translations it is item 3.
    splf->cboTranslation->setEditText(splf->cboTranslation->itemText(splf->cboTranslation->count() - 2));
    EXPECT_TRUE(grab(splf, QStringLiteral("splf-long-texts")));
    // saveScreenshot showed the window, so it is hidden again at the end of the test.
    splf->hide();
}

TEST(Screenshots, OutqChooser) {
    TestContext t;
    frmOutq& chooser = t.ctx.outqWindow();
    chooser.lstOutq->addItems({QStringLiteral("QPRINT     QGPL       Default printer output queue              "),
                               QStringLiteral("PRT01      MYLIB      Accounting, second floor                  "),
                               QStringLiteral("QEZJOBLOG  QUSRSYS    Job logs                                  ")});
    // Row 1 is the second entry, so the chooser shows a selection other than the first line.
    chooser.lstOutq->setCurrentRow(1);
    EXPECT_TRUE(grab(&chooser, QStringLiteral("outq-chooser")));
    chooser.hide();
}
