// Requests typed into the request box, with the decision service answering, that must change only
// what the user asked: adjustments that cannot be made, adjustments that would empty the edit,
// part questions answered after new words were heard, and the replies that say why nothing changed.

#include "SesionDePrueba.h"
#include "MotoresYSonidos.h"
#include "support/Esperar.h"
#include "support/MediosPrueba.h"
#include "support/ReglasPrueba.h"
#include "support/ServicioFalso.h"
#include "support/VozFalsa.h"
#include "video/analysis/Medio.h"
#include "video/analysis/MotorVision.h"
#include "video/model/Casos.h"
#include "video/requests/Bitacora.h"
#include "video/requests/EdicionVideo.h"
#include "video/requests/ReglasVideo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

using Tipo = EdicionVideo::Paso::Tipo;

Q_DECLARE_METATYPE(Tipo)

namespace {

// A ready video of one source with sound, as the editor holds it once opened, and its request box.
struct Escena : EscenaSesion {
    explicit Escena(double duracion = 30, const QString& piezas = QStringLiteral("0-30"))
        : EscenaSesion({duracion}, piezas)
    {
        dejarLista(true);
    }

    const EdicionVideo::Paso& ultimo() const { return sesion->pasos().back(); }

    // An 8 s clip with sound dropped at the end of the timeline while a question waits; its
    // analysis hears and sees nothing.
    void soltarClip()
    {
        auto voz = std::make_shared<MotorVozFalso>();
        voz->instalados = {QStringLiteral("es-US")};
        sesion->ponerMotorVoz(voz);
        sesion->ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-US")}; });
        sesion->ponerMotorVision(std::make_shared<MotorCiego>());
        const qsizetype antes = sesion->fuentes().size();
        QVERIFY(esperar(sesion->agregarClip(QUrl::fromLocalFile(medioPrueba(MedioPrueba::Variante::sencillo)),
                                            EdicionVideo::LugarClip::final)));
        QCOMPARE(sesion->fuentes().size(), antes + 1);
    }
    // Picks an option of the step at `indice`, asked before the steps that followed it.
    void elegirEn(int indice, const QString& clave)
    {
        QCOMPARE(sesion->pasos().at(indice).tipo, Tipo::pregunta);
        sesion->pasos().at(indice).alElegir(clave);
        vaciarCola();
        QTRY_VERIFY_WITH_TIMEOUT(sesion->pasos().at(indice).tipo != Tipo::pensando, 20000);
    }

    // Undoes the last step, expecting `antes`, then redoes it, expecting `despues` again.
    void deshacerYRehacer(const QString& antes, const QString& despues)
    {
        QVERIFY(sesion->deshacer());
        vaciarCola();
        QCOMPARE(piezas(), antes);
        sesion->rehacer();
        vaciarCola();
        QCOMPARE(piezas(), despues);
    }

    // Types the request and waits for its step to end or ask.
    void pedir(const QString& pedido)
    {
        const qsizetype antes = sesion->pasos().size();
        sesion->pedir(pedido, {});
        QTRY_VERIFY_WITH_TIMEOUT(sesion->pasos().size() == antes + 1 && ultimo().tipo != Tipo::pensando, 20000);
    }
    // Picks an option of the last step's question and waits for its edit.
    void elegir(const QString& clave)
    {
        QCOMPARE(ultimo().tipo, Tipo::pregunta);
        ultimo().alElegir(clave);
        vaciarCola();
        QTRY_VERIFY_WITH_TIMEOUT(ultimo().tipo != Tipo::pensando, 20000);
    }
    QStringList opciones() const
    {
        QStringList etiquetas;
        for (const auto& o : ultimo().opciones)
            etiquetas.append(o.etiqueta);
        return etiquetas;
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

} // namespace

class PruebaPedidosCuidadosos : public QObject {
    Q_OBJECT

    std::unique_ptr<ServicioFalso> servicio_;

    // The decision service, sure of `ajuste` when asked how to adjust the last cut.
    void ajustarCon(const QString& ajuste)
    {
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [ajuste](const ServicioFalso::Peticion&) {
            return ServicioFalso::texto(decision({{ajuste, 0.9}, {QStringLiteral("menos"), 0.05}}, 0.95), 200,
                                        "application/json");
        });
    }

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
    }

