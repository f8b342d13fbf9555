/*
 * Builds and runs the save-as window that the text, HTML, XML and PDF saves share, taking
 * captions, file filter and remembered-folder key from a table indexed by Kind. showModal resets
 * the per-show state, runs Form_Activate, and shows the window only if that left it open, since a
 * set save-all flag accepts at once. The buttons write the outcome into the caller's
 * SaveDialogAnswer through the three flag accessors. Accepting keeps the folder of the typed name,
 * which is also where Browse opens next; otherwise Browse starts in the remembered folder, then
 * the system temp folder.
 */
#include "frmSaveAs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "client/connection/Services.h"
#include "client/connection/SettingValues.h"
#include "client/connection/WorkDirectory.h"
#include "client/download/SaveDialogFlags.h"

namespace {
// The rows must follow Kind's enumerator order, because textsOf indexes this array by the enum's
// integer value; a new Kind needs its row at the same position.
const frmSaveAs::Texts kTexts[] = {
    {"frmSave", "Save iSeries report as text file", "Copy iSeries Spool File to PC Text File",
     "Text (*.txt)|*.txt|All files (*.*)|*.*", "*.txt", &Setting::SaveDir, &Setting::TextFile},
    {"frmSaveHtml", "Save iSeries report as HTML document", "Copy iSeries Spool File to html document",
     "Html (*.htm*)|*.htm*|All files (*.*)|*.*", "*.htm*", &Setting::SaveDirHtml, &Setting::HtmlFile},
    {"frmSaveXml", "Save iSeries report as XML document", "Copy iSeries Spool File to xml document",
     "xml (*.xml*)|*.xml*|All files (*.*)|*.*", "*.xml*", &Setting::SaveDirXml, &Setting::XmlFile},
    {"frmPDF", "Save iSeries report as PDF document", "Copy iSeries Spool File to PDF document",
     "PDF (*.pdf)|*.pdf|All files (*.*)|*.*", "*.pdf", &Setting::SaveDirPdf, &Setting::PdfFile},
};

// Auto-default is off on every button, so Enter in the name box presses only the button made
// default (Save), not whichever button last had focus.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

constexpr int kNameBoxWidth = 420;

// Where a path's folder part ends (after its last separator), -1 without one.
qsizetype folderEnd(const QString& path) {
    // lastIndexOf gives -1 when a separator is absent, so the result is -1 only when neither
    // occurs, and otherwise the later of the two.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(PathSeparator()));
}
}  // namespace

// There is no bounds check: kind must be one of the four enumerators.
const frmSaveAs::Texts& frmSaveAs::textsOf(Kind kind) { return kTexts[static_cast<int>(kind)]; }

frmSaveAs::frmSaveAs(Services& services, SaveDialogAnswer& answer, Kind kind)
    : services_(services), answer_(answer), kind_(kind) {
    const Texts& t = textsOf(kind);
    setObjectName(QString::fromLatin1(t.objectName));
    setWindowTitle(QString::fromLatin1(t.caption));
    setModal(true);
    auto* grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("File name:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtSave = new QLineEdit(this);
    txtSave->setObjectName(QStringLiteral("txtSave"));
    txtSave->setMinimumWidth(kNameBoxWidth);
    cmdBrowse = button(this, "cmdBrowse", QStringLiteral("..."));
    OKButton = button(this, "OKButton", QStringLiteral("&Save"));
    OKButton->setDefault(true);
    CancelButton = button(this, "CancelButton", QStringLiteral("&Cancel"));
    cmdOpenAll = button(this, "cmdOpenAll", QStringLiteral("Save &All"));
    // The label sits in column 0, and the name box spans columns 1 to 3 with Browse in column 4;
    // the three buttons sit in the row under the name box.
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtSave, 0, 1, 1, 3);
    grid->addWidget(cmdBrowse, 0, 4);
    grid->addWidget(OKButton, 1, 1);
    grid->addWidget(cmdOpenAll, 1, 2);
    grid->addWidget(CancelButton, 1, 3);
    // Tab reads the window: the name, its "...", then the buttons left to right.
    setTabOrder(txtSave, cmdBrowse);
    setTabOrder(cmdBrowse, OKButton);
    setTabOrder(OKButton, cmdOpenAll);
    setTabOrder(cmdOpenAll, CancelButton);
    connect(OKButton, &QPushButton::clicked, this, [this] { services_.runHandler([&] { OKButton_Click(); }); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { services_.runHandler([&] { CancelButton_Click(); }); });
    connect(cmdOpenAll, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdOpenAll_Click(); }); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdBrowse_Click(); }); });
}

frmSaveAs::~frmSaveAs() = default;

// The Tag is a dynamic Qt property on the line edit, so it reads back empty until setTxtSaveTag
// stores one.
QString frmSaveAs::txtSaveTag() const { return txtSave->property("Tag").toString(); }
void frmSaveAs::setTxtSaveTag(const QString& tag) { txtSave->setProperty("Tag", tag); }

// answer_ is a reference, so writes through these three accessors land in the caller's
// SaveDialogAnswer, which is how the outcome leaves the window.
bool& frmSaveAs::acceptedFlag() { return answer_.accepted; }

bool& frmSaveAs::cancelledFlag() { return answer_.cancelled; }

bool& frmSaveAs::saveAllFlag() { return answer_.all; }

