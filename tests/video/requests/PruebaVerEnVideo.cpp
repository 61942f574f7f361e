// Requests about what is seen in the picture, typed into the request box: what this computer
// cannot look for is refused, «nadie» is where no one is seen, and muting or speeding up nearly all
// of the video asks first. On scripted frames and on real street footage.
#include "SesionDePrueba.h"
#include "support/ReglasPrueba.h"
#include "support/ServicioFalso.h"
#include "video/analysis/Mirada.h"
#include "video/analysis/MirarVideo.h"
#include "video/analysis/MotorVision.h"
#include "video/model/Casos.h"
#include "video/model/Seleccion.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReglasVideo.h"

#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

using Tipo = EdicionVideo::Paso::Tipo;

Q_DECLARE_METATYPE(Tipo)

namespace {

// An engine for the test: it sees every kind, and the frames are given to the session directly.
class MotorQueVeTodo : public MotorVision {
public:
    Observaciones observar(const QImage&) override { return {}; }
};

// A frame every half second of a 30 s video; a person from `desde` to `hasta` and a cat from
// `gatoDesde` to `gatoHasta`.
QList<Mirada> miradas(double desde, double hasta, double gatoDesde = 0, double gatoHasta = 0)
{
    QList<Mirada> lista;
    for (int i = 0; i < 60; ++i) {
        Mirada m;
        m.t = i * 0.5;
        m.personas = m.t >= desde && m.t < hasta ? 1 : 0;
        if (m.t >= gatoDesde && m.t < gatoHasta)
            m.animales.insert(QStringLiteral("Cat"));
        lista.append(m);
    }
    return lista;
}

// A ready video of one piece, with the app's own vision engine unless given another.
struct Escena : EscenaSesion {
    explicit Escena(double duracion = 30)
        : EscenaSesion({duracion}, QStringLiteral("0-") + QString::number(duracion))
    {
        dejarLista();
        sesion->ponerPartes({{"p1", 0, duracion, "hola a todos", false}});
    }

    const EdicionVideo::Paso& ultimo() const { return sesion->pasos().back(); }

    void pedirYEsperar(const QString& pedido)
    {
        sesion->pedir(pedido, {});
        QTRY_VERIFY_WITH_TIMEOUT(ultimo().tipo != Tipo::pensando, 20000);
    }

    QStringList trazas() const
    {
        QStringList lineas;
        const auto* registro =
            Bitacora::compartida().buscarRegistro(sesion->registros().value(int(sesion->pasos().size()) - 1));
        if (registro)
            for (const auto& t : registro->trazas)
                lineas.append(valorCrudo(t.tipo) + u' ' + t.texto);
        return lineas;
    }
};

QString fixtureGente(const QString& nombre)
{
    return qEnvironmentVariable("TAVRO_FUENTES") + QStringLiteral("/video/gente/") + nombre;
}

} // namespace

class PruebaVerEnVideo : public QObject {
    Q_OBJECT

    std::unique_ptr<ServicioFalso> servicio_;

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        nombrarPasosConReglas();
    }
    void cleanupTestCase() { usarNombresDeReglas({}); }
    void init()
    {
        servicio_->limpiar();
        ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            QTest::qFail("No debía preguntarle a Tavro", __FILE__, __LINE__);
            return ServicioFalso::Respuesta{500, "{}", {}, std::nullopt};
        });
    }

    void gatosNoSeBuscan_data();
    void gatosNoSeBuscan();
    void nadie_data();
    void nadie();
    void casiTodoPregunta_data();
    void casiTodoPregunta();
    void casiTodoTardio();
    void aspectoPregunta_data();
    void aspectoPregunta();
    void gemelos_data();
    void gemelos();
    void nadieEnLaCalle();
};

void PruebaVerEnVideo::gatosNoSeBuscan_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::newRow("silenciar sin el gato") << "silencia las partes sin el gato";
    QTest::newRow("acelerar donde no sale") << "acelera donde no sale el gato";
    QTest::newRow("quitar donde sale") << "quita donde sale el gato";
    QTest::newRow("dejar donde sale el gatito") << "deja solo donde sale el gatito";
}

