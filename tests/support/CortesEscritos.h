#pragma once

// Cut lists and sources written compactly for the session's tests.

#include "video/model/EdicionVideoTipos.h"
#include "video/model/Transicion.h"
#include "video/render/ConstruirComposicion.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A cut list written as "0-3 7-10x2m* 100-110~": each piece as inicio-fin, then its speed (x),
// muted (m), a new division (*), a dissolve (~) or a fade through black (!).
inline QList<EdicionVideoTipos::Pieza> leerPiezas(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral(R"(^(-?[\d.]+)-(-?[\d.]+)(?:x([\d.]+))?(m?)(\*?)([~!]?)$)"));
    QList<EdicionVideoTipos::Pieza> piezas;
    for (const QString& parte : texto.split(u' ', Qt::SkipEmptyParts)) {
        const auto m = forma.match(parte);
        if (!m.hasMatch())
            qFatal("pieza mal escrita: %s", qPrintable(parte));
        EdicionVideoTipos::Pieza p;
        p.inicio = m.captured(1).toDouble();
        p.fin = m.captured(2).toDouble();
        if (m.hasCaptured(3) && !m.captured(3).isEmpty())
            p.velocidad = m.captured(3).toDouble();
        p.mudo = !m.captured(4).isEmpty();
        p.corteAntes = !m.captured(5).isEmpty();
        if (m.captured(6) == u"~")
            p.transicion = Transicion::disolver;
        else if (m.captured(6) == u"!")
            p.transicion = Transicion::negro;
        piezas.append(p);
    }
    return piezas;
}

inline QString escribirPiezas(const QList<EdicionVideoTipos::Pieza>& piezas)
{
    QStringList partes;
    for (const EdicionVideoTipos::Pieza& p : piezas) {
        QString s = QString::number(p.inicio, 'g', 12) + u'-' + QString::number(p.fin, 'g', 12);
        if (p.velocidad != 1)
            s += u'x' + QString::number(p.velocidad, 'g', 12);
        if (p.mudo)
            s += u'm';
        if (p.corteAntes)
            s += u'*';
        if (p.transicion)
            s += *p.transicion == Transicion::negro ? u'!' : u'~';
        partes.append(s);
    }
    return partes.join(u' ');
}

// Sources lying end to end with the given lengths.
inline QList<ComposicionVideo::Fuente> crearFuentes(const QList<double>& duraciones)
{
    QList<ComposicionVideo::Fuente> fuentes;
    double desde = 0;
    for (double d : duraciones) {
        ComposicionVideo::Fuente f;
        f.desde = desde;
        f.duracion = d;
        fuentes.append(f);
        desde += d;
    }
    return fuentes;
}
