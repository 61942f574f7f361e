#include "training/cards/ListaOpciones.h"

#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qreal kAlto = 46;
constexpr qreal kAltoCompacto = 40;
constexpr qreal kEspacio = 8;
constexpr qreal kRadio = 16;
} // namespace

ListaOpciones::ListaOpciones(const API::Tarjeta& t, bool compacto, bool numeros, bool, bool demo,
                             std::optional<API::Respuesta> resaltada, std::function<void(const API::Respuesta&)> elegir, QWidget* padre)
    : QWidget(padre), t_(t), compacto_(compacto), numeros_(numeros), demo_(demo), resaltada_(std::move(resaltada)),
      elegir_(std::move(elegir))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(sizeHint().height()));
    repintarConTema(this);
}

void ListaOpciones::ponerResaltada(std::optional<API::Respuesta> resaltada)
{
    if (resaltada == resaltada_)
        return;
    resaltada_ = std::move(resaltada);
    update();
}

void ListaOpciones::ponerLate(double late)
{
    late_ = late;
    update();
}

QSize ListaOpciones::sizeHint() const
{
    const qreal alto = compacto_ ? kAltoCompacto : kAlto;
    const int n = t_.opciones.size();
    return QSize(300, int(std::ceil(n * alto + std::max(0, n - 1) * kEspacio)));
}

QRectF ListaOpciones::fila(int i) const
{
    const qreal alto = compacto_ ? kAltoCompacto : kAlto;
    return QRectF(0, i * (alto + kEspacio), width(), alto);
}

QString ListaOpciones::etiqueta(const API::Respuesta& r, const QString& lang)
{
    switch (r.caso()) {
    case API::Respuesta::Caso::si: return lang == u"en" ? QStringLiteral("Yes") : QStringLiteral("Sí");
    case API::Respuesta::Caso::no: return QStringLiteral("No");
    case API::Respuesta::Caso::nombre: break;
    }
    return r.texto();
}

void ListaOpciones::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = lexend(compacto_ ? 15 : 16, QFont::Medium);
    for (int i = 0; i < t_.opciones.size(); ++i) {
        const API::Respuesta& o = t_.opciones[i];
        const bool elegida = resaltada_ == o;
        QRectF r = fila(i);
        if (elegida) {
            const qreal crece = 3 * late_;
            r.adjust(-crece, -crece / 3, crece, crece / 3);
            p.fillPath(rectanguloRedondeado(r, kRadio), azulMarca().actual());
        } else {
            p.fillPath(rectanguloRedondeado(r, kRadio), veloTinta().actual());
        }
        p.setFont(f);
        p.setPen(elegida ? sobreAzul().actual() : tintaPrincipal().actual());
        const QString texto = numeros_ ? QStringLiteral("%1. %2").arg(i + 1).arg(etiqueta(o, t_.lang)) : etiqueta(o, t_.lang);
        p.drawText(r.adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, texto);
    }
}

void ListaOpciones::mouseReleaseEvent(QMouseEvent* e)
{
    if (demo_ || !elegir_)
        return;
    for (int i = 0; i < t_.opciones.size(); ++i)
        if (fila(i).contains(e->position())) {
            elegir_(t_.opciones[i]);
            return;
        }
}
