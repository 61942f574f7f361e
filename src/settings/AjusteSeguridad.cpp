/*
 * Turns the service's security summary into a headline and five check rows, with the static
 * functions holding the rules and the widget only drawing their results. Showing the screen or
 * refreshing it runs cargar(), which stores the decoded answer in datos_ and then calls mostrar()
 * to rebuild the contents. The rules take the current moment as an argument, so one reading of the
 * clock serves the count, the texts and the row states of a rebuild. Tapping a row that has a
 * destination hands it to the empujar callback.
 */
#include "settings/AjusteSeguridad.h"

#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "service/API.h"
#include "service/WebTipada.h"
#include "settings/CamposJson.h"
#include "settings/EstiloFila.h"
#include "settings/FondoSuave.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/Fechas.h"
#include "settings/base/IcoTactil.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The same limit as in dispositivosARevisar(): the advice to close devices has to appear exactly
// when the row says "Revisa".
constexpr int kMaxDispositivos = 5;
constexpr qreal kIcono = 52;
constexpr int kEspacioResumen = 14;
constexpr int kEspacioTextos = 2;
constexpr qreal kRadio = 26;
constexpr int kRellenoVertical = 8;

} // namespace

AjusteSeguridad::Datos AjusteSeguridad::Datos::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    Datos d;
    d.claveCambiada = textoOpcionalJson(o, "claveCambiada");
    d.dispositivos = enteroJson(o, "dispositivos");
    d.ultimoDispositivoNuevo = textoOpcionalJson(o, "ultimoDispositivoNuevo");
    d.soporte = logicoJson(o, "soporte");
    d.ultimoAcceso = textoOpcionalJson(o, "ultimoAcceso");
    return d;
}

// Errs towards a review: a missing or unreadable date counts as an old password. The limit itself
// still passes, so a change exactly 365 days ago (31,536,000 s) is fine and one second more is
// not. A date later than ahora gives a negative difference and passes too.
bool AjusteSeguridad::claveARevisar(const Datos& datos, const QDateTime& ahora)
{
    if (!datos.claveCambiada)
        return true;
    const std::optional<QDateTime> cambiada = leerFechaInternet(*datos.claveCambiada);
    if (!cambiada)
        return true;
    return cambiada->secsTo(ahora) > unAno;
}

int AjusteSeguridad::revisar(const Datos& datos, const QDateTime& ahora)
{
    // Each check adds at most one point: an old password and nine devices give 2, not one point
    // per device.
    return (claveARevisar(datos, ahora) ? 1 : 0) + (dispositivosARevisar(datos) ? 1 : 0);
}

AjusteSeguridad::Resumen AjusteSeguridad::resumen(int n)
{
    // Zero or less is the calm summary, so the plural below is reached only from 2 up.
    if (n <= 0)
        return {QStringLiteral("shield-checkmark"), false, QStringLiteral("Todo bien"), QStringLiteral("No encontramos nada que revisar.")};
    const QString titulo = n == 1 ? QStringLiteral("Revisa 1 cosa") : QStringLiteral("Revisa %1 cosas").arg(n);
    return {QStringLiteral("alert-circle"), true, titulo, QStringLiteral("Toca cada una para arreglarla.")};
}

QString AjusteSeguridad::textoClave(const Datos& datos, const QDateTime& ahora)
{
    // A date that does not read is treated like no record at all.
    if (!datos.claveCambiada || !leerFechaInternet(*datos.claveCambiada))
        return QStringLiteral("No tenemos registro de cuándo la cambiaste.");
    // Both branches from here on can format the date, because the test above has already ruled out
    // a missing or unreadable one.
    if (claveARevisar(datos, ahora))
        return QStringLiteral("La cambiaste el ") + formatearFecha(datos.claveCambiada) + QStringLiteral(": hace más de un año. Cámbiala.");
    return QStringLiteral("Cambiada el ") + formatearFecha(datos.claveCambiada) + QStringLiteral(".");
}

QString AjusteSeguridad::textoDispositivos(qint64 n)
{
    // Only 1 takes the singular, so 0 reads "0 dispositivos conectados." With 6 the advice to
    // close devices follows in the same text.
    QString texto = n == 1 ? QStringLiteral("1 dispositivo conectado.") : QString::number(n) + QStringLiteral(" dispositivos conectados.");
    if (n > kMaxDispositivos)
        texto += QStringLiteral(" Cierra los que no reconozcas.");
    return texto;
}

