/*
 * Builds a fixed-size sheet that explains either today's answers or the streak. The constructor
 * reads the numbers from the `Mazo` once, passes them through the static text functions and lays
 * out the results: badge, number and caption on top, then the explanation, then a block of data
 * rows if there are any. The small widgets defined here paint themselves from the strings they
 * were given, so an open sheet does not follow later changes in the counts.
 */
#include "training/cards/HojaContador.h"

#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "settings/base/TextoAjuste.h"
#include "training/cards/ContadoresEntrenar.h"
#include "training/cards/Mazo.h"
#include "training/runs/NombreModelo.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal kInsignia = 56;
constexpr qreal kIcono = 26;
constexpr qreal kRellenoDatos = 16;
constexpr qreal kEntreDatos = 10;
constexpr qreal kRadioDatos = 20;
constexpr qreal kHueco = 8;

// The counter's colour at 18 % in a circle, its icon on top.
class Insignia final : public QWidget {
public:
    Insignia(QString icono, ColorDinamico color, QWidget* padre) : QWidget(padre), icono_(std::move(icono)), color_(std::move(color))
    {
        setFixedSize(int(kInsignia), int(kInsignia));
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The same colour serves twice: at 0.18 opacity for the disc and at full strength for the
        // icon painted over it, so the disc has to come first.
        p.setBrush(color_.actual(0.18));
        p.drawEllipse(QRectF(rect()));
        pintarIon(p, icono_, QRectF((kInsignia - kIcono) / 2, (kInsignia - kIcono) / 2, kIcono, kIcono), color_.actual());
    }

private:
    QString icono_;
    ColorDinamico color_;
};

