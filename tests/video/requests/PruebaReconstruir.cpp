/*
 * Qt Test cases that drive EdicionVideo::reconstruir and check what it leaves in the cut list, the
 * session and a scripted player. Cut lists go in and come out as short text, through leerPiezas
 * and escribirPiezas. The tests prepare the session first, then start the rebuild and wait for its
 * task with esperar, and only then compare. A rebuild tidies the pieces first and builds
 * afterwards, so the joining tests need neither a real video nor a player, while those that look
 * at the result use Escena. The last three tests deal with rebuilds that overlap or outlive their
 * session.
 */
#include "ReproductorFalso.h"
#include "support/CortesEscritos.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/RelojVirtual.h"
#include "video/analysis/Medio.h"
#include "video/model/Superpuesto.h"
#include "video/model/Trazo.h"
#include "video/render/ConstruirComposicion.h"
#include "video/requests/EdicionVideo.h"

#include <QList>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <chrono>
#include <limits>
#include <memory>

using namespace std::chrono_literals;
using Pieza = EdicionVideo::Pieza;

namespace {

// Sources lying end to end, each the 8 s test video or the first seconds of it.
QList<ComposicionVideo::Fuente> fuentesDeVideo(const QList<double>& duraciones)
{
    // Static, so the file is probed once, on the first call, and later rows reuse the result.
    static const MedioVideo medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::sencillo));
    QList<ComposicionVideo::Fuente> fuentes;
    // Running start of each source on the common clock: {8, 8} gives starts 0 and 8.
    double desde = 0;
    for (double d : duraciones) {
        fuentes.append({medio, desde, d});
        desde += d;
    }
    return fuentes;
}

// A session over real sources, showing its rebuilds in a scripted player.
struct Escena {
    EdicionVideo sesion;
    ReproductorFalso reproductor;

    Escena(const QList<double>& fuentes, const QString& piezas)
    {
        sesion.ponerFuentes(fuentesDeVideo(fuentes));
        sesion.ponerPiezas(leerPiezas(piezas));
        // Attached last, so the setters above have no player to act on and the tests can expect
        // exactly one replacement per rebuild.
        sesion.ponerReproductor(&reproductor);
    }
};

// A song under the edit: the builder opens it off the window's thread, so a rebuild suspends.
Musica cancion()
{
    Musica m;
    m.url = QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::soloSonido));
    m.duracion = 3;
    m.largoCancion = 4;
    return m;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class PruebaReconstruir : public QObject {
    Q_OBJECT
private slots:
    void unir_data();
    void unir();
    void unirConservaPrimera();
    void posicion_data();
    void posicion();
    void modos_data();
    void modos();
    void comparar();
    void sinFuentes();
    void construccionFallida();
    void reconstruccionAdelantada();
    void compararYSoltar();
    void sesionCerradaDuranteLaConstruccion();
};

// Each piece is written start-end in seconds of the source clock, with its marks behind: * begins
// a division, ~ enters with a transition, x2 is the speed and m is muted. Any such difference at
// the seam keeps two touching pieces apart.
void PruebaReconstruir::unir_data()
{
    QTest::addColumn<QList<double>>("fuentes");
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QString>("esperado");

    const QList<double> una{20};
    QTest::newRow("mismo aspecto") << una << "0-5 5-9" << "0-9";
    QTest::newRow("la segunda empieza una división") << una << "0-5 5-9*" << "0-5 5-9*";
    QTest::newRow("la segunda entra con transición") << una << "0-5 5-9~" << "0-5 5-9~";
    QTest::newRow("otra velocidad") << una << "0-5 5-9x2" << "0-5 5-9x2";
    QTest::newRow("una silenciada") << una << "0-5 5-9m" << "0-5 5-9m";
    QTest::newRow("hueco de 0,005 s") << una << "0-5 5.005-9" << "0-9";
    // The gap tolerance lies between the 0.005 s that is bridged and the 0.01 s that is not. In
    // doubles 5.01 - 5 comes out slightly under 0.01, so a bare "less than 0.01" would join this
    // pair.
    QTest::newRow("hueco de 0,01 s") << una << "0-5 5.01-9" << "0-5 5.01-9";
    QTest::newRow("hueco de 0,02 s") << una << "0-5 5.02-9" << "0-5 5.02-9";
    // The pieces touch at 5 s, but that is also where the first source ends and the second begins.
    QTest::newRow("se tocan entre dos fuentes") << QList<double>{5, 10} << "0-5 5-9" << "0-5 5-9";
    // Joining chains: 0-2 takes in 2-4, the resulting 0-4 takes in 4-6, and the gap of 2 s before
    // 8 stops it.
    QTest::newRow("tres seguidas y una aparte") << una << "0-2 2-4 4-6 8-9" << "0-6 8-9";
    // Nothing joins here, yet the list still changes: the first piece has no piece before it to
    // come from.
    QTest::newRow("la primera pierde su transición") << una << "0-5~ 7-9" << "0-5 7-9";
    // A mark on the earlier piece sits at the start of the joined one, so it survives. The same
    // mark on the later piece would sit at the seam and prevent the join.
    QTest::newRow("la unida conserva su transición") << una << "0-2 4-6~ 6-8" << "0-2 4-8~";
    QTest::newRow("la unida conserva su división") << una << "0-2 4-6* 6-8" << "0-2 4-8*";
    QTest::newRow("fuera de orden no se unen") << una << "5-9 0-5" << "5-9 0-5";
    QTest::newRow("sin piezas") << una << "" << "";
}

