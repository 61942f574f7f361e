#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>

// Controller of the local model server. The app owns one for its whole life; whatever child
// process it has started is ended when the application quits.
class ServidorIxa : public QObject {
    Q_OBJECT
public:
    explicit ServidorIxa(QObject* padre = nullptr);
    ~ServidorIxa() override;

    // The child process this controller launched, or null.
    QProcess* proceso() const { return proceso_; }

private:
    void detener();

    QPointer<QProcess> proceso_;
};
