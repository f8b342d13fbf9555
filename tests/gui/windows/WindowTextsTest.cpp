// Every text of every window can be read whole at the window's default size:
// labels, buttons, boxes, lists, tabs, status panels and titles are wide and
// tall enough, or leave out the middle and show the whole text as a tooltip.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolTip>

#include "client/app/ConnectionWindows.h"
#include "client/app/frmMain.h"
#include "client/connection/OpenSelection.h"
#include "client/connection/ui/frmLogin.h"
#include "client/connection/ui/frmOutq.h"
#include "client/control/ui/frmSplf.h"
#include "client/download/ui/frmSaveAs.h"
#include "platform/ui/ElidingLabel.h"
#include "platform/ui/QtMessageBoxes.h"
#include "platform/ui/WindowTitle.h"
#include "tests/support/EveryWindow.h"
#include "tests/support/HookPresenter.h"

namespace {
// A widget without an object name is reported by its class name, so every failure still points to
// some widget.
QString name(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// TextShowMnemonic measures a caption as it is drawn: "&Open" is measured as "Open" and the
// ampersand takes no width.
QSize textSize(const QFontMetrics& fm, const QString& text) { return fm.size(Qt::TextShowMnemonic, text); }

// A text that does not fit: the widget, the text, the size it needs and the size it has; tooltip
// failures carry empty sizes.
struct Cut {
    QString widget, text;
    QSize needed, room;
};

// Walks every child of one window, sends each visible widget to the check for its kind, and
// collects in cuts every text that is not read whole.
class Measure {
public:
    explicit Measure(QWidget* window) : window_(window) {}
    std::vector<Cut> cuts;

    void all() {
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            // A control hidden in the window, or laid out with no width, shows no text to read.
            if (!w->isVisibleTo(window_) || w->width() <= 0) continue;
            // Eliding labels are tested first, so they are judged by the text they show and by
            // their tooltip, not by their whole text.
            if (auto* e = dynamic_cast<ElidingLabel*>(w))
                eliding(e);
            else if (auto* l = qobject_cast<QLabel*>(w))
                label(l);
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                button(b);
            else if (auto* c = qobject_cast<QComboBox*>(w))
                combo(c);
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                group(g);
            else if (auto* t = qobject_cast<QTabBar*>(w))
                tabs(t);
            else if (auto* lw = qobject_cast<QListWidget*>(w))
                list(lw);
            else if (auto* le = qobject_cast<QLineEdit*>(w); le && !qobject_cast<QComboBox*>(le->parentWidget()))
                line(le);
        }
    }

private:
    void check(const QWidget* w, const QString& text, QSize needed, QSize room) {
        // Inside the window, or the window's edge cuts it.
        const QRect inWindow(w->mapTo(window_, QPoint(0, 0)), w->size());
        // A widget that reaches past the window is reported once, with its bottom-right corner as
        // needed and the window's size as room, and its text is not measured further. A widget 100
        // wide at x 350 in a 400-wide window needs 450 and has 400.
        if (!window_->rect().contains(inWindow)) {
            cuts.push_back({name(w) + QStringLiteral(" past the window's edge"), text,
                            QSize(inWindow.right() + 1, inWindow.bottom() + 1), window_->size()});
            return;
        }
        // Either dimension alone is enough to count as a cut.
        if (needed.width() > room.width() || needed.height() > room.height())
            cuts.push_back({name(w), text, needed, room});
    }

    void label(QLabel* l) {
        if (l->text().isEmpty()) return;
        // The room is the contents rectangle less the label's margin on each side.
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        // A framed label indents its text by half an "x" unless told otherwise.
        const int indent = l->indent() >= 0      ? l->indent()
                           : l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                                 : 0;
        room.setWidth(room.width() - indent);
        // An AutoText label counts as rich when Qt::mightBeRichText says so.
        const bool rich =
            l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        // Wrapped or rich text is laid out by a QTextDocument in the label's font; a zero margin
        // keeps the document's own default margin out of the size.
        if (l->wordWrap() || rich) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            if (rich)
                doc.setHtml(l->text());
            else
                doc.setPlainText(l->text());
            // Only wrapping text gets a width. Unwrapped rich text is laid out at its natural
            // width, which must then fit.
            if (l->wordWrap()) doc.setTextWidth(room.width());
            check(l, l->text(), doc.size().toSize(), room.size());
            return;
        }
        check(l, l->text(), textSize(l->fontMetrics(), l->text()), room.size());
    }

