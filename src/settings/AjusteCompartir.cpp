/*
 * Loads the sharing group, draws it as cards with buttons, and runs the two changes a user can
 * make: leaving the group and removing a person. Each successful load replaces the whole block of
 * groups, while the message line beside it stays, so a change's result survives the reload that
 * follows. Loads are numbered, and a reply is dropped when a newer load has been asked. Changes
 * share one Cambio and reload only when they succeed.
 */
#include "settings/AjusteCompartir.h"

#include "design/AvatarTavro.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/CamposJson.h"
#include "settings/FondoSuave.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/Fechas.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr qreal kAvatar = 44;
constexpr int kEspacioCarta = 12;
constexpr int kEspacioTextos = 2;
constexpr int kRellenoCarta = 14;
constexpr qreal kRadioCarta = 22;
constexpr int kSangriaNadie = 20;

BotonTavro::Estilo estiloChico(bool soloIcono)
{
    return {BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, soloIcono, false, false, 1.0};
}

// The person card: avatar, name, and "@user · desde el <date>", on a soft rounded backing.
QWidget* cartaPersona(const AjusteCompartir::Grupo::Persona& p, QWidget* padre)
{
    auto* dentro = new QWidget;
    auto* fila = new QHBoxLayout(dentro);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(kEspacioCarta);
    fila->addWidget(new AvatarTavro(p.avatar, kAvatar, dentro), 0, Qt::AlignVCenter);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(kEspacioTextos);
    textos->addWidget(new TextoAjuste(p.nombre, lexend(16, QFont::DemiBold), tintaPrincipal(), dentro));
    textos->addWidget(new TextoAjuste(AjusteCompartir::lineaPersona(p), lexend(13), tintaSecundaria(), dentro));
    fila->addLayout(textos, 1);
    auto* carta = new FondoSuave(dentro, kRadioCarta, QMargins(kRellenoCarta, kRellenoCarta, kRellenoCarta, kRellenoCarta),
                                 padre);
    // The card is announced by the person's name.
    carta->setAccessibleName(p.nombre);
    return carta;
}

} // namespace

// The avatar is the one optional field here; the others are read as required text.
AjusteCompartir::Grupo::Persona AjusteCompartir::Grupo::Persona::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    return Persona{textoJson(o, "usuario"), textoJson(o, "nombre"), textoOpcionalJson(o, "avatar"), textoJson(o, "desde")};
}

AjusteCompartir::Grupo AjusteCompartir::Grupo::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    Grupo g;
    for (const QJsonValue& v : listaJson(o, "miembros"))
        g.miembros.append(Persona::fromJson(v));
    // A missing key and an explicit null both mean that nobody shares with the user; anything else
    // must parse as a person.
    const QJsonValue por = o.value(QLatin1String("compartidoPor"));
    if (!por.isUndefined() && !por.isNull())
        g.compartidoPor = Persona::fromJson(por);
    return g;
}

std::optional<QString> AjusteCompartir::rutaQuitar(const QString& usuario)
{
    // User names are chosen by other people: the name must stay one segment of this path, and
    // an empty name, "." or ".." would name the list itself or the path above it.
    if (usuario.isEmpty() || usuario == u"." || usuario == u"..")
        return std::nullopt;
    // Encoding turns "a/b" into "a%2Fb", so a slash cannot start a new segment. Dots are left as
    // they are by the encoder, which is why "." and ".." are refused above. The encoded bytes are
    // plain ASCII, so Latin-1 loses nothing.
    return QStringLiteral("/api/account/sharing/") + QString::fromLatin1(QUrl::toPercentEncoding(usuario));
}

QString AjusteCompartir::lineaPersona(const Grupo::Persona& p)
{
    return u'@' + p.usuario + QStringLiteral(" · desde el ") + formatearFecha(p.desde);
}

AjusteCompartir::AjusteCompartir(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Compartir"), QStringLiteral("Comparte tu TAVRO ID con otras personas, sin fecha de fin."),
                     std::move(volver), padre),
      cambio_(new Cambio(this))
{
    cargando_ = new Cargando(std::nullopt, this);
    agregar(cargando_);
    contenido_ = new QWidget(this);
    auto* col = new QVBoxLayout(contenido_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(cuerpo()->spacing());
    col->addWidget(new MensajeCambio(cambio_, contenido_));
    // Hidden until mostrar runs for the first time; until then the loading widget stands in its
    // place.
    contenido_->hide();
    agregar(contenido_);
    setRefrescar([this] { QCoro::connect(cargarGrupo(), this, [] {}); });
}

void AjusteCompartir::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only a show made by the application reloads.
    if (!e->spontaneous())
        QCoro::connect(cargarGrupo(), this, [] {});
}

// Catches every failure of the request itself, so callers need no error handling. The result stays
// in locals until it is known that the screen still exists and that this load is the newest.
QCoro::Task<> AjusteCompartir::cargarGrupo()
{
    QPointer<AjusteCompartir> yo(this);
    // Only the last load asked is shown: one asked before a change may answer after it.
    const quint64 carga = ++cargas_;
    std::optional<Grupo> leido;
    std::optional<QString> falla;
    try {
        leido = co_await API::pedirWebDecodificado<Grupo>(QStringLiteral("/api/account/sharing"), QStringLiteral("GET"));
    } catch (...) {
        falla = API::describir(std::current_exception());
    }
    // The pointer has to be tested first, because the counter is read through it. Past this line
    // the object is alive and plain member access is valid again.
    if (!yo || carga != yo->cargas_)
        co_return;
    if (leido) {
        grupo_ = leido;
        mostrar();
    } else {
        falla_ = falla;
        // Once a group has been shown, a failed reload leaves it in view and only records the
        // failure.
        if (!grupo_)
            cargando_->setFalla(falla_);
    }
}

