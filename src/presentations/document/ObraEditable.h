#pragma once

#include "presentations/document/Paquete.h"
#include "presentations/document/Valor.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MiCuenta;
class QWidget;
class RelojServicio;

// The presentation being edited: show.json as a tree of Valor, checked after every change, with
// whole-tree undo and a save 0.7 s after the last change, into show.json or into the cloud
// studio. Main thread only; `cambio` is emitted only when something really changed.
class ObraEditable : public QObject {
    Q_OBJECT
public:
    enum class Modo { diapositiva, publico, notas, marca, sala, json };

    struct Estado {
        enum class Caso { error, guardado, guardando, sinGuardar, conflicto };
        Caso caso = Caso::guardado;
        QString mensaje; // error
        friend bool operator==(const Estado&, const Estado&) = default;
    };

    static constexpr int maximoDeshacer = 100;

    // Reads the package's show.json again as a tree. Throws the file's or the parser's error as
    // ErrorShow, and ErrorShow "show.json no es JSON válido." for JSON that is not an object.
    // `cuenta` and `reloj` default to the shared store and the system clock.
    ObraEditable(const Paquete& paquete, std::optional<qint64> cuentaId, qint64 version, MiCuenta* cuenta = nullptr,
                 RelojServicio* reloj = nullptr, QObject* parent = nullptr);
    ~ObraEditable() override;

    const Valor::Objeto& contenido() const { return contenido_; }
    const Paquete& paquete() const { return paquete_; }
    const std::optional<QString>& aviso() const { return aviso_; }
    const QString& carpeta() const { return carpeta_; }
    const QString& json() const { return json_; }
    std::optional<qint64> cuentaId() const { return cuentaId_; }
    qint64 version() const { return version_; }
    const Estado& estado() const { return estado_; }
    int seleccion() const { return seleccion_; }
    Modo modo() const { return modo_; }
    int repeticion() const { return repeticion_; }
    const QList<Valor::Objeto>& atras() const { return atras_; }
    const QList<Valor::Objeto>& adelante() const { return adelante_; }
    // Why an empty history is empty: another place's version met the user's steps there.
    std::optional<QString> sinDeshacer() const;
    std::optional<QString> sinRehacer() const;
    // A save is waiting for its 0.7 s or running.
    bool hayGuardadoPendiente() const { return esperando_ || enCurso_; }

    void ponerSeleccion(int seleccion);
    void ponerModo(Modo modo);
    void ponerRepeticion(int repeticion);

    void revalidar();

    QString leerTitulo() const;
    QList<Valor::Objeto> listarDiapositivas() const;
    Valor::Objeto leerDiapositivaElegida() const;
    Valor::Objeto leerMarca() const;
    Valor::Objeto leerPublico() const;

    // Edits: each one undoable step. An absent or empty value removes the key.
    void cambiarCampoDiapositiva(int indice, const QString& clave, const std::optional<Valor>& valor);
    void cambiarCampoDeGrupo(const QString& grupo, const QString& clave, const std::optional<Valor>& valor);
    void cambiarCampoGeneral(const QString& clave, const std::optional<Valor>& valor);
    void anadirDiapositiva(const QString& tipo);
    void duplicarDiapositivaElegida();
    void borrarDiapositivaElegida();
    void moverDiapositiva(int desde, int hasta);
    // The raw JSON editor's apply; a message when the text is refused.
    std::optional<QString> aplicarTextoJSON(const QString& texto);
    QString exportarTextoJSON() const;

    void editar(const std::function<void(Valor::Objeto&)>& cambio);
    void reemplazarContenido(Valor::Objeto nuevo);
    void confirmar(Valor::Objeto arbol);
    void deshacer();
    void rehacer();

