#pragma once

#include "training/cards/DudasWeb.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class BotonTavro;
class Chip;
class FilaInterruptor;
class TextoAjuste;
class VistaDudas;

// The usage screen's card of the doubts from the user's apps: how many wait, "Responder" to
// open the sheet that answers them, and the switch that keeps them or not. It reads the doubts
// when first shown, on every new `recarga`, after the sheet closes and after the switch moves;
// a failed read shows the card as if nothing had been read.
class TarjetaDudas : public QWidget {
    Q_OBJECT
public:
    TarjetaDudas(bool compacto, int recarga, QWidget* padre = nullptr);

    void setRecarga(int recarga);
    int recarga() const { return recarga_; }
    const std::optional<DudasWeb>& dudas() const { return dudas_; }
    bool respondiendo() const { return !hoja_.isNull(); }
    VistaDudas* hoja() const;

    QString descripcion() const;
    Chip* chip() const { return chip_; }
    BotonTavro* botonResponder() const { return responder_; }
    FilaInterruptor* interruptor() const { return interruptor_; }

    // Opens the answering sheet with the doubts as last read.
    void abrirHoja();
    // Reads the doubts again; the returned task ends when the read is in.
    QCoro::Task<> leer();

signals:
    void leidas();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void mostrar();
    QCoro::Task<> cambiarGuardar(bool valor);

    bool compacto_;
    int recarga_;
    bool leida_ = false;
    std::optional<DudasWeb> dudas_;
    QPointer<VistaDudas> hoja_;
    TextoAjuste* texto_;
    Chip* chip_;
    BotonTavro* responder_;
    FilaInterruptor* interruptor_;
    quint64 lecturas_ = 0;
};
