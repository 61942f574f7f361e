/*
 * Shows the training block: four painted figures, the card language tabs and, when there are any,
 * chips with the models the answers went into. The FuenteEntrenar holds the data; its cambio
 * signal calls seguir, which copies the state into the widgets, and a chosen tab goes the other
 * way through setIdioma. Each time the section is shown it hands the current key to the source.
 * Without a source it still displays, with zeros, a dash for the precision and Spanish selected.
 */
#include "settings/SeccionEntrenar.h"

#include "design/Chip.h"
#include "design/Dibujo.h"
#include "design/Flujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/PestanasGota.h"
#include "design/Tokens.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/TextoAjuste.h"
#include "training/runs/NombreModelo.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kEspacioPanel = 16;
constexpr int kRelleno = 16;
constexpr qreal kRadioPanel = 26;
constexpr qreal kRadioCifra = 18;
constexpr qreal kOpacidadFondo = 0.05;
constexpr int kEspacioCifras = 8;
constexpr int kAltoCifra = 62;
constexpr qreal kIconoCifra = 15;
constexpr int kEspacio = 8;
constexpr qreal kAltoPestanas = 46;

// A soft rounded panel in the primary text colour at 5 %.
class Suave final : public QWidget {
public:
    Suave(qreal radio, QWidget* padre) : QWidget(padre), radio_(radio) { repintarConTema(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is resolved at paint time, so a repaint after a theme change picks up the new
        // shade.
        p.setBrush(tintaPrincipal().actual(kOpacidadFondo));
        p.drawPath(rectanguloRedondeado(QRectF(rect()), radio_));
    }

private:
    qreal radio_;
};

// One figure: icon and value over the caption, centred, 62 high.
class Cifra final : public QWidget {
public:
    Cifra(const QString& icono, const ColorDinamico& color, const QString& nombre, QWidget* padre)
        : QWidget(padre), icono_(icono), color_(color), nombre_(nombre)
    {
        setFixedHeight(kAltoCifra);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repintarConTema(this);
    }
    // An unchanged value returns early and costs no repaint. The accessible name joins value and
    // caption, for example "3 racha", because the painted text is invisible to a screen reader.
    void setValor(const QString& valor)
    {
        if (valor == valor_)
            return;
        valor_ = valor;
        setAccessibleName(valor_ + QLatin1Char(' ') + nombre_);
        update();
    }
    QString valor() const { return valor_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tintaPrincipal().actual(kOpacidadFondo));
        p.drawPath(rectanguloRedondeado(QRectF(rect()), kRadioCifra));

        // The value shrinks down to 60 % rather than wrap.
        QFont f = lexend(19, QFont::Bold);
        f.setStyleHint(QFont::Monospace);
        // Room for the value: the width less 8 on each side, the icon of 15 and the gap of 4. A
        // figure 100 wide leaves 65.
        const qreal disponible = width() - 2 * kEspacio - kIconoCifra - 4;
        // Each pass measures the current size and, if it is too wide, sets the next one: 19,
        // 18.05, 17.1 and so on down to 11.4. That last size is not measured again, so the elision
        // below handles a value that still does not fit.
        for (qreal escala = 1; escala > 0.6; escala -= 0.05) {
            if (QFontMetricsF(f).horizontalAdvance(valor_) <= disponible)
                break;
            f.setPointSizeF(19 * (escala - 0.05));
        }
        const QFont pie = lexend(11, QFont::Medium);
        // The metrics are taken after the loop because they must match the final font size.
        const QFontMetricsF mv(f), mp(pie);
        const qreal altoTotal = mv.height() + 4 + mp.height();
        const qreal arriba = (height() - altoTotal) / 2;
        const QString valor = mv.elidedText(valor_, Qt::ElideRight, disponible);
        const qreal anchoFila = kIconoCifra + 4 + mv.horizontalAdvance(valor);
        // Icon, gap and value are centred as one unit. With a width of 100 and a value 41 wide the
        // unit measures 60, so the icon starts at 20 and the text at 39.
        const qreal x = (width() - anchoFila) / 2;
        pintarIon(p, icono_, QRectF(x, arriba + (mv.height() - kIconoCifra) / 2, kIconoCifra, kIconoCifra),
                  color_.actual());
        // The vertical position is the baseline, hence the ascent added to the top of the line.
        dibujarTexto(p, QPointF(x + kIconoCifra + 4, arriba + mv.ascent()), valor, f, tintaPrincipal().actual());
        const QString nombre = mp.elidedText(nombre_, Qt::ElideRight, width() - 2 * kEspacio);
        dibujarTexto(p, QPointF((width() - mp.horizontalAdvance(nombre)) / 2, arriba + mv.height() + 4 + mp.ascent()),
                     nombre, pie, tintaTerciaria().actual());
    }

private:
    QString icono_;
    ColorDinamico color_;
    QString nombre_;
    QString valor_;
};

