/*
 * Shows a whole report from its work-directory file in a ReportViewer, and searches and copies it.
 * Form_Load reads the file, decodes it with Codec and puts the first piece into the box. A
 * zero-interval timer then appends further pieces, cut at line ends, from the pending text while
 * the window is shown. Find Next, and a copy whose selection reaches the loaded end, first finish
 * loading, so both work on the whole text. Highlighting merges a red bold format into the
 * selection, and removeHighlight resets whatever is selected to black, normal weight.
 */
#include "frmFullView.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "client/connection/Services.h"
#include "platform/Codec.h"

namespace {
// Does nothing without a selection. Otherwise it merges colour and weight into the selected
// characters of the document.
void formatSelection(QPlainTextEdit* box, const QColor& colour, bool bold) {
    QTextCursor c = box->textCursor();
    if (!c.hasSelection()) return;
    QTextCharFormat f;
    f.setForeground(colour);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    c.mergeCharFormat(f);
}
}  // namespace

// The base gets this viewer's window-state, match-case and search-string setting keys, and the
// remembered place by reference.
frmFullView::frmFullView(Services& services, ProgramWindows& program, const DownloadState& download,
                         QRect& rememberedPlace)
    : ReportViewer(services, program, download,
                   {Setting::FullViewWindowState, Setting::FullViewMatchCase, Setting::FullViewSearchString},
                   rememberedPlace, 8500) {
    setObjectName(QStringLiteral("frmFullView"));
    setWindowTitle(QStringLiteral("Preview / Copy"));
    Label1->setObjectName(QStringLiteral("Label1"));
    rtbPreview->setObjectName(QStringLiteral("rtbPreview"));
    lblEntry->setText(QStringLiteral("Spool file"));
    cmdFindNext->setText(QStringLiteral("&Find Next"));
    cmdClose->setText(QStringLiteral("&Close"));
    // Alt+C is "&Close": the menu's caption reads the same, its key is P.
    itmEdit = menu->addAction(QStringLiteral("Co&py"));
    itmEdit->setObjectName(QStringLiteral("itmEdit"));
    connect(itmEdit, &QAction::triggered, this, [this] { services_.runHandler([&] { copyAll(); }); });
    // With an interval of zero the timer fires whenever the event loop is idle, so pieces arrive
    // between user events. It stops once loadPiece returns false.
    loader_.setInterval(0);
    connect(&loader_, &QTimer::timeout, this, [this] {
        bool more = false;
        services_.runHandler([&] { more = loadPiece(); });
        if (!more) loader_.stop();
    });
    connect(cmdFindNext, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdFindNext_Click(); }); });
    cmdFindNext->installEventFilter(this);
    rtbPreview->installEventFilter(this);
    txtFindWhat->installEventFilter(this);
}

bool frmFullView::Form_Load(const QString& file, QString& error) {
    loadWindow();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // The whole file is decoded at once and held in pending_; pendingAt_ counts the characters
    // already in the box.
    pending_ = Codec::toUnicode(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    pendingAt_ = 0;
    rtbPreview->clear();
    loadPiece();
    // A report that fits in the first piece never starts the timer.
    if (loading()) loader_.start();
    update();
    return true;
}

bool frmFullView::loadPiece() {
    if (!loading()) return false;
    const bool first = pendingAt_ == 0;
    // The first piece is kFirstPiece characters and each later one is kPiece, stretched to the
    // next newline. Example: 300000 characters with a newline at 262200 give a first piece of
    // characters 0 to 262199; the next piece starts at that newline and takes the rest.
    qsizetype end = pendingAt_ + (first ? kFirstPiece : kPiece);
    if (end >= pending_.size()) {
        end = pending_.size();
    } else {
        const qsizetype lineEnd = pending_.indexOf(QLatin1Char('\n'), end);
        end = lineEnd < 0 ? pending_.size() : lineEnd;
    }
    const QString piece = pending_.mid(pendingAt_, end - pendingAt_);
    if (first) {
        // The first piece replaces the box's text. Later pieces are inserted through a separate
        // cursor at the document end.
        rtbPreview->setPlainText(piece);
    } else {
        // Appended behind the user's cursor and scroll position, which stay.
        QTextCursor tail(rtbPreview->document());
        tail.movePosition(QTextCursor::End);
        tail.insertText(piece);
    }
    pendingAt_ = end;
    // After the last piece the pending text is released. The call still returns true: only a call
    // with nothing pending returns false.
    if (!loading()) {
        pending_.clear();
        pendingAt_ = 0;
        loader_.stop();
    }
    return true;
}

void frmFullView::finishLoading() {
    while (loadPiece()) {
    }
}

void frmFullView::copyAll() {
    // A selection that reaches the end of what is loaded means "to the end".
    QTextCursor c = rtbPreview->textCursor();
    // characterCount includes the closing paragraph separator, so characterCount() - 1 is the end
    // of the loaded text.
    if (loading() && c.hasSelection() && c.selectionEnd() == rtbPreview->document()->characterCount() - 1) {
        const int anchor = c.selectionStart();
        finishLoading();
        // Once everything is loaded, the selection is rebuilt from its old start to the new end.
        c.setPosition(anchor);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        rtbPreview->setTextCursor(c);
    }
    copySelection();
}

void frmFullView::hideEvent(QHideEvent* event) {
    // Stops loading while hidden; only a later Form_Load starts the timer again.
    loader_.stop();
    ReportViewer::hideEvent(event);
}

void frmFullView::removeHighlight() { formatSelection(rtbPreview, Qt::black, false); }

void frmFullView::searchTextChanged() {
    removeHighlight();
    ReportViewer::searchTextChanged();
}

void frmFullView::cmdFindNext_Click() {
    finishLoading();
    removeHighlight();
    QTextCursor c = rtbPreview->textCursor();
    // Starting one past the selection start lets a repeated search step over the current hit. The
    // cursor is then collapsed to that start, so a miss leaves no selection.
    const int start = c.selectionStart() + 1;
    c.setPosition(c.selectionStart());
    rtbPreview->setTextCursor(c);
    QTextDocument::FindFlags flags;
    if (chkMatchCase->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    const QString what = txtFindWhat->text();
    // An empty search text counts as not found, without searching.
    const QTextCursor hit = what.isEmpty() ? QTextCursor() : rtbPreview->document()->find(what, start, flags);
    if (hit.isNull()) {
        services_.msgBox(QStringLiteral("String not found from current curson position to end of document."),
                         MsgButtons::OK, MsgIcon::None, BoxTitle());
        return;
    }
    rtbPreview->setTextCursor(hit);
    formatSelection(rtbPreview, QColor(255, 0, 0), true);
}

bool frmFullView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFindWhat && event->type() == QEvent::FocusOut) removeHighlight();
    if ((watched == cmdFindNext || watched == rtbPreview) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        // F3 is consumed even when the button is disabled, so it never reaches the box.
        if (cmdFindNext->isEnabled()) cmdFindNext_Click();
        return true;
    }
    return ReportViewer::eventFilter(watched, event);
}
