// Times typed into the request box, the parts a request names and every reply in the answer rows
// are those of the video on screen, as the player shows it: on a 30 s video with speech, after a
// clip placed first, a clip placed «aquí» between two stretches, a division with a clip inside a
// part, a cut at the start and a cut at the end.

#include "EditorConMenu.h"
#include "design/BotonTavro.h"
#include "design/CajaPedido.h"
#include "design/ElegirArchivos.h"
#include "support/Capturas.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/ReglasPrueba.h"
#include "support/ServicioFalso.h"
#include "support/VozFalsa.h"
#include "video/editor/FilaPaso.h"
#include "design/Rotulo.h"
#include "video/inspector/PanelAudio.h"
#include "video/inspector/PanelEfectos.h"
#include "video/render/Composicion.h"
#include "video/requests/MotoresYSonidos.h"
#include "video/requests/ReglasVideo.h"
#include "video/requests/SesionDePrueba.h"

#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <memory>

using Tipo = EdicionVideo::Paso::Tipo;

namespace {

const QString playa = QStringLiteral("/videos/playa.mp4");

// The editor window over a ready 30 s video with sound and three sentences, the player at 0:00.
struct Editor : EditorConMenu {
    Editor()
        : EditorConMenu(QStringLiteral("tv_llave"))
    {
        EdicionVideo& s = sesion();
        QList<ComposicionVideo::Fuente> fuentes = crearFuentes({30});
        MedioVideo& medio = fuentes.first().medio;
        medio.ruta = playa;
        medio.duracion = 30;
        medio.cuadrosPorSegundo = 25;
        medio.tamanoNatural = medio.tamanoMostrado = QSize(320, 240);
        medio.tieneVideo = true;
        medio.tieneAudio = true;
        s.ponerFuentes(fuentes);
        s.ponerDuracion(30);
        s.ponerPiezas(leerPiezas(QStringLiteral("0-30")));
        s.ponerUrl(QUrl::fromLocalFile(playa));
        s.ponerPartes({{"p1", 0, 4, "hola a todos", false},
                       {"p2", 4, 6, {}, true},
                       {"p3", 6, 12, "esto es la playa", false},
                       {"p4", 12, 14, {}, true},
                       {"p5", 14, 30, "adiós", false}});
        // A clip's analysis hears and sees nothing.
        auto voz = std::make_shared<MotorVozFalso>();
        voz->instalados = {QStringLiteral("es-US")};
        s.ponerMotorVoz(voz);
        s.ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-US")}; });
        s.ponerMotorVision(std::make_shared<MotorCiego>());
        s.ponerVisible(true);
        s.ponerEstado(EdicionVideo::Estado::listo());
        ventana.show();
        ventana.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ventana));
        esperar(s.reconstruir(0.0));
    }

    FilaPaso* fila() const { return panel->filas().isEmpty() ? nullptr : panel->filas().last(); }
    QString respuesta() const { return fila() && fila()->respuesta() ? fila()->respuesta()->texto() : QString(); }
    QStringList opciones() const
    {
        QStringList etiquetas;
        if (fila())
            for (BotonTavro* b : fila()->opciones())
                etiquetas.append(b->etiqueta().texto.value_or(QString()));
        return etiquetas;
    }
    QString piezas() { return escribirPiezas(sesion().piezas()); }

    // Typed into the request box and sent with Return; waits for its row to answer or ask.
    void escribir(const QString& pedido)
    {
        const qsizetype antes = sesion().pasos().size();
        panel->caja()->setFocus();
        panel->caja()->setPlainText(pedido);
        QTest::keyClick(panel->caja(), Qt::Key_Return);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         reloj.avanzar(std::chrono::milliseconds(200));
                         return sesion().pasos().size() == antes + 1 && sesion().pasos().last().tipo != Tipo::pensando
                             && fila() && fila()->paso().tipo == sesion().pasos().last().tipo;
                     },
                     30000),
                 qPrintable(pedido));
    }
    // «cabezal:s» moves the player; «clip:…» asks for the 8 s test clip, chosen in the file dialog;
    // «persona:a-b» has a person seen from a to b of the footage, looked at every half second.
    void hacer(const QString& paso)
    {
        if (paso.startsWith(u"cabezal:")) {
            reproductor->ponerTiempo(paso.mid(8).toDouble());
            return;
        }
        if (paso.startsWith(u"persona:")) {
            const QStringList ab = paso.mid(8).split(u'-');
            QList<Mirada> miradas;
            for (int i = 0; i < 60; ++i) {
                Mirada m;
                m.t = i * 0.5;
                m.personas = m.t >= ab.at(0).toDouble() && m.t < ab.at(1).toDouble() ? 1 : 0;
                miradas.append(m);
            }
            sesion().ponerMiradas(miradas);
            return;
        }
        escribir(paso.startsWith(u"clip:") ? paso.mid(5) : paso);
        QVERIFY2(sesion().pasos().last().tipo == Tipo::hecho, qPrintable(paso + QStringLiteral(" → ") + respuesta()));
    }
    void hacerTodo(const QStringList& pasos)
    {
        for (const QString& p : pasos) {
            hacer(p);
            if (QTest::currentTestFailed())
                return;
        }
    }
    // Clicks the option of the last row with that label and waits for the row to answer.
    void elegir(const QString& etiqueta)
    {
        BotonTavro* boton = nullptr;
        for (BotonTavro* b : fila()->opciones())
            if (b->etiqueta().texto == etiqueta)
                boton = b;
        QVERIFY2(boton, qPrintable(etiqueta));
        QTest::mouseClick(boton, Qt::LeftButton, {}, boton->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(sesion().pasos().last().tipo == Tipo::hecho
                                     && fila()->paso().tipo == Tipo::hecho,
                                 20000);
    }

    // What the player shows at edited time t: «playa 12.0» or «clip 3.0», the file and its second.
    QString loQueSeVe(double t) const
    {
        const ComposicionVideo::Resultado& r = reproductor->reemplazos.last().resultado;
        const ComposicionVideo::InstruccionTavro* instruccion = r.video.instruccionEn(t);
        if (t >= r.duracion || !instruccion || instruccion->capas.isEmpty())
            return QStringLiteral("-");
        const ComposicionVideo::Pista* pista = r.composicion.pista(instruccion->capas.last().pista);
        for (const ComposicionVideo::Tramo& tramo : pista ? pista->tramos : QList<ComposicionVideo::Tramo>{})
            if (tramo.inicio <= t + 1e-6 && t < tramo.fin())
                return (tramo.ruta == playa ? QStringLiteral("playa ") : QStringLiteral("clip "))
                     + QString::number(tramo.desde + (t - tramo.inicio) * tramo.velocidad(), 'f', 1);
        return QStringLiteral("-");
    }
    // The player's picture every half second, from 0:00.25 to the end.
    QStringList verTodo() const
    {
        QStringList vistas;
        for (double t = 0.25; t < reproductor->reemplazos.last().resultado.duracion; t += 0.5)
            vistas.append(loQueSeVe(t));
        return vistas;
    }
};

