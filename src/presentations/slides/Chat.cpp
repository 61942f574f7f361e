/*
 * Turns a conversation into a list of timed elements whose paint functions run later with the
 * elapsed time. Layout takes two passes: rows are first measured at their final size, then given
 * their bottoms from the newest shown message upwards, since each one depends on the heights below
 * it. The sender's name decides side, colours and avatar. The delay from retraso passes through
 * Burbuja into both the bubble and its dots, so these two separate elements change over at the
 * same instant.
 */
#include "presentations/slides/Chat.h"

#include "design/Animacion.h"
#include "presentations/document/Paquete.h"
#include "presentations/slides/Lista.h"
#include "presentations/slides/Marcas.h"
#include "presentations/slides/Vistas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Diapositivas {

namespace {

constexpr qreal espacioFila = 80;
constexpr qreal anchoEncabezado = 560;
constexpr qreal entreMensajes = 26;
constexpr qreal espacioBurbuja = 18;
constexpr qreal holgura = 120;
constexpr qreal avatar = 72;
constexpr qreal isotipo = 56;
constexpr qreal margenAncho = 34;
constexpr qreal margenAlto = 24;
constexpr qreal radio = 34;
constexpr qreal altoPuntos = 44;
// The dots give way to the text on this spring.
constexpr double respuestaTexto = 0.4;
constexpr double asientoTexto = 0.8;

void burbuja(QPainter& p, const QRectF& r, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Half the shorter side caps the radius: a bubble 50 high gets 25 instead of 34.
    const qreal k = std::min({radio, r.width() / 2, r.height() / 2});
    p.drawRoundedRect(r, k, k);
    p.restore();
}

// Each edge moves on its own, from a at s = 0 to b at s = 1. The dots bubble and the text bubble
// share their left and bottom edges, so between them just the top and right edges travel.
QRectF mezcla(const QRectF& a, const QRectF& b, double s)
{
    auto m = [s](qreal x, qreal y) { return x + (y - x) * s; };
    return QRectF(QPointF(m(a.left(), b.left()), m(a.top(), b.top())), QPointF(m(a.right(), b.right()), m(a.bottom(), b.bottom())));
}

} // namespace

const QStringList& Chat::nombresDeUsuario()
{
    // Entries have to be lower case, because propio lowers the sender's name before looking it up;
    // one with a capital would not match.
    static const QStringList n{QStringLiteral("yo"),      QStringLiteral("persona"), QStringLiteral("tu"),
                               QString::fromUtf8("tú"),   QStringLiteral("usuario"), QStringLiteral("humano"),
                               QStringLiteral("estudiante"), QStringLiteral("nosotros")};
    return n;
}

bool Chat::propio(const Mensaje& m)
{
    return nombresDeUsuario().contains(m.de.toLower());
}

bool Chat::deMarca(const Mensaje& m, const Entorno& e)
{
    // Without a package there is no brand to compare with, so the message gets the generic avatar.
    return e.paquete && m.de.toLower() == e.paquete->show.marca.nombre.toLower();
}

qint64 Chat::ultimo() const
{
    // Not clamped here: a slide without messages that does not reveal gives -1, and a step beyond
    // the end is returned as it is. maquetar limits it.
    const qsizetype n = d.mensajes ? d.mensajes->size() : 0;
    return revela(d) ? paso : qint64(n) - 1;
}

qreal Chat::Puntos::alto(int i, double segundos)
{
    // The negative half of the sine is cut off, so a dot rests on the ground for half of each
    // cycle of about 0.9 s. Each dot follows the one before it by 0.1 s (0.7 / 7).
    return salto * std::max(0.0, std::sin(7 * segundos - 0.7 * i));
}