    void eliding(ElidingLabel* l) {
        const QFontMetrics fm = l->fontMetrics();
        const QRect room = l->contentsRect();
        // The shown text, elided or not, must itself fit the contents rectangle.
        check(l, l->shownText(), {fm.horizontalAdvance(l->shownText()), fm.height()}, room.size());
        // When the whole text is shown, or the label already carries a tooltip, there is nothing
        // left to check.
        if (l->shownText() == l->text() || !l->toolTip().isEmpty()) return;
        // What is left out is read in the tooltip.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), l->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(l, &help);
        if (QToolTip::text() != l->text())
            cuts.push_back({name(l), QStringLiteral("tooltip: ") + QToolTip::text(), {}, {}});
        // The tooltip is hidden so the next label's check starts with none showing.
        QToolTip::hideText();
    }

    void button(QAbstractButton* b) {
        if (b->text().isEmpty()) return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        // Push buttons use their contents rectangle and check boxes and radio buttons their own;
        // any other button kind is not measured.
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(b))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(b))
            contents = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<QPushButton*>(b))
            return;
        // The room is taken from the widget's style, as it lays out this button's contents.
        const QRect room = b->style()->subElementRect(contents, &opt, b);
        QSize needed = textSize(b->fontMetrics(), b->text());
        // A push button's icon takes its width plus 4 pixels beside the text: a 16-pixel icon adds
        // 20.
        if (!b->icon().isNull() && contents == QStyle::SE_PushButtonContents)
            needed.rwidth() += b->iconSize().width() + 4;
        check(b, b->text(), needed, room.size());
    }

    void combo(QComboBox* c) {
        const QString text = c->currentText();
        if (text.isEmpty()) return;
        // An editable combo shows its text in a line edit, so it is measured as one, with the
        // combo as the owner whose tooltip counts.
        if (c->isEditable()) {
            line(c->lineEdit(), c);
            return;
        }
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        // Room is the edit field as the style places it beside the arrow.
        const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        check(c, text, textSize(c->fontMetrics(), text), room.size());
    }

    void line(QLineEdit* e, QWidget* owner = nullptr) {
        if (e->text().isEmpty()) return;
        // The field shows its beginning: what is cut is at its end, or the
        // field scrolled and its beginning is cut.
        const QRect room = e->contentsRect().adjusted(e->textMargins().left() + 2, 0, -e->textMargins().right() - 2, 0);
        const QFontMetrics fm = e->fontMetrics();
        const QString text = e->displayText();
        // A text that fits needs no tooltip.
        if (fm.horizontalAdvance(text) <= room.width()) return;
        // Too long for the field: it shows the beginning, and the whole text is its tooltip.
        QWidget* shown = owner ? owner : e;
        // An over-long text passes only when the cursor is at 0, so the beginning shows, and the
        // tooltip of the field or its combo is the whole text.
        if (e->cursorPosition() != 0 || shown->toolTip() != e->text())
            cuts.push_back({name(shown), text, {fm.horizontalAdvance(text), fm.height()}, room.size()});
    }

    void group(QGroupBox* g) {
        if (g->title().isEmpty()) return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        // A checkable box's check box is included, so the title's rectangle is placed after it.
        opt.subControls = QStyle::SC_GroupBoxLabel | (g->isCheckable() ? QStyle::SC_GroupBoxCheckBox : QStyle::SC_None);
        opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        opt.textAlignment = g->alignment();
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // The title's place is sized for its text; it must lie inside the box.
        check(g, g->title(), {label.right() + 1, label.height()}, g->size());
    }

    void tabs(QTabBar* t) {
        for (int i = 0; i < t->count(); ++i) {
            // Each tab needs its text's width plus a fixed 8 pixels inside its tab rectangle.
            const QSize needed = textSize(t->fontMetrics(), t->tabText(i)) + QSize(8, 0);
            check(t, t->tabText(i), needed, t->tabRect(i).size());
        }
    }

    void list(QListWidget* l) {
        // The viewport excludes the frame and scroll bar; each item is measured on one line
        // against the viewport's width and height.
        const int room = l->viewport()->width();
        for (int i = 0; i < l->count(); ++i) {
            const QString text = l->item(i)->text();
            check(l, text, {l->fontMetrics().horizontalAdvance(text), l->fontMetrics().height()},
                  {room, l->viewport()->height()});
        }
    }

    QWidget* window_;
};

