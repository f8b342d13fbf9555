#pragma once
#include <QLabel>

// A one-line label for texts of any length (statuses, names of files): what
// does not fit its width is left out in the middle, and the whole text is its
// tooltip. text() is always the whole text.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent = nullptr);
    // The text as it is drawn at the label's width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QRect textRect() const;
};