// The rebuild tidies the cut list whether or not it builds anything.
void PruebaReconstruir::unir()
{
    QFETCH(QList<double>, fuentes);
    QFETCH(QString, piezas);
    QFETCH(QString, esperado);

    EdicionVideo s;
    s.ponerFuentes(crearFuentes(fuentes));
    s.ponerPiezas(leerPiezas(piezas));
    // Created after ponerPiezas, so it counts only what the rebuild emits.
    QSignalSpy avisos(&s, &EdicionVideo::piezasCambio);
    esperar(s.reconstruir());

    QCOMPARE(escribirPiezas(s.piezas()), esperado);
    // Comparing the texts tells whether the row expects a change, which works because the input is
    // written just as escribirPiezas would write it. An unchanged list must not be announced.
    QCOMPARE(avisos.size(), esperado == piezas ? 0 : 1);
    // Tidying is not an edit the user can undo.
    QVERIFY(s.historial().isEmpty());
}

void PruebaReconstruir::unirConservaPrimera()
{
    EdicionVideo s;
    s.ponerFuentes(crearFuentes({20}));
    QList<Pieza> piezas = leerPiezas(QStringLiteral("0-5 5-9"));
    piezas[0].color.brillo = 0.2;
    piezas[1].color.brillo = 0.2;
    s.ponerPiezas(piezas);
    // Selects the later piece, whose id disappears in the join.
    s.ponerSeleccion(Seleccion{Seleccion::Caso::pieza, piezas[1].id});
    esperar(s.reconstruir());
    QCOMPARE(s.piezas().size(), 1);
    QCOMPARE(s.piezas().front().id, piezas[0].id);
    QCOMPARE(s.piezas().front().color.brillo, 0.2);
    // The joined piece is gone, and with it its selection.
    QVERIFY(!s.seleccion());

    // Two that differ only in volume stay apart.
    piezas[1].volumen = 0.5;
    // The local list still holds both original pieces, so this puts them back unjoined.
    s.ponerPiezas(piezas);
    esperar(s.reconstruir());
    QCOMPARE(s.piezas().size(), 2);
}

