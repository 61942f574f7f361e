#pragma once

// "Contraseña": the current password, the new one and its repetition, all masked. "Cambiar
// contraseña" first checks here, sending nothing: the new one needs at least 10 characters as a
// person counts them (graphemes), then it must equal the repetition. Then POST
// /api/account/password with both passwords exactly as typed; on success the three fields empty.
// Public API:
//   AjusteClave(volver, padre)
//   contarCaracteres(texto)         user-perceived characters
//   revisar(nueva, repetir)         the local checks' message, or none when the change may go
//   cuerpoClave(actual, nueva)      the POST body
//   puedeCambiar(actual, nueva, ocupado)
//   cambiarClave()                  the checks, then the change; whether it was sent and succeeded
//   campoActual(), campoNueva(), campoRepetir(), botonCambiar(), cambio()

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QJsonObject>

#include <optional>

class BotonTavro;
class CampoAjuste;
class Cambio;

class AjusteClave : public PantallaAjuste {
    Q_OBJECT
public:
    explicit AjusteClave(std::function<void()> volver, QWidget* padre = nullptr);

    static constexpr int largoMinimo = 10;
    static int contarCaracteres(const QString& texto);
    static std::optional<QString> revisar(const QString& nueva, const QString& repetir);
    static QJsonObject cuerpoClave(const QString& actual, const QString& nueva);
    static bool puedeCambiar(const QString& actual, const QString& nueva, bool ocupado);
    QCoro::Task<bool> cambiarClave();

    CampoAjuste* campoActual() const { return actual_; }
    CampoAjuste* campoNueva() const { return nueva_; }
    CampoAjuste* campoRepetir() const { return repetir_; }
    BotonTavro* botonCambiar() const { return cambiar_; }
    Cambio* cambio() const { return cambio_; }

private:
    void seguir();

    Cambio* cambio_;
    CampoAjuste* actual_;
    CampoAjuste* nueva_;
    CampoAjuste* repetir_;
    BotonTavro* cambiar_;
};
