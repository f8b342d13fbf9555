/*
 * Builds and runs the modal window where the user picks spooled files in a grid and chooses the
 * download destination and its options. The constructor creates the widgets, lays them out, sets
 * their starting values and only then connects signals. Each signal runs its handler through the
 * services' runHandler. Choosing a process type shows only the option frames that the ProcessTypes
 * view of that destination names, and enables the controls it allows; the smaller handlers keep
 * dependent controls in step with one another. Other code reads and sets the screen through
 * name-based accessors and enum wrappers that map to the widgets' object names, and it addresses
 * an option array as one numbered choice. Downloads and cancels go to RunSelectedDownloads and
 * CancelSelectedDownloads, and the Cancel button's caption tells whether a download is running.
 */
#include "frmSplf.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "DownloadDriver.h"
#include "TableSplfGrid.h"
#include "client/connection/ui/WindowServices.h"
#include "client/delivery/EmailCommon.h"
#include "client/delivery/ui/frmEdit.h"
#include "client/download/ProcessTypes.h"
#include "client/download/ui/WindowContext.h"
#include "client/download/ui/frmPrint.h"
#include "platform/ui/ElidingLabel.h"

namespace {
// A twip is 1/1440 inch, so 15 twips make one pixel at 96 dots per inch. The minimum size of 9750
// x 6000 twips below therefore becomes 650 x 400 pixels.
constexpr int kTwipsPerPixel = 15;
// The first status panel shows this at start and again each time the screen is hidden, so a later
// showing begins with the same prompt.
const char* const kPrompt = "Select one or more spool files to download, and the download destination.";

// Sets the object name and hands back the same pointer, so a widget can be created, named and
// stored in one expression. The names matter because control() and the enum wrappers find widgets
// by them.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* label(QWidget* parent, const char* name, const char* text) {
    return named(new QLabel(QString::fromLatin1(text), parent), name);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* text) {
    return named(new QCheckBox(QString::fromLatin1(text), parent), name);
}

// The width a combo box needs to show each of these texts whole.
int widthForTexts(QComboBox* c, const QStringList& texts) {
    const QFontMetrics fm(c->font());
    int widest = 0;
    for (const QString& t : texts) widest = qMax(widest, fm.horizontalAdvance(t));
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    // The text field inside keeps a few pixels each side.
    constexpr int kFieldMargins = 8;
    // The style adds the frame and the drop-down arrow around the content size, so the result is
    // the whole box width: the widest text plus 8 pixels, plus whatever the style adds.
    return c->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widest + kFieldMargins, fm.height()), c)
        .width();
}

