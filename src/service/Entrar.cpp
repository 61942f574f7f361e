/*
 * Runs a two-step sign-in inside one widget: the identifier is looked up with the service, then
 * the password is exchanged for credentials that go to `Vigia`. Step, error, busy and focus
 * changes pass through `disponer`, which lays out the current step again, and `cambio` tells
 * listeners about them. Requests run in coroutines that hold guarded pointers, so the screen may
 * be destroyed while one is pending. Animated values call back into layout and painting, and
 * `paintEvent` uses the column and marker positions that `disponer` stored last.
 */
#include "service/Entrar.h"

#include "design/Animacion.h"
#include "design/BotonBase.h"
#include "design/BotonTavro.h"
#include "design/EtiquetaBoton.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "design/Velo.h"
#include "platform/Apariencia.h"
#include "service/Acceso.h"
#include "service/Vigia.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

namespace {

// Painted by `eventFilter` on the identifier's row; the line edit's own placeholder is left empty
// so the two never overlap.
const QString ejemploCorreo = QStringLiteral("ana@correo.com");

// Strips only spaces and tabs, and only at the ends. For "  ana " the start stops at 2 and the end
// at 5, giving "ana". A blank text makes both indexes meet and returns an empty string, which
// `continuar` reports as missing.
QString recortar(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    auto blanco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (inicio < fin && blanco(texto.at(inicio)))
        ++inicio;
    while (fin > inicio && blanco(texto.at(fin - 1)))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

// A painted line of text (wrapping when asked), in one font and one colour token.
class Rotulo : public QWidget {
public:
    // The colour token is kept by reference, so it must outlive the label. Reading it at paint
    // time lets a theme change show on the next repaint.
    Rotulo(const ColorDinamico& color, QWidget* padre) : QWidget(padre), color_(color)
    {
        // Clicks on the text fall through to the step and from there to `Entrar::mousePressEvent`,
        // which focuses the field.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void poner(const QString& texto, const QFont& fuente)
    {
        texto_ = texto;
        fuente_ = fuente;
        update();
    }
    // Measures the text and font last given to `poner`, so `poner` has to run first. The huge
    // height leaves wrapping limited by the width alone.
    double altoPara(double ancho) const
    {
        return QFontMetricsF(fuente_).boundingRect(QRectF(0, 0, ancho, 1e6), Qt::TextWordWrap, texto_).height();
    }
    const QString& texto() const { return texto_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(fuente_);
        p.setPen(color_.actual());
        p.drawText(QRectF(rect()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, texto_);
    }

private:
    const ColorDinamico& color_;
    QString texto_;
    QFont fuente_;
};

// A chrome-less button: a text or an icon in one colour, dimmed while pressed.
class BotonPlano : public BotonBase {
public:
    BotonPlano(const ColorDinamico& color, QWidget* padre) : BotonBase(padre), color_(color)
    {
        // Clicking it leaves the keyboard in the field.
        setFocusPolicy(Qt::NoFocus);
    }
    void ponerTexto(const QString& texto, const QFont& fuente)
    {
        texto_ = texto;
        fuente_ = fuente;
        // `paintEvent` and `medida` prefer an icon over text, so a leftover icon would hide the
        // new text.
        icono_.clear();
        update();
    }
    void ponerIcono(const QString& icono, double lado)
    {
        icono_ = icono;
        lado_ = lado;
        update();
    }
    void ponerOpacidad(double opacidad)
    {
        opacidad_ = opacidad;
        update();
    }
    // An icon button reports a fixed 52 by 52 click area whatever its drawn size; a text button
    // reports the size of its single line.
    QSizeF medida() const
    {
        if (!icono_.isEmpty())
            return {52, 52};
        return QFontMetricsF(fuente_).size(Qt::TextSingleLine, texto_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The press dimming multiplies the opacity set from outside, so a pulsing button at 0.5 is
        // drawn at 0.3 while held.
        p.setOpacity(opacidad_ * (apretado() ? 0.6 : 1.0));
        const QColor color = color_.actual();
        if (!icono_.isEmpty()) {
            const QRectF cuadro((width() - lado_) / 2, (height() - lado_) / 2, lado_, lado_);
            pintarIon(p, icono_, cuadro, color);
            return;
        }
        p.setFont(fuente_);
        p.setPen(color);
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texto_);
    }

private:
    const ColorDinamico& color_;
    QString texto_;
    QFont fuente_;
    QString icono_;
    double lado_ = 28;
    double opacidad_ = 1;
};

} // namespace

// The underlined row around a field: a 3-point bar, brand blue while active.
class Entrar::Linea : public QWidget {
public:
    explicit Linea(QWidget* padre) : QWidget(padre)
    {
        activo_.alCambiar([this] { update(); });
    }
    void ponerActivo(bool activo)
    {
        // Compares with the animation's target, not its current value. `disponer` calls this on
        // each layout, and without the check every keystroke during the fade would start it again.
        if (activo == activo_.destino())
            return;
        activo_.ir(activo ? 1 : 0, 0.3, CurvaTiempo::salida(), !sinMovimientoSistema());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double t = std::clamp(activo_.valor(), 0.0, 1.0);
        const QColor a = bordeCampo().actual();
        const QColor b = azulMarca().actual();
        // Mixes the two colours channel by channel: 0 gives the idle border, 1 the brand blue and
        // 0.5 the midpoint. Both are read here so that the bar follows the theme.
        const QColor color = QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                              a.blueF() + (b.blueF() - a.blueF()) * t);
        p.fillRect(QRectF(0, height() - 3, width(), 3), color);
    }

private:
    ValorSuave activo_;
};

// "Haz clic aquí para escribir", pulsing between full and 45 % opacity. On the animation clock:
// minimised, under a sheet or hidden it draws nothing, and it comes back with its view.
class Entrar::TocaParaEscribir : public BotonPlano {
public:
    explicit TocaParaEscribir(QWidget* padre) : BotonPlano(azulMarca(), padre)
    {
        ponerTexto(QStringLiteral("Haz clic aquí para escribir"), lexend(15, QFont::DemiBold));
        pulso_ = new EfectoPorCuadro(this, [] { return sinMovimientoSistema(); });
        // A slow fade: 30 frames a second look the same as 60.
        pulso_->setIntervalo(1.0 / 30);
        // While the effect is quiet the text stays at full opacity; otherwise the time since the
        // last show drives the pulse.
        pulso_->alCambiar([this] { ponerOpacidad(pulso_->quieto() ? 1.0 : opacidadEn(pulso_->tiempo() - inicio_)); });
    }

    // Down to 45 % in 0.9 s and back up in as long, eased in and out both ways.
    static double opacidadEn(double t)
    {
        // A curve output of 0 maps to opacity 1, and an output of 1 maps to 0.45. Negative times
        // count as 0, so a clock reading earlier than the start still gives full opacity.
        return 1 - 0.55 * CurvaTiempo::entradaSalida().evaluar(idaYVuelta(std::max(0.0, t), kMedioPulso));
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        BotonPlano::showEvent(e);
        // Restarting the phase here makes each appearance begin fully opaque instead of partway
        // through a pulse.
        inicio_ = Reloj::compartido().ahora();
        ponerOpacidad(1);
    }

private:
    static constexpr double kMedioPulso = 0.9;
    EfectoPorCuadro* pulso_ = nullptr;
    double inicio_ = 0;
};

// The step's main button; it rises and fades in each time it appears.
class Entrar::BotonPaso : public QWidget {
public:
    explicit BotonPaso(QWidget* padre) : QWidget(padre)
    {
        boton = new BotonTavro(BotonTavro::Estilo{}, EtiquetaBoton{}, this);
        boton->setFocusPolicy(Qt::NoFocus);
        velo_ = new Velo(boton);
        visto_.alCambiar([this] { colocar(); });
    }
    // Refreshes the button's look on each layout without replaying its entrance; `aparecer` does
    // that separately. Busy disables the button, which blocks a second press while a request runs.
    void poner(const QString& texto, std::optional<QString> icono, bool ocupado, bool compacto)
    {
        estilo_.tipo = BotonTavro::Tipo::primario;
        estilo_.tamano = compacto ? BotonTavro::Tamano::normal : BotonTavro::Tamano::grande;
        // The scale must be back at 1 before `sizeHint` is read below, or the reserved size would
        // shrink along with the animation. `colocar` then applies the animated scale again.
        estilo_.escala = 1;
        boton->setEstilo(estilo_);
        boton->setEtiqueta(EtiquetaBoton{std::move(icono), texto, 22});
        boton->setEnabled(!ocupado);
        completo_ = boton->sizeHint();
        relleno_ = compacto ? 4 : 12;
        colocar();
    }
    double alto() const { return relleno_ + completo_.height(); }
    // Starts the entrance from zero. The fade runs even with reduced motion; in that case
    // `colocar` leaves out the rise and the growth.
    void aparecer()
    {
        sinMovimiento_ = sinMovimientoSistema();
        visto_.fijar(0);
        visto_.ir(1, 0.35, 0.6, true);
        colocar();
    }
    BotonTavro* boton;

private:
    // Applies one frame of the entrance. At 0 the button is 8 lower and at 96 % scale, at 0.5 it
    // is 4 lower and at 98 %, and at 1 it rests in place.
    void colocar()
    {
        const double v = visto_.valor();
        velo_->ponerOpacidad(v);
        const double desplazamiento = sinMovimiento_ ? 0 : 8 * (1 - v);
        // It grows from 96 % around its centre; its place in the layout keeps the full size.
        const double escala = sinMovimiento_ ? 1.0 : 0.96 + 0.04 * v;
        // Skips restyling when the scale has barely changed, as happens on layouts after the
        // entrance has settled.
        if (std::abs(estilo_.escala - escala) > 1e-4) {
            estilo_.escala = escala;
            boton->setEstilo(estilo_);
        }
        const QSize medida = boton->sizeHint();
        // Centres the scaled button within its full size: with a full width of 200 and a current
        // width of 192, it starts at x = 4.
        boton->setGeometry(qRound((completo_.width() - medida.width()) / 2.0),
                           qRound(relleno_ + desplazamiento + (completo_.height() - medida.height()) / 2.0), medida.width(),
                           medida.height());
    }
    BotonTavro::Estilo estilo_;
    QSize completo_;
    Velo* velo_;
    Resorte visto_{1};
    double relleno_ = 12;
    bool sinMovimiento_ = false;
};

// Builds both steps once and keeps them for the life of the screen; later changes only show, hide
// and place them. The entrance value starts at 1, so the first step appears in place without
// sliding in.
Entrar::Entrar(Vigia* vigia, std::function<void()> cerrar, QWidget* padre)
    : QWidget(padre), vigia_(vigia), cerrar_(std::move(cerrar)), marcador_(std::make_unique<Resorte>(0)),
      entrada_(std::make_unique<Resorte>(1)), salida_(std::make_unique<ValorSuave>(0))
{
    registrarFuentes();
    // Clicks anywhere give the keyboard to the step's field, never to the screen itself.
    setFocusPolicy(Qt::NoFocus);
    marcador_->alCambiar([this] { update(); });
    entrada_->alCambiar([this] { disponer(); });
    // The step left behind fades out where it stood, then goes.
    salida_->alCambiar([this] {
        // `paso_` already holds the new step when this runs, so the other index is the step being
        // left.
        QWidget* saliente = pasos_[1 - static_cast<int>(paso_)];
        const double v = std::clamp(salida_->valor(), 0.0, 1.0);
        velos_[1 - static_cast<int>(paso_)]->ponerOpacidad(v);
        if (v <= 0.001)
            saliente->hide();
    });

    if (cerrar_) {
        BotonTavro::Estilo estilo;
        estilo.tipo = BotonTavro::Tipo::tonal;
        estilo.tamano = BotonTavro::Tamano::chico;
        estilo.soloIcono = true;
        cerrarBoton_ = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("close"), std::nullopt, 20}, this);
        cerrarBoton_->setAccessibleName(QStringLiteral("Cerrar"));
        connect(cerrarBoton_, &BotonTavro::pulsado, this, [this] {
            if (cerrar_)
                cerrar_();
        });
    }

