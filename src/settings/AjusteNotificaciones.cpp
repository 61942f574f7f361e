/*
 * Lets the user choose which events raise a notice, lists the latest notices and says whether this
 * desktop can show them. `cargar` reads preferences, notices and desktop state in turn and hands
 * each to its `poner` method, which updates the widgets. A moved switch shows its new value at
 * once and is saved in the background, so loads and saves can overlap. Each move gets a growing
 * number from `toques_`, and the per-kind records of last moved, saved and refused numbers decide
 * which reply still counts. `prefs_` is what the switches show; `delServicio_` is what the service
 * is known to hold.
 */
#include "settings/AjusteNotificaciones.h"

#include "design/BotonTavro.h"
#include "design/Chip.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "platform/ProximaSenal.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/CamposJson.h"
#include "settings/Dato.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/Fechas.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"


#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kEspacioTarjetas = 16;
constexpr int kAnchoAncha = 660;
constexpr int kAvisosMostrados = 4;
constexpr qreal kPunto = 8;
constexpr int kEspacioFilaAviso = 8;
constexpr int kEspacioTextosAviso = 1;
// A desktop without a notification service must not hold the screen's load for long.
constexpr int kEsperaBus = 1000;

// The unread mark: brand blue while unread, nothing once read.
class PuntoAviso final : public QWidget {
public:
    PuntoAviso(bool leida, qreal arriba, QWidget* padre) : QWidget(padre), leida_(leida), arriba_(arriba)
    {
        // The widget keeps its size even when the notice is read and nothing is painted, so titles
        // of read and unread notices line up.
        setFixedSize(static_cast<int>(kPunto), static_cast<int>(arriba_ + kPunto));
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (leida_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(azulMarca().actual());
        p.drawEllipse(QRectF(0, arriba_, kPunto, kPunto));
    }

private:
    bool leida_;
    qreal arriba_;
};

QWidget* filaAviso(const AjusteNotificaciones::Aviso_& aviso, QWidget* padre)
{
    auto* fila = new QWidget(padre);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(kEspacioFilaAviso);
    const QFont fuenteTitulo = lexend(14, QFont::DemiBold);
    // The dot sits on the title's first line, centred on its x-height band.
    const QFontMetricsF m(fuenteTitulo);
    // With an ascent of 14 and an x-height of 8, the dot starts at 14 - 4 - 4 = 6 and so spans 6
    // to 14; the lower bound keeps a small font from giving a negative offset.
    const qreal arriba = qMax<qreal>(0, m.ascent() - m.xHeight() / 2 - kPunto / 2);
    h->addWidget(new PuntoAviso(aviso.leida, arriba, fila), 0, Qt::AlignTop);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(kEspacioTextosAviso);
    auto* titulo = new TextoAjuste(AjusteNotificaciones::tituloAviso(aviso.tipo), fuenteTitulo, tintaPrincipal(), fila);
    titulo->setLineas(1);
    textos->addWidget(titulo);
    textos->addWidget(new TextoAjuste(formatearFechaHora(aviso.creada), lexend(12), tintaTerciaria(), fila));
    h->addLayout(textos, 1);
    fila->setAccessibleName(titulo->texto());
    return fila;
}

} // namespace

// The ids are shared keys: they name the switches, the saved preferences and the kinds of the
// notices. A kind added here gets a switch and lets its notices through `filtrarAvisos`.
const QList<AjusteNotificaciones::Tipo>& AjusteNotificaciones::tipos()
{
    static const QList<Tipo> tabla{
        {QStringLiteral("nuevo_dispositivo"), QStringLiteral("Alguien entre desde un dispositivo nuevo"),
         QStringLiteral("Para que sepas si no fuiste tú.")},
        {QStringLiteral("soporte"), QStringLiteral("Cambie Tavro Support"), QStringLiteral("Cuando el equipo de Tavro lo encienda o lo apague.")},
        {QStringLiteral("compartir"), QStringLiteral("Cambie Compartir"), QStringLiteral("Cuando te agreguen o te quiten de un grupo.")},
        {QStringLiteral("equipos"), QStringLiteral("Pase algo en mis equipos"), QStringLiteral("Invitaciones, cambios de rol y salidas.")},
    };
    return tabla;
}

AjusteNotificaciones::Aviso_ AjusteNotificaciones::Aviso_::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    return Aviso_{enteroJson(o, "id"), textoJson(o, "tipo"), textoJson(o, "creada"), logicoJson(o, "leida")};
}

