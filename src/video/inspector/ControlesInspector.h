#pragma once

// The small controls every tool panel is made of. They hold no edit state: a panel builds them
// from the edit's values and hands them what to do on a change; the panel then shows the new
// value (`ponerValor`, `ponerElegida`) when the session reports it.
// Public API:
//   Propiedad(titulo, contenido)         a caption above any content
//   FilaDeslizador(titulo, valor, min, max, formato, cambiar)
//                                        a titled slider with its value written beside it;
//                                        every value of a drag reaches `cambiar`
//   Chips(nombres, elegida, elegir)      option buttons in rows, the chosen one primary;
//                                        crearChips<T>(opciones, elegida, nombre, elegir)
//   FlowChips(espacio 6)                 the rows of chips: 300 wide when nothing says otherwise;
//                                        each chip at its own size, a too-wide one alone on its row
//   rotularVelocidad, formatearPorciento, formatearConFormato   the value texts
//   obtenerNombre(animacion)             an overlay's entrance or exit label
//   elegirDesdeInspector(edicion, id, caso)   a panel's list row selects its element

#include "design/Flujo.h"
#include "video/model/Seleccion.h"
#include "video/model/Superpuesto.h"

#include <QList>
#include <QUuid>
#include <QString>
#include <QWidget>

#include <functional>

class BotonTavro;
class Deslizador;
class EdicionVideo;
class Rotulo;

class Propiedad : public QWidget {
    Q_OBJECT
public:
    Propiedad(const QString& titulo, QWidget* contenido, QWidget* padre = nullptr);
    QWidget* contenido() const { return contenido_; }

private:
    QWidget* contenido_;
};

class FilaDeslizador : public Propiedad {
    Q_OBJECT
public:
    FilaDeslizador(const QString& titulo, double valor, double minimo, double maximo,
                   std::function<QString(double)> formato, std::function<void(double)> cambiar,
                   QWidget* padre = nullptr);

    // Shows a value the model now holds (no call to `cambiar`).
    void ponerValor(double valor);
    double valor() const;
    Deslizador* deslizador() const { return deslizador_; }
    QString textoValor() const;

private:
    struct Partes {
        Deslizador* deslizador;
        Rotulo* texto;
    };
    FilaDeslizador(const QString& titulo, Partes partes, double minimo, double maximo, double valor,
                   std::function<QString(double)>&& formato, std::function<void(double)>&& cambiar, QWidget* padre);

    Deslizador* deslizador_;
    Rotulo* texto_;
    std::function<QString(double)> formato_;
};

class FlowChips : public Flujo {
    Q_OBJECT
public:
    explicit FlowChips(QWidget* padre = nullptr);
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
};

class Chips : public QWidget {
    Q_OBJECT
public:
    // `elegida` out of range marks none.
    Chips(const QStringList& nombres, int elegida, std::function<void(int)> elegir, QWidget* padre = nullptr);

    void ponerElegida(int indice);
    int elegida() const { return elegida_; }
    QList<BotonTavro*> botones() const { return botones_; }

private:
    QList<BotonTavro*> botones_;
    int elegida_;
};

template <class T>
Chips* crearChips(const QList<T>& opciones, const T& elegida, const std::function<QString(const T&)>& nombre,
                  std::function<void(const T&)> elegir, QWidget* padre = nullptr)
{
    QStringList nombres;
    for (const T& o : opciones)
        nombres.append(nombre(o));
    return new Chips(nombres, int(opciones.indexOf(elegida)),
                     [opciones, elegir = std::move(elegir)](int i) { elegir(opciones.at(i)); }, padre);
}

QString rotularVelocidad(double velocidad);
QString formatearPorciento(double valor);
QString formatearConFormato(const char* formato, double valor);

// The label of an overlay's entrance or exit: "Ninguna", "Aparecer", "Deslizar", "Saltar", "Crecer".
QString obtenerNombre(Superpuesto::Animacion animacion);

// A list row of a panel selects its element; no undo step.
void elegirDesdeInspector(EdicionVideo& edicion, const QUuid& id, Seleccion::Caso caso);
