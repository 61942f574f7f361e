/*
 * Checks that LectorFuente gives the right picture for any time asked, whatever was read before.
 * The reference comes from two passes over each fixture: FFmpeg alone lists the time and kind of
 * every frame, then a reader going strictly forward supplies a checksum for each picture. The
 * tests then jump about with one reader and compare both the time and the checksum of every answer
 * with that list. References are built on first use and shared by all tests. The remaining tests
 * cover output size and opacity, still images, files without video and leaked descriptors.
 */
#include "video/analysis/LectorFuente.h"

#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "video/analysis/Ffmpeg.h"
#include "video/analysis/Medio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

#include <sys/stat.h>

Q_DECLARE_METATYPE(MedioPrueba::Variante)

namespace {

// One frame as a plain front-to-back decode sees it.
struct CuadroReferencia {
    double segundos = 0; // best-effort pts minus the stream's start
    bool clave = false;
    bool b = false;
    QByteArray suma;     // of the picture a forward reader gives for it
};

// What the answers for one fixture are measured against. The frames are in display order, and
// their checksums hold only for pictures asked for at tamano, since another size gives other
// pixels.
struct Referencia {
    MedioVideo medio;
    QSize tamano;
    QList<CuadroReferencia> cuadros;
};

// Goes row by row and takes 4 bytes per pixel, which leaves out any padding at the end of a row:
// those bytes are not part of the picture and could differ between equal images. The image must
// have 32 bits per pixel.
QByteArray suma(const QImage& imagen)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < imagen.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(imagen.constScanLine(y)), imagen.width() * 4));
    return hash.result();
}

