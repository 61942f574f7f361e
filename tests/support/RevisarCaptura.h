#pragma once

#include "design/Rotulo.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "support/Capturas.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QStringList>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

struct Paquete;

// Checks of what a capture shows, not only that it was saved: ink where an element is, a colour
// at a point, the same view in light and dark, a slide of the stage. Zones given in points follow
// the picture's device pixel ratio; zones given as a QRect are in pixels.

// Whether two colours differ by more than `umbral`, summed over the three channels.
inline bool colorDistinto(const QColor& a, const QColor& b, int umbral = 48)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > umbral;
}

// `zona`, in points, as pixels of `foto`.
inline QRect pixelesDe(const QImage& foto, const QRectF& zona)
{
    const qreal e = foto.devicePixelRatio();
    return QRectF(zona.topLeft() * e, zona.size() * e).toAlignedRect().intersected(foto.rect());
}

// The pixels of `zona` (points) whose colour is far from `fondo`.
inline int tintaSobre(const QImage& foto, const QRectF& zona, const QColor& fondo, int umbral = 48)
{
    const QRect r = pixelesDe(foto, zona);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += colorDistinto(foto.pixelColor(x, y), fondo, umbral);
    return n;
}

// The pixels of `zona` (points) that differ between two pictures of the same view.
inline int pixelesDistintos(const QImage& a, const QImage& b, const QRectF& zona, int umbral = 48)
{
    const QRect r = pixelesDe(a, zona).intersected(b.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += colorDistinto(a.pixelColor(x, y), b.pixelColor(x, y), umbral);
    return n;
}

// The colour at a point (points) of the picture.
inline QColor colorEn(const QImage& foto, QPointF punto)
{
    return foto.pixelColor((punto * foto.devicePixelRatio()).toPoint());
}

// The relative luminance of a colour (sRGB, 0 for black to 1 for white).
inline double luminanciaRelativa(const QColor& c)
{
    const auto lineal = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lineal(c.redF()) + 0.7152 * lineal(c.greenF()) + 0.0722 * lineal(c.blueF());
}

// The contrast ratio of two colours, 1 (the same) to 21 (black on white).
inline double razonContraste(const QColor& a, const QColor& b)
{
    const double la = luminanciaRelativa(a), lb = luminanciaRelativa(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a text in `zona` (pixels) shows against what it is drawn on: the background is the colour
// most of the zone has, the text's colour the pixel that stands out most from it (the middle of a
// stroke, where smoothing does not thin it).
struct ContrasteCaptura {
    QColor fondo;
    QColor tinta;
    double razon = 1;
};

inline ContrasteCaptura contrasteEn(const QImage& img, const QRect& zona)
{
    ContrasteCaptura c;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    const QRect r = zona.intersected(rgb.rect());
    QHash<QRgb, int> cuenta;
    int mas = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if (const int n = ++cuenta[fila[x]]; n > mas) {
                mas = n;
                c.fondo = QColor(fila[x]);
            }
    }
    if (!mas)
        return c;
    c.tinta = c.fondo;
    for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it)
        if (const double k = razonContraste(QColor(it.key()), c.fondo); k > c.razon) {
            c.razon = k;
            c.tinta = QColor(it.key());
        }
    return c;
}

// Text a person reads comfortably stands out at least this much from what it is drawn on (the
// large-text level of the usual guidelines; the console's faintest ink, its tertiary text, makes
// about 4.3 in both appearances).
constexpr double contrasteMinimo = 3.0;

// Ink in a zone of pixels, measured channel by channel.
struct TintaCaptura {
    int pixeles = 0;        // pixels that differ from the background
    double luminancia = 0;  // their mean luminance, 0…1
};

// The pixels of `zona` (pixels) that differ from `fondo` by more than `tolerancia` in some channel.
inline TintaCaptura tintaEn(const QImage& img, const QRect& zona, const QColor& fondo, int tolerancia = 40)
{
    TintaCaptura t;
    double suma = 0;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    const QRect r = zona.intersected(rgb.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = fila[x];
            if (std::abs(qRed(c) - fondo.red()) > tolerancia || std::abs(qGreen(c) - fondo.green()) > tolerancia
                || std::abs(qBlue(c) - fondo.blue()) > tolerancia) {
                ++t.pixeles;
                suma += (0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)) / 255.0;
            }
        }
    }
    t.luminancia = t.pixeles ? suma / t.pixeles : 0;
    return t;
}

