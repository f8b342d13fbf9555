/*
 * Builds and runs the About dialog. The constructor creates every widget with its control name as
 * objectName, draws the logo rather than loading it, and lays the widgets out. Form_Load then
 * fills in the version, sizes the dialog and centres it. OK, Escape and the close box all go
 * through cmdOK_Click, which asks ProgramWindows to unload the dialog. System Info looks up a
 * program in the machine registry and starts it, or else shows a message.
 */
#include "frmAbout.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Artwork.h"
#include "NamedLabel.h"
#include "client/connection/Services.h"
#include "client/connection/ui/ProgramWindows.h"
#include "client/connection/ui/WindowGeometry.h"

namespace {
// Two registry keys read by StartSysInfo: the first gives a full program path in its PATH value,
// the second a folder in its MSINFO value.
const char* const kMsinfoKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char* const kMsinfoFolderKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location";
}  // namespace

frmAbout::frmAbout(Services& services, ProgramWindows& program, QWidget* parent)
    : QDialog(parent), services_(services), program_(program) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About The iSeries Spool File Spoolwright"));

    picIcon = namedLabel(this, "picIcon", QString());
    picIcon->setPixmap(Artwork::logo(48));
    lblTitle = namedLabel(this, "lblTitle", QStringLiteral("iSeries Spoolwright"));
    QFont big = lblTitle->font();
    // The title is six points larger than the dialog's font, and bold; for example, 9 points
    // becomes 15.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = namedLabel(this, "lblVersion", QStringLiteral("Version"));
    lblDescription = namedLabel(this, "lblDescription", QStringLiteral("Tolvane"));
    lblWhatItDoes = namedLabel(this, "lblWhatItDoes",
                               QStringLiteral("Move iSeries spool files to PC text files to PDF files, "
                                              "to your PC printer, to MS Word, to MS "
                                              "Excel, Lotus 1-2-3, WordPro, Email or HTML files!   "
                                              "Optionally you may have the columns of the downloaded "
                                              "spool file data parsed into spreadsheet cells."));
    lblWhatItDoes->setWordWrap(true);
    Label1 = namedLabel(this, "Label1", QStringLiteral("www.tolvane.example"));
    lblDisclaimer = namedLabel(this, "lblDisclaimer", QStringLiteral("Tolvane  (555) 010-4477"));
    for (size_t i = 0; i < Line1.size(); ++i) {
        Line1[i] = new QFrame(this);
        // Each rule is named after its index, for example Line1_0, so that tests can find it like
        // the labels.
        Line1[i]->setObjectName(QStringLiteral("Line1_%1").arg(i));
        Line1[i]->setFrameShape(QFrame::HLine);
        Line1[i]->setFrameShadow(QFrame::Sunken);
    }
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));

    auto* head = new QVBoxLayout;
    head->addWidget(lblTitle);
    head->addWidget(lblVersion);
    head->addWidget(lblDescription);
    auto* top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(head, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* foot = new QHBoxLayout;
    auto* contact = new QVBoxLayout;
    contact->addWidget(Label1);
    contact->addWidget(lblDisclaimer);
    foot->addLayout(contact, 1);
    foot->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Line1[0]);
    layout->addWidget(lblWhatItDoes);
    layout->addWidget(Line1[1]);
    layout->addLayout(foot);
    setMinimumWidth(WindowGeometry::pixels(6300));

    // Clicks run inside services_.runHandler, as reject and closeEvent do below.
    connect(cmdOK, &QPushButton::clicked, this, [this] { services_.runHandler([this] { cmdOK_Click(); }); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { services_.runHandler([this] { cmdSysInfo_Click(); }); });
}

frmAbout::~frmAbout() = default;

void frmAbout::Form_Load() {
    lblVersion->setText(services_.version().text());
    // The size is fixed before centring, so the centre is worked out from the final size after the
    // version text is in.
    adjustSize();
    WindowGeometry::centre(this);
}

// The dialog does not close itself; it is unloaded through program_.
void frmAbout::cmdOK_Click() { program_.unloadAboutWindow(); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo() {
    QString program;
    // No registry means no lookup, and the message follows. The folder key is tried only when the
    // PATH value is absent. A PATH value that names a missing file therefore fails at the check
    // below, and the folder is never tried.
    if (services_.machineRegistry) {
        if (auto path = services_.machineRegistry->query(QString::fromLatin1(kMsinfoKey), QStringLiteral("PATH"))) {
            program = *path;
        } else if (auto folder = services_.machineRegistry->query(QString::fromLatin1(kMsinfoFolderKey),
                                                                  QStringLiteral("MSINFO"))) {
            const QString candidate = QDir(*folder).filePath(QStringLiteral("MSINFO32.EXE"));
            if (QFileInfo(candidate).isFile()) program = candidate;
        }
    }
    // A path to a missing program cannot be started: the same message as no program at all.
    if (!program.isEmpty() && QFileInfo(program).isFile() && services_.processes &&
        services_.processes->start(program, {}))
        return;
    services_.msgBox(QStringLiteral("System Information Is Unavailable At This Time"), MsgButtons::OK, MsgIcon::None,
                     QString::fromLatin1(Services::kAppTitle));
}

void frmAbout::reject() {
    // Escape acts as OK.
    services_.runHandler([this] { cmdOK_Click(); });
}

void frmAbout::closeEvent(QCloseEvent* e) {
    // The close is refused; the dialog goes through cmdOK_Click and unloadAboutWindow instead, as
    // with OK.
    e->ignore();
    services_.runHandler([this] { cmdOK_Click(); });
}
