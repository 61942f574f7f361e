/*
 * Builds the side panel for the document's mode and selected slide, and keeps it in step with the
 * document. Each `cambio` reaches `alCambiarObra()`, which rebuilds the content when the mode, the
 * slide index or the slide's kind changed, and otherwise only hands new values to the controls in
 * place. Slide fields write back through callbacks bound to the index they were built for. A
 * refresh takes one of two paths: `actualizarPanel_` when the mode has set it, else the fields in
 * `campos_`. Pictures are stored later, through a place in the document that is followed until
 * then.
 */
#include "presentations/editor/InspectorPresentacion.h"

#include "design/Animacion.h"
#include "design/Aviso.h"
#include "design/Fuentes.h"
#include "design/Rastro.h"
#include "design/Tokens.h"
#include "design/Velo.h"
#include "presentations/document/ObraEditable.h"
#include "presentations/document/Rotulos.h"
#include "presentations/editor/CampoFilas.h"
#include "presentations/editor/CampoImagen.h"
#include "presentations/editor/CampoNumero.h"
#include "presentations/editor/CamposTexto.h"
#include "presentations/editor/Elegir.h"
#include "presentations/editor/PanelMarca.h"
#include "presentations/editor/PanelSala.h"
#include "presentations/editor/ValoresCampo.h"

#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

// Picks the control by the field's type and wires it so that its native value (text, number,
// boolean, lines) reaches `alCambiar` as a `Valor`. `control_` keeps only the base class, and
// `ponerValor()` casts it back by the same type, so the two switches must change together.
CampoDe::CampoDe(const CampoEsquema& campo, std::optional<Valor> valor, ObraEditable* obra,
                 std::function<void(std::optional<Valor>)> alCambiar, QWidget* padre)
    : QWidget(padre), campo_(campo)
{
    const QString etiqueta = rotularCampo(campo.clave);
    // Clearing a text control writes an empty text, not an absent value.
    const auto texto = [alCambiar](QString t) { alCambiar(Valor::deTexto(std::move(t))); };
    using C = TipoCampo::Caso;
    switch (campo.tipo.caso) {
    case C::opcion:
        control_ = new Elegir(etiqueta, leerNombre(valor), opcionesDeValores(campo.tipo.opciones), false,
                              [alCambiar](QString v) { alCambiar(guardarNombre(v)); });
        break;
    case C::filas:
        // Rows take the raw `Valor` and hand it back through `alCambiar` with no conversion here;
        // the columns say how to read it.
        control_ = new CampoFilas(etiqueta, campo.tipo.columnas, valor, obra, alCambiar);
        break;
    case C::texto:
    case C::url:
        control_ = new CampoTexto(etiqueta, leerTexto(valor), QString(), texto);
        break;
    case C::parrafo:
        control_ = new CampoArea(etiqueta, leerTexto(valor), 96, false, texto);
        break;
    case C::codigo:
        control_ = new CampoArea(etiqueta, leerTexto(valor), 200, true, texto);
        break;
    case C::markdown:
        control_ = new CampoMarkdown(etiqueta, std::nullopt, leerTexto(valor), texto);
        break;
    case C::numero:
        control_ = new CampoNumero(etiqueta, leerNumero(valor), obtenerCifrasMaximas(campo.clave), false,
                                   [alCambiar](std::optional<double> n) { alCambiar(guardarNumero(n)); });
        break;
    case C::interruptor:
        // Off writes false: the slide's default may be on.
        control_ = new FilaSwitch(etiqueta, leerActivo(valor), [alCambiar](bool b) { alCambiar(Valor::deBooleano(b)); });
        break;
    case C::lista:
        control_ = new CampoLineas(etiqueta, leerLineas(valor), std::nullopt,
                                   [alCambiar](QStringList l) { alCambiar(guardarLineas(l)); });
        break;
    case C::imagen:
        control_ = new CampoImagen(etiqueta, leerRuta(valor), obra,
                                   [alCambiar](std::optional<QString> r) { alCambiar(guardarRuta(r)); });
        break;
    }
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    // The controls are made without a parent; adding them to the layout puts them under this
    // widget, which then owns them.
    capa->addWidget(control_);
}

