/*
 * Edits the output settings of the whole video: frame shape, fit, background colour and frame
 * rate. Each control copies the session's current settings, changes one field and passes the copy
 * to cambiar(), which drops unchanged values, records an undo step, stores the settings and
 * schedules a rebuild. The controls are marked again by mostrar(), which runs on ajustesCambio and
 * tamanoOriginalCambio and reads everything back from the session. The free crop row is the
 * exception: it changes no settings and sends the user to the geometry tool.
 */
#include "video/inspector/PanelFormato.h"

#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "video/inspector/ControlesInspector.h"
#include "video/inspector/FilaOpcion.h"
#include "video/requests/EdicionVideo.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using F = AjustesVideo::Formato;
using E = AjustesVideo::Encaje;
using Fo = AjustesVideo::Fondo;

struct OpcionFormato {
    F formato;
    const char* icono;
    const char* titulo;
    const char* uso;
};

// The constructor makes one row per entry in this order, and mostrar() pairs row i with entry i.
// Texts go through fromUtf8 because some hold accented letters.
const OpcionFormato formatos[] = {
    {F::original, "film", "Original", "Como se grabó"},
    {F::vertical, "phone-portrait", "Vertical 9:16", "Historias, Reels, TikTok"},
    {F::horizontal, "phone-landscape", "Horizontal 16:9", "YouTube, pantallas"},
    {F::cuadrado, "square", "Cuadrado 1:1", "Publicaciones"},
    {F::retrato, "tablet-portrait", "Retrato 4:5", "Publicaciones altas"},
};

// The position of a value in these two lists is also its chip's index, which mostrar() looks up to
// mark the chosen chip.
const QList<Fo> fondosOfrecidos{Fo::negro, Fo::blanco, Fo::azul};
const QList<int> cuadrosOfrecidos{24, 30, 60};

// Takes a reference to match the naming function crearChips expects for its value type. A value
// outside the three cases gives an empty text.
QString nombreFondo(const Fo& f)
{
    switch (f) {
    case Fo::negro: return QStringLiteral("Negro");
    case Fo::blanco: return QStringLiteral("Blanco");
    case Fo::azul: return QStringLiteral("Azul Tavro");
    }
    return {};
}

QString nombreCuadros(const int& fps)
{
    return QString::number(fps) + QStringLiteral(" fps");
}

} // namespace

