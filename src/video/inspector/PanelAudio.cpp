/*
 * Shows the sound controls that fit the current selection and sends each change straight to the
 * session. Every session signal goes through actualizar, which compares a small description of
 * what should be on show (Forma) with the one last built. Only a difference there rebuilds the
 * body; otherwise mostrarValores writes the new numbers into the existing controls. That keeps a
 * slider alive while the edits it causes come back as signals. The control pointers are shared by
 * construir and mostrarValores, and are null for a section that is not built.
 */
#include "video/inspector/PanelAudio.h"

#include "design/BotonBase.h"
#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/ElegirArchivos.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "settings/base/FilaInterruptor.h"
#include "video/inspector/ControlesInspector.h"
#include "video/requests/EdicionVideo.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A song of the list: note, name and place on the timeline on a soft rounded plate, green
// while the song is selected.
class FilaCancion : public BotonBase {
public:
    // The selected state is fixed for the life of the row, since a change of selection changes the
    // Forma and builds new rows. Only the place label is kept, because a song can move without a
    // rebuild.
    FilaCancion(const Musica& musica, bool elegida, QWidget* padre) : BotonBase(padre), elegida_(elegida)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(musica.obtenerNombre());
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(8, 8, 8, 8);
        fila->setSpacing(8);
        auto* nota = new Ion(QStringLiteral("musical-notes"), 14, verdeExito(), this);
        auto* nombre = new Rotulo(musica.obtenerNombre(), lexend(13, QFont::DemiBold), tintaSecundaria(), this);
        lugar_ = new Rotulo(PanelAudio::textoLugar(musica), lexendZetta(10, QFont::Black), tintaTerciaria(), this);
        // The labels and the icon would otherwise take the mouse events; letting them through
        // makes the whole plate one button.
        for (QWidget* w : std::initializer_list<QWidget*>{nota, nombre, lugar_})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        fila->addWidget(nota, 0, Qt::AlignVCenter);
        fila->addWidget(nombre, 1, Qt::AlignVCenter);
        fila->addWidget(lugar_, 0, Qt::AlignVCenter);
        repintarConTema(this);
    }

    void ponerLugar(const QString& texto) { lugar_->setTexto(texto); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor relleno = elegida_ ? verdeExito().actual(0.18) : veloTinta().actual(0.5);
        p.fillPath(rectanguloRedondeado(QRectF(rect()), 10), relleno);
    }

private:
    bool elegida_;
    Rotulo* lugar_;
};

// A hairline across the panel.
class Divisor : public QWidget {
public:
    explicit Divisor(QWidget* padre) : QWidget(padre)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), separador().actual()); }
};

BotonTavro::Estilo estiloBoton(BotonTavro::Tipo tipo, bool flexible, qreal escala, bool soloIcono = false)
{
    BotonTavro::Estilo e;
    e.tipo = tipo;
    e.tamano = BotonTavro::Tamano::chico;
    e.soloIcono = soloIcono;
    e.presionado = false;
    e.flexible = flexible;
    e.escala = escala;
    return e;
}

QString segundos(double v)
{
    return formatearConFormato("%.1f s", v);
}

// Holds the session, not the panel: the panel may be gone before the song is in.
QCoro::Task<> anadirCancion(QPointer<EdicionVideo> edicion, QUrl url)
{
    // The parameters are taken by value, so they live in the coroutine's frame across the
    // suspension. The weak pointer covers a session that is already gone at the start, and nothing
    // touches the session after the await.
    if (!edicion)
        co_return;
    auto tarea = edicion->agregarArchivo(url, true);
    co_await tarea;
}

} // namespace