// Shows a value that came from the document. The casts are unchecked: each case must name the
// class the constructor made for that type, such as `CampoArea` for both `parrafo` and `codigo`.
void CampoDe::ponerValor(const std::optional<Valor>& valor)
{
    using C = TipoCampo::Caso;
    switch (campo_.tipo.caso) {
    case C::opcion: static_cast<Elegir*>(control_)->ponerValor(leerNombre(valor)); break;
    case C::filas: static_cast<CampoFilas*>(control_)->ponerValor(valor); break;
    case C::texto:
    case C::url: static_cast<CampoTexto*>(control_)->ponerValor(leerTexto(valor)); break;
    case C::parrafo:
    case C::codigo: static_cast<CampoArea*>(control_)->ponerValor(leerTexto(valor)); break;
    case C::markdown: static_cast<CampoMarkdown*>(control_)->ponerValor(leerTexto(valor)); break;
    case C::numero: static_cast<CampoNumero*>(control_)->ponerValor(leerNumero(valor)); break;
    case C::interruptor: static_cast<FilaSwitch*>(control_)->ponerActivo(leerActivo(valor)); break;
    case C::lista: static_cast<CampoLineas*>(control_)->ponerLineas(leerLineas(valor)); break;
    case C::imagen: static_cast<CampoImagen*>(control_)->ponerRuta(leerRuta(valor)); break;
    }
}

// ---------------------------------------------------------------------------------------------

QStringList DialogoTipos::tiposOfrecidos()
{
    QStringList tipos;
    for (Tipo t : todosLosTipos())
        if (t != Tipo::unirse)
            tipos.append(textoTipo(t));
    return tipos;
}

DialogoTipos::DialogoTipos(ObraEditable* obra, QWidget* padre) : Dialogo(QStringLiteral("¿Qué diapositiva añades?"), padre)
{
    auto* rejilla = new QWidget;
    auto* capa = new QGridLayout(rejilla);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(10);
    for (int c = 0; c < 3; ++c)
        capa->setColumnStretch(c, 1);
    const QStringList tipos = tiposOfrecidos();
    for (int i = 0; i < tipos.size(); ++i) {
        const QString tipo = tipos[i];
        // A kind's tile: its icon in a 48-point circle over its name.
        auto* ficha = new BotonAlto(BotonTavro::Tipo::tonal, buscarIconoDeTipo(tipo), nombrarTipo(tipo),
                                    BotonAlto::Ficha{.circulo = 48, .letra = 15, .espacio = 10, .rellenoV = 16, .rellenoH = 8});
        // The document is held weakly, as it may go while the dialog is open; the dialog closes
        // either way.
        connect(ficha, &BotonBase::pulsado, this, [this, tipo, obra = QPointer<ObraEditable>(obra)] {
            if (obra)
                obra->anadirDiapositiva(tipo);
            cerrar();
        });
        // Fills row by row, three across: the fifth tile (i = 4) lands in row 1, column 1.
        capa->addWidget(ficha, i / 3, i % 3);
        botones_.append(ficha);
    }
    ponerContenido(rejilla);
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr int kEspacio = 16;

// Serves both the identity string and the tabs: the texts for `diapositiva`, `publico` and `notas`
// must match the tab values in `construir()`, or no tab would match the mode.
QString textoModo(ObraEditable::Modo modo)
{
    switch (modo) {
    case ObraEditable::Modo::diapositiva: return QStringLiteral("diapositiva");
    case ObraEditable::Modo::publico: return QStringLiteral("publico");
    case ObraEditable::Modo::notas: return QStringLiteral("notas");
    case ObraEditable::Modo::marca: return QStringLiteral("marca");
    case ObraEditable::Modo::sala: return QStringLiteral("sala");
    case ObraEditable::Modo::json: return QStringLiteral("json");
    }
    return {};
}

// Caps the selection at the last slide: a selection of 5 with 3 slides gives 2. Without slides the
// cap is 0, so a result of 0 does not prove that a slide exists.
int indiceElegido(const ObraEditable& obra)
{
    const int n = int(obra.listarDiapositivas().size());
    return std::min(obra.seleccion(), std::max(n - 1, 0));
}

// The rule between a slide's own fields and the common ones.
class Regla : public QWidget {
public:
    Regla()
    {
        setFixedHeight(9);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // 3.75 is (9 - 1.5) / 2, which centres the line in the fixed height.
        p.fillRect(QRectF(0, 3.75, width(), 1.5), bordeCampo().actual());
    }
};

// The entrance of new content: a fade from 6 points lower, then it takes itself away.
class Entrada : public QObject {
public:
    // A child of the view, so a rebuild halfway through deletes it along with the content whose
    // layout it moves.
    Entrada(QWidget* vista, QVBoxLayout* columna) : QObject(vista), vista_(vista), columna_(columna)
    {
        velo_ = new Velo(vista);
        velo_->ponerOpacidad(0);
        valor_.alCambiar([this] { paso(); });
        valor_.ir(1, 0.2, CurvaTiempo::salida());
        // Applies the current value at once instead of waiting for the animation's first step.
        paso();
    }

private:
    void paso()
    {
        const double v = std::clamp(valor_.valor(), 0.0, 1.0);
        if (velo_)
            velo_->ponerOpacidad(v);
        const QMargins m = columna_->contentsMargins();
        // The top margin shrinks from 4 + 6 = 10 at v = 0, through 7 at v = 0.5, to 4 at v = 1.
        // That 4 must equal the top margin set in `construir()`, or the content would come to rest
        // out of place.
        columna_->setContentsMargins(m.left(), 4 + int(std::round(6 * (1 - v))), m.right(), m.bottom());
        // `hecho_` keeps this to one run if the end value is reported again before the deferred
        // delete. The object cannot delete itself directly, as it is inside a callback of its own
        // `valor_`.
        if (v >= 1 && !hecho_) {
            hecho_ = true;
            delete velo_.data();
            deleteLater();
        }
    }

    QWidget* vista_;
    QVBoxLayout* columna_;
    QPointer<Velo> velo_;
    ValorSuave valor_;
    bool hecho_ = false;
};


} // namespace