// A settled 1920 × 1080 capture of a slide on background `fondo`: the background in the corners,
// the title band inked in a colour that contrasts with it (darker than a light background, lighter
// than a dark one), and ink below it. Empty when it holds, else what is wrong.
inline QString revisarDiapositiva(const QImage& img, const QColor& fondo)
{
    for (const QPoint& esquina : {QPoint(3, 3), QPoint(1916, 3), QPoint(3, 1076), QPoint(1916, 1076)}) {
        const QColor c = img.pixelColor(esquina);
        if (std::abs(c.red() - fondo.red()) > 3 || std::abs(c.green() - fondo.green()) > 3 || std::abs(c.blue() - fondo.blue()) > 3)
            return QStringLiteral("esquina (%1, %2): %3, fondo %4").arg(esquina.x()).arg(esquina.y()).arg(c.name(), fondo.name());
    }
    const TintaCaptura titulo = tintaEn(img, QRect(0, 40, 1920, 300), fondo);
    if (titulo.pixeles < 800)
        return QStringLiteral("sin título: %1 píxeles de tinta").arg(titulo.pixeles);
    const double luzFondo = (0.2126 * fondo.red() + 0.7152 * fondo.green() + 0.0722 * fondo.blue()) / 255.0;
    if ((luzFondo > 0.5) != (titulo.luminancia < luzFondo))
        return QStringLiteral("la tinta del título (%1) no contrasta con el fondo (%2)").arg(titulo.luminancia).arg(luzFondo);
    const TintaCaptura cuerpo = tintaEn(img, QRect(0, 340, 1920, 700), fondo);
    if (cuerpo.pixeles < 2000)
        return QStringLiteral("cuerpo vacío: %1 píxeles de tinta").arg(cuerpo.pixeles);
    return {};
}

// Slides. These three are in RevisarEscenario.cpp, in the library tavro_apoyo_escenario that the
// slide tests link, so that the other tests need not link the stage.

// One 1920 × 1080 frame of the stage on a transparent picture: the package's slide at reveal step
// `paso`, `ahora` seconds on the stage's clock, with the steps' arrival times.
QImage pintarEscenarioPrueba(const std::shared_ptr<const Paquete>& paquete, qint64 paso, bool estatico, double ahora,
                             QList<double> llegadas = {});
// A settled 1920 × 1080 capture of slide `indice` (see revisarDiapositiva), on the background of
// the package's theme. Empty when it holds, else what is wrong.
QString revisarCaptura(const QImage& img, const std::shared_ptr<const Paquete>& paquete, int indice = 0);
// Every pixel of a capture that differs from its slide's background.
int tintaTotal(const QImage& img, const std::shared_ptr<const Paquete>& paquete, int indice = 0);

// A view grabbed in light and in dark as `capturar` saves it for a person, and `mirar` checks
// what each picture shows.
inline void mirarAmbos(QWidget* vista, const QString& nombre, const std::function<void(const QImage&, bool oscuro)>& mirar)
{
    for (bool oscuro : {false, true}) {
        Apariencia::actual().forzar(oscuro);
        vista->update();
        QApplication::processEvents();
        QImage foto(capturar(vista, nombre));
        foto.setDevicePixelRatio(qreal(foto.width()) / std::max(1, vista->width()));
        mirar(foto, oscuro);
        if (QTest::currentTestFailed())
            break;
    }
    Apariencia::actual().forzar(std::nullopt);
}

// The widget between `e` and `vista` (`vista` included) that cuts `e` off, or null when `e` lies
// wholly inside each of them.
inline const QWidget* recortadoPor(const QWidget* e, const QWidget* vista)
{
    QRect r = e->rect();
    const QWidget* w = e;
    while (w != vista && w->parentWidget()) {
        r.translate(w->pos());
        w = w->parentWidget();
        if (!w->rect().contains(r))
            return w;
    }
    return nullptr;
}

// Whether `w` is the part of a scrolled area that shows its content: what it cuts off is scrolled
// away, and a person scrolls to read it.
inline bool esVisorDeDesplazamiento(const QWidget* w)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w ? w->parentWidget() : nullptr);
    return area && area->viewport() == w;
}