// The engine finds a cat only while it faces the camera: a cat in full view elsewhere would read as
// no cat, and «sin el gato» as the whole video.
void PruebaVerEnVideo::gatosNoSeBuscan()
{
    QFETCH(QString, pedido);
    Escena e;
    e.sesion->ponerMiradas(miradas(10, 20, 0, 1));
    e.pedirYEsperar(pedido);
    QCOMPARE(e.ultimo().tipo, Tipo::nada);
    QVERIFY2(e.ultimo().texto.startsWith(QStringLiteral("En esta computadora no puedo buscar «gat")), qPrintable(e.ultimo().texto));
    QVERIFY2(e.ultimo().texto.endsWith(QStringLiteral("en el vídeo: solo reconozco personas. No cambié nada.")),
             qPrintable(e.ultimo().texto));
    QCOMPARE(e.piezas(), QStringLiteral("0-30"));
    QVERIFY(e.sesion->historial().isEmpty());
}

void PruebaVerEnVideo::nadie_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("palabra");

    QTest::newRow("no sale nadie") << "quita las partes donde no sale nadie" << "nadie";
    QTest::newRow("no hay nadie") << "quita donde no hay nadie" << "nadie";
    QTest::newRow("no se ve a nadie") << "quita las partes donde no se ve a nadie" << "nadie";
    QTest::newRow("ninguna persona") << "quita donde no sale ninguna persona" << "ninguna persona";
    QTest::newRow("no aparece nadie") << "quita las partes donde no aparece nadie" << "nadie";
}

// Read on this computer as the people request, negated: the frames where no one is seen go.
void PruebaVerEnVideo::nadie()
{
    QFETCH(QString, pedido);
    QFETCH(QString, palabra);
    Escena e;
    e.sesion->ponerMiradas(miradas(4, 30));
    e.pedirYEsperar(pedido);
    QCOMPARE(e.ultimo().tipo, Tipo::hecho);
    QCOMPARE(e.ultimo().texto, QStringLiteral("Quité el tramo donde no sale «") + palabra + QStringLiteral("»: 0:00–0:03."));
    QCOMPARE(e.piezas(), QStringLiteral("3.75-30"));
    QCOMPARE(e.sesion->historial().size(), 1);
    QVERIFY2(e.trazas().contains(QStringLiteral("lectura Lo que se ve: sin «") + palabra + QStringLiteral("» → 0:00–0:03")),
             qPrintable(e.trazas().join(QStringLiteral(" | "))));
}

