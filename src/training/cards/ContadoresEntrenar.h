#pragma once

#include "design/Animacion.h"
#include "design/BotonBase.h"
#include "design/ColorDinamico.h"
#include "training/cards/HojaContador.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class Mazo;
class PulsoContador;

// One counter pill: icon, number and word in a soft capsule; pressed it dims and shrinks a little.
class Pildora : public BotonBase {
    Q_OBJECT
public:
    Pildora(QString icono, ColorDinamico color, QString palabra, QWidget* padre = nullptr);

    void ponerNumero(qint64 numero, const QString& palabra);
    qint64 numero() const { return numero_; }
    QString palabra() const { return palabra_; }
    // The number as shown: whole, grouped as the desktop's locale does.
    static QString formatear(qint64 numero);
    // How present it is while it comes or goes (0…1): it fades and grows from 80 %.
    void ponerPresencia(qreal presencia);
    qreal presencia() const { return presencia_; }

    QSize sizeHint() const override;

protected:
    void alCambiarEstado() override;
    void paintEvent(QPaintEvent*) override;

private:
    QString icono_;
    ColorDinamico color_;
    QString palabra_;
    qint64 numero_ = 0;
    qreal presencia_ = 1;
    Resorte apretado_;
    PulsoContador* pulso_ = nullptr;
};

// The row above the card: today's answers, the streak (from 1 day) and, offline, a badge.
// Pressing a pill opens the sheet that explains it.
class ContadoresEntrenar : public QWidget {
    Q_OBJECT
public:
    explicit ContadoresEntrenar(Mazo* mazo, QWidget* padre = nullptr);

    Pildora* pildoraHoy() const { return hoy_; }
    Pildora* pildoraRacha() const { return racha_; }
    QWidget* sinConexion() const { return sinConexion_; }
    std::optional<ExplicacionContador> explicando() const { return explicando_; }
    HojaContador* hoja() const { return hoja_; }
    void explicar(ExplicacionContador cual);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void actualizar();
    void colocar();

    QPointer<Mazo> mazo_;
    Pildora* hoy_;
    Pildora* racha_;
    QWidget* sinConexion_;
    std::optional<ExplicacionContador> explicando_;
    QPointer<HojaContador> hoja_;
    bool conRacha_ = false;
    Resorte presenciaRacha_;
};