    void ajusteRechazadoConservaElCorte_data()
    {
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("hecho");    // the first request's reply
        QTest::addColumn<QString>("cortado");  // the edit it leaves
        QTest::addColumn<QString>("pedidoAjuste");
        QTest::addColumn<QString>("ajuste");   // what the service reads in the adjustment
        QTest::addColumn<QString>("respuesta");

        const QString despues = QStringLiteral("que empiece un poquito después");
        // 0:10–0:20 was removed before: the second up to that cut, started a second later, is nothing.
        QTest::newRow("que empiece después, hasta lo ya quitado")
            << "0-10 20-30" << "quita del 0:09 al 0:10" << "Quité 0:09–0:10." << "0-9 20-30" << despues << "despues"
            << "Esa parte no tiene duración.";
        QTest::newRow("silenciar, que empiece después, hasta lo ya quitado")
            << "0-10 20-30" << "silencia del 0:09 al 0:10" << "Silencié 0:09–0:10." << "0-9 9-10m 20-30" << despues
            << "despues" << "Esa parte no tiene duración.";
        // The start of the source keeps the cut where it is: nothing moves, and nothing is claimed.
        QTest::newRow("que empiece antes, ya desde el principio")
            << "0-30" << "quita del 0:00 al 0:05" << "Quité 0:00–0:05." << "5-30" << "que empiece un poquito antes"
            << "antes" << "Ese corte ya empieza al principio: no cambié nada.";
        QTest::newRow("un poco más, ya de principio a fin")
            << "0-30" << "acelera del 0:00 al 0:30" << "Aceleré 0:00–0:30 al doble." << "0-30x2" << "un poco más"
            << "mas" << "Ese corte ya va del principio al final: no cambié nada.";
    }

    // An adjustment that cannot be made leaves the cut, its undo step and its redo as they were.
    void ajusteRechazadoConservaElCorte()
    {
        QFETCH(QString, piezas);
        QFETCH(QString, pedido);
        QFETCH(QString, hecho);
        QFETCH(QString, cortado);
        QFETCH(QString, pedidoAjuste);
        QFETCH(QString, ajuste);
        QFETCH(QString, respuesta);
        ajustarCon(ajuste);
        Escena e(30, piezas);

        e.pedir(pedido);
        QCOMPARE(e.ultimo().texto, hecho);
        QCOMPARE(e.piezas(), cortado);
        const QStringList nombres = e.sesion->nombres();
        QCOMPARE(nombres.size(), 1);

        e.pedir(pedidoAjuste);
        QCOMPARE(e.ultimo().tipo, Tipo::nada);
        QCOMPARE(e.ultimo().texto, respuesta);
        QCOMPARE(e.piezas(), cortado);
        QCOMPARE(e.sesion->nombres(), nombres);

        e.deshacerYRehacer(piezas, cortado);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(e.sesion->nombres(), nombres);
    }

    void unPocoMasNoVaciaSinPreguntar_data()
    {
        QTest::addColumn<QString>("respuesta");  // to "¿Lo hago igual?" before the edit would go
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");
        QTest::newRow("no") << "no" << "No quité nada." << "29.5-30";
        QTest::newRow("sí") << "si" << "Un poco más: quité 0:00–0:30." << "";
    }

    // The «Sí» to removing most of the video answers that question only: each «un poco más» that
    // follows is asked about again, and the one that would leave nothing says so.
    void unPocoMasNoVaciaSinPreguntar()
    {
        QFETCH(QString, respuesta);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        ajustarCon(QStringLiteral("mas"));
        Escena e;

        e.pedir(QStringLiteral("quita del 0:00 al 0:29"));
        QCOMPARE(e.ultimo().texto, QStringLiteral("Eso quita 29 s de 30 s: casi todo el vídeo. ¿Lo hago igual?"));
        e.elegir(QStringLiteral("si"));
        QCOMPARE(e.piezas(), QStringLiteral("29-30"));

        e.pedir(QStringLiteral("un poco más"));
        QCOMPARE(e.ultimo().tipo, Tipo::pregunta);
        // Half a second would still be left: whole seconds would say «30 s de 30 s».
        QCOMPARE(e.ultimo().texto, QStringLiteral("Eso quita 29.5 s de 30 s: casi todo el vídeo. ¿Lo hago igual?"));
        QCOMPARE(e.piezas(), QStringLiteral("29-30"));
        e.elegir(QStringLiteral("si"));
        QCOMPARE(e.ultimo().texto, QStringLiteral("Un poco más: quité 0:00–0:29."));
        QCOMPARE(e.piezas(), QStringLiteral("29.5-30"));

        e.pedir(QStringLiteral("un poco más"));
        QCOMPARE(e.ultimo().tipo, Tipo::pregunta);
        QCOMPARE(e.ultimo().texto, QStringLiteral("Eso quita todo el vídeo (30 s). ¿Lo hago igual?"));
        QVERIFY(e.trazas().contains(QStringLiteral("regla No quedaría nada del vídeo → confirmar antes")));
        // Asked before anything is taken back: the last cut and its one undo step are still there.
        QCOMPARE(e.piezas(), QStringLiteral("29.5-30"));
        QCOMPARE(e.sesion->nombres(), QStringList{QStringLiteral("Quitar")});

        e.elegir(respuesta);
        QCOMPARE(e.ultimo().texto, texto);
        QCOMPARE(e.piezas(), piezas);
        QCOMPARE(e.sesion->nombres(), QStringList{QStringLiteral("Quitar")});
        e.deshacerYRehacer(QStringLiteral("0-30"), piezas);
        if (QTest::currentTestFailed())
            return;
    }

