/*
 * Builds and runs the printer format dialog: a font size box and a pair of orientation buttons for
 * each of three report widths. Form_Load fills the boxes from the stored settings. cmdOK_Click
 * checks all three sizes and stores sizes and orientations only when every one passes; Cancel
 * hides without storing. The accessors map a frame to its portrait and landscape buttons, whose
 * order differs between the first frame and the others. ShowPrinterFormat gets the window through
 * PrinterFormatWindow, shows it modally and then drops it, so each opening reloads the stored
 * values.
 */
#include "frmPrint.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Viewers.h"
#include "WindowContext.h"
#include "client/connection/SettingValues.h"
#include "client/connection/ui/WindowGeometry.h"
#include "client/download/PrintReport.h"

frmPrint::frmPrint(Services& services) : services_(services) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Printer format options"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Select fonts and orientations:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    top->addWidget(Label1);
    // The captions run in pairs, one pair per frame: the 80-column frame lists Portrait first, and
    // the two wider frames list Landscape first.
    const char* const frames[] = {"80 column reports", "132 column reports", "198 column reports"};
    const char* const labels[] = {"Label2", "Label3", "Label4"};
    const char* const captions[] = {"Portrait", "Landscape", "Landscape", "Portrait", "Landscape", "Portrait"};
    auto* row = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Frame1[i] = new QGroupBox(QString::fromLatin1(frames[i]), this);
        Frame1[i]->setObjectName(QStringLiteral("Frame1_%1").arg(i));
        auto* g = new QGridLayout(Frame1[i]);
        auto* label = new QLabel(QStringLiteral("Font:"), Frame1[i]);
        label->setObjectName(QString::fromLatin1(labels[i]));
        cboFontSize[i] = new QComboBox(Frame1[i]);
        cboFontSize[i]->setObjectName(QStringLiteral("cboFontSize_%1").arg(i));
        cboFontSize[i]->setEditable(true);
        // Editable, so any size can be typed; NoInsert keeps a typed value out of the item list.
        cboFontSize[i]->setInsertPolicy(QComboBox::NoInsert);
        g->addWidget(label, 0, 0);
        g->addWidget(cboFontSize[i], 0, 1);
        for (int k = 0; k < 2; ++k) {
            const int n = 2 * i + k;
            // Both buttons of a pair share their frame as parent, so Qt makes them exclusive only
            // within that frame.
            optPortraitOrLandscape[n] = new QRadioButton(QString::fromLatin1(captions[n]), Frame1[i]);
            optPortraitOrLandscape[n]->setObjectName(QStringLiteral("optPortraitOrLandscape_%1").arg(n));
            g->addWidget(optPortraitOrLandscape[n], 1 + k, 0, 1, 2);
        }
        row->addWidget(Frame1[i]);
    }
    top->addLayout(row);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(CancelButton);
    top->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdOK_Click(); }); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { services_.runHandler([&] { CancelButton_Click(); }); });
}

void frmPrint::Form_Load() {
    // Sized to its contents and centred on each load.
    adjustSize();
    WindowGeometry::centre(this);
    for (int i = 0; i < 3; ++i) {
        // Cleared first, so a repeated load does not add the items twice.
        cboFontSize[i]->clear();
        cboFontSize[i]->addItems({QStringLiteral("Auto"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                  QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                                  QStringLiteral("12")});
        // A stored size that cannot print counts as "Auto".
        const QString size = services_.getSetting(Setting::PrintFontSize[i]);
        cboFontSize[i]->setEditText(HasValue(size) && IsPrintFontSizeText(size) ? size.trimmed()
                                                                                : QStringLiteral("Auto"));
        // Without a usable stored value: 80 columns portrait, the wider ones landscape.
        const std::optional<bool> stored = services_.getSetting(Setting::PrintOrientation[i]);
        const bool first = stored.value_or(true);
        // The first button of each pair follows the stored value. That is Portrait for frame 0 and
        // Landscape for frames 1 and 2, so true means portrait at 80 columns and landscape for the
        // wider reports.
        optPortraitOrLandscape[2 * i]->setChecked(first);
        optPortraitOrLandscape[2 * i + 1]->setChecked(!first);
    }
}

void frmPrint::cmdOK_Click() {
    for (int i = 0; i < 3; ++i) {
        // Every box is checked before anything is stored. The first bad one gets the focus with
        // its text selected, and the dialog stays open.
        if (IsPrintFontSizeText(cboFontSize[i]->currentText())) continue;
        services_.msgBox(QStringLiteral("The font size must be Auto or a number from 1 to 72."), MsgButtons::OK,
                         MsgIcon::Exclamation, QStringLiteral("Printer format options"));
        cboFontSize[i]->setFocus();
        cboFontSize[i]->lineEdit()->selectAll();
        return;
    }
    for (int i = 0; i < 3; ++i)
        services_.saveSetting(Setting::PrintFontSize[i], cboFontSize[i]->currentText().trimmed());
    for (int i = 0; i < 3; ++i)
        services_.saveSetting(Setting::PrintOrientation[i], optPortraitOrLandscape[2 * i]->isChecked());
    hide();
}

// Hides without storing; the typed values are lost when ShowPrinterFormat drops the window.
void frmPrint::CancelButton_Click() { hide(); }

namespace {
// The portrait button of a frame: (0) for 80 columns, (3) and (5) for the wider
// ones; the landscape button is the other of its pair.
int portraitButton(int frame) { return frame == 0 ? 0 : 2 * frame + 1; }
// Frame 1 gives 2, the button captioned Landscape, while portraitButton gives 3.
int landscapeButton(int frame) { return frame == 0 ? 1 : 2 * frame; }
}  // namespace

QString frmPrint::fontSize(int frame) const { return cboFontSize[frame]->currentText().trimmed(); }

void frmPrint::setFontSize(int frame, const QString& size) {
    // A size that fails IsPrintFontSizeText leaves the box unchanged.
    if (IsPrintFontSizeText(size)) cboFontSize[frame]->setEditText(size.trimmed());
}

// Landscape is read as the portrait button being off.
bool frmPrint::landscape(int frame) const { return !optPortraitOrLandscape[portraitButton(frame)]->isChecked(); }

void frmPrint::setLandscape(int frame, bool landscape) {
    // Both buttons are set explicitly, so the pair ends in the requested state from either
    // starting state.
    optPortraitOrLandscape[portraitButton(frame)]->setChecked(!landscape);
    optPortraitOrLandscape[landscapeButton(frame)]->setChecked(landscape);
}

void ShowPrinterFormat(WindowContext& ctx) {
    frmPrint& window = PrinterFormatWindow(ctx);
    // A presenter, when present, shows the window; otherwise the dialog runs its own modal loop.
    if (ctx.run.services.presenter)
        ctx.run.services.presenter->showModal(&window);
    else
        window.exec();
    // Both buttons unload it: the next opening starts from the remembered values.
    Viewers(ctx).print.reset();
}
