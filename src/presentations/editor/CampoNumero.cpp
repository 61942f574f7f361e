/*
 * Writes and reads numbers as text, and lets the user type one on a keypad inside a dialog. Button
 * presses and the keyboard both end in the static Teclado::pulsar, which works out the next text;
 * the display then repaints from escrito_. "Listo" hands over that text, which confirmarNumero
 * converts for the owner's callback. The field's own value changes only through ponerValor, so the
 * owner has to call it for the button to show the result.
 */
#include "presentations/editor/CampoNumero.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "presentations/editor/CamposTexto.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <limits>

// Whole values go through qint64 so that 1e15 reads "1000000000000000" and not "1e+15". The upper
// bound is exclusive because 2^63 itself does not fit, and converting an out-of-range double is
// undefined. NaN and infinities fail the finite test and take the last line.
QString escribirNumero(double valor)
{
    constexpr double limite = 9223372036854775808.0; // 2^63
    if (std::isfinite(valor) && valor == std::trunc(valor) && valor >= -limite && valor < limite)
        return QString::number(qint64(valor));
    return QString::number(valor, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> confirmarNumero(QString texto)
{
    // "12." becomes "12" and gives 12, while "." becomes empty and gives none.
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    if (texto.isEmpty())
        return std::nullopt;
    // The C conversion over the whole text, whatever the desktop's locale.
    const QByteArray bytes = texto.toLatin1();
    double valor = 0;
    // The whole text must be consumed: "1.2.3" stops at the second point, so `fin` falls short and
    // the result is none. A value out of range comes back as an error.
    const auto [fin, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), valor);
    if (error != std::errc() || fin != bytes.constData() + bytes.size())
        return std::nullopt;
    return valor;
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr qreal kAnchoCelda = 44;
constexpr qreal kAltoCelda = 56;
constexpr qreal kEspacioCeldas = 8;
constexpr qreal kTecla = 76;

QFont fuenteCifras() { return conTracking(lexendZetta(26, QFont::Bold), -2); }

// The point takes a cell but is no digit: "12.5" counts 3.
qsizetype contarCifras(const QString& texto)
{
    return texto.size() - texto.count(QLatin1Char('.'));
}

} // namespace

// The typed characters, one cell each, and the outlined slot of the next digit.
class Teclado::Pantalla : public QWidget {
public:
    explicit Pantalla(const Teclado* teclado) : teclado_(teclado)
    {
        aparicion_.alCambiar([this] { update(); });
        // At rest from the start, so a text the keypad opens with is drawn at full size.
        aparicion_.fijar(1);
        setFixedHeight(int(kAltoCelda));
        repintarConTema(this);
    }

    void cambio(const QString& antes, const QString& ahora)
    {
        // A new character grows in from 0.6 of its size.
        if (ahora.size() > antes.size()) {
            aparicion_.fijar(0);
            aparicion_.ir(1, 0.25, 0.5, !sinMovimientoSistema());
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QString& escrito = teclado_->escrito_;
        // One extra cell for the next digit while the limit allows it. With cifras_ at 3, "12"
        // gives n = 3 and a row of 3 × 44 + 2 × 8 = 148, centred by `x`; "12.5" is full and takes
        // 4 cells, 200 wide.
        const qsizetype n = escrito.size() + (contarCifras(escrito) < teclado_->cifras_ ? 1 : 0);
        const qreal total = n * kAnchoCelda + std::max<qsizetype>(0, n - 1) * kEspacioCeldas;
        qreal x = (width() - total) / 2;
        const QFont f = fuenteCifras();
        p.setFont(f);
        for (qsizetype i = 0; i < n; ++i, x += kAnchoCelda + kEspacioCeldas) {
            QRectF celda(x, 0, kAnchoCelda, kAltoCelda);
            p.save();
            if (i == escrito.size() - 1) {
                // A spring can pass its target, so the cap of 1.2 holds the scale to 0.6 + 0.4 ×
                // 1.2 = 1.08, and the opacity has its own cap at 1. Moving to the cell's centre
                // and back makes it grow from the middle.
                const qreal a = std::clamp(aparicion_.valor(), 0.0, 1.2);
                const qreal escala = 0.6 + 0.4 * a;
                p.setOpacity(std::clamp(a, 0.0, 1.0));
                p.translate(celda.center());
                p.scale(escala, escala);
                p.translate(-celda.center());
            }
            p.fillPath(rectanguloRedondeado(celda, 14), carril().actual(0.55));
            if (i == escrito.size()) {
                p.setPen(QPen(azulMarca().actual(), 2));
                p.drawPath(rectanguloRedondeado(celda.adjusted(1, 1, -1, -1), 13));
            } else {
                p.setPen(tintaPrincipal().actual());
                p.drawText(celda, Qt::AlignCenter, escrito.mid(i, 1));
            }
            p.restore();
        }
    }

private:
    const Teclado* teclado_;
    Resorte aparicion_;
};

// Works out the text after one key and returns it unchanged when the key is refused. The point
// skips the digit limit. With `cifras` at 3, "" and "." give "0.", "0" and "7" give "7", and "125"
// and "4" stay "125". Erasing an empty text leaves it empty.
QString Teclado::pulsar(const QString& escrito, const QString& tecla, int cifras, bool decimal)
{
    if (tecla == borrar)
        return escrito.left(std::max<qsizetype>(0, escrito.size() - 1));
    const bool punto = tecla == u".";
    if (punto && (!decimal || escrito.contains(QLatin1Char('.'))))
        return escrito;
    if (!punto && contarCifras(escrito) >= cifras)
        return escrito;
    if (escrito == u"0" && !punto)
        return tecla;
    if (escrito.isEmpty() && punto)
        return QStringLiteral("0.");
    return escrito + tecla;
}

Teclado::Teclado(const QString& inicial, int cifras, bool decimal, std::function<void(QString)> listo, QWidget* padre)
    : QWidget(padre), inicial_(inicial), cifras_(cifras), decimal_(decimal), escrito_(inicial)
{
    setFocusPolicy(Qt::StrongFocus);
    pantalla_ = new Pantalla(this);

    auto* rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(20);
    rejilla->setVerticalSpacing(12);
    QStringList claves;
    for (int d = 1; d <= 9; ++d)
        claves.append(QString::number(d));
    claves << (decimal_ ? QStringLiteral(".") : QString()) << QStringLiteral("0") << borrar;
    for (int i = 0; i < claves.size(); ++i) {
        const QString clave = claves[i];
        // The empty key at index 9 (row 3, column 0) stands where the point would be; a spacer of
        // the same size keeps "0" in the middle column.
        if (clave.isEmpty()) {
            rejilla->addItem(new QSpacerItem(int(kTecla), int(kTecla)), i / 3, i % 3);
            continue;
        }
        auto* tecla = new BotonRedondo(BotonTavro::Tipo::tonal, kTecla, 4);
        // The keys do not take the focus, so typing still reaches keyPressEvent after a mouse
        // press.
        tecla->setFocusPolicy(Qt::NoFocus);
        if (clave == borrar) {
            tecla->ponerIcono(QStringLiteral("arrow-back"), 26);
            tecla->setAccessibleName(QStringLiteral("Borrar"));
        } else {
            tecla->ponerTexto(clave, fuenteCifras());
            tecla->setAccessibleName(clave);
        }
        connect(tecla, &BotonBase::pulsado, this, [this, clave] { pulsar(clave); });
        rejilla->addWidget(tecla, i / 3, i % 3);
        teclas_.append(tecla);
    }

    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::primario;
    estilo.tamano = BotonTavro::Tamano::normal;
    estilo.flexible = true;
    listo_ = new BotonTavro(estilo, EtiquetaBoton{QStringLiteral("checkmark"), QStringLiteral("Listo"), 20});
    listo_->setFocusPolicy(Qt::NoFocus);
    listo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(listo_, &BotonBase::pulsado, this, [this, listo = std::move(listo)] {
        if (listo)
            listo(escrito_);
    });

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(22);
    columna->addWidget(pantalla_);
    columna->addLayout(rejilla);
    columna->setAlignment(rejilla, Qt::AlignHCenter);
    columna->addWidget(listo_);
}

void Teclado::pulsar(const QString& tecla)
{
    const QString antes = escrito_;
    escrito_ = pulsar(escrito_, tecla, cifras_, decimal_);
    if (escrito_ != antes)
        pantalla_->cambio(antes, escrito_);
}

void Teclado::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Showing the keypad starts again from the initial text, and the focus goes to it so that
    // typing works at once.
    escrito_ = inicial_;
    pantalla_->update();
    setFocus(Qt::OtherFocusReason);
}

void Teclado::keyPressEvent(QKeyEvent* e)
{
    if (e->isAutoRepeat()) {
        // A held key counts once: its repeats are accepted here and go no further.
        e->accept();
        return;
    }
    const QString texto = e->text();
    // Only the digits 0–9: "²", "½" or other scripts' digits would confirm to nothing.
    if (!texto.isEmpty() && texto[0] >= QLatin1Char('0') && texto[0] <= QLatin1Char('9')) {
        pulsar(texto.left(1));
        return;
    }
    if (texto == u"." || texto == u",") {
        pulsar(QStringLiteral("."));
        return;
    }
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        pulsar(borrar);
        return;
    }
    // Left to the parent, so that keys such as Return and Escape can reach the dialog.
    e->ignore();
}

