/*
 * Builds the form that creates a team and, on success, swaps the screen for the new team's page.
 * Pressing the button runs crear(), which packs the request into a function and hands it to
 * crearYAbrir(); Cambio runs that function and reports whether it went well. A Cambio job returns
 * no value, so the new id travels beside it in a shared pointer that guardarId() fills. The path
 * is checked after the reply, since the user can navigate while the request is under way.
 */
#include "settings/AjusteNuevoEquipo.h"

#include "design/BotonTavro.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "settings/CampoAjuste.h"
#include "settings/base/MensajeCambio.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

bool esBlanco(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Keeps the id the creation read, for the step after the change.
QCoro::Task<> guardarId(QCoro::Task<std::optional<qint64>> creacion, std::shared_ptr<std::optional<qint64>> id)
{
    *id = co_await std::move(creacion);
}

} // namespace

// Moves two indexes inwards and copies once. For "\t Ventas " (9 characters) inicio stops at 2 and
// fin at 8, so mid(2, 6) gives "Ventas". In an all-blank text inicio reaches fin, the second loop
// does not run and the result is empty, which keeps the button disabled.
QString AjusteNuevoEquipo::limpiarNombre(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && esBlanco(texto.at(inicio)))
        ++inicio;
    while (fin > inicio && esBlanco(texto.at(fin - 1)))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

std::optional<qint64> AjusteNuevoEquipo::leerId(const QByteArray& cuerpo)
{
    // Tested before parsing because an empty body would be a JSON error: here it means "no id",
    // not a failed creation.
    if (cuerpo.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(cuerpo, &error);
    if (error.error != QJsonParseError::NoError)
        throw API::ErrorLectura();
    if (!doc.isObject())
        return std::nullopt;
    // A missing "id" is not a double and gives none. For 7.5, toInteger() falls back to 0, which
    // differs from 7.5, so that gives none too.
    const QJsonValue id = doc.object().value(QLatin1String("id"));
    // Only a whole number is an id.
    if (!id.isDouble() || id.toDouble() != static_cast<double>(id.toInteger()))
        return std::nullopt;
    return id.toInteger();
}

// With a path of [X, nuevoEquipo] and id 7 the result is [X, team 7]; if the last entry is
// anything else, there is no result.
std::optional<QList<Ajuste>> AjusteNuevoEquipo::rutaTrasCrear(const QList<Ajuste>& ruta, qint64 id)
{
    // The user may have gone back meanwhile: replace this screen only while it is on top.
    if (ruta.isEmpty() || ruta.last() != Ajuste::de(Ajuste::Caso::nuevoEquipo))
        return std::nullopt;
    QList<Ajuste> nueva = ruta;
    nueva.removeLast();
    nueva.append(Ajuste::deEquipo(id));
    return nueva;
}

QCoro::Task<std::optional<qint64>> AjusteNuevoEquipo::crearEquipo(QString nombre)
{
    QJsonObject cuerpo;
    cuerpo.insert(QLatin1String("nombre"), limpiarNombre(nombre));
    const QByteArray respuesta = co_await API::pedirWeb(QStringLiteral("/api/teams"), QStringLiteral("POST"), cuerpo);
    co_return leerId(respuesta);
}

AjusteNuevoEquipo::AjusteNuevoEquipo(std::function<QList<Ajuste>()> ruta, std::function<void(const Ajuste&)> reemplazar,
                                     std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Nuevo equipo"), QStringLiteral("Un nombre para reconocerlo. Después invitas a las personas."),
                     std::move(volver), padre),
      ruta_(std::move(ruta)), reemplazar_(std::move(reemplazar)), cambio_(new Cambio(this))
{
    campo_ = new CampoAjuste(QStringLiteral("Nombre del equipo"), QString(), false, this);
    agregar(campo_);
    crear_ = new BotonTavro({BotonTavro::Tipo::primario, BotonTavro::Tamano::normal, false, false, false, 1.0},
                            EtiquetaBoton{QStringLiteral("add"), QStringLiteral("Crear"), 20}, this);
    cuerpo()->addWidget(crear_, 0, Qt::AlignLeft);
    agregar(new MensajeCambio(cambio_, this));
    connect(campo_, &CampoAjuste::textoCambio, this, &AjusteNuevoEquipo::actualizarBoton);
    connect(cambio_, &Cambio::cambio, this, &AjusteNuevoEquipo::actualizarBoton);
    connect(crear_, &BotonBase::pulsado, this, [this] { QCoro::connect(crear(), this, [] {}); });
    // The field starts empty, so this first call leaves the button disabled until a name is typed.
    actualizarBoton();
}

void AjusteNuevoEquipo::actualizarBoton()
{
    crear_->setEnabled(!cambio_->ocupado() && !limpiarNombre(campo_->texto()).isEmpty());
}

QCoro::Task<> AjusteNuevoEquipo::crear()
{
    // Shared by the work and the step after it, so it stays alive whichever finishes last.
    auto id = std::make_shared<std::optional<qint64>>();
    // The work is made outside any coroutine (GCC 12 and captured coroutine parameters).
    return crearYAbrir(
        [nombre = campo_->texto(), id]() -> QCoro::Task<> { return guardarId(crearEquipo(nombre), id); }, id);
}

QCoro::Task<> AjusteNuevoEquipo::crearYAbrir(std::function<QCoro::Task<>()> trabajo, std::shared_ptr<std::optional<qint64>> id)
{
    QPointer<AjusteNuevoEquipo> yo(this);
    // Copied into the coroutine before the wait, so the steps after it read no member of a screen
    // that may be gone by then.
    std::function<QList<Ajuste>()> ruta = ruta_;
    std::function<void(const Ajuste&)> reemplazar = reemplazar_;
    auto tarea = cambio_->realizar(QString(), std::move(trabajo));
    const bool bien = co_await std::move(tarea);
    if (!bien || !*id || !ruta || !reemplazar)
        co_return;
    // The computed path serves as a yes or no here; the replacing itself is left to the callback.
    if (rutaTrasCrear(ruta(), **id))
        reemplazar(Ajuste::deEquipo(**id));
}