PanelAudio::PanelAudio(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* desplazable = new QScrollArea(this);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bars does not stop wheel scrolling; it only keeps them from taking room beside
    // the controls.
    desplazable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable->setWidgetResizable(true);
    desplazable->setAutoFillBackground(false);
    desplazable->viewport()->setAutoFillBackground(false);
    auto* interior = new QWidget;
    contenido_ = new QVBoxLayout(interior);
    contenido_->setContentsMargins(0, 0, 0, 0);
    desplazable->setWidget(interior);
    // setWidget turns the background on; the panel sits on the card.
    interior->setAutoFillBackground(false);
    fuera->addWidget(desplazable);

    connect(&edicion, &EdicionVideo::piezasCambio, this, &PanelAudio::actualizar);
    connect(&edicion, &EdicionVideo::seleccionCambio, this, &PanelAudio::actualizar);
    connect(&edicion, &EdicionVideo::musicaCambio, this, &PanelAudio::actualizar);
    // Runs last because it needs contenido_ in place. forma_ is still empty here, so this first
    // call builds the body.
    actualizar();
}

// Keeps the start at least one second before the end of the song, and the slider's range above
// zero for very short ones. A song of 180 s gives 179; one of 0.5 s gives max(-0.5, 0.1) = 0.1.
double PanelAudio::finDesde(const Musica& musica)
{
    return std::max(musica.largoCancion - 1, 0.1);
}

QString PanelAudio::textoSonido(std::pair<double, double> enPantalla)
{
    return QCoreApplication::translate("PanelAudio", "Sonido del tramo %1–%2")
        .arg(formatearMinutosSegundos(enPantalla.first), formatearMinutosSegundos(enPantalla.second));
}

// The song stores a start and a length, so the end is their sum: a start of 5 with a length of 30
// reads "0:05–0:35".
QString PanelAudio::textoLugar(const Musica& musica)
{
    return QCoreApplication::translate("PanelAudio", "%1–%2")
        .arg(formatearMinutosSegundos(musica.inicio), formatearMinutosSegundos(musica.inicio + musica.duracion));
}

// Reads edicion_ without a check, so callers must first know that the session is alive. No
// selection, or one of another kind, gives an empty result; callers treat that as a section not to
// show.
std::optional<EdicionVideoTipos::Pieza> PanelAudio::piezaElegida() const
{
    const auto& s = edicion_->seleccion();
    if (!s || s->caso != Seleccion::Caso::pieza)
        return std::nullopt;
    return edicion_->buscarPieza(s->id);
}

// The counterpart of piezaElegida for songs, with the same need for a live session. A selection
// has a single kind, so at most one of the two returns a value.
std::optional<Musica> PanelAudio::cancionElegida() const
{
    const auto& s = edicion_->seleccion();
    if (!s || s->caso != Seleccion::Caso::musica)
        return std::nullopt;
    return edicion_->buscarMusica(s->id);
}

// Collects the ids that decide which controls exist, and no values. Changing a volume from 1 to
// 0.8 leaves the Forma equal, while adding, removing, reordering or selecting a song makes it
// differ.
PanelAudio::Forma PanelAudio::formaActual() const
{
    Forma f;
    if (const auto p = piezaElegida())
        f.pieza = p->id;
    for (const Musica& m : edicion_->musica())
        f.canciones.append(m.id);
    if (const auto m = cancionElegida())
        f.cancion = m->id;
    return f;
}

void PanelAudio::actualizar()
{
    if (!edicion_)
        return;
    const Forma forma = formaActual();
    // An empty forma_ means nothing has been built yet. The new Forma is stored before construir
    // runs, so a nested call with the same state would not build again.
    if (!forma_ || !(*forma_ == forma)) {
        forma_ = forma;
        construir();
    }
    // Needed when nothing was rebuilt; after a rebuild it just writes the same values once more.
    mostrarValores();
}

