/*
 * Lists the account's open sessions and closes them one at a time or all but this one. Showing the
 * screen or refreshing it starts a load; its answer replaces the stored list, and the whole
 * content is rebuilt from that list. Closing goes through one shared change object, which carries
 * the busy state and the failure to show, and ends in a reload or, for this console's own session,
 * in a sign-out. The network work runs in coroutines that can outlive the widget, so they hold
 * weak pointers and check them after waiting. A running number on the loads decides which answer
 * may still be shown.
 */
#include "settings/AjusteDispositivos.h"

#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Tokens.h"
#include "platform/PuertaSalida.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/Vigia.h"
#include "service/WebTipada.h"
#include "settings/DatosCuenta.h"
#include "settings/FilaAjuste.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/Fechas.h"
#include "settings/base/MensajeCambio.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kEspacioFila = 12;
constexpr int kRellenoFila = 6;
constexpr int kFinFila = 12;
constexpr qreal kRadioFila = 26;
constexpr qreal kOpacidadFondo = 0.05;
constexpr qreal kOpacidadBorde = 0.5;
constexpr qreal kGrosorBorde = 1.5;

// One session: the row on a soft rounded card, outlined in blue when it is this console's.
class FilaSesion final : public QWidget {
public:
    FilaSesion(bool actual, QWidget* padre) : QWidget(padre), actual_(actual) { repintarConTema(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tintaPrincipal().actual(kOpacidadFondo));
        p.drawPath(rectanguloRedondeado(QRectF(rect()), kRadioFila));
        if (actual_) {
            // A pen is centred on its path, so half of the 1.5 line would fall outside the widget
            // and be clipped. Moving the path in by 0.75 keeps it whole, and the radius drops to
            // 25.25 so the corners stay parallel to the card's.
            const qreal m = kGrosorBorde / 2;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(azulMarca().actual(kOpacidadBorde), kGrosorBorde));
            p.drawPath(rectanguloRedondeado(QRectF(rect()).adjusted(m, m, -m, -m), kRadioFila - m));
        }
    }

private:
    bool actual_;
};

// Rejects a missing key and an explicit null alike. It checks presence only; the caller still has
// to check the kind of value.
QJsonValue requerido(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (v.isUndefined() || v.isNull())
        throw API::ErrorLectura();
    return v;
}

// Missing and null both mean "no value", but a value of another kind is an error, so a malformed
// reply isn't mistaken for an absent field. An empty string counts as present.
std::optional<QString> textoOpcional(const QJsonObject& o, const char* clave)
{
    const QJsonValue v = o.value(QLatin1String(clave));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw API::ErrorLectura();
    return v.toString();
}

} // namespace

// Finds a system and a browser by case-sensitive substring, each independently, then joins what
// was found. For example, an agent with "Linux; Android", "Chrome" and "Safari" gives Android and
// Chrome, so "Chrome en Android" with the phone icon. An absent agent is treated as empty text and
// ends as "Navegador desconocido" with the laptop icon.
AgenteDescrito describirAgente(const std::optional<QString>& agente)
{
    const QString a = agente.value_or(QString());
    auto tiene = [&a](const char* parte) { return a.contains(QLatin1String(parte), Qt::CaseSensitive); };

    // The order decides agents that name several systems or browsers: an iPhone also says
    // "Mac OS", Android also says "Linux", Edge also says Chrome and Safari.
    std::optional<QString> sistema;
    if (tiene("iPhone"))
        sistema = QStringLiteral("iPhone");
    else if (tiene("iPad"))
        sistema = QStringLiteral("iPad");
    else if (tiene("Android"))
        sistema = QStringLiteral("Android");
    else if (tiene("Windows"))
        sistema = QStringLiteral("Windows");
    else if (tiene("Macintosh") || tiene("Mac OS") || tiene("(Mac"))
        sistema = QStringLiteral("Mac");
    else if (tiene("Linux"))
        sistema = QStringLiteral("Linux");

    std::optional<QString> navegador;
    // The app's own agent is tested before any browser, and its name counts only at the start of
    // the text, not anywhere inside it.
    if (a.startsWith(QLatin1String("Tavro"), Qt::CaseSensitive) || tiene("CFNetwork"))
        navegador = QStringLiteral("Tavro");
    else if (tiene("Edg"))
        navegador = QStringLiteral("Edge");
    else if (tiene("Chrome") || tiene("CriOS"))
        navegador = QStringLiteral("Chrome");
    else if (tiene("Firefox"))
        navegador = QStringLiteral("Firefox");
    else if (tiene("Safari"))
        navegador = QStringLiteral("Safari");

    // The laptop is the fallback for Windows, Mac, Linux and an unrecognised system; only phones
    // and the tablet replace it.
    QString icono = QStringLiteral("laptop");
    if (sistema == QLatin1String("iPhone") || sistema == QLatin1String("Android"))
        icono = QStringLiteral("phone-portrait");
    else if (sistema == QLatin1String("iPad"))
        icono = QStringLiteral("tablet-portrait");

    QString titulo;
    if (navegador && sistema)
        titulo = *navegador + QStringLiteral(" en ") + *sistema;
    else if (navegador)
        titulo = *navegador;
    else if (sistema)
        titulo = *sistema;
    else
        titulo = QStringLiteral("Navegador desconocido");
    return {titulo, icono};
}