void PruebaReconstruir::posicion_data()
{
    QTest::addColumn<QList<double>>("fuentes");
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<double>("enReproductor");  // where the player sits before the rebuild
    QTest::addColumn<double>("tiempo");         // on the source clock; −1: none
    // On the clock of the finished edit, with the cuts closed up and the speeds applied.
    QTest::addColumn<double>("esperado");

    const QList<double> dos{8, 8};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("sin tiempo, se queda en 12,3 s") << dos << "0-8 8-16" << 12.3 << -1.0 << 12.3;
    // The edit now lasts 3 + 5 = 8 s, so 12.3 is brought back to its end.
    QTest::newRow("sin tiempo, la edición se acortó") << dos << "0-3 8-13" << 12.3 << -1.0 << 8.0;
    QTest::newRow("sin tiempo, reproductor en negativo") << dos << "0-8" << -2.0 << -1.0 << 0.0;
    // NaN fails every ordered comparison, so a plain range check may let it through; it has to end
    // up as 0.
    QTest::newRow("sin tiempo, reproductor sin número") << dos << "0-8" << nan << -1.0 << 0.0;
    // A given time wins over the player's own 5 s, and 0 counts as given.
    QTest::newRow("tiempo 0 al abrir") << QList<double>{8} << "0-8" << 5.0 << 0.0 << 0.0;
    QTest::newRow("mitad de una foto") << QList<double>{4} << "0-4" << 0.0 << 2.0 << 2.0;
    // Second 3 lies in the removed stretch 2-4, so it lands on the cut, 2 s into the edit.
    QTest::newRow("tiempo en un tramo quitado") << QList<double>{8} << "0-2 4-8" << 0.0 << 3.0 << 2.0;
    // 2 s at normal speed plus (6 - 2) / 2 at double speed makes 4.
    QTest::newRow("tiempo en una pieza acelerada") << QList<double>{8} << "0-2 2-8x2" << 0.0 << 6.0 << 4.0;
    // Joined first: the time maps on the merged list.
    QTest::newRow("tiempo tras unir") << QList<double>{8} << "0-4 4-8" << 0.0 << 5.0 << 5.0;
}

void PruebaReconstruir::posicion()
{
    QFETCH(QList<double>, fuentes);
    QFETCH(QString, piezas);
    QFETCH(double, enReproductor);
    QFETCH(double, tiempo);
    QFETCH(double, esperado);

    Escena e(fuentes, piezas);
    e.reproductor.ponerTiempo(enReproductor);
    // The column holds plain doubles, so a negative value stands for the absent time.
    esperar(e.sesion.reconstruir(tiempo < 0 ? std::nullopt : std::optional(tiempo)));

    QCOMPARE(e.reproductor.reemplazos.size(), 1);
    // An absolute tolerance, because QCOMPARE's relative one is no use when the expected value is
    // 0. A NaN position fails here too.
    QVERIFY(qAbs(e.reproductor.reemplazos.front().segundos - esperado) < 1e-9);
    // Neither started nor paused.
    QCOMPARE(e.reproductor.rate, 0.0);
}

void PruebaReconstruir::modos_data()
{
    QTest::addColumn<bool>("recortando");
    QTest::addColumn<bool>("vertical");  // the session's own format
    QTest::addColumn<QSize>("tamano");   // of the result and of `tamanoVideo`
    QTest::addColumn<bool>("sigueOriginal");

    // The piece is cropped to its middle quarter: 160×120 out of 320×240.
    QTest::newRow("edición, formato original") << false << false << QSize(160, 120) << true;
    // While cropping, the whole frame is shown and the crop rectangle is left out of the build.
    QTest::newRow("recortando, formato original") << true << false << QSize(320, 240) << true;
    // The session's format is left out as well, so the size stays 320×240, but the stored original
    // size is not updated.
    QTest::newRow("recortando, formato vertical") << true << true << QSize(320, 240) << false;
}

void PruebaReconstruir::modos()
{
    QFETCH(bool, recortando);
    QFETCH(bool, vertical);
    QFETCH(QSize, tamano);
    QFETCH(bool, sigueOriginal);

    Escena e({8}, QStringLiteral("0-8"));
    QList<Pieza> piezas = e.sesion.piezas();
    piezas[0].geometria.recorte = Geometria::Rect{0.25, 0.25, 0.5, 0.5};
    e.sesion.ponerPiezas(piezas);
    AjustesVideo ajustes;
    if (vertical)
        ajustes.formato = AjustesVideo::Formato::vertical;
    e.sesion.ponerAjustes(ajustes);
    e.sesion.ponerRecortando(recortando);
    // A size no build here can produce, so an untouched value can be told from a rewritten one.
    const QSizeF antes(7, 7);
    e.sesion.ponerTamanoOriginal(antes);

    esperar(e.sesion.reconstruir(0));

    QCOMPARE(e.reproductor.reemplazos.size(), 1);
    QCOMPARE(e.reproductor.reemplazos.front().resultado.tamano, tamano);
    QCOMPARE(e.sesion.tamanoVideo(), QSizeF(tamano));
    QCOMPARE(e.sesion.tamanoOriginal(), sigueOriginal ? QSizeF(tamano) : antes);
    // The crop is only hidden from the preview: the edit keeps it.
    QVERIFY(e.sesion.piezas().front().geometria.recorte);
}

