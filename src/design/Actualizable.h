#pragma once

// Pairs a screen's content with an asynchronous refresh action. The wrapper shows the content
// unchanged and never runs the action itself; callers that hold it may.
// Public API: Actualizable(accion, contenido, padre), accion(), contenido()

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class Actualizable : public QWidget {
    Q_OBJECT
public:
    using Accion = std::function<QCoro::Task<>()>;

    Actualizable(Accion accion, QWidget* contenido, QWidget* padre = nullptr);

    const Accion& accion() const { return accion_; }
    QWidget* contenido() const { return contenido_; }

private:
    Accion accion_;
    QPointer<QWidget> contenido_;
};
