#pragma once

// The screen of one training run, local or in the cloud: the engraved mark while no progress
// has come; then a header (phase or state, model button, phase dots) above the live body
// (progress, loss curve and log) or, once finished, the summary and families, or the measures
// and examples of a language-model run. It shows whatever `Fuente` it is given.
// Public API:
//   VistaEntrenamiento(entreno, padre)       `entreno` is the watcher whose project and results
//                                            the finished bodies read (may be null)
//   ponerFuente(fuente), fuente()            what to show; an equal source changes nothing
//   ponerVerEntrenamientos(accion)           what the header's model button does
//   ponerServidores(servidor, servidorIxa)   the local servers the finished bodies test the model
//                                            with (the decision test, the chat); none: no test
//   seguir(entreno, vigia)                   keeps the source at Fuente::elegir of the two
//   estado()                                 esperando, enVivo, terminado, terminadoLenguaje
//   VistaEntrenamiento::medir(tam)           the layout metrics for a screen area
//   VistaEntrenamiento::tituloEncabezado(f, p), fasesMostradas(f, p), fallidaMostrada(f, p)
//   VistaEntrenamiento::textoPerdida(v), textoSerie(nombre, v), lineasLog(f, p)
//   titulo(), fases(), botonModelo(), lineas()   what the header and the log show now
// The panels are named for tests: "avance", "perdida", "log", "resumen", "familias",
// "medidas", "ejemplos", "chat", "probar"; the waiting mark is "esperando".

#include "design/Marco.h"
#include "training/runs/Fuente.h"

#include <QPointer>
#include <QWidget>

class BotonModelo;
class Entreno;
class Servidor;
class ServidorIxa;
class Vigia;

class VistaEntrenamiento : public QWidget {
    Q_OBJECT
public:
    enum class Estado { esperando, enVivo, terminado, terminadoLenguaje };

    // The screen's layout metrics, in points.
    struct Medidas {
        Marco marco;
        double g = 0;       // gap between rows and panels
        double m = 0;       // side and bottom margin
        double U = 0;       // usable height
        double B = 0;       // height of every panel row under the header
        double A = 0;       // usable width
        double anchoAvance = 0;
        double altoPerdida = 0;
        double altoLog = 0;
        double anchoResumen = 0;
        double anchoProbar = 0;
        double anchoMedidas = 0;
        double anchoChat = 0;
    };

    explicit VistaEntrenamiento(Entreno* entreno, QWidget* padre = nullptr);
    ~VistaEntrenamiento() override;

    void ponerFuente(const Fuente& fuente);
    const Fuente& fuente() const { return fuente_; }
    void ponerVerEntrenamientos(Accion accion);
    void ponerServidores(Servidor* servidor, ServidorIxa* servidorIxa);
    void seguir(Entreno* entreno, Vigia* vigia);

    Estado estado() const { return estado_; }

    static Medidas medir(const QSizeF& tam);
    static QString tituloEncabezado(const Fuente& f, const Progreso& p);
    static QList<Fase> fasesMostradas(const Fuente& f, const Progreso& p);
    static std::optional<int> fallidaMostrada(const Fuente& f, const Progreso& p);
    // The failed look: phase "error" or a stopped run.
    static bool mal(const Fuente& f, const Progreso& p);
    static QString textoPerdida(double valor);
    static QString textoSerie(const QString& nombre, double valor);
    // The log block's lines, newest first: the trace of a failed run when it has one.
    static QStringList lineasLog(const Fuente& f, const Progreso& p);

    QString titulo() const;
    QList<Fase> fases() const;
    BotonModelo* botonModelo() const;
    QStringList lineas() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    class Encabezado;
    class Cuerpo;
    class EnVivo;
    class Terminado;
    class CuerpoLenguaje;

    Estado estadoDe(const Fuente& f) const;
    void reconstruir();
    void colocar();

    QPointer<Entreno> entreno_;
    QPointer<Vigia> vigia_;
    QPointer<Servidor> servidor_;
    QPointer<ServidorIxa> servidorIxa_;
    Fuente fuente_;
    Accion verEntrenamientos_;
    Estado estado_ = Estado::esperando;
    QWidget* marca_ = nullptr;
    Encabezado* encabezado_ = nullptr;
    Cuerpo* cuerpo_ = nullptr;
    EnVivo* enVivo_ = nullptr;
};
