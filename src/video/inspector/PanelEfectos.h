#pragma once

// The "Efectos" tool: a heading that says what a look edit will change, then the nine look tools,
// each with whether it has changed the piece shown. A row only opens its tool. Public API:
//   PanelEfectos(edicion)                 follows the session's pieces, selection and kind
//   filas(), encabezado()                 the row buttons and the heading (tests)
//   calcularFilasEfecto(edicion)          the rows' texts and tools
//   encabezadoEfectos(edicion)            the heading's text
//   describirRecorte(recorte), describirVelocidad(pieza), geometriaNeutra(geometria)

#include "video/model/EdicionVideoTipos.h"
#include "video/model/Herramienta.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class BotonFila;
class EdicionVideo;
class Rotulo;

struct FilaEfecto {
    QString icono;
    QString nombre;
    QString detalle;
    Herramienta herramienta;

    friend bool operator==(const FilaEfecto&, const FilaEfecto&) = default;
};

QString encabezadoEfectos(const EdicionVideo& edicion);
QList<FilaEfecto> calcularFilasEfecto(const EdicionVideo& edicion);
QString describirRecorte(const Recorte& recorte);
QString describirVelocidad(const EdicionVideoTipos::Pieza& pieza);
bool geometriaNeutra(const Geometria& geometria);

class PanelEfectos : public QWidget {
    Q_OBJECT
public:
    explicit PanelEfectos(EdicionVideo& edicion, QWidget* padre = nullptr);

    Rotulo* encabezado() const { return encabezado_; }
    QList<BotonFila*> filas() const { return filas_; }
    // The detail text each shown row reads now.
    QStringList detalles() const;

private:
    void revisar();

    QPointer<EdicionVideo> edicion_;
    Rotulo* encabezado_;
    QList<BotonFila*> filas_;
    QList<Rotulo*> detalles_;
    QList<Herramienta> herramientas_;
};