// The default locale decides digit grouping and the percent sign for all four figures.
QLocale localeUsuario()
{
    return QLocale();
}

} // namespace

// With 120 answered, 3 of them today, and 5 counted here today, the result is 120 + 2 = 122. If
// the service already reports 7 for today, the difference is not subtracted and 120 stays. Without
// service data the result is simply today's count.
int SeccionEntrenar::calcularTotal(int hoy, const std::optional<FuenteEntrenar::Aportes>& aportes)
{
    const int respondidas = aportes ? aportes->answered : 0;
    const int deHoy = aportes ? aportes->today : 0;
    // Answers of today that the service has not counted yet are added to its total.
    return hoy > deHoy ? respondidas + (hoy - deHoy) : respondidas;
}

// The accuracy is a fraction, so 0.876 becomes 87.6 and is shown as 88 with the locale's percent
// sign. A dash stands for unknown, which keeps it apart from a real 0.
QString SeccionEntrenar::textoPrecision(const std::optional<FuenteEntrenar::Aportes>& aportes)
{
    if (!aportes || !aportes->accuracyOnGold)
        return QStringLiteral("—");
    const QLocale l = localeUsuario();
    return l.toString(qRound(*aportes->accuracyOnGold * 100)) + l.percent();
}

SeccionEntrenar::SeccionEntrenar(FuenteEntrenar* fuente, std::function<std::optional<QString>()> llave, QWidget* padre)
    : QWidget(padre), fuente_(fuente), llave_(std::move(llave))
{
    auto* exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    auto* grupo = new GrupoAjustes(QStringLiteral("Entrenar"), this);
    exterior->addWidget(grupo);
    auto* panel = new Suave(kRadioPanel, grupo);
    grupo->agregar(panel);
    panel_ = new QVBoxLayout(panel);
    panel_->setContentsMargins(kRelleno, kRelleno, kRelleno, kRelleno);
    panel_->setSpacing(kEspacioPanel);

    auto* fila = new QHBoxLayout;
    fila->setSpacing(kEspacioCifras);
    // The order matters: seguir fills the figures by position, 0 for today, 1 for the total, 2 for
    // the streak and 3 for the precision.
    const struct {
        const char* icono;
        const ColorDinamico& color;
        const char* nombre;
    } cifras[] = {{"flash", azulMarca(), "hoy"},
                  {"checkmark", azulMarca(), "total"},
                  {"flame", naranjaAviso(), "racha"},
                  {"trophy", verdeExito(), "precisión"}};
    for (const auto& c : cifras) {
        auto* cifra = new Cifra(QString::fromLatin1(c.icono), c.color, QString::fromUtf8(c.nombre), panel);
        fila->addWidget(cifra, 1);
        cifras_.append(cifra);
    }
    panel_->addLayout(fila);

    auto* idioma = new QWidget(panel);
    auto* colIdioma = new QVBoxLayout(idioma);
    colIdioma->setContentsMargins(0, 0, 0, 0);
    colIdioma->setSpacing(kEspacio);
    colIdioma->addWidget(new TextoAjuste(QStringLiteral("Tarjetas en"), lexend(13, QFont::DemiBold), tintaSecundaria(), idioma));
    // The enum travels as an int inside the QVariant. The initial choice, the handler below and
    // seguir use the same conversion, so that the values compare equal.
    pestanas_ = new PestanasGota({{QVariant::fromValue(static_cast<int>(FuenteEntrenar::Idioma::es)), QStringLiteral("Español")},
                                  {QVariant::fromValue(static_cast<int>(FuenteEntrenar::Idioma::en)), QStringLiteral("English")},
                                  {QVariant::fromValue(static_cast<int>(FuenteEntrenar::Idioma::ambos)), QStringLiteral("Ambos")}},
                                 QVariant::fromValue(static_cast<int>(fuente_ ? fuente_->idioma() : FuenteEntrenar::Idioma::es)),
                                 std::nullopt, kAltoPestanas, true, idioma);
    colIdioma->addWidget(pestanas_);
    panel_->addWidget(idioma);
    connect(pestanas_, &PestanasGota::elegida, this, [this](const QVariant& valor) {
        if (fuente_)
            fuente_->setIdioma(static_cast<FuenteEntrenar::Idioma>(valor.toInt()));
    });
    if (fuente_)
        connect(fuente_, &FuenteEntrenar::cambio, this, &SeccionEntrenar::seguir);
    seguir();
}

