/*
 * Offscreen screenshots of the sign-on dialog and both connection-option tabs, plus checks that
 * the expected controls exist, show their text and are visible. grab saves a picture under a given
 * name and checks it is not narrower than the window's minimum width. control finds a child by
 * object name and records a failure naming it when none is found, returning whatever findChild
 * gave. The last test sends Enter into the address box and checks that it stores the address and
 * closes the window.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QTabBar>

#include "client/connection/ui/frmLogin.h"
#include "client/connection/ui/frmOptions.h"
#include "tests/support/TestSupport.h"

// Offscreen pictures of the sign-on dialog and the connection options, for a
// person to look at, and the controls a user must find in them.
namespace {
// Fails this test if the screenshot is empty, and checks the picture is at least the window's
// minimum width.
void grab(QWidget& w, const QString& name) {
    const QImage img = saveScreenshot(w, name);
    ASSERT_FALSE(img.isNull()) << name.toStdString();
    EXPECT_GE(img.width(), w.minimumWidth());
}

// Looks up by objectName only, so a rename in the form breaks these tests even when the widget
// type is unchanged.
template <class T>
T* control(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
}  // namespace

// The address label shows gHostAddress as set on the connection before the dialog is built.
TEST(ConnectWindows, SignOnDialog) {
    TestContext t;
    t.ctx.run.connection.gHostAddress = "as400.example.com";
    frmLogin& login = t.ctx.loginWindow();
    login.txtUserID->setText("JSMITH");
    login.txtPassword->setText("secret");
    grab(login, "frmLogin.png");

    EXPECT_EQ(control<QLabel>(login, "lblLabels_0")->text(), "System:");
    EXPECT_EQ(control<QLabel>(login, "lblIPAddress")->text(), "as400.example.com");
    // The password is masked: six typed characters show as six asterisks.
    EXPECT_EQ(control<QLineEdit>(login, "txtPassword")->displayText(), "******");
    EXPECT_EQ(control<QCheckBox>(login, "chkSavePassword")->text(), "Save password");
    EXPECT_EQ(control<QAbstractButton>(login, "cmdOK")->text(), "OK");
    EXPECT_EQ(control<QAbstractButton>(login, "cmdCancel")->text(), "Cancel");
    EXPECT_FALSE(control<QLabel>(login, "Image1")->pixmap().isNull());
    for (const char* name : {"txtUserID", "txtPassword", "chkSavePassword", "cmdOK", "cmdCancel", "Label1"})
        EXPECT_TRUE(control<QWidget>(login, name)->isVisible()) << name;
}

TEST(ConnectWindows, ConnectionOptionsBothTabs) {
    TestContext t;
    // URL0 and URL1 are the remembered addresses the combo box offers.
    StoreSetting(t.ctx.run.services, "URL", "as400.example.com");
    StoreSetting(t.ctx.run.services, "URL0", "as400.example.com");
    StoreSetting(t.ctx.run.services, "URL1", "192.168.1.20");
    frmOptions& o = t.ctx.optionsWindow();
    grab(o, "frmOptions-address.png");
    EXPECT_TRUE(control<QComboBox>(o, "cboIPAddress")->isVisible());
    EXPECT_EQ(control<QGroupBox>(o, "fraIPAddress_0")->title(), "Please specify an iSeries IP address or host name:");
    for (const char* name : {"cmdOK", "cmdCancel", "cmdApply", "Label1"})
        EXPECT_TRUE(control<QWidget>(o, name)->isVisible()) << name;

    // Switching to tab 1 hides the address box and shows the wait-time slider.
    control<QTabBar>(o, "tbsOptions")->setCurrentIndex(1);
    grab(o, "frmOptions-waittime.png");
    EXPECT_TRUE(control<QSlider>(o, "sliWaitTime")->isVisible());
    // The wait-time label reads "6" when no wait-time setting is stored.
    EXPECT_EQ(control<QLabel>(o, "lblWaitTime")->text(), "6");
    EXPECT_TRUE(control<QLabel>(o, "Label3")->isVisible());
    EXPECT_FALSE(control<QComboBox>(o, "cboIPAddress")->isVisible());
}

// Enter in the host-address box is the window's OK: the address is stored and
// the window closes.
TEST(ConnectWindows, EnterInTheAddressBoxIsOK) {
    TestContext t;
    StoreSetting(t.ctx.run.services, "URL", "old.example.com");
    frmOptions& o = t.ctx.optionsWindow();
    o.show();
    o.activateWindow();
    // Waits up to 2000 ms on the test clock, since the key event needs the window to be active.
    t.ctx.run.services.clock->waitUntil([&] { return o.isActiveWindow(); }, 2000);
    QLineEdit* box = o.cboIPAddress->lineEdit();
    box->setFocus();
    box->setText("as400.example.com");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers at once, so the checks below already see the stored URL and the hidden
    // window.
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_EQ(t.setting("URL"), "as400.example.com");
    EXPECT_FALSE(o.isVisible());
}
