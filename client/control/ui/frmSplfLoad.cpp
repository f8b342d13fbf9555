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
// A remembered text of the screen's: one of its list's texts.
bool listed(const QString& v, const QComboBox* c) {
    return HasValue(v) && c->findText(v.trimmed(), Qt::MatchExactly) >= 0;
}

void applyState(QCheckBox* c, const std::optional<Qt::CheckState>& s) {
    if (!s) return;
    if (*s == Qt::PartiallyChecked) c->setTristate(true);
    c->setCheckState(*s);
}

void choose(QRadioButton* on) { on->setChecked(true); }

void fill(QComboBox* c, const QStringList& items, const QString& text) {
    c->clear();
    c->addItems(items);
    c->setEditText(text);
}

int stateValue(const QCheckBox* c) { return CheckStateNumber(c->checkState()); }
}  // namespace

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
    auto r = [&c](const auto& key) { return c.run.services.getSetting(key); };
    auto state = [&c](const NumberKey& key) { return CheckStateOf(c.run.services.getSetting(key)); };
    fillDesignedLists();

    applyState(chkBlankLines, state(Setting::RemoveBlanks));
    applyState(chkORMinusSign, state(Setting::MinusSign));
    applyState(chkMacro, state(Setting::RunMacro));
    applyState(chkAttachMultiples, state(Setting::AttachMultiples));
    if (r(Setting::AttachMultiples) == 1) {
        chkAutoSend->setEnabled(false);
        cmdAutoOptions->setEnabled(false);
    }
    applyState(chkAutoSend, state(Setting::AutoSend));
    if (const auto b = r(Setting::AddReplace)) choose(optAddReplace[*b ? 2 : 3]);
    if (const auto text = r(Setting::TextOrPdf)) choose(optTextOrPDF[*text ? 0 : 1]);
    for (size_t i = 0; i < optParse.size(); ++i)
        if (r(Setting::Parse[i]).value_or(false)) choose(optParse[i]);
    applyState(chkAutoformat, state(Setting::AutoFormat));
    applyState(chkRunSilent, state(Setting::RunSilent));

    // The remembered page length first, then the designed entries it is not.
    const QString pageLength = r(Setting::PageLength);
    const bool remembered = IsStored(pageLength);
    const QString length = remembered && UsablePageLength(pageLength) ? pageLength : QStringLiteral("66");
    cboPageLength->clear();
    if (remembered) cboPageLength->addItem(length);
    for (const char* item : {"66", "88", "Variable"})
        if (!remembered || length != QLatin1String(item)) cboPageLength->addItem(QString::fromLatin1(item));
    cboPageLength->setEditText(length);

    if (const QString tabs = r(Setting::NotesTabs); IsStored(tabs)) txtTabs->setText(tabs.trimmed());
    if (const QString tabs = r(Setting::NotesTabs2); IsStored(tabs)) txtTabs2->setText(tabs.trimmed());

    const QStringList targets = DiscoverDeliveryTargets(c.run);
    cboProcessType->clear();
    cboProcessType->addItems(targets);
    cboProcessType->setEditText(ProcessTypes::kPrompt);

    if (listed(r(Setting::Translation), cboTranslation)) cboTranslation->setEditText(r(Setting::Translation).trimmed());
    if (listed(r(Setting::PdfFontSize), cboFontSize)) cboFontSize->setEditText(r(Setting::PdfFontSize).trimmed());
    if (listed(r(Setting::PdfVertSize), cboVertSize)) cboVertSize->setEditText(r(Setting::PdfVertSize).trimmed());
    if (listed(r(Setting::PdfPaperSize), cboPaperSize)) cboPaperSize->setEditText(r(Setting::PdfPaperSize).trimmed());
    cboPaperSize_Click();
    if (const auto b = r(Setting::PdfPageOrientation)) choose(optPageOrientation[*b ? 0 : 1]);
    if (const auto b = r(Setting::HtmlAddReplace)) choose(optAddReplace[*b ? 0 : 1]);

    if (r(Setting::PrintControl) == 1) chkPrtCtl->setChecked(true);
    if (const auto prtctl = r(Setting::PrintControlFormat)) choose(optPrtCtlFormat[*prtctl ? 0 : 1]);
    applyState(chkOverprinting, state(Setting::SuppressOverprinting));
    chkPrtCtl_Click();

    if (const auto b = r(Setting::AutoEmail)) chkAutoformat->setCheckState(*b ? Qt::Checked : Qt::Unchecked);
    if (listed(r(Setting::HtmlFont), cboFontSizeHTML)) {
        cboFontSizeHTML->setEditText(r(Setting::HtmlFont).trimmed());
    } else {
        cboFontSizeHTML->setEditText(QStringLiteral("9"));
        c.run.services.seedSetting(Setting::HtmlFont);
    }

    if (r(Setting::Defaults).value_or(false)) {
        // The remembered destination comes back when this PC offers it.
        if (listed(r(Setting::Process), cboProcessType)) cboProcessType->setEditText(r(Setting::Process).trimmed());
        cboProcessType_Click();
        if (const QString from = r(Setting::From); HasValue(from)) txtFrom->setText(from.trimmed());
        if (const QString to = r(Setting::To); HasValue(to)) txtTo->setText(to.trimmed());
    }
    choose(optEmail[r(Setting::Email).value_or(false) ? 0 : 1]);

    sbSplfPanel2->setText(c.run.connection.gHostAddress);
    cboProcessType_Click();
    chkAutoSend_Click();
    // 9825 x 7500 twips, centred.
    const QSize size(9825 / 15, 7500 / 15);
    resize(size);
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
    v.saveSetting(Setting::AddReplace, optAddReplace[2]->isChecked());
    v.saveSetting(Setting::PageLength, cboPageLength->currentText());
    v.saveSetting(Setting::AutoEmail, chkAutoformat->checkState());
    v.saveSetting(Setting::RunMacroToo, stateValue(chkMacro));
    v.saveSetting(Setting::PdfFontSize, cboFontSize->currentText().trimmed());
    v.saveSetting(Setting::PdfVertSize, cboVertSize->currentText().trimmed());
    v.saveSetting(Setting::PdfPaperSize, cboPaperSize->currentText().trimmed());
    v.saveSetting(Setting::PdfPageOrientation, optPageOrientation[0]->isChecked());
}