    // Both steps share the same skeleton. The names given to the labels matter: `disponer` and
    // `disponerPie` find them by "titulo" and "falla" among the direct children of each step.
    for (int i = 0; i < 2; ++i) {
        pasos_[i] = new QWidget(this);
        pasos_[i]->setObjectName(i == 0 ? QStringLiteral("pasoIdentificador") : QStringLiteral("pasoClave"));
        auto* titulo = new Rotulo(tintaPrincipal(), pasos_[i]);
        titulo->setObjectName(QStringLiteral("titulo"));
        auto* falla = new Rotulo(rojoFalla(), pasos_[i]);
        falla->setObjectName(QStringLiteral("falla"));
        toca_[i] = new TocaParaEscribir(pasos_[i]);
        connect(toca_[i], &BotonBase::pulsado, this, [this] { ponerFoco(true); });
        botonPaso_[i] = new BotonPaso(pasos_[i]);
        connect(botonPaso_[i]->boton, &BotonBase::pulsado, this, [this, i] { i == 0 ? continuar() : acceder(); });
    }

    lineaId_ = new Linea(pasos_[0]);
    campoId_ = new QLineEdit(lineaId_);
    campoId_->setPlaceholderText(QString());
    connect(campoId_, &QLineEdit::returnPressed, this, &Entrar::continuar);
    // Each edit lays the step out again because the button and the click hint depend on whether
    // the field is empty.
    connect(campoId_, &QLineEdit::textChanged, this, [this] {
        disponer();
        emit cambio();
    });