QString InspectorPresentacion::tipoElegido(const ObraEditable& obra)
{
    // A missing or non-text kind reads as `portada`, and each kind in `tiposDeUnirse()` reads as
    // `unirse`. A change between two of those kinds therefore counts as no change of kind and does
    // not rebuild the panel.
    const Valor::Objeto d = obra.leerDiapositivaElegida();
    const auto tipo = d.constFind(QStringLiteral("tipo"));
    if (tipo == d.constEnd() || !tipo->esTexto())
        return QStringLiteral("portada");
    if (tiposDeUnirse().contains(tipo->texto()))
        return QStringLiteral("unirse");
    return tipo->texto();
}

InspectorPresentacion::InspectorPresentacion(ObraEditable* obra, QWidget* padre) : QScrollArea(padre), obra_(obra)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    construir();
    connect(obra, &ObraEditable::cambio, this, &InspectorPresentacion::alCambiarObra);
}

void InspectorPresentacion::alCambiarObra()
{
    if (!obra_)
        return;
    // The identity is the mode and the index, such as "notas-2". Another slide that lands on the
    // same index with the same kind only has its values refreshed, which is enough because the
    // controls write by index.
    const QString identidad = textoModo(obra_->modo()) + QLatin1Char('-') + QString::number(indiceElegido(*obra_));
    // The kind may change under the same slide (a raw JSON apply, an undo): its fields too.
    if (identidad != identidad_ || tipoElegido(*obra_) != tipo_)
        construir();
    else
        actualizar();
}