QCoro::Task<> AjusteCompartir::salirDelGrupo()
{
    co_await API::pedirWeb(QStringLiteral("/api/account/sharing/leave"), QStringLiteral("POST"));
}

QCoro::Task<> AjusteCompartir::quitarPersona(Grupo::Persona persona)
{
    const std::optional<QString> ruta = rutaQuitar(persona.usuario);
    // Throwing makes the change fail with this message; a plain return would let it pass as done
    // without any request sent.
    if (!ruta)
        throw API::Falla(QStringLiteral("Ese nombre de usuario no se puede quitar desde aquí."));
    co_await API::pedirWeb(*ruta, QStringLiteral("DELETE"));
}

QCoro::Task<> AjusteCompartir::salir()
{
    return cambiarYRecargar(QStringLiteral("Saliste del grupo."), [] { return salirDelGrupo(); });
}

QCoro::Task<> AjusteCompartir::quitar(Grupo::Persona persona)
{
    // The work is made here, outside any coroutine: GCC 12 frees a coroutine's by-value
    // parameter twice when a lambda in the coroutine's body captures it.
    return cambiarYRecargar(QStringLiteral("Quitado."), [persona] { return quitarPersona(persona); });
}

// The phrase and the work are taken by value so that they live in the coroutine's own frame and
// not in the caller's. The list is reloaded only after a success, and only if the screen outlived
// the change.
QCoro::Task<> AjusteCompartir::cambiarYRecargar(QString frase, std::function<QCoro::Task<>()> trabajo)
{
    QPointer<AjusteCompartir> yo(this);
    const bool hecho = co_await cambio_->realizar(std::move(frase), std::move(trabajo));
    if (hecho && yo)
        co_await yo->cargarGrupo();
}

// Rebuilds the groups from grupo_, which must hold a value. The new block is completed first and
// then swapped for the old one.
void AjusteCompartir::mostrar()
{
    auto* nuevos = new QWidget(contenido_);
    auto* col = new QVBoxLayout(nuevos);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(cuerpo()->spacing());
    // These point into the block about to be replaced, so they are cleared before the new one
    // fills them; without a sharer or with members present, the matching pointer stays null.
    salir_ = nullptr;
    nadie_ = nullptr;
    quitar_.clear();

    if (grupo_->compartidoPor) {
        auto* tecomparte = new GrupoAjustes(QStringLiteral("Te comparte"), nuevos);
        tecomparte->agregar(cartaPersona(*grupo_->compartidoPor, tecomparte));
        salir_ = new BotonTavro(estiloChico(false),
                                EtiquetaBoton{QStringLiteral("log-out"), QStringLiteral("Salir del grupo"), 18}, tecomparte);
        connect(salir_, &BotonBase::pulsado, this, [this] { QCoro::connect(salir(), this, [] {}); });
        tecomparte->cuerpo()->addWidget(salir_, 0, Qt::AlignLeft);
        col->addWidget(tecomparte);
    }

    auto* compartes = new GrupoAjustes(QStringLiteral("Compartes con"), nuevos);
    if (grupo_->miembros.isEmpty()) {
        auto* nadie = new QWidget(compartes);
        auto* h = new QHBoxLayout(nadie);
        h->setContentsMargins(kSangriaNadie, 0, 0, 0);
        h->addWidget(new TextoAjuste(QStringLiteral("Nadie todavía."), lexend(15), tintaSecundaria(), nadie));
        compartes->agregar(nadie);
        nadie_ = nadie;
    }
    for (const Grupo::Persona& p : grupo_->miembros) {
        auto* fila = new QWidget(compartes);
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(cartaPersona(p, fila), 1);
        auto* boton = new BotonTavro(estiloChico(true), EtiquetaBoton{QStringLiteral("close"), std::nullopt, 18}, fila);
        const QString etiqueta = QStringLiteral("Quitar a @%1").arg(p.usuario);
        boton->setAccessibleName(etiqueta);
        boton->setToolTip(etiqueta);
        // The person is copied into the handler, because p refers into grupo_, which the next load
        // overwrites.
        connect(boton, &BotonBase::pulsado, this, [this, p] { QCoro::connect(quitar(p), this, [] {}); });
        h->addWidget(boton, 0, Qt::AlignVCenter);
        compartes->agregar(fila);
        // If a user name is repeated, each row still gets its button, but the lookup keeps the
        // first.
        if (!quitar_.contains(p.usuario))
            quitar_.insert(p.usuario, boton);
    }
    col->addWidget(compartes);

    // The cast relies on the constructor having given contenido_ a QVBoxLayout.
    auto* capa = static_cast<QVBoxLayout*>(contenido_->layout());
    if (grupos_) {
        // replaceWidget hands back the old layout item, which the caller must delete; the old
        // widget itself is not deleted with it.
        delete capa->replaceWidget(grupos_, nuevos);
        // Deletion waits for the event loop, since the old block may hold the button whose tap led
        // here. It is still a child of contenido_ meanwhile, so it is hidden to keep it from
        // showing outside the layout.
        grupos_->deleteLater();
        grupos_->hide();
    } else {
        // Position 0 puts the groups above the message line added in the constructor.
        capa->insertWidget(0, nuevos);
    }
    grupos_ = nuevos;
    cargando_->hide();
    contenido_->show();
}