// Comparing shows the cuts and speeds with every look, the format and the blur zones taken off.
void PruebaReconstruir::comparar()
{
    // The pass without comparing is the control: it proves that the looks do reach the result when
    // they are not taken off.
    for (bool comparando : {false, true}) {
        // 8 s at double speed last 4 s in the edit.
        Escena e({8}, QStringLiteral("0-8x2m"));
        QList<Pieza> piezas = e.sesion.piezas();
        piezas[0].color.filtro = ColorTramo::Filtro::noir;
        piezas[0].volumen = 0.5;
        e.sesion.ponerPiezas(piezas);
        AjustesVideo ajustes;
        ajustes.formato = AjustesVideo::Formato::cuadrado;
        e.sesion.ponerAjustes(ajustes);
        Trazo trazo;
        trazo.pincel = Trazo::Pincel::difuminar;
        trazo.puntos = {{0.1, 0.1}, {0.4, 0.3}};
        Superpuesto difuminado;
        difuminado.tipo = Superpuesto::Tipo::deTrazo(trazo);
        difuminado.inicio = 0;
        difuminado.fin = 4;
        e.sesion.ponerSuperpuestos({difuminado});
        e.sesion.ponerComparando(comparando);

        esperar(e.sesion.reconstruir(0));

        QCOMPARE(e.reproductor.reemplazos.size(), 1);
        const ComposicionVideo::Resultado& r = e.reproductor.reemplazos.front().resultado;
        QCOMPARE(r.duracion, 4.0);  // the speed stays
        // The square format grows 320×240 to its longer side.
        QCOMPARE(r.tamano, comparando ? QSize(320, 240) : QSize(320, 320));
        QCOMPARE(r.video.compositorPropio, !comparando);
        bool conZonas = false;
        for (const auto& i : r.video.instrucciones)
            conZonas = conZonas || !i.zonas.isEmpty();
        QCOMPARE(conZonas, !comparando);
        // Starts at a value neither pass expects, so a missing track fails the check instead of
        // passing as silence.
        float volumen = -1;
        for (const ComposicionVideo::ParametrosAudio& p : r.audio)
            if (p.pista == ComposicionVideo::pistasAudio[0])
                volumen = p.volumenEn(1.0);
        // Muting wins over the volume of 0.5 and gives 0; comparing drops both and gives 1.
        QCOMPARE(volumen, comparando ? 1.0f : 0.0f);
        // The edit itself is untouched.
        QCOMPARE(e.sesion.piezas().front().color.filtro, ColorTramo::Filtro::noir);
    }
}

void PruebaReconstruir::sinFuentes()
{
    EdicionVideo s;
    ReproductorFalso reproductor;
    s.ponerReproductor(&reproductor);
    s.ponerPiezas(leerPiezas(QStringLiteral("0-5~ 5-9")));
    s.ponerSeleccion(Seleccion{Seleccion::Caso::pieza, s.piezas().back().id});
    const QSizeF tamano = s.tamanoVideo();

    esperar(s.reconstruir(0));

    // The first piece loses its transition and takes in the second, even with no source to build
    // from.
    QCOMPARE(escribirPiezas(s.piezas()), QStringLiteral("0-9"));
    QVERIFY(!s.seleccion());
    QVERIFY(reproductor.reemplazos.isEmpty());
    QCOMPARE(s.tamanoVideo(), tamano);
}

// A source without a picture cannot be built: the player keeps what it had, silently.
void PruebaReconstruir::construccionFallida()
{
    EdicionVideo s;
    ReproductorFalso reproductor;
    s.ponerReproductor(&reproductor);
    s.ponerFuentes(crearFuentes({8}));
    s.ponerPiezas(leerPiezas(QStringLiteral("0-4 4-8")));
    const QSizeF tamano = s.tamanoVideo();
    QSignalSpy pasos(&s, &EdicionVideo::pasosCambio);

    esperar(s.reconstruir(2));

    // The join stays although the build fails, since tidying comes first.
    QCOMPARE(escribirPiezas(s.piezas()), QStringLiteral("0-8"));
    QVERIFY(reproductor.reemplazos.isEmpty());
    QCOMPARE(s.tamanoVideo(), tamano);
    QVERIFY(pasos.isEmpty());
}