// Whether `e` shows a text to read (its contrast is judged; a coloured mark beside a text is not).
inline bool esTexto(const QWidget* e)
{
    return qobject_cast<const Rotulo*>(e) || qobject_cast<const QLabel*>(e) || qobject_cast<const QLineEdit*>(e);
}

// Checks the pictures of a view in light and in dark (saved as capturarAmbos does, for a person
// to look at). Each of `elementos` must be shown, lie wholly inside the picture and inside every
// widget around it, have room for its whole text when its height follows its width, put ink
// (pixels unlike the window's background) inside its rectangle, stand out from what it is drawn on
// when it is a text (see contrasteMinimo), not lie over another of them, and not look the same in both
// appearances. Returns what is wrong, one line each; empty when all holds.
inline QStringList revisarCaptura(QWidget* vista, const QString& nombre, const QList<QWidget*>& elementos)
{
    QStringList faltas;
    if (elementos.isEmpty())
        faltas << QStringLiteral("%1: nothing to check").arg(nombre);
    auto nombreDe = [](const QWidget* e) {
        return e->objectName().isEmpty() ? QString::fromLatin1(e->metaObject()->className()) : e->objectName();
    };
    auto zonaDe = [vista](const QWidget* e) { return QRectF(QRect(e->mapTo(vista, QPoint()), e->size())); };
    QImage fotos[2];
    mirarAmbos(vista, nombre, [&](const QImage& foto, bool oscuro) {
        fotos[oscuro] = foto.convertToFormat(QImage::Format_ARGB32);
        fotos[oscuro].setDevicePixelRatio(vista->devicePixelRatioF());
        const QColor fondo = fondoVentana().actual();
        for (const QWidget* e : elementos) {
            const QString quien = QStringLiteral("%1 (%2, %3)").arg(nombreDe(e), nombre, oscuro ? u"dark" : u"light");
            if (!e->isVisibleTo(vista)) {
                faltas << quien + QStringLiteral(": not shown");
                continue;
            }
            if (!vista->rect().contains(zonaDe(e).toRect()))
                faltas << quien + QStringLiteral(": cut off by the picture's edge");
            else if (const QWidget* corta = recortadoPor(e, vista))
                faltas << quien + QStringLiteral(": cut off by %1").arg(nombreDe(corta));
            if (e->hasHeightForWidth() && e->height() < e->heightForWidth(e->width()))
                faltas << quien + QStringLiteral(": %1 high for a text that needs %2").arg(e->height()).arg(e->heightForWidth(e->width()));
            if (tintaSobre(fotos[oscuro], zonaDe(e), fondo) == 0) {
                faltas << quien + QStringLiteral(": no ink");
                continue;
            }
            if (!esTexto(e))
                continue;
            const ContrasteCaptura c = contrasteEn(fotos[oscuro], pixelesDe(fotos[oscuro], zonaDe(e)));
            if (c.razon < contrasteMinimo)
                faltas << quien + QStringLiteral(": faint, %1 on %2 stands out %3:1")
                                      .arg(c.tinta.name(), c.fondo.name())
                                      .arg(c.razon, 0, 'f', 2);
        }
    });
    // Two texts drawn over each other are read as neither.
    for (qsizetype i = 0; i < elementos.size(); ++i)
        for (qsizetype j = i + 1; j < elementos.size(); ++j) {
            const QWidget* a = elementos.at(i);
            const QWidget* b = elementos.at(j);
            if (!a->isVisibleTo(vista) || !b->isVisibleTo(vista) || a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRectF comun = zonaDe(a).intersected(zonaDe(b));
            if (comun.width() > 1 && comun.height() > 1)
                faltas << QStringLiteral("%1 and %2 (%3): drawn over each other").arg(nombreDe(a), nombreDe(b), nombre);
        }
    vista->update();
    QApplication::processEvents();
    for (const QWidget* e : elementos) {
        const QRect px = pixelesDe(fotos[0], zonaDe(e));
        if (!px.isEmpty() && fotos[0].copy(px) == fotos[1].copy(px))
            faltas << QStringLiteral("%1 (%2): the same in light and dark").arg(nombreDe(e), nombre);
    }
    return faltas;
}

// The widgets of kind `T` inside `vista` that a person sees or should see whole: shown, and not
// scrolled (wholly or in part) out of a scrolled area around them. Those cut off otherwise (by the
// picture's edge, by a widget around them too small) are kept, so that revisarCaptura reports them.
template <typename T>
QList<QWidget*> enVista(QWidget* vista)
{
    QList<QWidget*> r;
    for (T* e : vista->findChildren<T*>()) {
        if (!e->isVisibleTo(vista) || e->width() <= 0 || e->height() <= 0)
            continue;
        if (esVisorDeDesplazamiento(recortadoPor(e, vista)))
            continue;
        r << e;
    }
    return r;
}

// The texts of kind `T` (a widget with texto()) that say something and are wholly in view in
// both appearances.
template <typename T>
QList<QWidget*> textosEnVista(QWidget* vista)
{
    QList<QWidget*> vistos[2];
    for (bool oscuro : {false, true}) {
        Apariencia::actual().forzar(oscuro);
        vista->update();
        QApplication::processEvents();
        vistos[oscuro] = enVista<T>(vista);
    }
    Apariencia::actual().forzar(std::nullopt);
    QApplication::processEvents();
    QList<QWidget*> r;
    for (QWidget* e : vistos[0])
        if (vistos[1].contains(e) && !static_cast<T*>(e)->texto().trimmed().isEmpty())
            r << e;
    return r;
}

// What a person reads in a picture of `vista`, wholly in view: the labels (Rotulo) that say
// something (in both appearances) and the boxes (QLineEdit) that hold a text or a hint.
inline QList<QWidget*> lecturasEnVista(QWidget* vista)
{
    QList<QWidget*> r = textosEnVista<Rotulo>(vista);
    for (QWidget* e : enVista<QLineEdit>(vista)) {
        const auto* caja = static_cast<const QLineEdit*>(e);
        if (!caja->text().isEmpty() || !caja->placeholderText().isEmpty())
            r << e;
    }
    return r;
}

// Why the text of `e` does not show whole at its size, or empty when it does: a one-line label
// (Rotulo, plain QLabel) or box (QLineEdit) narrower than its text cuts it at the tail or scrolls
// it. Wrapped texts answer heightForWidth, which revisarCaptura checks.
inline QString textoCortado(const QWidget* e)
{
    if (e->hasHeightForWidth())
        return {};
    QString texto;
    int necesita = 0;
    int tiene = e->width();
    if (const auto* r = qobject_cast<const Rotulo*>(e)) {
        texto = r->texto();
        necesita = r->sizeHint().width() - 1; // the hint keeps a pixel to spare
    } else if (const auto* l = qobject_cast<const QLabel*>(e)) {
        if (l->wordWrap() || l->textFormat() == Qt::RichText
            || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return {};
        texto = l->text();
        necesita = qCeil(QFontMetricsF(l->font()).horizontalAdvance(texto));
        tiene = l->contentsRect().width() - 2 * l->margin();
    } else if (const auto* c = qobject_cast<const QLineEdit*>(e)) {
        texto = c->text().isEmpty() ? c->placeholderText() : c->text();
        necesita = qCeil(QFontMetricsF(c->font()).horizontalAdvance(texto));
        // The box keeps two pixels each side of its text, inside its frame and its margins.
        const QMargins m = c->textMargins();
        const int marco = c->hasFrame() ? c->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, c) : 0;
        tiene = c->contentsRect().width() - m.left() - m.right() - 4 - 2 * marco;
    } else {
        return {};
    }
    if (necesita > tiene)
        return QStringLiteral("«%1» needs %2 px and has %3").arg(texto).arg(necesita).arg(tiene);
    return {};
}

// Fails the running test with what revisarCaptura finds wrong.
inline void verificarCaptura(QWidget* vista, const QString& nombre, const QList<QWidget*>& elementos)
{
    const QStringList faltas = revisarCaptura(vista, nombre, elementos);
    QVERIFY2(faltas.isEmpty(), qPrintable(faltas.join(u'\n')));
}

// verificarCaptura, and the text of each element whole (see textoCortado).
inline void verificarTextos(QWidget* vista, const QString& nombre, const QList<QWidget*>& elementos)
{
    verificarCaptura(vista, nombre, elementos);
    QStringList cortados;
    for (const QWidget* e : elementos)
        if (const QString falta = textoCortado(e); !falta.isEmpty())
            cortados << QStringLiteral("%1 (%2): %3").arg(e->metaObject()->className(), nombre, falta);
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(u'\n')));
}
