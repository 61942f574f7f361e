#pragma once

// The panel of the tool "Audio": the selected piece's sound (mute, volume), the background
// songs (add, list, select) and the selected song's volume, fades, start in the song, move to
// the playhead and removal. It scrolls by itself.
// Public API:
//   PanelAudio(edicion, padre)
//   finDesde(musica)                    the top of "Empieza en la canción": max(largo − 1, 0.1)
//   textoSonido(lugar), textoLugar(musica)   "Sonido del tramo 0:05–0:12" where a piece plays, "0:00–0:30"
//   the controls, for tests (null when not shown): silenciar(), volumenPieza(), anadir(),
//   filasMusica(), volumen(), entrada(), salida(), desde(), aqui(), quitarMusica(), cuerpo()

#include "video/model/EdicionVideoTipos.h"
#include "video/model/Musica.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class BotonBase;
class BotonTavro;
class EdicionVideo;
class FilaDeslizador;
class FilaInterruptor;
class QVBoxLayout;

class PanelAudio : public QWidget {
    Q_OBJECT
public:
    explicit PanelAudio(EdicionVideo& edicion, QWidget* padre = nullptr);

    static double finDesde(const Musica& musica);
    static QString textoSonido(std::pair<double, double> enPantalla);
    static QString textoLugar(const Musica& musica);

    FilaInterruptor* silenciar() const { return silenciar_; }
    FilaDeslizador* volumenPieza() const { return volumenPieza_; }
    BotonTavro* anadir() const { return anadir_; }
    QList<BotonBase*> filasMusica() const { return filasMusica_; }
    FilaDeslizador* volumen() const { return volumen_; }
    FilaDeslizador* entrada() const { return entrada_; }
    FilaDeslizador* salida() const { return salida_; }
    FilaDeslizador* desde() const { return desde_; }
    BotonTavro* aqui() const { return aqui_; }
    BotonTavro* quitarMusica() const { return quitarMusica_; }
    QWidget* cuerpo() const { return cuerpo_; }

private:
    struct Forma {
        std::optional<QUuid> pieza;
        QList<QUuid> canciones;
        std::optional<QUuid> cancion;
        friend bool operator==(const Forma&, const Forma&) = default;
    };

    std::optional<EdicionVideoTipos::Pieza> piezaElegida() const;
    std::optional<Musica> cancionElegida() const;
    Forma formaActual() const;
    void actualizar();
    void construir();
    void mostrarValores();
    void elegirMusica();

    QPointer<EdicionVideo> edicion_;
    std::optional<Forma> forma_;
    QVBoxLayout* contenido_;
    QWidget* cuerpo_ = nullptr;

    FilaInterruptor* silenciar_ = nullptr;
    FilaDeslizador* volumenPieza_ = nullptr;
    BotonTavro* anadir_ = nullptr;
    QList<BotonBase*> filasMusica_;
    FilaDeslizador* volumen_ = nullptr;
    FilaDeslizador* entrada_ = nullptr;
    FilaDeslizador* salida_ = nullptr;
    FilaDeslizador* desde_ = nullptr;
    BotonTavro* aqui_ = nullptr;
    BotonTavro* quitarMusica_ = nullptr;
};