// Shows the window at its default size, measures it, fails once per cut with both sizes, checks
// the title's width, and hides the window again.
void expectWhole(QWidget* window, const QString& what) {
    SCOPED_TRACE(what.toStdString());
    window->show();
    // Pending show and layout events are handled here, so widgets have their laid-out sizes before
    // they are measured.
    QCoreApplication::processEvents();
    Measure m(window);
    m.all();
    for (const Cut& c : m.cuts)
        ADD_FAILURE() << c.widget.toStdString() << " \"" << c.text.toStdString() << "\" needs " << c.needed.width()
                      << "x" << c.needed.height() << ", has " << c.room.width() << "x" << c.room.height();
    // The title counts as whole when WindowTitle::widthFor reports no more than the window's
    // width.
    EXPECT_LE(WindowTitle::widthFor(window->windowTitle()), window->width())
        << "title \"" << window->windowTitle().toStdString() << "\"";
    // Hiding the window means the next window is measured without this one still open.
    window->hide();
}
}  // namespace

TEST(WindowTexts, EveryTextOfEveryWindowIsWholeAtTheDefaultSize) {
    EveryWindow all;
    // Each window EveryWindow builds is measured as it stands.
    for (const EveryWindow::Window& w : all.windows) expectWhole(w.widget, w.name);

    // The sign-on window as the server start shows it, with its own title.
    TestContext t;
    bool asked = false;
    // The hook runs when frmLogin is presented, so the window is measured with the title the
    // server start gives it.
    t.presenter->hooks[QStringLiteral("frmLogin")] = [&](QWidget* w) {
        asked = true;
        expectWhole(w, QStringLiteral("frmLogin starting the server"));
        static_cast<frmLogin*>(w)->cancelled = true;
    };
    MainWindowConnectView(t.ctx).askServerStartSignOn(QStringLiteral("SWUSER"));
    // Without the flag, a hook that never ran would measure nothing and the test would still pass.
    EXPECT_TRUE(asked);

    // A short message under a save dialog's long title.
    for (const auto kind : {frmSaveAs::Kind::Text, frmSaveAs::Kind::Html, frmSaveAs::Kind::Xml, frmSaveAs::Kind::Pdf}) {
        // One box per save dialog kind carries that dialog's message title, so the box's width is
        // checked against a long title over a short text.
        const auto box =
            QtMessageBoxes().build(QStringLiteral("A file name must be specified."), MsgButtons::OK,
                                   MsgIcon::Exclamation, QString::fromLatin1(frmSaveAs::textsOf(kind).messageTitle), 1);
        expectWhole(box.get(), QString::fromLatin1(frmSaveAs::textsOf(kind).objectName) + QStringLiteral(" message"));
    }
}

