#pragma once

#include <QObject>
#include <QString>

class Principal;
class QMenu;
class QWidget;

// The video, photo and presentation screens. They bring in the media engines (FFmpeg, OpenCV,
// whisper, libheif, Qt Multimedia and Pdf), so the console keeps them in a module of their own,
// loaded on first use: the first window comes up without loading any of it.
class Medios {
public:
    virtual ~Medios() = default;

    // The screens of a tab's "presentacion" and "editor" places.
    virtual QWidget* presentacion(Principal& tab) = 0;
    virtual QWidget* editor(Principal& tab) = 0;
    // The content of the "Monitor de Vídeo" window.
    virtual QWidget* monitor() = 0;
    // An idea typed in another language, read through the video lexicon.
    virtual QString traducir(const QString& idea) = 0;
    // Fills the Edit menu with the editors' named undo and redo.
    virtual void armarDeshacer(QMenu* edicion) = 0;
};

// Finds the screens: linked in (tests), else the module next to the executable.
class CargaMedios : public QObject {
    Q_OBJECT
public:
    using Fabrica = Medios* (*)();
    // The name of the module's one entry point, a `Fabrica`.
    static constexpr const char* kEntrada = "tavro_medios";

    static CargaMedios& compartida();

    // The screens, loading them on the first call; null when they cannot be loaded (see `error`).
    static Medios* medios();
    // The screens if loaded already; never loads.
    static Medios* cargados();
    // Why the last load failed.
    static QString error();
    // A build that links the screens in installs their maker here, before the first `medios()`.
    static void instalar(Fabrica fabrica);

signals:
    // The screens have just been loaded.
    void listos();
};
