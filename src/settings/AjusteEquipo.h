#pragma once

// A team's page: its name, creation date and people; the owner and admins invite by user name;
// anyone leaves (the owner deletes) after a confirmation, and the sheet then goes back, only
// while this page is still on top of the path. Public API:
//   AjusteEquipo::Equipo            {nombre, creada, rol, miembros}; Equipo::Miembro
//                                   {usuario, nombre, avatar, rol, estado}; fromJson
//   limpiarUsuario(texto)           "@" and spaces off both ends
//   puedeInvitar(equipo), esDueno(equipo)        none loaded: neither
//   textosConfirmar(dueno)          {question, destructive button}
//   debeVolver(ruta, id)            whether this team's page is the path's last entry
//   AjusteEquipo(id, datos, ruta, volver, padre)
//   cargarEquipo(), invitarPersona(usuario) (throws), dejarEquipo(dueno) (throws)
//   invitar(), pedirConfirmacion(), confirmar()
//   equipo(), cambio(), cargando(), campoInvitar(), botonInvitar(), botonDejar(), dialogo(), filas()

#include "settings/PantallaAjuste.h"
#include "settings/Ajuste.h"
#include "settings/ConfirmarEliminar.h"

#include <QCoro/QCoroTask>

#include <QJsonValue>
#include <QList>
#include <QPointer>

#include <optional>
#include <utility>

class BotonTavro;
class CampoAjuste;
class Cambio;
class Cargando;
class DatosCuenta;

class AjusteEquipo : public PantallaAjuste {
    Q_OBJECT
public:
    struct Equipo {
        struct Miembro {
            QString usuario;
            QString nombre;
            std::optional<QString> avatar;
            QString rol;
            QString estado;
            bool operator==(const Miembro&) const = default;
        };
        QString nombre;
        QString creada;
        QString rol;
        QList<Miembro> miembros;

        bool operator==(const Equipo&) const = default;
        static Equipo fromJson(const QJsonValue& valor);
    };

    AjusteEquipo(qint64 id, DatosCuenta* datos, std::function<QList<Ajuste>()> ruta, std::function<void()> volver,
                 QWidget* padre = nullptr);

    static QString limpiarUsuario(const QString& texto);
    static bool esDueno(const std::optional<Equipo>& equipo) { return equipo && equipo->rol == QLatin1String("dueno"); }
    static bool puedeInvitar(const std::optional<Equipo>& equipo)
    {
        return equipo && (equipo->rol == QLatin1String("dueno") || equipo->rol == QLatin1String("admin"));
    }
    static std::pair<QString, QString> textosConfirmar(bool dueno);
    static bool debeVolver(const QList<Ajuste>& ruta, qint64 id) { return !ruta.isEmpty() && ruta.last() == Ajuste::deEquipo(id); }
    // What a member's row shows: the name line and the chip, {texto, apagado}.
    static QString nombreFila(const Equipo::Miembro& m, const std::optional<QString>& yo);
    static std::pair<QString, bool> chip(const Equipo::Miembro& m);

    const std::optional<Equipo>& equipo() const { return equipo_; }
    Cambio* cambio() const { return cambio_; }
    Cargando* cargando() const { return cargando_; }
    CampoAjuste* campoInvitar() const { return campo_; }
    BotonTavro* botonInvitar() const { return invitar_; }
    BotonTavro* botonDejar() const { return dejar_; }
    ConfirmarEliminar* dialogo() const { return dialogo_; }
    const QList<QWidget*>& filas() const { return filas_; }

    QCoro::Task<> cargarEquipo();
    static QCoro::Task<> invitarPersona(qint64 id, QString usuario);
    static QCoro::Task<> dejarEquipo(qint64 id, bool dueno);
    // "Invitar": the task ends after the reload that follows a success.
    QCoro::Task<> invitar();
    // The leave or delete button: opens the confirmation (without blocking).
    void pedirConfirmacion();
    // The destructive answer: the task ends once the sheet has gone back (or not).
    QCoro::Task<> confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCoro::Task<> invitarYRecargar(QString frase, std::function<QCoro::Task<>()> trabajo);
    QCoro::Task<> dejarYVolver(std::function<QCoro::Task<>()> trabajo);
    void mostrar();
    void actualizarInvitar();
    std::optional<QString> usuarioPropio() const;

    qint64 id_;
    QPointer<DatosCuenta> datos_;
    std::function<QList<Ajuste>()> ruta_;
    std::function<void()> volver_;
    std::optional<Equipo> equipo_;
    Cambio* cambio_;
    Cargando* cargando_;
    QWidget* contenido_ = nullptr;
    CampoAjuste* campo_ = nullptr;
    BotonTavro* invitar_ = nullptr;
    BotonTavro* dejar_ = nullptr;
    QPointer<ConfirmarEliminar> dialogo_;
    QList<QWidget*> filas_;
    QString textoInvitar_;
    quint64 cargas_ = 0;
};