// Pairs what each row shows with the screen it opens. A row without a destination also has its
// arrow off, and mostrar() builds it as plain content instead of a button, so the flag and the
// destination must change together.
QList<AjusteSeguridad::Fila> AjusteSeguridad::filas(const Datos& datos, const QDateTime& ahora)
{
    // The literals are read as UTF-8 because titles such as "Contraseña" carry accents.
    auto fila = [](const char* ico, const char* titulo, const QString& desc, const char* valor, bool peligro, bool flecha) {
        FilaAjuste::Datos d;
        d.ico = QString::fromUtf8(ico);
        d.titulo = QString::fromUtf8(titulo);
        d.desc = desc;
        d.valor = QString::fromUtf8(valor);
        d.peligro = peligro;
        d.flecha = flecha;
        return d;
    };
    // Each result drives both the word on the right and the danger flag of its row, which keeps
    // the two in step with each other and with the count from revisar().
    const bool clave = claveARevisar(datos, ahora);
    const bool dispositivos = dispositivosARevisar(datos);
    QString acceso = QStringLiteral("Sin registro.");
    if (datos.ultimoAcceso) {
        acceso = formatearFechaHora(datos.ultimoAcceso);
        // es_PR's times end in "p. m.": no second full stop after it.
        if (!acceso.endsWith(QLatin1Char('.')))
            acceso += QLatin1Char('.');
    }
    return {
        {fila("lock-closed", "Contraseña", textoClave(datos, ahora), clave ? "Revisa" : "Bien", clave, true), Ajuste::de(Ajuste::Caso::clave)},
        {fila("laptop", "Dispositivos", textoDispositivos(datos.dispositivos), dispositivos ? "Revisa" : "Bien", dispositivos, true),
         Ajuste::de(Ajuste::Caso::dispositivos)},
        {fila("headset", "Tavro Support", datos.soporte ? QStringLiteral("Encendido.") : QStringLiteral("Apagado."), "Información", false,
              true),
         Ajuste::de(Ajuste::Caso::soporte)},
        {fila("time", "Último acceso", acceso, "Información", false, false), std::nullopt},
        {fila("shield-checkmark", "Verificación en dos pasos", QStringLiteral("Todavía no está disponible."), "Pronto", false, false),
         std::nullopt},
    };
}

AjusteSeguridad::AjusteSeguridad(std::function<void(const Ajuste&)> empujar, std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Seguridad"),
                     QStringLiteral("El estado de tu TAVRO ID de un vistazo, y qué hacer si algo se puede mejorar."), std::move(volver),
                     padre),
      empujar_(std::move(empujar))
{
    cargando_ = new Cargando(std::nullopt, this);
    agregar(cargando_);
    // The refresh action runs the same load as showing the screen, so both end in mostrar() or in
    // a stored failure.
    setRefrescar([this] { QCoro::connect(cargar(), this, [] {}); });
}

void AjusteSeguridad::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; they start no new load.
    if (e->spontaneous())
        return;
    // The checks are against the moment the screen is shown again.
    if (datos_)
        mostrar();
    QCoro::connect(cargar(), this, [] {});
}

QCoro::Task<> AjusteSeguridad::cargar()
{
    // The screen can be destroyed while the request is waiting, so after the co_await its members
    // are reached only through this guarded pointer.
    QPointer<AjusteSeguridad> yo(this);
    std::optional<Datos> leidos;
    std::optional<QString> falla;
    try {
        leidos = co_await API::pedirWebDecodificado<Datos>(QStringLiteral("/api/account/security"), QStringLiteral("GET"));
    } catch (...) {
        // The exception is turned into text here because std::current_exception() holds it only
        // inside the handler.
        falla = API::describir(std::current_exception());
    }
    if (!yo)
        co_return;
    if (leidos) {
        yo->datos_ = leidos;
        yo->mostrar();
    } else {
        // datos_ is left alone, so a failed reload does not take away rows that an earlier load
        // put on the screen.
        yo->falla_ = falla;
        yo->cargando_->setFalla(falla);
    }
}

// Needs datos_ to be set: it is read without a test, and both callers make sure of it first. The
// new contents are built whole before they take the place of the old ones.
void AjusteSeguridad::mostrar()
{
    cargando_->hide();
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    auto* nuevo = new QWidget(this);
    auto* col = new QVBoxLayout(nuevo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(cuerpo()->spacing());

    const Resumen r = resumen(revisar(*datos_, ahora));
    tituloResumen_ = r.titulo;
    auto* cabeza = new QHBoxLayout;
    cabeza->setSpacing(kEspacioResumen);
    cabeza->addWidget(new IcoTactil(r.ico, r.peligro, kIcono, nuevo), 0, Qt::AlignVCenter);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(kEspacioTextos);
    textos->addWidget(new TextoAjuste(r.titulo, lexend(20, QFont::Bold), tintaPrincipal(), nuevo));
    textos->addWidget(new TextoAjuste(r.linea, lexend(13), tintaSecundaria(), nuevo));
    cabeza->addLayout(textos, 1);
    col->addLayout(cabeza);

    auto* grupo = new GrupoAjustes(QStringLiteral("Comprobaciones"), nuevo);
    // The old pointers belong to the contents about to be deleted, so the list is emptied and
    // refilled with the new buttons.
    botones_.clear();
    for (const Fila& f : filas(*datos_, ahora)) {
        auto* cuerpoFila = new FilaAjuste(f.datos);
        cuerpoFila->setAccessibleName(f.datos.titulo);
        if (f.abre) {
            auto* boton = new EstiloFila(cuerpoFila, false, grupo);
            boton->setAccessibleName(f.datos.titulo);
            // The destination is copied into the handler, since the row it comes from lives only
            // as long as this loop.
            connect(boton, &BotonBase::pulsado, this, [this, destino = *f.abre] {
                if (empujar_)
                    empujar_(destino);
            });
            grupo->agregar(boton);
            botones_.append(boton);
        } else {
            grupo->agregar(new FondoSuave(cuerpoFila, kRadio, QMargins(0, kRellenoVertical, 0, kRellenoVertical), grupo));
        }
    }
    col->addWidget(grupo);

    if (contenido_) {
        // replaceWidget() hands back the old layout item, which the caller must delete; the widget
        // itself is not deleted with it. It is hidden at once, as deleteLater() leaves it alive
        // until control returns to the event loop.
        delete cuerpo()->replaceWidget(contenido_, nuevo);
        contenido_->hide();
        contenido_->deleteLater();
    } else {
        agregar(nuevo);
    }
    contenido_ = nuevo;
}
