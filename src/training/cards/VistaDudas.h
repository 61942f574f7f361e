#pragma once

#include "training/cards/Tarjeta.h"

#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class Aviso;
class BotonTavro;
class QVBoxLayout;
class TextoAjuste;
class EscenarioDudas;

// The sheet that walks through the doubts one by one: the first card's question, what Tavro
// would have said, its answers and "No sé". Each answer is sent at once; while it travels the
// sheet takes no other, and a success drops the answered card by its id. 720 × 720.
class VistaDudas : public QDialog {
    Q_OBJECT
public:
    static constexpr int lado = 720;

    VistaDudas(QList<API::Tarjeta> cartas, std::function<void()> cerrar, QWidget* padre = nullptr);

    const QList<API::Tarjeta>& cartas() const { return cartas_; }
    int hechas() const { return hechas_; }
    const std::optional<QString>& falla() const { return falla_; }
    bool enviando() const { return enviando_; }
    QString encabezado() const;
    BotonTavro* botonCerrar() const { return cerrar_; }
    QWidget* actual() const { return actual_; }

    // Answers the card shown: an option, or none for "No sé".
    void responder(const std::optional<API::Respuesta>& elegida);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<> enviar(API::Tarjeta carta, QJsonObject cuerpo);
    void mostrar(bool deslizar);

    QList<API::Tarjeta> cartas_;
    std::function<void()> cerrarAccion_;
    int hechas_ = 0;
    std::optional<QString> falla_;
    bool enviando_ = false;
    QVBoxLayout* columna_;
    TextoAjuste* titulo_;
    BotonTavro* cerrar_;
    EscenarioDudas* escenario_;
    QPointer<QWidget> actual_;
    Aviso* aviso_ = nullptr;
};