// ---------------------------------------------------------------------------------------------

namespace {

QString textoDe(std::optional<double> valor)
{
    return valor ? escribirNumero(*valor) : QStringLiteral("—");
}

} // namespace

CampoNumero::CampoNumero(const QString& etiqueta, std::optional<double> valor, int cifras, bool decimal,
                         std::function<void(std::optional<double>)> alCambiar, QWidget* padre)
    : QWidget(padre)
    , etiqueta_(etiqueta)
    , valor_(valor)
    , cifras_(cifras)
    , decimal_(decimal)
    , alCambiar_(std::move(alCambiar))
{
    boton_ = new BotonValor(BotonTavro::Tipo::tonal, BotonValor::Marca{QStringLiteral("keypad"), 18, false, false},
                            textoDe(valor_), conTracking(lexendZetta(17, QFont::Bold), -1));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(8);
    columna->addWidget(crearRotulo(etiqueta));
    columna->addWidget(boton_);
    connect(boton_, &BotonBase::pulsado, this, &CampoNumero::abrir);
}

void CampoNumero::ponerValor(std::optional<double> valor)
{
    valor_ = valor;
    boton_->ponerValor(boton_->marca(), textoDe(valor_));
}

void CampoNumero::abrir()
{
    // One dialog at a time. The dialog deletes itself on closing, which turns the QPointer null
    // and lets the next press open a new one.
    if (dialogo_)
        return;
    dialogo_ = new Dialogo(etiqueta_, window());
    dialogo_->setAttribute(Qt::WA_DeleteOnClose);
    // The callback holds a copy of alCambiar_ and a QPointer to the dialog, not `this`: the owner
    // may destroy this field while it handles the new value. The dialog is checked after that call
    // for the same reason.
    QPointer<Dialogo> dialogo = dialogo_;
    teclado_ = new Teclado(valor_ ? escribirNumero(*valor_) : QString(), cifras_, decimal_,
                           [dialogo, alCambiar = alCambiar_](const QString& texto) {
                               if (alCambiar)
                                   alCambiar(confirmarNumero(texto));
                               if (dialogo)
                                   dialogo->accept();
                           });
    dialogo_->ponerContenido(teclado_);
    dialogo_->botonPorDefecto(teclado_->botonListo());
    dialogo_->open();
}