// Replaces the whole body: first the selected piece's section, then the song list, then the
// selected song's controls. Callbacks capture ids rather than pieces or songs, because those are
// copies that would go stale after the next edit.
void PanelAudio::construir()
{
    if (cuerpo_) {
        // The body may go from inside one of its own buttons' signals.
        cuerpo_->hide();
        // Deletion waits for the event loop, so the old body is hidden first; otherwise both
        // bodies could show in the layout for a moment.
        cuerpo_->deleteLater();
    }
    // The old controls die with the old body. Clearing the pointers avoids dangling ones and tells
    // mostrarValores which sections exist, since not all of them are built again.
    silenciar_ = nullptr;
    volumenPieza_ = volumen_ = entrada_ = salida_ = desde_ = nullptr;
    anadir_ = aqui_ = quitarMusica_ = nullptr;
    filasMusica_.clear();

    cuerpo_ = new QWidget;
    auto* pila = new QVBoxLayout(cuerpo_);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->setSpacing(14);

    if (const auto pieza = piezaElegida()) {
        const QUuid id = pieza->id;
        // Where the piece plays: its source ends may be where a clip placed elsewhere starts.
        const auto lugar = edicion_ ? edicion_->ubicarPieza(id) : std::nullopt;
        // If the session cannot place the piece, its source ends are shown instead.
        pila->addWidget(new Rotulo(textoSonido(lugar.value_or(std::pair{pieza->inicio, pieza->fin})),
                                   lexend(13, QFont::DemiBold), tintaSecundaria(), cuerpo_));
        silenciar_ = new FilaInterruptor(QStringLiteral("Silenciar"), QStringLiteral("Este tramo sin sonido"),
                                         pieza->mudo, cuerpo_);
        // The id is fixed at build time, so the change goes to the piece this switch was made for.
        // The session is checked again because it can go before the panel does.
        connect(silenciar_, &FilaInterruptor::cambiado, this, [this, id](bool mudo) {
            if (edicion_)
                edicion_->silenciarPieza(id, QStringLiteral("Silenciar"), mudo);
        });
        pila->addWidget(silenciar_);
        // Built together with silenciar_, which is why mostrarValores tests just one of the two
        // pointers.
        volumenPieza_ = new FilaDeslizador(QStringLiteral("Volumen"), pieza->volumen, 0, 2, formatearPorciento,
                                           [this, id](double v) {
                                               if (edicion_)
                                                   edicion_->cambiarVolumenPieza(id, QStringLiteral("Volumen"), v);
                                           },
                                           cuerpo_);
        pila->addWidget(volumenPieza_);
        pila->addWidget(new Divisor(cuerpo_));
    }

    pila->addWidget(new Rotulo(QStringLiteral("Música"), lexend(13, QFont::DemiBold), tintaSecundaria(), cuerpo_));
    anadir_ = new BotonTavro(estiloBoton(BotonTavro::Tipo::tonal, true, 1),
                             EtiquetaBoton{QStringLiteral("musical-notes"), QStringLiteral("Añadir música…"), 16},
                             cuerpo_);
    connect(anadir_, &BotonTavro::pulsado, this, &PanelAudio::elegirMusica);
    pila->addWidget(anadir_);
    auto* pista = new Rotulo(QStringLiteral("O arrastra una canción a la línea de tiempo o al chat."), lexend(12),
                                  tintaTerciaria(), true, Qt::AlignLeft, cuerpo_);
    pila->addWidget(pista);

    const auto elegida = cancionElegida();
    for (const Musica& m : edicion_->musica()) {
        auto* fila = new FilaCancion(m, elegida && elegida->id == m.id, cuerpo_);
        const QUuid id = m.id;
        // The new selection returns as seleccionCambio and can rebuild the body while this row is
        // still emitting its signal, which is the case the delayed deletion in construir is for.
        connect(fila, &BotonBase::pulsado, this, [this, id] {
            if (edicion_)
                edicion_->ponerSeleccion(Seleccion{Seleccion::Caso::musica, id});
        });
        pila->addWidget(fila);
        filasMusica_.append(fila);
    }

    if (elegida) {
        const QUuid id = elegida->id;
        // The outer lambda captures by reference because it is used only inside construir. The
        // slider's callback lives longer, so it copies the id and the pointer to the session
        // method to call.
        auto deslizador = [&](const QString& titulo, double valor, double maximo,
                              std::function<QString(double)> formato, void (EdicionVideo::*cambio)(const QUuid&, double)) {
            auto* d = new FilaDeslizador(titulo, valor, 0, maximo, std::move(formato),
                                         [this, id, cambio](double v) {
                                             if (edicion_)
                                                 (edicion_.data()->*cambio)(id, v);
                                         },
                                         cuerpo_);
            pila->addWidget(d);
            return d;
        };
        volumen_ = deslizador(QStringLiteral("Volumen"), elegida->volumen, 1.5, formatearPorciento,
                              &EdicionVideo::cambiarVolumenMusica);
        entrada_ = deslizador(QStringLiteral("Entrada suave"), elegida->entrada, 5, segundos,
                              &EdicionVideo::cambiarEntradaMusica);
        salida_ = deslizador(QStringLiteral("Salida suave"), elegida->salida, 5, segundos,
                             &EdicionVideo::cambiarSalidaMusica);
        // Its top depends on the song, unlike the fixed limits of the other three; finDesde keeps
        // it at 0.1 or more.
        desde_ = deslizador(QStringLiteral("Empieza en la canción"), elegida->desde, finDesde(*elegida),
                            formatearMinutosSegundos, &EdicionVideo::cambiarDesdeMusica);

        auto* acciones = new QWidget(cuerpo_);
        auto* fila = new QHBoxLayout(acciones);
        fila->setContentsMargins(0, 0, 0, 0);
        aqui_ = new BotonTavro(estiloBoton(BotonTavro::Tipo::tonal, false, 0.85),
                               EtiquetaBoton{QStringLiteral("time"), QStringLiteral("Que empiece aquí"), 15}, acciones);
        connect(aqui_, &BotonTavro::pulsado, this, [this, id] {
            if (edicion_)
                edicion_->moverMusicaAlCursor(id);
        });
        quitarMusica_ = new BotonTavro(estiloBoton(BotonTavro::Tipo::peligro, false, 0.85, true),
                                       EtiquetaBoton{QStringLiteral("trash"), std::nullopt, 16}, acciones);
        // The button has no text, so the tooltip and the accessible name are what tell the user
        // and a screen reader what it does.
        quitarMusica_->setToolTip(QStringLiteral("Quitar la música (Supr)"));
        quitarMusica_->setAccessibleName(QStringLiteral("Quitar la música"));
        connect(quitarMusica_, &BotonTavro::pulsado, this, [this, id] {
            if (edicion_)
                edicion_->quitarMusica(id);
        });
        fila->addWidget(aqui_, 0, Qt::AlignVCenter);
        fila->addStretch(1);
        fila->addWidget(quitarMusica_, 0, Qt::AlignVCenter);
        pila->addWidget(acciones);
    }
    pila->addStretch(1);
    contenido_->addWidget(cuerpo_);
}