AjusteDispositivos::Sesion AjusteDispositivos::Sesion::fromJson(const QJsonValue& valor)
{
    if (!valor.isObject())
        throw API::ErrorLectura();
    const QJsonObject o = valor.toObject();
    Sesion s;
    const QJsonValue id = requerido(o, "id");
    const double d = id.toDouble();
    if (!id.isDouble() || d != std::trunc(d) || std::fabs(d) > 9007199254740992.0)
        throw API::ErrorLectura();
    s.id = static_cast<qint64>(d);
    const QJsonValue creada = requerido(o, "creada");
    if (!creada.isString())
        throw API::ErrorLectura();
    s.creada = creada.toString();
    s.usada = textoOpcional(o, "usada");
    s.agente = textoOpcional(o, "agente");
    s.ip = textoOpcional(o, "ip");
    // Required and strictly boolean, because it decides whether closing this session signs the
    // console out.
    const QJsonValue actual = requerido(o, "actual");
    if (!actual.isBool())
        throw API::ErrorLectura();
    s.actual = actual.toBool();
    return s;
}

AjusteDispositivos::AjusteDispositivos(DatosCuenta* datos, Vigia* vigia, std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Dispositivos"),
                     QStringLiteral("Cada dispositivo donde tu TAVRO ID está abierto. Cierra los que no reconozcas."),
                     std::move(volver), padre),
      datos_(datos), vigia_(vigia), cambio_(new Cambio(this))
{
    setRefrescar([this] { QCoro::connect(cargarSesiones(), this, [] {}); });
    connect(cambio_, &Cambio::cambio, this, &AjusteDispositivos::seguirCambio);
    // No list exists yet, so this first build shows the spinner; the load itself waits for the
    // screen to be shown.
    construir();
}

// Joins only the parts that exist, so no stray separators appear: this console's session with an
// address but no last use reads "Este dispositivo · IP …". With no part at all the text is empty.
QString AjusteDispositivos::detalle(const Sesion& sesion)
{
    QStringList partes;
    if (sesion.actual)
        partes << QStringLiteral("Este dispositivo");
    if (sesion.usada)
        partes << QStringLiteral("Última actividad: ") + formatearFechaHora(sesion.usada);
    if (sesion.ip)
        partes << QStringLiteral("IP ") + *sesion.ip;
    return partes.join(QStringLiteral(" · "));
}

void AjusteDispositivos::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    // Spontaneous show events come from the window system, such as a restored window. Only a
    // showing by the application itself reloads the list.
    if (!e->spontaneous())
        QCoro::connect(cargarSesiones(), this, [] {});
}

