// The exports of the session: video and sound files, one per division when asked, and a photo's
// picture. The encoding runs on a worker; the session's export fields change on the main thread.

#include "video/render/SesionExportar.h"
#include "video/requests/EdicionVideo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtConcurrent>

#include <QCoro/QCoroFuture>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

// One running export: its cancel flag (read by the worker) and whether its progress still counts.
struct ControlExportar {
    std::atomic<bool> cancelar{false};
    bool vigente = true;  // main thread only
};

// Puts the export fields back to rest however the export ends.
class AlTerminar {
public:
    AlTerminar(EdicionVideo* sesion, std::shared_ptr<ControlExportar> control, bool conExportacion)
        : sesion(sesion), control(std::move(control)), conExportacion(conExportacion)
    {
    }
    ~AlTerminar()
    {
        control->vigente = false;
        if (!sesion)
            return;
        sesion->ponerExportando(false);
        if (conExportacion)
            sesion->ponerExportacion({});
    }

private:
    QPointer<EdicionVideo> sesion;
    std::shared_ptr<ControlExportar> control;
    bool conExportacion;
};

struct Trabajo {
    QString ruta;
    QImage imagen;
    std::exception_ptr falla;
};

std::optional<double> ladoMaximoDe(OpcionesExportar::Calidad calidad)
{
    switch (calidad) {
    case OpcionesExportar::Calidad::original: return std::nullopt;
    case OpcionesExportar::Calidad::hd1080: return 1920;
    case OpcionesExportar::Calidad::hd720: return 1280;
    case OpcionesExportar::Calidad::ligera: return 854;
    }
    return std::nullopt;
}

AjustesVideo ajustesExportar(const AjustesVideo& edicion, OpcionesExportar::Calidad calidad)
{
    AjustesVideo a;
    a.formato = edicion.formato;
    a.encaje = edicion.encaje;
    a.fondo = edicion.fondo;
    a.fps = edicion.fps;
    a.ladoMaximo = ladoMaximoDe(calidad);
    return a;
}

SesionExportar::Formato formatoDe(OpcionesExportar::Archivo archivo)
{
    switch (archivo) {
    case OpcionesExportar::Archivo::mp4: return SesionExportar::Formato::mp4;
    case OpcionesExportar::Archivo::hevc: return SesionExportar::Formato::hevc;
    case OpcionesExportar::Archivo::mov: return SesionExportar::Formato::mov;
    case OpcionesExportar::Archivo::sonido: return SesionExportar::Formato::sonido;
    }
    return SesionExportar::Formato::mp4;
}

QString extensionDe(OpcionesExportar::Archivo archivo)
{
    switch (archivo) {
    case OpcionesExportar::Archivo::mov: return QStringLiteral("mov");
    case OpcionesExportar::Archivo::sonido: return QStringLiteral("m4a");
    default: return QStringLiteral("mp4");
    }
}

QString extensionDe(OpcionesExportar::ArchivoImagen archivo)
{
    switch (archivo) {
    case OpcionesExportar::ArchivoImagen::png: return QStringLiteral("png");
    case OpcionesExportar::ArchivoImagen::jpeg: return QStringLiteral("jpg");
    case OpcionesExportar::ArchivoImagen::heic: return QStringLiteral("heic");
    }
    return QStringLiteral("png");
}

QUrl urlEn(const QUrl& carpeta, const QString& nombre)
{
    // An empty or remote address would otherwise land in the working directory.
    if (!carpeta.isLocalFile() || carpeta.toLocalFile().isEmpty())
        throw EdicionVideo::Falla(QStringLiteral("No puedo guardar archivos en esa carpeta."));
    return QUrl::fromLocalFile(QDir(carpeta.toLocalFile()).filePath(nombre));
}

// The worker's own failures become the session's; a cancel passes through as it is.
[[noreturn]] void relanzar(std::exception_ptr falla)
{
    try {
        std::rethrow_exception(falla);
    } catch (const SesionExportar::Falla& f) {
        throw EdicionVideo::Falla(f.mensaje());
    }
}