void PruebaVerEnVideo::casiTodoPregunta_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<double>("desde");      // someone on screen, to
    QTest::addColumn<double>("hasta");
    QTest::addColumn<double>("gatoHasta");  // a cat from the start to
    QTest::addColumn<QString>("pregunta");
    QTest::addColumn<QString>("traza");
    QTest::addColumn<QString>("hecho");  // the reply after «Sí»
    QTest::addColumn<QString>("cortado");  // the edit the request is made on

    QTest::newRow("silenciar sin el gato")
        << "silencia las partes sin el gato" << 0.0 << 0.0 << 1.0
        << "Eso silencia 29 s de 30 s: casi todo el vídeo. ¿Lo hago igual?"
        << "regla Silenciaría casi todo el vídeo → confirmar antes"
        << "Silencié el tramo donde no sale «gato»: 0:00–0:30." << "0-30";
    QTest::newRow("acelerar donde no sale el gato")
        << "acelera donde no sale el gato" << 0.0 << 0.0 << 0.0
        << "Eso acelera todo el vídeo (30 s). ¿Lo hago igual?" << "regla Aceleraría todo el vídeo → confirmar antes"
        << "Aceleré el tramo donde no sale «gato»: 0:00–0:30." << "0-30";
    QTest::newRow("silenciar donde no hay nadie")
        << "silencia donde no hay nadie" << 10.0 << 12.0 << 0.0
        << "Eso silencia 28 s de 30 s: casi todo el vídeo. ¿Lo hago igual?"
        << "regla Silenciaría casi todo el vídeo → confirmar antes"
        << "Silencié 2 tramos donde no sale «nadie»: 0:00–0:09, 0:11–0:30." << "0-30";
    QTest::newRow("acelerar donde sale una persona")
        << "acelera donde sale una persona" << 0.0 << 30.0 << 0.0
        << "Eso acelera todo el vídeo (30 s). ¿Lo hago igual?" << "regla Aceleraría todo el vídeo → confirmar antes"
        << "Aceleré el tramo donde sale «persona»: 0:00–0:30." << "0-30";
    // Most of what a trim left is most of the video, however little of the source it is.
    QTest::newRow("silenciar sin gente lo que queda")
        << "silencia las partes sin gente" << 0.0 << 0.5 << 0.0
        << "Eso silencia 9.8 s de 10 s: casi todo lo que queda del vídeo. ¿Lo hago igual?"
        << "regla Silenciaría casi todo lo que queda del vídeo → confirmar antes"
        << "Silencié el tramo donde no sale «gente»: 0:00–0:10." << "0-10";
    QTest::newRow("acelerar sin gente lo que queda")
        << "acelera las partes sin gente" << 0.0 << 0.5 << 0.0
        << "Eso acelera 9.8 s de 10 s: casi todo lo que queda del vídeo. ¿Lo hago igual?"
        << "regla Aceleraría casi todo lo que queda del vídeo → confirmar antes"
        << "Aceleré el tramo donde no sale «gente»: 0:00–0:10." << "0-10";
}

// Muting or speeding up where the frames say is all or nearly all of the video asks first; «No»
// leaves the video as it was, «Sí» does it.
void PruebaVerEnVideo::casiTodoPregunta()
{
    QFETCH(QString, pedido);
    QFETCH(double, desde);
    QFETCH(double, hasta);
    QFETCH(double, gatoHasta);
    QFETCH(QString, pregunta);
    QFETCH(QString, traza);
    QFETCH(QString, hecho);
    QFETCH(QString, cortado);

    for (const bool si : {false, true}) {
        Escena e;
        e.sesion->ponerPiezas(leerPiezas(cortado));
        e.sesion->ponerMotorVision(std::make_shared<MotorQueVeTodo>());
        e.sesion->ponerMiradas(miradas(desde, hasta, 0, gatoHasta));
        e.pedirYEsperar(pedido);
        QCOMPARE(e.ultimo().tipo, Tipo::pregunta);
        QCOMPARE(e.ultimo().texto, pregunta);
        QVERIFY2(e.trazas().contains(traza), qPrintable(e.trazas().join(QStringLiteral(" | "))));
        QVERIFY(e.sesion->historial().isEmpty());
        QCOMPARE(e.piezas(), cortado);

        e.ultimo().alElegir(si ? QStringLiteral("si") : QStringLiteral("no"));
        vaciarCola();
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo != Tipo::pregunta && e.ultimo().tipo != Tipo::pensando, 20000);
        if (!si) {
            QCOMPARE(e.ultimo().tipo, Tipo::nada);
            QCOMPARE(e.ultimo().texto, QStringLiteral("No cambié nada."));
            QVERIFY(e.sesion->historial().isEmpty());
            QCOMPARE(e.piezas(), cortado);
            continue;
        }
        QCOMPARE(e.ultimo().tipo, Tipo::hecho);
        QCOMPARE(e.ultimo().texto, hecho);
        QCOMPARE(e.sesion->historial().size(), 1);
    }
}

