/*
 * Builds the connection-options dialog, in which a two-tab strip switches between a host-address
 * frame and a wait-time slider frame, with OK, Cancel and Apply below. The constructor builds the
 * controls and then Form_Load fills the host list and the remembered address and wait time. Apply
 * checks the typed host and saves both settings, OK applies and then hides, and Cancel or Escape
 * only hide. Closing the window goes through unload, which rewrites the host history when the main
 * window is loaded and connected, and then lets ProgramWindows unload the dialog. Every control
 * signal runs its handler inside services_.runHandler.
 */
#include "frmOptions.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "ProgramWindows.h"
#include "WindowGeometry.h"
#include "WindowServices.h"
#include "client/connection/Connect.h"
#include "client/connection/ConnectionState.h"
#include "client/connection/HostHistory.h"
#include "client/connection/Services.h"
#include "client/connection/SettingValues.h"

namespace {
constexpr int kMinWait = kMinWaitTime;
constexpr int kMaxWait = kMaxWaitTime;

// The object name lets the label be found by name, as the designed controls are.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // QDialog makes push buttons auto-default, so the focused button would take Enter; turning
    // that off leaves Enter with cmdOK alone.
    b->setAutoDefault(false);
    return b;
}
}  // namespace

frmOptions::frmOptions(Services& services, ConnectionState& connection, ProgramWindows& program, QWidget* parent)
    : QDialog(parent), services_(services), connection_(connection), program_(program) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Connection Options"));
    setModal(true);
    buildControls();
    Form_Load();
}

frmOptions::~frmOptions() = default;

