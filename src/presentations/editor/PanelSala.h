#pragma once

// The room panel: the questions each person answers on joining and the presenter's links,
// both in the document's "publico" block, each change one undoable edit. Also the titled group
// both side panels gather their fields in. Public API:
//   GrupoCampos(titulo)                   ponerContenido(widget…) through layout()
//   leerListaPublico(publico, clave, suelta)   the rows of "preguntas" or "enlaces" (a bare
//                                         element under `suelta`: "pregunta" or "url")
//   guardarListaPublico(filas)            the list written back: empty members dropped, every
//                                         row an object (possibly empty)
//   PanelSala(obra), actualizar()

#include "presentations/document/Valor.h"

#include <QPointer>
#include <QWidget>

class ObraEditable;
class QVBoxLayout;

QList<Valor::Objeto> leerListaPublico(const Valor::Objeto& publico, const QString& clave, const QString& suelta);
Valor guardarListaPublico(const QList<Valor::Objeto>& filas);

class GrupoCampos : public QWidget {
    Q_OBJECT
public:
    explicit GrupoCampos(const QString& titulo, QWidget* padre = nullptr);
    void agregar(QWidget* vista);
    QVBoxLayout* columna() const { return columna_; }

private:
    QVBoxLayout* columna_;
};

class PanelSala : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximoPreguntas = 3;
    static constexpr int maximoEnlaces = 8;

    explicit PanelSala(ObraEditable* obra, QWidget* padre = nullptr);
    void actualizar();

    // The cards now shown, and the two add buttons.
    QList<QWidget*> preguntas() const;
    QList<QWidget*> enlaces() const;
    QWidget* anadirPregunta() const { return anadirPregunta_; }
    QWidget* anadirEnlace() const { return anadirEnlace_; }

private:
    class Fila;
    class Lista;

    QPointer<ObraEditable> obra_;
    Lista* preguntas_;
    Lista* enlaces_;
    QWidget* anadirPregunta_;
    QWidget* anadirEnlace_;
};
