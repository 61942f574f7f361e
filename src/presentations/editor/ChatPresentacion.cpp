#include "presentations/editor/ChatPresentacion.h"

int ChatPresentacion::agregar(const QString& pedido)
{
    Paso paso;
    paso.id = QUuid::createUuid();
    paso.pedido = pedido;
    pasos_.append(paso);
    emit cambio();
    return int(pasos_.size()) - 1;
}

void ChatPresentacion::completar(int indice, const QString& respuesta, const QString& icono, bool nada)
{
    if (indice < 0 || indice >= pasos_.size())
        return;
    Paso& paso = pasos_[indice];
    if (paso.respuesta == respuesta && paso.icono == icono && paso.nada == nada)
        return;
    paso.respuesta = respuesta;
    paso.icono = icono;
    paso.nada = nada;
    emit cambio();
}

QString ChatPresentacion::textoMejora(qint64 anadidas, qint64 quitadas)
{
    QStringList partes;
    if (anadidas == 1)
        partes << QStringLiteral("1 diapositiva nueva");
    else if (anadidas >= 2)
        partes << QString::number(anadidas) + QStringLiteral(" diapositivas nuevas");
    if (quitadas == 1)
        partes << QStringLiteral("1 quitada");
    else if (quitadas >= 2)
        partes << QString::number(quitadas) + QStringLiteral(" quitadas");
    if (partes.isEmpty())
        return QStringLiteral("Listo: Ixa reescribió la presentación.");
    return QStringLiteral("Listo: ") + partes.join(QStringLiteral(" y ")) + QLatin1Char('.');
}

QString ChatPresentacion::textoFalla(int estado, const QString& mensaje)
{
    if (estado == 404 || estado == 405)
        return QStringLiteral("Ixa todavía no puede cambiar presentaciones desde aquí (falta actualizar el servidor). "
                              "Prueba «añade una diapositiva de lista» o «tema oscuro».");
    return mensaje;
}

QString ChatPresentacion::iconoFalla(int estado)
{
    return estado == 404 || estado == 405 ? QStringLiteral("information-circle") : QStringLiteral("alert-circle");
}
