#pragma once

// A number of the inspector: the label and a wide button with the number in large digits; the
// button opens the on-screen keypad `Teclado` in a `Dialogo`, where the number is typed with the
// keys or the keyboard and confirmed with "Listo" (Return). Public API:
//   escribirNumero(v)                 a whole value as an integer, else the shortest exact text
//   confirmarNumero(texto)            the typed text as a number: a last point dropped, an empty
//                                     or unreadable text gives none
//   Teclado::pulsar(escrito, tecla, cifras, decimal)   one key on the typed text ("⌫" erases)
//   Teclado(inicial, cifras, decimal, listo)           escrito(), pulsar(tecla)
//   CampoNumero(etiqueta, valor, cifras, decimal, alCambiar); ponerValor(valor) (no call back),
//   abrir(), dialogo(), teclado()

#include "presentations/editor/ControlesShow.h"

#include <QPointer>

QString escribirNumero(double valor);
std::optional<double> confirmarNumero(QString texto);

class Teclado : public QWidget {
    Q_OBJECT
public:
    static inline const QString borrar = QStringLiteral("⌫");

    Teclado(const QString& inicial, int cifras, bool decimal, std::function<void(QString)> listo,
            QWidget* padre = nullptr);

    static QString pulsar(const QString& escrito, const QString& tecla, int cifras, bool decimal);
    void pulsar(const QString& tecla);
    QString escrito() const { return escrito_; }
    BotonTavro* botonListo() const { return listo_; }
    QList<BotonRedondo*> teclas() const { return teclas_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    class Pantalla;

    QString inicial_;
    int cifras_;
    bool decimal_;
    QString escrito_;
    Pantalla* pantalla_;
    QList<BotonRedondo*> teclas_;
    BotonTavro* listo_;
};

class CampoNumero : public QWidget {
    Q_OBJECT
public:
    CampoNumero(const QString& etiqueta, std::optional<double> valor, int cifras, bool decimal,
                std::function<void(std::optional<double>)> alCambiar, QWidget* padre = nullptr);

    void ponerValor(std::optional<double> valor);
    void abrir();
    BotonValor* boton() const { return boton_; }
    Dialogo* dialogo() const { return dialogo_; }
    Teclado* teclado() const { return teclado_; }

private:
    QString etiqueta_;
    std::optional<double> valor_;
    int cifras_;
    bool decimal_;
    std::function<void(std::optional<double>)> alCambiar_;
    BotonValor* boton_;
    QPointer<Dialogo> dialogo_;
    QPointer<Teclado> teclado_;
};
