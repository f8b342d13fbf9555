/*
 * Shows a fixed-size dialog that asks for the host user ID and password before the install, along
 * with the host it will sign on to. OK trims and upper-cases both fields, checks them with
 * InstallScript's refusals and, if they pass, sets accepted and hides the dialog. Cancel, Escape
 * and closing the window set accepted to false and hide it. The dialog is hidden rather than
 * closed, so its fields and accepted keep their values for the code that showed it.
 */
#include "frmLogin.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "HostprepContext.h"
#include "InstallScript.h"
#include "Layout.h"
#include "platform/ui/ElidingLabel.h"

namespace hostprep {

frmLogin::frmLogin(HostprepContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("iSeries Security"));
    useDesignFont(this);
    setFixedSize(px(4080), px(2520));

    // Captions in lblLabels order; the third labels the host, which has no field to be its buddy.
    const char* captions[] = {"&User ID:", "&Password:", "iSeries IP Address:"};
    for (size_t i = 0; i < lblLabels.size(); ++i) {
        lblLabels[i] = new QLabel(QString::fromLatin1(captions[i]), this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
        lblLabels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // A host's name can be longer than the window: its middle is left out, the whole is the tooltip.
    lblIPAddress = new ElidingLabel(this);
    lblIPAddress->setObjectName(QStringLiteral("lblIPAddress"));
    txtUserID = new QLineEdit(QStringLiteral("QSECOFR"), this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    // Ten characters, the longest name userIdRefusal lets pass.
    txtUserID->setMaxLength(10);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(10);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    lblLabels[0]->setBuddy(txtUserID);
    lblLabels[1]->setBuddy(txtPassword);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    // The label column is on the left, the host and the fields start at 1800, and the two buttons
    // are stacked on the right.
    place(lblLabels[2], 0, 120, 1680, 270);
    place(lblIPAddress, 1800, 120, 2085, 285);
    place(lblLabels[0], 600, 720, 1080, 270);
    place(txtUserID, 1800, 720, 2085, 285);
    place(lblLabels[1], 600, 1080, 1080, 270);
    place(txtPassword, 1800, 1080, 2085, 285);
    place(cmdOK, 2760, 1560, 1140, 296);
    place(cmdCancel, 2760, 2040, 1140, 296);
    // Tab positions: password, OK, Cancel, user ID.
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, txtUserID);

    connect(cmdOK, &QPushButton::clicked, this, [this] { ctx_.runHandler([this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { ctx_.runHandler([this] { cmdCancel_Click(); }); });
}

frmLogin::~frmLogin() = default;

void frmLogin::Form_Load() {
    lblIPAddress->setText(ctx_.gHost);
    centreOnScreen(this);
}

// Form_Load runs on every show, so the host label follows ctx_.gHost each time; focus moves to the
// password field only after the base showEvent.
void frmLogin::showEvent(QShowEvent* e) {
    Form_Load();
    QDialog::showEvent(e);
    txtPassword->setFocus();
}

void frmLogin::refuse(QLineEdit* field, const QString& text) {
    ctx_.msgBox(text, MsgButtons::OK, MsgIcon::None, QStringLiteral("iSeries/400 Security"));
    field->setFocus();
    field->selectAll();
}

void frmLogin::cmdOK_Click() {
    // The normalised values are written back into the fields, so the caller reads them as they
    // will be sent; a lower-case ID would otherwise fail userIdRefusal's capitals-only pattern.
    txtUserID->setText(txtUserID->text().trimmed().toUpper());
    txtPassword->setText(txtPassword->text().trimmed().toUpper());
    // An empty ID gets this shorter message instead of userIdRefusal's, which would also refuse
    // it.
    if (txtUserID->text().isEmpty()) {
        refuse(txtUserID, QStringLiteral("Please specify a valid user ID and password."));
        return;
    }
    // Nothing that could end a line reaches the FTP script.
    const QString user = InstallScript::userIdRefusal(txtUserID->text());
    if (!user.isEmpty()) {
        refuse(txtUserID, user);
        return;
    }
    const QString password = InstallScript::passwordRefusal(txtPassword->text());
    if (!password.isEmpty()) {
        refuse(txtPassword, password);
        return;
    }
    // Reached only when both checks pass; an empty password is accepted here.
    accepted = true;
    hide();
}

void frmLogin::cmdCancel_Click() {
    accepted = false;
    hide();
}

// Escape and any other rejection take the cancel path, so accepted is false and the dialog only
// hides.
void frmLogin::reject() { cmdCancel_Click(); }

void frmLogin::closeEvent(QCloseEvent* e) {
    // Only a close while the dialog is still visible counts as cancel; after OK has hidden it, a
    // later close leaves accepted as OK set it.
    if (isVisible()) cmdCancel_Click();
    e->accept();
}

}  // namespace hostprep
