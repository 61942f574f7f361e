#pragma once

// The notifications screen: which kinds of account notice the service sends (one switch each,
// on until the service says otherwise), whether this desktop shows the console's notifications,
// and the latest notices with a button that marks them all as read. The load never reports a
// failure; a switch sends only the kind just switched and says nothing on success.
// Public API:
//   AjusteNotificaciones::Tipo      {id, titulo, desc}; tipos() the fixed table, in display order
//   AjusteNotificaciones::Aviso_    {id, tipo, creada, leida}; Aviso_::fromJson
//   leerPrefs(cuerpo)               the "tipos" object of a preferences reply; none when unusable
//   filtrarAvisos(avisos)           only the notices of known kinds, in order
//   tituloAviso(tipo)               "Cuando alguien entre…", or "Aviso" for an unknown kind
//   textoPermiso(estado)            the permission text for a notification-centre status
//   estadoEscritorio()              the desktop's status: authorized when a notification service
//                                   answers on the session bus, else denied
//   hayNoLeidos(avisos)             whether the mark-all button is enabled
//   AjusteNotificaciones(volver, leerEstado, padre)   leerEstado defaults to estadoEscritorio
//   cargar(), guardarTipos(id, v) (throws), marcarLeidos() (throws), cambiarTipo(id, v), marcarTodo()
//   prefs(), avisos(), permiso(), cambio(), interruptor(id), filasAvisos(), botonMarcar(), ancha()

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QJsonValue>
#include <QList>

#include <optional>

class BotonTavro;
class Cambio;
class Dato;
class FilaInterruptor;
class QBoxLayout;
class TarjetaAjuste;
class TextoAjuste;

class AjusteNotificaciones : public PantallaAjuste {
    Q_OBJECT
public:
    // Status codes of a notification centre.
    enum Estado { sinDeterminar = 0, denegado = 1, autorizado = 2, provisional = 3, efimero = 4 };

    struct Tipo {
        QString id;
        QString titulo;
        QString desc;
    };

    struct Aviso_ {
        qint64 id = 0;
        QString tipo;
        QString creada;
        bool leida = false;

        bool operator==(const Aviso_&) const = default;
        static Aviso_ fromJson(const QJsonValue& valor);
    };

    using LeerEstado = std::function<QCoro::Task<int>()>;

    explicit AjusteNotificaciones(std::function<void()> volver, LeerEstado leerEstado = {}, QWidget* padre = nullptr);

    static const QList<Tipo>& tipos();
    static std::optional<QHash<QString, bool>> leerPrefs(const QByteArray& cuerpo);
    static QList<Aviso_> filtrarAvisos(const QList<Aviso_>& avisos);
    static QString tituloAviso(const QString& tipo);
    static QString textoPermiso(int estado);
    static QCoro::Task<int> estadoEscritorio();
    static bool hayNoLeidos(const QList<Aviso_>& avisos);

    const QHash<QString, bool>& prefs() const { return prefs_; }
    const QList<Aviso_>& avisos() const { return avisos_; }
    const std::optional<QString>& permiso() const { return permiso_; }
    Cambio* cambio() const { return cambio_; }
    FilaInterruptor* interruptor(const QString& id) const { return interruptores_.value(id); }
    const QList<QWidget*>& filasAvisos() const { return filasAvisos_; }
    BotonTavro* botonMarcar() const { return marcar_; }
    TextoAjuste* textoVacio() const { return vacio_; }
    Dato* datoPermiso() const { return datoPermiso_; }
    bool ancha() const;

    QCoro::Task<> cargar();
    static QCoro::Task<> guardarTipos(QString id, bool valor);
    static QCoro::Task<> marcarLeidos();
    // The switch's setter; the task ends when the PATCH has been answered.
    QCoro::Task<> cambiarTipo(const QString& id, bool valor);
    // The button's action; the task ends after the reload that follows a success.
    QCoro::Task<> marcarTodo();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QCoro::Task<> guardarConCambio(QString id, bool valor, quint64 toque, std::function<QCoro::Task<>()> trabajo);
    QCoro::Task<> marcarYRecargar(std::function<QCoro::Task<>()> trabajo);
    void ponerPrefs(const QHash<QString, bool>& prefs);
    void ponerAvisos(const QList<Aviso_>& avisos);
    void ponerPermiso(const QString& permiso);
    void acomodar();

    LeerEstado leerEstado_;
    QHash<QString, bool> prefs_;
    // The user's switch changes, counted: a load keeps every switch touched after it began, or
    // whose PATCH was still on its way then (the service may not have it yet).
    quint64 toques_ = 0;
    QHash<QString, quint64> tocadoEn_;
    QHash<QString, int> enVuelo_;
    // What the service keeps of each kind, as last read or saved (absent: never heard, shown on),
    // and the change that last saved it: a refused switch goes back to it.
    QHash<QString, bool> delServicio_;
    QHash<QString, quint64> guardadoEn_;
    // The move of each switch last refused.
    QHash<QString, quint64> rechazadoEn_;
    // The switch whose refusal is on show, and its words.
    QString fallaDe_;
    std::optional<QString> fallaDicha_;
    QList<Aviso_> avisos_;
    std::optional<QString> permiso_;
    Cambio* cambio_;
    QBoxLayout* tarjetas_;
    TarjetaAjuste* recientes_;
    QHash<QString, FilaInterruptor*> interruptores_;
    Dato* datoPermiso_;
    TextoAjuste* vacio_;
    QList<QWidget*> filasAvisos_;
    BotonTavro* marcar_;
};
