/*
 * Fills the screen's lists with their designed entries, then lays over them the options remembered
 * between runs and the delivery targets found on this PC. On unload it writes the options back.
 * Form_Load calls fillDesignedLists first, so every list has entries before remembered text goes
 * in. It then calls the change handlers cboPaperSize_Click, chkPrtCtl_Click, cboProcessType_Click
 * and chkAutoSend_Click after the values they depend on, so that enabled states follow the loaded
 * values. Each remembered value is optional, and an absent one leaves its control as designed.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "client/connection/SettingValues.h"
#include "client/connection/StartupRules.h"
#include "client/download/ProcessTypes.h"
#include "client/download/RememberedSettings.h"
#include "client/download/TargetDiscovery.h"
#include "client/download/TranslationTables.h"
#include "client/download/ui/WindowContext.h"
#include "frmSplf.h"

// The screen's load and unload: the lists, the options remembered between
// runs (section "Settings"), and the destinations found on this PC.

namespace {
// A missing state leaves the box as designed; a partial state first makes the box tristate so that
// it can hold the middle state.
void applyState(QCheckBox* c, const std::optional<Qt::CheckState>& s) {
    if (!s) return;
    if (*s == Qt::PartiallyChecked) c->setTristate(true);
    c->setCheckState(*s);
}

void choose(QRadioButton* on) { on->setChecked(true); }

// The list is cleared before it is filled, so a second fill of the same box replaces its entries
// instead of adding to them.
void fill(QComboBox* c, const QStringList& items, const QString& text) {
    c->clear();
    c->addItems(items);
    c->setEditText(text);
}

// A check box is saved as the number of its full check state rather than a bool, so a partially
// checked box is written as its own value.
int stateValue(const QCheckBox* c) { return CheckStateNumber(c->checkState()); }
}  // namespace

// The paper size starts at the first listed size; the other boxes start at their named defaults.
void frmSplf::fillDesignedLists() {
    fill(cboPageLength, {QStringLiteral("66"), QStringLiteral("88"), QStringLiteral("Variable")}, QStringLiteral("66"));
    fill(cboProcessType, ProcessTypes::alwaysOffered(), ProcessTypes::kPrompt);
    fill(cboTranslation, translationListEntries(), QStringLiteral("<Default>"));
    // The entries are longer than the box; the open list shows them whole.
    cboTranslation->view()->setMinimumWidth(cboTranslation->view()->sizeHintForColumn(0) + 24);
    fill(cboFontSize, ScreenLists::pdfFontSizes(), ScreenLists::kPdfFontSize);
    fill(cboVertSize, ScreenLists::pdfVertSizes(), ScreenLists::kPdfVertSize);
    fill(cboPaperSize, ScreenLists::pdfPaperSizes(), ScreenLists::pdfPaperSizes().first());
    fill(cboFontSizeHTML, ScreenLists::htmlFontSizes(), ScreenLists::kHtmlFontSize);
}

void frmSplf::Form_Load() {
    WindowContext& c = ctx_;
    fillDesignedLists();
    // Targets are found before the options are read, because the predicate passed to the reader
    // keeps a remembered destination only when it is one of these targets.
    const QStringList targets = DiscoverDeliveryTargets(c.run.services, c.run.targets);
    const RememberedOptions m =
        ReadRememberedOptions(c.run.services, [&targets](const QString& d) { return targets.contains(d); });

    applyState(chkBlankLines, m.removeBlanks);
    applyState(chkORMinusSign, m.convertMinus);
    applyState(chkMacro, m.runMacro);
    applyState(chkAttachMultiples, m.attachMultiples);
    // A checked attach-multiples disables auto-send and its options button before auto-send's own
    // state is applied; chkAutoSend_Click near the end then runs with both already set.
    if (m.attachMultiples == Qt::Checked) {
        chkAutoSend->setEnabled(false);
        cmdAutoOptions->setEnabled(false);
    }
    applyState(chkAutoSend, m.autoSend);
    // A remembered bool picks one button of a pair, true choosing the first: here the text pair,
    // buttons 2 (true) or 3 (false), while the HTML pair further down uses 0 and 1.
    if (m.replaceTextFile) choose(optAddReplace[*m.replaceTextFile ? 2 : 3]);
    if (m.emailAsText) choose(optTextOrPDF[*m.emailAsText ? 0 : 1]);
    // The remembered parse value is used directly as the index into the three parse buttons.
    if (m.parse) choose(optParse[static_cast<size_t>(*m.parse)]);
    applyState(chkAutoformat, m.autoformat);
    applyState(chkRunSilent, m.runSilent);

    // The remembered page length first, then the designed entries it is not.
    const QString length = m.pageLength.value_or(QStringLiteral("66"));
    // Worked examples: a stored "88" gives the list 88, 66, Variable; a stored "72" gives 72, 66,
    // 88, Variable; with nothing stored the list is 66, 88, Variable, and in each case the text is
    // the stored value or 66.
    cboPageLength->clear();
    if (m.pageLengthStored) cboPageLength->addItem(length);
    for (const char* item : {"66", "88", "Variable"})
        if (!m.pageLengthStored || length != QLatin1String(item)) cboPageLength->addItem(QString::fromLatin1(item));
    cboPageLength->setEditText(length);

    if (m.tabs) txtTabs->setText(*m.tabs);
    if (m.tabs2) txtTabs2->setText(*m.tabs2);

    // The discovered targets replace the entries that fillDesignedLists put in, and the box is
    // reset to the prompt.
    cboProcessType->clear();
    cboProcessType->addItems(targets);
    cboProcessType->setEditText(ProcessTypes::kPrompt);

    if (m.translation) cboTranslation->setEditText(*m.translation);
    if (m.pdfFontSize) cboFontSize->setEditText(*m.pdfFontSize);
    if (m.pdfVertSize) cboVertSize->setEditText(*m.pdfVertSize);
    if (m.pdfPaperSize) cboPaperSize->setEditText(*m.pdfPaperSize);
    // Called once the remembered paper size is in the box, so the handler works from the loaded
    // value rather than the designed first size.
    cboPaperSize_Click();
    if (m.pdfPortrait) choose(optPageOrientation[*m.pdfPortrait ? 0 : 1]);
    if (m.replaceHtmlFile) choose(optAddReplace[*m.replaceHtmlFile ? 0 : 1]);

    if (m.printControl) chkPrtCtl->setChecked(true);
    if (m.prtctlFormat) choose(optPrtCtlFormat[*m.prtctlFormat ? 0 : 1]);
    applyState(chkOverprinting, m.suppressOverprinting);
    // Runs after the print-control box, its format buttons and overprinting are all set, so the
    // handler sees every one of them.
    chkPrtCtl_Click();

    if (m.autoEmail) chkAutoformat->setCheckState(*m.autoEmail ? Qt::Checked : Qt::Unchecked);
    if (m.htmlFontSize) {
        cboFontSizeHTML->setEditText(*m.htmlFontSize);
    } else {
        cboFontSizeHTML->setEditText(ScreenLists::kHtmlFontSize);
        c.run.services.seedSetting(Setting::HtmlFont);
    }

    // The process and page range are restored only when the remembered defaults flag is set;
    // otherwise the process stays at the prompt and the range boxes keep their text.
    if (m.defaults) {
        if (m.process) cboProcessType->setEditText(*m.process);
        cboProcessType_Click();
        if (m.fromPage) txtFrom->setText(*m.fromPage);
        if (m.toPage) txtTo->setText(*m.toPage);
    }
    // The e-mail choice is always set, because emailAsMessage is a plain bool: false picks the
    // second button.
    choose(optEmail[m.emailAsMessage ? 0 : 1]);

    sbSplfPanel2->setText(c.run.connection.gHostAddress);
    // Runs again here, so the screen follows the final process type whether or not the defaults
    // branch already called it.
    cboProcessType_Click();
    chkAutoSend_Click();
    // 9825 x 7500 twips, centred.
    const QSize size(9825 / 15, 7500 / 15);
    // 9825 / 15 = 655 and 7500 / 15 = 500, so the window is 655 x 500 pixels.
    resize(size);
    // Centred on the primary screen's full geometry; on a 1920 x 1080 screen the window moves to
    // (632, 290). With no primary screen it is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move((g.width() - size.width()) / 2, (g.height() - size.height()) / 2);
    }
}

void frmSplf::Form_Unload() {
    // A batch run leaves the user's remembered options as they were.
    if (ctx_.run.mode.gBatchMode || !ctx_.program.mainWindowLoaded() || !ctx_.program.saveSettingsChecked()) return;
    // In this order, as earlier runs wrote them.
    Services& v = ctx_.run.services;
    v.saveSetting(Setting::Process, cboProcessType->currentText().trimmed());
    v.saveSetting(Setting::Translation, cboTranslation->currentText().trimmed());
    v.saveSetting(Setting::From, txtFrom->text().trimmed());
    v.saveSetting(Setting::To, txtTo->text().trimmed());
    // One setting per parse button, Setting::Parse[0] to [2], each saving whether that button is
    // chosen.
    for (size_t i = 0; i < optParse.size(); ++i) v.saveSetting(Setting::Parse[i], optParse[i]->isChecked());
    v.saveSetting(Setting::RunMacro, stateValue(chkMacro));
    v.saveSetting(Setting::AttachMultiples, stateValue(chkAttachMultiples));
    v.saveSetting(Setting::AutoSend, stateValue(chkAutoSend));
    v.saveSetting(Setting::AutoFormat, stateValue(chkAutoformat));
    v.saveSetting(Setting::RunSilent, stateValue(chkRunSilent));
    v.saveSetting(Setting::NotesTabs, txtTabs->text().trimmed());
    v.saveSetting(Setting::NotesTabs2, txtTabs2->text().trimmed());
    v.saveSetting(Setting::Email, optEmail[0]->isChecked());
    v.saveSetting(Setting::SuppressOverprinting, stateValue(chkOverprinting));
    v.saveSetting(Setting::RemoveBlanks, stateValue(chkBlankLines));
    v.saveSetting(Setting::MinusSign, stateValue(chkORMinusSign));
    v.saveSetting(Setting::TextOrPdf, optTextOrPDF[0]->isChecked());
    v.saveSetting(Setting::PrintControl, stateValue(chkPrtCtl));
    v.saveSetting(Setting::PrintControlFormat, optPrtCtlFormat[0]->isChecked());
    // Of the four add/replace buttons, only button 2 of the text group is saved, as a bool.
    v.saveSetting(Setting::AddReplace, optAddReplace[2]->isChecked());
    // The page length is the one text value saved without trimming.
    v.saveSetting(Setting::PageLength, cboPageLength->currentText());
    v.saveSetting(Setting::AutoEmail, chkAutoformat->checkState());
    v.saveSetting(Setting::RunMacroToo, stateValue(chkMacro));
    v.saveSetting(Setting::PdfFontSize, cboFontSize->currentText().trimmed());
    v.saveSetting(Setting::PdfVertSize, cboVertSize->currentText().trimmed());
    v.saveSetting(Setting::PdfPaperSize, cboPaperSize->currentText().trimmed());
    v.saveSetting(Setting::PdfPageOrientation, optPageOrientation[0]->isChecked());
}
