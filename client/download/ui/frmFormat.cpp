#include "frmFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "DownloadWindows.h"
#include "client/connection/ConnectionState.h"
#include "client/connection/Services.h"
#include "client/connection/SettingValues.h"
#include "client/connection/WorkDirectory.h"
#include "client/download/DownloadOptions.h"
#include "client/download/PcFileName.h"

namespace {
// The check box as the names read "FullName": long names from "1" alone; a
// text the names cannot read makes short names and shows so. Never stored,
// it is ticked, as a first start stores it.
Qt::CheckState fullNameShown(Services& services) {
    if (!services.isStored(Setting::FullName)) return Qt::Checked;
    const std::optional<int> n = services.getSetting(Setting::FullName);
    return n == 1 ? Qt::Checked : n == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}
int checkNumber(Qt::CheckState state) { return state == Qt::Unchecked ? 0 : state == Qt::Checked ? 1 : 2; }

const TruthKey kOptionKeys[] = {Setting::UseJobName,  Setting::UseJobNumber,   Setting::UseUserName,
                                Setting::UseFileName, Setting::UseDateAndTime, Setting::UseUserData};
}  // namespace

FolderList::FolderList(QWidget* parent) : list_(new QListWidget(parent)) {
    list_->setObjectName(QStringLiteral("dirSavePath"));
    path_ = QDir::currentPath();
    QObject::connect(list_, &QListWidget::itemActivated, list_, [this](QListWidgetItem* item) {
        const QString target = item->text() == QLatin1String("..") ? QDir(path_).absoluteFilePath(QStringLiteral(".."))
                                                                   : QDir(path_).absoluteFilePath(item->text());
        setPath(target);
    });
    setPath(path_);
}

bool FolderList::setPath(const QString& path) {
    const QDir dir(path);
    if (path.isEmpty() || !dir.exists()) return false;
    path_ = QDir::toNativeSeparators(dir.absolutePath());
    list_->clear();
    if (!dir.isRoot()) list_->addItem(QStringLiteral(".."));
    list_->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    if (onChange) onChange();
    return true;
}