    auto* atras = new BotonPlano(azulMarca(), pasos_[1]);
    atras->ponerTexto(QStringLiteral("Atrás"), lexend(16, QFont::Bold));
    connect(atras, &BotonBase::pulsado, this, &Entrar::volver);
    atras_ = atras;

    lineaClave_ = new Linea(pasos_[1]);
    campoClave_ = new QLineEdit(lineaClave_);
    campoClave_->setEchoMode(QLineEdit::Password);
    connect(campoClave_, &QLineEdit::returnPressed, this, &Entrar::acceder);
    connect(campoClave_, &QLineEdit::textChanged, this, [this] {
        disponer();
        emit cambio();
    });
    auto* ver = new BotonPlano(tintaSecundaria(), lineaClave_);
    ver->ponerIcono(QStringLiteral("eye"), 28);
    ver->setAccessibleName(QStringLiteral("Ver la contraseña"));
    connect(ver, &BotonBase::pulsado, this, [this] { ponerVerClave(!verClave_); });
    ver_ = ver;

    // The filter on the fields keeps `foco_` in step with the real keyboard focus. The native
    // focus ring is turned off because the row's bar already shows it.
    for (QLineEdit* campo : {campoId_, campoClave_}) {
        campo->setFrame(false);
        campo->installEventFilter(this);
        campo->setAttribute(Qt::WA_MacShowFocusRect, false);
    }
    // The placeholder is painted by the field's row: its colour has an opacity of its own.
    lineaId_->installEventFilter(this);