// One value that isn't a boolean rejects the whole reply, so a half-read set is never applied. An
// empty `tipos` object is valid and differs from none: it gives an empty set, which shows each
// switch on.
std::optional<QHash<QString, bool>> AjusteNotificaciones::leerPrefs(const QByteArray& cuerpo)
{
    // Read by hand: the snake-case decoder would rename the kind ids.
    if (cuerpo.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(cuerpo, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue tipos = doc.object().value(QLatin1String("tipos"));
    if (!tipos.isObject())
        return std::nullopt;
    QHash<QString, bool> leidas;
    const QJsonObject o = tipos.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isBool())
            return std::nullopt;
        leidas.insert(it.key(), it.value().toBool());
    }
    return leidas;
}

// Keeps the incoming order and drops kinds without an entry in `tipos`, which would have no title
// of their own.
QList<AjusteNotificaciones::Aviso_> AjusteNotificaciones::filtrarAvisos(const QList<Aviso_>& avisos)
{
    QList<Aviso_> conocidos;
    for (const Aviso_& a : avisos)
        for (const Tipo& t : tipos())
            if (t.id == a.tipo) {
                conocidos.append(a);
                break;
            }
    return conocidos;
}

QString AjusteNotificaciones::tituloAviso(const QString& tipo)
{
    // Reuses the switch's title as a sentence: "Cambie Compartir" becomes "Cuando cambie
    // Compartir". Only the first letter is lowered, so names inside it keep their capitals.
    for (const Tipo& t : tipos())
        if (t.id == tipo)
            return QStringLiteral("Cuando ") + t.titulo.left(1).toLower() + t.titulo.mid(1);
    return QStringLiteral("Aviso");
}

QString AjusteNotificaciones::textoPermiso(int estado)
{
    switch (estado) {
    case denegado: return QStringLiteral("Apagadas");
    case autorizado:
    case provisional: return QStringLiteral("Encendidas");
    default: return QStringLiteral("Sin pedir");
    }
}

QCoro::Task<int> AjusteNotificaciones::estadoEscritorio()
{
    // The desktop asks no permission: notices show when a notification service answers.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return denegado;
    const QString servicio = QStringLiteral("org.freedesktop.Notifications");
    QDBusMessage mensaje = QDBusMessage::createMethodCall(servicio, QStringLiteral("/org/freedesktop/Notifications"), servicio,
                                                          QStringLiteral("GetServerInformation"));
    auto espera = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(mensaje, kEsperaBus));
    // Waits only if the reply isn't in yet; the watcher lives in this coroutine, so it outlasts
    // the wait.
    if (!espera->isFinished()) {
        auto respuesta = proximaSenal(espera.get(), &QDBusPendingCallWatcher::finished);
        co_await respuesta;
    }
    // An error reply, a missing service and a timeout all count as denied; the content of a good
    // reply isn't read, only that it came.
    co_return espera->isError() ? denegado : autorizado;
}

bool AjusteNotificaciones::hayNoLeidos(const QList<Aviso_>& avisos)
{
    for (const Aviso_& a : avisos)
        if (!a.leida)
            return true;
    return false;
}

