#include "training/runs/FotoProyecto.h"

#include "chat/ServidorIxa.h"
#include "design/Animacion.h"
#include "design/ColorDinamico.h"
#include "design/Fuentes.h"
#include "platform/Apariencia.h"
#include "platform/ArchivoRegular.h"
#include "platform/Preferencias.h"
#include "training/records/Servidor.h"
#include "training/runs/Entreno.h"
#include "training/runs/VistaEntrenamiento.h"

#include <QApplication>
#include <QPainter>
#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr QSize kTamano(1440, 900);
constexpr qreal kEscala = 2;
// Seconds after which the waiting caption has come in and its band of light has passed, before
// the mark's own shine starts.
constexpr double kAsentado = 3;

// The hook's own background, behind the run view.
const ColorDinamico& fondoFoto()
{
    static const ColorDinamico color(QColor::fromRgbF(0.95f, 0.95f, 0.97f), QColor::fromRgbF(0.18f, 0.18f, 0.23f));
    return color;
}

class Lienzo final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), fondoFoto().actual());
    }
};

QUrl carpetaDe(const QString& ruta)
{
    return QUrl::fromLocalFile(ruta.endsWith(u'/') ? ruta : ruta + u'/');
}

} // namespace

std::optional<QString> leerAjusteDeFoto(const QString& clave, const QStringList& argumentos)
{
    // Launch arguments come before the stored settings, the last one given winning.
    std::optional<QString> valor;
    for (qsizetype i = 1; i + 1 < argumentos.size(); ++i)
        if (argumentos[i] == u'-' + clave)
            valor = argumentos[i + 1];
    if (valor)
        return valor;
    Preferencias& ajustes = Preferencias::compartidas();
    if (ajustes.contiene(clave))
        return ajustes.texto(clave);
    return std::nullopt;
}

Fuente fuenteDeFoto(const Entreno& entreno)
{
    Fuente f;
    if (entreno.progreso())
        f = Fuente::deEntreno(*entreno.progreso(), entreno, std::nullopt);
    else {
        f.log = entreno.log();
        std::reverse(f.log.begin(), f.log.end());
        f.vivo = entreno.vivo();
        f.detenido = entreno.detenido();
        f.fases = fasesDeProyecto(entreno.proyecto().fases);
        f.local = true;
        f.nombre = entreno.proyecto().nombre;
    }
    return f;
}

QImage fotografiarCorrida(const QString& carpeta, bool oscuro)
{
    registrarFuentes();
    Apariencia::actual().forzar(oscuro);
    Entreno entreno{Proyecto(carpetaDe(carpeta))};
    entreno.leerAhora();

    // The picture shows entrances finished: the animation clock is held, then moved on.
    const double inicio = Reloj::compartido().ahora();
    Reloj::compartido().fijarFuente([inicio] { return inicio; });
    Lienzo lienzo;
    lienzo.setAttribute(Qt::WA_DontShowOnScreen);
    lienzo.resize(kTamano);
    auto* vista = new VistaEntrenamiento(&entreno, &lienzo);
    // Controllers of its own, never started: the finished bodies draw their tests with them.
    Servidor servidor;
    ServidorIxa servidorIxa;
    vista->ponerServidores(&servidor, &servidorIxa);
    vista->setGeometry(QRect(QPoint(), kTamano));
    vista->ponerFuente(fuenteDeFoto(entreno));
    lienzo.show();
    // Let the panels' layouts settle before the picture is taken.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    Reloj::compartido().fijarFuente([inicio] { return inicio + kAsentado; });
    Reloj::compartido().latir();

    QImage imagen(kTamano * kEscala, QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(kEscala);
    imagen.fill(Qt::transparent);
    lienzo.render(&imagen);
    lienzo.hide();
    Reloj::compartido().fijarFuente({});
    return imagen;
}

bool guardarFoto(const QImage& imagen, const QString& ruta)
{
    if (imagen.isNull() || ruta.isEmpty())
        return false;
    QByteArray png;
    {
        QBuffer bufer(&png);
        if (!bufer.open(QIODevice::WriteOnly) || !imagen.save(&bufer, "PNG"))
            return false;
    }
    // Whole or not at all: a failed write leaves the old picture, never half of one.
    return escribirArchivoEntero(ruta, png);
}

void fotografiarProyecto()
{
    const QStringList argumentos = QCoreApplication::arguments();
    const std::optional<QString> carpeta = leerAjusteDeFoto(QStringLiteral("probarProyecto"), argumentos);
    if (!carpeta)
        return;
    const std::optional<QString> foto = leerAjusteDeFoto(QStringLiteral("foto"), argumentos);
    if (!foto)
        return;
    const bool oscuro = leerAjusteDeFoto(QStringLiteral("aspecto"), argumentos) == QStringLiteral("oscuro");
    const QImage imagen = fotografiarCorrida(*carpeta, oscuro);
    if (!guardarFoto(imagen, *foto)) {
        std::fprintf(stderr, "tavro-console: no se pudo escribir la foto en %s\n", qUtf8Printable(*foto));
        std::fflush(stderr);
        std::_Exit(1);
    }
    std::_Exit(0);
}
