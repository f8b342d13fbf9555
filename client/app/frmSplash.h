/*
 * Declares the splash window; its labels are public and set by the constructor, and it keeps a
 * reference to Services, which must outlive it.
 */
#pragma once
#include <QWidget>

class Services;
class QLabel;

// The splash window of an interactive start.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(Services& services, QWidget* parent = nullptr);
    ~frmSplash() override;

    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Image4 = nullptr;

    void Form_Load();

private:
    Services& services_;
};