void frmSaveAs::fitName() {
    const QString name = txtSave->text();
    txtSave->setToolTip(name);
    // The box's frame and margins: what its size hint adds to its 17 characters.
    const QFontMetrics fm = txtSave->fontMetrics();
    // Example: with a 7-pixel 'x' and a 135-pixel size hint, chrome is 135 - 119 = 16.
    const int chrome = txtSave->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
    const int wanted = fm.horizontalAdvance(name) + chrome + 4;  // and room for the cursor
    // 1600 pixels is the limit when the window has no screen; otherwise it is 90% of the available
    // width, so 1920 gives 1728.
    int room = 1600;
    if (const QScreen* screen = this->screen()) room = screen->availableGeometry().width() * 9 / 10;
    // The rest of the window (label, Browse, margins) is taken off, so that the whole window fits
    // in that room.
    room -= width() - txtSave->width();
    // max keeps the upper bound at least 420, because std::clamp needs lo <= hi; the box therefore
    // never narrows below 420 pixels, even on a small screen.
    txtSave->setMinimumWidth(std::clamp(wanted, kNameBoxWidth, std::max(kNameBoxWidth, room)));
    // A name still too long shows its end, the file name; the tooltip holds it all.
    adjustSize();
}

void frmSaveAs::showModal() {
    shown_ = true;
    chosenByUser_ = false;
    Form_Activate();
    // A save-all accept inside Form_Activate has cleared shown_, so the window is never shown and
    // the caller has its answer at once.
    if (!shown_) return;
    fitName();
    // Either way, control comes back here once accept or Cancel has hidden the window.
    if (services_.presenter)
        services_.presenter->showModal(this);
    else
        exec();
    shown_ = false;
}

void frmSaveAs::Form_Activate() {
    // accepted starts out true, so only Cancel turns it false.
    acceptedFlag() = true;
    txtSave->setFocus();
    if (saveAllFlag()) {
        activating_ = true;
        OKButton_Click();
        activating_ = false;
    }
}

void frmSaveAs::accept(bool byUser) {
    // A blank name refuses the accept and leaves shown_ set. Under save-all this means showModal
    // goes on to show the window so that the user can fix the name.
    if (txtSave->text().trimmed().isEmpty()) {
        services_.msgBox(QStringLiteral("A file name must be specified."), MsgButtons::OK, MsgIcon::Exclamation,
                         QString::fromLatin1(textsOf(kind_).messageTitle));
        return;
    }
    chosenByUser_ = byUser;
    const QString name = txtSave->text().trimmed();
    // Only a name with a folder part updates the folder. For example, "/tmp/r.txt" gives end 4 and
    // folder "/tmp/", and Browse next opens there; a bare file name leaves both unchanged.
    if (const qsizetype end = folderEnd(name); end >= 0) {
        chosenFolder_ = name.left(end + 1);
        dlgFile.initDir = chosenFolder_;
    }
    shown_ = false;
    // hide() is what ends the exec() loop in showModal.
    hide();
}

// A press made by Form_Activate's automatic accept is not the user's, so chosenByUser_ stays false
// for it.
void frmSaveAs::OKButton_Click() { accept(!activating_); }

void frmSaveAs::CancelButton_Click() {
    cancelledFlag() = true;
    acceptedFlag() = false;
    // Cancel also clears save-all, so the next showModal waits for the user instead of accepting
    // at once.
    saveAllFlag() = false;
    shown_ = false;
    hide();
}

void frmSaveAs::cmdOpenAll_Click() {
    // The flag is set before the accept, so every later showModal in the run accepts without
    // showing, as long as the name is not blank; a refused accept leaves the flag set.
    saveAllFlag() = true;
    OKButton_Click();
}

void frmSaveAs::cmdBrowse_Click() {
    const Texts& t = textsOf(kind_);
    // The start folder falls back in order: the folder already held (from an earlier Browse or an
    // accepted name), then this Kind's remembered setting, then the system temp folder.
    if (dlgFile.initDir.isEmpty()) {
        const QString remembered = services_.getSetting(*t.rememberedFolder);
        if (HasValue(remembered)) dlgFile.initDir = remembered;
    }
    if (dlgFile.initDir.isEmpty()) dlgFile.initDir = SystemTempFolder(services_);
    dlgFile.filter = QString::fromLatin1(t.filter);
    // The Kind's pattern is proposed only while no name is held; after a choice, the last chosen
    // name is proposed.
    if (dlgFile.fileName.isEmpty()) dlgFile.fileName = QString::fromLatin1(t.pattern);
    // Without a presenter, the defaults above are prepared but no dialog opens.
    if (!services_.presenter) return;
    QString start = dlgFile.initDir;
    // A trailing separator is added so that start + fileName joins into one path.
    if (!start.isEmpty() && !EndsWithSeparator(start)) start += PathSeparator();
    const QString chosen =
        services_.presenter->saveFileName(this, windowTitle(), start + dlgFile.fileName, dlgFile.filter);
    // An empty result (the dialog was cancelled) leaves the name box and the state unchanged.
    if (chosen.isEmpty()) return;
    txtSave->setText(chosen);
    const qsizetype sep = folderEnd(chosen);
    // sep is -1 without a folder part, so mid(0) keeps the whole name and the folder stays as it
    // was.
    dlgFile.fileName = chosen.mid(sep + 1);
    if (sep >= 0) dlgFile.initDir = chosen.left(sep + 1);
}
