#pragma once

#include "training/records/Progreso.h"
#include "training/records/Proyecto.h"
#include "training/runs/ResultadosLenguaje.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

// Watches the training run of one project from outside: about once a second it rereads the
// progress file, the end of the log and whether the training process lives. Main thread only;
// every property notifies only when its value really changes.
class Entreno : public QObject {
    Q_OBJECT
public:
    explicit Entreno(Proyecto proyecto, QObject* padre = nullptr);

    const Proyecto& proyecto() const { return proyecto_; }
    const std::optional<Progreso>& progreso() const { return progreso_; }
    // The run's latest checkpoint, none before the first.
    std::optional<QString> checkpoint() const { return progreso_ ? progreso_->checkpoint : std::nullopt; }
    bool vivo() const { return vivo_; }
    const std::optional<QDateTime>& ultimoPaso() const { return ultimoPaso_; }
    const QStringList& log() const { return log_; }
    const std::optional<ResultadosLenguaje>& resultados() const { return resultados_; }
    // A run with progress that is neither finished nor failed, whose process is gone.
    bool detenido() const;

    void ponerProyecto(const Proyecto& p);
    // Another project: nothing is known of its run until the next read.
    void cambiarProyecto(const Proyecto& p);
    void ponerProgreso(const std::optional<Progreso>& p);
    void ponerVivo(bool v);
    void ponerUltimoPaso(const std::optional<QDateTime>& t);
    void ponerLog(const QStringList& l);
    void ponerResultados(const std::optional<ResultadosLenguaje>& r);

    // Starts polling (one second from the end of one poll to the start of the next), replacing
    // any polling already going on.
    void vigilar();
    // One poll: both files are read on a worker thread, and what they hold is published together.
    QCoro::Task<> refrescar();
    // One complete read on the calling thread, without polling (the snapshot hook). Unlike a poll
    // it reads a language-model run's results whatever its phase.
    void leerAhora();
    // The last `n` non-empty lines of a text file, oldest first (a line redrawn with CR keeps its
    // last state); at most the last 64000 bytes are read. Empty on any failure.
    static QStringList leerColaLog(const QString& ruta, int n);
    // Whether the process `pid` exists (also under another user). Only ids above 0 name one
    // process: 0 and negative ids name process groups.
    static bool procesoVivo(std::optional<qint32> pid);

signals:
    void proyectoCambio();
    void progresoCambio();
    void vivoCambio();
    void ultimoPasoCambio();
    void logCambio();
    void resultadosCambio();

private:
    Proyecto proyecto_;
    std::optional<Progreso> progreso_;
    bool vivo_ = false;
    std::optional<QDateTime> ultimoPaso_;
    QStringList log_;
    std::optional<ResultadosLenguaje> resultados_;
    // Bumped by each `vigilar`: a loop whose number is no longer current stops.
    quint64 ronda_ = 0;

    void sondear(quint64 ronda);
    void publicar(const QByteArray& datos, const QStringList& lineas, bool resultadosSiempre);
    void asignar(const std::optional<Progreso>& progreso, const std::optional<ResultadosLenguaje>& resultados,
                 const QStringList& lineas, bool vivo);
};
