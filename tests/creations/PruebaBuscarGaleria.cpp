/*
 * Checks the gallery's search: folding text, merging local and cloud creations, filtering by type
 * and name, and the wording of counts and buttons. The tests build creations in memory, pass them
 * through BuscarGaleria's static functions and compare names in order, so no gallery folder is
 * involved. In the search cases the lists go through todas first, which sets the order, and
 * visibles then narrows the result.
 */
#include "creations/BuscarGaleria.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<Creacion::Tipo>)

namespace {

// A fixed moment in UTC, so the order never depends on the clock or the time zone.
const QDateTime base = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

// The minutes set the place in the gallery: 9 gives 10:09, ahead of 5, which gives 10:05.
// Creations left at 0 share one date, which ordenEstable needs.
Creacion hacer(Creacion::Tipo tipo, const QString& nombre, int minutos = 0, bool nube = false)
{
    Creacion c = Creacion::nueva(QUuid::createUuid(), tipo, nombre);
    c.cambiada = base.addSecs(minutos * 60);
    c.soloEnLaNube = nube;
    return c;
}

// Keeps the list's order and repeats, so a comparison checks the sorting as well as the contents.
QStringList nombres(const QList<Creacion>& lista)
{
    QStringList n;
    for (const Creacion& c : lista)
        n << c.nombre;
    return n;
}

} // namespace

