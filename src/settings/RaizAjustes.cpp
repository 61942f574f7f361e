/*
 * Builds the root settings screen once, in the constructor, and afterwards refreshes only the
 * account card and the arrangement of the blocks. The rows inside the groups come from a static
 * table, from the caller's places and from the sign-out entry; filaBoton wires each of them to one
 * of the caller's Acciones and records it by title. Account signals lead to seguirCuenta, which
 * reads name and avatar again from datos_ and vigia_, while resizeEvent leads to colocar, which
 * chooses one or two columns. The blocks must exist before the first colocar call, because it
 * places them through the member pointers.
 */
#include "settings/RaizAjustes.h"

#include "design/Aparecer.h"
#include "design/AvatarTavro.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "service/Vigia.h"
#include "settings/DatosCuenta.h"
#include "settings/EstiloFila.h"
#include "settings/FilaAjuste.h"
#include "settings/GrupoAjustes.h"
#include "settings/SeccionEntrenar.h"
#include "settings/base/Refrescar.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kEspacio = 20;
constexpr int kEspacioColumnas = 24;
constexpr int kRellenoLados = 20;
constexpr int kRellenoArriba = 14;
constexpr int kRellenoAbajo = 32;
// Cap for the single column. Two columns start only above 820, so on a screen 800 wide the column
// stops at 720 and the other 80 are left over at its sides.
constexpr int kAnchoEstrecho = 720;
constexpr qreal kAvatar = 64;
constexpr const char* kClaveEntrada = "ajustes";

using C = Ajuste::Caso;

// One row of the fixed list. A row has either a destino, which pushes another screen, or a pagina,
// which opens a web page; the constructor tests destino first and reads pagina only without it. A
// null valor means that the row shows no value.
struct FilaLista {
    int grupo;
    const char* ico;
    const char* titulo;
    const char* desc;
    const char* valor;
    std::optional<C> destino;
    const char* pagina;
};

// Rows appear in table order within their grupo. The constructor walks groups 1 to 6, so a row
// with a higher number would not be shown until that loop and its "Más" test are changed too.
const FilaLista kFilas[] = {
    {1, "settings", "General", "Información, almacenamiento, Support, compartir, región y dispositivos.", nullptr, C::general, nullptr},
    {2, "accessibility", "Accesibilidad", "Texto más grande, contraste, movimiento y vibración.", nullptr, C::accesibilidad, nullptr},
    {2, "color-palette", "Aspecto", "Modo claro u oscuro.", nullptr, C::aspecto, nullptr},
    {2, "language", "Idioma", "El idioma de la app.", "Automático", C::idioma, nullptr},
    {2, "search", "Búsqueda", "Qué se busca y tu historial.", nullptr, C::busqueda, nullptr},
    {3, "notifications", "Notificaciones", "Qué avisos te llegan y los más recientes.", nullptr, C::notificaciones, nullptr},
    {3, "hourglass", "Tiempo de uso", "Cuánto tiempo pasas en Tavro, por día.", nullptr, C::tiempo, nullptr},
    {4, "shield-checkmark", "Seguridad", "El estado de tu TAVRO ID, de un vistazo.", nullptr, C::seguridad, nullptr},
    {4, "people-circle", "Equipos", "Tu cuenta personal y tus equipos.", nullptr, C::equipos, nullptr},
    {4, "link", "Cuentas conectadas", "Entrar con otras cuentas.", nullptr, C::conectadas, nullptr},
    {5, "wallet", "Pagos y billetera", "Tu saldo y tus métodos de pago.", nullptr, C::pagos, nullptr},
    {6, "book", "Documentación de la API", "Cómo llamar a Tavro desde tu código.", nullptr, std::nullopt, "/docs/"},
    {6, "document-text", "Términos y condiciones", "Las reglas para usar Tavro.", nullptr, std::nullopt, "/terms/"},
    {6, "shield-checkmark", "Política de privacidad", "Qué datos guardamos y para qué.", nullptr, std::nullopt, "/privacy/"},
};

// The table's literals hold accented letters in UTF-8, so they are decoded as such; reading them
// as Latin-1 would garble "Información".
QString u8(const char* t)
{
    return QString::fromUtf8(t);
}

} // namespace

