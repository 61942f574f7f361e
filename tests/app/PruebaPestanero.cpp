/*
 * Exercises the tab model without the console's windows: adding, closing and cycling tabs, the
 * timed working overlay, and the saved list. The overlay tests hand the model a virtual clock and
 * advance it by hand in milliseconds, so they can check the instant just before and at each
 * change. The saving tests follow a tab from the model into the preference store as JSON, then
 * back through loading and restoring into a model. That store is shared by the whole class and is
 * wiped before each test.
 */
#include "app/Pestanero.h"
#include "app/RelojVirtual.h"
#include "platform/Preferencias.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using Portal = Pestanero::Portal;

class PruebaPestanero : public QObject {
    Q_OBJECT

    // Three tabs A, B, C with the one at `delante` in front.
    static void tresPestanas(Pestanero& m, int delante)
    {
        // The model's constructor has already made A, so two additions give three tabs. Adding
        // brings the new tab to the front, so the wanted one must be put there last.
        m.agregar(Pestanero::Pestana::crear(QStringLiteral("inicio")));
        m.agregar(Pestanero::Pestana::crear(QStringLiteral("inicio")));
        m.ponerDelante(m.pestanas()[delante]->id());
    }

private slots:
    void init()
    {
        // Qt Test runs this before every data row too. The "sin indice" row of cargar relies on
        // it: an index left by the row before would otherwise still be stored.
        Pestanero::defaultsPestanas().borrarTodo();
    }

    void modeloNuevo()
    {
        Pestanero m(std::nullopt);
        QCOMPARE(m.pestanas().size(), 1);
        const auto p = m.pestanas().first();
        QCOMPARE(p->titulo(), QStringLiteral("Nueva pestaña"));
        QCOMPARE(m.delante(), p->id());
        QVERIFY(m.conBarra());
        QVERIFY(!m.portal());
        QVERIFY(!m.editando());
        // A model built with no starting place has neither an initial nor a current one;
        // lugarPorDefectoAlGuardar shows what gets saved in that case.
        QVERIFY(!p->inicial());
        QVERIFY(p->lugar().isEmpty());
    }

    void agregarVaAlFinalYDelante()
    {
        Pestanero m(QStringLiteral("inicio"));
        // With A in front, "at the end" and "right after the front tab" are different positions,
        // so the check on the last tab can tell them apart.
        tresPestanas(m, 0);
        auto nueva = Pestanero::Pestana::crear(QStringLiteral("inicio"));
        m.agregar(nueva);
        QCOMPARE(m.pestanas().last(), nueva);
        QCOMPARE(m.delante(), nueva->id());
    }

    void agregarDetrasDejaElFrente()
    {
        // A late result opens behind the tab the user is on.
        Pestanero m(QStringLiteral("inicio"));
        const QUuid antes = m.delante();
        // Comparing ids alone would miss a switch to the new tab and back; counting signals
        // catches it.
        QSignalSpy delante(&m, &Pestanero::delanteCambio);
        auto nueva = Pestanero::Pestana::crear(QStringLiteral("presentacion"));
        nueva->ponerPresentacion(31);
        m.agregar(nueva, false);
        QCOMPARE(m.pestanas().last(), nueva);
        QCOMPARE(m.delante(), antes);
        QCOMPARE(delante.count(), 0);
    }

    void cerrar_data()
    {
        QTest::addColumn<int>("delante");
        QTest::addColumn<int>("cerrada");
        QTest::addColumn<int>("delanteDespues"); // index among the original A, B, C
        // The tab that slides into the closed one's position comes to the front, or the new last
        // one if there is none. Closing B at 1 leaves A, C, and position 1 is C; closing C at 2
        // leaves A, B, so B at 1 takes over. Closing a tab behind keeps the same tab in front even
        // though its index shifts.
        QTest::newRow("B delante, cierra B: C delante") << 1 << 1 << 2;
        QTest::newRow("C delante, cierra C: B delante") << 2 << 2 << 1;
        QTest::newRow("B delante, cierra A: B sigue") << 1 << 0 << 1;
        QTest::newRow("A delante, cierra A: B delante") << 0 << 0 << 1;
    }

    void cerrar()
    {
        QFETCH(int, delante);
        QFETCH(int, cerrada);
        QFETCH(int, delanteDespues);
        Pestanero m(QStringLiteral("inicio"));
        tresPestanas(m, delante);
        // A copy taken before closing, because the rows' indexes refer to the original three tabs
        // and not to the two that remain.
        const auto antes = m.pestanas();
        m.cerrar(antes[cerrada]->id());
        QCOMPARE(m.pestanas().size(), 2);
        QVERIFY(!m.pestanas().contains(antes[cerrada]));
        QCOMPARE(m.delante(), antes[delanteDespues]->id());
    }