    velos_[0] = new Velo(pasos_[0]);
    velos_[1] = new Velo(pasos_[1]);
    pasos_[1]->hide();

    // Palettes hold copies of the colours, so the fields must be dressed again when the appearance
    // changes; the painted widgets read their tokens on each paint.
    connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] {
        vestirCampos();
        update();
    });
    vestirCampos();
    resize(1000, 800);
}

Entrar::~Entrar() = default;

QString Entrar::identificador() const { return campoId_->text(); }
QString Entrar::clave() const { return campoClave_->text(); }
// Visibility also depends on the ancestors, so this returns null while the whole screen is hidden,
// even if the step has a button ready.
BotonTavro* Entrar::botonPaso() const
{
    BotonPaso* b = botonPaso_[static_cast<int>(paso_)];
    return b->isVisible() ? b->boton : nullptr;
}
QWidget* Entrar::toca() const
{
    TocaParaEscribir* t = toca_[static_cast<int>(paso_)];
    return t->isVisible() ? t : nullptr;
}

// The size follows the width between 28 and 60, then the height caps it. At 1000 by 800 the width
// gives 60 and the cap is 68, so 60 wins; at 1000 by 600 the compact cap of 45 wins. The cap comes
// last, so a very low window can go under 28.
double Entrar::tamanoTitulo(double ancho, double alto)
{
    const double k = compacto(alto) ? 0.075 : 0.085;
    return std::min(std::max(28.0, std::min(60.0, 0.06 * ancho)), k * alto);
}

// Same scheme as the title with smaller limits: 1000 by 800 gives 48, held by the upper limit, and
// 1000 by 600 gives 39, held by the compact height cap.
double Entrar::tamanoCampo(double ancho, double alto)
{
    const double k = compacto(alto) ? 0.065 : 0.07;
    return std::min(std::max(24.0, std::min(48.0, 0.05 * ancho)), k * alto);
}

void Entrar::vestirCampos()
{
    for (QLineEdit* campo : {campoId_, campoClave_}) {
        QPalette paleta = campo->palette();
        // The base must stay transparent, since the example address is painted on the row behind
        // the field.
        paleta.setColor(QPalette::Base, Qt::transparent);
        paleta.setColor(QPalette::Text, tintaPrincipal().actual());
        paleta.setColor(QPalette::Highlight, azulMarca().actual());
        paleta.setColor(QPalette::HighlightedText, sobreAzul().actual());
        paleta.setColor(QPalette::PlaceholderText, tintaTerciaria().actual(0.55));
        campo->setPalette(paleta);
    }
}

