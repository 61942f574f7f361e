#pragma once

// "Dispositivos": every open session of the account, each described from its user agent, with
// its detail line and a closing button; this console's session is outlined and closing it signs
// the console out; "Cerrar los demás (n)" closes every other one. Each load (on each showing and
// on refresh) also sets the sheet's count of open sessions. Public API:
//   describirAgente(agente)            {titulo, icono} read from a user-agent text
//   AjusteDispositivos::Sesion         one session of GET /api/account/sessions; fromJson
//   AjusteDispositivos(datos, vigia, volver, padre)
//   detalle(sesion)                    "Este dispositivo · Última actividad: … · IP …"
//   cargarSesiones()                   the list; a failure goes to the screen's `Cambio`
//   cerrarSesion(sesion), cerrarOtras()   the bare calls (they throw)
//   cerrarUna(sesion), cerrarLasDemas()   what the buttons run: the call, then reload or sign out
//   sesiones(), filaSesion(id), botonCerrar(id), botonOtras() (null while hidden), cargando(), cambio()

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPointer>

#include <optional>

class BotonTavro;
class Cambio;
class Cargando;
class DatosCuenta;
class GrupoAjustes;
class Vigia;

struct AgenteDescrito {
    QString titulo;
    QString icono;
    bool operator==(const AgenteDescrito&) const = default;
};

AgenteDescrito describirAgente(const std::optional<QString>& agente);

class AjusteDispositivos : public PantallaAjuste {
    Q_OBJECT
public:
    struct Sesion {
        qint64 id = 0;
        QString creada;
        std::optional<QString> usada;
        std::optional<QString> agente;
        std::optional<QString> ip;
        bool actual = false;

        bool operator==(const Sesion&) const = default;
        // Throws `API::ErrorLectura` when a required key is missing or a value has the wrong kind.
        static Sesion fromJson(const QJsonValue& valor);
    };

    AjusteDispositivos(DatosCuenta* datos, Vigia* vigia, std::function<void()> volver, QWidget* padre = nullptr);

    static QString detalle(const Sesion& sesion);
    static QString textoOtras(int otras) { return QStringLiteral("Cerrar los demás (%1)").arg(otras); }

    QCoro::Task<> cargarSesiones();
    static QCoro::Task<> cerrarSesion(Sesion sesion);
    static QCoro::Task<> cerrarOtras();
    QCoro::Task<bool> cerrarUna(Sesion sesion);
    QCoro::Task<bool> cerrarLasDemas();

    const std::optional<QList<Sesion>>& sesiones() const { return sesiones_; }
    QWidget* filaSesion(qint64 id) const { return filas_.value(id); }
    BotonTavro* botonCerrar(qint64 id) const { return botones_.value(id); }
    BotonTavro* botonOtras() const { return otras_; }
    Cargando* cargando() const { return cargando_; }
    Cambio* cambio() const { return cambio_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Revokes the key before this console's own session closes: the session is what revokes it.
    static QCoro::Task<> anularYCerrar(QPointer<Vigia> vigia, Sesion sesion);
    void ponerSesiones(const QList<Sesion>& sesiones);
    void construir();
    void seguirCambio();

    QPointer<DatosCuenta> datos_;
    QPointer<Vigia> vigia_;
    Cambio* cambio_;
    std::optional<QList<Sesion>> sesiones_;
    QWidget* contenido_ = nullptr;
    Cargando* cargando_ = nullptr;
    BotonTavro* otras_ = nullptr;
    QHash<qint64, QWidget*> filas_;
    QHash<qint64, BotonTavro*> botones_;
    quint64 cargas_ = 0;
};
