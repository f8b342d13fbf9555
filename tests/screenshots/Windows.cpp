/*
 * Saves pictures of the splash, of the main window before and after a real connection to a
 * simulated host, and of the About window. shoot fails a picture that is one colour all over: it
 * compares every seventh pixel, across and down, with the top-left one.
 */
#include <gtest/gtest.h>
#include <QDir>

#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include "client/app/ConnectionWindows.h"
#include "client/app/frmAbout.h"
#include "client/app/frmMain.h"
#include "client/app/frmSplash.h"
#include "tests/support/HookPresenter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/core/HostSimFixture.h"

// Pictures of the windows for a person to look at (build/ci/screenshots/).
namespace {

void shoot(QWidget& w, const char* file) {
    const QImage img = saveScreenshot(w, QString::fromLatin1(file));
    ASSERT_FALSE(img.isNull()) << file;
    // Something was drawn: not a single colour all over.
    const QRgb first = img.pixel(0, 0);
    bool varied = false;
    // For a 100×100 image the steps 0, 7, …, 98 compare 15×15 = 225 pixels, and the loops stop at
    // the first difference.
    for (int y = 0; y < img.height() && !varied; y += 7)
        for (int x = 0; x < img.width() && !varied; x += 7) varied = img.pixel(x, y) != first;
    EXPECT_TRUE(varied) << file;
}

TEST(Screenshots, Windows) {
    TestContext t;
    // With the version pinned, the splash text is the same in every run.
    t.ctx.run.services.pinVersion(ProgramVersion{10, 0, 3});
    frmSplash splash(t.ctx.run.services);
    splash.Form_Load();
    shoot(splash, "frmSplash.png");
    splash.hide();

    frmMain& m = t.ctx.mainWindow();
    m.txtOutq->setText("QPRINT");
    m.txtWrkSplf->setText("*CURRENT");
    shoot(m, "frmMain-not-connected.png");
    // Connected for real, to hostsim.
    HostSimFixture host({.clock = t.clock});
    StoreSetting(t.ctx.run.services, "URL", host.address());
    QDir().mkpath(t.dir.path() + "/save");
    StoreSetting(t.ctx.run.services, "Save Path", t.dir.path() + "/save/");
    rememberSignOn(t.ctx.run.services, "SWUSER", "SWPASS");
    ASSERT_TRUE(ConnectToHost(t.ctx));
    ASSERT_FALSE(m.isNotConnected());
    shoot(m, "frmMain-connected.png");

    shoot(t.ctx.aboutWindow(), "frmAbout.png");
}

}  // namespace