    void cerrarConPanelYDesconocida()
    {
        Pestanero m(QStringLiteral("inicio"));
        tresPestanas(m, 1);
        const auto b = m.pestanas()[1];
        // The editing panel belongs to a tab by id, so closing that tab must also drop the panel,
        // or it would point at a tab that is gone.
        m.ponerEditando(b->id());
        m.cerrar(b->id());
        QVERIFY(!m.editando());

        const auto antes = m.pestanas();
        const QUuid delante = m.delante();
        // An id that matches no tab must leave both the list and the front tab as they were.
        m.cerrar(QUuid::createUuid());
        QCOMPARE(m.pestanas(), antes);
        QCOMPARE(m.delante(), delante);
    }

    void cerrarLaUnicaCierraLaVentana()
    {
        QWidget ventana;
        ventana.show();
        ventana.activateWindow();
        // The model is never handed this window, so the test makes it the active one before
        // closing the only tab.
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        Pestanero m(std::nullopt);
        const auto unica = m.pestanas();
        m.cerrar(unica.first()->id());
        // The last tab stays in the list while the window closes, so the front id still names an
        // existing tab.
        QCOMPARE(m.pestanas(), unica);
        QVERIFY(!ventana.isVisible());
    }

    void moverDelante_data()
    {
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("paso");
        QTest::addColumn<int>("esperado");
        // The step wraps at both ends of the three tabs: 2 + 1 = 3 becomes 0, and 0 - 1 = -1
        // becomes 2.
        QTest::newRow("tercera +1 da la primera") << 2 << 1 << 0;
        QTest::newRow("primera -1 da la tercera") << 0 << -1 << 2;
        QTest::newRow("segunda +1") << 1 << 1 << 2;
        QTest::newRow("segunda -1") << 1 << -1 << 0;
    }

    void moverDelante()
    {
        QFETCH(int, desde);
        QFETCH(int, paso);
        QFETCH(int, esperado);
        Pestanero m(QStringLiteral("inicio"));
        tresPestanas(m, desde);
        m.moverDelante(desde, paso);
        QCOMPARE(m.delante(), m.pestanas()[esperado]->id());
    }

    void setterIgualNoAvisa()
    {
        Pestanero m(std::nullopt);
        QSignalSpy barra(&m, &Pestanero::conBarraCambio);
        QSignalSpy delante(&m, &Pestanero::delanteCambio);
        m.ponerConBarra(true);
        m.ponerDelante(m.delante());
        QCOMPARE(barra.count(), 0);
        QCOMPARE(delante.count(), 0);
        const auto p = m.pestanas().first();
        QSignalSpy titulo(p.get(), &Pestanero::Pestana::tituloCambio);
        // This equals the default title, so it must stay silent; the count of 1 comes from the
        // change to "Ixa" alone.
        p->ponerTitulo(QStringLiteral("Nueva pestaña"));
        p->ponerTitulo(QStringLiteral("Ixa"));
        QCOMPARE(titulo.count(), 1);
    }

    // Working overlay: how long each state lasts, from when the job ends.
    void trabajo_data()
    {
        QTest::addColumn<int>("duraTrabajo");
        QTest::addColumn<int>("esperaAbrir"); // after terminarTrabajo
        // The working state is held for at least 400 ms from its start. A job of 100 ms leaves 400
        // - 100 = 300 to wait; one of 2000 ms is already past the minimum and leaves 0.
        QTest::newRow("termina a los 0.1 s: 0.3 s mas trabajando") << 100 << 300;
        QTest::newRow("termina a los 2 s: abre enseguida") << 2000 << 0;
    }

