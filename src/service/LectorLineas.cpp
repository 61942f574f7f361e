#include "service/LectorLineas.h"

#include "platform/Red.h"

LectorLineas::LectorLineas(Transferencia* respuesta, QObject* padre) : QObject(padre), respuesta_(respuesta)
{
    connect(respuesta, &Transferencia::cabecera, this, &LectorLineas::avisar);
    connect(respuesta, &Transferencia::datos, this, [this] {
        leer();
        avisar();
    });
    connect(respuesta, &Transferencia::terminada, this, [this] {
        leer(true);
        if (!pendiente_.isEmpty())
            lineas.push_back(std::exchange(pendiente_, {}));
        terminada = true;
        avisar();
    });
}

void LectorLineas::avisar()
{
    emit hay();
    if (!espera_ || despertarProgramado_)
        return;
    despertarProgramado_ = true;
    // Queued on this reader: when the reader (and so the coroutine frame that owns it) is gone first,
    // nothing is resumed.
    QMetaObject::invokeMethod(this, [this] {
        despertarProgramado_ = false;
        if (auto h = std::exchange(espera_, {}))
            h.resume();
    }, Qt::QueuedConnection);
}

void LectorLineas::leer(bool fin)
{
    if (!respuesta_)
        return;
    pendiente_ += respuesta_->leerTodo();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < pendiente_.size(); ++i) {
        const char c = pendiente_.at(i);
        if (c != '\n' && c != '\r')
            continue;
        // A "\r" that ends the bytes so far may be the first half of a "\r\n" still on its way.
        if (c == '\r' && i + 1 == pendiente_.size() && !fin)
            break;
        lineas.push_back(pendiente_.mid(inicio, i - inicio));
        if (c == '\r' && i + 1 < pendiente_.size() && pendiente_.at(i + 1) == '\n')
            ++i;
        inicio = i + 1;
    }
    pendiente_.remove(0, inicio);
}
