#pragma once

#include "app/Pestanero.h"
#include "app/RutaPestana.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class EntornoApp;
class BarraSuperior;
class FondoVentana;
class Aviso;
class PildoraAviso;

// The content of one tab: shows the screen of the tab's place behind sign-in, with the top bar
// (wordmark, account or sign-in button), the notice pill and the window background; keeps the
// tab's title, icon, place, places and go-to action in step, and the window's tab-bar switch.
//
// Screens of other subsystems are plugged in with `registrarPantalla`; a place whose screen is
// not registered shows a plain view naming it.
class Principal : public QWidget {
    Q_OBJECT
public:
    using Pantalla = RutaPestana::Pantalla;
    // Makes the screen for a tab; the tab's router gives what the screen needs.
    using Fabrica = std::function<QWidget*(Principal& tab)>;
    static void registrarPantalla(Pantalla pantalla, Fabrica fabrica);

    Principal(EntornoApp* entorno, Pestanero* pestanero, Pestanero::PestanaPtr pestana, QWidget* padre = nullptr);
    ~Principal() override;

    EntornoApp* entorno() const { return entorno_; }
    Pestanero* pestanero() const { return pestanero_; }
    // The warning over the editor when its creation could not be saved.
    Aviso* avisoSinGuardar() const { return sinGuardar_; }
    const Pestanero::PestanaPtr& pestana() const { return pestana_; }
    const RutaPestana& ruta() const { return ruta_; }
    QString vista() const { return vista_; }
    bool entrando() const { return entrando_; }
    bool viendoLista() const { return viendoLista_; }
    std::optional<QString> videoAbierto() const { return videoAbierto_; }
    // Whether this tab is the window's front tab.
    bool activa() const;
    // The screen shown now.
    QWidget* pantalla() const { return pantalla_; }
    BarraSuperior* barraSuperior() const { return barra_; }

    // Goes to a place (the "Ir" menu, the panel, the account button).
    void irA(const QString& lugar);
    // The top bar's sign-in button, and the sign-in screen's close action.
    void ponerEntrando(bool v);
    // The run view's "see the model library", and its back button.
    void ponerViendoLista(bool v);

    // Actions of the home gallery (each changes only this tab, but for a creation or presentation
    // already open in a tab of any window: that tab comes to the front instead).
    void abrirCreacion(const QUuid& id, const QString& nombre, bool esImagen);
    // The tab, in any window, whose editor shows the creation; null when none does.
    static Principal* editorDe(const QUuid& creacion);
    // The tab, in any window, whose editor shows the cloud presentation; null when none does.
    static Principal* editorDe(qint64 presentacion);
    // This tab to the front of its window, and its window to the front.
    void traerAlFrente();
    // Opens the creation in a new tab behind the front one of `pestanero`, for a result that came
    // after the user moved on; when a tab shows it already, that tab comes to the front instead.
    // Whether a new tab was opened.
    static bool abrirDetras(Pestanero* pestanero, const QUuid& id, bool esImagen);
    void nuevo(bool esImagen, const QUrl& archivo);
    void abrirPresentacion(qint64 id, const QString& titulo);
    // Actions of the editors.
    void alCrear(std::optional<QUuid> creacion);
    void alNombrar(std::optional<QString> nombre);
    // The welcome screen was finished.
    void terminarBienvenida();

    // The frame `tamano` ("<ancho>x<alto>") asks for, centred on a screen's visible frame; nothing
    // unless it holds exactly two numbers.
    static std::optional<QRectF> marcoPedido(const QString& tamano, const QRect& visible);
    // Sizes the first visible main window from "tamano" and "pantallaCompleta".
    static void ajustarVentana();

    QSize minimumSizeHint() const override;

signals:
    // The route was worked out again.
    void rutaCambio();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* e) override;

private:
    void irAYa(const QString& lugar);
    void evaluar();
    void sincronizarPestana();
    void colocar();
    QWidget* crearPantalla(Pantalla p);
    QString identidad(const RutaPestana& r) const;
    void alCambiarLlave();
    void dejarTrabajo();
    void actualizarSinGuardar();

    EntornoApp* entorno_;
    QPointer<Pestanero> pestanero_;
    Pestanero::PestanaPtr pestana_;
    QString vista_;
    bool entrando_ = false;
    bool viendoLista_ = false;
    std::optional<QString> videoAbierto_;
    RutaPestana ruta_;
    QString identidadPantalla_;
    QPointer<QWidget> pantalla_;
    FondoVentana* fondo_ = nullptr;
    BarraSuperior* barra_ = nullptr;
    PildoraAviso* pildora_ = nullptr;
    // Over the editor: its creation could not be saved, and why.
    Aviso* sinGuardar_ = nullptr;
    bool escuchaGaleria_ = false;
    bool yendose_ = false;
    bool mostrada_ = false;
    bool activaAntes_ = false;
    std::optional<QString> llaveVista_;
};