// Texts that come at run time (host names, file paths, long entries) are read
// whole in the window or in its tooltip; the usual connection fits whole.
TEST(WindowTexts, LongTextsOfARunShowTheirEndsAndTheWholeInTheTooltip) {
    EveryWindow all;
    frmMain& m = all.t.ctx.mainWindow();
    const QString usual = QStringLiteral("Connected to 192.168.100.200, Job:SWR65535");
    // The usual connection text must fit as it is: the shown text equals the whole text.
    m.showConnected(usual);
    expectWhole(&m, QStringLiteral("frmMain connected"));
    EXPECT_EQ(dynamic_cast<ElidingLabel&>(*m.lblStatus).shownText(), usual);

    const QString host = QStringLiteral("Connected to reports-host.accounting.branch-office.example.org, Job:SWR65535");
    const QString path = QStringLiteral(
        "Transfer is complete to /home/jsmith/Documents/Reports/QSYSPRT QPADEV0001 JSMITH 004711 "
        "0003 2024-01-31 14-05-09.txt.  120 pages, 7,920 records.");
    m.showConnected(host);
    m.setStatusPanel(path);
    expectWhole(&m, QStringLiteral("frmMain with long texts"));
    // text() keeps the whole text even when less is shown.
    EXPECT_EQ(m.lblStatus->text(), host);
    EXPECT_EQ(m.statusPanel(), path);
    // Both ends stay: the file's name is read at the end.
    const QString shown = dynamic_cast<ElidingLabel&>(*m.sbMainPanel1).shownText();
    // Both the start and the end must be shown, so any shortening falls in the middle of the path.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Transfer is complete to"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("7,920 records."))) << shown.toStdString();

    auto& screen = dynamic_cast<frmSplf&>(all.t.ctx.frmSplf());
    // The screen's first status is kept, to check what it shows after it is closed.
    const QString prompt = screen.status();
    screen.setStatus(path);
    screen.sbSplfPanel2->setText(QStringLiteral("reports-host.accounting.branch-office.example.org"));
    QString longest;
    // The longest translation entry is found, and put in the editable field, so the widest one is
    // measured.
    for (int i = 0; i < screen.cboTranslation->count(); ++i)
        if (screen.cboTranslation->itemText(i).size() > longest.size()) longest = screen.cboTranslation->itemText(i);
    screen.cboTranslation->setEditText(longest);
    // The caption of a listing whose library, queue and user take their ten characters each.
    screen.setCaption(
        splfScreenCaption(QStringLiteral("ACCOUNTING"), QStringLiteral("PRTWESTWNG"), QStringLiteral("QPGMRADMIN")));
    expectWhole(&screen, QStringLiteral("frmSplf with long texts"));
    EXPECT_EQ(screen.status(), path);

    // The sign-on windows of both programs name the host.
    const QString longHost = QStringLiteral("reports-host.accounting.branch-office.example.org");
    for (const char* name : {"frmLogin", "Hostprep frmLogin"})
        for (const EveryWindow::Window& w : all.windows)
            if (w.name == QLatin1String(name)) {
                // Each sign-on window named in the outer loop is measured with the long host in
                // lblIPAddress.
                w.widget->findChild<QLabel*>(QStringLiteral("lblIPAddress"))->setText(longHost);
                expectWhole(w.widget, w.name + QStringLiteral(" with a long host name"));
            }

    // The queue chooser shows whole rows: queue, library and a description of its full 50 characters.
    frmOutq& chooser = all.t.ctx.outqWindow();
    // Fourteen rows numbered two digits wide with leading zeros, from PRT00 to PRT13, fill the
    // list so its rows are measured as a run shows them.
    for (int i = 0; i < 14; ++i)
        chooser.lstOutq->addItem(
            QStringLiteral("PRT%1      MYLIB      ").arg(i, 2, 10, QLatin1Char('0')) +
            QStringLiteral("Accounting, second floor, by the west stairs, room ").leftJustified(50, QLatin1Char('9')));
    expectWhole(&chooser, QStringLiteral("frmOutq with whole rows"));

    // Closed and shown again for another queue, the screen does not show the last queue's status.
    screen.show();
    // Cancel must hide the screen and bring back its first status, so a later showing starts
    // clean.
    screen.cmdCancel->click();
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.status(), prompt);
}