// Decodes the whole file with FFmpeg alone: the timestamps and kinds of all frames, in order.
QList<CuadroReferencia> decodificarTodo(const QString& ruta)
{
    QList<CuadroReferencia> cuadros;
    AVFormatContext* crudo = nullptr;
    // Any failure to open returns an empty list, which the referencias test then reports.
    if (avformat_open_input(&crudo, QFile::encodeName(ruta).constData(), nullptr, nullptr) < 0)
        return cuadros;
    ffmpeg::FormatoEntrada formato(crudo);
    avformat_find_stream_info(formato.get(), nullptr);
    const AVCodec* codec = nullptr;
    const int indice = av_find_best_stream(formato.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (indice < 0)
        return cuadros;
    const AVStream* flujo = formato->streams[indice];
    ffmpeg::Codec decodificador(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decodificador.get(), flujo->codecpar);
    // Tells the decoder the unit of the packet timestamps it is given.
    decodificador->pkt_timebase = flujo->time_base;
    if (avcodec_open2(decodificador.get(), codec, nullptr) < 0)
        return cuadros;
    // Times count from the stream's own start, so a file that begins late still has its first
    // frame at 0. With a start of 500 ticks of 1/1000 s, a frame stamped 540 lies at 0.04 s.
    const int64_t inicio = flujo->start_time == AV_NOPTS_VALUE ? 0 : flujo->start_time;
    ffmpeg::Paquete paquete = ffmpeg::nuevoPaquete();
    ffmpeg::Cuadro cuadro = ffmpeg::nuevoCuadro();
    // One packet may yield no frame, one or several, because B-frames make the decoder hold
    // pictures back to reorder them. The loop ends on any negative result, whether the decoder
    // wants more input or is finished.
    auto recibir = [&] {
        while (avcodec_receive_frame(decodificador.get(), cuadro.get()) >= 0) {
            CuadroReferencia r;
            r.segundos = double(cuadro->best_effort_timestamp - inicio) * av_q2d(flujo->time_base);
            r.clave = cuadro->key_frame;
            r.b = cuadro->pict_type == AV_PICTURE_TYPE_B;
            cuadros.append(r);
            av_frame_unref(cuadro.get());
        }
    };
    while (av_read_frame(formato.get(), paquete.get()) >= 0) {
        // Packets of other streams are dropped. Taking out every ready frame after each packet
        // keeps the decoder able to accept the next one.
        if (paquete->stream_index == indice)
            avcodec_send_packet(decodificador.get(), paquete.get());
        av_packet_unref(paquete.get());
        recibir();
    }
    // A null packet tells the decoder that the input is over, and it releases the frames it still
    // holds. Without it the last pictures would be missing from the list, and the tests for the
    // end of the file would expect the wrong frame.
    avcodec_send_packet(decodificador.get(), nullptr);
    recibir();
    return cuadros;
}

const Referencia& referencia(MedioPrueba::Variante variante)
{
    // Decoding a whole file is slow, so each variant is done once per run. A std::map never moves
    // its elements, so references handed out earlier stay valid when others are added.
    static std::map<MedioPrueba::Variante, Referencia> hechas;
    if (auto hecha = hechas.find(variante); hecha != hechas.end())
        return hecha->second;

    Referencia r;
    r.medio = esperar(MedioVideo::abrir(medioPrueba(variante)));
    // Half size: the scaling happens in the same call as the colour conversion.
    r.tamano = r.medio.tamanoNatural / 2;
    r.cuadros = decodificarTodo(r.medio.ruta);
    // Frame by frame forward never seeks: this is the path the seeks are measured against.
    LectorFuente lector(r.medio);
    for (CuadroReferencia& cuadro : r.cuadros) {
        const std::optional<QImage> imagen = lector.cuadroEn(cuadro.segundos, r.tamano);
        // The times are compared as exact doubles, so the reader has to arrive at the very same
        // value as the decode above. A mismatch ends the whole program: with a wrong reference no
        // later result would mean anything.
        if (!imagen || lector.tiempoDevuelto() != cuadro.segundos)
            qFatal("La lectura hacia delante de %s no da el cuadro de %f s", qPrintable(r.medio.ruta), cuadro.segundos);
        cuadro.suma = suma(*imagen);
    }
    return hechas.emplace(variante, std::move(r)).first->second;
}

QSet<QString> descriptores()
{
    // Each entry joins the descriptor's number with what it points to, so a number closed and
    // reused for another file also shows as a change. QDir::System lets in pipes and sockets,
    // which QDir::Files alone would leave out.
    QSet<QString> abiertos;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        abiertos.insert(fd.fileName() + QStringLiteral(" → ") + fd.symLinkTarget());
    return abiertos;
}

// The frame shown at t: the last one that starts at or before it, the first before the start.
qsizetype esperado(const Referencia& r, double t)
{
    // Starting at 0 covers times before the first frame, and the size check stops at the last one
    // for times past the end. With frames at 0, 0.04 and 0.08, t = 0.05 gives 1, t = -0.5 gives 0
    // and t = 9 gives 2. The list must not be empty.
    qsizetype i = 0;
    while (i + 1 < r.cuadros.size() && r.cuadros[i + 1].segundos <= t)
        ++i;
    return i;
}

// The places a request can fall in relative to the frames; objetivos turns each into times for a
// given fixture.
enum class Caso { primero, clave, antesDeClave, cuadroB, mitadDeCuadro, ultimo, pasadoElFinal, antesDelInicio, saltosAdelante, azar, haciaAtras };

QList<double> objetivos(const Referencia& r, Caso caso)
{
    const auto& c = r.cuadros;
    // The second keyframe: reaching it from the start needs a seek.
    qsizetype clave = -1;
    for (qsizetype i = 1; i < c.size() && clave < 0; ++i) {
        if (c[i].clave)
            clave = i;
    }
    // An empty list means the fixture cannot show the case. The busqueda test fails on it, so a
    // case never passes without checking anything.
    if (clave < 0)
        return {};
    switch (caso) {
    case Caso::primero:
        return {c.first().segundos};
    case Caso::clave:
        return {c[clave].segundos};
    case Caso::antesDeClave:
        // One millisecond before the keyframe, the frame on screen is still the one before it, so
        // an answer that lands on the keyframe itself is wrong.
        return {c[clave].segundos - 0.001};
    case Caso::cuadroB: {
        // Starts from the middle of the file, so the B-frame found lies well away from the
        // beginning.
        for (qsizetype i = c.size() / 2; i < c.size(); ++i) {
            if (c[i].b)
                return {c[i].segundos};
        }
        return {};
    }
    case Caso::mitadDeCuadro: {
        // Halfway between two frames the earlier one is due. Index i + 1 exists because a keyframe
        // after the first was found above, which means at least two frames.
        const qsizetype i = c.size() / 3;
        return {(c[i].segundos + c[i + 1].segundos) / 2};
    }
    case Caso::ultimo:
        return {c.last().segundos};
    case Caso::pasadoElFinal:
        return {r.medio.duracion + 10};
    case Caso::antesDelInicio:
        return {-0.5};
    case Caso::saltosAdelante:
        // Inside the window, a little ahead, more than 2 s ahead twice, then back inside.
        return {0.5, 0.56, 1.9, 4.3, c.last().segundos - 0.01, 4.35};
    case Caso::azar: {
        // The fixed seed gives the same list in every run, so a failure can be repeated.
        QRandomGenerator azar(20240611);
        QList<double> lista;
        while (lista.size() < 40) {
            // Spreads the times from half a second before the start to half a second past the end:
            // -0.5 to 10.5 for a file of 10 s.
            const double t = azar.bounded(r.medio.duracion + 1.0) - 0.5;
            // Away from the frame edges, where a time would sit between two ticks of the stream.
            const qsizetype i = esperado(r, t);
            // Rejects times within 1 ms of the start of the frame due or of the next one. The loop
            // counts accepted times, so rejected ones do not shorten the list of 40.
            const bool cerca = qAbs(t - c[i].segundos) < 0.001 || (i + 1 < c.size() && qAbs(c[i + 1].segundos - t) < 0.001);
            if (!cerca)
                lista.append(t);
        }
        // And some frames' own times, in no order.
        for (int k = 0; k < 10; ++k)
            lista.append(c[azar.bounded(int(c.size()))].segundos);
        return lista;
    }
    case Caso::haciaAtras: {
        QList<double> lista;
        // From the last frame to the first, so each request lies behind the one the reader has
        // just answered.
        for (qsizetype i = c.size() - 1; i >= 0; --i)
            lista.append(c[i].segundos);
        return lista;
    }
    }
    return {};
}

} // namespace