QCoro::Task<> AjusteDispositivos::cargarSesiones()
{
    // The widget may be destroyed while the request is pending. The locals live in the coroutine's
    // frame, so this weak pointer can still be tested afterwards, when touching `this` could not
    // be.
    QPointer<AjusteDispositivos> yo(this);
    // Only the last load asked is shown: one asked before a change may answer after it.
    const quint64 carga = ++cargas_;
    QList<Sesion> lista;
    try {
        lista = co_await API::pedirWebDecodificado<QList<Sesion>>(QStringLiteral("/api/account/sessions"),
                                                                  QStringLiteral("GET"));
    } catch (...) {
        // The list on show stays; the failure shows under it, or in place of the spinner.
        if (yo && carga == yo->cargas_)
            yo->cambio_->ponerFalla(API::describir(std::current_exception()));
        co_return;
    }
    if (!yo || carga != yo->cargas_)
        co_return;
    yo->ponerSesiones(lista);
    // The shared count includes this console's own session, unlike the number on the button that
    // closes the others.
    if (yo->datos_)
        yo->datos_->setSesionesAbiertas(static_cast<int>(lista.size()));
}

// Takes the session by value so that the coroutine's frame owns a copy. A failed request throws to
// whoever awaits it.
QCoro::Task<> AjusteDispositivos::cerrarSesion(Sesion sesion)
{
    co_await API::pedirWeb(QStringLiteral("/api/account/sessions/") + QString::number(sesion.id), QStringLiteral("DELETE"));
}

QCoro::Task<> AjusteDispositivos::cerrarOtras()
{
    co_await API::pedirWeb(QStringLiteral("/api/account/sessions/close-others"), QStringLiteral("POST"));
}

// Static and given everything it needs, so it doesn't depend on the screen still existing. If the
// revocation throws, the session is not closed. For another device's session the key is left alone
// and only the close runs.
QCoro::Task<> AjusteDispositivos::anularYCerrar(QPointer<Vigia> vigia, Sesion sesion)
{
    if (sesion.actual && vigia) {
        auto anulacion = vigia->anularLlave();
        co_await std::move(anulacion);
    }
    co_await cerrarSesion(sesion);
}

QCoro::Task<bool> AjusteDispositivos::cerrarUna(Sesion sesion)
{
    QPointer<AjusteDispositivos> yo(this);
    // Copied into the frame so that the sign-out below can still happen after the screen itself
    // has gone.
    QPointer<Vigia> vigia = vigia_;
    // Closing this console's own session says nothing: the sign-out that follows is the answer.
    // Its key is revoked first, while the session that may revoke it still works.
    auto tarea = cambio_->realizar(sesion.actual ? QString() : QStringLiteral("Sesión cerrada."),
                                   [sesion, vigia] { return anularYCerrar(vigia, sesion); });
    const bool bien = co_await std::move(tarea);
    // A key revoked before the session's close failed has no use left here: the sign-out goes on.
    const bool sinLlave = sesion.actual && vigia && vigia->llave() && API::llaveTerminada(*vigia->llave());
    // Stops here for a failed close, except when it was this console's session and its key has
    // already ended; that case continues to the sign-out and returns true.
    if (!bien && !sinLlave)
        co_return false;
    if (sesion.actual) {
        if (vigia)
            vigia->cerrarSesion();
    } else if (yo) {
        // The reload handles its own failures, so the result stays true when the session was
        // closed but the new list couldn't be fetched.
        co_await yo->cargarSesiones();
    }
    co_return true;
}

QCoro::Task<bool> AjusteDispositivos::cerrarLasDemas()
{
    QPointer<AjusteDispositivos> yo(this);
    auto tarea = cambio_->realizar(QStringLiteral("Cerramos las demás sesiones."), [] { return cerrarOtras(); });
    const bool bien = co_await std::move(tarea);
    // Reloads only after success; a failed call leaves the list as it was. The result tells about
    // the closing, not about the reload.
    if (bien && yo)
        co_await yo->cargarSesiones();
    co_return bien;
}

void AjusteDispositivos::ponerSesiones(const QList<Sesion>& sesiones)
{
    // From here on the optional holds a value, even for an empty list, and nothing resets it. The
    // spinner therefore belongs to the time before the first successful load; later failures
    // appear in the message under the list.
    sesiones_ = sesiones;
    construir();
}