void frmOptions::buildControls() {
    auto* layout = new QVBoxLayout(this);
    tbsOptions = new QTabBar(this);
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    tbsOptions->addTab(QStringLiteral("iSeries IP Address"));
    // Tab 0 is the address and tab 1 the wait time, matching kAddressTab, kWaitTimeTab and the
    // order of fraIPAddress.
    tbsOptions->setTabData(0, QStringLiteral("tabIPAddress"));
    tbsOptions->setTabToolTip(0, QStringLiteral("iSeries IP address or host name"));
    tbsOptions->addTab(QStringLiteral("Connect Wait Time"));
    tbsOptions->setTabData(1, QStringLiteral("tablPTime"));
    tbsOptions->setTabToolTip(1, QStringLiteral("Amount of time to wait for a connection"));
    tbsOptions->setDrawBase(true);
    layout->addWidget(tbsOptions);

    // Both frames share one place; the tab strip shows one of them.
    auto* pages = new QWidget(this);
    auto* pageGrid = new QGridLayout(pages);
    pageGrid->setContentsMargins(0, 0, 0, 0);
    const char* frameCaptions[] = {"Please specify an iSeries IP address or host name:",
                                   "Please specify a connect wait time:"};
    // frameCaptions must have one entry for each element of fraIPAddress, which is two.
    for (size_t i = 0; i < fraIPAddress.size(); ++i) {
        fraIPAddress[i] = new QGroupBox(QString::fromLatin1(frameCaptions[i]), pages);
        fraIPAddress[i]->setObjectName(QStringLiteral("fraIPAddress_%1").arg(i));
        pageGrid->addWidget(fraIPAddress[i], 0, 0);
    }
    layout->addWidget(pages, 1);

    auto* f0 = new QVBoxLayout(fraIPAddress[0]);
    cboIPAddress = new QComboBox(fraIPAddress[0]);
    cboIPAddress->setObjectName(QStringLiteral("cboIPAddress"));
    cboIPAddress->setEditable(true);
    // Typed text is not added to the drop-down list on Enter, so the list holds only the entries
    // loaded by Form_Load.
    cboIPAddress->setInsertPolicy(QComboBox::NoInsert);
    Label1 = makeLabel(fraIPAddress[0], "Label1",
                       QStringLiteral("Enter the iSeries address as a standard dotted IP address, for example "
                                      "192.168.1.20, or as the host name, short or fully qualified, for example "
                                      "MYISERIES or myiseries.example.com."));
    Label1->setWordWrap(true);
    f0->addWidget(cboIPAddress);
    f0->addWidget(Label1);
    f0->addStretch();

    auto* f1 = new QGridLayout(fraIPAddress[1]);
    Label2 = makeLabel(fraIPAddress[1], "Label2",
                       QStringLiteral("Select the number of seconds to wait for the iSeries server job to respond.  If "
                                      "you experience connection problems, or your iSeries is heavily loaded, select a "
                                      "higher wait time value."));
    Label2->setWordWrap(true);
    sliWaitTime = new QSlider(Qt::Horizontal, fraIPAddress[1]);
    sliWaitTime->setObjectName(QStringLiteral("sliWaitTime"));
    sliWaitTime->setRange(kMinWait, kMaxWait);
    sliWaitTime->setSingleStep(1);
    sliWaitTime->setPageStep(5);
    sliWaitTime->setTickPosition(QSlider::TicksBelow);
    sliWaitTime->setTickInterval(1);
    lblWaitTime = makeLabel(fraIPAddress[1], "lblWaitTime", QString());
    lblWaitTime->setMinimumWidth(24);
    // The spacing of this scale text is what the width calculation below is built on.
    Label3 = makeLabel(fraIPAddress[1], "Label3", QStringLiteral("2    5      10     15      20      25     30"));
    // The scale text puts each number 1.5 columns per second from the left:
    // in a fixed-width font the slider's groove is sized to match it.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Label3->setFont(fixed);
    const int column = QFontMetrics(fixed).horizontalAdvance(QLatin1Char('0'));
    const int handle = sliWaitTime->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, sliWaitTime);
    // The handle's centre travels the slider width less one handle length, so adding the handle
    // leaves 1.5 columns per second of travel; for example, with an 8-pixel column and a 28-second
    // range the groove is 8*3*28/2 = 336 pixels plus the handle.
    sliWaitTime->setFixedWidth(column * 3 * (kMaxWait - kMinWait) / 2 + handle);
    // This shifts the first scale digit under the handle's centre at the minimum value; qMax stops
    // a handle narrower than a column from giving a negative margin.
    Label3->setContentsMargins(qMax(0, handle / 2 - column / 2), 0, 0, 0);
    f1->addWidget(Label2, 0, 0, 1, 3);
    f1->addWidget(sliWaitTime, 1, 0);
    f1->addWidget(lblWaitTime, 1, 1);
    f1->addWidget(Label3, 2, 0, 1, 2);
    // The empty third column and fourth row take any spare space, so the fixed-width slider and
    // its labels stay packed at the top left.
    f1->setColumnStretch(2, 1);
    f1->setRowStretch(3, 1);
    // The dialog opens on tab 0, so only the address frame starts visible.
    fraIPAddress[1]->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = makeButton(this, "cmdOK", QStringLiteral("&OK"));
    cmdCancel = makeButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdApply = makeButton(this, "cmdApply", QStringLiteral("&Apply"));
    // Enter in the address box (or anywhere but another button) is OK.
    cmdOK->setDefault(true);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    layout->addLayout(buttons);
    setMinimumSize(420, 260);

    // Ctrl+Tab and Ctrl+Shift+Tab go round the tabs, as in any tabbed dialog.
    for (const auto& [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_Backtab), -1}}) {
        auto* next = new QShortcut(keys, this);
        connect(next, &QShortcut::activated, this, [this, step = step] {
            services_.runHandler([&] {
                const int n = tbsOptions->count();
                // Adding n before the modulo keeps the index non-negative: with two tabs, index 0
                // and step -1 give (0 - 1 + 2) % 2 = 1.
                showTab((tbsOptions->currentIndex() + step + n) % n);
                Form_Activate();
            });
        });
    }
    connect(tbsOptions, &QTabBar::currentChanged, this, [this] { services_.runHandler([&] { tbsOptions_Click(); }); });
    connect(sliWaitTime, &QSlider::valueChanged, this, [this] { services_.runHandler([&] { sliWaitTime_Change(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdCancel_Click(); }); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdApply_Click(); }); });
}