// Checks the identifier locally, then asks the service whether the account exists. Only a positive
// answer moves to the password step; otherwise the error is shown and the user stays here.
void Entrar::continuar()
{
    const QString id = recortar(campoId_->text());
    if (id.isEmpty()) {
        ponerFalla(QStringLiteral("Escribe tu correo o tu usuario."));
        return;
    }
    if (ocupado_)
        return;
    if (id.contains(QLatin1Char('@')) && !id.startsWith(QLatin1Char('@'))) {
        const QStringList piezas = id.split(QLatin1Char('@'), Qt::SkipEmptyParts);
        if (piezas.isEmpty() || !piezas.last().contains(QLatin1Char('.'))) {
            ponerFalla(QStringLiteral("Ese correo no se ve completo."));
            return;
        }
    }
    // Busy is set before the coroutine starts. QCoro tasks begin running at once, so a request
    // that finished immediately would otherwise clear the flag before it was set.
    ponerOcupado(true);
    ponerFalla(std::nullopt);
    // The lambda captures nothing and takes its data as parameters, which the coroutine frame
    // keeps. Captures would live in the temporary lambda, which is gone once the first suspension
    // returns control here.
    [](QPointer<Entrar> pantalla, QString id) -> QCoro::Task<> {
        std::optional<QString> falla;
        bool existe = false;
        try {
            existe = co_await API::buscarCuenta(id);
        } catch (const std::exception& e) {
            falla = API::describir(e);
        }
        // The screen may have been destroyed during the wait; the guarded pointer is then null and
        // nothing of it may be touched.
        if (!pantalla)
            co_return;
        if (!falla && existe) {
            pantalla->ponerPaso(Paso::clave);
            pantalla->ponerFoco(true);
        } else if (!falla && id.contains(QLatin1Char('@'))) {
            falla = QString::fromUtf8("No hay una cuenta con ese correo. Créala en ") + API::dominioWeb() + QLatin1Char('.');
        } else if (!falla) {
            falla = QString::fromUtf8("No hay ninguna cuenta con el usuario «") + id + QString::fromUtf8("».");
        }
        if (falla)
            pantalla->ponerFalla(falla);
        pantalla->ponerOcupado(false);
    }(this, id);
}

// Signs in with the trimmed identifier and the password exactly as typed, since spaces may belong
// to it. Both are copied into the coroutine, so later edits to the fields do not affect a running
// request.
void Entrar::acceder()
{
    if (campoClave_->text().isEmpty()) {
        ponerFalla(QStringLiteral("Escribe tu contraseña."));
        return;
    }
    if (ocupado_)
        return;
    ponerOcupado(true);
    ponerFalla(std::nullopt);
    [](QPointer<Entrar> pantalla, QPointer<Vigia> vigia, QString id, QString clave) -> QCoro::Task<> {
        std::optional<API::Credenciales> resultado;
        std::optional<QString> falla;
        try {
            // No earlier key goes with this sign-in's session: it may be another account's. The
            // session object revokes those with their own account's session.
            auto entrada = API::entrar(id, clave, std::nullopt);
            resultado = co_await std::move(entrada);
        } catch (const std::exception& e) {
            falla = API::describir(e);
        }
        // A sign-in that succeeded is handed over even if the screen is gone.
        if (resultado && vigia)
            vigia->iniciarSesion(*resultado);
        if (!pantalla)
            co_return;
        if (falla) {
            pantalla->ponerFalla(falla);
            // The rejected password is removed while the error stays visible. Once busy ends
            // below, the empty field also makes `disponerPie` hide the button.
            pantalla->campoClave_->clear();
        }
        pantalla->ponerOcupado(false);
    }(this, vigia_, recortar(campoId_->text()), campoClave_->text());
}

// Returns to the identifier, which keeps its text, and drops the password, the error and the
// password's visibility. Focus comes last because `ponerFoco` picks the field from the current
// step.
void Entrar::volver()
{
    campoClave_->clear();
    ponerFalla(std::nullopt);
    ponerVerClave(false);
    ponerPaso(Paso::identificador);
    ponerFoco(true);
}

void Entrar::ponerPaso(Paso paso)
{
    if (paso_ == paso)
        return;
    // Must be assigned before `entrarPaso` and before the fade-out reports a value, as both choose
    // their widgets from it.
    paso_ = paso;
    marcador_->ir(static_cast<int>(paso), 0.4, 0.6, !sinMovimientoSistema());
    entrarPaso();
    emit cambio();
}