    void programarGuardado();
    // Saves now unless the state forbids it; waits for a save already running first, so two
    // saves never overlap.
    QCoro::Task<> guardar();
    // Drops the waiting save and saves what is unsaved; returns when that save has ended.
    QCoro::Task<> guardarYa();
    // Discards local changes and reads the presentation again. Nothing when it now holds the
    // cloud's version (or, kept only here, its file); else the sentence that says why not. A newer
    // version this computer could not take changes nothing: the edits and the state stay.
    // `comoEdicion` (the assistant's rewrite): the tree read enters as one undoable edit on top of
    // the history instead of emptying it.
    QCoro::Task<std::optional<QString>> recargar(bool comoEdicion = false);
    // A version the store's watcher saw in the cloud for the presentation `id`.
    void recibirVersionNube(qint64 id, qint64 version, bool soloAdoptar);
    // While the service rewrites the presentation, the versions the watcher brings wait: the reload
    // after the rewrite takes the tree as one undoable edit. Ended without one, the version the
    // watcher knows now comes in as usual.
    void ponerReescribiendo(bool reescribiendo);

    // A picture or video picked by the user, or nothing.
    // A slide, or one row of a list field of a slide, followed through every later change of the
    // tree (moves, removals, undo, edits elsewhere) while someone holds it: what a late result is
    // written to. `diapositiva` is -1 once the slide is gone, `fila` -1 once the row is.
    struct Lugar {
        int diapositiva = -1;
        QString clave;
        int fila = -1;
        bool vigente() const { return diapositiva >= 0 && (clave.isEmpty() || fila >= 0); }
    };
    std::shared_ptr<const Lugar> seguirLugar(int diapositiva, const QString& clave = {}, int fila = -1);

    static std::optional<QString> elegirMedio(QWidget* padre = nullptr);
    // Brings the file into the package (cloud resource or imagenes/); the path to store in the
    // slide, or nothing. Reading and copying run off the main thread.
    QCoro::Task<std::optional<QString>> importarMedio(QString archivo);
    // Imports started and not yet ended; `importacionesTerminadas` when the last one ends.
    int importando() const { return importando_; }
    // `guardarYa` once the pictures on their way have gone into the document (a close waits so).
    QCoro::Task<> guardarTrasImportar();

signals:
    void cambio();
    void paqueteCambio();
    void guardadoTerminado();
    void importacionesTerminadas();

private:
    // Where each slide of one tree is in the next (-1: removed). Moves, removals, copies and
    // insertions know it exactly; other changes leave the places to be found by content.
    using Mapa = std::vector<int>;

    void ponerEstado(Estado estado);
    void ponerContenido(Valor::Objeto arbol);
    void editarCon(const std::function<void(Valor::Objeto&)>& cambio, std::optional<Mapa> mapa);
    void confirmarCon(Valor::Objeto arbol, const std::optional<Mapa>& mapa);
    // Moves the places followed from the tree `antes` to the current one.
    void seguirCambio(const Valor::Objeto& antes, const std::optional<Mapa>& mapa = std::nullopt);
    static Mapa invertir(const std::optional<Mapa>& mapa, qsizetype tamano);
    std::optional<Valor::Objeto> leerDisco() const;
    bool escribirLocal(const Valor::Objeto& arbol, QString* falla) const;
    void lanzarGuardado();
    void llevarAHistoria(const Valor::Objeto& antes);

    Valor::Objeto contenido_;
    Paquete paquete_;
    std::optional<QString> aviso_;
    QString carpeta_;
    QString json_;
    std::optional<qint64> cuentaId_;
    qint64 version_ = 0;
    std::optional<qint64> versionGuardada_; // what this document's own last cloud save was given
    Estado estado_;
    int seleccion_ = 0;
    Modo modo_ = Modo::diapositiva;
    int repeticion_ = 0;
    QList<Valor::Objeto> atras_;
    QList<Valor::Objeto> adelante_;
    // Beside each stacked tree: the slide map from it to the tree after it.
    QList<std::optional<Mapa>> mapasAtras_;
    QList<std::optional<Mapa>> mapasAdelante_;
    bool atrasCortada_ = false;
    bool adelanteCortada_ = false;
    std::vector<std::weak_ptr<Lugar>> lugares_;

    MiCuenta* cuenta_;
    RelojServicio* reloj_;
    quint64 espera_ = 0;   // bumped to cancel the 0.7 s wait
    bool esperando_ = false;
    bool enCurso_ = false; // a save is writing or waiting for the cloud
    int recargando_ = 0;
    int importando_ = 0;
    int reescribiendo_ = 0;
    bool guardarTrasRecarga_ = false; // the 0.7 s fell due during a reload
};