// Writes current values into controls that already exist. Each section is touched only if its
// object is selected and its controls were built; one pointer stands for the section, as construir
// makes them together.
void PanelAudio::mostrarValores()
{
    if (const auto pieza = piezaElegida(); pieza && silenciar_) {
        silenciar_->setActivo(pieza->mudo);
        volumenPieza_->ponerValor(pieza->volumen);
    }
    const auto& canciones = edicion_->musica();
    // Rows and songs run in the same order, since the Forma compares the ids in order and a
    // difference rebuilds the rows. The cast holds because construir appends nothing but
    // FilaCancion to this list.
    for (int i = 0; i < filasMusica_.size() && i < canciones.size(); ++i)
        static_cast<FilaCancion*>(filasMusica_[i])->ponerLugar(textoLugar(canciones[i]));
    // volumen_ stands for all four song sliders here.
    if (const auto m = cancionElegida(); m && volumen_) {
        volumen_->ponerValor(m->volumen);
        entrada_->ponerValor(m->entrada);
        salida_->ponerValor(m->salida);
        desde_->ponerValor(m->desde);
    }
}

void PanelAudio::elegirMusica()
{
    const QStringList elegidos =
        elegirArchivos(PedidoArchivos{QStringLiteral("Elige la música"), {TipoArchivo::audio}, false}, window());
    // The list is tested before first(), which must not be called on an empty one. The session is
    // checked after the chooser returns, as it may have gone while the chooser was open.
    if (elegidos.isEmpty() || elegidos.first().isEmpty() || !edicion_)
        return;
    // The returned task is dropped on purpose: a QCoro coroutine goes on to its end without it, so
    // the song still arrives if the panel closes.
    anadirCancion(edicion_, QUrl::fromLocalFile(elegidos.first()));
}