void Entrar::entrarPaso()
{
    const int i = static_cast<int>(paso_);
    // Restarts the fade-out of the step being left; the constructor's callback applies it and
    // hides that step near zero.
    salida_->fijar(1);
    salida_->ir(0, 0.3, CurvaTiempo::salida(), true);
    // The step is shown before the button is tested below, because a child of a hidden parent
    // never counts as visible.
    pasos_[i]->show();
    entrada_->fijar(0);
    entrada_->ir(1, 0.55, 1, true);
    // A button still shown from an earlier visit needs its entrance replayed here; one that was
    // hidden gets it from `disponerPie` when it appears.
    if (botonPaso_[i]->isVisible())
        botonPaso_[i]->aparecer();
    disponer();
}

void Entrar::ponerFalla(const std::optional<QString>& falla)
{
    // Two empty values compare equal, so clearing an error that is not there causes neither layout
    // nor signal.
    if (falla_ == falla)
        return;
    falla_ = falla;
    disponer();
    emit cambio();
}

void Entrar::ponerOcupado(bool ocupado)
{
    if (ocupado_ == ocupado)
        return;
    ocupado_ = ocupado;
    disponer();
    emit cambio();
}

void Entrar::ponerFoco(bool foco)
{
    // The keyboard focus is requested even when `foco_` is already true, because the flag stays
    // set while another window is active. If the field gains focus at once, `eventFilter` has
    // already updated the flag and the check below avoids a second signal.
    if (foco)
        (paso_ == Paso::identificador ? campoId_ : campoClave_)->setFocus(Qt::OtherFocusReason);
    if (foco_ == foco)
        return;
    foco_ = foco;
    disponer();
    emit cambio();
}

void Entrar::ponerVerClave(bool ver)
{
    if (verClave_ == ver)
        return;
    verClave_ = ver;
    campoClave_->setEchoMode(ver ? QLineEdit::Normal : QLineEdit::Password);
    // The cast relies on the constructor having stored a `BotonPlano` in `ver_`.
    auto* boton = static_cast<BotonPlano*>(ver_);
    boton->ponerIcono(ver ? QStringLiteral("eye-off") : QStringLiteral("eye"), 28);
    boton->setAccessibleName(ver ? QStringLiteral("Ocultar la contraseña") : QStringLiteral("Ver la contraseña"));
    emit cambio();
}

bool Entrar::eventFilter(QObject* objeto, QEvent* evento)
{
    if ((objeto == campoId_ || objeto == campoClave_) && (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut)) {
        // Leaving for another window keeps the step's focus.
        const bool dentro = evento->type() == QEvent::FocusIn
                         || static_cast<QFocusEvent*>(evento)->reason() == Qt::ActiveWindowFocusReason;
        // Acts on a loss of focus or on the first gain. A gain while the flag is already set, such
        // as coming back from another window, needs no new layout.
        if (!dentro || !foco_) {
            foco_ = dentro;
            disponer();
            emit cambio();
        }
    }
    // Runs before the row's own paint event, which still follows and only adds the bottom bar. The
    // field is painted later, as a child, with a transparent base, so the example stays visible.
    if (objeto == lineaId_ && evento->type() == QEvent::Paint && campoId_->text().isEmpty()) {
        QPainter p(lineaId_);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(campoId_->font());
        p.setPen(tintaTerciaria().actual(0.55));
        QRectF cuadro = campoId_->geometry();
        cuadro.adjust(2 + campoId_->textMargins().left() + 1, 0, 0, 0);
        p.drawText(cuadro, Qt::AlignLeft | Qt::AlignVCenter, ejemploCorreo);
    }
    return QWidget::eventFilter(objeto, evento);
}

void Entrar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ponerFoco(true);
}

void Entrar::resizeEvent(QResizeEvent*) { disponer(); }

void Entrar::mousePressEvent(QMouseEvent*) { ponerFoco(true); }