// The hosts list file wins; only when it gives no entries, missing or empty, is the saved history
// used instead.
void frmOptions::Form_Load() {
    QStringList known = HostHistory::readHostsListFile(HostHistory::hostsListPath(services_));
    if (known.isEmpty()) known = HostHistory::readHistory(services_);
    cboIPAddress->addItems(known);
    // Clearing the selection first stops the first list entry from showing when no address is
    // stored.
    cboIPAddress->setCurrentIndex(-1);
    const QString url = services_.getSetting(Setting::URL);
    cboIPAddress->setEditText(IsStored(url) ? url.trimmed() : QString());

    // QSlider clamps the value to the range and emits valueChanged only when the value changes, so
    // the label is filled explicitly in case the stored time equals the slider's starting value.
    sliWaitTime->setValue(waitTimeSetting(services_));
    sliWaitTime_Change();

    // The size is settled before centring so that the centre is computed from the final size.
    adjustSize();
    WindowGeometry::centre(this);
}

// Focus goes to the control of whichever tab is showing; showEvent and the tab shortcuts call this
// after each change.
void frmOptions::Form_Activate() {
    if (tbsOptions->currentIndex() == kWaitTimeTab)
        sliWaitTime->setFocus();
    else
        cboIPAddress->setFocus();
}

void frmOptions::showTab(int tab) {
    tbsOptions->setCurrentIndex(tab);
    tbsOptions_Click();
}

void frmOptions::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Form_Activate();
}

// Hiding every frame and then showing only the current one keeps exactly one visible; an index of
// -1, with no tabs, shows none.
void frmOptions::tbsOptions_Click() {
    for (QGroupBox* f : fraIPAddress) f->hide();
    const int i = tbsOptions->currentIndex();
    if (i >= 0 && i < static_cast<int>(fraIPAddress.size())) fraIPAddress[static_cast<size_t>(i)]->show();
}

void frmOptions::sliWaitTime_Change() { lblWaitTime->setText(QString::number(sliWaitTime->value())); }

// The trimmed text is written back so that the box shows what is checked and saved.
bool frmOptions::cmdApply_Click() {
    const QString text = cboIPAddress->currentText().trimmed();
    cboIPAddress->setEditText(text);
    // An empty entry saves nothing but still returns true, so OK hides the window; choosing Cancel
    // in the message box also unloads it.
    if (text.isEmpty()) {
        if (services_.msgBox(QStringLiteral("Please specify a valid IP address or host name entry."),
                             MsgButtons::OKCancel, MsgIcon::None, BoxTitle()) == vbCancel)
            unload();
        return true;
    }
    if (!HostHistory::isValidHostSyntax(text)) {
        services_.msgBox(HostHistory::invalidHostMessage(text), MsgButtons::OK, MsgIcon::Exclamation, BoxTitle());
        cboIPAddress->setFocus();
        cboIPAddress->lineEdit()->selectAll();
        // Returning false keeps OK from hiding the window, and the selected text is ready to be
        // retyped.
        return false;
    }
    // Both settings are saved only after the host passes the syntax check.
    services_.saveSetting(Setting::URL, text);
    services_.saveSetting(Setting::WaitTime, sliWaitTime->value());
    return true;
}

void frmOptions::cmdOK_Click() {
    if (cmdApply_Click()) hide();
}

// Only hiding keeps the typed text and slider position for the next showing, though unsaved edits
// are not written.
void frmOptions::cmdCancel_Click() { hide(); }

// Routing Escape through cmdCancel_Click gives it the same hide-only behaviour.
void frmOptions::reject() { cmdCancel_Click(); }

void frmOptions::Form_Unload() {
    // The history is rewritten only when the main window is loaded and connected; otherwise the
    // list is dropped unchanged.
    if (!program_.mainWindowLoaded() || program_.isNotConnected()) return;
    QStringList entries;
    // Every list entry is passed in list order together with the current host address.
    for (int i = 0; i < cboIPAddress->count(); ++i) entries << cboIPAddress->itemText(i);
    HostHistory::rewriteHistory(services_, connection_.gHostAddress, entries);
}

void frmOptions::unload() {
    // The history is written while the combo box still exists, before ProgramWindows unloads the
    // window.
    Form_Unload();
    program_.unloadOptionsWindow();
}

void frmOptions::closeEvent(QCloseEvent* e) {
    e->accept();
    // Unloading deletes the window later, once its own event has finished.
    if (program_.isOptionsWindow(this)) unload();
}

void frmOptions::showModal() { showModalWindow(services_, this); }
