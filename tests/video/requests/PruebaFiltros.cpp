/*
 * Checks the small rules the video editor relies on: reading numbers, labelling parts, finding
 * parts and times away from the ends of the cut, sorting files by kind, spotting colour names, and
 * ordering overlays and thumbnails. A test with a table gets its rows from the method of the same
 * name ending in _data, and the column names and types must match what QFETCH asks for. The calls
 * are static or free functions, or run on a session built inside the test, so no session is
 * carried from one row to the next.
 */
#include "SesionDePrueba.h"
#include "video/model/Casos.h"
#include "video/model/Numeros.h"
#include "video/model/Plegado.h"
#include "video/model/Superpuesto.h"
#include "video/requests/EdicionVideo.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <clocale>
#include <optional>

using Parte = EdicionVideo::Parte;
using TipoArchivo = EdicionVideo::TipoArchivo;

// Test columns travel inside QVariant, so these types are made known to the meta-type system
// before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(Parte)
Q_DECLARE_METATYPE(TipoArchivo)

namespace {

// Joins the ids in list order, so one comparison catches a wrong order, a missing part and an
// extra one.
QString ids(const QList<Parte>& partes)
{
    QStringList r;
    for (const Parte& p : partes)
        r.append(p.id);
    return r.join(u' ');
}

Superpuesto superpuesto(Superpuesto::Tipo tipo)
{
    Superpuesto s;
    s.tipo = std::move(tipo);
    return s;
}

} // namespace

class PruebaFiltros : public QObject {
    Q_OBJECT
private slots:
    void numeros_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<std::optional<double>>("numero");
        QTest::addColumn<std::optional<qint64>>("entero");