// Stacks the error, the click hint and the main button under the field and returns the y where the
// step ends. With y at 200, a gap of 20 and an error 22 high, the next item starts at 242. Absent
// items are hidden and take no room.
double Entrar::disponerPie(QWidget* contenedor, double y, double ancho)
{
    const int i = contenedor == pasos_[0] ? 0 : 1;
    const bool compacta = compacto(height());
    const double espacio = compacta ? 10 : 20;
    auto* falla = contenedor->findChild<Rotulo*>(QStringLiteral("falla"), Qt::FindDirectChildrenOnly);
    if (falla_) {
        falla->poner(*falla_, lexend(17, QFont::Bold));
        const double alto = falla->altoPara(ancho);
        falla->setGeometry(0, qRound(y), qRound(ancho), qCeil(alto));
        falla->show();
        y += alto + espacio;
    } else {
        falla->hide();
    }
    const QString texto = i == 0 ? campoId_->text() : campoClave_->text();
    // The hint appears only for an empty field without focus, when nothing else tells the user
    // where to type.
    const bool verToca = texto.isEmpty() && !foco_;
    if (verToca) {
        const QSizeF m = toca_[i]->medida();
        toca_[i]->setGeometry(0, qRound(y), qCeil(m.width()) + 2, qCeil(m.height()) + 8);
        if (!toca_[i]->isVisible())
            toca_[i]->show();
        y += m.height() + 8 + espacio;
    } else {
        toca_[i]->hide();
    }
    // Busy keeps the button on screen even if the field is emptied during a request, so the
    // waiting text stays visible.
    const bool verBoton = !texto.isEmpty() || ocupado_;
    if (verBoton) {
        const bool etiquetaPaso = i == 1;
        botonPaso_[i]->poner(ocupado_ ? QStringLiteral("Un momento…") : (etiquetaPaso ? QStringLiteral("Entrar") : QStringLiteral("Siguiente")),
                             ocupado_ ? std::nullopt : std::optional<QString>(etiquetaPaso ? QStringLiteral("log-in") : QStringLiteral("arrow-forward")),
                             ocupado_, compacta);
        // The extra 8 leaves room for the entrance, which starts the button 8 lower; without it
        // the bottom would be clipped.
        const double alto = botonPaso_[i]->alto() + 8;
        botonPaso_[i]->setGeometry(0, qRound(y), qRound(ancho), qCeil(alto));
        // The entrance plays only when the button was not visible, so further typing does not
        // restart it.
        if (!botonPaso_[i]->isVisible()) {
            botonPaso_[i]->show();
            botonPaso_[i]->aparecer();
        }
        y += alto;
    } else {
        botonPaso_[i]->hide();
    }
    return y;
}