    void ajusteTardio_data()
    {
        QTest::addColumn<bool>("seguro");
        // Unsure, it asks; the user cuts again and then clicks the older row's button.
        QTest::newRow("dudoso, botón pulsado tras otro corte") << false;
        // Sure, but its reply comes after the user's newer cut.
        QTest::newRow("seguro, respuesta que llega tras otro corte") << true;
    }

    // An answer about the cut that was the last one never takes back the cut the user made since:
    // it is refused, and that cut keeps its undo step and its redo.
    void ajusteTardio()
    {
        QFETCH(bool, seguro);
        if (seguro)
            ajustarCon(QStringLiteral("mas"));
        else
            servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
                return ServicioFalso::texto(
                    decision({{QStringLiteral("mas"), 0.4}, {QStringLiteral("menos"), 0.35}, {QStringLiteral("antes"), 0.2}},
                             0.3),
                    200, "application/json");
            });
        Escena e;
        e.pedir(QStringLiteral("quita del 0:10 al 0:20"));
        QCOMPARE(e.ultimo().texto, QStringLiteral("Quité 0:10–0:20."));

        const int ajuste = int(e.sesion->pasos().size());
        if (seguro) {
            servicio_->retenerCuerpos(0);
            e.sesion->pedir(QStringLiteral("un poco más"), {});
            QTRY_COMPARE_WITH_TIMEOUT(servicio_->peticiones(QStringLiteral("POST"), QStringLiteral("/v1/decide")).size(), 1,
                                      20000);
            QCOMPARE(e.sesion->pasos().at(ajuste).tipo, Tipo::pensando);
        } else {
            e.pedir(QStringLiteral("un poco más"));
            QCOMPARE(e.ultimo().texto, QStringLiteral("¿Cómo lo ajusto?"));
            QCOMPARE(e.opciones(), (QStringList{QStringLiteral("Un poco más"), QStringLiteral("Un poco menos"),
                                                QStringLiteral("Que empiece antes")}));
        }
        // The footage of 0:25–0:28, on screen after the cut.
        e.pedir(QStringLiteral("quita del 0:15 al 0:18"));
        QCOMPARE(e.ultimo().texto, QStringLiteral("Quité 0:15–0:18."));
        const QString cortado = QStringLiteral("0-10 20-25 28-30");
        QCOMPARE(e.piezas(), cortado);

        if (seguro) {
            servicio_->retenerCuerpos(std::nullopt);
            servicio_->soltarCuerpos();
        } else {
            e.sesion->pasos().at(ajuste).alElegir(QStringLiteral("mas"));
            vaciarCola();
        }
        QTRY_VERIFY_WITH_TIMEOUT(e.sesion->pasos().at(ajuste).tipo != Tipo::pensando, 20000);
        QCOMPARE(e.sesion->pasos().at(ajuste).tipo, Tipo::nada);
        QCOMPARE(e.sesion->pasos().at(ajuste).texto, QStringLiteral("Ese corte ya cambió: no ajusté nada."));
        QCOMPARE(e.piezas(), cortado);
        QCOMPARE(e.sesion->nombres(), (QStringList{QStringLiteral("Quitar"), QStringLiteral("Quitar")}));

        e.deshacerYRehacer(QStringLiteral("0-10 20-30"), cortado);
        if (QTest::currentTestFailed())
            return;
    }

    void eleccionTardia_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("deshecho");  // Ctrl+Z before the newer cut: the history is as long as it was
        QTest::addColumn<QString>("respuesta");
        QTest::addColumn<bool>("seguro");  // the service is sure, and its reply comes after the newer cut
        const QString noDeshice = QStringLiteral("El último cambio ya es otro: no deshice nada.");
        const QString noAjuste = QStringLiteral("Ese corte ya cambió: no ajusté nada.");
        QTest::newRow("deshacer") << "deshacer" << false << noDeshice << false;
        QTest::newRow("ajustar") << "ajustar" << false << noAjuste << false;
        QTest::newRow("deshacer, tras deshacer el corte") << "deshacer" << true << noDeshice << false;
        QTest::newRow("ajustar, tras deshacer el corte") << "ajustar" << true << noAjuste << false;
        QTest::newRow("deshacer seguro y tardío, tras deshacer el corte") << "deshacer" << true << noDeshice << true;
    }

    // «¿Qué quieres hacer?» answered with «Deshacer» or «Ajustar» after a newer cut would act on
    // that cut instead of the last change the request was about: refused, the newer cut kept.
    void eleccionTardia()
    {
        QFETCH(QString, clave);
        QFETCH(bool, deshecho);
        QFETCH(QString, respuesta);
        QFETCH(bool, seguro);
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [clave, seguro](const ServicioFalso::Peticion&) {
            return ServicioFalso::texto(seguro ? decision({{clave, 0.9}, {QStringLiteral("quitar"), 0.05}}, 0.95)
                                               : decision({{clave, 0.5}, {QStringLiteral("quitar"), 0.3}}, 0.3),
                                        200, "application/json");
        });
        Escena e;
        e.pedir(QStringLiteral("quita del 0:10 al 0:20"));
        const int pregunto = int(e.sesion->pasos().size());
        if (seguro) {
            servicio_->retenerCuerpos(0);
            e.sesion->pedir(QStringLiteral("arréglalo"), {});
            QTRY_COMPARE_WITH_TIMEOUT(servicio_->peticiones(QStringLiteral("POST"), QStringLiteral("/v1/decide")).size(), 1,
                                      20000);
            QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::pensando);
        } else {
            e.pedir(QStringLiteral("arréglalo"));
            QCOMPARE(e.ultimo().texto, QStringLiteral("¿Qué quieres hacer?"));
            QCOMPARE(e.ultimo().opciones.first().valor, clave);
        }

        if (deshecho) {
            QVERIFY(e.sesion->deshacer());
            vaciarCola();
        }
        // The footage of 0:25–0:28, where it is on screen.
        e.pedir(deshecho ? QStringLiteral("quita del 0:25 al 0:28") : QStringLiteral("quita del 0:15 al 0:18"));
        const QString cortado = deshecho ? QStringLiteral("0-25 28-30") : QStringLiteral("0-10 20-25 28-30");
        const QString antes = deshecho ? QStringLiteral("0-30") : QStringLiteral("0-10 20-30");
        const QStringList nombres = deshecho ? QStringList{QStringLiteral("Quitar")}
                                             : QStringList{QStringLiteral("Quitar"), QStringLiteral("Quitar")};
        QCOMPARE(e.piezas(), cortado);
        if (seguro) {
            servicio_->retenerCuerpos(std::nullopt);
            servicio_->soltarCuerpos();
        } else {
            e.sesion->pasos().at(pregunto).alElegir(clave);
            vaciarCola();
        }
        QTRY_VERIFY_WITH_TIMEOUT(e.sesion->pasos().at(pregunto).tipo != Tipo::pensando, 20000);
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::nada);
        QCOMPARE(e.sesion->pasos().at(pregunto).texto, respuesta);
        QCOMPARE(e.piezas(), cortado);
        QCOMPARE(e.sesion->nombres(), nombres);
        e.deshacerYRehacer(antes, cortado);
        if (QTest::currentTestFailed())
            return;
    }

    void preguntaDeMitadTrasUnClip_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("pregunta");
        QTest::addColumn<QString>("opcion");  // the label of the option clicked, as shown when asked
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");
        QTest::newRow("dividir a la mitad")
            << "divide antes de que salude" << "¿Dónde lo divido?" << "A la mitad (0:15)" << "mitad"
            << "Dividí el vídeo en 0:15: ahora son 2 partes. Al exportar, cada una sale en su archivo."
            << "0-15 15-30* 30-38";
        QTest::newRow("dejar la primera mitad")
            << "recorta a la mitad" << "¿Qué mitad dejo?" << "La primera (0:00–0:15)" << "1" << "Dejé solo 0:00–0:15."
            << "0-15 30-38";
        QTest::newRow("dejar la segunda mitad")
            << "recorta a la mitad" << "¿Qué mitad dejo?" << "La segunda (0:15–0:30)" << "2" << "Dejé solo 0:15–0:30."
            << "15-30 30-38";
    }

    // A clip dropped on the timeline while a half question waits makes the video longer: the answer
    // acts on the half and the time it showed, and leaves the clip alone.
    void preguntaDeMitadTrasUnClip()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, pregunta);
        QFETCH(QString, opcion);
        QFETCH(QString, clave);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        // Unsure where: the question is asked.
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            return ServicioFalso::texto(decision({{"p1", 0.3}}, 0.2), 200, "application/json");
        });
        Escena e;
        e.pedir(pedido);
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        QCOMPARE(e.ultimo().texto, pregunta);
        QVERIFY2(e.opciones().contains(opcion), qPrintable(e.opciones().join(QStringLiteral(" | "))));

        e.soltarClip();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(e.piezas(), QStringLiteral("0-30 30-38"));
        e.elegirEn(pregunto, clave);
        QCOMPARE(e.sesion->pasos().at(pregunto).texto, texto);
        QCOMPARE(e.piezas(), piezas);
        QCOMPARE(e.sesion->historial().size(), 2);
        e.deshacerYRehacer(QStringLiteral("0-30 30-38"), piezas);
        if (QTest::currentTestFailed())
            return;
    }

    void fondoTrasCortar_data()
    {
        QTest::addColumn<QString>("pedido");  // typed while «¿Qué pongo detrás?» waits
        QTest::addColumn<QString>("piezas");
        QTest::newRow("quitar un tramo") << "quita del 0:10 al 0:20" << "0-10 20-30";
        QTest::newRow("silenciar un tramo") << "silencia del 0:10 al 0:20" << "0-10 10-20m 20-30";
        QTest::newRow("dividir en partes") << "divide en 2 partes" << "0-15 15-30*";
        QTest::newRow("y un clip al final") << "" << "0-30 30-38";
    }

    // «¿Qué pongo detrás?» answered after the video was cut, muted or divided: every piece kept of
    // the footage it asked about gets the background, not only the first; a clip added since does not.
    void fondoTrasCortar()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, piezas);
        Escena e;
        e.pedir(QStringLiteral("quita el fondo"));
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        QCOMPARE(e.ultimo().texto, QStringLiteral("¿Qué pongo detrás?"));
        if (pedido.isEmpty()) {
            e.soltarClip();
            if (QTest::currentTestFailed())
                return;
        } else {
            e.pedir(pedido);
            QCOMPARE(e.ultimo().tipo, Tipo::hecho);
        }
        QCOMPARE(e.piezas(), piezas);
        const qsizetype pasos = e.sesion->historial().size();

        e.elegirEn(pregunto, QStringLiteral("blanco"));
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::hecho);
        QVERIFY2(e.sesion->pasos().at(pregunto).texto.startsWith(QStringLiteral("Quité el fondo (")),
                 qPrintable(e.sesion->pasos().at(pregunto).texto));
        const auto conFondo = [&e] {
            QList<bool> con;
            for (const auto& p : e.sesion->piezas())
                con.append(p.recorte.has_value());
            return con;
        };
        QList<bool> esperado(e.sesion->piezas().size(), true);
        if (pedido.isEmpty())
            esperado.last() = false;
        QCOMPARE(conFondo(), esperado);
        QCOMPARE(e.sesion->historial().size(), pasos + 1);
        QVERIFY(e.sesion->deshacer());
        vaciarCola();
        QCOMPARE(conFondo(), QList<bool>(e.sesion->piezas().size(), false));
        e.sesion->rehacer();
        vaciarCola();
        QCOMPARE(conFondo(), esperado);
        QCOMPARE(e.piezas(), piezas);
    }

    // «¿Qué pongo detrás?» answered once every piece it asked about was cut away: nothing is
    // left of what it offered, so it says so and changes nothing, the clip added since included.
    void fondoSinLoPreguntado()
    {
        Escena e;
        e.pedir(QStringLiteral("quita el fondo"));
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        QCOMPARE(e.ultimo().texto, QStringLiteral("¿Qué pongo detrás?"));
        e.soltarClip();
        if (QTest::currentTestFailed())
            return;
        // Typed while the clip is still looked at: it runs once that lands, on the session's clock.
        e.sesion->pedir(QStringLiteral("quita del 0:00 al 0:30"), {});
        QVERIFY(QTest::qWaitFor(
            [&e] {
                e.reloj.avanzar(std::chrono::milliseconds(200));
                return e.sesion->pasos().size() == 2 && e.ultimo().tipo != Tipo::pensando;
            },
            20000));
        // Thirty seconds of thirty-eight: it asks first.
        e.elegir(QStringLiteral("si"));
        QCOMPARE(e.ultimo().tipo, Tipo::hecho);
        const QString piezas = e.piezas();
        QCOMPARE(e.sesion->piezas().size(), 1);
        const qsizetype pasos = e.sesion->historial().size();

        e.elegirEn(pregunto, QStringLiteral("blanco"));
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::nada);
        QVERIFY2(!e.sesion->pasos().at(pregunto).texto.startsWith(QStringLiteral("Quité")),
                 qPrintable(e.sesion->pasos().at(pregunto).texto));
        QVERIFY(!e.sesion->piezas().first().recorte);
        QCOMPARE(e.piezas(), piezas);
        QCOMPARE(e.sesion->historial().size(), pasos);
    }

    void mitadYaQuitadaAMano_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("quitado");  // what the user removed by hand before answering
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");
        QTest::newRow("la otra mitad ya quitada")
            << "1" << "quita del 0:15 al 0:30" << "Ya no quedaba nada fuera de 0:00–0:15: no cambié nada." << "0-15";
        QTest::newRow("la mitad pedida ya quitada")
            << "2" << "quita del 0:15 al 0:30"
            << "Ese tramo (0:15–0:30) ya no está en el vídeo: lo quitaste antes. No cambié nada." << "0-15";
    }

    // «¿Qué mitad dejo?» answered after the user cut by hand what the answer would change: it says
    // nothing changed and adds no undo step.
    void mitadYaQuitadaAMano()
    {
        QFETCH(QString, clave);
        QFETCH(QString, quitado);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        Escena e;
        e.pedir(QStringLiteral("recorta a la mitad"));
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        QCOMPARE(e.ultimo().texto, QStringLiteral("¿Qué mitad dejo?"));
        e.pedir(quitado);
        QCOMPARE(e.piezas(), piezas);
        QCOMPARE(e.sesion->historial().size(), 1);

        e.elegirEn(pregunto, clave);
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::nada);
        QCOMPARE(e.sesion->pasos().at(pregunto).texto, texto);
        QCOMPARE(e.piezas(), piezas);
        QCOMPARE(e.sesion->historial().size(), 1);
        e.deshacerYRehacer(QStringLiteral("0-30"), piezas);
        if (QTest::currentTestFailed())
            return;
    }

    void respuestaDosVeces_data()
    {
        QTest::addColumn<QStringList>("antes");  // typed before the request that asks
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("pregunta");
        QTest::addColumn<QString>("primera");
        QTest::addColumn<QString>("segunda");  // picked on the same question once it was answered
        QTest::addColumn<QString>("piezas");
        const QStringList nada;
        QTest::newRow("la misma mitad dos veces")
            << nada << "recorta a la mitad" << "¿Qué mitad dejo?" << "1" << "1" << "0-15";
        QTest::newRow("una mitad y luego la otra")
            << nada << "recorta a la mitad" << "¿Qué mitad dejo?" << "1" << "2" << "0-15";
        QTest::newRow("dividir a la mitad dos veces")
            << nada << "divide antes de que salude" << "¿Dónde lo divido?" << "mitad" << "mitad" << "0-15 15-30*";
        QTest::newRow("deshacer dos veces")
            << QStringList{QStringLiteral("quita del 0:25 al 0:28"), QStringLiteral("quita del 0:10 al 0:20")}
            << "arréglalo" << "¿Qué quieres hacer?" << "deshacer" << "deshacer" << "0-25 28-30";
    }

    // An option picked again on a question already answered (a second click that was on its way,
    // two rows of the same question) changes nothing more: one answer per question.
    void respuestaDosVeces()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, pedido);
        QFETCH(QString, pregunta);
        QFETCH(QString, primera);
        QFETCH(QString, segunda);
        QFETCH(QString, piezas);
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            return ServicioFalso::texto(decision({{"deshacer", 0.5}, {"quitar", 0.3}}, 0.3), 200, "application/json");
        });
        Escena e;
        for (const QString& p : std::as_const(antes))
            e.pedir(p);
        e.pedir(pedido);
        const int pregunto = int(e.sesion->pasos().size()) - 1;
        QCOMPARE(e.ultimo().texto, pregunta);
        const auto alElegir = e.ultimo().alElegir;
        e.elegirEn(pregunto, primera);
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::hecho);
        const QString texto = e.sesion->pasos().at(pregunto).texto;
        QCOMPARE(e.piezas(), piezas);
        const qsizetype pasos = e.sesion->historial().size();

        alElegir(segunda);
        vaciarCola();
        QTRY_VERIFY_WITH_TIMEOUT(e.sesion->pasos().at(pregunto).tipo != Tipo::pensando, 20000);
        QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::hecho);
        QCOMPARE(e.sesion->pasos().at(pregunto).texto, texto);
        QCOMPARE(e.piezas(), piezas);
        QCOMPARE(e.sesion->historial().size(), pasos);
    }

    void siTardioVuelveAPreguntar_data()
    {
        QTest::addColumn<bool>("pausas");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("pregunta");  // asked on the whole video
        QTest::addColumn<QString>("otra");      // asked again once the «Sí» comes after the newer cut
        QTest::addColumn<QString>("hecho");     // after a second «Sí»

        QTest::newRow("quitar un tramo")
            << false << "quita del 0:00 al 0:20" << "Eso quita 20 s de 30 s: casi todo el vídeo. ¿Lo hago igual?"
            << "Eso quita todo lo que queda del vídeo (20 s). ¿Lo hago igual?" << "Quité 0:00–0:20.";
        QTest::newRow("quitar las pausas")
            << true << "quita las pausas"
            << "Las partes donde nadie habla son casi todo el vídeo (20 s de 30 s). ¿Las quito igual?"
            << "Las partes donde nadie habla son todo lo que queda del vídeo (20 s). ¿Las quito igual?"
            << "Quité 1 pausa (20 s).";
    }

    // A «Sí» covers what it was asked about: given after a newer cut left only that stretch, it asks
    // again with the worse outcome, and only a second «Sí» empties the edit.
    void siTardioVuelveAPreguntar()
    {
        QFETCH(bool, pausas);
        QFETCH(QString, pedido);
        QFETCH(QString, pregunta);
        QFETCH(QString, otra);
        QFETCH(QString, hecho);

        for (const QString& segunda : {QStringLiteral("no"), QStringLiteral("si")}) {
            Escena e;
            if (pausas)
                e.sesion->ponerPartes({{"p1", 0, 20, {}, true}, {"p2", 20, 30, "hola a todos", false}});
            e.pedir(pedido);
            const int pregunto = int(e.sesion->pasos().size()) - 1;
            QCOMPARE(e.ultimo().texto, pregunta);

            e.pedir(QStringLiteral("quita del 0:20 al 0:30"));
            QCOMPARE(e.ultimo().texto, QStringLiteral("Quité 0:20–0:30."));
            QCOMPARE(e.piezas(), QStringLiteral("0-20"));

            e.sesion->pasos().at(pregunto).alElegir(QStringLiteral("si"));
            vaciarCola();
            QTRY_VERIFY_WITH_TIMEOUT(e.sesion->pasos().at(pregunto).tipo != Tipo::pensando, 20000);
            QCOMPARE(e.sesion->pasos().at(pregunto).tipo, Tipo::pregunta);
            QCOMPARE(e.sesion->pasos().at(pregunto).texto, otra);
            QCOMPARE(e.piezas(), QStringLiteral("0-20"));
            QCOMPARE(e.sesion->historial().size(), 1);

            e.sesion->pasos().at(pregunto).alElegir(segunda);
            vaciarCola();
            QTRY_VERIFY_WITH_TIMEOUT(e.sesion->pasos().at(pregunto).tipo != Tipo::pensando, 20000);
            if (segunda == u"no") {
                QCOMPARE(e.sesion->pasos().at(pregunto).texto, QStringLiteral("No quité nada."));
                QCOMPARE(e.piezas(), QStringLiteral("0-20"));
                QCOMPARE(e.sesion->historial().size(), 1);
                continue;
            }
            QCOMPARE(e.sesion->pasos().at(pregunto).texto, hecho);
            QCOMPARE(e.piezas(), QString());
            e.deshacerYRehacer(QStringLiteral("0-20"), QString());
            if (QTest::currentTestFailed())
                return;
        }
    }

    void todoElVideo_data()
    {
        QTest::addColumn<QString>("piezas");
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("pregunta");
        QTest::addColumn<QString>("traza");
        QTest::newRow("quitar todo")
            << "0-30" << "quita del 0:00 al 0:30" << "Eso quita todo el vídeo (30 s). ¿Lo hago igual?"
            << "regla No quedaría nada del vídeo → confirmar antes";
        QTest::newRow("todo lo que queda, aunque sea casi todo")
            << "0-25" << "quita del 0:00 al 0:26" << "Eso quita todo lo que queda del vídeo (25 s). ¿Lo hago igual?"
            << "regla No quedaría nada del vídeo → confirmar antes";
        QTest::newRow("pausas que son todo el vídeo")
            << "0-30" << "quita las pausas" << "Las partes donde nadie habla son todo el vídeo (30 s). ¿Las quito igual?"
            << "regla No quedaría nada del vídeo → confirmar antes";
        QTest::newRow("casi todo sigue siendo casi todo")
            << "0-30" << "quita del 0:00 al 0:29" << "Eso quita 29 s de 30 s: casi todo el vídeo. ¿Lo hago igual?"
            << "regla Quitaría más del 60 % del vídeo → confirmar antes";
    }

    // A request that would remove the whole video is asked about as all of it, not most of it.
    void todoElVideo()
    {
        QFETCH(QString, piezas);
        QFETCH(QString, pedido);
        QFETCH(QString, pregunta);
        QFETCH(QString, traza);
        Escena e(30, piezas);
        e.sesion->ponerPartes({{"p1", 0, 30, {}, true}});
        e.pedir(pedido);
        QCOMPARE(e.ultimo().tipo, Tipo::pregunta);
        QCOMPARE(e.ultimo().texto, pregunta);
        QVERIFY2(e.trazas().contains(traza), qPrintable(e.trazas().join(QStringLiteral(" | "))));
        QCOMPARE(e.piezas(), piezas);
        QVERIFY(e.sesion->historial().isEmpty());
    }

    void equivocacionesSinModelo_data()
    {
        QTest::addColumn<std::optional<QString>>("aviso");
        QTest::addColumn<bool>("descargable");
        QTest::addColumn<QString>("texto");
        const QString dondeLoHago = QStringLiteral("Si me dices dónde (por ejemplo «quita del 0:14 al 0:17»), lo hago.");
        const QString sinModelo = QStringLiteral(
            "Sin el modelo de voz no puedo oír las palabras del vídeo, así que no sé dónde te equivocaste. ");
        QTest::newRow("sin modelo, con la descarga ofrecida")
            << std::optional<QString>(QStringLiteral("Falta el modelo de voz.")) << true
            << sinModelo + "Descárgalo con el botón del aviso de abajo y vuelve a pedírmelo. " + dondeLoHago;
        QTest::newRow("un modelo que falló")
            << std::optional<QString>(QStringLiteral("El modelo de voz no se pudo cargar.")) << false
            << sinModelo + "El aviso de abajo dice qué le falta. " + dondeLoHago;
        QTest::newRow("con modelo, nadie habla")
            << std::optional<QString>() << false
            << "No oí a nadie hablar en el vídeo: ni palabras repetidas, ni frases que se vuelven a empezar, ni muletillas "
               "(«eh», «em»), ni «perdón» o «digo». "
                   + dondeLoHago;
    }

    // Without the speech model nothing could be heard: the reply says so instead of "nobody spoke".
    void equivocacionesSinModelo()
    {
        QFETCH(std::optional<QString>, aviso);
        QFETCH(bool, descargable);
        QFETCH(QString, texto);
        auto motor = std::make_shared<MotorVozFalso>();
        motor->sinModelo = aviso;
        motor->descargable = descargable;
        Escena e;
        e.sesion->ponerMotorVoz(motor);
        e.sesion->ponerPartes(EdicionVideo::crearPartesFijas(30));
        e.pedir(QStringLiteral("quita donde me equivoqué"));
        QCOMPARE(e.ultimo().tipo, Tipo::nada);
        QCOMPARE(e.ultimo().texto, texto);
        QCOMPARE(e.piezas(), QStringLiteral("0-30"));
    }

    void parteDeAntesDeOir_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("pregunta");
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("piezas");
        QTest::newRow("¿Qué parte?") << "quita esa parte" << "¿Qué parte?"
                                     << QStringList{"0:05 · Sin voz", "0:00 · Sin voz"} << "Quité 0:05–0:08." << "0-5";
        QTest::newRow("¿Dónde lo divido?")
            << "divide antes de que salude" << "¿Dónde lo divido?" << QStringList{"A la mitad (0:04)", "Antes de 0:05 · Sin voz"}
            << "Dividí el vídeo en 0:05: ahora son 2 partes. Al exportar, cada una sale en su archivo." << "0-5 5-8*";
    }

    // The speech model lands while a part question waits: the new parts reuse the ids «p1», «p2»…,
    // but the option picked acts on the stretch it showed.
    void parteDeAntesDeOir()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, pregunta);
        QFETCH(QStringList, opciones);
        QFETCH(QString, texto);
        QFETCH(QString, piezas);
        servicio_->responder(QStringLiteral("POST"), QStringLiteral("/v1/decide"), [](const ServicioFalso::Peticion&) {
            return ServicioFalso::texto(decision({{"p2", 0.5}, {"p1", 0.3}}, 0.2), 200, "application/json");
        });
        auto motor = std::make_shared<MotorVozFalso>();
        motor->instalados = {QStringLiteral("es-US")};
        Escena e(8, QStringLiteral("0-8"));
        e.sesion->ponerMotorVoz(motor);
        e.sesion->ponerIdiomasPreferidos([] { return QStringList{QStringLiteral("es-US")}; });
        QList<ComposicionVideo::Fuente> fuentes = e.sesion->fuentes();
        fuentes.first().medio = MedioVideo::sondear(medioPrueba(MedioPrueba::Variante::sencillo));
        e.sesion->ponerFuentes(fuentes);
        // Opened without a model: five-second parts, no words.
        e.sesion->ponerPartes(EdicionVideo::crearPartesFijas(8));

        e.pedir(pedido);
        QCOMPARE(e.ultimo().texto, pregunta);
        QCOMPARE(e.opciones(), opciones);

        // The model arrives and the video is heard again.
        motor->respuestas[QStringLiteral("es-US")] = {{{QStringLiteral("hola"), 1, 1.4}, {QStringLiteral("mundo"), 1.5, 2}}, 0.9};
        e.sesion->volverAEscuchar();
        QTRY_COMPARE_WITH_TIMEOUT(e.sesion->voz().size(), 2, 30000);
        QTRY_COMPARE(e.sesion->trabajando(), std::nullopt);
        QVERIFY(e.sesion->buscarParte(QStringLiteral("p2"))->inicio != 5);

        e.elegir(QStringLiteral("p2"));
        QCOMPARE(e.ultimo().texto, texto);
        QCOMPARE(e.piezas(), piezas);
    }
};

QTEST_GUILESS_MAIN(PruebaPedidosCuidadosos)
#include "PruebaPedidosCuidadosos.moc"