// «Casi todo» said yes to after the user cut the rest away would mute all that is left: asked again.
void PruebaVerEnVideo::casiTodoTardio()
{
    Escena e;
    e.sesion->ponerMiradas(miradas(10, 12));
    e.pedirYEsperar(QStringLiteral("silencia donde no hay nadie"));
    const int pregunto = int(e.sesion->pasos().size()) - 1;
    QCOMPARE(e.ultimo().texto, QStringLiteral("Eso silencia 28 s de 30 s: casi todo el vídeo. ¿Lo hago igual?"));

    e.pedirYEsperar(QStringLiteral("quita del 0:09 al 0:12"));
    QCOMPARE(e.ultimo().texto, QStringLiteral("Quité 0:09–0:12."));

    e.sesion->pasos().at(pregunto).alElegir(QStringLiteral("si"));
    vaciarCola();
    QTRY_VERIFY_WITH_TIMEOUT(e.sesion->pasos().at(pregunto).tipo != Tipo::pensando, 20000);
    QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::pregunta);
    QCOMPARE(e.sesion->pasos().at(pregunto).texto,
             QStringLiteral("Eso silencia todo lo que queda del vídeo (27 s). ¿Lo hago igual?"));
    QCOMPARE(e.piezas(), QStringLiteral("0-9 12-30"));
    QCOMPARE(e.sesion->historial().size(), 1);
}

void PruebaVerEnVideo::gemelos_data()
{
    QTest::addColumn<QString>("espanol");
    QTest::addColumn<QString>("otro");
    QTest::newRow("quitar donde no sale nadie, en inglés")
        << "quita las partes donde no sale nadie" << "remove the parts where nobody appears";
    QTest::newRow("quitar donde no sale nadie, en portugués")
        << "quita las partes donde no sale nadie" << "tire as partes onde não aparece ninguém";

    // Every people request in Portuguese and English, by verb and by the way the stretch is named.
    struct Verbo {
        const char* espanol;
        QList<const char*> portugues;
        const char* ingles;
    };
    const Verbo verbos[] = {
        {"quita", {"tire", "remova"}, "remove"},
        {"deja solo", {"deixe só"}, "keep only"},
        {"silencia", {"silencia", "silencie"}, "mute"},
        {"acelera", {"acelera", "acelere"}, "speed up"},
    };
    struct Forma {
        const char* espanol;
        const char* portugues;
        const char* ingles;
    };
    const Forma formas[] = {
        {"la parte con gente", "a parte com gente", "the part with people"},
        {"las partes con gente", "as partes com gente", "the parts with people"},
        {"donde aparece una persona", "onde aparece uma pessoa", "where a person appears"},
        {"las partes sin nadie", "as partes sem ninguém", "the parts with nobody"},
    };
    const auto fila = [](const char* verbo, const char* forma) {
        return QString::fromUtf8(verbo) + u' ' + QString::fromUtf8(forma);
    };
    for (const Verbo& v : verbos)
        for (const Forma& f : formas) {
            const QString espanol = fila(v.espanol, f.espanol);
            QStringList otros{fila(v.ingles, f.ingles)};
            for (const char* p : v.portugues)
                otros.append(fila(p, f.portugues));
            for (const QString& otro : otros)
                QTest::newRow(qPrintable(otro)) << espanol << otro;
        }
}

// A request in English or Portuguese does what its Spanish twin does, without asking.
void PruebaVerEnVideo::gemelos()
{
    QFETCH(QString, espanol);
    QFETCH(QString, otro);
    QStringList respuestas;
    QStringList cortes;
    for (const QString& pedido : {espanol, otro}) {
        Escena e;
        // People over half the video: neither they nor the rest are most of it.
        e.sesion->ponerMiradas(miradas(5, 20));
        e.pedirYEsperar(pedido);
        QVERIFY2(e.ultimo().tipo == Tipo::hecho,
                 qPrintable(e.ultimo().texto + QStringLiteral(" | ") + e.trazas().join(QStringLiteral(" | "))));
        respuestas.append(e.ultimo().texto);
        cortes.append(e.piezas());
        QVERIFY(e.sesion->deshacer());
        vaciarCola();
        QCOMPARE(e.piezas(), QStringLiteral("0-30"));
    }
    QCOMPARE(respuestas.last(), respuestas.first());
    QCOMPARE(cortes.last(), cortes.first());
}