// Two rebuilds at once: whichever build ends first, only the newer one reaches the player.
void PruebaReconstruir::reconstruccionAdelantada()
{
    Escena e({8}, QStringLiteral("0-8"));
    // The song makes the build suspend, so the first rebuild is still under way when the second
    // starts.
    e.sesion.ponerMusica({cancion()});
    auto primera = e.sesion.reconstruir(1);
    AjustesVideo cuadrado;
    cuadrado.formato = AjustesVideo::Formato::cuadrado;
    e.sesion.ponerAjustes(cuadrado);
    auto segunda = e.sesion.reconstruir(3);
    // Both tasks are waited for before checking, so a late result of the first would already have
    // been recorded.
    esperar(std::move(primera));
    esperar(std::move(segunda));

    // The time and the size both differ between the two rebuilds, 1 s against 3 s and 320×240
    // against 320×320, so the one replacement can be traced to the second.
    QCOMPARE(e.reproductor.reemplazos.size(), 1);
    QCOMPARE(e.reproductor.reemplazos.front().segundos, 3.0);
    QCOMPARE(e.reproductor.reemplazos.front().resultado.tamano, QSize(320, 320));
    QCOMPARE(e.sesion.tamanoVideo(), QSizeF(320, 320));
}

// Pressing and releasing the compare button at once starts two rebuilds: the released look stays.
void PruebaReconstruir::compararYSoltar()
{
    Escena e({8}, QStringLiteral("0-8"));
    QList<Pieza> piezas = e.sesion.piezas();
    piezas[0].color.filtro = ColorTramo::Filtro::noir;
    e.sesion.ponerPiezas(piezas);
    e.sesion.compararConOriginal(true);
    e.sesion.compararConOriginal(false);
    // The filter makes the build need its own compositor, so this flag tells the edited look from
    // the compared one. The empty check comes first because back() needs an element.
    const auto conAspecto = [&e] {
        return !e.reproductor.reemplazos.isEmpty() && e.reproductor.reemplazos.back().resultado.video.compositorPropio;
    };
    // No task is taken from compararConOriginal, so the test polls while events keep being
    // processed.
    QTRY_VERIFY_WITH_TIMEOUT(conAspecto(), 20000);
    // A comparing build that ends late must not come back over it.
    QTest::qWait(300);
    QVERIFY(conAspecto());
    QVERIFY(!e.sesion.comparando());
}

void PruebaReconstruir::sesionCerradaDuranteLaConstruccion()
{
    // Declared before the session, so it outlives it and can be inspected after the reset.
    ReproductorFalso reproductor;
    auto s = std::make_unique<EdicionVideo>();
    s->ponerFuentes(fuentesDeVideo({8}));
    s->ponerPiezas(leerPiezas(QStringLiteral("0-8")));
    s->ponerMusica({cancion()});
    s->ponerReproductor(&reproductor);
    // The song is read on the shared pool: with its only thread held, the build is still reading
    // when the session closes, however fast the file opens.
    QThreadPool* hilos = QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its limit is saved here and restored before the
    // final check, which returns early on failure.
    const int maximo = hilos->maxThreadCount();
    hilos->setMaxThreadCount(1);
    QSemaphore ocupado, soltar;
    hilos->start([&ocupado, &soltar] {
        ocupado.release();
        soltar.acquire();
    });
    // Waits until the blocker really occupies the thread; otherwise the song could be read before
    // the session closes.
    ocupado.acquire();
    // This must return while the build is suspended: the thread is only freed further down, so a
    // blocking rebuild would hang here.
    auto tarea = s->reconstruir(0);
    s.reset();
    // Only now can the song be read, with the session already destroyed. The task must still
    // finish, without touching the player.
    soltar.release();
    esperar(std::move(tarea));
    hilos->setMaxThreadCount(maximo);
    QVERIFY(reproductor.reemplazos.isEmpty());
}

// Q_OBJECT is used inside a .cpp, so the generated .moc has to be included after the class for its
// meta-object code to be compiled.
QTEST_MAIN(PruebaReconstruir)
#include "PruebaReconstruir.moc"
