/*
 * Sets up the Qt side of widget tests. It makes one offscreen QApplication the first time one is
 * needed, and saves window pictures. It also builds a TestContext around the presenter double,
 * installs the hooked upper windows, and sets the widgetless spooled-file screen to fixed
 * text-file settings.
 */
#include "TestSupport.h"

#include "client/connection/PlainSplfScreen.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/RuntimeDirectory.h"

void ensureApplication() {
    // Only the first call makes the application; every later call returns at once.
    if (QCoreApplication::instance()) return;
    leaveTheDesktop();
    EnsureRuntimeDirectory();
    // The platform variable must be set before the QApplication is made, because the application
    // reads it when it starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because QApplication keeps references to argc and argv for as long as it
    // exists.
    static int argc = 1;
    static char name[] = "swtest";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QImage saveScreenshot(QWidget& window, const QString& fileName) {
    window.show();
    // Events are processed so that the show and its paint requests are handled before the grab. A
    // failed grab or a failed save both give a null image.
    QCoreApplication::processEvents();
    const QImage img = window.grab().toImage();
    if (img.isNull() || !img.save(screenshotDir() + QLatin1Char('/') + fileName)) return {};
    return img;
}

// Widgets need the QApplication before anything else makes a QCoreApplication.
TestContext::TestContext() : BasicTestContext<AppContext>(ensureApplication) {
    presenter = install(ctx.run.services.presenter, std::make_unique<TestPresenter>());
}

// Under the sanitizer build: fontconfig keeps its caches for the life of the
// process, which the leak checker would otherwise report for every widget test.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

HookedUpperWindows& installHookedUpperWindows(AppContext& ctx) {
    auto windows = std::make_unique<HookedUpperWindows>(ctx);
    HookedUpperWindows& hooked = *windows;
    // The reference is taken before the move, because windows is empty afterwards.
    ctx.installUpperWindows(std::move(windows));
    return hooked;
}

PlainSplfScreen& TextFileScreen(AppContext& ctx) {
    auto* screen = dynamic_cast<PlainSplfScreen*>(&ctx.frmSplf());
    // Throws if the screen is of any other type, instead of handing back a bad reference.
    if (!screen) throw std::runtime_error("the spooled-file screen is not the widgetless one");
    // Every check, choice and text below is set to a fixed value, so each test starts from the
    // same text-file settings whatever ran before.
    screen->setCheck(ScreenCheck::PrintControl, 0);
    screen->setChosen(ScreenChoice::PrintControlFormat, 0, true);
    screen->setCheck(ScreenCheck::SuppressOverprinting, 1);
    screen->setCheck(ScreenCheck::RemoveBlankLines, 0);
    screen->setCheck(ScreenCheck::ConvertMinusSign, 1);
    screen->setChosen(ScreenChoice::TextAddReplace, 0, true);
    screen->setChosen(ScreenChoice::TextAddReplace, 1, false);
    screen->setText(ScreenText::FromPage, QStringLiteral("*Start"));
    screen->setText(ScreenText::ToPage, QStringLiteral("*End"));
    screen->setText(ScreenText::PageLength, QStringLiteral("66"));
    screen->setText(ScreenText::Translation, QStringLiteral("<Default>"));
    screen->setText(ScreenText::ProcessType, QStringLiteral("Text file"));
    return *screen;
}