// Both vigia and datos may be null, and they are kept in QPointer, so they may also be destroyed
// before this screen. The cerrar, abrir and salir actions are tested before use; empujar is called
// directly, so the caller has to supply it.
RaizAjustes::RaizAjustes(Vigia* vigia, DatosCuenta* datos, FuenteEntrenar* fuente, const QList<LugarCuenta>& lugares,
                         Acciones acciones, QWidget* padre)
    : QWidget(padre), vigia_(vigia), datos_(datos), acciones_(std::move(acciones))
{
    auto* exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Both bars are hidden, yet the area still scrolls with the wheel or touchpad.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the canvas follow the width of the viewport; without it the content would keep its own
    // size and not react to a resize.
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    exterior->addWidget(scroll_);
    auto* lienzo = new QWidget;
    auto* centro = new QHBoxLayout(lienzo);
    centro->setContentsMargins(0, 0, 0, 0);
    columna_ = new QWidget(lienzo);
    columna_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centro->addWidget(columna_, 1, Qt::AlignTop | Qt::AlignHCenter);
    scroll_->setWidget(lienzo);
    // The scroll area fills its widget with the palette; the screen paints its own background.
    lienzo->setAutoFillBackground(false);

    // Header: the title and the close button, which also answers Escape.
    cabecera_ = new QWidget(columna_);
    auto* cab = new QHBoxLayout(cabecera_);
    cab->setContentsMargins(0, 0, 0, 0);
    cab->addWidget(new TextoAjuste(QStringLiteral("Ajustes"), lexend(32, QFont::Bold), tintaPrincipal(), cabecera_), 1);
    auto* cerrar = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, 1.0},
                                  EtiquetaBoton{QStringLiteral("close"), std::nullopt, 18}, cabecera_);
    cerrar->setAccessibleName(QStringLiteral("Cerrar"));
    cerrar->setToolTip(QStringLiteral("Cerrar"));
    cab->addWidget(cerrar, 0, Qt::AlignVCenter);
    // The close button is registered under its title like a row, so fila("Cerrar") finds it.
    filas_.insert(QStringLiteral("Cerrar"), cerrar);
    connect(cerrar, &BotonBase::pulsado, this, [this] {
        if (acciones_.cerrar)
            acciones_.cerrar();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Window scope makes Escape work whichever child of the window has the focus.
    escape->setContext(Qt::WindowShortcut);
    // The shortcut emits the button's own signal, so Escape and a click run the same handler.
    connect(escape, &QShortcut::activated, cerrar, &BotonBase::pulsado);

    // The account card.
    auto* etiqueta = new CuerpoFila;
    auto* filaCard = new QHBoxLayout(etiqueta);
    filaCard->setContentsMargins(16, 8, 16, 8);
    filaCard->setSpacing(16);
    avatar_ = new AvatarTavro(std::nullopt, kAvatar, etiqueta);
    // The avatar and the arrow let the mouse through, so that a click on them reaches the card
    // underneath and counts as a tap on it.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    filaCard->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(3);
    nombre_ = new TextoAjuste(QStringLiteral("TAVRO ID"), lexend(20, QFont::Bold), tintaPrincipal(), etiqueta);
    nombre_->setLineas(1);
    // A long name stays on one line and may shrink to 70 % of its size.
    nombre_->setEncoger(0.7);
    textos->addWidget(nombre_);
    textos->addWidget(new TextoAjuste(QStringLiteral("Tu cuenta, el inicio de sesión y tus sesiones."), lexend(13),
                                      tintaSecundaria(), etiqueta));
    filaCard->addLayout(textos, 1);
    filaCard->addSpacing(6);
    auto* flecha = new Ion(QStringLiteral("chevron-forward"), 18, tintaTerciaria(), etiqueta);
    flecha->setAttribute(Qt::WA_TransparentForMouseEvents);
    filaCard->addWidget(flecha, 0, Qt::AlignVCenter);
    auto* tarjeta = new EstiloFila(etiqueta, false, columna_);
    tarjeta->setAccessibleName(QStringLiteral("TAVRO ID"));
    connect(tarjeta, &BotonBase::pulsado, this, [this] { acciones_.empujar(Ajuste::de(C::cuenta)); });
    tarjeta_ = tarjeta;
    filas_.insert(QStringLiteral("TAVRO ID"), tarjeta);

    // "Ir a": the window's places; each closes the sheet before going.
    if (!lugares.isEmpty()) {
        irA_ = new GrupoAjustes(QStringLiteral("Ir a"), columna_);
        for (const LugarCuenta& l : lugares)
            filaBoton(irA_, l.icono, l.nombre, l.detalle, std::nullopt, false, false, [this, ir = l.ir] {
                if (acciones_.cerrar)
                    acciones_.cerrar();
                if (ir)
                    ir();
            });
    }

    // The key is asked for through a function, not passed as a value, so the section gets the one
    // that is current when it needs it. The QPointer copy makes the function return nothing once
    // the Vigia is gone.
    entrenar_ = new SeccionEntrenar(fuente, [v = QPointer<Vigia>(vigia)]() -> std::optional<QString> {
        return v ? v->llave() : std::nullopt;
    }, columna_);

    // Each pass builds one group by scanning the whole table, so rows of a group need not be
    // adjacent. Only group 6 gets a heading.
    for (int g = 1; g <= 6; ++g) {
        auto* grupo = new GrupoAjustes(g == 6 ? std::optional<QString>(QStringLiteral("Más")) : std::nullopt, columna_);
        for (const FilaLista& f : kFilas) {
            if (f.grupo != g)
                continue;
            const std::optional<QString> valor = f.valor ? std::optional<QString>(u8(f.valor)) : std::nullopt;
            if (f.destino) {
                // A copy is captured, so the tap handler does not depend on the loop variable.
                const Ajuste destino = Ajuste::de(*f.destino);
                filaBoton(grupo, u8(f.ico), u8(f.titulo), u8(f.desc), valor, false, true,
                          [this, destino] { acciones_.empujar(destino); });
            } else {
                const QString pagina = u8(f.pagina);
                // The web pages open outside the console; the sheet stays open.
                filaBoton(grupo, u8(f.ico), u8(f.titulo), u8(f.desc), valor, false, false, [this, pagina] {
                    // Page paths begin with a slash, so the trailing one of the base path is
                    // dropped before joining: a base path of /web/ gives /web/docs/ and not
                    // /web//docs/.
                    if (acciones_.abrir)
                        acciones_.abrir(QUrl(API::baseWeb().toString(QUrl::StripTrailingSlash) + pagina));
                });
            }
        }
        grupos_.append(grupo);
    }

    // Signing out has its own group, outside grupos_, because colocar puts it last in the single
    // column but at the end of the left column when there are two.
    auto* grupoSalir = new GrupoAjustes(std::nullopt, columna_);
    filaBoton(grupoSalir, QStringLiteral("log-out"), QStringLiteral("Salir"),
              QStringLiteral("Cierra la sesión en este dispositivo."), std::nullopt, true, false, [this] {
                  // The sheet is closed before the session is ended; the places above keep the
                  // same order, closing first and then going.
                  if (acciones_.cerrar)
                      acciones_.cerrar();
                  if (acciones_.salir)
                      acciones_.salir();
              });
    salir_ = grupoSalir;

    // Entrance, keyed so that it plays on the first opening only (the sheet is always wide).
    const QString clave = QString::fromLatin1(kClaveEntrada);
    Aparecer::aplicar(tarjeta_, clave, 1, false);
    if (irA_)
        Aparecer::aplicar(irA_, clave, 1, false);
    Aparecer::aplicar(entrenar_, clave, 2, false);
    Aparecer::aplicar(salir_, clave, 3, false);
    for (QWidget* g : std::as_const(grupos_))
        Aparecer::aplicar(g, clave, 2, false);

    if (datos_)
        connect(datos_, &DatosCuenta::cuentaCambio, this, &RaizAjustes::seguirCuenta);
    if (vigia_)
        connect(vigia_, &Vigia::yoCambio, this, &RaizAjustes::seguirCuenta);
    // Fills the card from whatever is already loaded, since the signals connected above report
    // only later changes.
    seguirCuenta();
    // The width is not settled yet, so the screen starts with one column; the first resizeEvent
    // chooses again from the real width.
    colocar(false);
    repintarConTema(this);
}

// Wraps a FilaAjuste in a pressable row, adds it to the group and files it under its title. Titles
// act as keys: a second row with the same title replaces the first in filas_, although both stay
// visible. The screen is the connection's context, so the action cannot run after the screen is
// destroyed.
QWidget* RaizAjustes::filaBoton(GrupoAjustes* grupo, const QString& ico, const QString& titulo, const QString& desc,
                                std::optional<QString> valor, bool peligro, bool flecha, std::function<void()> accion)
{
    FilaAjuste::Datos d;
    d.ico = ico;
    d.titulo = titulo;
    d.desc = desc;
    d.valor = std::move(valor);
    d.peligro = peligro;
    d.flecha = flecha;
    auto* boton = new EstiloFila(new FilaAjuste(d), false, grupo);
    connect(boton, &BotonBase::pulsado, this, std::move(accion));
    grupo->agregar(boton);
    filas_.insert(titulo, boton);
    return boton;
}

// The loaded account wins over the Vigia's user, and a fixed text covers the time before either is
// known.
QString RaizAjustes::nombreTarjeta() const
{
    if (datos_ && datos_->cuenta())
        return datos_->cuenta()->nombre;
    if (vigia_ && vigia_->yo())
        return vigia_->yo()->name;
    return QStringLiteral("TAVRO ID");
}

// Unlike the name, the avatar falls through field by field: an account that is loaded but has no
// avatar still shows the one of the Vigia's user, next to the account's name.
std::optional<QString> RaizAjustes::avatarTarjeta() const
{
    if (datos_ && datos_->cuenta() && datos_->cuenta()->avatar)
        return datos_->cuenta()->avatar;
    if (vigia_ && vigia_->yo())
        return vigia_->yo()->avatar;
    return std::nullopt;
}

void RaizAjustes::seguirCuenta()
{
    nombre_->setTexto(nombreTarjeta());
    avatar_->setId(avatarTarjeta());
}

// Does nothing when the arrangement is already the requested one, so it can be called on every
// resize. colocado_ starts empty, which differs from both true and false, and so the constructor's
// colocar(false) does build a layout.
void RaizAjustes::colocar(bool ancho)
{
    if (colocado_ == ancho)
        return;
    colocado_ = ancho;
    ancho_ = ancho;
    // Qt refuses a second layout on a widget that still has one, so the old one must go first.
    // Deleting a layout leaves the widgets it managed alive.
    delete columna_->layout();
    delete izquierda_;
    delete derecha_;
    izquierda_ = derecha_ = nullptr;
    // Blocks go back to the column before the old containers go away with their layouts.
    for (QWidget* w : QList<QWidget*>{tarjeta_, irA_, entrenar_, salir_} + grupos_)
        if (w)
            w->setParent(columna_);

    auto* pila = new QVBoxLayout(columna_);
    pila->setContentsMargins(kRellenoLados, kRellenoArriba, kRellenoLados, kRellenoAbajo);
    pila->setSpacing(kEspacio);
    pila->addWidget(cabecera_);
    if (ancho) {
        columna_->setMaximumWidth(QWIDGETSIZE_MAX);
        auto* fila = new QHBoxLayout;
        fila->setSpacing(kEspacioColumnas);
        izquierda_ = new QWidget(columna_);
        derecha_ = new QWidget(columna_);
        auto* izq = new QVBoxLayout(izquierda_);
        auto* der = new QVBoxLayout(derecha_);
        for (auto* l : {izq, der}) {
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(kEspacio);
        }
        for (QWidget* w : {tarjeta_, static_cast<QWidget*>(irA_), entrenar_, salir_})
            if (w)
                izq->addWidget(w);
        // The stretch takes the spare height, which keeps the blocks of a column together at the
        // top.
        izq->addStretch(1);
        for (QWidget* g : std::as_const(grupos_))
            der->addWidget(g);
        der->addStretch(1);
        fila->addWidget(izquierda_, 0, Qt::AlignTop);
        fila->addWidget(derecha_, 1, Qt::AlignTop);
        pila->addLayout(fila);
        izquierda_->show();
        derecha_->show();
    } else {
        columna_->setMaximumWidth(kAnchoEstrecho);
        for (QWidget* w : {tarjeta_, static_cast<QWidget*>(irA_), entrenar_})
            if (w)
                pila->addWidget(w);
        for (QWidget* g : std::as_const(grupos_))
            pila->addWidget(g);
        pila->addWidget(salir_);
    }
    pila->addStretch(1);
    // Qt hides a widget when its parent changes, so blocks that were moved have to be shown again.
    for (QWidget* w : QList<QWidget*>{tarjeta_, irA_, entrenar_, salir_} + grupos_)
        if (w)
            w->show();
    // The left column takes 42 % of the width minus 64, which equals the two side paddings of 20
    // plus the gap of 24. At 1000 wide that is 936 × 0.42 = 393.12, rounded to 393.
    if (izquierda_)
        izquierda_->setFixedWidth(qRound(anchoIzquierda(width())));
}

void RaizAjustes::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    colocar(esAncho(width()));
    // Needed besides the call in colocar, which returns early while the mode stays the same;
    // otherwise the left column would keep its old width as the window grows.
    if (izquierda_)
        izquierda_->setFixedWidth(qRound(anchoIzquierda(width())));
}

void RaizAjustes::paintEvent(QPaintEvent*)
{
    // Covers the whole widget, because the viewport and the canvas above it are told not to fill
    // their own background.
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}
