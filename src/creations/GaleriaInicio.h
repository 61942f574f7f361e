#pragma once

#include "creations/ConfirmarBorrado.h"
#include "creations/Creacion.h"
#include "creations/HojaRenombrar.h"
#include "creations/LeerIdea.h"
#include "creations/MenuFiltro.h"

#include <QMap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Aviso;
class BotonTavro;
class CajaCrear;
class Campo;
class Galeria;
class QLineEdit;
class QMenu;
class QScrollArea;
class RejillaCreaciones;
class Rotulo;
class Ion;

// The home tab: every creation of the store as a card in a grid, newest first, searched and
// filtered; opened, renamed, revealed and deleted; the create box; and the two network jobs that
// make a new presentation and bring a cloud-only creation here. It opens nothing itself: it
// starts the window's working overlay and hands the result to the actions it was made with.
class GaleriaInicio : public QWidget {
    Q_OBJECT
public:
    // What the router gives the gallery. Every action may outlive the gallery: the jobs keep
    // their copies and call them after the gallery is gone.
    struct Enlaces {
        // Opens a video or image creation that is on this computer.
        std::function<void(const Creacion&)> abrir;
        // Starts a new creation of that kind (video or imagen) from the picked file.
        std::function<void(Creacion::Tipo, const QUrl&)> nuevo;
        // Opens the cloud presentation with that id under that title.
        std::function<void(qint64, const QString&)> abrirPresentacion;
        // The window's working overlay: start a job (animated), its text, and remove it at once.
        std::function<void()> empezarTrabajo;
        std::function<std::optional<QString>()> portalTexto;
        std::function<void(std::optional<QString>)> ponerPortalTexto;
        std::function<void()> quitarPortal;
        // Whether the tab's working overlay still shows: the user still waits on the job.
        std::function<bool()> esperando;
        // Open a result in a new tab and leave the front tab as it is: for a job that ends after
        // the user moved on. False when no tab was opened: the creation was open already, and its
        // tab came to the front instead.
        std::function<bool(const Creacion&)> abrirAparte;
        std::function<void(qint64, const QString&)> abrirPresentacionAparte;
        // Asks for one file (images or movies); nothing when cancelled. A modal file dialog when unset.
        std::function<std::optional<QUrl>(bool imagen, QWidget* padre)> pedirArchivo;
        // Rewrites a request into Spanish before it is read; unchanged when unset.
        LeerIdea::Traducir traducir;
    };

    static constexpr int anchoMaximo = 1180;
    static constexpr int margenLado = 40;
    static constexpr int margenAlto = 24;
    static constexpr int espacio = 22;
    static constexpr int anchoBusqueda = 320;

    GaleriaInicio(Galeria& galeria, Enlaces enlaces, QWidget* padre = nullptr);
    ~GaleriaInicio() override;

    // The session's key. The load runs when the gallery is shown and again whenever the key
    // changes while it shows.
    void ponerLlave(std::optional<QString> llave);

    // Lists, computed afresh.
    QList<Creacion> todas() const;
    QList<Creacion> visibles() const;

    // Search and filter.
    QString buscar() const;
    void ponerBuscar(const QString& texto);
    bool buscando() const { return buscando_; }
    void abrirBusqueda();
    void cerrarBusqueda();
    std::optional<Creacion::Tipo> filtro() const { return filtro_; }
    void elegirFiltro(std::optional<Creacion::Tipo> filtro);
    bool filtrando() const { return filtrando_; }
    void mostrarFiltro();
    // Counts of the filter's choices, in their order (the search plays no part).
    QList<int> conteos() const;

    // The create box.
    QString idea() const;
    void ponerIdea(const QString& texto);
    void interpretarIdea();
    void elegirArchivo(bool imagen);
    void pedirPresentacion(std::optional<QString> tema);

    // A card's actions.
    void abrirCreacion(const Creacion& c);
    // The context menu's entries for a record (the caller owns the menu).
    QMenu* crearMenu(const Creacion& c, QWidget* padre = nullptr);
    void empezarRenombrar(const Creacion& c);
    void guardarNombre(const QString& nombre);
    void mostrarEnLaCarpeta(const Creacion& c);
    void mostrarVideoEnLaCarpeta(const Creacion& c);
    void empezarBorrado(const Creacion& c);
    void confirmarBorrado();