frmFormat::frmFormat(Services& services, ConnectionState& connection, DownloadWindows& windows)
    : services_(services), connection_(connection), windows_(windows) {
    setObjectName(QStringLiteral("frmFormat"));
    setWindowTitle(QStringLiteral("Naming Options"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    Frame2 = new QGroupBox(QStringLiteral("Local PC file naming options: "), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    top->addWidget(Frame2);
    auto* g = new QGridLayout(Frame2);
    chkFullName = new QCheckBox(QStringLiteral("&Generate PC file names using iSeries spool file attributes:"), Frame2);
    chkFullName->setObjectName(QStringLiteral("chkFullName"));
    chkFullName->setToolTip(
        QStringLiteral("Specify whether AS/400 spool file attributes are to be used for local PC file names."));
    Label3 = new QLabel(QStringLiteral("Generate the file name with this attribute placed first:"), Frame2);
    Label3->setObjectName(QStringLiteral("Label3"));
    g->addWidget(chkFullName, 0, 0, 1, 2);
    g->addWidget(Label3, 1, 0, 1, 2);
    optUseFileName = option("optUseFileName", QStringLiteral("&Printer file name"));
    optUseJobName = option("optUseJobName", QStringLiteral("&Job name"));
    optUseJobNumber = option("optUseJobNumber", QStringLiteral("Job nu&mber"));
    optUseUserName = option("optUseUserName", QStringLiteral("&User name"));
    optUseDateandTime = option("optUseDateandTime", QStringLiteral("&Date and time"));
    optUseUserData = option("optUseUserData", QStringLiteral("User da&ta"));
    for (int i = 0; i < options_.size(); ++i) g->addWidget(options_[i], 2 + i / 2, i % 2);

    Label2 = new QLabel(QStringLiteral("Default di&rectory for saving text, HTML and PDF files: "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtSavePath = new QLineEdit(this);
    txtSavePath->setObjectName(QStringLiteral("txtSavePath"));
    Label1 = new QLabel(QStringLiteral("&Change:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    drvSavePath = new QComboBox(this);
    drvSavePath->setObjectName(QStringLiteral("drvSavePath"));
    for (const QFileInfo& d : QDir::drives()) drvSavePath->addItem(QDir::toNativeSeparators(d.absolutePath()));
    folderList_ = std::make_unique<FolderList>(this);
    dirSavePath = folderList_.get();
    Label2->setBuddy(txtSavePath);
    Label1->setBuddy(drvSavePath);
    top->addWidget(Label2);
    top->addWidget(txtSavePath);
    top->addWidget(Label1);
    top->addWidget(drvSavePath);
    top->addWidget(dirSavePath->widget());
    auto* buttons = new QHBoxLayout;
    cmdApply = new QPushButton(QStringLiteral("&Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdCancel = new QPushButton(QStringLiteral("Ca&ncel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter in a field is OK, whichever button was pressed last; on a button
    // the user has reached with Tab it presses that button, Cancel included.
    cmdOK->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    top->addLayout(buttons);

    connect(chkFullName, &QCheckBox::stateChanged, this,
            [this] { services_.runHandler([&] { chkFullName_Click(); }); });
    connect(drvSavePath, &QComboBox::currentTextChanged, this,
            [this] { services_.runHandler([&] { drvSavePath_Change(); }); });
    dirSavePath->onChange = [this] { dirSavePath_Change(); };
    connect(cmdApply, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdApply_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdCancel_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdOK_Click(); }); });
    chkFullName_Click();
}

frmFormat::~frmFormat() = default;

QRadioButton* frmFormat::option(const char* name, const QString& caption) {
    auto* b = new QRadioButton(caption, Frame2);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoExclusive(false);
    connect(b, &QRadioButton::clicked, this, [this, b] { services_.runHandler([&] { setOption(b, true); }); });
    options_ << b;
    return b;
}

QRadioButton* frmFormat::optionFor(NameFirst first) const {
    switch (first) {
        case NameFirst::JobName: return optUseJobName;
        case NameFirst::JobNumber: return optUseJobNumber;
        case NameFirst::UserName: return optUseUserName;
        case NameFirst::DateAndTime: return optUseDateandTime;
        case NameFirst::UserData: return optUseUserData;
        case NameFirst::FileName: break;
    }
    return optUseFileName;
}

void frmFormat::setOption(QRadioButton* button, bool selected) {
    if (selected)
        for (QRadioButton* other : options_)
            if (other != button) other->setChecked(false);
    button->setChecked(selected);
}

void frmFormat::Form_Load() {
    // The dialog opens on what the names do now.
    chkFullName->setCheckState(fullNameShown(services_));
    // The attribute the names begin with now, whatever was stored for it.
    setOption(optionFor(NamingFirst(services_)), true);
    QString savePath = services_.getSetting(Setting::SavePath);
    if (!HasValue(savePath)) savePath = SystemTempFolder(services_);
    dirSavePath->setPath(savePath);
    txtSavePath->setText(dirSavePath->path());
    shownSavePath_ = txtSavePath->text();
}

void frmFormat::chkFullName_Click() {
    const bool on = chkFullName->checkState() != Qt::Unchecked;
    for (QRadioButton* b : options_) b->setEnabled(on);
    Label3->setEnabled(on);
}

void frmFormat::drvSavePath_Change() { dirSavePath->setPath(drvSavePath->currentText()); }

void frmFormat::dirSavePath_Change() { txtSavePath->setText(dirSavePath->path()); }

void frmFormat::clearRememberedNames() {
    for (const TextKey& key : {Setting::TextFile, Setting::SaveFile, Setting::HtmlFile, Setting::PdfFile})
        services_.saveSetting(key, QString());
    windows_.saveDialog(frmSaveAs::Kind::Text).txtSave->clear();
}

bool frmFormat::cmdApply_Click() {
    const int check = checkNumber(chkFullName->checkState());
    const QString path = txtSavePath->text();
    // A folder that would be refused is not stored: the work folder stays
    // where it is, and nothing goes to the program's current folder instead.
    const QString savePath = path.trimmed().isEmpty() ? SystemTempFolder(services_) : path;
    const QString folder = WorkDirectoryUnder(services_, savePath);
    const bool fit = MakeWorkDirectory(services_, savePath);
    // A value not stored yet or other than the control's is stored, and the
    // names remembered after the earlier naming are cleared.
    auto keep = [this](const auto& key, const auto& control) {
        if (services_.isStored(key) && services_.getSetting(key) == control) return;
        services_.saveSetting(key, control);
        clearRememberedNames();
    };
    // The box as the names read the stored value, left so, is no change; a
    // value never stored (a first start stores it) is stored once.
    if (!services_.isStored(Setting::FullName) || check != checkNumber(fullNameShown(services_))) {
        services_.saveSetting(Setting::FullName, check);
        clearRememberedNames();
    }
    // The folder shown at the opening, left as it was, is no change (it is
    // shown as the folder list names it, not always as it was stored).
    if (fit && path != shownSavePath_) keep(Setting::SavePath, path);
    // The choices are stored only when they would begin the names otherwise;
    // none chosen begins them with the printer file's name, as before.
    const QRadioButton* buttons[] = {optUseJobName,  optUseJobNumber,   optUseUserName,
                                     optUseFileName, optUseDateandTime, optUseUserData};
    const QRadioButton* now = optionFor(NamingFirst(services_));
    const bool unchanged = now->isChecked() || (now == optUseFileName &&
                                                !std::any_of(std::begin(buttons), std::end(buttons),
                                                             [](const QRadioButton* b) { return b->isChecked(); }));
    if (!unchanged)
        for (int i = 0; i < 6; ++i) keep(kOptionKeys[i], buttons[i]->isChecked());
    if (!fit) {
        services_.msgBox(
            QStringLiteral("Directory ") + folder + QStringLiteral(" not found.  Please specify a valid directory."),
            MsgButtons::OK, MsgIcon::None, QStringLiteral("iSeries Spoolwright"));
        return false;
    }
    ApplyWorkDirectoryRule(services_, connection_);
    return true;
}

void frmFormat::cmdOK_Click() {
    // A refused folder keeps the window open for another choice.
    if (cmdApply_Click()) hide();
}

void frmFormat::cmdCancel_Click() {
    unloadRequested_ = true;
    hide();
}

void frmFormat::showModal() {
    if (services_.presenter)
        services_.presenter->showModal(this);
    else
        exec();
}
