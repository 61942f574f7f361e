#pragma once

// A rounded card: `superficie` at 86 % with a hairline border, radius 16. Its content sits at
// the top-leading corner with `relleno` on every side, and the card takes all the space offered.
// Public API: Panel(relleno, padre); put content in panel->disposicion() (a QVBoxLayout).

#include <QWidget>

class QVBoxLayout;

class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(qreal relleno, QWidget* padre = nullptr);

    QVBoxLayout* disposicion() const { return disposicion_; }
    qreal relleno() const { return relleno_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal relleno_;
    QVBoxLayout* disposicion_;
};
