/*
 * Builds the output-queue chooser, in which a fixed-pitch list sits under a matching heading
 * label, with Open and Cancel. Open reads the first selected row, splits it into queue and
 * library, hands both to ProgramWindows, refreshes the main window and requests an unload, while
 * Cancel marks in the connection state that no queue was chosen. unload only sets unloadRequested_
 * and hides the window, leaving the caller to destroy it. After Open or Cancel the status panel
 * gets the key-or-browse prompt again.
 */
#include "frmOutq.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "ProgramWindows.h"
#include "client/connection/ConnectionState.h"
#include "client/connection/ListRecords.h"
#include "client/connection/Services.h"

namespace {
constexpr int kTwipsPerPixel = 15;
const QString kKeyOrBrowse = QStringLiteral("Key an iSeries outq name or Browse...");
}  // namespace

frmOutq::frmOutq(Services& services, ConnectionState& connection, ProgramWindows& program)
    : services_(services), connection_(connection), program_(program) {
    setObjectName(QStringLiteral("frmOutq"));
    setWindowTitle(QStringLiteral("iSeries Outqs"));
    setModal(true);

    lstOutq = new QListWidget(this);
    lstOutq->setObjectName(QStringLiteral("lstOutq"));
    // A fixed-pitch font keeps each row's columns at fixed character positions, which the heading
    // and cmdOpen_Click depend on.
    QFont fixed(QStringLiteral("Courier New"), 9);
    fixed.setStyleHint(QFont::TypeWriter);
    lstOutq->setFont(fixed);
    // The headings stand over the columns of the rows (queue and library 10
    // characters and a blank each): the rows' font, indented as far as the
    // list's frame and its items' text margin.
    Label1 = new QLabel(QStringLiteral("Outq").leftJustified(11) + QStringLiteral("Library").leftJustified(11) +
                            QStringLiteral("Description"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(fixed);
    Label1->setIndent(lstOutq->frameWidth() +
                      lstOutq->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstOutq) + 1);
    cmdOpen = new QPushButton(QStringLiteral("&Open"), this);
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    // Enter opens the selected queue.
    cmdOpen->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lstOutq, 1);
    layout->addLayout(buttons);

    connect(cmdOpen, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdOpen_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdCancel_Click(); }); });
    connect(lstOutq, &QListWidget::itemDoubleClicked, this,
            [this] { services_.runHandler([&] { lstOutq_DblClick(); }); });
    // Form_Load reads layout() margins, so it must run after the layout is installed above.
    Form_Load();
}

frmOutq::~frmOutq() = default;

void frmOutq::Form_Load() {
    // Wide enough for a whole row (72 characters of the fixed font) beside the list's scroll bar.
    const QStyle* style = lstOutq->style();
    const QMargins margins = layout()->contentsMargins();
    // In a fixed-pitch font every character has the same advance, so a row of W characters
    // measures any full row.
    const int row = QFontMetrics(lstOutq->font()).horizontalAdvance(QString(OutqListSlot::kRowWidth, QLatin1Char('W')));
    const int wide =
        row + 2 * lstOutq->frameWidth() + 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstOutq) + 1) +
        style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstOutq) + margins.left() + margins.right();
    // The width is at least 7290 / 15 = 486 pixels and grows to fit a row; the height is 4230 / 15
    // = 282 pixels.
    const QSize size(qMax(7290 / kTwipsPerPixel, wide), 4230 / kTwipsPerPixel);
    resize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        // The window is centred on the primary screen, and it keeps its position when there is no
        // screen.
        move((r.width() - size.width()) / 2, (r.height() - size.height()) / 2);
    }
}

void frmOutq::cmdOpen_Click() {
    const QList<QListWidgetItem*> chosen = lstOutq->selectedItems();
    // Only the first selected row is used; with no selection the text is empty and the message
    // below is shown.
    const QString row = chosen.isEmpty() ? QString() : chosen.first()->text();
    if (!row.trimmed().isEmpty()) {
        // The queue is the first 10 characters, kept with their padding: for "QPRINT     QGPL
        // Default" the queue is "QPRINT    " and the library, from columns 11 to 20 and trimmed,
        // is "QGPL".
        program_.setOutq(row.left(10).toUpper());
        program_.setLibrary(row.mid(11, 10).trimmed().toUpper());
        program_.refreshMainWindow();
        unload();
    } else {
        services_.msgBox(QStringLiteral("An iSeries outq name must be specified."), MsgButtons::OK,
                         MsgIcon::Exclamation, QStringLiteral("iSeries Outq Selection..."));
    }
    // The prompt is restored on both branches, including after the empty-selection message.
    program_.setStatusPanel(kKeyOrBrowse);
}

void frmOutq::cmdCancel_Click() {
    // This flag tells the rest of the connection code that the user chose no queue.
    connection_.gNoOutqs = true;
    program_.setStatusPanel(kKeyOrBrowse);
    unload();
}

void frmOutq::lstOutq_DblClick() { cmdOpen_Click(); }

void frmOutq::unload() {
    // The flag is set before hiding, so closeEvent sees that Open or Cancel has already run.
    unloadRequested_ = true;
    hide();
}

// The close box chooses nothing, as Cancel does: it must not open the
// previous selection behind the user's back.
void frmOutq::closeEvent(QCloseEvent* e) {
    // After Open or Cancel the flag is set, so closing does not run Cancel again and set gNoOutqs
    // after a successful Open.
    if (!unloadRequested_) cmdCancel_Click();
    e->accept();
}

// Escape takes the Cancel path.
void frmOutq::reject() { cmdCancel_Click(); }
