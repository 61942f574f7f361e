#pragma once

#include "video/model/Musica.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// One background song on its row of the music track. While a drag is under way the bar shows the
// working copy `arrastre`; the edit changes once, when the drag ends. Its drag arithmetic lives
// here as pure functions of the stored song and the translation d in timeline seconds.
struct BarraMusica {
    Musica m;
    std::optional<Musica> arrastre;
    double x = 0, y = 0;  // where the stored song's start lies in the track area
    double total = 0.1;
    double ancho = 10;    // the width of the whole track, which spans `total`
    double alto = 44;

    static constexpr double minimo = 0.3;

    const Musica& mostrada() const { return arrastre ? *arrastre : m; }
    QRectF rect() const;
    QRectF asaInicio() const;
    QRectF asaFin() const;
    QString ayuda() const;

    // The body moved: the start stays within 0 and 0.3 s before the end of the timeline.
    static Musica mover(const Musica& m, double d, double total);
    // The leading end moved over the song: start and offset shift together and the length keeps
    // 0.3 s. When the song is already shorter than that, its start may not move right at all.
    static Musica estirarInicio(const Musica& m, double d);
    // The trailing end: within the timeline and the file, at least 0.3 s.
    static Musica estirarFin(const Musica& m, double d, double total);
    // Half the height of a loudness line `l` seconds into the bar whose middle is `c`.
    static double calcularMitad(double decibelios, const Musica& m, double l, double c);
    // Its loudness lines in bar coordinates, those from `desde` to `hasta` only.
    static QList<QRectF> medirSonido(const Musica& m, double w, double h, double desde = 0, double hasta = 1e12);

    // `visible`: the part of the track area being painted.
    void pintar(QPainter& pintor, bool elegida, const QRectF& visible) const;
};