// The worker of one division's file. It reports every frame; the bar moves at most ten times a second.
QFuture<Trabajo> escribirDivision(SesionExportar::Pedido pedido, std::shared_ptr<ControlExportar> control,
                                  QPointer<EdicionVideo> vivo, double i, double n)
{
    auto avisar = [vivo, control, i, n, ultimo = std::chrono::steady_clock::time_point()](double f) mutable {
        // The last frame is not the end of the file: the encoder still drains. The session reports a
        // division's end once its file is written, so a cancel at that mark never catches the drain.
        if (f >= 1)
            return;
        const auto ahora = std::chrono::steady_clock::now();
        if (ultimo != std::chrono::steady_clock::time_point() && ahora - ultimo < std::chrono::milliseconds(100))
            return;
        ultimo = ahora;
        const double valor = (f + i) / n;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [vivo, control, valor] {
                if (vivo && control->vigente && valor > vivo->progresoExportar())
                    vivo->ponerProgresoExportar(valor);
            },
            Qt::QueuedConnection);
    };
    return QtConcurrent::run([pedido = std::move(pedido), control, avisar]() mutable {
        Trabajo t;
        try {
            t.ruta = SesionExportar::escribir(pedido, control->cancelar, avisar);
        } catch (...) {
            t.falla = std::current_exception();
        }
        return t;
    });
}

QFuture<Trabajo> componerFoto(ComposicionVideo::Resultado resultado, double T, QSize tamano)
{
    return QtConcurrent::run([resultado = std::move(resultado), T, tamano] {
        Trabajo t;
        try {
            const QImage imagen = SesionExportar::componerCuadro(resultado, T);
            if (!imagen.isNull() && !tamano.isEmpty())
                t.imagen = imagen.size() == tamano ? imagen.copy() : imagen.scaled(tamano);
        } catch (...) {
            t.falla = std::current_exception();
        }
        return t;
    });
}

QFuture<Trabajo> escribirFoto(QImage imagen, QList<Superpuesto> superpuestos, double T,
                              SesionExportar::FormatoImagen formato, QString destino)
{
    return QtConcurrent::run([imagen = std::move(imagen), superpuestos = std::move(superpuestos), T, formato,
                              destino = std::move(destino)]() mutable {
        Trabajo t;
        try {
            SesionExportar::pintarSuperpuestosFoto(imagen, superpuestos, T);
            t.ruta = SesionExportar::escribirImagen(imagen, formato, destino);
        } catch (...) {
            t.falla = std::current_exception();
        }
        return t;
    });
}

// An export never passes for whole while it leaves out a file of the edit that the user was not told of.
void exigirFaltantesAceptados(const QList<EdicionVideo::Faltante>& faltantes, const QStringList& dejarFuera)
{
    QList<EdicionVideo::Faltante> sinAvisar = faltantes;
    sinAvisar.removeIf([&dejarFuera](const EdicionVideo::Faltante& f) { return dejarFuera.contains(f.ruta); });
    if (!sinAvisar.isEmpty())
        throw EdicionVideo::Falla(EdicionVideo::describirFaltantes(sinAvisar) + QStringLiteral(" No exporté nada."));
}

// The picture and video files an edit refers to, as an export took it.
QSet<QString> rutasDe(const QList<EdicionVideo::Pieza>& piezas, const QList<Superpuesto>& superpuestos)
{
    QSet<QString> rutas;
    const auto anotar = [&rutas](const QUrl& url) { rutas.insert(url.isLocalFile() ? url.toLocalFile() : url.path()); };
    for (const Superpuesto& s : superpuestos)
        if (s.tipo.caso == Superpuesto::Tipo::Caso::imagen)
            anotar(s.tipo.url);
    for (const EdicionVideo::Pieza& p : piezas)
        if (p.recorte && (p.recorte->detras.caso == Recorte::Detras::Caso::imagen || p.recorte->detras.caso == Recorte::Detras::Caso::video))
            anotar(p.recorte->detras.url);
    return rutas;
}