AjusteNotificaciones::AjusteNotificaciones(std::function<void()> volver, LeerEstado leerEstado, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Notificaciones"),
                     QStringLiteral("Qué avisos quieres recibir. Te avisamos de lo que pasa en tu TAVRO ID, nada más."),
                     std::move(volver), padre),
      leerEstado_(leerEstado ? std::move(leerEstado) : LeerEstado(&AjusteNotificaciones::estadoEscritorio)),
      cambio_(new Cambio(this))
{
    auto* caja = new QWidget(this);
    tarjetas_ = new QBoxLayout(QBoxLayout::TopToBottom, caja);
    tarjetas_->setContentsMargins(0, 0, 0, 0);
    tarjetas_->setSpacing(kEspacioTarjetas);

    auto* avisame = new TarjetaAjuste(QStringLiteral("Avísame cuando"), caja);
    for (const Tipo& t : tipos()) {
        auto* fila = new FilaInterruptor(t.titulo, t.desc, true, avisame);
        fila->setObjectName(t.id);
        // The id is captured by value, because the table entry `t` is only a loop reference while
        // the lambda lives as long as the switch.
        connect(fila, &FilaInterruptor::cambiado, this,
                [this, id = t.id](bool valor) { QCoro::connect(cambiarTipo(id, valor), this, [] {}); });
        avisame->agregar(fila);
        interruptores_.insert(t.id, fila);
    }
    tarjetas_->addWidget(avisame, 1, Qt::AlignTop);

    auto* derecha = new QWidget(caja);
    auto* columna = new QVBoxLayout(derecha);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(kEspacioTarjetas);

    auto* donde = new TarjetaAjuste(QStringLiteral("Dónde"), derecha);
    datoPermiso_ = new Dato(QStringLiteral("En este dispositivo"), QStringLiteral("—"), donde);
    donde->agregar(datoPermiso_);
    auto* correo = new QWidget(donde);
    auto* filaCorreo = new QHBoxLayout(correo);
    filaCorreo->setContentsMargins(0, 0, 0, 0);
    filaCorreo->addWidget(new TextoAjuste(QStringLiteral("Por correo"), lexend(14), tintaSecundaria(), correo), 0, Qt::AlignVCenter);
    filaCorreo->addStretch(1);
    // Mail delivery is not offered yet.
    filaCorreo->addWidget(new Chip(QStringLiteral("Pronto"), true, correo), 0, Qt::AlignVCenter);
    donde->agregar(correo);
    columna->addWidget(donde);

    recientes_ = new TarjetaAjuste(QStringLiteral("Recientes"), derecha);
    vacio_ = new TextoAjuste(QStringLiteral("No hay avisos todavía."), lexend(14), tintaSecundaria(), recientes_);
    recientes_->agregar(vacio_);
    marcar_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, false, false, false, 1.0},
                             EtiquetaBoton{QStringLiteral("checkmark"), QStringLiteral("Marcar todo como leído"), 18}, recientes_);
    // Stays out of sight until `ponerAvisos` has notices to mark; it is placed after the empty
    // text so that notice rows can be inserted before it.
    marcar_->hide();
    marcar_->setEnabled(false);
    connect(marcar_, &BotonBase::pulsado, this, [this] { QCoro::connect(marcarTodo(), this, [] {}); });
    recientes_->cuerpo()->addWidget(marcar_, 0, Qt::AlignLeft);
    columna->addWidget(recientes_);
    columna->addStretch(1);
    tarjetas_->addWidget(derecha, 1);

    agregar(caja);
    agregar(new MensajeCambio(cambio_, this));
    setRefrescar([this] { QCoro::connect(cargar(), this, [] {}); });
}

bool AjusteNotificaciones::ancha() const
{
    // The layout's direction is itself the record of the mode, so there is no separate flag to
    // keep in step.
    return tarjetas_->direction() == QBoxLayout::LeftToRight;
}

void AjusteNotificaciones::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    acomodar();
    if (!e->spontaneous())
        QCoro::connect(cargar(), this, [] {});
}

void AjusteNotificaciones::resizeEvent(QResizeEvent* e)
{
    PantallaAjuste::resizeEvent(e);
    acomodar();
}

void AjusteNotificaciones::acomodar()
{
    // The wide layout only when the cards' column has room for it.
    const QWidget* caja = tarjetas_->parentWidget();
    // Before the container has a width, the screen's own width, capped at the content maximum,
    // stands in for it. At 660 the cards go side by side, at 659 they stack.
    const int ancho = caja->width() > 0 ? caja->width() : qMin(width(), PantallaAjuste::anchoMaximo);
    const auto direccion = ancho >= kAnchoAncha ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (tarjetas_->direction() != direccion)
        tarjetas_->setDirection(direccion);
}

