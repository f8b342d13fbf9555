/*
 * Sign-on dialog asking for a user ID and password for the host named in the connection state. The
 * constructor builds the layout, runs OK and Cancel through the services' handler runner, and
 * centres the dialog. Each showing refreshes the host name and selects the user ID. OK turns the
 * ID into trimmed upper case and refuses QSECOFR, an empty ID, and any character the scrambling
 * cannot carry; only then does it save the user, accept the sign-on and hide. Cancel, Escape and
 * the close box each disconnect the link, mark the dialog cancelled and hide it.
 */
#include "frmLogin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "WindowGeometry.h"
#include "client/connection/ConnectionState.h"
#include "client/connection/HostLink.h"
#include "client/connection/Services.h"
#include "client/connection/SignOn.h"
#include "platform/ui/ElidingLabel.h"

namespace {
const QString kTitle = QStringLiteral("iSeries Security");

QPixmap padlock() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 3));
    // Arc angles are in sixteenths of a degree, so 180 * 16 is the upper half circle that makes
    // the shackle. The body drawn after it covers the lower ends.
    p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
    p.drawLine(QPointF(9, 11), QPointF(9, 15));
    p.drawLine(QPointF(23, 11), QPointF(23, 15));
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(220, 170, 40));
    p.drawRoundedRect(QRectF(5, 14, 22, 16), 2, 2);
    p.setBrush(QColor(60, 40, 10));
    p.drawEllipse(QRectF(14, 19, 4, 4));
    p.drawRect(QRectF(15, 22, 2, 4));
    return pm;
}

// The characters besides letters, digits and the blank that the host receives
// unchanged, for the refusal message.
QString carriedPunctuation() {
    QString out;
    // Keeps the alphabet's order. Casting through uchar stops a byte above 127 from becoming a
    // negative value before the test.
    for (const char* c = SignOnScrambling::kSignOnAlphabet; *c; ++c)
        if (!QChar::isLetterOrNumber(static_cast<uchar>(*c)) && *c != ' ') out += QLatin1Char(*c);
    return out;
}
}  // namespace

frmLogin::frmLogin(Services& services, ConnectionState& connection, HostLink& link, QWidget* parent)
    : QDialog(parent), services_(services), connection_(connection), link_(link) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(kTitle);

    auto* grid = new QGridLayout(this);
    const char* captions[] = {"System:", "&User ID:", "&Password:"};
    // captions has three entries, so lblLabels must not hold more.
    for (size_t i = 0; i < lblLabels.size(); ++i) {
        lblLabels[i] = new QLabel(QString::fromLatin1(captions[i]), this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
    }
    // A host's name can be longer than the window: its middle is left out, the whole is the tooltip.
    lblIPAddress = new ElidingLabel(this);
    lblIPAddress->setObjectName(QStringLiteral("lblIPAddress"));
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    // The fields themselves cap the user ID at 10 characters and the password at 50, before OK's
    // checks.
    txtUserID->setMaxLength(10);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(50);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    lblLabels[1]->setBuddy(txtUserID);
    lblLabels[2]->setBuddy(txtPassword);
    chkSavePassword = new QCheckBox(QStringLiteral("Save password"), this);
    chkSavePassword->setObjectName(QStringLiteral("chkSavePassword"));
    Label1 = new QLabel(QStringLiteral("Note:  Passwords are case-sensetive"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(padlock());
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    // The padlock spans rows 0 to 2 in column 0; labels sit in column 1, and fields in column 2,
    // the only one that stretches.
    grid->addWidget(Image1, 0, 0, 3, 1);
    grid->addWidget(lblLabels[0], 0, 1);
    grid->addWidget(lblIPAddress, 0, 2);
    grid->addWidget(lblLabels[1], 1, 1);
    grid->addWidget(txtUserID, 1, 2);
    grid->addWidget(lblLabels[2], 2, 1);
    grid->addWidget(txtPassword, 2, 2);
    grid->addWidget(chkSavePassword, 3, 2);
    grid->addWidget(Label1, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 5, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    setTabOrder(txtUserID, txtPassword);
    setTabOrder(txtPassword, chkSavePassword);
    setTabOrder(chkSavePassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setMinimumWidth(340);

    connect(cmdOK, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { services_.runHandler([&] { cmdCancel_Click(); }); });
    // Runs last, once every widget is in the layout, because adjustSize needs them and centre uses
    // the size it gives.
    Form_Load();
}

frmLogin::~frmLogin() = default;

void frmLogin::Form_Load() {
    adjustSize();
    WindowGeometry::centre(this);
}

void frmLogin::Form_Activate() {
    // Read at each showing, so a host address that changed between sign-ons appears.
    lblIPAddress->setText(connection_.gHostAddress);
    // A remembered user ID is selected: typed again, it takes the old one's
    // place; Tab goes on to the password.
    txtUserID->setFocus(Qt::ActiveWindowFocusReason);
    txtUserID->selectAll();
}

void frmLogin::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Runs after the base show, so the focus lands in a window that is already visible.
    Form_Activate();
}

void frmLogin::refuse(QLineEdit* field, const QString& text) {
    services_.msgBox(text, MsgButtons::OK, MsgIcon::None, kTitle);
    field->setFocus();
    field->selectAll();
}

void frmLogin::cmdOK_Click() {
    // The field itself is rewritten, so the user sees what is checked and saved: " qsecofr "
    // becomes "QSECOFR" and is refused.
    txtUserID->setText(txtUserID->text().trimmed().toUpper());
    const QString user = txtUserID->text();
    if (user == QLatin1String("QSECOFR")) {
        refuse(txtUserID,
               QStringLiteral("The main server program is not allowed to submit jobs") +
                   QStringLiteral(" under user QSECOFR. Please specify another valid user ID and password."));
        return;
    }
    if (user.isEmpty()) {
        refuse(txtUserID, QStringLiteral("Please specify a valid user ID and password."));
        return;
    }
    // A character outside the scrambling alphabet would reach the host as a
    // different one: a wrong password that counts against the user profile.
    const std::pair<QLineEdit*, QString> fields[] = {{txtUserID, QStringLiteral("user ID")},
                                                     {txtPassword, QStringLiteral("password")}};
    // The user ID is checked before the password. The first refusal ends OK and leaves that field
    // focused with its text selected.
    for (const auto& [field, what] : fields) {
        const QChar bad = SignOnScrambling::firstUncarriedCharacter(field->text());
        if (!bad.isNull()) {
            refuse(field, QStringLiteral("The %1 contains the character '%2', which cannot be sent to the iSeries.  "
                                         "Please use only letters A-Z and a-z, digits, blanks and these characters: %3")
                              .arg(what, QString(bad), carriedPunctuation()));
            return;
        }
    }
    // The user is saved only after every check passes. The password is not saved here.
    services_.saveSetting(Setting::User, user);
    connection_.acceptSignOn();
    hide();
}

void frmLogin::cmdCancel_Click() {
    Disconnect(link_);
    cancelled = true;
    hide();
}

// QDialog calls reject on Escape. Routing it through Cancel drops the link instead of just closing
// the dialog.
void frmLogin::reject() { cmdCancel_Click(); }

void frmLogin::closeEvent(QCloseEvent* e) {
    // The close box answers as Cancel does; a dialog that is merely gone would
    // leave the sign-on waiting for its time limit.
    if (isVisible() && !cancelled) cmdCancel_Click();
    e->accept();
}