// Returns the displayed texts in the order of the figures. The cast holds because the constructor
// puts only Cifra objects into cifras_.
QStringList SeccionEntrenar::valores() const
{
    QStringList v;
    for (QWidget* c : cifras_)
        v << static_cast<Cifra*>(c)->valor();
    return v;
}

// Can be called at any time and any number of times; it reads everything from the source again and
// keeps no sums of its own.
void SeccionEntrenar::seguir()
{
    const int hoy = fuente_ ? fuente_->hoy() : 0;
    const auto aportes = fuente_ ? fuente_->aportes() : std::nullopt;
    const QLocale l = localeUsuario();
    static_cast<Cifra*>(cifras_.at(0))->setValor(l.toString(hoy));
    static_cast<Cifra*>(cifras_.at(1))->setValor(l.toString(calcularTotal(hoy, aportes)));
    static_cast<Cifra*>(cifras_.at(2))->setValor(l.toString(fuente_ ? fuente_->calcularRacha() : 0));
    static_cast<Cifra*>(cifras_.at(3))->setValor(textoPrecision(aportes));

    const QStringList modelos = aportes ? aportes->contributedTo : QStringList();
    // The chips are rebuilt only when the list differs, so a change in the figures alone does not
    // recreate widgets. chips_ begins empty, and an empty list therefore builds nothing.
    if (modelos != chips_) {
        chips_ = modelos;
        // Deleting the block also removes it from the panel's layout and destroys its chips. The
        // pointer is cleared at once because an empty list creates no replacement.
        delete modelos_;
        modelos_ = nullptr;
        if (!chips_.isEmpty()) {
            // Two steps up from the tabs: their parent is the language block, whose parent is the
            // panel. Another wrapper around the tabs would make this land on the wrong widget.
            auto* panel = pestanas_->parentWidget()->parentWidget();
            modelos_ = new QWidget(panel);
            auto* col = new QVBoxLayout(modelos_);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(kEspacio);
            col->addWidget(new TextoAjuste(QStringLiteral("Tus respuestas entraron a"), lexend(13, QFont::DemiBold),
                                           tintaSecundaria(), modelos_));
            auto* envoltura = new QWidget(modelos_);
            auto* flujo = new Flujo(kEspacio, envoltura);
            for (const QString& m : chips_)
                flujo->addWidget(new Chip(formatearNombreModelo(m), false, envoltura));
            col->addWidget(envoltura);
            // Index 1 places the block between the row of figures and the language block.
            panel_->insertWidget(1, modelos_);
        }
    }
    // The source has the last word on the language, so the tabs follow it even when the change
    // came from elsewhere.
    if (fuente_)
        pestanas_->setSeleccion(QVariant::fromValue(static_cast<int>(fuente_->idioma())));
}

void SeccionEntrenar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The key is read on each showing and not once at construction, so a session that changed in
    // between is taken into account. With no key function, the source is told that there is none.
    if (fuente_)
        fuente_->usarLlave(llave_ ? llave_() : std::nullopt);
}
