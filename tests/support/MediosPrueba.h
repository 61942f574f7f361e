#pragma once

#include <QList>
#include <QString>

// Small media files for the media tests, made in-process from libavfilter's test sources and
// encoded with long keyframe intervals and B-frames. Each is made once per build folder (the
// "medios" folder CMake names in TAVRO_MEDIOS) and reused while it opens.
namespace MedioPrueba {

enum class Variante {
    sencillo,     // MP4, 320×240 at 25 fps, 8 s, keyframes every 3 s; AAC 48 kHz stereo sine
    inicioTardio, // MPEG-TS whose timestamps start at 10 s; 320×240 at 25 fps, 6 s; AAC 48 kHz stereo
    ntsc,         // MP4, 320×240 at 29.97 fps, 6 s; no sound
    variable,     // MP4, 320×240, 99 frames lasting 40, 40, 40, 80, 120, 40 ms in turn (5.88 s); no sound
    girado,       // MP4, 320×240 at 25 fps, 5 s, shown turned 90° clockwise; AAC 48 kHz stereo
    mono,         // MP4, 320×240 at 25 fps, 5 s; AAC 44.1 kHz mono
    soloSonido,   // M4A, AAC 48 kHz stereo, 4 s
    // Short clips for the composition tests, not among todas(): a single keyframe each.
    dosSegundos,  // MP4, 320×240 at 25 fps, 2 s; no sound
    unCuadro,     // MP4, one 320×240 frame at 20 fps, 0.05 s; no sound
    // For the benchmarks, not among todas(): a full-size source.
    altaDefinicion, // MP4, 1920×1080 at 30 fps, 8 s, keyframes every 3 s; AAC 48 kHz stereo
    // For the sync tests, not among todas(): black and silent but for a white flash and a 1 kHz
    // beep together during the first 0.12 s of every second. MP4, 320×240 at 25 fps, 6 s.
    destello,
    diezMinutos,    // MP4, 1920×1080 at 30 fps of one flat colour, 600 s; AAC 48 kHz stereo
    unMinuto,       // MP4, 1920×1080 at 30 fps, 60 s of the moving test picture; AAC 48 kHz stereo
    // For the speech tests, not among todas(): a sound longer than the language sample.
    treintaYUno,    // M4A, AAC 48 kHz stereo, 31 s
    // For the broken-file tests, not among todas(): as a phone stores it, the sound runs ahead of
    // the picture in the file, here by 3 s. MP4, 320×240 at 25 fps, 8 s; AAC 48 kHz stereo.
    sonidoAdelantado,
    // For the tests of passes stopped midway, not among todas(): a long sound quick to make.
    ochoMinutos,    // MP4, 160×120 at 2 fps of one flat colour, 480 s; AAC 48 kHz stereo
};

QList<Variante> todas();
QList<Variante> conVideo();
// A short name for test rows and files ("sencillo", "inicio-tardio" …).
QString nombre(Variante variante);
// The video encoder of the files: "libx264", or "mpeg4" (with B-frames) where FFmpeg lacks x264.
QString codificadorVideo();

} // namespace MedioPrueba

// The file of a variant, made on first use. The test run stops when it cannot be made.
const QString& medioPrueba(MedioPrueba::Variante variante);

// Broken copies of an MP4 (one with its index at the end, as `medioPrueba` makes them), written
// to `destino`; an empty text when `origen` is not such a file.
namespace MedioPrueba {

// The movie, track and edit-list headers claim 2147483647 s; the samples are all there.
QString conCabeceraDesmedida(const QString& origen, const QString& destino);
// Index first, then the samples cut off after `fraccion` of the file: a download stopped short.
QString cortado(const QString& origen, const QString& destino, double fraccion);
// Index first, then the file cut just before the picture's first sample decoded at or after
// `segundos`: a recording stopped short. What of the sound was stored ahead of it stays.
QString cortadoEnImagen(const QString& origen, const QString& destino, double segundos);

} // namespace MedioPrueba
