#pragma once

#include "design/BotonFila.h"
#include "video/editor/RotuloFila.h"
#include "video/model/OpcionesExportar.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class Aviso;
class BotonTavro;
class EdicionVideo;
class FilaInterruptor;
class ProgresoLineal;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TextoAjuste;

// The export sheet of the editor: a window-modal dialog over the editor window, 560 × 680. It
// collects a name, a folder, a quality (a size for a photo) and a file type, starts the session's
// export, follows its progress with a cancel button, and ends on the list of the written files,
// each opened with a click and all shown in the file manager. Which of its three states shows
// follows the session's `exportando` and the sheet's own `hechos`:
//   opciones     no files yet and not exporting; "Cancelar" and Escape close the sheet
//   exportando   no files yet and the session exports; nothing closes the sheet
//   hecho        files written; final for the life of the sheet
// Only the folder outlives the sheet, as the stored setting "carpetaExportar", written whenever
// an export starts.
class HojaExportar : public QDialog {
    Q_OBJECT
public:
    static constexpr int ancho = 560;
    static constexpr int alto = 680;

    enum class Estado { opciones, exportando, hecho };

    // A choice as its row shows it: icon name, title and detail.
    struct Descripcion {
        QString icono;
        QString titulo;
        QString detalle;

        friend bool operator==(const Descripcion&, const Descripcion&) = default;
    };

    // A row with its button, for whoever needs to read or press it.
    struct Fila {
        BotonFila* boton = nullptr;
        RotuloFila* rotulo = nullptr;
    };

    // What runs an export; the session's own exports unless tests script them.
    struct Exportadores {
        std::function<QCoro::Task<QList<QUrl>>(EdicionVideo&, OpcionesExportar)> video;
        std::function<QCoro::Task<QUrl>(EdicionVideo&, OpcionesExportar)> imagen;
    };

    explicit HojaExportar(EdicionVideo* edicion, QWidget* padre = nullptr);
    ~HojaExportar() override;

    // Opens a sheet for the session over the window of the widget that owns it (`padre` when
    // given); the sheet deletes itself once closed.
    static HojaExportar* presentar(EdicionVideo& edicion, QWidget* padre = nullptr);

    // The folder a new sheet starts in: "carpetaExportar" when not empty (whether it still exists
    // is not tested), else the desktop's videos folder when it exists, else the home folder.
    static QString carpetaInicial();

    EdicionVideo* edicion() const { return edicion_; }
    const OpcionesExportar& opciones() const { return opciones_; }
    const QList<QUrl>& hechos() const { return hechos_; }
    const std::optional<QString>& falla() const { return falla_; }
    Estado estado() const;
    // "Exportar" (and Return) work: the name has more than spaces and tabs, and a video edit has
    // something left to export.
    bool puedeExportar() const;
    // A video edit without pieces (or of no length): nothing to export, and the notice says so.
    bool edicionVacia() const;

    // The choices, as the rows and the name field set them.
    void ponerNombre(const QString& nombre);
    void ponerCarpeta(const QUrl& carpeta);
    void ponerCalidad(OpcionesExportar::Calidad calidad);
    void ponerArchivo(OpcionesExportar::Archivo archivo);
    void ponerArchivoImagen(OpcionesExportar::ArchivoImagen archivo);
    void ponerPorPartes(bool porPartes);

    // Texts.
    QString titulo() const;          // "Exportar", or "Listo" once files are written
    QString resumirEdicion() const;  // the header's summary of the edit
    QString lineaExportando() const; // "Exportando «name as typed»…"
    QString tituloHecho() const;     // the done state's line
    QString descripcionPorPartes() const;
    // Progress 0…1 as a whole percentage, halves up: 0.425 gives "43 %".
    static QString formatearPorcentaje(double progreso);
    // A file's size as a byte count in decimal units; a size that cannot be read counts as 0.
    static QString describirTamanoArchivo(const QUrl& archivo);
    // The folder row: the folder's own name over its parent's path ("~/" for the home folder).
    static Descripcion describirCarpeta(const QUrl& carpeta);

    // The choice lists.
    QList<OpcionesExportar::Calidad> listarCalidades() const;
    QSize calcularTamanoDeCalidad(OpcionesExportar::Calidad calidad) const;
    Descripcion describirCalidad(OpcionesExportar::Calidad calidad) const;
    static Descripcion describirArchivoImagen(OpcionesExportar::ArchivoImagen archivo);
    static Descripcion describirArchivo(OpcionesExportar::Archivo archivo);
    // The row look of a choice: blue icon, semibold title and a check mark when marked.
    static RotuloFila::Datos rotularOpcion(const Descripcion& descripcion, bool marcada);
    static RotuloFila* rotularFila(const RotuloFila::Datos& datos, QWidget* padre = nullptr);
    // One choice row: marked when `valor` is `marcada`; a click hands `valor` to `poner`.
    template <class T>
    Fila crearFilaOpcion(T valor, const std::function<Descripcion(T)>& describir, T marcada,
                         std::function<void(T)> poner);