Maqueta Chat::maquetar(const Entorno& e) const
{
    Maqueta m;
    const Tema& t = e.tema;
    const QRectF area = conMargenes(QRectF(0, 0, anchoEscena, altoEscena), 1);
    qreal x = area.left();
    if (d.titulo) {
        Encabezado{d, 64}.maquetar(m, area.topLeft(), anchoEncabezado, e);
        x += anchoEncabezado + espacioFila;
    }
    const qreal W = area.right() - x;
    const QList<Mensaje> mensajes = d.mensajes.value_or(QList<Mensaje>());
    // Step 7 with three messages gives 2. A negative result means no bubble to show, and the
    // header alone is returned.
    const qint64 hasta = std::min<qint64>(ultimo(), mensajes.size() - 1);
    if (hasta < 0)
        return m;
    const bool revelando = revela(d);

    // Every message at its final size; the shown ones stacked up from the bottom, and each one
    // still to come where it will stand when its step comes (at the bottom), hidden, so a step
    // back fades the last one out where it stood.
    struct Fila {
        Mensaje msg;
        bool propio = false;
        TextoMaquetado texto;
        QSizeF lado; // of the bubble with its text
        qreal alto = 0;
    };
    QList<Fila> filas;
    const qint64 total = revelando ? qint64(mensajes.size()) - 1 : hasta;
    for (qint64 i = 0; i <= total; ++i) {
        Fila f;
        f.msg = mensajes[i];
        f.propio = propio(f.msg);
        // With W = 1000, text wraps at 794 for the user and at 704 for others, who also give up
        // room for the avatar and its gap. The floor of 1 keeps the width positive in a narrow
        // column.
        const qreal maximo = std::max<qreal>(1, W - holgura - espacioBurbuja - (f.propio ? 0 : avatar + espacioBurbuja) - 2 * margenAncho);
        f.texto = TextoMaquetado::crear({f.msg.texto, {}}, fuenteTema(t.fuente, 36, QFont::Normal),
                                        f.propio ? t.sobreRelleno : t.tinta, maximo);
        f.lado = QSizeF(f.texto.tamano.width() + 2 * margenAncho, f.texto.tamano.height() + 2 * margenAlto);
        // A row with an avatar is at least as high as the avatar, so neighbouring avatars cannot
        // overlap.
        f.alto = std::max(f.lado.height(), f.propio ? 0 : avatar);
        filas.append(f);
    }
    qreal abajo = area.bottom();
    QList<qreal> bases(filas.size(), area.bottom());
    // With rows 100 high and hasta = 2, the bottoms of rows 2, 1 and 0 lie 0, 126 and 252 above
    // the area's bottom. Later rows keep the initial value.
    for (qsizetype i = hasta; i >= 0; --i) {
        bases[i] = abajo;
        abajo -= filas[i].alto + entreMensajes;
    }

    for (qsizetype i = 0; i < filas.size(); ++i) {
        const Fila& f = filas[i];
        const Burbuja b{f.msg, retraso(i)};
        const qreal base = bases[i];
        const QRectF final = f.propio ? QRectF(QPointF(area.right() - f.lado.width(), base - f.lado.height()), f.lado)
                                      : QRectF(QPointF(x + avatar + espacioBurbuja, base - f.lado.height()), f.lado);
        // 130 × 92: three dots of 14, two gaps of 10 and the same margins as the text.
        const QSizeF ladoPuntos(3 * Puntos::lado + 2 * Puntos::espacio + 2 * margenAncho, altoPuntos + 2 * margenAlto);
        const QRectF conPuntos(QPointF(final.left(), base - ladoPuntos.height()), ladoPuntos);
        const QRectF cara(QPointF(x, base - avatar), QSizeF(avatar, avatar));
        const qint64 llega = revelando ? i : 0;
        const bool escribe = b.escribe(e.estatico);
        // Typing waits for the dots to end, at 1.4 s for the first message and 0.95 s for later
        // ones. Own messages and static drawings have no dots and start from 0, whatever retraso
        // says.
        const Escribirse escritura{Escribirse::duracionPara(f.msg.texto), escribe ? b.finPuntos() : 0};
        // In from below; out where it stands.
        const bool visible = i <= hasta;
        const Entrada entrada{0, visible, visible ? QSizeF(0, 80) : QSizeF()};
        // If the new row is 100 high, the older ones start 126 lower, exactly where they stood one
        // step before. The new row itself has no offset.
        std::optional<Corrimiento> corrimiento;
        // Pushed up by the message of this step; and any step moves the shown ones to their places.
        if (revelando)
            corrimiento = Corrimiento{i < hasta ? QPointF(0, filas[hasta].alto + entreMensajes) : QPointF(), hasta};

        Elemento el;
        el.caja = f.propio ? final : final.united(cara);
        el.paso = llega;
        el.entrada = entrada;
        el.corrimiento = corrimiento;
        el.reloj = true;
        el.hasta = escritura.fin() + (escribe ? asientoTexto : 0);
        // Everything is captured by value, the row and the environment included, because the
        // closure runs after these locals are gone.
        el.pintar = [=, marca = deMarca(f.msg, e), estatico = e.estatico, relleno = f.propio ? t.relleno : t.velo](QPainter& p,
                                                                                                                   double tiempo) {
            if (!f.propio) {
                if (marca)
                    Isotipo{isotipo, std::nullopt}.pintar(p, QRectF(cara.center() - QPointF(isotipo / 2, isotipo / 2), QSizeF(isotipo, isotipo)), e);
                else
                    IconoTavro{QStringLiteral("sparkles"), std::nullopt, avatar, IconoTavro::Tipo::primario}.pintar(p, cara, e);
            }
            // Strictly less here and greater or equal in the dots' painter, so no instant shows
            // both dots and text.
            if (escribe && tiempo < b.finPuntos()) {
                burbuja(p, conPuntos, relleno);
                return;
            }
            // The cap at 1 stops the bubble from growing beyond its final rectangle.
            const double s = escribe ? std::min(1.0, avanceResorte(tiempo - b.finPuntos(), respuestaTexto, 1.0)) : 1.0;
            const QRectF r = s >= 1 ? final : mezcla(conPuntos, final, s);
            burbuja(p, r, relleno);
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            // The text is placed for the final rectangle, not the growing one, so its letters stay
            // still while the clip uncovers them.
            f.texto.pintar(p, final.topLeft() + QPointF(margenAncho, margenAlto), escritura.progreso(tiempo, estatico), 20);
            p.restore();
        };
        m.elementos.append(el);

        if (escribe) {
            // The dots, drawn again every frame while they show, and only they.
            const QRectF puntos(conPuntos.left() + margenAncho, conPuntos.center().y() - altoPuntos / 2,
                                3 * Puntos::lado + 2 * Puntos::espacio, altoPuntos);
            // Step, entrance and shift must equal the bubble's, or the dots would drift away from
            // it as it moves.
            Elemento ep;
            ep.caja = puntos;
            ep.paso = llega;
            ep.entrada = entrada;
            ep.corrimiento = corrimiento;
            ep.reloj = true;
            ep.local = true;
            ep.hasta = b.finPuntos();
            ep.pintar = [=, color = t.tinta2](QPainter& p, double tiempo) {
                if (tiempo >= b.finPuntos())
                    return;
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(color);
                for (int k = 0; k < 3; ++k) {
                    const qreal cx = puntos.left() + k * (Puntos::lado + Puntos::espacio);
                    // Subtracting lifts the dot, as y grows downwards. At full hop its top is
                    // still 7 below the top of the 44 high box, so it stays inside.
                    const qreal cy = puntos.center().y() - Puntos::lado / 2 - Puntos::alto(k, tiempo);
                    p.drawEllipse(QRectF(cx, cy, Puntos::lado, Puntos::lado));
                }
                p.restore();
            };
            m.elementos.append(ep);
        }
    }
    return m;
}

} // namespace Diapositivas