    void trabajo()
    {
        QFETCH(int, duraTrabajo);
        QFETCH(int, esperaAbrir);
        RelojVirtual reloj;
        Pestanero m(std::nullopt, &reloj);
        m.empezarTrabajo(true);
        m.ponerPortalTexto(QStringLiteral("Abriendo…"));
        QCOMPARE(m.portal(), std::optional(Portal::trabajando));
        reloj.avanzar(duraTrabajo);
        m.terminarTrabajo();
        if (esperaAbrir > 0) {
            reloj.avanzar(esperaAbrir - 1);
            QCOMPARE(m.portal(), std::optional(Portal::trabajando));
            reloj.avanzar(1);
        } else {
            // Advancing by zero moves no time but gives a step due at this very instant the chance
            // to run.
            reloj.avanzar(0);
        }
        QCOMPARE(m.portal(), std::optional(Portal::abriendo));
        QVERIFY(!m.portalTexto());
        // The opening lasts 700 ms, counted from when it began and not from the end of the job;
        // 699 + 1 pins the exact edge.
        reloj.avanzar(699);
        QCOMPARE(m.portal(), std::optional(Portal::abriendo));
        reloj.avanzar(1);
        QVERIFY(!m.portal());
    }

    void empezarSoloDesdeNada()
    {
        RelojVirtual reloj;
        Pestanero m(std::nullopt, &reloj);
        m.empezarTrabajo(true);
        const qint64 desde = m.portalDesde();
        reloj.avanzar(300);
        m.empezarTrabajo(true);
        // A second start while working must not reset the start time. The 400 ms minimum therefore
        // counts from the first call: 300 + 100 reaches it, and the overlay opens.
        QCOMPARE(m.portalDesde(), desde);
        m.terminarTrabajo();
        reloj.avanzar(100);
        QCOMPARE(m.portal(), std::optional(Portal::abriendo));
        m.empezarTrabajo(true); // refused while opening
        m.terminarTrabajo();    // ignored while opening
        QCOMPARE(m.portal(), std::optional(Portal::abriendo));
        // Exactly one opening's length, which shows that the two calls made while opening neither
        // restarted nor prolonged it.
        reloj.avanzar(700);
        QVERIFY(!m.portal());
        m.terminarTrabajo(); // ignored with no overlay
        reloj.avanzar(2000);
        QVERIFY(!m.portal());
    }

    void vigilanciaQuitaSoloSuPortal()
    {
        RelojVirtual reloj;
        Pestanero m(std::nullopt, &reloj);
        m.empezarTrabajo(false);
        m.ponerPortalTexto(QStringLiteral("Pensando"));
        // The watchdog removes an overlay whose job never reports its end after 45000 ms, and its
        // text goes with it; 44999 is the last instant it must still show.
        reloj.avanzar(44999);
        QCOMPARE(m.portal(), std::optional(Portal::trabajando));
        reloj.avanzar(1);
        QVERIFY(!m.portal());
        QVERIFY(!m.portalTexto());

        // An earlier overlay's watchdog never removes a later one.
        m.empezarTrabajo(true);
        reloj.avanzar(10000);
        m.ponerPortal(std::nullopt); // the front tab changed
        reloj.avanzar(1000);
        m.empezarTrabajo(true);
        // Counting from the first overlay, the second starts at 10000 + 1000 = 11000, and this
        // reaches 45500, past the first watchdog's 45000. The second's own limit is 11000 + 45000
        // = 56000, which the next advance of 10500 hits exactly.
        reloj.avanzar(34500);
        QCOMPARE(m.portal(), std::optional(Portal::trabajando));
        reloj.avanzar(10500);
        QVERIFY(!m.portal());
    }

    // A job's late «open» step acts on its own overlay only: never on a newer job's, nor does its
    // closing step cut a newer job's opening short.
    void abrirSoloSuPortal()
    {
        RelojVirtual reloj;
        Pestanero m(std::nullopt, &reloj);
        m.empezarTrabajo(true);
        reloj.avanzar(100);
        m.terminarTrabajo(); // its «open» step is due at 0.4 s
        reloj.avanzar(100);
        m.ponerPortal(std::nullopt); // another tab comes to the front at 0.2 s
        reloj.avanzar(50);
        m.empezarTrabajo(true); // a second job at 0.25 s
        m.ponerPortalTexto(QStringLiteral("Pensando"));
        reloj.avanzar(250); // 0.5 s: past the first job's step
        QCOMPARE(m.portal(), std::optional(Portal::trabajando));
        QCOMPARE(m.portalTexto(), std::optional(QStringLiteral("Pensando")));
        reloj.avanzar(1000);
        QCOMPARE(m.portal(), std::optional(Portal::trabajando));

        // The second job's own end opens its overlay, for the whole opening.
        m.terminarTrabajo();
        reloj.avanzar(0);
        QCOMPARE(m.portal(), std::optional(Portal::abriendo));
        reloj.avanzar(699);
        QCOMPARE(m.portal(), std::optional(Portal::abriendo));
        reloj.avanzar(1);
        QVERIFY(!m.portal());

        // An opening cleared, then a third job that ends at once: the old closing step leaves it be.
        m.empezarTrabajo(true);
        reloj.avanzar(2000);
        m.terminarTrabajo();
        reloj.avanzar(0);
        QCOMPARE(m.portal(), std::optional(Portal::abriendo)); // closes at 0.7 s from here
        reloj.avanzar(200);
        m.ponerPortal(std::nullopt);
        m.empezarTrabajo(true);
        // Exactly the minimum working time, so the third job opens without further waiting, while
        // the cleared opening's closing step is still 100 ms away.
        reloj.avanzar(400);
        m.terminarTrabajo();
        reloj.avanzar(0);
        QCOMPARE(m.portal(), std::optional(Portal::abriendo)); // opened at 0.6 s, closes at 1.3 s
        reloj.avanzar(150); // 0.75 s: the earlier opening's closing step was due at 0.7 s
        QCOMPARE(m.portal(), std::optional(Portal::abriendo));
        // 150 + 549 = 699 ms into this opening; one more completes its full 700.
        reloj.avanzar(549);
        QCOMPARE(m.portal(), std::optional(Portal::abriendo));
        reloj.avanzar(1);
        QVERIFY(!m.portal());
    }

