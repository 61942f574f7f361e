#pragma once

#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"

#include <QHash>
#include <QLocale>
#include <QWidget>

class BotonTavro;
class Campo;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class ReglasVideo;
class TextoMonitor;

// The chosen request of the monitor: what was asked, on which video and when, every line of its
// interpretation with its time, and the user's judgement: a verdict, the operation that was right,
// the word that makes it obvious (added to that operation's rule) and a note. Every press and
// Return writes into the log at once. The word and note fields are filled once, when the view
// is made for its record.
class Detalle : public QWidget {
    Q_OBJECT
public:
    using Veredicto = Bitacora::Registro::Veredicto;
    using Operacion = EdicionVideo::Operacion;

    Detalle(Bitacora& bitacora, ReglasVideo& reglas, const Bitacora::Registro& r, QWidget* padre = nullptr);

    QUuid id() const { return r_.id; }
    const Bitacora::Registro& registro() const { return r_; }
    // The record as the log holds it now; the fields keep what was typed.
    void ponerRegistro(const Bitacora::Registro& r);

    // The first word of a request worth making a rule of: lower case, cut at anything that is not
    // a letter, skipping articles, "por favor" and "vídeo"; empty when there is none.
    static QString sugerirPalabra(const QString& pedido);
    // A line's time: whole milliseconds rounded half away from zero, then " ms"; a value beyond
    // the 64-bit range shows as the largest (or smallest) one.
    static QString textoMs(double ms);
    // "video · m:ss · date, time": the date abbreviated and the time short, in the given locale (the user's,
    // or Spanish when the system names none) and the local time zone.
    static QString lineaDatos(const Bitacora::Registro& r, const QLocale& idioma = QLocale());
    // The rule's name of the operation, else its raw name.
    static QString nombreOperacion(const ReglasVideo& reglas, Operacion o);
    // Whether `palabra`, lowercased, is one of the words of the rule under `correcto`.
    static bool palabraYaEsta(const ReglasVideo& reglas, const QString& correcto, const QString& palabra);

    BotonTavro* botonVeredicto(Veredicto v) const { return veredictos_.value(int(v)); }
    BotonTavro* botonOperacion(Operacion o) const { return operaciones_.value(int(o)); }
    QWidget* bloqueCorreccion() const { return correccion_; }
    QWidget* filaPalabra() const { return filaPalabra_; }
    TextoMonitor* pregunta() const { return pregunta_; }
    QLineEdit* campoPalabra() const { return palabra_; }
    BotonTavro* botonAgregar() const { return agregar_; }
    QLineEdit* campoNota() const { return nota_; }
    // What scrolls the whole detail when the window is too short for it.
    QScrollArea* desplazamiento() const { return todo_; }
    // The times shown beside the lines, in order.
    QStringList tiemposTrazas() const;

private:
    void construir();
    void redibujar();
    void ponerTrazas();
    void pulsarVeredicto(Veredicto v);
    void pulsarOperacion(Operacion o);
    void agregarPalabra();
    void guardarNota();

    Bitacora& bitacora_;
    ReglasVideo& reglas_;
    Bitacora::Registro r_;

    TextoMonitor* titulo_ = nullptr;
    TextoMonitor* datos_ = nullptr;
    QVBoxLayout* trazas_ = nullptr;
    QList<TextoMonitor*> tiempos_;
    QList<Bitacora::Traza> trazasMostradas_;
    QHash<int, BotonTavro*> veredictos_;
    QHash<int, BotonTavro*> operaciones_;
    QWidget* correccion_ = nullptr;
    TextoMonitor* pregunta_ = nullptr;
    QWidget* filaPalabra_ = nullptr;
    QLineEdit* palabra_ = nullptr;
    BotonTavro* agregar_ = nullptr;
    QLineEdit* nota_ = nullptr;
    QScrollArea* todo_ = nullptr;
};