QComboBox* combo(QWidget* parent, const char* name) {
    auto* c = named(new QComboBox(parent), name);
    // The lists also take texts they do not hold (from settings files).
    c->setEditable(true);
    // NoInsert keeps typed or set text out of the item list: the box shows the text without
    // gaining an entry.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* caption) {
    return named(new QGroupBox(QString::fromLatin1(caption), parent), name);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    return named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

// The buttons of one exclusive group of an option array, elements first..last.
template <size_t N>
QButtonGroup* optionGroup(QWidget* parent, std::array<QRadioButton*, N>& array, const char* name, size_t first,
                          size_t last, std::initializer_list<const char*> captions) {
    // Button ids equal the array indexes, so the group's id is the index into the array. The
    // captions must hold last - first + 1 texts, one per button, in order.
    auto* group = new QButtonGroup(parent);
    auto caption = captions.begin();
    for (size_t i = first; i <= last; ++i, ++caption) {
        array[i] = new QRadioButton(QString::fromLatin1(*caption), parent);
        // Names are the array name, an underscore and the index; for example, elements 2..3 of
        // optAddReplace become "optAddReplace_2" and "optAddReplace_3". buttonName() below builds
        // the same names to find a button.
        array[i]->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        group->addButton(array[i], static_cast<int>(i));
    }
    return group;
}

// Sets each widget's own enabled flag. A widget inside a disabled frame still shows greyed, but
// keeps this flag for when the frame is enabled again.
void setOwnEnabled(std::initializer_list<QWidget*> widgets, bool on) {
    for (QWidget* w : widgets) w->setEnabled(on);
}

// Qt sets WA_ForceDisabled only when setEnabled(false) is called on the widget itself, so this
// reports the widget's own setting and ignores a disabled parent frame.
bool ownEnabled(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

// Checks or clears one option button; clearing needs its group's exclusivity
// lifted for a moment.
void setButton(QRadioButton* b, bool on) {
    if (b->isChecked() == on) return;
    QButtonGroup* g = b->group();
    const bool exclusive = g && g->exclusive();
    // Qt refuses to uncheck the checked button of an exclusive group. Afterwards the group is left
    // with no button checked until another one is chosen.
    if (!on && exclusive) g->setExclusive(false);
    b->setChecked(on);
    if (!on && exclusive) g->setExclusive(true);
}
}  // namespace

// The order of the four calls matters: the layout places widgets that buildControls made, and the
// handlers are connected last, so the starting values set by setDesignedValues fire no handler
// (chkPrtCtl's toggled signal, for one, would run its click handler).
frmSplf::frmSplf(WindowContext& ctx) : ctx_(ctx) {
    setObjectName(QStringLiteral("frmSplf"));
    setWindowTitle(QStringLiteral("Select reports to download and their destination"));
    // The screen was drawn for an 8-point font; larger text would not fit its size.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    // Modal to no window of its own: "&Open" turns the main window off while
    // the screen is up, so that the main window's close box still reaches it
    // (a window blocked by an application-modal one never hears of its close
    // box) and can cancel a download before the program ends.
    setWindowModality(Qt::WindowModal);
    buildControls();
    buildLayout();
    setDesignedValues();
    connectHandlers();
}

frmSplf::~frmSplf() = default;

void frmSplf::buildControls() {
    // mnuOptions is an action placed on the menu bar itself, not a menu, so choosing that bar
    // entry runs mnuOptions_Click directly.
    menuBar = named(new QMenuBar(this), "menuBar");
    mnuFile = named(menuBar->addMenu(QStringLiteral("&File")), "mnuFile");
    itmRefresh = named(mnuFile->addAction(QStringLiteral("&Refresh")), "itmRefresh");
    itmExit = named(mnuFile->addAction(QStringLiteral("&Close")), "itmExit");
    itmTranslation = named(mnuFile->addAction(QStringLiteral("&Translation")), "itmTranslation");
    mnuOptions = named(menuBar->addAction(QStringLiteral("&Naming Options")), "mnuOptions");
    mnuHelp = named(menuBar->addMenu(QStringLiteral("&Help")), "mnuHelp");
    itmContents = named(mnuHelp->addAction(QStringLiteral("Contents")), "itmContents");
    itmAbout = named(mnuHelp->addAction(QStringLiteral("About the Spoolwright")), "itmAbout");

    fraGrd = frame(this, "fraGrd", "");
    grdSplfTable = named(new QTableView(fraGrd), "grdSplf");
    // The grid wrapper drives the table view; grdSplf() hands it out, and the window owns it
    // through the unique_ptr.
    grid_ = std::make_unique<TableSplfGrid>(grdSplfTable);

    lblDownloadTo = label(this, "lblDownloadTo", "Download to:");
    cboProcessType = combo(this, "cboProcessType");
    // The box is editable only to match the others; its text is read-only, and the event filter
    // lets the choice change only through the list.
    cboProcessType->lineEdit()->setReadOnly(true);
    lblTranslation = label(this, "lblTranslation", "Translation:");
    cboTranslation = combo(this, "cboTranslation");

    fraRange = frame(this, "fraRange", "Page range");
    lblFrom = label(fraRange, "lblFrom", "From:");
    txtFrom = named(new QLineEdit(fraRange), "txtFrom");
    // Six characters fit "*Start", the text that setDesignedValues puts here.
    txtFrom->setMaxLength(6);
    lblTo = label(fraRange, "lblTo", "To:");
    txtTo = named(new QLineEdit(fraRange), "txtTo");
    txtTo->setMaxLength(6);

    fraFormatting = frame(this, "fraFormatting", "Format options");
    chkBlankLines = checkBox(fraFormatting, "chkBlankLines", "Remove blan&k lines and page breaks");
    chkOverprinting = checkBox(fraFormatting, "chkOverprinting", "Suppress o&verprinting");
    chkORMinusSign = checkBox(fraFormatting, "chkORMinusSign", "Conv&ert right side minus sign and 'CR'");

    fraText = frame(this, "fraText", "Text options");
    // The option frames are shown one at a time (the macro frame with the
    // parsing frame): the Alt letters differ within what shows together.
    chkPrtCtl = checkBox(fraText, "chkPrtCtl", "&Include print control characters");
    groups_.push_back(
        optionGroup(fraText, optPrtCtlFormat, "optPrtCtlFormat", 0, 1, {"*&PRTCTL format", "*FCFC for&mat"}));
    lblPageLength = label(fraText, "lblPageLength", "&Lines per page");
    cboPageLength = combo(fraText, "cboPageLength");
    lblPageLength->setBuddy(cboPageLength);
    // The text frame's replace/add pair fills elements 2 and 3 of the same array whose elements 0
    // and 1 the HTML frame fills. Each pair has its own group, so the two pairs are checked
    // independently.
    groups_.push_back(optionGroup(fraText, optAddReplace, "optAddReplace", 2, 3, {"&Replace file", "&Add to file"}));

    fraHTML = frame(this, "fraHTML", "HTML options");
    groups_.push_back(optionGroup(fraHTML, optAddReplace, "optAddReplace", 0, 1, {"&Replace file", "&Add to file"}));
    lblFontSizeHTML = label(fraHTML, "lblFontSizeHTML", "Font s&ize:");
    cboFontSizeHTML = combo(fraHTML, "cboFontSizeHTML");
    lblFontSizeHTML->setBuddy(cboFontSizeHTML);

    fraPDF = frame(this, "fraPDF", "PDF options");
    groups_.push_back(optionGroup(fraPDF, optPageOrientation, "optPageOrientation", 0, 1, {"&Portrait", "&Landscape"}));
    lblPaperSize = label(fraPDF, "lblPaperSize", "P&aper size:");
    cboPaperSize = combo(fraPDF, "cboPaperSize");
    lblPaperSize->setBuddy(cboPaperSize);
    lblFontSize = label(fraPDF, "lblFontSize", "Font s&ize:");
    cboFontSize = combo(fraPDF, "cboFontSize");
    lblFontSize->setBuddy(cboFontSize);
    lblVertSize = label(fraPDF, "lblVertSize", "Verticle spacin&g:");
    cboVertSize = combo(fraPDF, "cboVertSize");
    lblVertSize->setBuddy(cboVertSize);

    fraPrinter = frame(this, "fraPrinter", "Print options");
    // Alt+F is the "&File" menu: the caption reads the same, its key is Z.
    cmdPrinter = button(fraPrinter, "cmdPrinter", "Font si&zes and page orientation...");

    fraEmail = frame(this, "fraEmail", "E-Mail options");
    groups_.push_back(optionGroup(fraEmail, optEmail, "optEmail", 0, 1, {"Send as &message", "&Send as attachment"}));
    groups_.push_back(optionGroup(fraEmail, optTextOrPDF, "optTextOrPDF", 0, 1, {"Te&xt", "&PDF"}));
    chkAutoSend = checkBox(fraEmail, "chkAutoSend", "&Automatically send");
    chkAttachMultiples = checkBox(fraEmail, "chkAttachMultiples", "Attach all to sin&gle email");
    cmdAutoOptions = button(fraEmail, "cmdAutoOptions", "A&uto send options...");
    lblTabs = label(fraEmail, "lblTabs", "Ta&bs");
    txtTabs = named(new QLineEdit(fraEmail), "txtTabs");
    txtTabs->setMaxLength(2);
    // Accepts up to two characters from the digits 0 to 7, '+' and '-', or nothing; txtTabs2 below
    // takes one digit from 0 to 7, or nothing.
    txtTabs->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-7+\\-]{0,2}")), txtTabs));
    txtTabs2 = named(new QLineEdit(fraEmail), "txtTabs2");
    txtTabs2->setMaxLength(1);
    txtTabs2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-7]?")), txtTabs2));
    lblTabs->setBuddy(txtTabs);

    fraMacro = frame(this, "fraMacro", "");
    chkMacro = checkBox(fraMacro, "chkMacro", "Run a &macro");
    chkRunSilent = checkBox(fraMacro, "chkRunSilent", "&Save without editing");
    chkAutoformat = checkBox(fraMacro, "chkAutoformat", "A&utoformat");

    fraParse = frame(this, "fraParse", "Data parsing");
    groups_.push_back(
        optionGroup(fraParse, optParse, "optParse", 0, 2, {"No &parsing", "&Default parsing", "&Wizard parsing"}));

    txtLink = named(new QLineEdit(this), "txtLink");
    // Never shown; callers read and set its text by name, since it is in kTextControls below.
    txtLink->hide();

    cmdOK = button(this, "cmdOK", "&Open");
    cmdOK->setDefault(true);
    cmdCancel = button(this, "cmdCancel", "&Close");

    sbSplf = named(new QStatusBar(this), "sbSplf");
    sbSplf->setSizeGripEnabled(true);
    // Statuses name whole paths: what does not fit is left out in the middle.
    sbSplfPanel1 = named(new ElidingLabel(sbSplf), "sbSplfPanel1");
    sbSplfPanel1->setText(QString::fromLatin1(kPrompt));
    sbSplfPanel2 = named(new ElidingLabel(sbSplf), "sbSplfPanel2");
    // The host's address, whole when it is of a usual length; a long host
    // name leaves the first panel most of the line.
    const int address = sbSplfPanel2->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 16;
    sbSplfPanel2->setMinimumWidth(address);
    sbSplfPanel2->setMaximumWidth(2 * address);
    // Stretch 1 gives the first panel all the room the second does not take; a permanent widget
    // sits at the right edge.
    sbSplf->addWidget(sbSplfPanel1, 1);
    sbSplf->addPermanentWidget(sbSplfPanel2);

    // Each array is stored under its name as one list whose positions are the array indexes, so
    // value() and setValue() can treat a name such as "optParse" as one numbered choice. The
    // optAddReplace list holds the four buttons of both frames.
    arrays_[QStringLiteral("optPrtCtlFormat")] = {optPrtCtlFormat.begin(), optPrtCtlFormat.end()};
    arrays_[QStringLiteral("optAddReplace")] = {optAddReplace.begin(), optAddReplace.end()};
    arrays_[QStringLiteral("optPageOrientation")] = {optPageOrientation.begin(), optPageOrientation.end()};
    arrays_[QStringLiteral("optEmail")] = {optEmail.begin(), optEmail.end()};
    arrays_[QStringLiteral("optTextOrPDF")] = {optTextOrPDF.begin(), optTextOrPDF.end()};
    arrays_[QStringLiteral("optParse")] = {optParse.begin(), optParse.end()};
}

