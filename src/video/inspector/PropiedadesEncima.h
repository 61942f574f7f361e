#pragma once

// What every overlay has, under the text, sticker and picture panels: its size, transparency,
// three heights, entrance and exit (not for a photo), its time span, "Que empiece aquí" and the
// delete button. Every change goes to the session by the overlay's id; the owner hands the
// overlay's new values to `ponerSuperpuesto` when the session reports them.
// Public API:
//   PropiedadesEncima(edicion, superpuesto, padre)
//   ponerSuperpuesto(s)               shows these values (the same overlay)
//   escribirTiempo(s)                 "0:03 – 0:06 · 3.0 s"
//   alturas()                         the position buttons' names and heights
//   tamano(), transparencia(), posiciones(), entrada(), salida(), tiempo(), empezarAqui(), borrar()
//   PropiedadesElegido(edicion, caso, padre)   a divider and the properties of the selected
//                                  overlay of one kind, following the selection; empty (and
//                                  hidden) while none is selected

#include "video/model/Superpuesto.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <utility>

class BotonTavro;
class QVBoxLayout;
class Chips;
class EdicionVideo;
class FilaDeslizador;
class Propiedad;
class Rotulo;

class PropiedadesEncima : public QWidget {
    Q_OBJECT
public:
    PropiedadesEncima(EdicionVideo& edicion, const Superpuesto& superpuesto, QWidget* padre = nullptr);

    void ponerSuperpuesto(const Superpuesto& superpuesto);
    const Superpuesto& superpuesto() const { return s_; }

    static QString escribirTiempo(const Superpuesto& s);
    static const QList<std::pair<QString, double>>& alturas();

    FilaDeslizador* tamano() const { return tamano_; }
    FilaDeslizador* transparencia() const { return transparencia_; }
    QList<BotonTavro*> posiciones() const { return posiciones_; }
    Chips* entrada() const { return entrada_; }
    Chips* salida() const { return salida_; }
    Rotulo* tiempo() const { return tiempo_; }
    BotonTavro* empezarAqui() const { return empezarAqui_; }
    BotonTavro* borrar() const { return borrar_; }

private:
    void revisarFoto();
    void empezarEnCabezal();

    QPointer<EdicionVideo> edicion_;
    Superpuesto s_;
    FilaDeslizador* tamano_;
    FilaDeslizador* transparencia_;
    QList<BotonTavro*> posiciones_;
    Propiedad* filaEntrada_;
    Propiedad* filaSalida_;
    Propiedad* filaTiempo_;
    Chips* entrada_;
    Chips* salida_;
    Rotulo* tiempo_;
    BotonTavro* empezarAqui_;
    BotonTavro* borrar_;
};

class PropiedadesElegido : public QWidget {
    Q_OBJECT
public:
    PropiedadesElegido(EdicionVideo& edicion, Superpuesto::Tipo::Caso caso, QWidget* padre = nullptr);

    PropiedadesEncima* propiedades() const { return propiedades_; }

private:
    void revisar();

    QPointer<EdicionVideo> edicion_;
    Superpuesto::Tipo::Caso caso_;
    QVBoxLayout* columna_;
    QWidget* divisoria_;
    PropiedadesEncima* propiedades_ = nullptr;
};