// The pictures of `antes` (every half second) inside the stretches «a-b c-d», in order.
QStringList verEn(const QStringList& antes, const QString& tramos)
{
    QStringList vistas;
    for (const QString& tramo : tramos.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList ab = tramo.split(u'-');
        for (qsizetype i = 0; i < antes.size(); ++i) {
            const double t = 0.25 + 0.5 * i;
            if (t > ab.at(0).toDouble() && t < ab.at(1).toDouble())
                vistas.append(antes.at(i));
        }
    }
    return vistas;
}

const QString clipAlPrincipio = QStringLiteral("clip:añade un clip al principio");
const QString clipAqui = QStringLiteral("clip:añade un clip aquí");
// A clip placed «aquí» between 0:00–0:10 and 0:20–0:30: on screen 0:10–0:18.
const QStringList clipEntreDosTramos{QStringLiteral("quita del 0:10 al 0:20"), QStringLiteral("cabezal:5"), clipAqui};
// Two parts, the first holding a clip: 0:00–0:10 and the clip (0:00–0:18), then 0:10–0:30 (0:18–0:38).
const QStringList clipEnLaPrimeraParte{QStringLiteral("divide en el 0:10"), QStringLiteral("cabezal:5"), clipAqui};

// A clip «aquí» where source 0:05 ends one piece and starts the next: pieces 0-5, clip, 5-10 muted,
// 10-30; on screen the clip plays 0:05–0:13, so source 0:05 is both 0:05 and 0:13.
const QStringList clipEnCinco{QStringLiteral("silencia del 0:05 al 0:10"), QStringLiteral("cabezal:2"), clipAqui};

} // namespace

class PruebaTiemposDichos : public QObject {
    Q_OBJECT

    std::unique_ptr<ServicioFalso> servicio_;

    // The row's request typed after its steps: the reply, the pieces, and what the player shows
    // of what it showed before (`queda`); an empty column is not checked. «Eso quita…» is answered
    // «Sí»; `hecho`: the request must be done.
    void pedirYVer(bool hecho)
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, pedido);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        QFETCH(QString, queda);
        Editor e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        const QStringList vistoAntes = e.verTodo();
        e.escribir(pedido);
        if (e.sesion().pasos().last().tipo == Tipo::pregunta && e.respuesta().startsWith(u"Eso quita"))
            e.elegir(QStringLiteral("Sí, hazlo"));
        QCOMPARE(e.respuesta(), texto);
        if (hecho)
            QCOMPARE(e.sesion().pasos().last().tipo, Tipo::hecho);
        if (!piezas.isEmpty())
            QCOMPARE(e.piezas(), piezas);
        if (!queda.isEmpty())
            QCOMPARE(e.verTodo(), verEn(vistoAntes, queda));
    }