        // A row gives two readings of the same text, and they can differ: "1.5", "1e3" and "0x10"
        // are numbers (1.5, 1000, 16) yet none of them is accepted as an integer.
        const std::optional<double> nada;
        const std::optional<qint64> ningun;
        QTest::newRow("punto decimal") << "1.5" << std::optional(1.5) << ningun;
        QTest::newRow("coma decimal") << "1,5" << nada << ningun;
        QTest::newRow("signo más") << "+2" << std::optional(2.0) << std::optional<qint64>(2);
        QTest::newRow("negativo") << "-12" << std::optional(-12.0) << std::optional<qint64>(-12);
        QTest::newRow("espacio delante") << " 2" << nada << ningun;
        QTest::newRow("espacio detrás") << "2 " << nada << ningun;
        QTest::newRow("tabulador delante") << "\t2" << nada << ningun;
        QTest::newRow("exponente") << "1e3" << std::optional(1000.0) << ningun;
        QTest::newRow("hexadecimal") << "0x10" << std::optional(16.0) << ningun;
        QTest::newRow("vacío") << "" << nada << ningun;
        QTest::newRow("solo el signo") << "+" << nada << ningun;
        QTest::newRow("palabra") << "dos" << nada << ningun;
        // The literal is split so that the 5 is not taken into the octal escape, and the length 3
        // is passed because a plain C string would end at the null, leaving a valid "2".
        QTest::newRow("nulo en medio") << QString::fromUtf8("2\0" "5", 3) << nada << ningun;
        QTest::newRow("dígitos de otra escritura") << "٣" << nada << ningun;
    }

    void numeros()
    {
        QFETCH(QString, texto);
        QFETCH(std::optional<double>, numero);
        QFETCH(std::optional<qint64>, entero);

        // The user's locale must not turn the comma into a decimal mark.
        const char* anterior = std::setlocale(LC_NUMERIC, "es_ES.UTF-8");
        QCOMPARE(leerNumero(texto), numero);
        QCOMPARE(leerEntero(texto), entero);
        std::setlocale(LC_NUMERIC, anterior ? anterior : "C");
    }

    void etiquetas_data()
    {
        QTest::addColumn<Parte>("parte");
        QTest::addColumn<QString>("etiqueta");

        const QString treintaYOcho(38, u'a');
        const QString treintaYNueve(39, u'b');
        // The start is written as minutes and seconds with the fraction dropped, not rounded: 75.4
        // gives 1:15, and 61.9 below gives 1:01.
        QTest::newRow("pausa") << Parte{"p1", 75.4, 80, {}, true} << "1:15 · Pausa";
        QTest::newRow("sin voz") << Parte{"p2", 3, 4, {}, false} << "0:03 · Sin voz";
        QTest::newRow("38 caracteres enteros") << Parte{"p3", 0, 4, treintaYOcho, false}
                                               << "0:00 · «" + treintaYOcho + "»";
        // Up to 38 characters are shown whole. At 39 the text is cut to its first 36 plus the
        // ellipsis, so the cut label is shorter than the longest whole one.
        QTest::newRow("39 caracteres cortados") << Parte{"p4", 61.9, 64, treintaYNueve, false}
                                                << "1:01 · «" + QString(36, u'b') + "…»";
        // Length is counted in characters as seen. The thumb with a skin tone is four UTF-16 units
        // but counts as one: 37 + 2 = 39 is cut, while 36 + 2 = 38 in the next row stays whole,
        // although it holds 44 units.
        QTest::newRow("emoji cuentan como uno")
            << Parte{"p5", 0, 1, QString(37, u'c') + QStringLiteral("👍🏽👍🏽"), false}
            << "0:00 · «" + QString(36, u'c') + "…»";
        QTest::newRow("emoji enteros") << Parte{"p6", 0, 1, QString(36, u'c') + QStringLiteral("👍🏽👍🏽"), false}
                                       << "0:00 · «" + QString(36, u'c') + QStringLiteral("👍🏽👍🏽") + "»";
    }

    void etiquetas()
    {
        QFETCH(Parte, parte);
        QFETCH(QString, etiqueta);
        QCOMPARE(EdicionVideo::etiquetarParte(parte), etiqueta);
        // Both option lists must reuse the label of etiquetarParte; the "before" list adds its
        // prefix and carries the part's id as the value to act on.
        const auto opciones = EdicionVideo::opcionesAntesDePartes({parte});
        QCOMPARE(opciones.size(), 1);
        QCOMPARE(opciones.at(0).valor, parte.id);
        QCOMPARE(opciones.at(0).etiqueta, "Antes de " + etiqueta);
        QCOMPARE(EdicionVideo::opcionesDePartes({parte}).at(0).etiqueta, etiqueta);
    }

    void partesYTiempos()
    {
        EscenaSesion e({10}, QStringLiteral("0-10"));
        // The cut runs from 0 to 10 s. Parts starting at 0.2 and 9.8 are too near its ends to
        // count as inner, and the id p1 appears twice so that the lookup by id has a duplicate to
        // settle.
        const QList<Parte> partes{
            {"p1", 0.2, 1, "hola", false}, {"p2", 0.4, 2, {}, true}, {"p3", 5, 6, "adiós", false},
            {"p4", 9.8, 10, {}, true},     {"p1", 7, 8, "otra", false},
        };
        e.sesion->ponerPartes(partes);
        QCOMPARE(ids(e.sesion->filtrarPartesInteriores(partes)), QStringLiteral("p2 p3 p1"));
        // The pause at 9.8 s is listed here although the inner filter drops it.
        QCOMPARE(ids(e.sesion->filtrarPausas()), QStringLiteral("p2 p4"));
        // Both limits are exclusive: 0.3 and 9.7 fall out, 0.31 and 9.69 stay.
        QCOMPARE(e.sesion->filtrarTiemposInteriores({0.3, 0.31, 5, 9.69, 9.7}), (QList<double>{0.31, 5, 9.69}));
        // In the order asked, the first part of an id, unknown ids skipped.
        const auto encontradas = e.sesion->buscarPartesPorId({"p3", "p9", "p1"});
        QCOMPARE(ids(encontradas), QStringLiteral("p3 p1"));
        QCOMPARE(encontradas.at(1).texto, QStringLiteral("hola"));
    }

    void adjuntos_data()
    {
        QTest::addColumn<TipoArchivo>("tipo");
        QTest::addColumn<QStringList>("elegidos");

        QTest::newRow("imágenes") << TipoArchivo::imagen << QStringList{"Foto.JPG", "dibujo.png", "cara.heic"};
        QTest::newRow("sonido") << TipoArchivo::audio << QStringList{"tema.mp3", "voz.m4a"};
        QTest::newRow("vídeo") << TipoArchivo::video << QStringList{"clip.MOV", "viaje.mp4"};
    }

    void adjuntos()
    {
        QFETCH(TipoArchivo, tipo);
        QFETCH(QStringList, elegidos);

        QList<QUrl> urls;
        // Nothing is created at these paths, so the kind has to come from the name, whatever the
        // case of its extension. Three names belong to no kind, and the matches must keep the
        // order of this list.
        for (const char* nombre : {"Foto.JPG", "tema.mp3", "clip.MOV", "notas.txt", "sin-extension", "dibujo.png",
                                   "voz.m4a", "viaje.mp4", "raro.zzqx", "cara.heic"})
            urls.append(QUrl::fromLocalFile(QStringLiteral("/no/existe/") + QLatin1String(nombre)));
        QStringList nombres;
        for (const QUrl& url : EdicionVideo::filtrarAdjuntosDeTipo(urls, tipo))
            nombres.append(url.fileName());
        QCOMPARE(nombres, elegidos);
    }

    void colores_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("color");

        // With two colours named, the order of the colour list decides, not the order in the
        // sentence.
        QTest::newRow("rojo y luego azul: azul va antes") << "ponlo rojo y azul" << "azul";
        QTest::newRow("plural no cuenta") << "letras blancas" << "-";
        QTest::newRow("con tilde y mayúsculas") << "Texto NARANJA" << "naranja";
        QTest::newRow("dentro de otra palabra no") << "amarillento" << "-";
        QTest::newRow("ninguno") << "pon un texto" << "-";
    }

    void colores()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, color);
        // The search expects folded text, which is how the capitals of "NARANJA" still match.
        const auto encontrado = EdicionVideo::buscarColorNombrado(plegarTexto(pedido));
        QCOMPARE(encontrado ? valorCrudo(*encontrado) : QStringLiteral("-"), color);
    }

    void ordenes()
    {
        Trazo marcador;
        marcador.pincel = Trazo::Pincel::marcador;
        const QList<Superpuesto> lista{
            superpuesto(Superpuesto::Tipo::deTrazo(marcador)),                                // "Marcador", 8
            superpuesto(Superpuesto::Tipo::deTexto(QStringLiteral("Hola"))),                  // 4
            superpuesto(Superpuesto::Tipo::deImagen(QUrl(QStringLiteral("file:///a/vacaciones.png")))),  // 10
            superpuesto(Superpuesto::Tipo::deEstampa(QStringLiteral("Chau"))),                // 4, after "Hola"
            superpuesto(Superpuesto::Tipo::deEstampa(QStringLiteral("👍🏽👍🏽👍🏽👍🏽👍🏽"))),  // 5 as seen
        };
        QStringList etiquetas;
        for (const Superpuesto& s : EdicionVideo::ordenarPorEtiqueta(lista))
            etiquetas.append(s.obtenerEtiqueta());
        // Longest label first, counted as seen: 10, 8, 5, 4, 4. Counted in UTF-16 units the five
        // thumbs would be 20 and come first.
        QCOMPARE(etiquetas, (QStringList{"vacaciones", "Marcador", "👍🏽👍🏽👍🏽👍🏽👍🏽", "Hola", "Chau"}));

        QCOMPARE(EdicionVideo::filtrarSuperpuestosDeTipo(lista, EdicionVideo::Operacion::texto).size(), 1);
        QCOMPARE(EdicionVideo::filtrarSuperpuestosDeTipo(lista, EdicionVideo::Operacion::estampa).size(), 2);

        // Two thumbnails share t = 2 and differ in having an image, which shows that sorting keeps
        // equal times in their arriving order.
        QList<EdicionVideo::Miniatura> miniaturas{{3, {}}, {1, {}}, {2, QImage(1, 1, QImage::Format_RGB32)}, {2, {}}};
        EdicionVideo::ordenarMiniaturas(miniaturas);
        QCOMPARE(miniaturas.at(0).t, 1.0);
        QVERIFY(!miniaturas.at(1).imagen.isNull());
        QVERIFY(miniaturas.at(2).imagen.isNull());
        QCOMPARE(miniaturas.at(3).t, 3.0);
    }

    void miniaturasEnOrden_data()
    {
        QTest::addColumn<QList<double>>("tiempos");  // as the frames were read
        QTest::addColumn<double>("buscado");
        QTest::addColumn<int>("hallada");            // the index, in `tiempos`, of the one found

        // The one found is the last at or before the time asked: for 2.5 that is t = 2, which sits
        // at index 2 as read.
        QTest::newRow("desordenadas") << QList<double>{3, 1, 2} << 2.5 << 2;
        QTest::newRow("antes de todas: la primera") << QList<double>{3, 1, 2} << 0.5 << 1;
        QTest::newRow("después de todas: la última") << QList<double>{3, 1, 2} << 9.0 << 0;
        // A time a hair short of the next thumbnail already takes that one: 1.995 finds t = 2, not
        // t = 1.
        QTest::newRow("casi en la siguiente") << QList<double>{3, 1, 2} << 1.995 << 2;
        // Two at the same time keep the order they came in: the later one is found.
        QTest::newRow("iguales") << QList<double>{2, 1, 2} << 2.2 << 2;
        QTest::newRow("un clip leído antes que su fuente") << QList<double>{20, 21, 0, 1} << 0.5 << 2;
        QTest::newRow("un clip leído antes, en el clip") << QList<double>{20, 21, 0, 1} << 20.5 << 0;
    }

    // However the frames arrive, the session keeps them in time order for its lookup by time.
    void miniaturasEnOrden()
    {
        QFETCH(QList<double>, tiempos);
        QFETCH(double, buscado);
        QFETCH(int, hallada);
        EdicionVideo sesion;
        QList<EdicionVideo::Miniatura> miniaturas;
        for (qsizetype i = 0; i < tiempos.size(); ++i) {
            QImage imagen(2, 2, QImage::Format_RGB32);
            // The red channel records the arriving index times 10, so the image found tells which
            // entry it was even after the session has reordered them. This holds for up to 26
            // entries, as a channel ends at 255.
            imagen.fill(QColor(int(i) * 10, 0, 0));
            miniaturas.append({tiempos.at(i), imagen});
        }
        sesion.ponerMiniaturas(miniaturas);
        for (qsizetype i = 1; i < sesion.miniaturas().size(); ++i)
            QVERIFY(sesion.miniaturas().at(i - 1).t <= sesion.miniaturas().at(i).t);
        const std::optional<QImage> imagen = sesion.buscarMiniatura(buscado);
        QVERIFY(imagen);
        QCOMPARE(imagen->pixelColor(0, 0).red(), hallada * 10);
    }
};

// No window is opened here, and QImage works without a GUI application.
QTEST_GUILESS_MAIN(PruebaFiltros)
#include "PruebaFiltros.moc"
