/*
 * Turns the results of a training run into a column of cards: accuracy with its gain, small
 * figures, the loss curve, coverage by question kind, and accuracy by group. The constructor walks
 * through the progress data from top to bottom and passes each finished section to agregar(),
 * which places it, records it and applies its entrance. Data that is missing removes its card or
 * figure, while the accuracy card stays and shows a dash. Static helpers prepare the texts and the
 * order apart from the widgets.
 */
#include "models/ResultadosModelo.h"

#include "design/Aparecer.h"
#include "design/BarraQueSube.h"
#include "design/CifraQueSube.h"
#include "design/ColorDinamico.h"
#include "design/Curva.h"
#include "design/Dibujo.h"
#include "design/FilaBarra.h"
#include "design/Formatos.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "models/CuadroDato.h"
#include "models/TarjetaSuave.h"
#include "models/Utilidades.h"
#include "settings/base/TextoAjuste.h"
#include "training/runs/NombreModelo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QtMath>
#include <QVBoxLayout>

#include <unicode/uloc.h>

#include <cmath>

namespace {

constexpr int kEntreSecciones = 18;
constexpr qreal kAltoCurva = 160;
constexpr qreal kAltoPildora = 28;

// The gain pill: an arrow and the points on the gain's colour at 14 %.
class PildoraGanancia final : public QWidget {
public:
    explicit PildoraGanancia(ResultadosModelo::Ganancia g, QWidget* padre = nullptr) : QWidget(padre), g_(std::move(g))
    {
        repintarConTema(this);
        // The size follows from the text, so g_ must already be set; it is initialised before the
        // constructor body runs.
        setFixedSize(sizeHint());
        setAccessibleName(g_.texto);
    }
    // The width adds up the left padding, the arrow, the gap, the text and the right padding: a
    // text 40 wide gives 10 + 12 + 3 + 40 + 10 = 75. paintEvent() uses the same sums, starting the
    // text at 25 and leaving it 75 - 35 = 40, so the two must change together.
    QSize sizeHint() const override
    {
        const qreal texto = QFontMetricsF(fuente()).horizontalAdvance(g_.texto);
        return QSize(qCeil(10 + 12 + 3 + texto + 10), int(kAltoPildora));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const ColorDinamico& color = g_.sube ? verdeExito() : rojoFalla();
        p.fillPath(capsula(QRectF(rect())), color.actual(0.14));
        const qreal medio = height() / 2.0;
        pintarIon(p, g_.sube ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down"), QRectF(10, medio - 6, 12, 12),
                  color.actual());
        p.setFont(fuente());
        p.setPen(color.actual());
        p.drawText(QRectF(25, 0, width() - 35, height()), Qt::AlignLeft | Qt::AlignVCenter, g_.texto);
    }

private:
    // Shared by measuring and painting; with different fonts the text would not fit the computed
    // width.
    static QFont fuente() { return lexend(14, QFont::Bold); }
    ResultadosModelo::Ganancia g_;
};

// Makes a widget with a column layout free of margins and hands the layout back through `columna`.
// The widget has no parent yet: the caller must put it in a layout or a card, which then owns it.
QWidget* columnaSin(int espacio, QVBoxLayout** columna)
{
    auto* w = new QWidget;
    *columna = new QVBoxLayout(w);
    (*columna)->setContentsMargins(0, 0, 0, 0);
    (*columna)->setSpacing(espacio);
    return w;
}

} // namespace

// Turns a language code into a Spanish name. Two codes have names fixed here, the rest are asked
// of ICU, and a code without a usable name is shown itself.
QString ResultadosModelo::nombrarIdioma(const QString& codigo)
{
    if (codigo == u"mix")
        return QStringLiteral("Mezclados");
    if (codigo == u"ht")
        return QStringLiteral("Criollo haitiano");
    QString nombre = codigo;
    const QByteArray id = codigo.toUtf8();
    // ICU takes a C string, so an embedded null would cut the code short and name another
    // language. The size limit leaves room for the terminator within ICU's own capacity for
    // identifiers.
    if (!id.isEmpty() && !id.contains('\0') && id.size() < ULOC_FULLNAME_CAPACITY) {
        UChar buffer[256];
        UErrorCode estado = U_ZERO_ERROR;
        // When the buffer is too small, ICU reports an error and returns the length it needed; the
        // checks on the status and on n keep such a result from being read.
        const int32_t n = uloc_getDisplayName(id.constData(), "es_PR", buffer, 256, &estado);
        // ICU answers the code itself when it has no name for it.
        if (U_SUCCESS(estado) && estado != U_USING_DEFAULT_WARNING && n > 0 && n < 256)
            nombre = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n);
    }
    return conInicialMayuscula(nombre);
}