// Lets the enum travel through a test column. The macro has to stand outside any namespace, which
// is why it comes after the unnamed one closes.
Q_DECLARE_METATYPE(Caso)

class PruebaLectorFuente : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInfo("Medios de prueba codificados con %s", qPrintable(MedioPrueba::codificadorVideo())); }

    // The fixtures are what the seeks need: keyframes after the first, B-frames, frames that differ.
    void referencias_data()
    {
        QTest::addColumn<MedioPrueba::Variante>("variante");
        for (MedioPrueba::Variante v : MedioPrueba::conVideo())
            QTest::newRow(qPrintable(MedioPrueba::nombre(v))) << v;
    }

    void referencias()
    {
        QFETCH(MedioPrueba::Variante, variante);
        const Referencia& r = referencia(variante);
        QVERIFY(!r.cuadros.isEmpty());
        // Holds for the fixture that starts late too, because the times are counted from the
        // stream's start.
        QCOMPARE(r.cuadros.first().segundos, 0.0);
        QVERIFY(std::any_of(r.cuadros.begin() + 1, r.cuadros.end(), [](const CuadroReferencia& c) { return c.clave; }));
        QVERIFY(std::any_of(r.cuadros.begin(), r.cuadros.end(), [](const CuadroReferencia& c) { return c.b; }));
        QSet<QByteArray> distintas;
        for (const CuadroReferencia& c : r.cuadros)
            distintas.insert(c.suma);
        // No two frames may share a checksum. Otherwise a reader that returned a neighbouring
        // frame could still pass the comparison of pictures.
        QCOMPARE(distintas.size(), r.cuadros.size());
    }

    void busqueda_data()
    {
        QTest::addColumn<MedioPrueba::Variante>("variante");
        QTest::addColumn<Caso>("caso");
        const QList<std::pair<const char*, Caso>> casos{
            {"primer cuadro", Caso::primero},
            {"cuadro clave", Caso::clave},
            {"justo antes de un cuadro clave", Caso::antesDeClave},
            {"cuadro B", Caso::cuadroB},
            {"a mitad de un cuadro", Caso::mitadDeCuadro},
            {"último cuadro", Caso::ultimo},
            {"pasado el final", Caso::pasadoElFinal},
            {"antes del inicio", Caso::antesDelInicio},
            {"saltos hacia delante", Caso::saltosAdelante},
            {"orden al azar", Caso::azar},
            {"hacia atrás", Caso::haciaAtras},
        };
        // Crosses every variant that has video with every case, so a failing row names both.
        for (MedioPrueba::Variante v : MedioPrueba::conVideo()) {
            for (const auto& [nombre, caso] : casos)
                QTest::addRow("%s: %s", qPrintable(MedioPrueba::nombre(v)), nombre) << v << caso;
        }
    }

    void busqueda()
    {
        QFETCH(MedioPrueba::Variante, variante);
        QFETCH(Caso, caso);
        const Referencia& r = referencia(variante);
        const QList<double> lista = objetivos(r, caso);
        QVERIFY(!lista.isEmpty());

        // One reader through the whole list: every answer depends on what the one before left.
        LectorFuente lector(r.medio);
        for (double t : lista) {
            const CuadroReferencia& debido = r.cuadros[esperado(r, t)];
            const std::optional<QImage> imagen = lector.cuadroEn(t, r.tamano);
            QVERIFY2(imagen, qPrintable(QStringLiteral("sin cuadro en %1 s").arg(t)));
            QCOMPARE(imagen->size(), r.tamano);
            // The checksums read raw pixel bytes, so they can be compared only between pictures of
            // the same format.
            QCOMPARE(imagen->format(), QImage::Format_ARGB32_Premultiplied);
            const QString donde = QStringLiteral("en %1 s").arg(t);
            // An empty time never equals a number, so a reader that reports none fails here, and
            // the message then shows -1.
            QVERIFY2(lector.tiempoDevuelto() == debido.segundos,
                     qPrintable(donde + QStringLiteral(": dio %1 s en vez de %2 s").arg(lector.tiempoDevuelto().value_or(-1)).arg(debido.segundos)));
            // The time alone is not enough: a reader could report the right one and hand over
            // another picture.
            QVERIFY2(suma(*imagen) == debido.suma, qPrintable(donde + QStringLiteral(": otra imagen")));
        }
    }

    // A fast scrub asks for the nearest frame at hand: far from what was decoded that is the
    // entry point at or before the target (a keyframe); right after the exact frame, that frame itself. An exact
    // read afterwards is still exact.
    void cercano_data()
    {
        QTest::addColumn<MedioPrueba::Variante>("variante");
        for (MedioPrueba::Variante v : MedioPrueba::conVideo())
            QTest::addRow("%s", qPrintable(MedioPrueba::nombre(v))) << v;
    }
    void cercano()
    {
        QFETCH(MedioPrueba::Variante, variante);
        const Referencia& r = referencia(variante);
        const double duracion = r.cuadros.last().segundos;
        LectorFuente lector(r.medio);
        // Goes far ahead, then back, then ahead again, so that each target lies away from what the
        // previous round decoded.
        for (double fraccion : {0.8, 0.3, 0.55}) {
            const double t = duracion * fraccion;
            const CuadroReferencia& debido = r.cuadros[esperado(r, t)];
            const QString donde = QStringLiteral("en %1 s").arg(t);

            const std::optional<QImage> rapido = lector.cuadroCercano(t, r.tamano);
            QVERIFY2(rapido, qPrintable(donde));
            // The quick answer may be early, but the time it reports has to be that of a real
            // frame, matched exactly.
            const auto dado = std::find_if(r.cuadros.begin(), r.cuadros.end(),
                                           [&](const CuadroReferencia& c) { return c.segundos == lector.tiempoDevuelto(); });
            QVERIFY2(dado != r.cuadros.end(), qPrintable(donde));
            // Between the last keyframe and the target: where decoding can start (a demuxer that
            // marks other entry points than keyframes lands on those).
            double clave = 0;
            // The frames are in time order, so the last match is the nearest keyframe at or before
            // t. With keyframes at 0, 2 and 4 and t = 3.3 it ends at 2, and any frame from 2 to
            // 3.3 is accepted.
            for (const CuadroReferencia& c : r.cuadros)
                if (c.clave && c.segundos <= t)
                    clave = c.segundos;
            QVERIFY2(dado->segundos >= clave && dado->segundos <= t,
                     qPrintable(donde + QStringLiteral(": dio %1 s, clave en %2 s").arg(dado->segundos).arg(clave)));
            // Compared with the frame the reader says it gave, not with the one due at t.
            QCOMPARE(suma(*rapido), dado->suma);

            const std::optional<QImage> exacto = lector.cuadroEn(t, r.tamano);
            QVERIFY2(exacto && suma(*exacto) == debido.suma, qPrintable(donde));
            // The exact frame has just been decoded, so the quick read has to return that one and
            // not fall back to the keyframe.
            const std::optional<QImage> otraVez = lector.cuadroCercano(t, r.tamano);
            QVERIFY2(otraVez && suma(*otraVez) == debido.suma, qPrintable(donde + QStringLiteral(": ya decodificado")));
        }
    }

    void opacoYDelTamanoPedido()
    {
        const MedioVideo medio = esperar(MedioVideo::abrir(medioPrueba(MedioPrueba::Variante::sencillo)));
        LectorFuente lector(medio);
        // The sizes differ in shape, and the last is odd both ways; each must come back exactly as
        // asked. Every seventh pixel in both directions is a sample of the opacity.
        for (QSize tamano : {QSize(320, 240), QSize(100, 80), QSize(641, 479)}) {
            const std::optional<QImage> imagen = lector.cuadroEn(1.0, tamano);
            QVERIFY(imagen);
            QCOMPARE(imagen->size(), tamano);
            for (int y = 0; y < tamano.height(); y += 7) {
                for (int x = 0; x < tamano.width(); x += 7)
                    QCOMPARE(qAlpha(imagen->pixel(x, y)), 255);
            }
        }
        // A default QSize is not valid, and the answer is no picture.
        QVERIFY(!lector.cuadroEn(1.0, QSize()));
    }

    // A still image goes through the same reader: the pixels come back as they were, premultiplied.
    void imagen_data()
    {
        QTest::addColumn<bool>("conAlfa");
        QTest::newRow("opaca") << false;
        QTest::newRow("con transparencia") << true;
    }

    void imagen()
    {
        QFETCH(bool, conAlfa);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        QImage foto(40, 30, conAlfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < foto.height(); ++y) {
            // No channel passes 255 at 40 by 30: the highest values are 234, 232, 204 and an alpha
            // of 216. Alpha starts at 60, so no pixel is fully transparent, which would lose its
            // colour when premultiplied.
            for (int x = 0; x < foto.width(); ++x)
                foto.setPixel(x, y, qRgba(x * 6, y * 8, (x + y) * 3, conAlfa ? 60 + x * 4 : 255));
        }
        const QString ruta = carpeta.filePath(QStringLiteral("foto.png"));
        QVERIFY(foto.save(ruta));

        const MedioVideo medio = esperar(MedioVideo::abrir(ruta));
        LectorFuente lector(medio);
        const QImage debida = foto.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A still image has one frame at 0, so a request at 3 s gives the same picture and also
        // reports 0.
        for (double t : {0.0, 3.0}) {
            const std::optional<QImage> imagen = lector.cuadroEn(t, foto.size());
            QVERIFY(imagen);
            QCOMPARE(imagen->format(), QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(*imagen, debida);
            QCOMPARE(lector.tiempoDevuelto(), std::optional<double>(0.0));
        }
    }

    // Every descriptor a probe or a reader opens is closed with it, whether opening worked or not.
    void sinDescriptoresSueltos()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        // Opening a pipe that nobody writes to would normally block, so the probe has to turn it
        // down without waiting on it, in spite of its mp4 name.
        const QString fifo = carpeta.filePath(QStringLiteral("tubo.mp4"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString texto = carpeta.filePath(QStringLiteral("notas.txt"));
        {
            QFile archivo(texto);
            QVERIFY(archivo.open(QIODevice::WriteOnly));
            archivo.write("Guion del vídeo de la semana\n");
        }
        // All fixtures are made before the first count, so that creating them does not show up as
        // a difference.
        for (MedioPrueba::Variante v : MedioPrueba::todas())
            medioPrueba(v);

        const QSet<QString> antes = descriptores();
        for (MedioPrueba::Variante v : MedioPrueba::todas()) {
            // The synchronous probe: the thread pool's own descriptors stay out of the count.
            const MedioVideo medio = MedioVideo::sondear(medioPrueba(v));
            LectorFuente lector(medio);
            // The start, a jump ahead, a jump back and a time far past the end. The answers are
            // not looked at, since some variants have no video; only what stays open matters.
            for (double t : {0.0, 4.5, 0.2, 100.0})
                lector.cuadroEn(t, QSize(32, 24));
        }
        // A pipe, a text file, a folder and a missing file: each has to end in Falla, and the
        // count below shows whether the failed attempt left anything open.
        for (const QString& ruta : {fifo, texto, carpeta.path(), carpeta.filePath(QStringLiteral("falta.mp4"))}) {
            try {
                MedioVideo::sondear(ruta);
                QFAIL(qPrintable(ruta));
            } catch (const MedioVideo::Falla&) {
            }
        }
        QCOMPARE(descriptores(), antes);
    }

    void sinVideo()
    {
        const MedioVideo medio = esperar(MedioVideo::abrir(medioPrueba(MedioPrueba::Variante::soloSonido)));
        LectorFuente lector(medio);
        // A reader can be built on a file that has only sound. It then gives no picture, and the
        // time of the last frame stays empty.
        QVERIFY(!lector.cuadroEn(0.5, QSize(64, 48)));
        QVERIFY(!lector.tiempoDevuelto());
    }
};

QTEST_MAIN(PruebaLectorFuente)
#include "PruebaLectorFuente.moc"