void InspectorPresentacion::construir()
{
    if (!obra_)
        return;
    // Read before the content is replaced: the first build has nothing to fade out and comes in
    // without an entrance.
    const bool habia = contenido_ != nullptr;
    if (contenido_) {
        // The old content fades out 6 points lower from where it stands, while the new one comes
        // in; its picture is taken while it is still in place.
        dejarRastro(contenido_, SalidaRastro{6, 0.2});
        // The change may come from a control of the old content, still handling its event.
        QWidget* viejo = takeWidget();
        viejo->hide();
        // `takeWidget()` hands over ownership, so the old content has to be deleted here. Left in
        // place, `setWidget()` would delete it at once, under the control that may still be
        // running.
        viejo->deleteLater();
    }
    // These belong to the old content. They are dropped before the new one is built, so no refresh
    // reaches a widget that is waiting to be deleted, and a picture notice does not outlive its
    // panel.
    campos_.clear();
    avisoImagen_ = nullptr;
    actualizarPanel_ = nullptr;
    // Records what is about to be shown; the next `cambio` is compared with these two.
    identidad_ = textoModo(obra_->modo()) + QLatin1Char('-') + QString::number(indiceElegido(*obra_));
    tipo_ = tipoElegido(*obra_);

    contenido_ = new QWidget;
    auto* columna = new QVBoxLayout(contenido_);
    columna->setContentsMargins(4, 4, 4, 4 + 24);
    columna->setSpacing(kEspacio);
    ObraEditable* obra = obra_;
    const auto modo = obra->modo();
    if (modo == ObraEditable::Modo::marca) {
        auto* panel = new PanelMarca(obra);
        columna->addWidget(panel);
        // The raw pointer holds because each rebuild resets `actualizarPanel_` before the old
        // panel's deferred delete can run.
        actualizarPanel_ = [panel] { panel->actualizar(); };
    } else if (modo == ObraEditable::Modo::sala) {
        auto* panel = new PanelSala(obra);
        columna->addWidget(panel);
        actualizarPanel_ = [panel] { panel->actualizar(); };
    } else {
        auto* pestanas = new PestanasShow({{QStringLiteral("diapositiva"), QStringLiteral("Diapositiva")},
                                           {QStringLiteral("publico"), QStringLiteral("Público")},
                                           {QStringLiteral("notas"), QStringLiteral("Notas")}},
                                          textoModo(modo));
        // A tab only sets the document's mode; rebuilding the panel is left to `alCambiarObra()`.
        // Any value other than "notas" or "publico" means the slide mode.
        connect(pestanas, &PestanasShow::elegida, this, [this](const QString& v) {
            if (!obra_)
                return;
            obra_->ponerModo(v == u"notas"     ? ObraEditable::Modo::notas
                             : v == u"publico" ? ObraEditable::Modo::publico
                                               : ObraEditable::Modo::diapositiva);
        });
        columna->addWidget(pestanas);
        const int indice = indiceElegido(*obra);
        const QPointer<ObraEditable> debil(obra);
        // Writes go to the slide the field was built for.
        const auto escribir = [debil, indice](const QString& clave) {
            // Called with a key, `escribir` gives the writer for that one field. The writer drops
            // the value when the document is gone.
            return [debil, indice, clave](std::optional<Valor> v) {
                if (debil)
                    debil->cambiarCampoDiapositiva(indice, clave, v);
            };
        };
        const Valor::Objeto d = obra->leerDiapositivaElegida();
        if (modo == ObraEditable::Modo::notas) {
            auto* notas = new CampoArea(QStringLiteral("Notas"), leerTexto(leerMiembro(d, QStringLiteral("notas"))), 260, false,
                                        [w = escribir(QStringLiteral("notas"))](QString t) { w(Valor::deTexto(t)); });
            columna->addWidget(notas);
            columna->addWidget(crearAyuda(QStringLiteral("Solo tú las ves, en la consola del presentador.")));
            // Reads the selected slide again at each refresh: `d` is a copy from build time and
            // would bring back old notes.
            actualizarPanel_ = [this, notas] {
                if (obra_)
                    notas->ponerValor(leerTexto(leerMiembro(obra_->leerDiapositivaElegida(), QStringLiteral("notas"))));
            };
        } else if (modo == ObraEditable::Modo::publico) {
            auto* extra = new CampoMarkdown(
                QStringLiteral("Lo que reciben en el teléfono"),
                QStringLiteral("Markdown: **negrita**, *cursiva*, listas, [enlaces](https://…) y código. Debajo verán «Enviarme esto»."),
                leerTexto(leerMiembro(d, QStringLiteral("extra"))),
                [w = escribir(QStringLiteral("extra"))](QString t) { w(Valor::deTexto(t)); });
            columna->addWidget(extra);
            actualizarPanel_ = [this, extra] {
                if (obra_)
                    extra->ponerValor(leerTexto(leerMiembro(obra_->leerDiapositivaElegida(), QStringLiteral("extra"))));
            };
        } else {
            // Looked up by the normalised `tipo_`, so a slide without a kind gets the fields of
            // `portada`, and the kinds that join share those of `unirse`.
            const QList<CampoEsquema> propios = listarCamposDeTipo(tipo_);
            for (int i = 0; i < propios.size(); ++i) {
                auto* campo = new CampoDe(propios[i], leerMiembro(d, propios[i].clave), obra, escribir(propios[i].clave));
                atarImagenes(campo, indice);
                columna->addWidget(campo);
                campos_.append(campo);
                // The help goes under the first field of the first slide only; a kind without
                // fields of its own shows none.
                if (i == 0 && indice == 0)
                    columna->addWidget(crearAyuda(QStringLiteral(
                        "Siempre va primero: abre la sala. Mientras esté en pantalla, los teléfonos esperan al anfitrión.")));
            }
            columna->addWidget(new Regla);
            // The common fields join `campos_` as well, so `actualizar()` refreshes them along
            // with the slide's own.
            for (const CampoEsquema& c : camposComunes()) {
                auto* campo = new CampoDe(c, leerMiembro(d, c.clave), obra, escribir(c.clave));
                atarImagenes(campo, indice);
                columna->addWidget(campo);
                campos_.append(campo);
            }
        }
    }
    // Takes the spare height, so that short content stays at the top.
    columna->addStretch(1);
    setWidget(contenido_);
    // The scroll area would paint the content on the light palette whatever the appearance.
    contenido_->setAutoFillBackground(false);

    // The new content fades in from 6 points lower.
    if (habia && !quieto())
        new Entrada(contenido_, columna);
}

