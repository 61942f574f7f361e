#pragma once

// A session for the tests of the edits, and the compact texts they compare.

#include "support/CortesEscritos.h"
#include "support/RelojVirtual.h"
#include "video/model/Casos.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

inline QString escribirTramos(const QList<std::pair<double, double>>& tramos)
{
    QStringList partes;
    for (const auto& [a, b] : tramos)
        partes.append(QString::number(a, 'g', 12) + u'-' + QString::number(b, 'g', 12));
    return partes.join(u' ');
}

inline QString escribirUltimo(const std::optional<EdicionVideo::Ultimo>& u)
{
    if (!u)
        return QStringLiteral("-");
    return valorCrudo(u->operacion) + u' ' + QString::number(u->inicio, 'g', 12) + u'-'
         + QString::number(u->fin, 'g', 12);
}

inline QString escribirTiempos(const QList<std::optional<double>>& tiempos)
{
    QStringList partes;
    for (const auto& t : tiempos)
        partes.append(t ? QString::number(*t, 'g', 12) : QStringLiteral("actual"));
    return partes.join(u' ');
}

// Spoken parts as "id start-end", comma separated.
inline QString escribirPartes(const QList<EdicionVideo::Parte>& partes)
{
    QStringList texto;
    for (const EdicionVideo::Parte& p : partes)
        texto.append(QStringLiteral("%1 %2-%3").arg(p.id).arg(p.inicio).arg(p.fin));
    return texto.join(QStringLiteral(", "));
}

// The times of thumbnails or looks, space separated.
template <class T>
QString escribirTiemposDe(const QList<T>& lista)
{
    QStringList texto;
    for (const T& x : lista)
        texto.append(QString::number(x.t, 'g', 12));
    return texto.join(u' ');
}

// Runs the queued turns: the tasks of the choice handlers and the rebuilds of undo and redo.
inline void vaciarCola()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

// A session over two sources with two requests on screen; the edits work on the second, so a
// change that lands on the first is caught. Every rebuild is counted through the seam.
// The decision service's reply to one question: its probabilities and how sure it is.
inline QByteArray decision(const QJsonObject& probabilidades, double confianza)
{
    const QJsonObject q{{QStringLiteral("probabilities"), probabilidades}, {QStringLiteral("confidence"), confianza}};
    return QJsonDocument(QJsonObject{{QStringLiteral("answers"), QJsonObject{{QStringLiteral("q"), q}}}})
        .toJson(QJsonDocument::Compact);
}

struct EscenaSesion {
    RelojVirtual reloj;
    std::unique_ptr<EdicionVideo> sesion = std::make_unique<EdicionVideo>(nullptr, &reloj);
    std::shared_ptr<QList<std::optional<double>>> reconstrucciones = std::make_shared<QList<std::optional<double>>>();
    QUuid registro;

    EscenaSesion(const QList<double>& fuentes, const QString& piezas)
    {
        sesion->ponerFuentes(crearFuentes(fuentes));
        double total = 0;
        for (double d : fuentes)
            total += d;
        sesion->ponerDuracion(total);
        sesion->ponerPiezas(leerPiezas(piezas));
        EdicionVideo::Paso a;
        a.pedido = QStringLiteral("primero");
        a.tipo = EdicionVideo::Paso::Tipo::hecho;
        a.texto = QStringLiteral("Listo.");
        EdicionVideo::Paso b;
        b.pedido = QStringLiteral("segundo");
        sesion->ponerPasos({a, b});
        registro = Bitacora::compartida().empezar(b.pedido, QStringLiteral("playa.mp4"), total);
        sesion->ponerRegistros({{1, registro}});
        sesion->ponerAlReconstruir([r = reconstrucciones](std::optional<double> t) { r->append(t); });
    }

    // The video opened, no steps yet; `conSonido` gives its first source a file with sound.
    void abrir(bool conSonido = false)
    {
        sesion->ponerPasos({});
        sesion->ponerRegistros({});
        sesion->ponerUrl(QUrl::fromLocalFile(QStringLiteral("/videos/playa.mp4")));
        if (conSonido) {
            QList<ComposicionVideo::Fuente> fuentes = sesion->fuentes();
            fuentes.first().medio.ruta = QStringLiteral("/videos/playa.mp4");
            fuentes.first().medio.tieneAudio = true;
            sesion->ponerFuentes(fuentes);
        }
    }

    // A video ready for requests: opened, shown, with its key and no steps yet.
    void dejarLista(bool conSonido = false)
    {
        abrir(conSonido);
        sesion->ponerEstado(EdicionVideo::Estado::listo());
        sesion->ponerVisible(true);
        sesion->ponerLlave(QStringLiteral("tv_llave"));
    }

    const EdicionVideo::Paso& paso() const { return sesion->pasos().at(1); }
    QString piezas() const { return escribirPiezas(sesion->piezas()); }
};