    // ---- Saved tabs ----

    void guardarTresPestanas()
    {
        Pestanero m(std::nullopt);
        m.pestanas().first()->ponerLugar(QStringLiteral("inicio"));
        auto video = Pestanero::Pestana::crear(QStringLiteral("inicio"));
        // The current place wins over the initial one when saving: this tab was created at
        // "inicio" but is stored as "video". The presentation tab gets no current place, so its
        // initial one is stored.
        video->ponerLugar(QStringLiteral("video"));
        video->ponerNombrePropio(QStringLiteral("Mi viaje"));
        const QUuid creacion = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
        video->ponerCreacion(creacion);
        auto presentacion = Pestanero::Pestana::crear(QStringLiteral("presentacion"));
        presentacion->ponerPresentacion(42);
        m.agregar(video);
        m.agregar(presentacion);
        m.ponerDelante(video->id());
        m.guardar();

        Preferencias& almacen = Pestanero::defaultsPestanas();
        const QJsonDocument doc = QJsonDocument::fromJson(almacen.valor(QStringLiteral("pestanasGuardadas")).toByteArray());
        QVERIFY(doc.isArray());
        const QJsonArray a = doc.array();
        QCOMPARE(a.size(), 3);
        // Fields that were never set are left out of the object rather than written as null, so a
        // plain tab holds just its place.
        QCOMPARE(a[0].toObject(), QJsonObject({{"lugar", "inicio"}}));
        // The id was parsed from lower case but is stored in upper case without braces; this text
        // form is part of the saved format.
        QCOMPARE(a[1].toObject(), QJsonObject({{"lugar", "video"},
                                               {"nombre", "Mi viaje"},
                                               {"creacion", "0F8FAD5B-D9CB-469F-A165-70867728950E"}}));
        QCOMPARE(a[2].toObject(), QJsonObject({{"lugar", "presentacion"}, {"presentacion", 42}}));
        // The front tab is stored by position, because the saved objects carry no tab id.
        QCOMPARE(almacen.valor(QStringLiteral("pestanaDelante")).toInt(), 1);
        // Compact: one line, no indentation.
        QVERIFY(!almacen.valor(QStringLiteral("pestanasGuardadas")).toByteArray().contains('\n'));
    }

    void lugarPorDefectoAlGuardar()
    {
        Pestanero m(std::nullopt);
        // With neither a current nor an initial place, saving falls back to "inicio", so every
        // entry written has the place that loading requires.
        QCOMPARE(Pestanero::Guardada::desde(*m.pestanas().first()).lugar, QStringLiteral("inicio"));
        auto p = Pestanero::Pestana::crear(QStringLiteral("ixa"));
        QCOMPARE(Pestanero::Guardada::desde(*p).lugar, QStringLiteral("ixa"));
    }

