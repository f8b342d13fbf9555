/*
 * Builds the preview window on top of ReportViewer: it names and colours the shared widgets, adds
 * File, Edit and Help menus, and wires Find Next. The search position lives in lastHit_. Each hit
 * moves it to one past the hit's start, so the next press finds the following match. A miss or a
 * change to the search text puts it back at the document start.
 */
#include "frmView.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include "client/connection/Services.h"
#include "client/connection/ui/ProgramWindows.h"

// ReportViewer gets this window's own setting keys for window state, match case and search text,
// along with rememberedPlace.
frmView::frmView(Services& services, ProgramWindows& program, const DownloadState& download, QRect& rememberedPlace)
    : ReportViewer(services, program, download,
                   {Setting::ViewWindowState, Setting::ViewMatchCase, Setting::ViewSearchString}, rememberedPlace,
                   8300) {
    setObjectName(QStringLiteral("frmView"));
    setWindowTitle(QStringLiteral("Preview Spool File"));
    Label2->setObjectName(QStringLiteral("Label2"));
    txtClip->setObjectName(QStringLiteral("txtClip"));
    QPalette p = txtClip->palette();
    // Only the text colour of the report view changes, to green; the rest of its palette stays as
    // it was.
    p.setColor(QPalette::Text, QColor(0, 128, 0));
    txtClip->setPalette(p);
    cmdFindNext->setText(QStringLiteral("Find Next"));
    cmdClose->setText(QStringLiteral("Close"));
    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    itmClose = file->addAction(QStringLiteral("Close"));
    itmClose->setObjectName(QStringLiteral("itmClose"));
    // In this window F3 closes; it is not a Find Next key.
    itmClose->setShortcut(Qt::Key_F3);
    itmClose->setShortcutContext(Qt::WindowShortcut);
    QMenu* edit = menu->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    itmCopy = edit->addAction(QStringLiteral("&Copy"));
    itmCopy->setObjectName(QStringLiteral("itmCopy"));
    QMenu* help = menu->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    itmContents = help->addAction(QStringLiteral("Contents..."));
    itmContents->setObjectName(QStringLiteral("itmContents"));
    // The window takes the shortcuts even while its menu is closed.
    addActions({itmClose, itmCopy});
    setTabOrder(txtClip, cmdClose);
    setTabOrder(cmdClose, txtFindWhat);
    setTabOrder(txtFindWhat, chkMatchCase);
    setTabOrder(chkMatchCase, cmdFindNext);
    connect(itmClose, &QAction::triggered, this, [this] { services_.runHandler([&] { unload(); }); });
    connect(itmCopy, &QAction::triggered, this, [this] { services_.runHandler([&] { copySelection(); }); });
    connect(itmContents, &QAction::triggered, this, [this] { services_.runHandler([&] { program_.generalHelp(); }); });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdFindNext_Click(); }); });
}

void frmView::searchTextChanged() {
    // The base class handles the change first; then the search position goes back to the document
    // start.
    ReportViewer::searchTextChanged();
    lastHit_ = 0;
}

void frmView::cmdFindNext_Click() {
    const QString s = txtFindWhat->text().trimmed();
    QTextDocument::FindFlags flags;
    if (chkMatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    // A search string that is blank after trimming is not searched at all and gets the not-found
    // message. find starts at lastHit_, which is 0 on the first press.
    const QTextCursor hit = s.isEmpty() ? QTextCursor() : txtClip->document()->find(s, lastHit_, flags);
    if (hit.isNull()) {
        services_.msgBox(QStringLiteral("Text string ") + s + QStringLiteral(" not found from cursor to end of text."),
                         MsgButtons::OK, MsgIcon::Information, BoxTitle());
        // After the message, the next press searches from the top again.
        lastHit_ = 0;
        return;
    }
    txtClip->setFocus();
    txtClip->setTextCursor(hit);
    // Searching from one past the start allows overlapping hits. For example, "aa" in "aaaa" is
    // found at 0, 1 and 2 in turn, never repeating the first hit.
    lastHit_ = hit.selectionStart() + 1;
}