PanelFormato::PanelFormato(EdicionVideo& edicion, QWidget* padre) : QWidget(padre), edicion_(&edicion)
{
    auto* pila = new QVBoxLayout(this);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->setSpacing(16);

    tamano_ = new Rotulo(QString(), lexend(13), tintaSecundaria(), this);
    pila->addWidget(tamano_);

    auto* filas = new QVBoxLayout;
    filas->setSpacing(8);
    // This row is kept out of filasFormato_, so mostrar() never marks it as the chosen format.
    libre_ = new FilaOpcion(QStringLiteral("crop"), QStringLiteral("Libre"), QStringLiteral("Recórtala a mano, a tu gusto"),
                            false, this);
    libre_->ponerSiguiente();
    connect(libre_, &FilaOpcion::pulsado, this, [this] {
        if (!edicion_)
            return;
        // A local copy of the guarded pointer is needed because edicion_ is a member and goes with
        // the panel. The copy also turns null if the session itself is destroyed during the tool
        // change, hence the second check.
        QPointer<EdicionVideo> edicion = edicion_;
        // This panel goes with the tool change: nothing of it is touched after.
        if (edicion->herramienta() != Herramienta::geometria)
            edicion->ponerHerramienta(Herramienta::geometria);
        if (edicion)
            edicion->empezarRecorte();
    });
    filas->addWidget(libre_);
    for (const auto& o : formatos) {
        auto* fila = new FilaOpcion(QString::fromLatin1(o.icono), QString::fromUtf8(o.titulo), QString::fromUtf8(o.uso),
                                    false, this);
        const F formato = o.formato;
        connect(fila, &FilaOpcion::pulsado, this, [this, formato] {
            if (!edicion_)
                return;
            // Starting from a copy of the live settings keeps the other fields as they are.
            AjustesVideo a = edicion_->ajustes();
            a.formato = formato;
            cambiar(a, QStringLiteral("Formato"));
        });
        filas->addWidget(fila);
        filasFormato_.append(fila);
    }
    pila->addLayout(filas);

    auto* encaje = new QWidget(this);
    auto* filaEncaje = new QHBoxLayout(encaje);
    filaEncaje->setContentsMargins(0, 0, 0, 0);
    filaEncaje->setSpacing(8);
    // The order matters: mostrar() takes button 0 as the one for encajar and the other as the one
    // for llenar.
    const QList<std::tuple<E, QString, QString>> encajes{
        {E::encajar, QStringLiteral("contract"), QStringLiteral("Entero, con barras")},
        {E::llenar, QStringLiteral("expand"), QStringLiteral("Llenar, recortando")},
    };
    for (const auto& [caso, icono, texto] : encajes) {
        BotonTavro::Estilo estilo;
        estilo.tipo = BotonTavro::Tipo::tonal;
        estilo.tamano = BotonTavro::Tamano::chico;
        estilo.soloIcono = false;
        estilo.presionado = false;
        estilo.flexible = true;
        estilo.escala = 0.85;
        auto* b = new BotonTavro(estilo, EtiquetaBoton{icono, texto, 15}, encaje);
        // The handler outlives this list, so it captures the value itself and not the loop's
        // reference into it.
        const E elegido = caso;
        connect(b, &BotonTavro::pulsado, this, [this, elegido] {
            if (!edicion_)
                return;
            AjustesVideo a = edicion_->ajustes();
            a.encaje = elegido;
            cambiar(a, QStringLiteral("Encaje"));
        });
        filaEncaje->addWidget(b, 1, Qt::AlignVCenter);
        encajes_.append(b);
    }
    pila->addWidget(new Propiedad(QStringLiteral("Cómo llena el cuadro"), encaje, this));

    const AjustesVideo& a = edicion.ajustes();
    // The settings read here only choose the chip marked at first. The handler reads the session
    // again on each press, so it builds on changes made since.
    fondos_ = crearChips<Fo>(fondosOfrecidos, a.fondo, nombreFondo, [this](const Fo& f) {
        if (!edicion_)
            return;
        AjustesVideo nuevos = edicion_->ajustes();
        nuevos.fondo = f;
        cambiar(nuevos, QStringLiteral("Fondo"));
    });
    pila->addWidget(new Propiedad(QStringLiteral("Fondo"), fondos_, this));
    cuadros_ = crearChips<int>(cuadrosOfrecidos, a.fps, nombreCuadros, [this](const int& fps) {
        if (!edicion_)
            return;
        AjustesVideo nuevos = edicion_->ajustes();
        nuevos.fps = fps;
        cambiar(nuevos, QStringLiteral("Cuadros por segundo"));
    });
    pila->addWidget(new Propiedad(QStringLiteral("Cuadros por segundo"), cuadros_, this));
    pila->addStretch(1);

    connect(&edicion, &EdicionVideo::ajustesCambio, this, &PanelFormato::mostrar);
    connect(&edicion, &EdicionVideo::tamanoOriginalCambio, this, &PanelFormato::mostrar);
    mostrar();
}

// The arguments fill the numbered places in order, width first, so a 1080 by 1920 result reads
// "1080 × 1920".
QString PanelFormato::textoTamano(const AjustesVideo& ajustes, QSizeF tamanoOriginal)
{
    const QSize s = ajustes.calcularTamano(tamanoOriginal.width(), tamanoOriginal.height());
    // One translatable text with both numbers.
    return QCoreApplication::translate("PanelFormato", "Tamaño final: %1 × %2").arg(s.width()).arg(s.height());
}

void PanelFormato::cambiar(const AjustesVideo& nuevos, const QString& nombre)
{
    // This is the check that keeps a press on the already chosen option from adding an undo step
    // or a rebuild.
    if (!edicion_ || nuevos == edicion_->ajustes())
        return;
    // Recorded before ponerAjustes, while the session still holds the old settings. The key
    // carries the field's name, for example "ajustesFondo", so changes to different fields do not
    // share a key.
    edicion_->recordarAgrupando(nombre, QStringLiteral("ajustes") + nombre);
    edicion_->ponerAjustes(nuevos);
    edicion_->programarReconstruccion();
}

void PanelFormato::mostrar()
{
    if (!edicion_)
        return;
    const AjustesVideo& a = edicion_->ajustes();
    tamano_->setTexto(textoTamano(a, edicion_->tamanoOriginal()));
    for (int i = 0; i < filasFormato_.size(); ++i)
        filasFormato_[i]->marcar(formatos[i].formato == a.formato);
    for (int i = 0; i < encajes_.size(); ++i) {
        BotonTavro::Estilo e = encajes_[i]->estilo();
        // The two comparisons agree for exactly one button. With llenar chosen, button 0 gives
        // true == false and stays tonal, while button 1 gives false == false and becomes primary.
        e.tipo = (i == 0) == (a.encaje == E::encajar) ? BotonTavro::Tipo::primario : BotonTavro::Tipo::tonal;
        encajes_[i]->setEstilo(e);
    }
    // indexOf gives the chip's position, 2 for azul, and -1 for a colour that is not offered.
    fondos_->ponerElegida(int(fondosOfrecidos.indexOf(a.fondo)));
    // A rate set elsewhere (25, 50) marks no chip.
    cuadros_->ponerElegida(int(cuadrosOfrecidos.indexOf(a.fps)));
}