class PruebaBuscarGaleria : public QObject {
    Q_OBJECT
private slots:
    void plegar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("plegado");
        QTest::newRow("acentos y mayúsculas") << QStringLiteral("José PÉREZ") << QStringLiteral("jose perez");
        QTest::newRow("blancos por dentro") << QStringLiteral("José   Pérez") << QStringLiteral("jose perez");
        // The blank before "tres" is an ordinary space followed by a no-break space; the mixed run
        // must shrink to one plain space.
        QTest::newRow("tabuladores y saltos") << QStringLiteral("\tuno\n\ndos \u00A0tres ") << QStringLiteral("uno dos tres");
        QTest::newRow("comilla tipográfica") << QStringLiteral("L\u2019Agua") << QStringLiteral("l'agua");
        QTest::newRow("eñe y diéresis") << QStringLiteral("Pingüino Año") << QStringLiteral("pinguino ano");
        // QString compares null and empty as equal, so either result passes.
        QTest::newRow("solo blancos") << QStringLiteral("  \t ") << QString();
    }
    void plegar()
    {
        QFETCH(QString, texto);
        QFETCH(QString, plegado);
        QCOMPARE(BuscarGaleria::plegar(texto), plegado);
    }

    void visibles_data()
    {
        QTest::addColumn<QString>("buscar");
        QTest::addColumn<std::optional<Creacion::Tipo>>("filtro");
        QTest::addColumn<QStringList>("esperados");
        // An empty optional means no filter by type.
        const std::optional<Creacion::Tipo> todo;
        // Both sides are folded: the search and the stored name with its three spaces each become
        // "jose perez".
        QTest::newRow("nombre con acentos y blancos") << QStringLiteral("  JOSE perez\t") << todo
                                                      << QStringList{QStringLiteral("José   Pérez")};
        // The match may fall inside a word: "union" is found in the folded "reunion".
        QTest::newRow("sin acento encuentra con acento") << QStringLiteral("union") << todo
                                                         << QStringList{QStringLiteral("Reunión")};
        QTest::newRow("comilla tipográfica") << QStringLiteral("l\u2019agua") << todo
                                             << QStringList{QStringLiteral("Viaje a l'agua")};
        // The full list, newest first, with minutes 9, 5, 3 and 1. The cloud record takes its
        // place by date among the local ones.
        QTest::newRow("solo blancos muestra todo") << QStringLiteral("   ") << todo
                                                   << QStringList{QStringLiteral("Viaje a l'agua"), QStringLiteral("viaje nuevo"),
                                                                  QStringLiteral("Reunión"), QStringLiteral("José   Pérez")};
        // "viaje nuevo" matches the text too but is a video, so both conditions must hold.
        QTest::newRow("imágenes con viaje") << QStringLiteral("viaje") << std::optional(Creacion::Tipo::imagen)
                                            << QStringList{QStringLiteral("Viaje a l'agua")};
        QTest::newRow("filtro sin búsqueda") << QString() << std::optional(Creacion::Tipo::presentacion)
                                             << QStringList{QStringLiteral("Reunión")};
        QTest::newRow("nada coincide") << QStringLiteral("zzz") << todo << QStringList{};
        // Two of the creations are videos, yet no name contains the word.
        QTest::newRow("no busca en el tipo") << QStringLiteral("video") << todo << QStringList{};
    }
    void visibles()
    {
        QFETCH(QString, buscar);
        QFETCH(std::optional<Creacion::Tipo>, filtro);
        QFETCH(QStringList, esperados);
        const QList<Creacion> locales{hacer(Creacion::Tipo::video, QStringLiteral("José   Pérez"), 1),
                                      hacer(Creacion::Tipo::imagen, QStringLiteral("Viaje a l'agua"), 9),
                                      hacer(Creacion::Tipo::video, QStringLiteral("viaje nuevo"), 5)};
        const QList<Creacion> nube{hacer(Creacion::Tipo::presentacion, QStringLiteral("Reunión"), 3, true)};
        const auto todas = BuscarGaleria::todas(locales, nube);
        QCOMPARE(nombres(BuscarGaleria::visibles(todas, filtro, buscar)), esperados);
    }

    // The date comes before the origin: "q" is a cloud record at minute 8 and leads "nuevo" at 7.
    // Origin and list position only settle the three that tie at 0.
    void ordenEstable()
    {
        // Equal dates: local creations before cloud records, each in its list's order.
        const QList<Creacion> locales{hacer(Creacion::Tipo::video, QStringLiteral("a"), 0),
                                      hacer(Creacion::Tipo::video, QStringLiteral("b"), 0),
                                      hacer(Creacion::Tipo::imagen, QStringLiteral("nuevo"), 7)};
        const QList<Creacion> nube{hacer(Creacion::Tipo::presentacion, QStringLiteral("p"), 0, true),
                                   hacer(Creacion::Tipo::presentacion, QStringLiteral("q"), 8, true)};
        QCOMPARE(nombres(BuscarGaleria::todas(locales, nube)),
                 (QStringList{QStringLiteral("q"), QStringLiteral("nuevo"), QStringLiteral("a"), QStringLiteral("b"),
                              QStringLiteral("p")}));
    }

    void conteos()
    {
        const QList<Creacion> lista{hacer(Creacion::Tipo::video, QStringLiteral("uno")),
                                    hacer(Creacion::Tipo::video, QStringLiteral("dos")),
                                    hacer(Creacion::Tipo::imagen, QStringLiteral("tres"))};
        QStringList textos;
        for (const auto& e : BuscarGaleria::elecciones())
            textos << e.titulo + QLatin1Char('=') + BuscarGaleria::textoConteo(BuscarGaleria::contar(lista, e.filtro));
        QCOMPARE(textos, (QStringList{QStringLiteral("Todo=3 creaciones"), QStringLiteral("Vídeos=2 creaciones"),
                                      QStringLiteral("Imágenes=1 creación"), QStringLiteral("Presentaciones=0 creaciones")}));
    }

    void textos_data()
    {
        QTest::addColumn<std::optional<Creacion::Tipo>>("filtro");
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QString>("icono");
        QTest::newRow("todo") << std::optional<Creacion::Tipo>() << QStringLiteral("Filtrar") << QStringLiteral("grid");
        QTest::newRow("vídeo") << std::optional(Creacion::Tipo::video) << QStringLiteral("Vídeos") << QStringLiteral("film");
        QTest::newRow("imagen") << std::optional(Creacion::Tipo::imagen) << QStringLiteral("Imágenes") << QStringLiteral("image");
        QTest::newRow("presentación") << std::optional(Creacion::Tipo::presentacion) << QStringLiteral("Presentaciones")
                                      << QStringLiteral("albums");
    }
    void textos()
    {
        QFETCH(std::optional<Creacion::Tipo>, filtro);
        QFETCH(QString, boton);
        QFETCH(QString, icono);
        QCOMPARE(BuscarGaleria::eleccion(filtro).boton, boton);
        QCOMPARE(BuscarGaleria::eleccion(filtro).icono, icono);
    }

    // An empty gallery gets an invitation to create something instead of a count of zero.
    void subtitulo()
    {
        QCOMPARE(BuscarGaleria::subtitulo(0), QStringLiteral("Crea algo, o abre un vídeo o una imagen."));
        QCOMPARE(BuscarGaleria::subtitulo(5), QStringLiteral("5 en total"));
    }
};

QTEST_GUILESS_MAIN(PruebaBuscarGaleria)
#include "PruebaBuscarGaleria.moc"
