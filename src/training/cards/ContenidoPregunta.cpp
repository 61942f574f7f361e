#include "training/cards/ContenidoPregunta.h"

#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"

#include <QPainter>

namespace {
constexpr int kEspacio = 10;

// The situation as wrapped text: a text as it is, lines one under another.
QString textoSituacion(const API::Situacion& s)
{
    if (s.esTexto())
        return s.textoPlano();
    QStringList filas;
    for (const API::Situacion::Linea& l : s.listaLineas())
        filas << (l.clave ? *l.clave + QStringLiteral(": ") + l.valor : l.valor);
    return filas.join(QLatin1Char('\n'));
}
} // namespace

ContenidoPregunta::ContenidoPregunta(const API::Tarjeta& t, bool compacto, bool grande, bool, QWidget* padre)
    : QWidget(padre), t_(t), situacion_(textoSituacion(t.situacion)), compacto_(compacto), grande_(grande)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    repintarConTema(this);
}

QFont ContenidoPregunta::fuenteSituacion() const
{
    return lexend(compacto_ ? 14 : 16);
}

QFont ContenidoPregunta::fuentePregunta() const
{
    return lexend(grande_ ? 26 : (compacto_ ? 19 : 22), QFont::DemiBold);
}

int ContenidoPregunta::heightForWidth(int ancho) const
{
    const QRect caja(0, 0, std::max(ancho, 1), 10000);
    const int a = QFontMetrics(fuenteSituacion()).boundingRect(caja, Qt::TextWordWrap, situacion_).height();
    const int b = QFontMetrics(fuentePregunta()).boundingRect(caja, Qt::TextWordWrap, t_.pregunta).height();
    return a + (situacion_.isEmpty() ? 0 : kEspacio) + b;
}

QSize ContenidoPregunta::sizeHint() const
{
    return QSize(340, heightForWidth(340));
}

void ContenidoPregunta::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    int y = 0;
    if (!situacion_.isEmpty()) {
        p.setFont(fuenteSituacion());
        p.setPen(tintaSecundaria().actual());
        QRect r;
        p.drawText(QRect(0, 0, width(), height()), Qt::TextWordWrap, situacion_, &r);
        y = r.bottom() + 1 + kEspacio;
    }
    p.setFont(fuentePregunta());
    p.setPen(tintaPrincipal().actual());
    p.drawText(QRect(0, y, width(), height() - y), Qt::TextWordWrap, t_.pregunta);
}