private slots:
    void initTestCase()
    {
        servicio_ = std::make_unique<ServicioFalso>();
        nombrarPasosConReglas();
        // The file dialog chooses the 8 s test clip.
        ponerElector([](const PedidoArchivos&) { return QStringList{medioPrueba(MedioPrueba::Variante::sencillo)}; });
    }
    void cleanupTestCase()
    {
        ponerElector({});
        usarNombresDeReglas({});
    }
    void init()
    {
        servicio_->limpiar();
        ReglasVideo::compartida().ponerDatos(ReglasVideo::Datos::fabrica());
        // Unsure of any part: a part question is asked.
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            return ServicioFalso::texto(decision({{"p3", 0.3}, {"p5", 0.25}}, 0.2), 200, "application/json");
        });
    }

    // What the request changes, on screen: the reply, the cut list, and what the player shows
    // afterwards: the pictures it showed before in the stretches of `queda`, in order.
    void cambioDicho_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QString>("queda");

        // Typed ranges: «del … al …», «desde», «hasta».
        QTest::newRow("sin cortes, quita del 0:10 al 0:20")
            << QStringList{} << "quita del 0:10 al 0:20" << "Quité 0:10–0:20." << "0-10 20-30" << "0-10 20-30";
        QTest::newRow("clip al principio, quita desde el 0:20")
            << QStringList{clipAlPrincipio} << "quita desde el 0:20" << "Quité 0:20–0:38." << "30-38 0-12" << "0-20";
        QTest::newRow("dos clips al principio, quita desde el 0:40")
            << QStringList{clipAlPrincipio, clipAlPrincipio} << "quita desde el 0:40" << "Quité 0:40–0:46."
            << "38-46 30-38 0-24" << "0-40";
        QTest::newRow("clip al principio, silencia hasta el 0:10")
            << QStringList{clipAlPrincipio} << "silencia hasta el 0:10" << "Silencié 0:00–0:10." << "30-38m 0-2m 2-30"
            << "0-38";
        QTest::newRow("clip aquí entre dos tramos, quita del 0:20 al 0:24")
            << clipEntreDosTramos << "quita del 0:20 al 0:24" << "Quité 0:20–0:24." << "0-10 30-38 20-22 26-30"
            << "0-20 24-28";
        QTest::newRow("corte al principio, quita del 0:12 al 0:15")
            << QStringList{"quita del 0:00 al 0:10"} << "quita del 0:12 al 0:15" << "Quité 0:12–0:15." << "10-22 25-30"
            << "0-12 15-20";
        QTest::newRow("corte al principio, quita del 0:05 al 0:08")
            << QStringList{"quita del 0:00 al 0:10"} << "quita del 0:05 al 0:08" << "Quité 0:05–0:08." << "10-15 18-30"
            << "0-5 8-20";
        QTest::newRow("corte al principio, recorta del 0:05 al 0:10")
            << QStringList{"quita del 0:00 al 0:10"} << "recorta del 0:05 al 0:10" << "Recorté el vídeo a 0:05–0:10."
            << "15-20" << "5-10";
        QTest::newRow("corte al final, quita desde el 0:15")
            << QStringList{"quita del 0:20 al 0:30"} << "quita desde el 0:15" << "Quité 0:15–0:20." << "0-15" << "0-15";
        QTest::newRow("clip al principio, recorta del 0:04 al 0:12")
            << QStringList{clipAlPrincipio} << "recorta del 0:04 al 0:12" << "Recorté el vídeo a 0:04–0:12."
            << "34-38 0-4" << "4-12";

        // Numbered parts: each is its own pieces, a clip inside it included.
        QTest::newRow("sin clip, quita la primera parte")
            << QStringList{"divide en el 0:10"} << "quita la primera parte" << "Quité 0:00–0:10." << "10-30*" << "10-30";
        QTest::newRow("clip en la primera parte, silencia la primera parte")
            << clipEnLaPrimeraParte << "silencia la primera parte" << "Silencié 0:00–0:18." << "0-10m 30-38m 10-30*"
            << "0-38";
        QTest::newRow("clip en la primera parte, quita la primera parte")
            << clipEnLaPrimeraParte << "quita la primera parte" << "Quité 0:00–0:18." << "10-30*" << "18-38";
        QTest::newRow("clip en la primera parte, silencia la segunda parte")
            << clipEnLaPrimeraParte << "silencia la segunda parte" << "Silencié 0:18–0:38." << "0-10 30-38 10-30m*"
            << "0-38";
        QTest::newRow("clip al principio, dividido a la mitad, quita la primera parte")
            << QStringList{clipAlPrincipio, "divide a la mitad"} << "quita la primera parte" << "Quité 0:00–0:19."
            << "11-30*" << "19-38";

        // The start or the end of what is said: named where it plays, and only what is still on screen.
        QTest::newRow("sin cortes, quita el final")
            << QStringList{} << "quita el final" << "Quité 0:14–0:30." << "0-14" << "0-14";
        QTest::newRow("clip al principio, quita el final")
            << QStringList{clipAlPrincipio} << "quita el final" << "Quité 0:22–0:38." << "30-38 0-14" << "0-22";
        QTest::newRow("clip al principio, quita el principio")
            << QStringList{clipAlPrincipio} << "quita el principio" << "Quité 0:08–0:12." << "30-38 4-30" << "0-8 12-38";
        QTest::newRow("clip aquí entre dos tramos, quita el final")
            << clipEntreDosTramos << "quita el final" << "Quité 0:18–0:28." << "0-10 30-38" << "0-18";
        QTest::newRow("corte al final, quita el final")
            << QStringList{"quita del 0:14 al 0:30"} << "quita el final" << "Quité 0:06–0:14." << "0-6" << "0-6";
        QTest::newRow("corte al principio, quita el principio")
            << QStringList{"quita del 0:00 al 0:04"} << "quita el principio" << "Quité 0:00–0:08." << "12-30" << "8-26";
    }
    void cambioDicho() { pedirYVer(true); }

    // Typed requests on a sped-up stretch, at either edge of a clip «aquí», and past the end: each
    // acts on what plays at those times and replies with them.
    void pedidoEnPantalla_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QString>("queda");

        QTest::newRow("acelerado, quita del 0:05 al 0:10")
            << QStringList{"acelera del 0:00 al 0:10"} << "quita del 0:05 al 0:10" << "Quité 0:05–0:10."
            << "0-10x2 15-30" << "0-5 10-25";
        QTest::newRow("acelerado, quita el final")
            << QStringList{"acelera del 0:00 al 0:10"} << "quita el final" << "Quité 0:09–0:25." << "0-10x2 10-14"
            << "0-9";
        QTest::newRow("acelerado, quita del 0:03 al 0:07")
            << QStringList{"acelera del 0:00 al 0:10"} << "quita del 0:03 al 0:07" << "Quité 0:03–0:07."
            << "0-6x2 12-30" << "0-3 7-25";
        QTest::newRow("clip aquí en 0:05, divide en el 0:13")
            << clipEnCinco << "divide en el 0:13"
            << "Dividí el vídeo en 0:13: ahora son 2 partes. Al exportar, cada una sale en su archivo."
            << "0-5 30-38 5-10m* 10-30" << "0-38";
        QTest::newRow("clip aquí en 0:05, divide en el 0:05")
            << clipEnCinco << "divide en el 0:05"
            << "Dividí el vídeo en 0:05: ahora son 2 partes. Al exportar, cada una sale en su archivo."
            << "0-5 30-38* 5-10m 10-30" << "0-38";
        QTest::newRow("clip aquí en 0:05, divide en el 0:13, quita la segunda parte")
            << (clipEnCinco + QStringList{"divide en el 0:13"}) << "quita la segunda parte" << "Quité 0:13–0:38."
            << "0-5 30-38" << "0-13";
        QTest::newRow("clip aquí en 0:05, divide en el 0:05, quita la primera parte")
            << (clipEnCinco + QStringList{"divide en el 0:05"}) << "quita la primera parte" << "Quité 0:00–0:05."
            << "30-38* 5-10m 10-30" << "5-38";
        QTest::newRow("clip aquí en 0:05, quita del 0:13 al 0:15")
            << clipEnCinco << "quita del 0:13 al 0:15" << "Quité 0:13–0:15." << "0-5 30-38 7-10m 10-30"
            << "0-13 15-38";
        QTest::newRow("acelerado, divide en el 0:03")
            << QStringList{"acelera del 0:00 al 0:10"} << "divide en el 0:03"
            << "Dividí el vídeo en 0:03: ahora son 2 partes. Al exportar, cada una sale en su archivo."
            << "0-6x2 6-10x2* 10-30" << "0-25";
        QTest::newRow("clip al principio, divide en 3 partes")
            << QStringList{clipAlPrincipio} << "divide en 3 partes"
            << "Dividí el vídeo en 0:12, 0:25: ahora son 3 partes. Al exportar, cada una sale en su archivo."
            << "30-38 0-4.66666666667 4.66666666667-17.3333333333* 17.3333333333-30*" << "0-38";
        // Where the clip placed first meets the footage is the middle of the video on screen.
        QTest::newRow("clip al principio, divide donde sale una persona")
            << QStringList{clipAlPrincipio, "persona:0-5"} << "divide donde sale una persona"
            << "Dividí el vídeo en 0:08, 0:12: ahora son 3 partes. Al exportar, cada una sale en su archivo."
            << "30-38 0-4.75* 4.75-30*" << "0-38";
        QTest::newRow("clip al final, divide donde sale una persona")
            << QStringList{"clip:añade un clip al final", "persona:20-30"} << "divide donde sale una persona"
            << "Dividí el vídeo en 0:19, 0:30: ahora son 3 partes. Al exportar, cada una sale en su archivo."
            << "0-19.75 19.75-30* 30-38*" << "0-38";
        QTest::newRow("clip al principio, divide en el 0:08")
            << QStringList{clipAlPrincipio} << "divide en el 0:08"
            << "Dividí el vídeo en 0:08: ahora son 2 partes. Al exportar, cada una sale en su archivo." << "30-38 0-30*"
            << "0-38";
        QTest::newRow("clip al principio de 16 s, divide a la mitad")
            << QStringList{clipAlPrincipio, "quita desde el 0:16"} << "divide a la mitad"
            << "Dividí el vídeo en 0:08: ahora son 2 partes. Al exportar, cada una sale en su archivo." << "30-38 0-8*"
            << "0-16";
        QTest::newRow("clip al principio, deja solo del 0:04 al 0:12")
            << QStringList{clipAlPrincipio} << "deja solo del 0:04 al 0:12" << "Dejé solo 0:04–0:12." << "34-38 0-4"
            << "4-12";
        QTest::newRow("clip al final, silencia la segunda parte")
            << QStringList{"clip:añade un clip al final", "divide en el 0:30"} << "silencia la segunda parte"
            << "Silencié 0:30–0:38." << "0-30 30-38m*" << "0-38";
        QTest::newRow("clip aquí dentro de la última frase, quita el final")
            << QStringList{"silencia del 0:20 al 0:22", "cabezal:19", clipAqui} << "quita el final" << "Quité 0:14–0:20, 0:28–0:38."
            << "0-14 30-38" << "0-14 20-28";
        QTest::newRow("clip al principio, quita del 0:30 al 0:45")
            << QStringList{clipAlPrincipio} << "quita del 0:30 al 0:45" << "Quité 0:30–0:38." << "30-38 0-22"
            << "0-30";
        QTest::newRow("clip al principio, acelera del 0:04 al 0:12")
            << QStringList{clipAlPrincipio} << "acelera del 0:04 al 0:12" << "Aceleré 0:04–0:12 al doble."
            << "30-34 34-38x2 0-4x2 4-30" << "";
    }
    void pedidoEnPantalla() { pedirYVer(false); }

    // A range typed after an undo is read on the video the undo brought back.
    void rangoTrasDeshacer()
    {
        Editor e;
        e.hacerTodo({clipAlPrincipio, QStringLiteral("quita del 0:04 al 0:12")});
        QCOMPARE(e.piezas(), QStringLiteral("30-34 4-30"));
        e.panel->caja()->clearFocus();
        e.vista->setFocus();
        QTest::keyClick(e.teclado(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(e.piezas(), QStringLiteral("30-38 0-30"));
        e.escribir(QStringLiteral("quita desde el 0:30"));
        QCOMPARE(e.respuesta(), QStringLiteral("Quité 0:30–0:38."));
        QCOMPARE(e.piezas(), QStringLiteral("30-38 0-22"));
    }

    // After a change the player goes back to just before it, on screen.
    void vueltaTrasElCambio()
    {
        Editor e;
        e.hacerTodo(clipEnCinco);
        e.escribir(QStringLiteral("silencia esa frase"));
        e.elegir(QStringLiteral("0:14 · «esto es la playa»"));
        QCOMPARE(e.respuesta(), QStringLiteral("Silencié 0:14–0:20."));
        QVERIFY2(e.reproductor->tiempo > 11 && e.reproductor->tiempo <= 14, qPrintable(QString::number(e.reproductor->tiempo)));

        // Several stretches at once: an «eh» said at 0:05 of the footage plays at 0:13, after the clip.
        e.sesion().ponerVoz({{QStringLiteral("hola"), 0, 1}, {QStringLiteral("eh"), 5, 5.6},
                             {QStringLiteral("playa"), 7, 8}});
        e.escribir(QStringLiteral("quita donde te equivocaste"));
        QVERIFY2(e.respuesta().contains(QStringLiteral("0:13")), qPrintable(e.respuesta()));
        QCOMPARE(e.reproductor->tiempo, 13.0);
        QCOMPARE(e.loQueSeVe(12.9), QStringLiteral("clip 7.9"));

        // A piece removed with the Delete key: where it played, after the clip, not where its
        // footage meets the piece before the clip.
        e.sesion().ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.sesion().piezas().at(2).id});
        QCOMPARE(e.piezas(), QStringLiteral("0-5 30-38 5.6-12m 12-30"));
        // As after a click on the timeline: the request box no longer has the keys.
        e.panel->caja()->clearFocus();
        QTest::keyClick(e.teclado(), Qt::Key_Delete);
        QTRY_COMPARE(e.piezas(), QStringLiteral("0-5 30-38 12-30"));
        QTRY_COMPARE(e.reproductor->tiempo, 13.0);
        QCOMPARE(e.loQueSeVe(13.1), QStringLiteral("playa 12.1"));
    }

    // Ctrl+B divides where the player is on screen, on the side of a clip's edge the player is;
    // undo and redo take it back and bring it again.
    void dividirConElCabezal_data()
    {
        QTest::addColumn<double>("cabezal");
        QTest::addColumn<QString>("piezas");

        QTest::newRow("donde empieza el clip") << 5.0 << "0-5 30-38* 5-10m 10-30";
        QTest::newRow("donde acaba el clip") << 13.0 << "0-5 30-38 5-10m* 10-30";
        QTest::newRow("justo antes del clip") << 4.9 << "0-4.9 4.9-5* 30-38 5-10m 10-30";
        QTest::newRow("justo tras el clip") << 13.1 << "0-5 30-38 5-5.1m 5.1-10m* 10-30";
        QTest::newRow("dentro del clip") << 9.0 << "0-5 30-34 34-38* 5-10m 10-30";
    }
    void dividirConElCabezal()
    {
        QFETCH(double, cabezal);
        QFETCH(QString, piezas);
        Editor e;
        e.hacerTodo(clipEnCinco);
        if (QTest::currentTestFailed())
            return;
        const QString antes = e.piezas();
        e.reproductor->ponerTiempo(cabezal);
        e.panel->caja()->clearFocus();
        e.vista->setFocus();
        QTest::keyClick(e.teclado(), Qt::Key_B, Qt::ControlModifier);
        QTRY_COMPARE(e.piezas(), piezas);
        QTRY_COMPARE(e.reproductor->tiempo, cabezal);
        QTest::keyClick(e.teclado(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(e.piezas(), antes);
        QTest::keyClick(e.teclado(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(e.piezas(), piezas);
    }

    // A sentence the service names, or the one chosen in «¿Dónde lo divido?», divides where it
    // starts on screen: after a clip placed first, where the footage starts is the middle.
    void dividirEnUnaFrase_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("claves");  // the service's parts, «p1» sure, «p1 p3» unsure
        QTest::addColumn<QString>("eleccion");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");

        QTest::newRow("clip al principio, la primera frase")
            << QStringList{clipAlPrincipio} << "p1" << ""
            << "Dividí el vídeo en 0:08: ahora son 2 partes. Al exportar, cada una sale en su archivo." << "30-38 0-30*";
        QTest::newRow("clip aquí en 0:05, la segunda frase")
            << clipEnCinco << "p3" << ""
            << "Dividí el vídeo en 0:14: ahora son 2 partes. Al exportar, cada una sale en su archivo."
            << "0-5 30-38 5-6m 6-10m* 10-30";
        QTest::newRow("clip al principio, elegida la primera frase")
            << QStringList{clipAlPrincipio} << "p1 p3" << "Antes de 0:08 · «hola a todos»"
            << "Dividí el vídeo en 0:08: ahora son 2 partes. Al exportar, cada una sale en su archivo." << "30-38 0-30*";
    }
    void dividirEnUnaFrase()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, claves);
        QFETCH(QString, eleccion);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        Editor e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        const QStringList partes = claves.split(u' ');
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [partes](const ServicioFalso::Peticion&) {
            QJsonObject probabilidades;
            for (const QString& p : partes)
                probabilidades.insert(p, partes.size() == 1 ? 0.9 : 0.3);
            return ServicioFalso::texto(decision(probabilidades, partes.size() == 1 ? 0.95 : 0.2), 200,
                                        "application/json");
        });
        e.escribir(QStringLiteral("divide donde empieza esa frase"));
        if (!eleccion.isEmpty()) {
            QCOMPARE(e.respuesta(), QStringLiteral("¿Dónde lo divido?"));
            e.elegir(eleccion);
        }
        QCOMPARE(e.respuesta(), texto);
        QCOMPARE(e.piezas(), piezas);
    }

    // The confirmation counts against the video on screen, not the footage it came from.
    void confirmarEnPantalla()
    {
        Editor e;
        e.hacer(QStringLiteral("quita del 0:00 al 0:10"));
        e.escribir(QStringLiteral("quita del 0:00 al 0:19"));
        QCOMPARE(e.sesion().pasos().last().tipo, Tipo::pregunta);
        QCOMPARE(e.sesion().pasos().last().texto, QStringLiteral("Eso quita 19 s de 20 s: casi todo el vídeo. ¿Lo hago igual?"));
    }

    // A stretch typed across an earlier cut is one cut of the source: «un poco más» moves its ends,
    // and the reply names them where they play.
    void unPocoMasTrasOtroCorte()
    {
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            return ServicioFalso::texto(decision({{"mas", 0.9}, {"menos", 0.05}}, 0.95), 200, "application/json");
        });
        Editor e;
        e.hacer(QStringLiteral("quita del 0:10 al 0:20"));
        e.escribir(QStringLiteral("quita del 0:08 al 0:12"));
        QCOMPARE(e.respuesta(), QStringLiteral("Quité 0:08–0:12."));
        QCOMPARE(e.piezas(), QStringLiteral("0-8 22-30"));
        e.escribir(QStringLiteral("un poco más"));
        QCOMPARE(e.respuesta(), QStringLiteral("Un poco más: quité 0:07–0:12."));
        QCOMPARE(e.piezas(), QStringLiteral("0-7.5 22.5-30"));
    }

    // Subtitles show where each sentence plays, a sentence split by a clip twice: the player shows
    // the sentence's first words at a subtitle's start and its footage until the subtitle ends.
    void subtitulosDondeSeDicen_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("tramos");  // of the subtitles, on screen
        QTest::addColumn<QString>("texto");

        const QString tres = QStringLiteral("Puse 3 subtítulos con lo que se dice.");
        QTest::newRow("sin cortes") << QStringList{} << "0-4 6-12 14-30" << tres;
        QTest::newRow("clip al principio") << QStringList{clipAlPrincipio} << "8-12 14-20 22-38" << tres;
        QTest::newRow("clip aquí tras silenciar")
            << QStringList{"silencia del 0:06 al 0:12", "cabezal:3", clipAqui} << "0-4 14-20 22-38" << tres;
        QTest::newRow("clip aquí dentro de una frase")
            << QStringList{"silencia del 0:08 al 0:10", "cabezal:7", clipAqui} << "0-4 6-8 16-20 22-38"
            << "Puse 4 subtítulos con lo que se dice.";
        QTest::newRow("clip en la primera parte") << clipEnLaPrimeraParte << "0-4 6-10 18-20 22-38"
                                                  << "Puse 4 subtítulos con lo que se dice.";
        QTest::newRow("corte al principio")
            << QStringList{"quita del 0:00 al 0:05"} << "1-7 9-25" << "Puse 2 subtítulos con lo que se dice.";
        QTest::newRow("corte al final") << QStringList{"quita del 0:20 al 0:30"} << "0-4 6-12 14-20" << tres;
    }
    void subtitulosDondeSeDicen()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, tramos);
        QFETCH(QString, texto);
        Editor e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.escribir(QStringLiteral("subtitula el vídeo"));
        QCOMPARE(e.respuesta(), texto);
        QStringList puestos;
        for (const Superpuesto& s : e.sesion().superpuestos()) {
            puestos.append(QString::number(s.inicio, 'g', 4) + u'-' + QString::number(s.fin, 'g', 4));
            const auto parte = std::find_if(e.sesion().partes().cbegin(), e.sesion().partes().cend(),
                                            [&s](const EdicionVideo::Parte& p) { return p.texto == s.tipo.texto; });
            QVERIFY(parte != e.sesion().partes().cend());
            // From its start to its end the player shows footage of that sentence.
            for (const double t : {s.inicio + 0.01, s.fin - 0.01}) {
                const QString visto = e.loQueSeVe(t);
                QVERIFY2(visto.startsWith(QStringLiteral("playa ")), qPrintable(s.tipo.texto + u' ' + visto));
                const double enLaFuente = visto.mid(6).toDouble();
                QVERIFY2(enLaFuente >= parte->inicio - 0.1 && enLaFuente <= parte->fin + 0.1,
                         qPrintable(s.tipo.texto + u' ' + visto));
            }
        }
        QCOMPARE(puestos.join(u' '), tramos);
    }

    // A title goes where the request says on the video on screen, and the reply says so.
    void tituloDondeSeDice_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("tramo");
        QTest::addColumn<QString>("texto");

        QTest::newRow("sin cortes, del 0:10 al 0:12")
            << QStringList{} << "pon el título «Chao» del 0:10 al 0:12" << "10-12" << "Puse «Chao» de 0:10 a 0:12.";
        QTest::newRow("clip al principio, desde el 0:14 al 0:30")
            << QStringList{clipAlPrincipio} << "pon el título «Chao» desde el 0:14 al 0:30" << "14-30"
            << "Puse «Chao» de 0:14 a 0:30.";
        QTest::newRow("corte al principio, del 0:10 al 0:12")
            << QStringList{"quita del 0:00 al 0:05"} << "pon el título «Chao» del 0:10 al 0:12" << "10-12"
            << "Puse «Chao» de 0:10 a 0:12.";
        QTest::newRow("clip en la primera parte, en la segunda parte")
            << clipEnLaPrimeraParte << "pon el título «Dos» en la segunda parte" << "18-38" << "Puse «Dos» de 0:18 a 0:38.";
        QTest::newRow("clip en la primera parte, en la primera parte")
            << clipEnLaPrimeraParte << "pon el título «Uno» en la primera parte" << "0-18" << "Puse «Uno» de 0:00 a 0:18.";
        QTest::newRow("un momento tras las palabras")
            << QStringList{} << "pon un título Hello en el 0:05" << "5-8" << "Puse «Hello» de 0:05 a 0:08.";
        QTest::newRow("un momento tras las palabras, clip al principio")
            << QStringList{clipAlPrincipio} << "pon un título Hello en el 0:05" << "5-8" << "Puse «Hello» de 0:05 a 0:08.";
        QTest::newRow("acelerado, del 0:04 al 0:08")
            << QStringList{"acelera del 0:00 al 0:10"} << "pon el título «Chao» del 0:04 al 0:08" << "4-8"
            << "Puse «Chao» de 0:04 a 0:08.";
        QTest::newRow("add a title at, clip aquí en 0:05")
            << clipEnCinco << "add a title Hello at 0:13" << "13-16" << "Puse «Hello» de 0:13 a 0:16.";
        QTest::newRow("clip al principio, del 0:36 al 0:38")
            << QStringList{clipAlPrincipio} << "pon el título «Fin» del 0:36 al 0:38" << "36-38" << "Puse «Fin» de 0:36 a 0:38.";
        QTest::newRow("corte al final, desde el 0:18")
            << QStringList{"quita del 0:20 al 0:30"} << "pon el título «Fin» desde el 0:18" << "18-20" << "Puse «Fin» de 0:18 a 0:20.";
    }
    void tituloDondeSeDice()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, pedido);
        QFETCH(QString, tramo);
        QFETCH(QString, texto);
        Editor e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.escribir(pedido);
        QCOMPARE(e.respuesta(), texto);
        QCOMPARE(e.sesion().superpuestos().size(), 1);
        const Superpuesto& s = e.sesion().superpuestos().first();
        QCOMPARE(QString::number(s.inicio, 'g', 4) + u'-' + QString::number(s.fin, 'g', 4), tramo);
    }

    // «¿Qué parte?» offers only sentences still on screen, each at its time there, and the reply
    // names the stretch the chosen option showed.
    void queParte_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QString>("eleccion");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");

        QTest::newRow("sin cortes") << QStringList{}
                                    << QStringList{"0:06 · «esto es la playa»", "0:14 · «adiós»"}
                                    << "0:06 · «esto es la playa»" << "Silencié 0:06–0:12." << "0-6 6-12m 12-30";
        QTest::newRow("clip al principio") << QStringList{clipAlPrincipio}
                                           << QStringList{"0:14 · «esto es la playa»", "0:22 · «adiós»"}
                                           << "0:14 · «esto es la playa»" << "Silencié 0:14–0:20."
                                           << "30-38 0-6 6-12m 12-30";
        QTest::newRow("la frase ya quitada") << QStringList{"quita del 0:06 al 0:12"} << QStringList{"0:08 · «adiós»"}
                                             << "0:08 · «adiós»" << "Silencié 0:08–0:24." << "0-6 12-14 14-30m";
    }
    void queParte()
    {
        QFETCH(QStringList, antes);
        QFETCH(QStringList, opciones);
        QFETCH(QString, eleccion);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        Editor e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.escribir(QStringLiteral("silencia esa frase"));
        QCOMPARE(e.respuesta(), QStringLiteral("¿Qué parte?"));
        QCOMPARE(e.opciones(), opciones);
        e.elegir(eleccion);
        QCOMPARE(e.respuesta(), texto);
        QCOMPARE(e.piezas(), piezas);
    }

    // The Effects and Audio panels head a piece with where it plays, and the timeline marks what a request
    // changed where it plays, never backwards.
    void encabezadoYMarcas_data()
    {
        QTest::addColumn<QStringList>("antes");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<int>("pieza");       // chosen on the timeline
        QTest::addColumn<QString>("encabezado");
        QTest::addColumn<QString>("marcas");

        QTest::newRow("clip al principio")
            << QStringList{clipAlPrincipio} << "silencia del 0:30 al 0:38" << 2 << "Tramo 0:30–0:38" << "30-38";
        QTest::newRow("clip aquí entre dos tramos")
            << clipEntreDosTramos << "silencia el principio" << 3 << "Tramo 0:18–0:28" << "0-4";
        QTest::newRow("clip aquí tras silenciar")
            << QStringList{"silencia del 0:06 al 0:12", "cabezal:3", clipAqui} << "acelera del 0:14 al 0:20" << 2
            << "Tramo 0:14–0:17" << "14-17";
    }
    void encabezadoYMarcas()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, pedido);
        QFETCH(int, pieza);
        QFETCH(QString, encabezado);
        QFETCH(QString, marcas);
        Editor e;
        e.hacerTodo(antes);
        if (QTest::currentTestFailed())
            return;
        e.escribir(pedido);
        QCOMPARE(e.sesion().pasos().last().tipo, Tipo::hecho);
        QStringList marcadas;
        for (const auto& [a, b] : e.sesion().marcas()) {
            QVERIFY(b >= a);
            marcadas.append(QString::number(a, 'g', 4) + u'-' + QString::number(b, 'g', 4));
        }
        QCOMPARE(marcadas.join(u' '), marcas);
        e.sesion().ponerSeleccion(Seleccion{Seleccion::Caso::pieza, e.sesion().piezas().at(pieza).id});
        QCOMPARE(encabezadoEfectos(e.sesion()), encabezado);
        // The Audio panel names the piece's sound the same way.
        PanelAudio audio(e.sesion());
        QStringList rotulos;
        for (const Rotulo* r : audio.findChildren<Rotulo*>())
            if (r->texto().startsWith(QStringLiteral("Sonido del tramo ")))
                rotulos.append(r->texto());
        QCOMPARE(rotulos, QStringList{QStringLiteral("Sonido del tramo ") + encabezado.mid(6)});
        audio.resize(330, 600);
        capturar(&audio, QStringLiteral("panel-audio-tramo-") + QString::number(pieza));
    }
};

QTEST_MAIN(PruebaTiemposDichos)
#include "PruebaTiemposDichos.moc"