void PruebaVerEnVideo::aspectoPregunta_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("pregunta");
    QTest::addColumn<QString>("hecho");  // the reply after «Sí»

    QTest::newRow("blanco y negro donde sale una persona")
        << "ponlo en blanco y negro donde sale una persona"
        << "Los filtros y el color van a todo el vídeo, no solo donde sale «persona». ¿Lo hago igual?"
        << "Puse el filtro Blanco y negro.";
    QTest::newRow("más brillo donde no hay nadie")
        << "más brillo donde no hay nadie"
        << "Los filtros y el color van a todo el vídeo, no solo donde no sale «nadie». ¿Lo hago igual?"
        << "Subí el brillo.";
    // «Las partes / los momentos con X» say where, as «donde» does.
    QTest::newRow("blanco y negro en las partes con gente")
        << "pon en blanco y negro las partes con gente"
        << "Los filtros y el color van a todo el vídeo, no solo donde sale «gente». ¿Lo hago igual?"
        << "Puse el filtro Blanco y negro.";
    QTest::newRow("sepia a los momentos con gente")
        << "ponle sepia a los momentos con gente"
        << "Los filtros y el color van a todo el vídeo, no solo donde sale «gente». ¿Lo hago igual?"
        << "Puse el filtro Sepia.";
}

// A look goes to the whole video, whatever the frames show: a request that names something seen
// asks before changing all of it.
void PruebaVerEnVideo::aspectoPregunta()
{
    QFETCH(QString, pedido);
    QFETCH(QString, pregunta);
    QFETCH(QString, hecho);

    for (const bool si : {false, true}) {
        Escena e;
        e.sesion->ponerMiradas(miradas(10, 20));
        e.pedirYEsperar(pedido);
        QCOMPARE(e.ultimo().tipo, Tipo::pregunta);
        QCOMPARE(e.ultimo().texto, pregunta);
        QVERIFY(e.sesion->historial().isEmpty());

        // A piece chosen before the answer does not narrow what «Sí, a todo el vídeo» said.
        e.sesion->ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.sesion->piezas().first().id});
        e.ultimo().alElegir(si ? QStringLiteral("si") : QStringLiteral("no"));
        vaciarCola();
        QTRY_VERIFY_WITH_TIMEOUT(e.ultimo().tipo != Tipo::pregunta && e.ultimo().tipo != Tipo::pensando, 20000);
        QCOMPARE(e.ultimo().tipo, si ? Tipo::hecho : Tipo::nada);
        QCOMPARE(e.ultimo().texto, si ? hecho : QStringLiteral("No cambié nada."));
        QCOMPARE(e.sesion->historial().isEmpty(), !si);
    }
}

// Real street footage: people walk through the first eight seconds, then the street is empty.
// What the app's engine sees there decides what «donde no sale nadie» removes.
void PruebaVerEnVideo::nadieEnLaCalle()
{
    MotorVision& motor = *MotorVision::predeterminado();
    const QList<Mirada> vistas = analizarVideo(fixtureGente(QStringLiteral("calle.mp4")), 10, 0.5, motor, 2);
    QCOMPARE(vistas.size(), 20);

    Escena e(10);
    e.sesion->ponerMiradas(vistas);
    e.pedirYEsperar(QStringLiteral("quita las partes donde no sale nadie"));
    QCOMPARE(e.ultimo().tipo, Tipo::hecho);
    QCOMPARE(e.ultimo().texto, QStringLiteral("Quité el tramo donde no sale «nadie»: 0:07–0:10."));
    QCOMPARE(e.piezas(), QStringLiteral("0-7.75"));
}

QTEST_GUILESS_MAIN(PruebaVerEnVideo)
#include "PruebaVerEnVideo.moc"