// Gives the change in accuracy in percentage points, or nothing unless both measurements exist.
// From 0.80 to 0.853 is 5.3 points up. The text holds the size without a sign, since the arrow and
// colour of the pill show the direction.
std::optional<ResultadosModelo::Ganancia> ResultadosModelo::ganancia(const Progreso& p)
{
    if (!p.antes || !p.antes->exactitud || !p.despues || !p.despues->exactitud)
        return std::nullopt;
    Ganancia g;
    g.puntos = (*p.despues->exactitud - *p.antes->exactitud) * 100;
    // A gain of exactly 0 counts as a gain; a value that is not a number does not.
    g.sube = g.puntos >= 0;
    g.texto = formatearDecimal(std::fabs(g.puntos), 1);
    return g;
}

// Sorts a copy by the saved order, so the progress data stays as it came.
QList<Grupo> ResultadosModelo::familiasOrdenadas(const Progreso& p)
{
    QList<Grupo> familias = p.familias;
    ordenarFamilias(familias, ordenFamiliasGuardado());
    return familias;
}

// Needs just the earlier measurement, so the line can appear even when there is no gain to show.
std::optional<QString> ResultadosModelo::textoAntes(const Progreso& p)
{
    if (!p.antes || !p.antes->exactitud)
        return std::nullopt;
    return QStringLiteral("Antes ") + formatearPorcentaje(p.antes->exactitud, 1);
}

// Builds the sections in display order. The number given to agregar() belongs to the section, from
// 3 to 9, and does not close up when an earlier section is left out.
ResultadosModelo::ResultadosModelo(const Progreso& p, std::optional<QString> pantalla, QWidget* padre)
    : QWidget(padre), pantalla_(std::move(pantalla))
{
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(kEntreSecciones);

    // 1. The accuracy card.
    {
        QVBoxLayout* c = nullptr;
        QWidget* cuerpo = columnaSin(12, &c);
        c->addWidget(new TextoAjuste(QStringLiteral("Exactitud"), lexend(13, QFont::DemiBold), tintaSecundaria()));
        auto* fila = new QHBoxLayout;
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(12);
        const QFont grande = conTracking(lexendZetta(48, QFont::Bold), -3.84);
        // The figure and the dash share one object name, so a lookup by name finds whichever is
        // present.
        if (p.despues && p.despues->exactitud) {
            auto* cifra = new CifraQueSube(*p.despues->exactitud, [](double v) { return formatearPorcentaje(v, 1); },
                                           pantalla_, grande, tintaPrincipal());
            cifra->setObjectName(QStringLiteral("cifraExactitud"));
            fila->addWidget(cifra, 0, Qt::AlignVCenter);
        } else {
            auto* raya = new TextoAjuste(QString::fromUtf8("—"), grande, tintaPrincipal());
            raya->setObjectName(QStringLiteral("cifraExactitud"));
            raya->setLineas(1);
            fila->addWidget(raya, 0, Qt::AlignVCenter);
        }
        // Without a gain there is no pill, and the stretch after it keeps the figure at the left.
        if (auto g = ganancia(p)) {
            auto* pildora = new PildoraGanancia(*g);
            pildora->setObjectName(QStringLiteral("pildoraGanancia"));
            fila->addWidget(pildora, 0, Qt::AlignVCenter);
        }
        fila->addStretch(1);
        c->addLayout(fila);
        if (auto antes = textoAntes(p)) {
            auto* t = new TextoAjuste(*antes, lexend(13), tintaTerciaria());
            t->setObjectName(QStringLiteral("textoAntes"));
            c->addWidget(t);
        }
        agregar(new TarjetaSuave(std::nullopt, std::nullopt, cuerpo), 3);
    }

    // 2. The tiles: the calibration error and the duration, sharing the width.
    {
        auto* tiras = new QWidget;
        auto* fila = new QHBoxLayout(tiras);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(12);
        // Both tiles have the same stretch: two share the width equally, and one alone takes all
        // of it. The row is added even if neither has data.
        if (p.despues && p.despues->ece)
            fila->addWidget(new CuadroDato(QStringLiteral("contrast"), QStringLiteral("Calibración (ECE)"),
                                           formatearDecimal(*p.despues->ece, 3)), 1);
        if (p.segundos)
            fila->addWidget(new CuadroDato(QStringLiteral("time"), QString::fromUtf8("Duró"), formatearLapso(p.segundos)), 1);
        tiras->setObjectName(QStringLiteral("cuadros"));
        agregar(tiras, 4);
    }

    // 3. The loss.
    if (p.perdidas.size() >= 2) {
        auto* curva = new Curva(p.perdidas, azulMarca(), 10, 2.2);
        curva->setFixedHeight(int(kAltoCurva));
        // The card's header shows the last loss recorded, not the lowest.
        auto* tarjeta = new TarjetaSuave(QString::fromUtf8("Pérdida"), formatearDecimal(p.perdidas.last(), 4), curva);
        tarjeta->setObjectName(QStringLiteral("tarjetaPerdida"));
        agregar(tarjeta, 5);
    }

    // 4. When it answers.
    if (!p.abstencion.isEmpty()) {
        QVBoxLayout* c = nullptr;
        QWidget* cuerpo = columnaSin(12, &c);
        // One entry for each question kind. The heading gives the accuracy, while the bar and the
        // line under it both show the coverage: with a coverage of 0.7 the model answers 70 % of
        // the time.
        for (const Abstencion& a : p.abstencion) {
            QVBoxLayout* e = nullptr;
            QWidget* entrada = columnaSin(6, &e);
            auto* fila = new QHBoxLayout;
            fila->setContentsMargins(0, 0, 0, 0);
            auto* tipo = new TextoAjuste(rotularTipoPregunta(a.tipo), lexend(15, QFont::DemiBold), tintaPrincipal());
            tipo->setLineas(1);
            fila->addWidget(tipo, 1);
            auto* acierta = new TextoAjuste(QStringLiteral("acierta ") + formatearPorcentaje(a.exactitud, 0),
                                            lexend(13, QFont::DemiBold), verdeExito());
            acierta->setLineas(1);
            acierta->setDerecha(true);
            fila->addWidget(acierta, 0);
            e->addLayout(fila);
            e->addWidget(new BarraQueSube(a.cobertura, azulMarca(), 6, 0, pantalla_));
            e->addWidget(new TextoAjuste(QStringLiteral("Responde ") + formatearPorcentaje(a.cobertura, 0) +
                                             QStringLiteral(" de las veces"),
                                         lexend(12), tintaTerciaria()));
            c->addWidget(entrada);
        }
        auto* tarjeta = new TarjetaSuave(QString::fromUtf8("Cuándo responde"), std::nullopt, cuerpo);
        tarjeta->setObjectName(QStringLiteral("tarjetaAbstencion"));
        agregar(tarjeta, 6);
    }

    // 5–7. The groups.
    if (QWidget* t = tarjetaGrupos(QStringLiteral("Idiomas"), p.idiomas, &ResultadosModelo::nombrarIdioma)) {
        t->setObjectName(QStringLiteral("tarjetaIdiomas"));
        agregar(t, 7);
    }
    if (QWidget* t = tarjetaGrupos(QStringLiteral("Tipos de pregunta"), p.tipos, &rotularTipoPregunta)) {
        t->setObjectName(QStringLiteral("tarjetaTipos"));
        agregar(t, 8);
    }
    // The title counts the families even when there are none, but then tarjetaGrupos() returns
    // null and no card appears. Family names have no translation, so the function gives them back
    // unchanged.
    if (QWidget* t = tarjetaGrupos(QString::fromUtf8("Familias · ") + QString::number(p.familias.size()), familiasOrdenadas(p),
                                   [](const QString& n) { return n; })) {
        t->setObjectName(QStringLiteral("tarjetaFamilias"));
        agregar(t, 9);
    }
}

