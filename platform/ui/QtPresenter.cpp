/*
 * Shows windows and standard dialogs; with `unattended` set, every call but showModeless does
 * nothing and returns an empty name, or true for printing. showModal runs a QDialog through exec;
 * any other widget that was neither visible nor modal is made application-modal, shown, and waited
 * for in a local event loop that ends when the window is hidden, closed or destroyed, after which
 * its modality is put back. File choosers translate the filter with qtFilter before handing it to
 * QFileDialog.
 */
#include "QtPresenter.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// Ends the loop once the watched window is hidden (not when it is minimised).
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* w, QEventLoop& loop) : w_(w), loop_(loop) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // The isVisible check tells a real hide from a Hide event after which the window still
        // counts as visible; returning false lets the window handle the event as usual.
        if (o == w_ && (e->type() == QEvent::Hide || e->type() == QEvent::Close) && !w_->isVisible()) loop_.quit();
        return false;
    }

private:
    QWidget* w_;
    QEventLoop& loop_;
};
}  // namespace

void QtPresenter::showModal(QWidget* window) {
    if (!window || unattended) return;
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    // The window can be deleted while the loop runs, so only a window still alive gets its filter
    // and modality back.
    QPointer<QWidget> guard(window);
    const Qt::WindowModality before = window->windowModality();
    // A window that chose its own modality keeps it.
    if (!window->isVisible() && before == Qt::NonModal) window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(window, loop);
    window->installEventFilter(&watcher);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    window->raise();
    window->activateWindow();
    // A window that did not become visible would never send the hide that ends the loop, so the
    // loop is not entered.
    if (window->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&watcher);
        // A window left visible keeps the modality it was given.
        if (!guard->isVisible()) guard->setWindowModality(before);
    }
}

QString QtPresenter::openFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter) {
    if (unattended) return {};
    return QFileDialog::getOpenFileName(parent, title, dir, qtFilter(filter));
}

QString QtPresenter::saveFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter) {
    if (unattended) return {};
    return QFileDialog::getSaveFileName(parent, title, dir, qtFilter(filter));
}

QString QtPresenter::saveFileNameCallerAsks(QWidget* parent, const QString& title, const QString& dir,
                                            const QString& filter) {
    if (unattended) return {};
    // The overwrite question is left to the caller.
    return QFileDialog::getSaveFileName(parent, title, dir, qtFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtPresenter::existingDirectory(QWidget* parent, const QString& title, const QString& dir) {
    if (unattended) return {};
    return QFileDialog::getExistingDirectory(parent, title, dir);
}

bool QtPresenter::printDialog(QWidget* parent, QPrinter* printer) {
    // Printing goes ahead without asking when unattended or when there is no printer to set up.
    if (unattended || !printer) return true;
    QPrintDialog dialog(printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

void QtPresenter::showModeless(QWidget* window) {
    if (window) window->show();
}