// Places everything for the current size and state, and is cheap to call again: edits, resizes,
// state changes and each entrance frame end up here. Only the current step is placed; the one
// being left keeps its last geometry while it fades.
void Entrar::disponer()
{
    const double W = width();
    const double H = height();
    const bool compacta = compacto(H);
    const double titulo = tamanoTitulo(W, H);
    const double campo = tamanoCampo(W, H);
    const double arriba = compacta ? 12 : 44;

    double yCabecera = arriba + 42;
    if (cerrarBoton_) {
        const QSize m = cerrarBoton_->sizeHint();
        cerrarBoton_->setGeometry(qRound(W - 32 - m.width()), qRound(arriba), m.width(), m.height());
        yCabecera = arriba + std::max<double>(42, m.height());
    }

    // The column keeps 32 free on each side and stops at 760. A width of 1000 gives 760 starting
    // at x = 120; a width of 500 gives 436 starting at x = 32.
    columnaAncho_ = std::max(0.0, std::min(760.0, W - 64));
    columnaX_ = (W - columnaAncho_) / 2;
    const double espacioColumna = compacta ? 18 : 40;
    const double espacioPaso = compacta ? 10 : 20;
    QFont fuenteCampo = lexend(campo, QFont::DemiBold);
    for (QLineEdit* c : {campoId_, campoClave_})
        if (c->font() != fuenteCampo)
            c->setFont(fuenteCampo);
    const double altoCampo = QFontMetricsF(fuenteCampo).height() + 6;
    // The password row is at least 52 high before the added 24, to fit the eye button; the
    // identifier row depends on the text height alone.
    const double altoLinea = std::max(altoCampo, paso_ == Paso::clave ? 52.0 : 0.0) + 24;

    // The current step, laid out from its top.
    const int i = static_cast<int>(paso_);
    QWidget* contenedor = pasos_[i];
    double y = 0;
    auto* rotulo = contenedor->findChild<Rotulo*>(QStringLiteral("titulo"), Qt::FindDirectChildrenOnly);
    if (paso_ == Paso::clave) {
        auto* atras = static_cast<BotonPlano*>(atras_);
        const QSizeF m = atras->medida();
        atras->setGeometry(0, 0, qCeil(m.width()) + 4, qCeil(m.height()) + 8);
        y += m.height() + 8 + espacioPaso;
    }
    rotulo->poner(paso_ == Paso::identificador ? QStringLiteral("¿Cuál es tu correo o usuario?") : QStringLiteral("Tu contraseña"),
                  lexend(titulo, QFont::ExtraBold));
    const double altoTitulo = rotulo->altoPara(columnaAncho_);
    rotulo->setGeometry(0, qRound(y), qRound(columnaAncho_), qCeil(altoTitulo));
    y += altoTitulo + espacioPaso;

    Linea* linea = paso_ == Paso::identificador ? lineaId_ : lineaClave_;
    linea->setGeometry(0, qRound(y), qRound(columnaAncho_), qCeil(altoLinea));
    linea->ponerActivo(foco_);
    QLineEdit* editor = paso_ == Paso::identificador ? campoId_ : campoClave_;
    // Takes 60 off the password field, 52 for the eye button and 8 for the gap, so long passwords
    // do not run under it.
    const double anchoEditor = columnaAncho_ - (paso_ == Paso::clave ? 52 + 8 : 0);
    editor->setGeometry(0, qRound((altoLinea - altoCampo) / 2), qRound(std::max(0.0, anchoEditor)), qCeil(altoCampo));
    if (paso_ == Paso::clave)
        ver_->setGeometry(qRound(columnaAncho_ - 52), qRound((altoLinea - 52) / 2), 52, 52);
    y += altoLinea + espacioPaso;
    y = disponerPie(contenedor, y, columnaAncho_);
    const double altoPaso = y;

    // Free height shared by the flexible spaces; the one above the column has its limits.
    const double altoMarcador = 6;
    // Adds up the fixed heights so that the rest can be shared out. At a height of 800 with 500 of
    // content, 288 is free; a third of it, 96, lies between 24 and 160 and becomes the gap above
    // the marker.
    const double contenido = yCabecera + altoMarcador + espacioColumna + altoPaso;
    const int flexibles = compacta ? 2 : 3;
    const double libre = std::max(0.0, H - contenido - 12);
    const double minimo = compacta ? 12 : 24;
    const double maximo = compacta ? 28 : 0.2 * H;
    // `std::clamp` needs its lower bound not to exceed the upper one, which the inner maximum
    // guarantees. At a height of 600 with 400 of content, half of the free 188 is 94, cut to the
    // compact limit of 28.
    const double hueco = std::clamp(libre / flexibles, minimo, std::max(minimo, maximo));
    marcadorY_ = yCabecera + hueco;
    const double yPaso = marcadorY_ + altoMarcador + espacioColumna;

    const double v = std::clamp(entrada_->valor(), 0.0, 1.0);
    const double desde = sinMovimientoSistema() ? 0 : 48;
    // The entering step slides in from 48 to the right: at half progress it is 24 away. With
    // reduced motion the offset is 0 and only the fade remains.
    contenedor->setGeometry(qRound(columnaX_ + desde * (1 - v)), qRound(yPaso), qRound(columnaAncho_), qCeil(altoPaso));
    if (Velo* velo = velos_[static_cast<int>(paso_)])
        velo->ponerOpacidad(v);
    // The marker is painted by this widget at the stored position, so moving the children alone
    // would leave it behind.
    update();
}

void Entrar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.fillRect(rect(), rellenoNeutro().actual());

    const bool compacta = compacto(height());
    const double tamano = compacta ? 22 : 26;
    QFont palabra = conTracking(lexendZetta(tamano, QFont::ExtraBold), -0.08 * tamano);
    p.setFont(palabra);
    p.setPen(azulMarca().actual());
    const double arriba = compacta ? 12 : 44;
    // Repeats the header height used in `disponer`, so the word stays centred on the close button;
    // the two must change together.
    const double altoCabecera = cerrarBoton_ ? std::max(42, cerrarBoton_->sizeHint().height()) : 42;
    p.drawText(QRectF(32, arriba, width() - 64, altoCabecera), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TAVRO"));

    // The step marker: the reached steps long and blue, the others short and veiled.
    const double avance = marcador_->valor();
    double x = columnaX_;
    for (int i = 0; i < 2; ++i) {
        // Gives how far each mark is reached. At progress 0 the first mark is 44 wide and the
        // second 28; at 0.5 the second is 36 and half coloured; at 1 both are 44.
        const double t = std::clamp(avance - i + 1, 0.0, 1.0);
        const double ancho = 28 + 16 * t;
        const QColor a = veloTinta().actual();
        const QColor b = azulMarca().actual();
        // Alpha is mixed too, unlike in the field's bar, because the unreached mark uses a veil
        // colour.
        const QColor color = QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                              a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
        QPainterPath capsula;
        capsula.addRoundedRect(QRectF(x, marcadorY_, ancho, 6), 3, 3);
        p.fillPath(capsula, color);
        // Advances by the animated width, so the second mark is pushed along if the first one
        // changes size.
        x += ancho + 8;
    }
}
