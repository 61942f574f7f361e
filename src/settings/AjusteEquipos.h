#pragma once

// The teams screen: the personal account as a fixed first row, the invitations waiting for an
// answer (accept or decline on the spot), the teams the user is in (each opens its page) and the
// way to a new team. Public API:
//   EquipoBreve                 {id, nombre, rol, estado, miembros}; fromJson
//   nombresRol(), nombreRol(rol)   the role labels; a role outside the table as it is
//   AjusteEquipos::invitaciones(lista), enEquipos(lista)   the two groups, in list order
//   AjusteEquipos::textoInvitacion(rol)   "Te invitaron como dueño."
//   AjusteEquipos::textoPersonas(n)       "1 persona", "3 personas"
//   AjusteEquipos(datos, empujar, volver, padre)
//   cargarEquipos(), responderInvitacion(equipo, aceptar) (throws), responder(equipo, aceptar)
//   equipos(), cambio(), cargando(), filaPersonal(), botonesInvitacion(id), filasEquipos(), vacio()

#include "settings/PantallaAjuste.h"
#include "settings/Ajuste.h"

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
class EstiloFila;
class FilaAjuste;
class TextoAjuste;

struct EquipoBreve {
    qint64 id = 0;
    QString nombre;
    QString rol;
    QString estado;
    qint64 miembros = 0;

    bool operator==(const EquipoBreve&) const = default;
    static EquipoBreve fromJson(const QJsonValue& valor);
};

const QHash<QString, QString>& nombresRol();
QString nombreRol(const QString& rol);

class AjusteEquipos : public PantallaAjuste {
    Q_OBJECT
public:
    AjusteEquipos(DatosCuenta* datos, std::function<void(const Ajuste&)> empujar, std::function<void()> volver,
                  QWidget* padre = nullptr);

    static QList<EquipoBreve> invitaciones(const QList<EquipoBreve>& lista);
    static QList<EquipoBreve> enEquipos(const QList<EquipoBreve>& lista);
    static QString textoInvitacion(const QString& rol);
    static QString textoPersonas(qint64 n);

    const std::optional<QList<EquipoBreve>>& equipos() const { return equipos_; }
    Cambio* cambio() const { return cambio_; }
    Cargando* cargando() const { return cargando_; }
    FilaAjuste* filaPersonal() const { return personal_; }
    // {Aceptar, Rechazar} of an invitation, or empty.
    QList<BotonTavro*> botonesInvitacion(qint64 id) const { return invitaciones_.value(id); }
    const QList<EstiloFila*>& filasEquipos() const { return filasEquipos_; }
    TextoAjuste* vacio() const { return vacio_; }
    BotonTavro* botonNuevo() const { return nuevo_; }

    QCoro::Task<> cargarEquipos();
    static QCoro::Task<> responderInvitacion(EquipoBreve equipo, bool aceptar);
    // A tap on "Aceptar" or "Rechazar"; the task ends after the reload that follows a success.
    QCoro::Task<> responder(const EquipoBreve& equipo, bool aceptar);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCoro::Task<> responderYRecargar(QString frase, std::function<QCoro::Task<>()> trabajo);
    void ponerUsuario();
    void mostrar();

    QPointer<DatosCuenta> datos_;
    std::function<void(const Ajuste&)> empujar_;
    std::optional<QList<EquipoBreve>> equipos_;
    Cambio* cambio_;
    FilaAjuste* personal_ = nullptr;
    QWidget* fondoPersonal_ = nullptr;
    Cargando* cargando_;
    QWidget* contenido_ = nullptr;
    QHash<qint64, QList<BotonTavro*>> invitaciones_;
    QList<EstiloFila*> filasEquipos_;
    TextoAjuste* vacio_ = nullptr;
    BotonTavro* nuevo_ = nullptr;
    quint64 cargas_ = 0;
};
