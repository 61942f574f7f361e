#include "training/runs/Entreno.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <csignal>

namespace {

constexpr int kPeriodoMs = 1000;
constexpr int kLineasLog = 200;
constexpr qint64 kColaBytes = 64000;

QByteArray leerTodo(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool procesoVivo(const std::optional<Progreso>& p)
{
    if (!p || !p->pid)
        return false;
    // Signal 0 delivers nothing; EPERM means the process exists under another user.
    return ::kill(pid_t(*p->pid), 0) == 0 || errno == EPERM;
}

} // namespace

Entreno::Entreno(Proyecto proyecto, QObject* padre) : QObject(padre), proyecto_(std::move(proyecto)) {}

bool Entreno::detenido() const
{
    return progreso_ && progreso_->fase != Fase::listo && progreso_->fase != Fase::error && !vivo_;
}

void Entreno::ponerProyecto(const Proyecto& p)
{
    if (p == proyecto_)
        return;
    proyecto_ = p;
    emit proyectoCambio();
}

void Entreno::ponerProgreso(const std::optional<Progreso>& p)
{
    if (p == progreso_)
        return;
    progreso_ = p;
    emit progresoCambio();
}

void Entreno::ponerVivo(bool v)
{
    if (v == vivo_)
        return;
    vivo_ = v;
    emit vivoCambio();
}

void Entreno::ponerUltimoPaso(const std::optional<QDateTime>& t)
{
    if (t == ultimoPaso_)
        return;
    ultimoPaso_ = t;
    emit ultimoPasoCambio();
}

void Entreno::ponerLog(const QStringList& l)
{
    if (l == log_)
        return;
    log_ = l;
    emit logCambio();
}

void Entreno::ponerResultados(const std::optional<ResultadosLenguaje>& r)
{
    if (r == resultados_)
        return;
    resultados_ = r;
    emit resultadosCambio();
}

void Entreno::vigilar()
{
    delete tarea_;
    tarea_ = new QTimer(this);
    tarea_->setSingleShot(true);
    // One second from the end of one poll to the start of the next.
    connect(tarea_, &QTimer::timeout, this, [this] {
        refrescar();
        tarea_->start(kPeriodoMs);
    });
    tarea_->start(0);
}

void Entreno::refrescar()
{
    const QString rutaProgreso = proyecto_.resolverRuta(proyecto_.progreso).toLocalFile();
    const QString rutaLog = proyecto_.resolverRuta(proyecto_.log).toLocalFile();
    // Both reads are small: the whole progress object and at most the last 64 KB of the log.
    const QByteArray datos = leerTodo(rutaProgreso);
    const QStringList lineas = leerColaLog(rutaLog, kLineasLog);
    const std::optional<Progreso> nuevo = datos.isEmpty() ? std::nullopt : Progreso::initDesdeDatos(datos);
    ponerProgreso(nuevo);
    std::optional<ResultadosLenguaje> resultados;
    if (proyecto_.tipo == Proyecto::Tipo::lenguaje && nuevo && nuevo->fase == Fase::listo && !datos.isEmpty())
        resultados = ResultadosLenguaje::initDesdeDatos(datos);
    ponerResultados(resultados);
    ponerLog(lineas);
    ponerVivo(procesoVivo(nuevo));
}

QStringList Entreno::leerColaLog(const QString& ruta, int n)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const qint64 fin = f.size();
    f.seek(fin >= kColaBytes ? fin - kColaBytes : 0);
    const QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        return {};
    QStringList piezas = texto.split(u'\n');
    for (QString& pieza : piezas) {
        if (!pieza.contains(u'\r'))
            continue;
        const QStringList segmentos = pieza.split(u'\r', Qt::SkipEmptyParts);
        pieza = segmentos.isEmpty() ? QString() : segmentos.last();
    }
    if (piezas.size() > n)
        piezas = piezas.mid(piezas.size() - n);
    piezas.removeAll(QString());
    return piezas;
}