// Label and value rows in a soft rounded block.
class BloqueDatos final : public QWidget {
public:
    BloqueDatos(QList<HojaContador::Dato> datos, QWidget* padre) : QWidget(padre), datos_(std::move(datos))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height depends on the number of rows, which is set at construction and does not
        // change afterwards, so it can be fixed here.
        setFixedHeight(sizeHint().height());
        repintarConTema(this);
    }
    QSize sizeHint() const override
    {
        const qreal fila = QFontMetricsF(lexend(14, QFont::DemiBold)).height();
        const int n = int(datos_.size());
        // Two paddings, n rows and the n - 1 gaps between them: two rows take 32 + 2 × `fila` +
        // 10. The formula expects at least one row; the constructor of the sheet adds no block for
        // an empty list. `paintEvent` steps through the rows with the same font and gaps.
        return QSize(200, int(std::ceil(2 * kRellenoDatos + n * fila + (n - 1) * kEntreDatos)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillPath(rectanguloRedondeado(QRectF(rect()), kRadioDatos), tintaPrincipal().actual(0.05));
        const qreal fila = QFontMetricsF(lexend(14, QFont::DemiBold)).height();
        qreal y = kRellenoDatos;
        for (const HojaContador::Dato& d : datos_) {
            const QRectF r(kRellenoDatos, y, width() - 2 * kRellenoDatos, fila);
            const QFont fv = lexend(14, QFont::DemiBold);
            const QFont fe = lexend(14);
            // Both whole when they fit; else the label keeps up to half the row and the value is cut.
            const qreal wl = QFontMetricsF(fe).horizontalAdvance(d.etiqueta) + 1;
            const qreal wv = QFontMetricsF(fv).horizontalAdvance(d.valor) + 1;
            const qreal libre = r.width() - kHueco;
            // With 300 free, a label of 100 and a value of 260 do not fit: the label keeps its 100
            // and the value is cut to 200. A label of 250 beside a value of 80 gets max(150, 220)
            // = 220, so there the label is cut and the value stays whole. Half the row is thus the
            // label's guaranteed share, not its limit.
            const qreal ae = wl + wv <= libre ? wl : std::min(wl, std::max(libre / 2, libre - wv));
            const qreal av = libre - ae;
            p.setFont(fv);
            p.setPen(tintaPrincipal().actual());
            // Drawn right-aligned in the whole row but cut to `av`, so it ends at least `kHueco`
            // short of the label's share.
            p.drawText(r, Qt::AlignVCenter | Qt::AlignRight, QFontMetricsF(fv).elidedText(d.valor, Qt::ElideRight, av));
            p.setFont(fe);
            p.setPen(tintaSecundaria().actual());
            p.drawText(QRectF(r.left(), r.top(), ae, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetricsF(fe).elidedText(d.etiqueta, Qt::ElideRight, ae));
            y += fila + kEntreDatos;
        }
    }

private:
    QList<HojaContador::Dato> datos_;
};

// The big number, drawn in the wide face on one line.
class Cifra final : public QWidget {
public:
    Cifra(QString texto, QWidget* padre) : QWidget(padre), texto_(std::move(texto)) { repintarConTema(this); }
    QSize sizeHint() const override
    {
        const QFontMetricsF m(fuente());
        // Measured with the same `fuente()` that paints, so the tracking counts in both; the 4 is
        // spare width on top of the measured advance.
        return QSize(int(std::ceil(m.horizontalAdvance(texto_) + 4)), int(std::ceil(m.height())));
    }
    static QFont fuente() { return conTracking(lexendZetta(34, QFont::Bold), -2.72); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(fuente());
        p.setPen(tintaPrincipal().actual());
        p.drawText(QRectF(rect()), Qt::AlignVCenter | Qt::AlignLeft, texto_);
    }

private:
    QString texto_;
};

} // namespace

QString valorCrudo(ExplicacionContador cual)
{
    return cual == ExplicacionContador::hoy ? QStringLiteral("hoy") : QStringLiteral("racha");
}

QString HojaContador::leyenda(ExplicacionContador cual, int hoy, qint64 racha)
{
    // The singular is for exactly 1; 0 takes the plural, here and for the streak.
    if (cual == ExplicacionContador::hoy)
        return hoy == 1 ? QStringLiteral("respondida hoy") : QStringLiteral("respondidas hoy");
    return racha == 1 ? QStringLiteral("día de racha") : QStringLiteral("días de racha");
}

QString HojaContador::explicacion(ExplicacionContador cual, int hoy)
{
    if (cual == ExplicacionContador::hoy)
        return QStringLiteral("Las preguntas que le respondiste hoy a Tavro. Cada respuesta ayuda a entrenar al próximo modelo. "
                              "Empieza de cero cada día.");
    // The streak's text depends on today's count: from the first answer it says that today counts,
    // before that it asks for one.
    return hoy > 0 ? QStringLiteral("Los días seguidos en que respondiste al menos una pregunta. Hoy ya cuenta.")
                   : QStringLiteral("Los días seguidos en que respondiste al menos una pregunta. Responde una hoy para no perderla.");
}

QList<HojaContador::Dato> HojaContador::datos(ExplicacionContador cual, const std::optional<API::Aportes>& aportes)
{
    QList<Dato> d;
    // Without contributions the list stays empty, and the sheet shows no block at all.
    if (!aportes)
        return d;
    const QLocale l = QLocale::system();
    if (cual == ExplicacionContador::hoy) {
        d.append({QStringLiteral("En total"), l.toString(aportes->answered)});
        // The accuracy is a fraction shown as a rounded percentage: 0.874 becomes 87 and the
        // locale's percent sign. When it is absent, the row is left out instead of showing 0.
        if (aportes->accuracyOnGold)
            d.append({QStringLiteral("Precisión en preguntas de control"),
                      l.toString(qRound(*aportes->accuracyOnGold * 100)) + l.percent()});
    } else if (!aportes->contributedTo.isEmpty()) {
        // The names share a single row, joined by commas; a long list is cut by the block when
        // painted. With no names the streak has no rows.
        QStringList nombres;
        for (const QString& m : aportes->contributedTo)
            nombres << formatearNombreModelo(m);
        d.append({QStringLiteral("Tus respuestas entrenaron"), nombres.join(QStringLiteral(", "))});
    }
    return d;
}

HojaContador::HojaContador(Mazo* mazo, ExplicacionContador cual, QWidget* padre) : QDialog(padre), cual_(cual)
{
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself when closed, so it must be created with `new`, and a pointer kept
    // to it is dangling afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ancho, alto);
    setFont(lexend(15));
    repintarConTema(this);

    // `mazo` may be null: the sheet then shows 0 and has no data rows. It is used inside the
    // constructor and not stored, so it need not outlive the sheet.
    const int hoy = mazo ? mazo->hoy() : 0;
    const qint64 racha = mazo ? mazo->calcularRacha() : 0;
    const bool esHoy = cual == ExplicacionContador::hoy;

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(22, 28, 22, 16);
    columna->setSpacing(18);

    auto* cabeza = new QHBoxLayout;
    cabeza->setSpacing(14);
    cabeza->addWidget(new Insignia(esHoy ? QStringLiteral("flash") : QStringLiteral("flame"), esHoy ? azulMarca() : naranjaAviso(), this),
                      0, Qt::AlignVCenter);
    auto* cifras = new QVBoxLayout;
    cifras->setSpacing(2);
    cifras->addWidget(new Cifra(Pildora::formatear(esHoy ? hoy : racha), this));
    cifras->addWidget(new TextoAjuste(leyenda(cual, hoy, racha), lexend(15, QFont::DemiBold), tintaSecundaria(), this));
    cabeza->addLayout(cifras);
    cabeza->addStretch(1);
    cerrar_ = new BotonTavro({BotonTavro::Tipo::tonal, BotonTavro::Tamano::chico, true, false, false, 1.0},
                             EtiquetaBoton{QStringLiteral("close"), std::nullopt, 18}, this);
    cerrar_->setAccessibleName(QStringLiteral("Cerrar"));
    // Escape is its key; no focus ring on it when the sheet opens.
    cerrar_->setFocusPolicy(Qt::NoFocus);
    // `reject` is also what Escape triggers in a QDialog, so both ways of closing end the same.
    connect(cerrar_, &BotonBase::pulsado, this, &QDialog::reject);
    cabeza->addWidget(cerrar_, 0, Qt::AlignVCenter);
    columna->addLayout(cabeza);

    columna->addWidget(new TextoAjuste(explicacion(cual, hoy), lexend(16), tintaPrincipal(), this));
    // `datos` is asked before any widget is made, because an empty block would still paint its
    // padding and take up spacing in the column.
    const QList<Dato> d = datos(cual, mazo ? mazo->aportes() : std::nullopt);
    if (!d.isEmpty())
        columna->addWidget(new BloqueDatos(d, this));
    // Takes the height left over in the fixed 340, keeping the content at the top whether or not
    // there is a data block.
    columna->addStretch(1);
}

void HojaContador::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), fondoVentana().actual());
}