QCoro::Task<> AjusteNotificaciones::cargar()
{
    QPointer<AjusteNotificaciones> yo(this);
    // A copy in the coroutine, so the callable stays alive if the screen is destroyed while it is
    // being awaited.
    LeerEstado leerEstado = leerEstado_;
    // Marks the moment the load began: any move numbered above this happened after it, so the
    // reply may not reflect it.
    const quint64 inicio = toques_;
    // Kinds with a save pending at the start are noted now, because that save may finish during
    // the load and leave no trace in `enVuelo_`, although the reply may have been made before it.
    QSet<QString> enVuelo;
    for (auto it = enVuelo_.cbegin(); it != enVuelo_.cend(); ++it)
        if (it.value() > 0)
            enVuelo.insert(it.key());
    // Each step runs whatever the outcome of the one before, and none reports a failure.
    std::optional<QHash<QString, bool>> prefs;
    try {
        prefs = leerPrefs(co_await API::pedirWeb(QStringLiteral("/api/account/notifications"), QStringLiteral("GET")));
    } catch (...) {
    }
    if (!yo)
        co_return;
    if (prefs) {
        // What the service kept of the kinds no change of the user's was on its way for.
        QHash<QString, bool> delServicio = *prefs;
        // A switch the user moved since this load began shows what the user chose, not this reply.
        for (auto it = yo->tocadoEn_.cbegin(); it != yo->tocadoEn_.cend(); ++it)
            if (it.value() > inicio || enVuelo.contains(it.key()) || yo->enVuelo_.value(it.key()) > 0) {
                // For such a kind both records keep what was known locally, and a kind unknown
                // locally is removed rather than taken from the reply. If the load began at move 3
                // and the user then moves "soporte" as move 4, 4 > 3 and the reply's value for it
                // is ignored.
                if (yo->delServicio_.contains(it.key()))
                    delServicio.insert(it.key(), yo->delServicio_.value(it.key()));
                else
                    delServicio.remove(it.key());
                if (yo->prefs_.contains(it.key()))
                    prefs->insert(it.key(), yo->prefs_.value(it.key()));
                else
                    prefs->remove(it.key());
            }
        yo->delServicio_ = delServicio;
        yo->ponerPrefs(*prefs);
    }

    QList<Aviso_> avisos;
    try {
        avisos = filtrarAvisos(
            co_await API::pedirWebDecodificado<QList<Aviso_>>(QStringLiteral("/api/account/notices?all=1"), QStringLiteral("GET")));
    } catch (...) {
        // A failed read is treated as an empty list, so the card shows its empty text and hides
        // the button.
        avisos.clear();
    }
    if (!yo)
        co_return;
    yo->ponerAvisos(avisos);

    const int estado = co_await leerEstado();
    if (yo)
        yo->ponerPermiso(textoPermiso(estado));
}

// Takes its arguments by value, so the coroutine owns them for as long as the request runs. Only
// the moved kind is sent, for example `{"tipos": {"soporte": false}}`, so two saves of different
// kinds don't carry each other's values.
QCoro::Task<> AjusteNotificaciones::guardarTipos(QString id, bool valor)
{
    QJsonObject tipos;
    tipos.insert(id, valor);
    QJsonObject cuerpo;
    cuerpo.insert(QLatin1String("tipos"), tipos);
    co_await API::pedirWeb(QStringLiteral("/api/account/notifications"), QStringLiteral("PATCH"), cuerpo);
}

QCoro::Task<> AjusteNotificaciones::marcarLeidos()
{
    co_await API::pedirWeb(QStringLiteral("/api/account/notices/read"), QStringLiteral("POST"), QJsonObject());
}

QCoro::Task<> AjusteNotificaciones::cambiarTipo(const QString& id, bool valor)
{
    // The switch shows the choice at once; a refusal takes it back to what the service keeps.
    QHash<QString, bool> prefs = prefs_;
    prefs.insert(id, valor);
    ponerPrefs(prefs);
    // The number is given and the save counted before the request starts, so a load already
    // running sees this switch as moved whenever its reply arrives.
    tocadoEn_.insert(id, ++toques_);
    ++enVuelo_[id];
    // The work is made outside any coroutine (GCC 12 and captured coroutine parameters).
    return guardarConCambio(id, valor, toques_, [id, valor] { return guardarTipos(id, valor); });
}