void AjusteDispositivos::construir()
{
    // A rebuild can follow from a closing button inside this very content, so the old widget is
    // detached and hidden now and deleted only from the event loop.
    if (contenido_) {
        cuerpo()->removeWidget(contenido_);
        contenido_->hide();
        contenido_->deleteLater();
    }
    // The maps and the two pointers below refer to children of the old content. They are reset
    // before building, because the change handler and the accessors would otherwise reach widgets
    // on their way out.
    filas_.clear();
    botones_.clear();
    cargando_ = nullptr;
    otras_ = nullptr;
    contenido_ = new QWidget(this);
    auto* col = new QVBoxLayout(contenido_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);
    agregar(contenido_);

    if (!sesiones_) {
        cargando_ = new Cargando(cambio_->falla(), contenido_);
        col->addWidget(cargando_);
        return;
    }

    auto* grupo = new GrupoAjustes(std::nullopt, contenido_);
    // Counts the sessions other than this console's: three sessions with one of them current give
    // "Cerrar los demás (2)".
    int otras = 0;
    for (const Sesion& s : std::as_const(*sesiones_)) {
        if (!s.actual)
            ++otras;
        auto* fila = new FilaSesion(s.actual, grupo);
        auto* caja = new QHBoxLayout(fila);
        caja->setContentsMargins(0, kRellenoFila, kFinFila, kRellenoFila);
        caja->setSpacing(kEspacioFila);
        const AgenteDescrito agente = describirAgente(s.agente);
        FilaAjuste::Datos d;
        d.ico = agente.icono;
        d.titulo = agente.titulo;
        d.desc = detalle(s);
        d.flecha = false;
        auto* cuerpoFila = new FilaAjuste(d, fila);
        // Outside a key the row's own least height is not asked for; the layout must keep it.
        cuerpoFila->setMinimumHeight(FilaAjuste::altoMinimo);
        caja->addWidget(cuerpoFila, 1);
        auto* cerrar = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, 1.0},
                                      EtiquetaBoton{s.actual ? QStringLiteral("log-out") : QStringLiteral("close"),
                                                    std::nullopt, 18},
                                      fila);
        const QString etiqueta = s.actual ? QStringLiteral("Salir de este dispositivo") : QStringLiteral("Cerrar esta sesión");
        cerrar->setAccessibleName(etiqueta);
        cerrar->setToolTip(etiqueta);
        // The session is captured by copy: the loop variable refers into the stored list, which
        // the next load replaces while this button may still exist.
        connect(cerrar, &BotonBase::pulsado, this, [this, s] {
            if (!s.actual) {
                QCoro::connect(cerrarUna(s), this, [](bool) {});
                return;
            }
            // This console's own session: the work still open passes its door before the key goes.
            QPointer<AjusteDispositivos> yo(this);
            // The answer may come after the screen is gone, so the callback holds a weak pointer
            // instead of `this`. On a refusal nothing is closed and the screen stays as it is.
            PuertaSalida::pasar([yo, s](bool sigue) {
                if (sigue && yo)
                    QCoro::connect(yo->cerrarUna(s), yo.data(), [](bool) {});
            });
        });
        caja->addWidget(cerrar, 0, Qt::AlignVCenter);
        grupo->agregar(fila);
        filas_.insert(s.id, fila);
        botones_.insert(s.id, cerrar);
    }
    col->addWidget(grupo);

    // With only this console's session open there is nothing else to close, so the button isn't
    // made and its pointer stays null.
    if (otras > 0) {
        otras_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::normal, false, false, false, 1.0},
                                EtiquetaBoton{QStringLiteral("log-out"), textoOtras(otras), 18}, contenido_);
        connect(otras_, &BotonBase::pulsado, this, [this] { QCoro::connect(cerrarLasDemas(), this, [](bool) {}); });
        auto* fila = new QHBoxLayout;
        fila->setContentsMargins(0, 0, 0, 0);
        fila->addWidget(otras_);
        fila->addStretch(1);
        col->addLayout(fila);
    }
    col->addWidget(new MensajeCambio(cambio_, contenido_));
    // The rebuild may happen while a change is running, and a new button starts enabled; applying
    // the current state now avoids waiting for the next signal.
    seguirCambio();
}

// Passes the change object's state on to what is on show. The spinner and the button belong to
// different builds of the content, so at most one of the pointers is set, and with neither this
// does nothing.
void AjusteDispositivos::seguirCambio()
{
    if (cargando_)
        cargando_->setFalla(cambio_->falla());
    if (otras_)
        otras_->setEnabled(!cambio_->ocupado());
}