// The grid and its frame take what the window gives; the destination row, the
// option frames and the buttons keep their height at the bottom, the buttons
// at the right.
void frmSplf::buildLayout() {
    auto* gridBox = new QVBoxLayout(fraGrd);
    gridBox->setContentsMargins(2, 2, 2, 2);
    gridBox->addWidget(grdSplfTable);

    auto* range = new QHBoxLayout(fraRange);
    range->addWidget(lblFrom);
    range->addWidget(txtFrom);
    range->addWidget(lblTo);
    range->addWidget(txtTo);
    for (QLineEdit* e : {txtFrom, txtTo}) e->setMaximumWidth(70);

    auto* formatting = new QVBoxLayout(fraFormatting);
    for (QWidget* w : {chkBlankLines, chkOverprinting, chkORMinusSign}) formatting->addWidget(w);

    auto* text = new QGridLayout(fraText);
    text->addWidget(chkPrtCtl, 0, 0, 1, 2);
    text->addWidget(optPrtCtlFormat[0], 1, 0);
    text->addWidget(optPrtCtlFormat[1], 1, 1);
    text->addWidget(lblPageLength, 2, 0);
    text->addWidget(cboPageLength, 2, 1);
    text->addWidget(optAddReplace[2], 3, 0);
    text->addWidget(optAddReplace[3], 3, 1);

    auto* html = new QGridLayout(fraHTML);
    html->addWidget(optAddReplace[0], 0, 0);
    html->addWidget(optAddReplace[1], 1, 0);
    html->addWidget(lblFontSizeHTML, 2, 0);
    html->addWidget(cboFontSizeHTML, 2, 1);

    auto* pdf = new QGridLayout(fraPDF);
    pdf->addWidget(lblPaperSize, 0, 0);
    pdf->addWidget(cboPaperSize, 0, 1);
    pdf->addWidget(lblFontSize, 1, 0);
    pdf->addWidget(cboFontSize, 1, 1);
    pdf->addWidget(lblVertSize, 2, 0);
    pdf->addWidget(cboVertSize, 2, 1);
    pdf->addWidget(optPageOrientation[0], 3, 0);
    pdf->addWidget(optPageOrientation[1], 3, 1);

    auto* printer = new QVBoxLayout(fraPrinter);
    printer->addWidget(cmdPrinter);
    printer->addStretch(1);

    auto* email = new QGridLayout(fraEmail);
    email->addWidget(optEmail[0], 0, 0);
    email->addWidget(optEmail[1], 1, 0);
    email->addWidget(optTextOrPDF[0], 0, 1);
    email->addWidget(optTextOrPDF[1], 1, 1);
    email->addWidget(chkAutoSend, 2, 0);
    email->addWidget(cmdAutoOptions, 2, 1);
    email->addWidget(chkAttachMultiples, 3, 0);
    auto* tabs = new QHBoxLayout;
    tabs->addWidget(lblTabs);
    tabs->addWidget(txtTabs);
    tabs->addWidget(txtTabs2);
    for (QLineEdit* e : {txtTabs, txtTabs2}) e->setMaximumWidth(30);
    email->addLayout(tabs, 3, 1);

    auto* macro = new QVBoxLayout(fraMacro);
    for (QWidget* w : {chkMacro, chkRunSilent, chkAutoformat}) macro->addWidget(w);

    auto* parse = new QVBoxLayout(fraParse);
    for (QRadioButton* b : optParse) parse->addWidget(b);

    for (QComboBox* c : {cboPageLength, cboFontSizeHTML, cboFontSize, cboVertSize}) c->setFixedWidth(80);
    cboPaperSize->setFixedWidth(110);

    // Every option frame gets the same tight margins and spacing. This relies on each listed frame
    // having been given its layout above.
    for (QGroupBox* f : {fraRange, fraFormatting, fraText, fraHTML, fraPDF, fraPrinter, fraEmail, fraMacro, fraParse}) {
        f->layout()->setContentsMargins(6, 2, 6, 4);
        f->layout()->setSpacing(4);
    }

    // The destination frames share one place; only the chosen one shows (the
    // macro frame with the parsing frame beside it), and the place keeps the
    // size of the largest so that nothing jumps.
    auto* stack = new QWidget(this);
    stack->setObjectName(QStringLiteral("optionFrames"));
    auto* stackLayout = new QGridLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    // The macro and parsing frames show side by side, so their space is the macro frame's size
    // widened by the parsing frame's width plus the grid's spacing. Each full-width frame may then
    // enlarge it.
    QSize largest = fraMacro->sizeHint() + QSize(fraParse->sizeHint().width() + stackLayout->spacing(), 0);
    for (QGroupBox* f : {fraText, fraHTML, fraPDF, fraPrinter, fraEmail}) {
        // All full-width frames share cell (0,0) across two columns; only one of them shows at a
        // time.
        stackLayout->addWidget(f, 0, 0, 1, 2);
        largest = largest.expandedTo(f->sizeHint());
    }
    stackLayout->addWidget(fraMacro, 0, 0);
    stackLayout->addWidget(fraParse, 0, 1);
    // The empty third column takes any spare width, so the frames stay at the left of their place.
    stackLayout->setColumnStretch(2, 1);
    // Hidden frames give the layout nothing to size. The minimum keeps the place at the largest
    // frame's size whichever frame shows.
    stack->setMinimumSize(largest);

    // The destination row above the range, the format checks and the
    // destination's frames; any extra width goes right of them, and the
    // buttons keep to the right edge.
    auto* destination = new QHBoxLayout;
    destination->addWidget(lblDownloadTo);
    destination->addWidget(cboProcessType);
    destination->addSpacing(16);
    destination->addWidget(lblTranslation);
    destination->addWidget(cboTranslation);
    destination->addStretch(1);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(fraRange);
    leftColumn->addWidget(fraFormatting);
    auto* frames = new QHBoxLayout;
    frames->setSpacing(4);
    frames->addLayout(leftColumn);
    // AlignTop keeps the frames at the top of the row when the left column is taller.
    frames->addWidget(stack, 0, Qt::AlignTop);
    frames->addStretch(1);
    auto* options = new QVBoxLayout;
    options->addLayout(destination);
    options->addLayout(frames);
    // A fixed horizontal policy makes these keep their hinted width, and extra width goes to the
    // stretches on the right.
    for (QWidget* w : std::initializer_list<QWidget*>{cboProcessType, cboTranslation, fraRange, fraFormatting, stack})
        w->setSizePolicy(QSizePolicy::Fixed, w->sizePolicy().verticalPolicy());
    // Wide enough for the prompt and every destination: none is cut off.
    QStringList destinations = ProcessTypes::all();
    // The prompt is measured with the destinations, because the box must show it whole too.
    destinations << ProcessTypes::kPrompt;
    cboProcessType->setFixedWidth(widthForTexts(cboProcessType, destinations));
    cboTranslation->setFixedWidth(220);
    // Its entries are wider than the box: it shows their beginning, and the whole as its tooltip.
    connect(cboTranslation, &QComboBox::editTextChanged, this, [this](const QString& text) {
        ctx_.run.services.runHandler([&] {
            // Moving the cursor to 0 while the box is not being edited scrolls the text back to
            // its start. While the user types, the cursor is left where it is.
            if (!cboTranslation->lineEdit()->hasFocus()) cboTranslation->lineEdit()->setCursorPosition(0);
            cboTranslation->setToolTip(text);
        });
    });
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addLayout(options, 1);
    bottom->addLayout(buttons, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    // The zero bottom margin lets the status bar sit on the window's lower edge.
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(fraGrd, 1);
    layout->addLayout(bottom, 0);
    layout->addWidget(sbSplf);
    // The status bar has its own size grip, so the dialog's would be a second one.
    setSizeGripEnabled(false);
    // The smallest window that the screen lays out: 9750 x 6000 twips, and
    // never less than its controls need.
    setMinimumSize(QSize(9750 / kTwipsPerPixel, 6000 / kTwipsPerPixel).expandedTo(layout->minimumSize()));
}

void frmSplf::setDesignedValues() {
    // The range edits select their whole text on focus (see eventFilter), so typing replaces these
    // words.
    txtFrom->setText(QStringLiteral("*Start"));
    txtTo->setText(QStringLiteral("*End"));
    chkBlankLines->setChecked(false);
    chkOverprinting->setChecked(true);
    chkORMinusSign->setChecked(true);
    optPrtCtlFormat[0]->setChecked(true);
    // A text file is replaced unless the user asks to add to it: the screen
    // shows so, and remembers what it shows.
    optAddReplace[0]->setChecked(true);
    optAddReplace[2]->setChecked(true);
    optPageOrientation[0]->setChecked(true);
    optTextOrPDF[0]->setChecked(true);
    optParse[0]->setChecked(true);
    txtTabs->setText(QStringLiteral("1"));
    txtTabs2->setText(QStringLiteral("1"));
    // The state that the process type's reset leaves.
    setOwnEnabled({chkMacro, chkAttachMultiples, chkOverprinting, chkBlankLines, chkORMinusSign}, false);
    for (QGroupBox* f : {fraEmail, fraMacro, fraParse, fraPrinter, fraPDF, fraHTML, fraText}) f->hide();
}

void frmSplf::connectHandlers() {
    // Each connection wraps its handler in ctx_.run.services.runHandler, as the event filter does
    // when it changes the process type itself.
    connect(itmRefresh, &QAction::triggered, this,
            [this] { ctx_.run.services.runHandler([&] { itmRefresh_Click(); }); });
    connect(itmExit, &QAction::triggered, this, [this] { ctx_.run.services.runHandler([&] { itmExit_Click(); }); });
    connect(mnuOptions, &QAction::triggered, this,
            [this] { ctx_.run.services.runHandler([&] { mnuOptions_Click(); }); });
    connect(itmContents, &QAction::triggered, this,
            [this] { ctx_.run.services.runHandler([&] { itmContents_Click(); }); });
    connect(itmAbout, &QAction::triggered, this, [this] { ctx_.run.services.runHandler([&] { itmAbout_Click(); }); });
    // activated is emitted only for a choice the user makes, not for setCurrentIndex in code. That
    // is why the event filter calls cboProcessType_Click itself after it moves the index.
    connect(cboProcessType, &QComboBox::activated, this,
            [this] { ctx_.run.services.runHandler([&] { cboProcessType_Click(); }); });
    connect(cboPaperSize, &QComboBox::activated, this,
            [this] { ctx_.run.services.runHandler([&] { cboPaperSize_Click(); }); });
    // A change of value runs the click handler, also when it is set in code.
    connect(chkPrtCtl, &QCheckBox::toggled, this, [this] { ctx_.run.services.runHandler([&] { chkPrtCtl_Click(); }); });
    connect(chkAutoSend, &QCheckBox::toggled, this,
            [this] { ctx_.run.services.runHandler([&] { chkAutoSend_Click(); }); });
    for (int i = 0; i < 2; ++i)
        connect(optEmail[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) ctx_.run.services.runHandler([&] { optEmail_Click(i); });
        });
    connect(cmdAutoOptions, &QPushButton::clicked, this,
            [this] { ctx_.run.services.runHandler([&] { cmdAutoOptions_Click(); }); });
    connect(cmdPrinter, &QPushButton::clicked, this,
            [this] { ctx_.run.services.runHandler([&] { cmdPrinter_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { ctx_.run.services.runHandler([&] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this,
            [this] { ctx_.run.services.runHandler([&] { cmdCancel_Click(); }); });
    connect(grdSplfTable, &QTableView::doubleClicked, this,
            [this] { ctx_.run.services.runHandler([&] { grdSplf_DblClick(); }); });
    // The process type is picked from the list only: a click on its text or
    // on its label opens the list, as do F4, Alt+Down and the space bar. The
    // page range selects its whole text on entry.
    cboProcessType->installEventFilter(this);
    cboProcessType->lineEdit()->installEventFilter(this);
    lblDownloadTo->installEventFilter(this);
    lblDownloadTo->setBuddy(cboProcessType);
    txtFrom->installEventFilter(this);
    txtTo->installEventFilter(this);
}

// Mouse clicks on the box's text or its label, and all keys on the box, are handled here and
// mostly consumed. Focus on the range edits only adds a deferred select-all and is passed on.
bool frmSplf::eventFilter(QObject* watched, QEvent* event) {
    const bool processType = watched == cboProcessType || watched == cboProcessType->lineEdit();
    const bool click = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                       event->type() == QEvent::MouseButtonDblClick;
    // Only the line edit and the label are caught, so a click on the arrow part reaches the box as
    // usual. Presses and double clicks only take the focus and are consumed.
    if ((watched == cboProcessType->lineEdit() || watched == lblDownloadTo) && click &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && cboProcessType->isEnabled()) {
        // The list opens when the button comes up: opened on the press, the
        // release that follows would land in it and close it again.
        cboProcessType->setFocus(Qt::MouseFocusReason);
        if (event->type() == QEvent::MouseButtonRelease) cboProcessType->showPopup();
        return true;
    }
    // Both presses and releases of every key on the box or its line edit come here, so the line
    // edit never sees a typed key.
    if (processType && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens =
            key->key() == Qt::Key_F4 || key->key() == Qt::Key_Space ||
            ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers().testFlag(Qt::AltModifier));
        if (opens && event->type() == QEvent::KeyPress) cboProcessType->showPopup();
        // Typed characters are discarded; the keys that move in a list move
        // the choice, as in any list, and Tab and Shift+Tab move the focus on.
        const int last = cboProcessType->count() - 1, at = cboProcessType->currentIndex();
        int to = -1;
        if (!opens) {
            switch (key->key()) {
                case Qt::Key_Up: to = std::max(0, at - 1); break;
                case Qt::Key_Down: to = std::min(last, at + 1); break;
                case Qt::Key_Home:
                case Qt::Key_PageUp: to = 0; break;
                case Qt::Key_End:
                case Qt::Key_PageDown: to = last; break;
                default: break;
            }
        }
        if (to >= 0 && event->type() == QEvent::KeyPress && to != at && cboProcessType->isEnabled()) {
            cboProcessType->setCurrentIndex(to);
            // setCurrentIndex emits no activated signal, so the handler is run here to make the
            // frames follow the new choice.
            ctx_.run.services.runHandler([&] { cboProcessType_Click(); });
        }
        // Returning false lets Tab and Shift+Tab reach the dialog and move the focus; every other
        // key, releases included, stops here.
        return key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
    }
    if ((watched == txtFrom || watched == txtTo) && event->type() == QEvent::FocusIn) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // A zero timer defers the selection until the line edit has handled this focus event and
        // any mouse press that brought it, which would otherwise place the cursor and drop the
        // selection.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    // Events not consumed above go to the base class filter.
    return QDialog::eventFilter(watched, event);
}

// First restores the hidden, disabled state that setDesignedValues leaves. Then, only if viewOf
// knows the destination named by the box's text, it shows the frames whose bits are set and
// enables what the view allows. For other text, the frames stay hidden and the formatting checks
// stay off.
void frmSplf::cboProcessType_Click() {
    setOwnEnabled({chkMacro, chkAttachMultiples}, false);
    for (QGroupBox* f : {fraEmail, fraMacro, fraParse, fraPrinter, fraPDF, fraHTML, fraText}) f->hide();
    setOwnEnabled({chkOverprinting, chkBlankLines, chkORMinusSign}, false);

    ProcessTypes::View v;
    if (ProcessTypes::viewOf(DestinationOf(cboProcessType->currentText()), v)) {
        using namespace ProcessTypes;
        fraFormatting->setEnabled(true);
        // Each frame bit pairs with its frame. A view may set several bits, as with the macro and
        // parsing frames, which share the place side by side.
        const std::pair<unsigned, QGroupBox*> frames[] = {
            {FrameText, fraText},   {FrameHtml, fraHTML},   {FramePdf, fraPDF},     {FramePrinter, fraPrinter},
            {FrameEmail, fraEmail}, {FrameMacro, fraMacro}, {FrameParse, fraParse},
        };
        for (const auto& [bit, f] : frames)
            if (v.frames & bit) f->show();
        if (v.frames & FrameMacro) {
            fraMacro->setTitle(v.macroCaption);
            fraMacro->setEnabled(true);
        }
        chkORMinusSign->setEnabled(v.minusSign);
        chkBlankLines->setEnabled(v.blankLines);
        // With UnlessPrintControl, overprinting is offered only while print control characters are
        // not included; chkPrtCtl_Click applies the same rule when that box changes.
        chkOverprinting->setEnabled(v.overprinting == View::Yes ||
                                    (v.overprinting == View::UnlessPrintControl && !chkPrtCtl->isChecked()));
        chkMacro->setEnabled(v.macro);
        if (v.frames & FrameParse) {
            fraParse->setEnabled(true);
            // For example, parseButtons 2 enables "No parsing" and "Default parsing" and disables
            // "Wizard parsing".
            for (size_t i = 0; i < optParse.size(); ++i) optParse[i]->setEnabled(static_cast<int>(i) < v.parseButtons);
        }
        if (v.email) {
            // Attaching all to one email is offered only for attachments that are not sent
            // automatically, the same rule that optEmail_Click and chkAutoSend_Click keep.
            chkAttachMultiples->setEnabled(optEmail[1]->isChecked() && !chkAutoSend->isChecked());
            for (QWidget* w :
                 {static_cast<QWidget*>(txtTabs), static_cast<QWidget*>(lblTabs), static_cast<QWidget*>(txtTabs2)})
                w->setVisible(v.notesTabs);
        }
    }
    // Reports the minus-sign box's own flag, so the state of the formatting frame does not change
    // what is reported.
    ctx_.run.download.minusSignOffered(ownEnabled(chkORMinusSign));
}

void frmSplf::cboPaperSize_Click() {
    // The exact text is compared, so only "Best fit" turns off font size, spacing and orientation;
    // any other text turns them on.
    const bool bestFit = cboPaperSize->currentText() == QLatin1String("Best fit");
    setOwnEnabled({cboFontSize, lblFontSize, cboVertSize, lblVertSize, optPageOrientation[0], optPageOrientation[1]},
                  !bestFit);
}

void frmSplf::chkPrtCtl_Click() {
    const bool on = chkPrtCtl->isChecked();
    setOwnEnabled({cboPageLength, lblPageLength, chkOverprinting}, !on);
    // With print control on, page length and overprinting are off and the two format buttons are
    // on; with it off, all of these reverse.
    setOwnEnabled({optPrtCtlFormat[0], optPrtCtlFormat[1]}, on);
}

void frmSplf::chkAutoSend_Click() {
    const bool on = chkAutoSend->isChecked();
    // Auto send and attaching all to one email exclude each other, and the options button works
    // only while auto send is on.
    chkAttachMultiples->setEnabled(!on);
    cmdAutoOptions->setEnabled(on);
}

void frmSplf::optEmail_Click(int index) {
    const bool attach = index == 1;
    // Index 1 is "Send as attachment": only then are the text/PDF choice, auto send and its
    // options button offered.
    setOwnEnabled({optTextOrPDF[0], optTextOrPDF[1], chkAutoSend, cmdAutoOptions}, attach);
    chkAttachMultiples->setEnabled(attach && !chkAutoSend->isChecked());
}

void frmSplf::cmdAutoOptions_Click() { ShowAutoSendOptions(ctx_.run.services, Email(ctx_.run)); }

void frmSplf::cmdPrinter_Click() { ShowPrinterFormat(ctx_); }

void frmSplf::mnuOptions_Click() {
    // The hourglass covers only the reading of the setting; the naming options window opens with
    // the normal pointer.
    setMousePointer(MousePointer::Hourglass);
    const std::optional<int> fullName = ctx_.run.services.getSetting(Setting::FullName);
    setMousePointer(MousePointer::Normal);
    ctx_.run.runWindows().showNamingOptions(fullName);
}

void frmSplf::itmRefresh_Click() {
    // The queue, library and user are read before the list is fetched again, and they are reused
    // for the caption. Only the library is trimmed: library "LIB  ", queue Q and user U end the
    // caption with "LIB/Q/U".
    const QString outq = ctx_.program.outq();
    const QString library = ctx_.program.library();
    const QString user = ctx_.program.user();
    ctx_.program.getSpoolFiles(outq, library, user);
    setMousePointer(MousePointer::Normal);
    setCaption(QStringLiteral("iSeries Spool Files - ") + library.trimmed() + QLatin1Char('/') + outq +
               QLatin1Char('/') + user);
}

void frmSplf::itmExit_Click() { cmdCancel_Click(); }
void frmSplf::itmContents_Click() { ctx_.program.generalHelp(); }
void frmSplf::itmAbout_Click() { ctx_.program.about(); }
void frmSplf::grdSplf_DblClick() { cmdOK_Click(); }
void frmSplf::cmdOK_Click() { RunSelectedDownloads(ctx_); }

// Whether a download is running is read from the cancel button's caption, which setCancelCaption
// sets. Any caption other than exactly "&Cancel" counts as idle.
bool frmSplf::downloadRunning() const { return cmdCancel->text() == QLatin1String("&Cancel"); }

void frmSplf::cmdCancel_Click() { CancelSelectedDownloads(ctx_); }

// Closing the window from its frame unloads the screen. While a download runs
// it only asks the download to stop: the running transfer still uses the screen.
void frmSplf::closeEvent(QCloseEvent* e) {
    if (downloadRunning()) {
        // With the cancel button disabled, the close is still refused and nothing else happens.
        if (cmdCancel->isEnabled()) cmdCancel_Click();
        e->ignore();
        return;
    }
    Form_Unload();
    e->accept();
    // The object is deleted later only when forgetSplfScreen returns true; otherwise it lives on
    // after the close.
    if (ctx_.program.forgetSplfScreen(this)) deleteLater();
}

// Escape comes here instead of QDialog's own hide and takes the same path as the "&Close" button.
void frmSplf::reject() { cmdCancel_Click(); }

// "&Close" and Escape only hide the screen, but the options are remembered as
// at any close: the next start and the unattended run read them.
void frmSplf::hideScreen() {
    Form_Unload();
    hide();
    // Shown next for another queue, the screen starts afresh.
    sbSplfPanel1->setText(QString::fromLatin1(kPrompt));
}

// --- SplfScreenApi ---

void frmSplf::setStatus(const QString& text) {
    sbSplfPanel1->setText(text);
    // repaint() draws at once, so the new status shows even while the caller is still busy and
    // events are not being processed.
    Refresh();
}

QString frmSplf::status() const { return sbSplfPanel1->text(); }
void frmSplf::setCaption(const QString& text) { setWindowTitle(text); }
QString frmSplf::caption() const { return windowTitle(); }
SplfGrid& frmSplf::grdSplf() { return *grid_; }
void frmSplf::showModal() { showModalWindow(ctx_.run.services, this); }
void frmSplf::Refresh() { repaint(); }

void frmSplf::giveFocus() {
    activateWindow();
    setFocus();
}

// A name the window does not have is a fault of its caller, never a value of
// 0 or "" that a misspelling would hide.
QWidget* frmSplf::control(const QString& name) const {
    // findChild searches only the children, so the window's own name is checked first and gives
    // the window itself.
    if (name == objectName()) return const_cast<frmSplf*>(this);
    if (QWidget* w = findChild<QWidget*>(name)) return w;
    throw std::logic_error("The spooled-file screen has no control " + name.toStdString() + ".");
}

// The order of the checks matters: check boxes, option buttons and push buttons are all
// QAbstractButton and give their caption. A frame gives its title, the window gives its title, and
// any other widget gives an empty string.
QString frmSplf::text(const QString& name) const {
    QWidget* w = control(name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* f = qobject_cast<QGroupBox*>(w)) return f->title();
    if (w == this) return windowTitle();
    return QString();
}

void frmSplf::setText(const QString& name, const QString& value) {
    QWidget* w = control(name);
    // Combo boxes take the value as edit text, which works for text outside their list because
    // every combo is made editable. Widgets of other kinds ignore the value.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(value);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(value);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(value);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(value);
    else if (auto* f = qobject_cast<QGroupBox*>(w))
        f->setTitle(value);
    else if (w == this)
        setWindowTitle(value);
}

int frmSplf::value(const QString& name) const {
    // Array names are looked up first. For an array, the result is the index of the lowest checked
    // button across the whole array, or -1 if none is checked.
    const auto array = arrays_.constFind(name);
    if (array != arrays_.constEnd()) {
        for (size_t i = 0; i < array->size(); ++i)
            if ((*array)[i]->isChecked()) return static_cast<int>(i);
        return -1;
    }
    QWidget* w = control(name);
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return static_cast<int>(c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0);
    if (auto* r = qobject_cast<QRadioButton*>(w)) return r->isChecked() ? 1 : 0;
    return 0;
}

void frmSplf::setValue(const QString& name, int value) {
    const auto array = arrays_.constFind(name);
    if (array != arrays_.constEnd()) {
        // For an array, only an index within it takes effect: that button is checked and its group
        // clears the others. Any other value, -1 included, changes nothing.
        if (value >= 0 && value < static_cast<int>(array->size()))
            setButton((*array)[static_cast<size_t>(value)], true);
        return;
    }
    QWidget* w = control(name);
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        // Value 2 first makes the box tristate, since a two-state box cannot hold the partly
        // checked state. Any value other than 1 or 2 clears the box.
        if (value == 2) c->setTristate(true);
        c->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
        // A single option button can also be cleared, because setButton lifts its group's
        // exclusivity.
        setButton(r, value != 0);
    }
}

namespace {
// The controls behind SplfScreenApi's names, in the order of its enums.
const char* const kTextControls[] = {"cboProcessType", "cboTranslation",  "txtFrom",     "txtTo",
                                     "cboPageLength",  "cboFontSizeHTML", "cboFontSize", "cboPaperSize",
                                     "cboVertSize",    "txtTabs",         "txtTabs2",    "txtLink"};
const char* const kCheckControls[] = {"chkBlankLines", "chkOverprinting", "chkORMinusSign",
                                      "chkPrtCtl",     "chkAutoSend",     "chkAttachMultiples",
                                      "chkMacro",      "chkRunSilent",    "chkAutoformat"};
// Each entry is a run of one option array, buttons first to first + count - 1. optAddReplace
// appears twice: its HTML pair at 0 and its text pair at 2.
struct ChoiceButtons {
    const char* array;
    int first, count;
};
const ChoiceButtons kChoices[] = {{"optPrtCtlFormat", 0, 2}, {"optPageOrientation", 0, 2}, {"optTextOrPDF", 0, 2},
                                  {"optEmail", 0, 2},        {"optParse", 0, 3},           {"optAddReplace", 0, 2},
                                  {"optAddReplace", 2, 2}};
const char* const kControls[] = {"cmdOK",          "cmdCancel",         "cmdPrinter", "txtFrom",  "txtTo",
                                 "fraFormatting",  "fraMacro",          "fraParse",   "fraEmail", "fraRange",
                                 "fraPrinter",     "fraHTML",           "fraPDF",     "fraText",  "fraGrd",
                                 "cboProcessType", "chkAttachMultiples"};

template <size_t N, class E>
QString nameOf(const char* const (&names)[N], E e) {
    // The enum's value is used as the index, so each enum must list its members in the same order
    // as the array it names and must stay within the array's length.
    return QString::fromLatin1(names[static_cast<size_t>(e)]);
}
const ChoiceButtons& buttonsOf(ScreenChoice group) { return kChoices[static_cast<size_t>(group)]; }
QString buttonName(ScreenChoice group, int button) {
    const ChoiceButtons& b = buttonsOf(group);
    // For example, the group {"optAddReplace", 2, 2} with button 1 gives "optAddReplace_3", the
    // name optionGroup gave that button.
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(b.array)).arg(b.first + button);
}
}  // namespace

QString frmSplf::text(ScreenText control) const { return text(nameOf(kTextControls, control)); }
void frmSplf::setText(ScreenText control, const QString& value) { setText(nameOf(kTextControls, control), value); }
int frmSplf::check(ScreenCheck control) const { return value(nameOf(kCheckControls, control)); }
void frmSplf::setCheck(ScreenCheck control, int value) { setValue(nameOf(kCheckControls, control), value); }

int frmSplf::chosen(ScreenChoice group) const {
    // Gives the number of the first chosen button counted from the group's start, or -1 if none is
    // chosen.
    for (int i = 0; i < buttonsOf(group).count; ++i)
        if (isChosen(group, i)) return i;
    return -1;
}

bool frmSplf::isChosen(ScreenChoice group, int button) const {
    // The button is found by its own name, not through arrays_, so value() reads only that one
    // option button.
    return button >= 0 && button < buttonsOf(group).count && value(buttonName(group, button)) == 1;
}

void frmSplf::setChosen(ScreenChoice group, int button, bool on) {
    // Numbers outside the group do nothing, and clearing the chosen button leaves the group with
    // none chosen.
    if (button >= 0 && button < buttonsOf(group).count) setValue(buttonName(group, button), on ? 1 : 0);
}

void frmSplf::setControlEnabled(ScreenControl control, bool on) {
    // Only the control's own flag changes; a control inside a disabled frame stays greyed whatever
    // is set here.
    setOwnEnabled({this->control(nameOf(kControls, control))}, on);
}

// Reports that own flag, so a control can read as enabled while it shows greyed inside a disabled
// frame.
bool frmSplf::controlEnabled(ScreenControl control) const { return enabled(nameOf(kControls, control)); }
QString frmSplf::cancelCaption() const { return cmdCancel->text(); }
void frmSplf::setCancelCaption(const QString& caption) { cmdCancel->setText(caption); }

void frmSplf::linkBusy(bool busy) { hostCommands_.set(busy, {itmRefresh, cmdOK, fraGrd}); }

bool frmSplf::enabled(const QString& name) const {
    const QWidget* w = control(name);
    return w && ownEnabled(w);
}

bool frmSplf::visible(const QString& name) const {
    const QWidget* w = control(name);
    // isHidden is true only for a widget that was hidden itself, so a control inside a hidden
    // frame still counts as visible here.
    return w && !w->isHidden();
}