    std::optional<QString> aviso() const { return aviso_; }
    // The warning about creations not saved, or refused by the cloud; nothing when all is well.
    std::optional<QString> avisoCreaciones() const;
    // The note about a job that outlived its overlay; nothing otherwise.
    std::optional<QString> avisoTrabajo() const;
    // The window's overlay came or went: the note about a job under way follows it.
    void alCambiarPortal() { actualizarAvisos(); }
    std::optional<Creacion> renombrando() const { return renombrando_; }
    std::optional<Creacion> borrando() const { return borrando_; }
    HojaRenombrar* hojaRenombrar() const { return hoja_; }
    ConfirmarBorrado* dialogoBorrar() const { return dialogo_; }
    MenuFiltro* menuFiltro() const { return menuFiltro_; }

    // Parts, for the router's focus and for tests.
    RejillaCreaciones* rejilla() const { return rejilla_; }
    CajaCrear* cajaCrear() const { return caja_; }
    QLineEdit* campoBusqueda() const { return lineaBusqueda_; }
    BotonTavro* botonBuscar() const { return botonBuscar_; }
    BotonTavro* botonFiltro() const { return botonFiltro_; }
    QScrollArea* desplazable() const { return desplazable_; }
    // Texts now on screen: the subtitle and the empty state's wording and icon.
    QString subtitulo() const;
    bool vacia() const;
    QString textoVacio() const;
    QString iconoVacio() const;
    bool muestraAvisoNube() const;

    // The overlay text while the assistant writes: the last Markdown heading of `acumulado`,
    // trimmed; nothing when there is none or it is empty.
    static std::optional<QString> ultimoEncabezado(const QString& acumulado);

signals:
    // The load (reload and synchronisation) ended; for tests and the router.
    void cargaTerminada();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construir();
    void refrescar();
    QCoro::Task<> cargar(quint64 generacion);
    void actualizar();
    void actualizarAvisos();
    void ponerAviso(const QString& texto);
    quint64 empezarTrabajoPropio(const QString& enCurso);
    void terminarTrabajoPropio(quint64 trabajo);

    static QCoro::Task<> crearPresentacion(std::optional<QString> tema, Enlaces enlaces, QPointer<Galeria> galeria,
                                           QPointer<GaleriaInicio> vista);
    static QCoro::Task<> abrirDeLaNube(Creacion c, Enlaces enlaces, QPointer<Galeria> galeria, QPointer<GaleriaInicio> vista);
    static void cerrarPortal(const Enlaces& e);
    // The result may take the tab: the gallery is still its screen and the overlay still shows.
    static bool aTiempo(const Enlaces& e, const QPointer<GaleriaInicio>& vista);

    QPointer<Galeria> galeria_;
    Enlaces enlaces_;
    std::optional<QString> llave_;
    quint64 generacion_ = 0;
    bool mostrada_ = false;

    std::optional<Creacion::Tipo> filtro_;
    bool buscando_ = false;
    bool filtrando_ = false;
    std::optional<QString> aviso_;
    std::optional<Creacion> renombrando_;
    std::optional<Creacion> borrando_;
    QMap<quint64, QString> trabajos_;  // this gallery's jobs under way, with their note
    quint64 ultimoTrabajo_ = 0;

    QScrollArea* desplazable_ = nullptr;
    Rotulo* titulo_ = nullptr;
    Rotulo* subtitulo_ = nullptr;
    class Deslizante;
    Deslizante* deslizante_ = nullptr;
    Campo* campoBuscar_ = nullptr;
    QLineEdit* lineaBusqueda_ = nullptr;
    BotonTavro* botonBuscar_ = nullptr;
    BotonTavro* botonFiltro_ = nullptr;
    CajaCrear* caja_ = nullptr;
    Aviso* avisoNota_ = nullptr;
    Aviso* avisoNube_ = nullptr;
    Aviso* avisoCreaciones_ = nullptr;
    Aviso* avisoTrabajo_ = nullptr;
    RejillaCreaciones* rejilla_ = nullptr;
    QWidget* vacio_ = nullptr;
    Ion* iconoVacio_ = nullptr;
    Rotulo* textoVacio_ = nullptr;
    QPointer<HojaRenombrar> hoja_;
    QPointer<ConfirmarBorrado> dialogo_;
    QPointer<MenuFiltro> menuFiltro_;
};
