/*
 * Lays out the two kinds of row in the model library, one for a finished model and one for a run
 * in progress. Small text functions first turn a record into display strings, and those that
 * return an optional decide whether their chip or figure appears at all. Both rows share the same
 * margins and name style, let the text column take the spare width, and end in a chevron. They are
 * filled once, in the constructor, so changed data needs a new row.
 */
#include "models/FilasModelos.h"

#include "design/Chip.h"
#include "design/ColorDinamico.h"
#include "design/Formatos.h"
#include "design/Fuentes.h"
#include "design/Ion.h"
#include "design/Tokens.h"
#include "models/IcoVersion.h"
#include "models/PaginaModelo.h"
#include "settings/base/IcoTactil.h"
#include "settings/base/TextoAjuste.h"
#include "training/records/Progreso.h"
#include "training/runs/NombreModelo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

std::optional<QString> textoCuentas(qint64 n)
{
    // Negative counts are treated like 0, and the row then gets no accounts chip.
    if (n < 1)
        return std::nullopt;
    return n == 1 ? QStringLiteral("1 cuenta") : QString::number(n) + QStringLiteral(" cuentas");
}

QString fechaFila(const API::Modelo& m)
{
    return PaginaModelo::textoFecha(m);
}

std::optional<QString> porcentajeCorrida(const API::Corrida& c)
{
    // The order matters: total is tested for presence before it is read, and a total below 1 is
    // refused so the division never meets zero.
    if (!c.total || *c.total < 1 || !c.step)
        return std::nullopt;
    // Both sides are cast to double because integer division would drop the fraction: step 3 of 8
    // passes on 0.375, not 0.
    return formatearPorcentaje(double(*c.step) / double(*c.total), 0);
}

QString faseCorrida(const API::Corrida& c)
{
    // The phase goes through Fase and back to a name, so the row shows the display name and not
    // the raw text of the record.
    return Fase::nombrar(Fase(c.phase.value_or(QStringLiteral("entrenando"))).id());
}

namespace {

// The layout is installed on the widget, which then owns it. There is no vertical margin, so the
// height comes from the content or from whatever holds the row.
QHBoxLayout* filaBase(QWidget* w)
{
    auto* fila = new QHBoxLayout(w);
    fila->setContentsMargins(16, 0, 16, 0);
    fila->setSpacing(14);
    return fila;
}

TextoAjuste* nombreFila(const QString& texto)
{
    auto* t = new TextoAjuste(texto, lexend(17, QFont::Bold), tintaPrincipal());
    t->setObjectName(QStringLiteral("nombre"));
    t->setLineas(1);
    return t;
}

} // namespace

FilaModelo::FilaModelo(const API::Modelo& m, QWidget* padre) : QWidget(padre)
{
    // Mouse events pass through to the widget underneath, so the button that holds the row
    // receives the click wherever it lands, chips included.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* fila = filaBase(this);
    // The badge extracts a version from the text it gets, so the full name serves when the model
    // has no version of its own.
    fila->addWidget(new IcoVersion(m.version.value_or(m.name), 44), 0, Qt::AlignVCenter);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(4);
    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(8);
    arriba->addWidget(nombreFila(formatearNombreModelo(m.name)), 0, Qt::AlignVCenter);
    if (m.inUse) {
        auto* chip = new Chip(QStringLiteral("En uso"), false);
        chip->setObjectName(QStringLiteral("chipEnUso"));
        arriba->addWidget(chip, 0, Qt::AlignVCenter);
    }
    if (auto cuentas = textoCuentas(m.accounts)) {
        auto* chip = new Chip(*cuentas, true);
        chip->setObjectName(QStringLiteral("chipCuentas"));
        arriba->addWidget(chip, 0, Qt::AlignVCenter);
    }
    arriba->addStretch(1);
    textos->addLayout(arriba);
    auto* fecha = new TextoAjuste(fechaFila(m), lexend(13), tintaTerciaria());
    fecha->setLineas(1);
    textos->addWidget(fecha);
    fila->addLayout(textos, 1);
    // This chip depends only on whether an accuracy is present; a measured accuracy of 0 still
    // counts as measured.
    if (!m.summary.exactitud) {
        auto* chip = new Chip(QStringLiteral("Para probar"), true);
        chip->setObjectName(QStringLiteral("chipParaProbar"));
        fila->addWidget(chip, 0, Qt::AlignVCenter);
    }
    fila->addWidget(new Ion(QStringLiteral("chevron-forward"), 16, tintaTerciaria()), 0, Qt::AlignVCenter);
}

FilaVivo::FilaVivo(const API::Corrida& c, QWidget* padre) : QWidget(padre)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* fila = filaBase(this);
    fila->addWidget(new IcoTactil(QStringLiteral("flash"), false, 44), 0, Qt::AlignVCenter);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(4);
    textos->addWidget(nombreFila(formatearNombreModelo(c.name)));
    auto* fase = new TextoAjuste(faseCorrida(c), lexend(13), tintaSecundaria());
    fase->setObjectName(QStringLiteral("fase"));
    fase->setLineas(1);
    textos->addWidget(fase);
    fila->addLayout(textos, 1);
    // Without a usable total and step the figure is left out, and the text column takes its room.
    if (auto porcentaje = porcentajeCorrida(c)) {
        auto* cifra = new TextoAjuste(*porcentaje, conTracking(lexendZetta(20, QFont::Bold), -1.6), azulMarca());
        cifra->setObjectName(QStringLiteral("porcentaje"));
        cifra->setLineas(1);
        fila->addWidget(cifra, 0, Qt::AlignVCenter);
    }
    fila->addWidget(new Ion(QStringLiteral("chevron-forward"), 16, tintaTerciaria()), 0, Qt::AlignVCenter);
}