// Settles one save. Replies can come in another order than the moves were made, so each outcome is
// weighed by its `toque` against the latest moved and saved numbers of the same kind.
QCoro::Task<> AjusteNotificaciones::guardarConCambio(QString id, bool valor, quint64 toque,
                                                     std::function<QCoro::Task<>()> trabajo)
{
    QPointer<AjusteNotificaciones> yo(this);
    auto tarea = cambio_->realizar(QString(), std::move(trabajo));
    const bool bien = co_await std::move(tarea);
    if (!yo)
        co_return;
    // Comes before the checks below, which must not count this save as still pending.
    --enVuelo_[id];
    if (bien) {
        // If move 5 is accepted first and move 4 after it, 4 < 5 and the late reply is ignored, so
        // `delServicio_` keeps the value of move 5.
        if (toque >= guardadoEn_.value(id)) {
            delServicio_.insert(id, valor);
            guardadoEn_.insert(id, toque);
        }
        // The latest move of a switch taken: a refusal of an earlier move of it says nothing now.
        if (toque == tocadoEn_.value(id) && fallaDe_ == id && cambio_->falla() == fallaDicha_)
            cambio_->ponerFalla(std::nullopt);
    } else if (guardadoEn_.value(id) > toque) {
        // Refused after a later move of the same switch was taken: nothing refused to say.
        cambio_->ponerFalla(std::nullopt);
    } else {
        // Remembers which kind the message on screen is about and its text, so a later success
        // clears only its own kind's refusal and not a message about another switch.
        fallaDe_ = id;
        fallaDicha_ = cambio_->falla();
        // Only a refusal of the latest move can take the switch back; an older one has already
        // been replaced by a newer choice.
        if (tocadoEn_.value(id) == toque)
            rechazadoEn_.insert(id, toque);
    }
    // The latest move of this switch was refused: once no earlier save of it is still on its way,
    // it shows again what the service keeps, so the next change clearing the message leaves
    // nothing untrue on screen.
    if (rechazadoEn_.value(id) != tocadoEn_.value(id) || enVuelo_.value(id) > 0)
        co_return;
    // The call that gets here may belong to an earlier move. If 7 is refused while 6 is pending,
    // 7's call stops above; when 6 returns, the refused and latest numbers are both 7 and nothing
    // is pending, so it restores the switch, with 6's value if that was accepted.
    QHash<QString, bool> prefs = prefs_;
    if (delServicio_.contains(id))
        prefs.insert(id, delServicio_.value(id));
    else
        prefs.remove(id);
    ponerPrefs(prefs);
}

QCoro::Task<> AjusteNotificaciones::marcarTodo()
{
    return marcarYRecargar([] { return marcarLeidos(); });
}

QCoro::Task<> AjusteNotificaciones::marcarYRecargar(std::function<QCoro::Task<>()> trabajo)
{
    QPointer<AjusteNotificaciones> yo(this);
    auto tarea = cambio_->realizar(QStringLiteral("Guardado."), std::move(trabajo));
    const bool bien = co_await std::move(tarea);
    // The read marks aren't changed locally; the reload brings them from the service. After a
    // failure the list stays as it was.
    if (bien && yo)
        co_await yo->cargar();
}

void AjusteNotificaciones::ponerPrefs(const QHash<QString, bool>& prefs)
{
    prefs_ = prefs;
    // A kind the service leaves out shows on.
    for (auto it = interruptores_.begin(); it != interruptores_.end(); ++it)
        it.value()->setActivo(prefs_.value(it.key(), true));
}

void AjusteNotificaciones::ponerAvisos(const QList<Aviso_>& avisos)
{
    // The row count is checked as well, so equal data skips the rebuild only when its rows are
    // really there. On a first load with no notices this returns at once, which fits the state the
    // constructor left.
    if (avisos == avisos_ && filasAvisos_.size() == qMin<qsizetype>(avisos.size(), kAvisosMostrados))
        return;
    avisos_ = avisos;
    for (QWidget* fila : std::as_const(filasAvisos_)) {
        recientes_->cuerpo()->removeWidget(fila);
        fila->deleteLater();
    }
    filasAvisos_.clear();
    // Taken after the old rows are out, as they sat before the button and would shift its index.
    // If the button is at 2, four new rows go to 2, 3, 4 and 5 and push it to 6.
    const int antesDelBoton = recientes_->cuerpo()->indexOf(marcar_);
    for (qsizetype i = 0; i < avisos_.size() && i < kAvisosMostrados; ++i) {
        QWidget* fila = filaAviso(avisos_.at(i), recientes_);
        recientes_->cuerpo()->insertWidget(antesDelBoton + static_cast<int>(i), fila);
        filasAvisos_.append(fila);
    }
    vacio_->setVisible(avisos_.isEmpty());
    marcar_->setVisible(!avisos_.isEmpty());
    // Looks at the whole list, not just the rows shown: with six notices of which only the sixth
    // is unread, no dot is visible but the button still works.
    marcar_->setEnabled(hayNoLeidos(avisos_));
}

void AjusteNotificaciones::ponerPermiso(const QString& permiso)
{
    permiso_ = permiso;
    datoPermiso_->setValor(permiso);
}
