#pragma once

#include "presentations/document/Valor.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The fixed shapes of the editor's tree: new slides per kind, the normalisation that keeps the
// join slide first, and which fields the inspector offers for each kind.

// A fresh slide of that kind; any text that is not one of the fifteen kinds gives a "cierre".
Valor::Objeto crearPlantillaDiapositiva(const QString& tipo);
// The join slide first (moved, or a new one added) and a "publico" object present.
Valor::Objeto normalizarContenido(Valor::Objeto contenido);
// "unirse", "qr", "sala".
const QSet<QString>& tiposDeUnirse();

struct ColumnaEsquema {
    enum class Tipo { texto, numero, parrafo, interruptor, icono, imagen, lista };
    QString clave;
    Tipo tipo = Tipo::texto;
    friend bool operator==(const ColumnaEsquema&, const ColumnaEsquema&) = default;
};

// The kind of control of a field; `opciones` for `opcion`, `columnas` for `filas`.
struct TipoCampo {
    enum class Caso { opcion, filas, texto, parrafo, markdown, codigo, numero, url, interruptor, lista, imagen };
    Caso caso = Caso::texto;
    QStringList opciones;
    QList<ColumnaEsquema> columnas;
    friend bool operator==(const TipoCampo&, const TipoCampo&) = default;
};

struct CampoEsquema {
    QString clave;
    TipoCampo tipo;
    friend bool operator==(const CampoEsquema&, const CampoEsquema&) = default;
};

// The kind's own fields, in the inspector's order.
QList<CampoEsquema> listarCamposDeTipo(const QString& tipo);
// fondo, marca, resaltar, revelar, tiempo: offered for every slide.
const QList<CampoEsquema>& camposComunes();
// The most digits the numeric keypad takes for that key.
int obtenerCifrasMaximas(const QString& clave);