    // Actions.
    void elegirCarpeta();
    void empezarExportacion();
    void cancelarExportacion();
    void abrirArchivo(const QUrl& archivo);
    void mostrarEnFinder();

    // Test seams: the exports, and what shows the written files in the file manager.
    void ponerExportadores(Exportadores exportadores);
    void ponerMostrar(std::function<void(const QStringList& rutas)> mostrar);

    // The pieces, for tests and captures.
    QLineEdit* campoNombre() const { return nombre_; }
    Fila filaCarpeta() const { return carpeta_; }
    QList<Fila> filasCalidad() const { return filasCalidad_; }
    QList<Fila> filasArchivo() const { return filasArchivo_; }
    QList<Fila> filasHechos() const { return filasHechos_; }
    QWidget* seccionCalidad() const { return seccionCalidad_; }
    TextoAjuste* rotuloCalidad() const { return rotuloCalidad_; }
    FilaInterruptor* filaPorPartes() const { return porPartes_; }
    Aviso* aviso() const { return aviso_; }
    BotonTavro* botonExportar() const { return exportar_; }
    BotonTavro* botonCancelar() const { return cancelar_; }
    BotonTavro* botonCancelarExportacion() const { return cancelarExportacion_; }
    ProgresoLineal* progreso() const { return progreso_; }
    TextoAjuste* textoPorcentaje() const { return porcentaje_; }
    TextoAjuste* rotuloHecho() const { return tituloHecho_; }
    BotonTavro* botonCerrar() const { return cerrar_; }
    BotonTavro* botonMostrar() const { return mostrar_; }

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* armarOpciones();
    QWidget* armarExportando();
    QWidget* armarHecho();
    void armarCalidades();
    void armarArchivos();
    void armarHechos();
    void refrescar();
    void refrescarFilas();
    QCoro::Task<> exportarEnTarea(OpcionesExportar copia);

    QPointer<EdicionVideo> edicion_;
    OpcionesExportar opciones_;
    QList<QUrl> hechos_;
    std::optional<QString> falla_;
    // The missing files the user was told of and may export without by pressing again.
    QStringList aceptadas_;
    // The names of the files the running or finished export leaves out, as the title names them.
    QStringList sinEllos_;
    // The size of a photo larger than the export can make, read when the sheet opens.
    std::optional<QSize> tamanoFoto_;
    std::optional<QCoro::Task<>> tarea_;
    bool esImagen_ = false;
    Exportadores exportadores_;
    std::function<void(const QStringList&)> mostrarEnCarpeta_;

    QWidget* cabecera_ = nullptr;
    QStackedWidget* pila_ = nullptr;
    QWidget* opcionesVista_ = nullptr;
    QScrollArea* desplazable_ = nullptr;
    QWidget* exportandoVista_ = nullptr;
    QWidget* hechoVista_ = nullptr;
    QLineEdit* nombre_ = nullptr;
    Fila carpeta_;
    QWidget* seccionCalidad_ = nullptr;
    TextoAjuste* rotuloCalidad_ = nullptr;
    QVBoxLayout* listaCalidad_ = nullptr;
    QVBoxLayout* listaArchivo_ = nullptr;
    QList<Fila> filasCalidad_;
    QList<Fila> filasArchivo_;
    QWidget* marcoPorPartes_ = nullptr;
    FilaInterruptor* porPartes_ = nullptr;
    Aviso* aviso_ = nullptr;
    BotonTavro* cancelar_ = nullptr;
    BotonTavro* exportar_ = nullptr;
    TextoAjuste* lineaExportando_ = nullptr;
    ProgresoLineal* progreso_ = nullptr;
    TextoAjuste* porcentaje_ = nullptr;
    BotonTavro* cancelarExportacion_ = nullptr;
    TextoAjuste* tituloHecho_ = nullptr;
    QVBoxLayout* listaHechos_ = nullptr;
    QList<Fila> filasHechos_;
    BotonTavro* cerrar_ = nullptr;
    BotonTavro* mostrar_ = nullptr;
};

template <class T>
HojaExportar::Fila HojaExportar::crearFilaOpcion(T valor, const std::function<Descripcion(T)>& describir, T marcada,
                                                 std::function<void(T)> poner)
{
    const bool esMarcada = valor == marcada;
    Fila fila;
    fila.rotulo = rotularFila(rotularOpcion(describir(valor), esMarcada));
    fila.boton = new BotonFila(fila.rotulo, esMarcada, std::nullopt, 20, 7);
    QObject::connect(fila.boton, &BotonBase::pulsado, this, [valor, poner = std::move(poner)] { poner(valor); });
    return fila;
}
