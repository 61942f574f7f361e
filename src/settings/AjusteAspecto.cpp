/*
 * Offers the colour modes as rows and keeps the chosen one in Preferencias. A tap calls elegir,
 * which lays a fading picture of the window on top and then stores the value; it doesn't touch the
 * marks itself. The store's cambio signal leads to seguir, which marks the matching row, so a
 * change made elsewhere takes the same path. Each mode has an entry under the same key in filas_
 * and cuerpos_, and the two maps must stay in step.
 */
#include "settings/AjusteAspecto.h"

#include "design/Animacion.h"
#include "design/Aviso.h"
#include "platform/Preferencias.h"
#include "settings/EstiloFila.h"
#include "settings/FilaAjuste.h"
#include "settings/GrupoAjustes.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {

const QString kAspecto = QStringLiteral("aspecto");
constexpr double kRespuesta = 0.5;
constexpr double kAmortiguacion = 1;
// Opacity at which the overlay counts as gone; the spring only approaches zero, so waiting for an
// exact 0 would be fragile.
constexpr double kFin = 0.002;

struct Modo {
    const char* valor;
    const char* ico;
    const char* titulo;
    const char* desc;
};

// valor is what gets stored and is the key of both maps. It is read as Latin-1, as is the icon
// name, so both must stay plain ASCII; titles and descriptions are read as UTF-8 and may have
// accents.
const Modo kModos[] = {
    {"auto", "contrast", "Automático", "Sigue al sistema: claro de día, oscuro si tu dispositivo lo está."},
    {"claro", "sunny", "Claro", "Fondo blanco de Tavro, siempre."},
    {"oscuro", "moon", "Oscuro", "Fondo oscuro de Tavro, siempre."},
};

QString aspectoGuardado()
{
    return Preferencias::compartidas().texto(kAspecto, QStringLiteral("auto"));
}

// The window as it looked before the change, laid over it and faded out by a spring, so the
// new colours come in under it. It takes no input and goes away once clear.
class Fundido final : public QWidget {
public:
    // The picture is taken in the initialiser list, while this widget is still hidden, so it
    // doesn't appear in its own picture.
    Fundido(QWidget* ventana) : QWidget(ventana), foto_(ventana->grab())
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(ventana->rect());
        opacidad_.fijar(1);
        opacidad_.alCambiar([this] {
            update();
            if (opacidad_.valor() <= kFin)
                deleteLater();
        });
        show();
        raise();
        opacidad_.ir(0, kRespuesta, kAmortiguacion);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setOpacity(std::clamp(opacidad_.valor(), 0.0, 1.0));
        p.drawPixmap(0, 0, foto_);
    }

private:
    QPixmap foto_;
    Resorte opacidad_;
};

} // namespace

AjusteAspecto::AjusteAspecto(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Aspecto"), QStringLiteral("Cómo se ve Tavro en este dispositivo."), std::move(volver),
                     padre)
{
    auto* grupo = new GrupoAjustes(QStringLiteral("Modo"), this);
    const QString actual = aspectoGuardado();
    for (const Modo& m : kModos) {
        const QString valor = QString::fromLatin1(m.valor);
        FilaAjuste::Datos d;
        d.ico = QString::fromLatin1(m.ico);
        d.titulo = QString::fromUtf8(m.titulo);
        d.desc = QString::fromUtf8(m.desc);
        d.flecha = true;
        d.marcada = valor == actual;
        auto* cuerpo = new FilaAjuste(d);
        auto* boton = new EstiloFila(cuerpo, valor == actual, grupo);
        boton->setAccessibleName(d.titulo);
        connect(boton, &BotonBase::pulsado, this, [this, valor] { elegir(valor); });
        grupo->agregar(boton);
        filas_.insert(valor, boton);
        cuerpos_.insert(valor, cuerpo);
    }
    agregar(grupo);
    agregar(new Aviso(QStringLiteral("Se guarda en este dispositivo: en otro, Tavro puede verse distinto."),
                      Aviso::Tipo::nota, QStringLiteral("information-circle"), this));
    connect(&Preferencias::compartidas(), &Preferencias::cambio, this, &AjusteAspecto::seguir);
    // Run once by hand to give the rows their accessible descriptions, which the loop above
    // doesn't set.
    seguir(kAspecto);
}

bool AjusteAspecto::marcada(const QString& valor) const
{
    const FilaAjuste* cuerpo = cuerpos_.value(valor);
    // A value without a row yields a null pointer and so counts as not marked.
    return cuerpo && cuerpo->datos().marcada.value_or(false);
}

void AjusteAspecto::elegir(const QString& valor)
{
    // Tapping the current mode does nothing, which also avoids a fade between two identical
    // pictures.
    if (valor == aspectoGuardado())
        return;
    QWidget* ventana = window();
    // Must come before poner: the overlay photographs the window, and once the value is stored the
    // old colours may already be gone. With the window hidden or quieto() true, the change is made
    // without a fade.
    if (ventana && ventana->isVisible() && !quieto())
        new Fundido(ventana);
    Preferencias::compartidas().poner(kAspecto, valor);
}

void AjusteAspecto::seguir(const QString& clave)
{
    if (clave != kAspecto)
        return;
    const QString actual = aspectoGuardado();
    for (auto it = filas_.cbegin(); it != filas_.cend(); ++it) {
        const bool esta = it.key() == actual;
        it.value()->setMarcada(esta);
        // Dereferenced without a test, which holds because the constructor inserts each key into
        // both maps.
        cuerpos_.value(it.key())->setMarcada(esta);
        it.value()->setAccessibleDescription(esta ? QStringLiteral("Seleccionado") : QString());
    }
}