// A picture picked in a field goes to the slide, and the row, it was picked for, followed
// through moves and removals until its import ends; when that place is gone nothing is stored.
void InspectorPresentacion::atarImagenes(CampoDe* campo, int indice)
{
    // Works in two steps: the outer function starts following a place, and the function it returns
    // stores the picture there later. The place is thus taken when the outer function is called,
    // not when the field is built. Everything is held weakly or by value, since the panel or the
    // document may be gone by the time the picture is ready.
    const QPointer<ObraEditable> obra(obra_);
    const QString clave = campo->campo().clave;
    const auto avisar = [yo = QPointer<InspectorPresentacion>(this)] {
        if (yo)
            yo->avisarImagenPerdida();
    };
    if (campo->campo().tipo.caso == TipoCampo::Caso::imagen) {
        // The cast relies on the `CampoDe` constructor making a `CampoImagen` for this type.
        static_cast<CampoImagen*>(campo->control())->ponerDestino(
            [obra, indice, clave]() -> CampoImagen::Destino {
                if (!obra)
                    return {};
                // `indice` only starts the following; the write uses `lugar->diapositiva`. A
                // picture picked on slide 2 goes to slide 1 if slide 0 is removed in the meantime.
                return [obra, lugar = obra->seguirLugar(indice), clave](const QString& ruta) {
                    // False tells the caller that nothing was stored.
                    if (!obra || !lugar->vigente())
                        return false;
                    obra->cambiarCampoDiapositiva(lugar->diapositiva, clave, guardarRuta(ruta));
                    return true;
                };
            },
            avisar);
    } else if (campo->campo().tipo.caso == TipoCampo::Caso::filas) {
        const QList<ColumnaEsquema> columnas = campo->campo().tipo.columnas;
        static_cast<CampoFilas*>(campo->control())->ponerDestinoFilas(
            [obra, indice, clave, columnas](int fila, const QString& columna) -> CampoImagen::Destino {
                if (!obra)
                    return {};
                return [obra, lugar = obra->seguirLugar(indice, clave, fila), clave, columnas, columna](const QString& ruta) {
                    if (!obra || !lugar->vigente())
                        return false;
                    // The rows are read now and not when the picture was picked, so edits made in
                    // between are kept: one cell changes and the whole list is written back.
                    const Valor::Objeto d = obra->listarDiapositivas().value(lugar->diapositiva);
                    QList<Valor::Objeto> filas = leerFilas(leerMiembro(d, clave), columnas);
                    // A second guard besides `vigente()`, against the rows just read: row 2 with
                    // only 2 rows left stops here instead of indexing past the end.
                    if (lugar->fila >= filas.size())
                        return false;
                    // A cell stores the route as plain text, while a picture field of the slide
                    // passes it through `guardarRuta()`.
                    filas[lugar->fila].insert(columna, Valor::deTexto(ruta));
                    obra->cambiarCampoDiapositiva(lugar->diapositiva, clave, escribirFilas(filas));
                    return true;
                };
            },
            avisar);
    }
}

void InspectorPresentacion::avisarImagenPerdida()
{
    // While one notice is up another is not added, so several lost pictures show a single notice.
    if (!contenido_ || avisoImagen_)
        return;
    auto* aviso = new Aviso(QStringLiteral("No se pudo subir la imagen."), Aviso::Tipo::aviso, QStringLiteral("alert-circle"));
    // The cast holds because `construir()` gives the content a `QVBoxLayout` in every mode.
    auto* columna = static_cast<QVBoxLayout*>(contenido_->layout());
    // Under the tabs when there are some.
    columna->insertWidget(obra_ && obra_->modo() != ObraEditable::Modo::marca && obra_->modo() != ObraEditable::Modo::sala ? 1 : 0,
                          aviso);
    avisoImagen_ = aviso;
}

// Hands fresh values to the controls in place. It counts on `alCambiarObra()` having found the
// same mode, index and kind; otherwise the fields would not match the slide.
void InspectorPresentacion::actualizar()
{
    if (!obra_)
        return;
    // The modes that set this leave `campos_` empty, so there is nothing more to refresh.
    if (actualizarPanel_) {
        actualizarPanel_();
        return;
    }
    const Valor::Objeto d = obra_->leerDiapositivaElegida();
    // Every field is set, not just the edited one, since an undo or a JSON apply may change
    // several at once.
    for (CampoDe* campo : campos_)
        campo->ponerValor(leerMiembro(d, campo->campo().clave));
}