// A file of the edit that went missing while the export read it (deleted meanwhile) may be missing
// from what was written: the files go, and the export says why as the check before it would; the
// next press asks first.
void exigirNadaPerdido(QList<EdicionVideo::Faltante> faltantes, const QSet<QString>& usadas, const QStringList& dejarFuera,
                       const QList<QUrl>& escritos)
{
    faltantes.removeIf([&](const EdicionVideo::Faltante& f) { return !usadas.contains(f.ruta) || dejarFuera.contains(f.ruta); });
    if (faltantes.isEmpty())
        return;
    for (const QUrl& u : escritos)
        QFile::remove(u.toLocalFile());
    throw EdicionVideo::Falla(EdicionVideo::describirFaltantes(faltantes) + QStringLiteral(" No exporté nada."));
}

} // namespace

QUrl EdicionVideo::buscarURLLibre(const QUrl& url)
{
    return QUrl::fromLocalFile(SesionExportar::buscarRutaLibre(url.toLocalFile()));
}

EdicionVideo::DivisionExportar EdicionVideo::prepararDivision(QList<Pieza> piezas, double S,
                                                              const QList<Musica>& musica,
                                                              const QList<ComposicionVideo::Zona>& zonas)
{
    DivisionExportar d;
    // A file never begins with a transition from a piece it does not hold.
    if (!piezas.isEmpty())
        piezas.first().transicion.reset();
    d.piezas = std::move(piezas);
    for (Musica m : musica) {
        m.inicio -= S;
        if (m.inicio < 0) {
            m.desde -= m.inicio;
            m.duracion += m.inicio;
            m.inicio = 0;
        }
        if (m.duracion > 0.2)
            d.musica.append(m);
    }
    d.zonas = zonas;
    for (ComposicionVideo::Zona& z : d.zonas) {
        z.inicio -= S;
        z.fin -= S;
    }
    return d;
}

QList<Superpuesto> EdicionVideo::superpuestosDeDivision(const QList<Superpuesto>& superpuestos, double S, double duracion)
{
    QList<Superpuesto> propios;
    for (Superpuesto s : superpuestos) {
        s.inicio -= S;
        s.fin -= S;
        if (s.fin > 0 && s.inicio < duracion)
            propios.append(s);
    }
    return propios;
}

QCoro::Task<QList<QUrl>> EdicionVideo::exportar(OpcionesExportar opciones)
{
    if (fuentes_.isEmpty())
        throw Falla(QStringLiteral("No hay vídeo."));
    exigirFaltantesAceptados(buscarFaltantes(), opciones.dejarFuera);
    QPointer<EdicionVideo> vivo(this);
    auto control = std::make_shared<ControlExportar>();
    ponerExportando(true);
    ponerProgresoExportar(0);
    // One cancel for the whole export: it also stops a division whose composition is being built.
    ponerExportacion([control] { control->cancelar = true; });
    AlTerminar alTerminar(this, control, true);

    // The edit as it is now: a change made while exporting does not mix into later files.
    const QList<ComposicionVideo::Fuente> fuentes = fuentes_;
    const QList<Pieza> piezas = piezas_;
    const QList<Superpuesto> superpuestos = superpuestos_;
    const QList<Musica> musica = musica_;
    const QList<ComposicionVideo::Zona> zonas = calcularZonasDifuminadas();
    QList<QList<Pieza>> divisiones;
    if (opciones.porPartes)
        divisiones = agruparDivisiones();
    else if (!piezas.isEmpty())
        divisiones = {piezas};
    const QList<ComposicionVideo::Ubicacion> ubicaciones = ComposicionVideo::ubicarPiezas(piezas);
    const AjustesVideo ajustes = ajustesExportar(ajustes_, opciones.calidad);

    QList<QUrl> urls;
    qsizetype F = 0;
    const qsizetype n = divisiones.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (control->cancelar)
            throw SesionExportar::Cancelada();
        QString nombre = n == 1 ? opciones.nombre : opciones.nombre + u' ' + QString::number(i + 1);
        nombre += u'.' + extensionDe(opciones.archivo);
        const QUrl url = buscarURLLibre(urlEn(opciones.carpeta, nombre));

        const double S = ubicaciones.value(F).inicio;
        DivisionExportar division = prepararDivision(divisiones.at(i), S, musica, zonas);
        QCoro::Task<ComposicionVideo::Resultado> construccion =
            ComposicionVideo::construir(fuentes, division.piezas, division.musica, ajustes, division.zonas);
        ComposicionVideo::Resultado resultado = co_await std::move(construccion);
        if (!vivo || control->cancelar)
            throw SesionExportar::Cancelada();

        SesionExportar::Pedido pedido;
        pedido.superpuestos = superpuestosDeDivision(superpuestos, S, resultado.duracion);
        pedido.composicion = std::move(resultado);
        pedido.formato = formatoDe(opciones.archivo);
        pedido.ligera = opciones.calidad == OpcionesExportar::Calidad::ligera;
        // The rate the preview plays: the composition's own, checked once there.
        pedido.fps = pedido.composicion.video.fps;
        pedido.destino = url.toLocalFile();

        QFuture<Trabajo> futuro = escribirDivision(std::move(pedido), control, vivo, double(i), double(n));
        const Trabajo hecho = co_await futuro;
        if (hecho.falla)
            relanzar(hecho.falla);
        if (!vivo)
            throw SesionExportar::Cancelada();
        urls.append(QUrl::fromLocalFile(hecho.ruta));
        ponerProgresoExportar(double(i + 1) / double(n));
        F += divisiones.at(i).size();
    }
    exigirNadaPerdido(buscarFaltantes(), rutasDe(piezas, superpuestos), opciones.dejarFuera, urls);
    co_return urls;
}