    void cargar_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("delante");
        QTest::addColumn<QStringList>("lugares"); // empty: nothing restored
        QTest::addColumn<int>("delanteEsperado");
        // Valid on purpose despite a null name and an unknown key: loading has to tolerate both.
        const QByteArray tres = R"([{"lugar":"inicio"},{"lugar":"ixa","nombre":null},{"lugar":"uso","otro":1}])";
        QTest::newRow("indice 7 se acota") << tres << QVariant(7) << QStringList{"inicio", "ixa", "uso"} << 2;
        QTest::newRow("indice -2 se acota") << tres << QVariant(-2) << QStringList{"inicio", "ixa", "uso"} << 0;
        QTest::newRow("sin indice") << tres << QVariant() << QStringList{"inicio", "ixa", "uso"} << 0;
        // One bad entry rejects the whole list; the good tab before it is not restored alone.
        QTest::newRow("uno sin lugar") << QByteArray(R"([{"lugar":"inicio"},{"nombre":"x"}])") << QVariant(0)
                                       << QStringList{} << 0;
        QTest::newRow("tipo erroneo") << QByteArray(R"([{"lugar":"inicio","presentacion":"42"}])") << QVariant(0)
                                      << QStringList{} << 0;
        QTest::newRow("presentacion no entera") << QByteArray(R"([{"lugar":"inicio","presentacion":4.5}])")
                                                << QVariant(0) << QStringList{} << 0;
        QTest::newRow("creacion no es uuid") << QByteArray(R"([{"lugar":"video","creacion":"hola"}])") << QVariant(0)
                                             << QStringList{} << 0;
        QTest::newRow("lista vacia") << QByteArray("[]") << QVariant(0) << QStringList{} << 0;
        QTest::newRow("no es lista") << QByteArray(R"({"lugar":"inicio"})") << QVariant(0) << QStringList{} << 0;
        QTest::newRow("basura") << QByteArray("[{") << QVariant(0) << QStringList{} << 0;
    }

    void cargar()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, delante);
        QFETCH(QStringList, lugares);
        QFETCH(int, delanteEsperado);
        Preferencias& almacen = Pestanero::defaultsPestanas();
        almacen.poner(QStringLiteral("pestanasGuardadas"), json);
        // An invalid variant stands for a missing key, so nothing is written and loading has to
        // fall back to index 0.
        if (delante.isValid())
            almacen.poner(QStringLiteral("pestanaDelante"), delante);

        Pestanero m(std::nullopt);
        const auto original = m.pestanas().first();
        const auto cargadas = Pestanero::cargarPestanasGuardadas();
        if (lugares.isEmpty()) {
            QVERIFY(!cargadas);
            return;
        }
        QVERIFY(cargadas);
        m.restaurar(cargadas->guardadas, cargadas->delante);
        QCOMPARE(m.pestanas().size(), lugares.size());
        for (int i = 0; i < lugares.size(); ++i) {
            const auto& p = m.pestanas()[i];
            // A restored place comes back as the initial one, while the current place stays empty
            // and the title is the default, since titles are not saved.
            QCOMPARE(p->inicial(), std::optional(lugares[i]));
            QVERIFY(p->lugar().isEmpty());
            QCOMPARE(p->titulo(), QStringLiteral("Nueva pestaña"));
            // Restoring replaces the constructor's tab instead of adding to it; no restored tab
            // may reuse its id.
            QVERIFY(p->id() != original->id());
        }
        QCOMPARE(m.delante(), m.pestanas()[delanteEsperado]->id());
    }

    void idaYVuelta()
    {
        Pestanero m(std::nullopt);
        auto video = Pestanero::Pestana::crear(QStringLiteral("video"));
        video->ponerNombrePropio(QStringLiteral("Boda"));
        video->ponerCreacion(QUuid::createUuid());
        m.agregar(video);
        m.guardar();
        const auto cargadas = Pestanero::cargarPestanasGuardadas();
        QVERIFY(cargadas);
        Pestanero otro(std::nullopt);
        // The first tab was saved through the "inicio" fallback, so the video is entry 1, and it
        // was in front because it was added last. Name, creation id and front position must all
        // survive the trip.
        otro.restaurar(cargadas->guardadas, cargadas->delante);
        QCOMPARE(otro.pestanas().size(), 2);
        const auto v = otro.pestanas()[1];
        QCOMPARE(v->nombrePropio(), video->nombrePropio());
        QCOMPARE(v->creacion(), video->creacion());
        QCOMPARE(otro.delante(), v->id());
    }

    void sinNadaGuardado()
    {
        // An empty store must give no result at all, distinct from an empty list of tabs, so a
        // caller can keep the tab it already has.
        QVERIFY(!Pestanero::cargarPestanasGuardadas());
    }
};

QTEST_MAIN(PruebaPestanero)
#include "PruebaPestanero.moc"
