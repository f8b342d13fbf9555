#pragma once
#include <QDialog>

class ConnectionState;
class ProgramWindows;
class Services;
class QLabel;
class QListWidget;
class QPushButton;

// The output-queue chooser: the queues of a library in host order; Open puts
// the chosen queue and library into the main window.
class frmOutq : public QDialog {
    Q_OBJECT
public:
    frmOutq(Services& services, ConnectionState& connection, ProgramWindows& program);
    ~frmOutq() override;

    QLabel* Label1 = nullptr;
    QListWidget* lstOutq = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    void cmdOpen_Click();
    void cmdCancel_Click();
    void lstOutq_DblClick();

    // Open or Cancel has ended the window's use; the caller unloads it once
    // its modal show has returned.
    bool unloadRequested() const { return unloadRequested_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void unload();
    Services& services_;
    ConnectionState& connection_;
    ProgramWindows& program_;
    bool unloadRequested_ = false;
};
