#pragma once

// A field whose value is one of a fixed set of options: the label and a wide button showing the
// current option; the button opens `DialogoOpciones`, a list of wide buttons or a grid of icon
// tiles, and picking one hands its value to `alCambiar` and closes it. Public API:
//   OpcionElegir{valor, etiqueta, icono}
//   Elegir(etiqueta, valor, opciones, rejilla, alCambiar); ponerValor(valor) (no call back)
//   Elegir::mostrada(valor, opciones)      the option the button shows: the first with that
//                                          value, else the first; none without options
//   DialogoOpciones::elegida(valor, opciones)  the option marked in the sheet: only an exact match
//   opcionesDeValores(valores)   each value with its label and icon from the option tables
//   abrir() opens the sheet (the button does it); dialogo() while it is open

#include "presentations/editor/ControlesShow.h"

#include <QPointer>

struct OpcionElegir {
    QString valor;
    QString etiqueta;
    std::optional<QString> icono;
};

QList<OpcionElegir> opcionesDeValores(const QStringList& valores);

class DialogoOpciones : public Dialogo {
    Q_OBJECT
public:
    static constexpr int altoMaximo = 460;

    DialogoOpciones(const QString& etiqueta, const QString& valor, const QList<OpcionElegir>& opciones, bool rejilla,
                    std::function<void(QString)> alCambiar, QWidget* padre = nullptr);
    static std::optional<int> elegida(const QString& valor, const QList<OpcionElegir>& opciones);
    // The option buttons, in order (BotonAlto tiles or BotonValor rows).
    QList<BotonBase*> botones() const { return botones_; }

private:
    QList<BotonBase*> botones_;
};

class Elegir : public QWidget {
    Q_OBJECT
public:
    Elegir(const QString& etiqueta, const QString& valor, QList<OpcionElegir> opciones, bool rejilla,
           std::function<void(QString)> alCambiar, QWidget* padre = nullptr);

    static std::optional<int> mostrada(const QString& valor, const QList<OpcionElegir>& opciones);
    void ponerValor(const QString& valor);
    void abrir();
    BotonValor* boton() const { return boton_; }
    DialogoOpciones* dialogo() const { return dialogo_; }

private:
    void mostrar();

    QString etiqueta_;
    QString valor_;
    QList<OpcionElegir> opciones_;
    bool rejilla_;
    std::function<void(QString)> alCambiar_;
    BotonValor* boton_;
    QPointer<DialogoOpciones> dialogo_;
};