QCoro::Task<QUrl> EdicionVideo::exportarImagen(OpcionesExportar opciones)
{
    if (fuentes_.isEmpty())
        throw Falla(QStringLiteral("No hay imagen."));
    exigirFaltantesAceptados(buscarFaltantes(), opciones.dejarFuera);
    QPointer<EdicionVideo> vivo(this);
    auto control = std::make_shared<ControlExportar>();
    ponerExportando(true);
    ponerProgresoExportar(0);
    AlTerminar alTerminar(this, control, false);

    const QList<Superpuesto> superpuestos = superpuestos_;
    const QList<Pieza> piezas = piezas_;
    QCoro::Task<ComposicionVideo::Resultado> construccion = ComposicionVideo::construir(
        fuentes_, piezas, {}, ajustesExportar(ajustes_, opciones.calidad), calcularZonasDifuminadas());
    ComposicionVideo::Resultado resultado = co_await std::move(construccion);
    if (!vivo)
        throw SesionExportar::Cancelada();
    const double T = resultado.duracion * 0.5;
    const QSize tamano(int(resultado.tamano.width()), int(resultado.tamano.height()));
    QFuture<Trabajo> futuroCuadro = componerFoto(std::move(resultado), T, tamano);
    const Trabajo cuadro = co_await futuroCuadro;
    if (!vivo)
        throw SesionExportar::Cancelada();
    if (cuadro.falla)
        relanzar(cuadro.falla);
    if (cuadro.imagen.isNull())
        throw Falla(QStringLiteral("No pude dibujar la imagen."));
    ponerProgresoExportar(0.5);

    const QUrl url = buscarURLLibre(urlEn(opciones.carpeta, opciones.nombre + u'.' + extensionDe(opciones.archivoImagen)));
    const auto formato = opciones.archivoImagen == OpcionesExportar::ArchivoImagen::png    ? SesionExportar::FormatoImagen::png
                         : opciones.archivoImagen == OpcionesExportar::ArchivoImagen::jpeg ? SesionExportar::FormatoImagen::jpeg
                                                                                           : SesionExportar::FormatoImagen::heic;
    QFuture<Trabajo> futuro = escribirFoto(cuadro.imagen, superpuestos, T, formato, url.toLocalFile());
    const Trabajo hecho = co_await futuro;
    if (hecho.falla)
        relanzar(hecho.falla);
    if (!vivo)
        throw SesionExportar::Cancelada();
    exigirNadaPerdido(buscarFaltantes(), rutasDe(piezas, superpuestos), opciones.dejarFuera, {QUrl::fromLocalFile(hecho.ruta)});
    ponerProgresoExportar(1);
    co_return QUrl::fromLocalFile(hecho.ruta);
}
