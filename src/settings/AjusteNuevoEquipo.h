#pragma once

// The new-team screen: a name, "Crear", and on success the new team's page in this screen's
// place, so going back from it leads to the teams. Public API:
//   AjusteNuevoEquipo::limpiarNombre(texto)   spaces and tabs off both ends (line breaks stay)
//   AjusteNuevoEquipo::leerId(cuerpo)         the new id of a creation reply; throws on a non-JSON body
//   AjusteNuevoEquipo::rutaTrasCrear(ruta, id) the path with this screen replaced by the team's
//                                             page, or none when this screen is no longer on top
//   AjusteNuevoEquipo(ruta, reemplazar, volver, padre), crear(), crearEquipo(nombre) (throws)
//   campo(), botonCrear(), cambio()

#include "settings/PantallaAjuste.h"
#include "settings/Ajuste.h"

#include <QCoro/QCoroTask>

#include <optional>

class BotonTavro;
class CampoAjuste;
class Cambio;

class AjusteNuevoEquipo : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteNuevoEquipo(std::function<QList<Ajuste>()> ruta, std::function<void(const Ajuste&)> reemplazar, std::function<void()> volver,
                      QWidget* padre = nullptr);

    static QString limpiarNombre(const QString& texto);
    static std::optional<qint64> leerId(const QByteArray& cuerpo);
    static std::optional<QList<Ajuste>> rutaTrasCrear(const QList<Ajuste>& ruta, qint64 id);
    static QCoro::Task<std::optional<qint64>> crearEquipo(QString nombre);

    CampoAjuste* campo() const { return campo_; }
    BotonTavro* botonCrear() const { return crear_; }
    Cambio* cambio() const { return cambio_; }

    // The button's action; the task ends once the page has replaced this screen (or not).
    QCoro::Task<> crear();

private:
    QCoro::Task<> crearYAbrir(std::function<QCoro::Task<>()> trabajo, std::shared_ptr<std::optional<qint64>> id);
    void actualizarBoton();

    std::function<QList<Ajuste>()> ruta_;
    std::function<void(const Ajuste&)> reemplazar_;
    Cambio* cambio_;
    CampoAjuste* campo_;
    BotonTavro* crear_;
};