// The cast holds because the constructor installs a QVBoxLayout before the first call. The section
// joins the layout before its entrance is applied, so by then it already has its parent.
void ResultadosModelo::agregar(QWidget* seccion, int orden)
{
    static_cast<QVBoxLayout*>(layout())->addWidget(seccion);
    secciones_.append(seccion);
    Aparecer::aplicar(seccion, pantalla_, orden, false);
}

// Builds a card with one bar for each group, in the order received; sorting is up to the caller.
// An empty list gives null, which the callers test before naming and adding the card.
QWidget* ResultadosModelo::tarjetaGrupos(const QString& titulo, const QList<Grupo>& grupos,
                                         const std::function<QString(const QString&)>& nombrar)
{
    if (grupos.isEmpty())
        return nullptr;
    QVBoxLayout* c = nullptr;
    QWidget* cuerpo = columnaSin(0, &c);
    for (int i = 0; i < grupos.size(); ++i) {
        QString nombre = nombrar(grupos[i].nombre);
        // Done after `nombrar`, so the lookup sees the original key with its underscores: a family
        // "a_b" is shown as "a b".
        nombre.replace(u'_', u' ');
        // The row's index goes along with pantalla_, so each bar is told its own position in the
        // card.
        auto* fila = new FilaBarra(nombre, grupos[i].exactitud, 13, 132, pantalla_, i);
        fila->setFixedHeight(30);
        c->addWidget(fila);
    }
    return new TarjetaSuave(titulo, std::nullopt, cuerpo);
}
