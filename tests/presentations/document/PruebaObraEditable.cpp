/*
 * Checks ObraEditable, the editable document over a package: edits to its tree, undo and redo, and
 * the delayed save to disk or to the studio. Most tests build an Escena, which writes show.json
 * and opens a document over it with its own store and virtual clock. An edit sets the state to
 * sinGuardar, 700 ms without another edit start the save, and that ends in guardado, error or
 * conflicto. Local saves finish inside the clock's advance and can be compared at once, while
 * cloud saves need the event loop and so QTRY or esperar().
 */
#include "presentations/document/MiCuenta.h"
#include "presentations/document/ObraEditable.h"
#include "service/API.h"
#include "support/DiscoLleno.h"
#include "support/Esperar.h"
#include "support/EstudioFalso.h"
#include "support/RelojVirtual.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Caso = ObraEditable::Estado::Caso;

namespace {

// Several tests write the path /v1/estudio/12 out in full, so a change of this number has to reach
// them too.
constexpr qint64 idNube = 12;

// Text that is not a JSON object gives an empty object and no error.
QJsonObject objeto(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// A package on disk and a document over it, with the clock and the store the test drives.
struct Escena {
    // The order of these members matters: they are destroyed from the last to the first, so the
    // document goes before its store, the store before the clock, and the folder last.
    QTemporaryDir dir;
    RelojVirtual reloj;
    std::unique_ptr<MiCuenta> cuenta;
    std::unique_ptr<ObraEditable> obra;

    explicit Escena(const QByteArray& show, std::optional<qint64> cuentaId = std::nullopt, qint64 version = 1)
        : id(cuentaId)
    {
        // The store has to exist before show.json is written, because carpeta() asks it for the
        // package of a cloud document.
        cuenta = std::make_unique<MiCuenta>(&reloj, dir.filePath(QStringLiteral("Presentaciones")));
        escribirShow(show);
        // The editor may open a tree the package reader refuses; the document then holds an aviso.
        Paquete paquete;
        // Only the two paths are filled in; the document reads the tree from show.json itself.
        paquete.carpeta = carpeta();
        paquete.json = carpeta() + QStringLiteral("/show.json");
        obra = std::make_unique<ObraEditable>(paquete, cuentaId, version, cuenta.get(), &reloj);
    }
    // A cloud presentation lives in the store's package, where a reload downloads it.
    QString carpeta() const { return id ? cuenta->urlPaquete(*id) : dir.filePath(QStringLiteral("p.tavroshow")); }
    // Empty for a local document. It is set in the initialiser list because the constructor's body
    // already calls carpeta(), which depends on it.
    std::optional<qint64> id;
    // Replaces the file behind the document's back, which lets a test play the part of a download
    // or of damage on disk. The open document notices only when it is told to read again.
    void escribirShow(const QByteArray& bytes) const
    {
        QDir().mkpath(carpeta());
        QFile f(carpeta() + QStringLiteral("/show.json"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    // A missing file reads as empty bytes.
    QByteArray showEnDisco() const
    {
        QFile f(carpeta() + QStringLiteral("/show.json"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // Reads the document's tree and not the file, so edits that are not saved yet are included.
    QStringList titulos() const
    {
        QStringList l;
        for (const Valor::Objeto& d : obra->listarDiapositivas())
            l.append(d.value(QStringLiteral("titulo")).texto());
        return l;
    }
    // Goes through the document's ordinary edit call, so a title that differs adds a step to undo
    // and starts the wait for the save.
    void titulo(int indice, const QString& texto)
    {
        obra->cambiarCampoDiapositiva(indice, QStringLiteral("titulo"), Valor::deTexto(texto));
    }
};

// Four slides: the join slide "u" and "a", "b", "c".
const QByteArray cuatro = R"({"diapositivas": [{"tipo": "unirse", "titulo": "u"}, {"tipo": "portada", "titulo": "a"},
                              {"tipo": "lista", "titulo": "b"}, {"tipo": "cierre", "titulo": "c"}]})";

} // namespace

class PruebaObraEditable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The service comes first because the studio is built on it.
        servicio_ = std::make_unique<ServicioFalso>();
        estudio_ = std::make_unique<EstudioFalso>(*servicio_);
    }
    void init()
    {
        // Tests set switches such as estadoGuardar and guardarSinVersion and do not put them back,
        // so they rely on this cleaning.
        servicio_->limpiar();
        estudio_->limpiar();
        // The key is shared by the process and the "sin llave" row removes it, so it is set again
        // before each test.
        API::ponerLlaveCompartida(QStringLiteral("llave-de-ana"));
    }

    void apertura()
    {
        Escena e(R"({"titulo": "Charla", "diapositivas": [{"tipo": "portada"}, {"tipo": "cierre"}]})");
        // Two slides were written and three are listed: a join slide is put in front when the tree
        // has none.
        QCOMPARE(e.obra->listarDiapositivas().size(), 3);
        QCOMPARE(e.obra->listarDiapositivas().first().value(QStringLiteral("tipo")).texto(), QStringLiteral("unirse"));
        QCOMPARE(e.obra->leerTitulo(), QStringLiteral("Charla"));
        QVERIFY(e.obra->atras().isEmpty());
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        QCOMPARE(e.obra->aviso(), std::nullopt);
        // Opening normalises without an edit: nothing is scheduled.
        QVERIFY(!e.obra->hayGuardadoPendiente());

        // This is well-formed JSON, but its top is a list and not an object, and the document
        // refuses it with the same message as broken text.
        e.escribirShow("[1, 2]");
        Paquete p;
        p.carpeta = e.carpeta();
        p.json = e.carpeta() + QStringLiteral("/show.json");
        try {
            ObraEditable otra(p, std::nullopt, 1, e.cuenta.get(), &e.reloj);
            // Reached only when the constructor did not throw.
            QFAIL("se abrió");
        } catch (const ErrorShow& error) {
            QCOMPARE(error.mensaje, QStringLiteral("show.json no es JSON válido."));
        }
    }

    void campos_data()
    {
        // A small language of words split at spaces: "titulo <slide> <value>", "marca <key> -" or
        // "general <key> <value>". A lone "-" stands for no value, and a title's text goes in
        // single quotes.
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<QByteArray>("despues"); // the expected tree; empty: unchanged
        const QByteArray base = R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada", "titulo": "a"}, 7], "publico": {}})";
        QTest::newRow("texto vacío quita la clave") << "titulo 1 ''"
            << QByteArray(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada"}, 7], "publico": {}})");
        QTest::newRow("texto pone la clave") << "titulo 1 'b'"
            << QByteArray(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada", "titulo": "b"}, 7], "publico": {}})");
        QTest::newRow("sin valor quita la clave") << "titulo 1 -"
            << QByteArray(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada"}, 7], "publico": {}})");
        // The list has three entries, so index 7 lies past its end and the edit is ignored.
        QTest::newRow("diapositiva que no existe") << "titulo 7 'b'" << QByteArray();
        // Index 2 holds the bare number 7, which has no fields to change.
        QTest::newRow("diapositiva que no es objeto") << "titulo 2 'b'" << QByteArray();
        QTest::newRow("mismo valor") << "titulo 1 'a'" << QByteArray();
        // Taking a key from a group that is not there still creates the empty group, and that
        // counts as a change with its own undo step.
        QTest::newRow("grupo que no existía") << "marca tema -"
            << QByteArray(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada", "titulo": "a"}, 7], "publico": {}, "marca": {}})");
        QTest::newRow("general") << "general duracion 20"
            << QByteArray(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada", "titulo": "a"}, 7], "publico": {}, "duracion": 20})");
        // false is a value like any other; only an absent value or an empty text takes a key away.
        QTest::newRow("general falso se guarda") << "general activo false"
            << QByteArray(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada", "titulo": "a"}, 7], "publico": {}, "activo": false})");
        // The key comes back with its two empty lists, whereas the {} that was there from the
        // start is left alone in the other rows.
        QTest::newRow("quitar publico lo repone vacío") << "general publico -"
            << QByteArray(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada", "titulo": "a"}, 7], "publico": {"preguntas": [], "enlaces": []}})");
        Q_UNUSED(base);
    }
    // Applies one edit to a fixed tree. An edit without effect must leave no history, no change of
    // state and no waiting save; one with effect must be a single step that undo takes back fully.
    void campos()
    {
        QFETCH(QString, operacion);
        QFETCH(QByteArray, despues);
        Escena e(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada", "titulo": "a"}, 7], "publico": {}})");
        const Valor::Objeto antes = e.obra->contenido();
        // No value may contain a space, because the operation is cut at each one.
        const QStringList partes = operacion.split(QLatin1Char(' '));
        if (partes.at(0) == QLatin1String("titulo")) {
            const QString valor = partes.at(2);
            // Cutting the first and last character removes the quotes: 'b' becomes b, and ''
            // becomes the empty text, which takes the key away.
            e.obra->cambiarCampoDiapositiva(partes.at(1).toInt(), QStringLiteral("titulo"),
                                            valor == QLatin1String("-") ? std::nullopt
                                                                         : std::optional<Valor>(Valor::deTexto(valor.mid(1, valor.size() - 2))));
        } else if (partes.at(0) == QLatin1String("marca")) {
            e.obra->cambiarCampoDeGrupo(QStringLiteral("marca"), partes.at(1), std::nullopt);
        } else {
            const QString valor = partes.at(2);
            // A bare value such as 20 is wrapped as [20] because QJsonDocument holds an object or
            // an array at its top.
            e.obra->cambiarCampoGeneral(partes.at(1), valor == QLatin1String("-") ? std::nullopt
                                                      : std::optional<Valor>(Valor::leerJSON(QJsonDocument::fromJson("[" + valor.toUtf8() + "]").array().at(0))));
        }
        if (despues.isEmpty()) {
            QVERIFY(arbolesIguales(e.obra->contenido(), antes));
            QVERIFY(e.obra->atras().isEmpty());
            QCOMPARE(e.obra->estado().caso, Caso::guardado);
            QVERIFY(!e.obra->hayGuardadoPendiente());
        } else {
            QCOMPARE(Valor::deObjeto(e.obra->contenido()), Valor::leerJSON(objeto(despues)));
            QCOMPARE(e.obra->atras().size(), 1);
            // The history keeps the whole tree from before the edit, so undo can put it back
            // without knowing what the edit did.
            QVERIFY(arbolesIguales(e.obra->atras().first(), antes));
            QCOMPARE(e.obra->estado().caso, Caso::sinGuardar);
            e.obra->deshacer();
            QVERIFY(arbolesIguales(e.obra->contenido(), antes));
        }
    }

    void lista_data()
    {
        QTest::addColumn<int>("seleccion");
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<int>("seleccionDespues");
        const QStringList igual{"u", "a", "b", "c"};
        // The new slide goes right after the selected one and becomes the selection: selected 2,
        // placed and selected at 3.
        QTest::newRow("añadir tras la 2") << 2 << "anadir" << QStringList{"u", "a", "b", "Tres puntos", "c"} << 3;
        QTest::newRow("añadir con unirse elegida") << 0 << "anadir" << QStringList{"u", "Tres puntos", "a", "b", "c"} << 1;
        // A selection past the end counts as the last slide, 3, so the new one lands at 4.
        QTest::newRow("añadir con selección de más") << 9 << "anadir" << QStringList{"u", "a", "b", "c", "Tres puntos"} << 4;
        // The copy follows its original and becomes the selection.
        QTest::newRow("duplicar") << 2 << "duplicar" << QStringList{"u", "a", "b", "b", "c"} << 3;
        // The join slide cannot be copied, deleted or moved, nor can another take its place at 0.
        // The rows for index 0 check each of these.
        QTest::newRow("duplicar unirse") << 0 << "duplicar" << igual << 0;
        // The selection steps back to the slide before the deleted one, from 2 to 1.
        QTest::newRow("borrar") << 2 << "borrar" << QStringList{"u", "a", "c"} << 1;
        QTest::newRow("borrar unirse") << 0 << "borrar" << igual << 0;
        // The selection follows the moved slide: "c" goes from 3 to 1 and is selected there,
        // although "b" was selected before.
        QTest::newRow("mover 3 a 1") << 2 << "mover 3 1" << QStringList{"u", "c", "a", "b"} << 1;
        QTest::newRow("mover 1 a 3") << 2 << "mover 1 3" << QStringList{"u", "b", "c", "a"} << 3;
        QTest::newRow("mover desde 0") << 2 << "mover 0 2" << igual << 2;
        QTest::newRow("mover a 0") << 2 << "mover 2 0" << igual << 2;
        QTest::newRow("mover al mismo") << 2 << "mover 2 2" << igual << 2;
        // Four slides have the indices 0 to 3, so 4 is out of range and nothing moves.
        QTest::newRow("mover fuera") << 2 << "mover 2 4" << igual << 2;
    }
    void lista()
    {
        QFETCH(int, seleccion);
        QFETCH(QString, operacion);
        QFETCH(QStringList, titulos);
        QFETCH(int, seleccionDespues);
        Escena e(cuatro);
        e.obra->ponerSeleccion(seleccion);
        // Starting in the marca mode shows that adding a slide switches to the slide mode and that
        // the other operations leave the mode alone.
        e.obra->ponerModo(ObraEditable::Modo::marca);
        const QStringList partes = operacion.split(QLatin1Char(' '));
        if (operacion == QLatin1String("anadir"))
            e.obra->anadirDiapositiva(QStringLiteral("lista"));
        else if (operacion == QLatin1String("duplicar"))
            e.obra->duplicarDiapositivaElegida();
        else if (operacion == QLatin1String("borrar"))
            e.obra->borrarDiapositivaElegida();
        else
            e.obra->moverDiapositiva(partes.at(1).toInt(), partes.at(2).toInt());
        QCOMPARE(e.titulos(), titulos);
        // An operation that was refused must not add an undo step, or the user's next undo would
        // seem to do nothing.
        const bool cambio = titulos != QStringList{"u", "a", "b", "c"};
        QCOMPARE(e.obra->atras().size(), cambio ? 1 : 0);
        if (cambio || seleccionDespues != seleccion)
            QCOMPARE(e.obra->seleccion(), seleccionDespues);
        QCOMPARE(e.obra->modo(), operacion == QLatin1String("anadir") ? ObraEditable::Modo::diapositiva : ObraEditable::Modo::marca);
    }

    // With only the join slide and one more left, deleting is refused and the selection stays, so
    // a presentation keeps at least one slide of its own.
    void borrarDejaDos()
    {
        Escena e(R"({"diapositivas": [{"tipo": "unirse"}, {"tipo": "portada"}]})");
        e.obra->ponerSeleccion(1);
        e.obra->borrarDiapositivaElegida();
        QCOMPARE(e.obra->listarDiapositivas().size(), 2);
        QCOMPARE(e.obra->seleccion(), 1);
    }

    void textoJSON_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensaje"); // empty: accepted
        QTest::addColumn<QStringList>("tipos");
        // An empty list is accepted and gains the join slide, so the document has one slide and
        // not none.
        QTest::newRow("lista vacía") << R"({"diapositivas": []})" << "" << QStringList{"unirse"};
        QTest::newRow("clave desconocida") << R"({"diapositivas": [{"tipo": "portada"}], "nueva": {"x": 1}})" << "" << QStringList{"unirse", "portada"};
        // A refused text leaves the earlier four slides as they were, which is why these rows list
        // their types.
        QTest::newRow("sin tipo") << R"({"diapositivas": [{"titulo": "x"}]})" << "Le falta la lista «diapositivas», y cada una necesita su «tipo»." << QStringList{"unirse", "portada", "lista", "cierre"};
        QTest::newRow("tipo numérico") << R"({"diapositivas": [{"tipo": 3}]})" << "Le falta la lista «diapositivas», y cada una necesita su «tipo»." << QStringList{"unirse", "portada", "lista", "cierre"};
        QTest::newRow("sin lista") << R"({"titulo": "x"})" << "Le falta la lista «diapositivas», y cada una necesita su «tipo»." << QStringList{"unirse", "portada", "lista", "cierre"};
        QTest::newRow("lista arriba") << R"([{"tipo": "portada"}])" << "Le falta la lista «diapositivas», y cada una necesita su «tipo»." << QStringList{"unirse", "portada", "lista", "cierre"};
    }
    // Replaces the whole tree with typed text. Accepted, it is one undo step and the selection
    // returns to 0; refused, the tree, the selection and the history stay.
    void textoJSON()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mensaje);
        QFETCH(QStringList, tipos);
        Escena e(cuatro);
        e.obra->ponerSeleccion(3);
        // No value means the text was accepted. value_or() turns that into the empty string the
        // rows use for it.
        const auto respuesta = e.obra->aplicarTextoJSON(texto);
        QCOMPARE(respuesta.value_or(QString()), mensaje);
        QStringList leidos;
        for (const Valor::Objeto& d : e.obra->listarDiapositivas())
            leidos.append(d.value(QStringLiteral("tipo")).texto());
        QCOMPARE(leidos, tipos);
        QCOMPARE(e.obra->seleccion(), mensaje.isEmpty() ? 0 : 3);
        QCOMPARE(e.obra->atras().size(), mensaje.isEmpty() ? 1 : 0);
    }

    void textoJSONMalo()
    {
        Escena e(cuatro);
        const auto respuesta = e.obra->aplicarTextoJSON(QStringLiteral("{\"diapositivas\": ["));
        QVERIFY(respuesta && respuesta->startsWith(QStringLiteral("El JSON no es válido. ")));
        // Something must follow the fixed opening words to tell the user what is wrong; its
        // wording is left open.
        QVERIFY(respuesta->size() > QStringLiteral("El JSON no es válido. ").size());
        QCOMPARE(e.titulos(), (QStringList{"u", "a", "b", "c"}));
    }

    // A key the program does not know must survive the way from typed text to file, so that
    // editing here does not drop data written by others.
    void claveDesconocidaSeGuarda()
    {
        Escena e(cuatro);
        QCOMPARE(e.obra->aplicarTextoJSON(QStringLiteral(R"({"diapositivas": [{"tipo": "portada", "imagen": "imagenes/a.png"}], "nueva": 1})")), std::nullopt);
        // Saves at once, without moving the clock through the 700 ms.
        esperar(e.obra->guardarYa());
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        const QByteArray disco = e.showEnDisco();
        QVERIFY(disco.contains("\"nueva\" : 1"));
        // The slashes stay bare here, unlike in the show.json that a download writes, where they
        // are escaped.
        QVERIFY(disco.contains("\"imagenes/a.png\""));
        // Exported text and file are the same bytes, so the two must go through the same form of
        // writing.
        QCOMPARE(e.obra->exportarTextoJSON().toUtf8(), disco);
        // Keys sorted: "diapositivas" before "nueva" before "publico".
        QVERIFY(disco.indexOf("\"diapositivas\"") < disco.indexOf("\"nueva\""));
        // The applied text has no "publico"; it is added when the tree is normalised. If it were
        // missing, indexOf() would give -1 and the comparison would fail.
        QVERIFY(disco.indexOf("\"nueva\"") < disco.indexOf("\"publico\""));
    }

    void aviso()
    {
        Escena e(cuatro);
        QCOMPARE(e.obra->paquete().show.diapositivas.size(), 4);
        // The edit is taken although no such type exists: the tree may be invalid for a while, and
        // the aviso tells the user. The message counts slides from 1, so index 2 appears as [3].
        e.obra->cambiarCampoDiapositiva(2, QStringLiteral("tipo"), Valor::deTexto(QStringLiteral("Sala")));
        QCOMPARE(e.obra->aviso(), QStringLiteral("show.json · diapositiva [3].tipo: tipo «Sala» no existe; los tipos son: portada, seccion, frase, cifras, lista, comparacion, linea, grafica, imagen, galeria, codigo, chat, pregunta, unirse, cierre"));
        // The canvas keeps the last valid document; the bad slide stays in the tree.
        QCOMPARE(e.obra->paquete().show.diapositivas.at(2).tipo, Tipo::lista);
        QCOMPARE(e.obra->leerDiapositivaElegida().value(QStringLiteral("tipo")).texto(), QStringLiteral("unirse"));
        e.obra->deshacer();
        QCOMPARE(e.obra->aviso(), std::nullopt);
    }

    // The history holds 100 steps and drops the oldest beyond that. 101 edits are made, "0" to
    // "100", so undoing everything stops at the title "0" and does not reach the original "a".
    void deshacer()
    {
        Escena e(cuatro);
        e.titulo(1, QStringLiteral("0"));
        const Valor::Objeto trasPrimera = e.obra->contenido();
        for (int k = 1; k <= 100; ++k)
            e.titulo(1, QString::number(k));
        QCOMPARE(e.obra->atras().size(), 100);
        int deshechas = 0;
        while (!e.obra->atras().isEmpty()) {
            e.obra->deshacer();
            ++deshechas;
        }
        QCOMPARE(deshechas, 100);
        QVERIFY(arbolesIguales(e.obra->contenido(), trasPrimera));
        QCOMPARE(e.obra->adelante().size(), 100);
        // After all the undos the title is "0", and one redo brings back the edit that followed
        // it, "1".
        e.obra->rehacer();
        QCOMPARE(e.titulos().at(1), QStringLiteral("1"));
        // A new edit ends redo.
        e.titulo(2, QStringLiteral("x"));
        QVERIFY(e.obra->adelante().isEmpty());
    }

    // Undo and redo without any step neither mark the document as unsaved nor start a save.
    void deshacerVacio()
    {
        Escena e(cuatro);
        e.obra->deshacer();
        e.obra->rehacer();
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        QVERIFY(!e.obra->hayGuardadoPendiente());
    }

    // Typing the value that is already there is no edit, so it must not throw away what can be
    // redone.
    void edicionIgualConservaRehacer()
    {
        Escena e(cuatro);
        e.titulo(1, QStringLiteral("x"));
        e.obra->deshacer();
        // Saving first brings the state to guardado, so any mark left by the equal edit below
        // would be visible.
        esperar(e.obra->guardarYa());
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        e.titulo(1, QStringLiteral("a")); // the same as now
        QCOMPARE(e.obra->adelante().size(), 1);
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
    }

    // Checks that the save waits for 700 ms of quiet after the last edit and then writes the file
    // once, with the last title.
    void guardadoLocal()
    {
        Escena e(cuatro);
        const QByteArray original = e.showEnDisco();
        QList<Caso> estados;
        connect(e.obra.get(), &ObraEditable::cambio, this, [&] {
            // The signal may come several times in the same state, so only a state that differs
            // from the last one is noted.
            if (estados.isEmpty() || estados.last() != e.obra->estado().caso)
                estados.append(e.obra->estado().caso);
        });
        // Each edit comes 600 ms after the one before and starts the wait anew, so 3 s go by
        // without a write.
        for (int k = 0; k < 5; ++k) {
            e.titulo(1, QString::number(k));
            e.reloj.avanzar(600ms);
        }
        QCOMPARE(e.showEnDisco(), original);
        // The loop already let 600 ms pass after the fifth edit; 99 more make 699, and the 1 ms
        // below completes the 700.
        e.reloj.avanzar(99ms); // 0.699 s after the fifth
        QCOMPARE(e.showEnDisco(), original);
        e.reloj.avanzar(1ms);
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        QCOMPARE(estados, (QList<Caso>{Caso::sinGuardar, Caso::guardando, Caso::guardado}));
        QCOMPARE(e.showEnDisco(), escribirArbol(e.obra->contenido()));
        // The loop's last value of k is 4, so the file holds the newest edit and not one of those
        // that were overtaken.
        QCOMPARE(Valor::leerJSON(objeto(e.showEnDisco())).objeto().value(QStringLiteral("diapositivas")).lista().at(1).objeto().value(QStringLiteral("titulo")).texto(),
                 QStringLiteral("4"));
    }

    void guardadoLocalFalla()
    {
        Escena e(cuatro);
        // A folder where show.json was: no file can replace it.
        QVERIFY(QFile::remove(e.carpeta() + QStringLiteral("/show.json")));
        QVERIFY(QDir().mkdir(e.carpeta() + QStringLiteral("/show.json")));
        e.titulo(1, QStringLiteral("x"));
        e.reloj.avanzar(700ms);
        QCOMPARE(e.obra->estado().caso, Caso::error);
        // Only the presence of a message is checked, as its words are left open.
        QVERIFY(!e.obra->estado().mensaje.isEmpty());
    }

    // A disk that fills up while show.json is written: the old file stays whole and the save
    // fails; with room again the next save writes it.
    void guardadoLocalDiscoLleno()
    {
        Escena e(cuatro);
        const QByteArray antes = e.showEnDisco();
        e.titulo(1, QString(3000, u'x'));
        {
            // The limit lets the old size and 500 bytes more through, but the title of 3000
            // letters needs more than that, so the write breaks off part way.
            DiscoLleno disco(rlim_t(antes.size() + 500));
            e.reloj.avanzar(700ms);
            QCOMPARE(e.obra->estado().caso, Caso::error);
        }
        QCOMPARE(e.showEnDisco(), antes);
        // A save that failed leaves the edit pending, so asking again is enough and no new edit is
        // needed.
        esperar(e.obra->guardarYa());
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        QCOMPARE(e.showEnDisco(), escribirArbol(e.obra->contenido()));
    }

    void nube_data()
    {
        QTest::addColumn<QString>("servicio");
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("mensaje");
        // The document's version after the save: it starts at 7 and goes to 8 only if the studio
        // accepted.
        QTest::addColumn<qint64>("version");
        QTest::newRow("versión nueva") << "bien" << int(Caso::guardado) << "" << qint64(8);
        QTest::newRow("conflicto") << "409" << int(Caso::conflicto) << "" << qint64(7);
        QTest::newRow("fallo 500") << "500" << int(Caso::error) << "El estudio falló." << qint64(7);
        QTest::newRow("sin versión") << "sinVersion" << int(Caso::error) << "Tavro no respondió." << qint64(7);
        QTest::newRow("sin llave") << "sinLlave" << int(Caso::error) << "Entra con tu TAVRO ID para guardar." << qint64(7);
    }
    // Sends one edit to the studio with one kind of answer per row. The package's show.json is
    // rewritten only when the cloud took the save, so the local copy does not run ahead of it.
    void nube()
    {
        QFETCH(QString, servicio);
        QFETCH(int, caso);
        QFETCH(QString, mensaje);
        QFETCH(qint64, version);
        // For the conflict the studio is already at 9 while the document is based on 7.
        enNube(objeto(cuatro), servicio == QLatin1String("409") ? 9 : 7);
        if (servicio == QLatin1String("500"))
            estudio_->estadoGuardar = 500;
        if (servicio == QLatin1String("sinVersion"))
            estudio_->guardarSinVersion = true;
        if (servicio == QLatin1String("sinLlave"))
            API::ponerLlaveCompartida(std::nullopt);

        Escena e(cuatro, idNube, 7);
        const QByteArray original = e.showEnDisco();
        e.titulo(1, QStringLiteral("nuevo"));
        e.reloj.avanzar(700ms);
        // The clock only starts the PUT; the answer comes through the event loop, so the state is
        // polled.
        QTRY_COMPARE(int(e.obra->estado().caso), caso);
        QCOMPARE(e.obra->estado().mensaje, mensaje);
        QCOMPARE(e.obra->version(), version);
        // Without a key the document fails on its own, before a request is made.
        QCOMPARE(servicio_->peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/12")).size(), servicio == QLatin1String("sinLlave") ? 0 : 1);
        if (caso == int(Caso::guardado)) {
            QCOMPARE(e.showEnDisco(), escribirArbol(e.obra->contenido()));
            QCOMPARE(Valor::leerJSON(estudio_->item(idNube)->contenido).objeto(), e.obra->contenido());
        } else {
            QCOMPARE(e.showEnDisco(), original);
        }
    }

    // After a conflict the document stops sending until the user reloads, so that it cannot write
    // over the other device's work.
    void conflictoYRecarga()
    {
        enNube(objeto(R"({"diapositivas": [{"tipo": "unirse", "titulo": "u"}, {"tipo": "portada", "titulo": "de otro equipo"}]})"), 9);
        Escena e(cuatro, idNube, 7);
        e.titulo(1, QStringLiteral("mío"));
        e.reloj.avanzar(700ms);
        QTRY_COMPARE(e.obra->estado().caso, Caso::conflicto);
        // Later edits still apply but send nothing.
        e.titulo(2, QStringLiteral("otro"));
        // An ordinary edit would set sinGuardar; here the conflict must stay visible.
        QCOMPARE(e.obra->estado().caso, Caso::conflicto);
        e.reloj.avanzar(700ms);
        // Neither the elapsed wait nor a direct order to save gets a second PUT out.
        esperar(e.obra->guardarYa());
        // Gives the event loop time in which a stray request would show up in the count.
        QTest::qWait(20);
        QCOMPARE(servicio_->peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/12")).size(), 1);

        // The reload takes the studio's version 9 and drops the local edits together with both
        // histories, whose trees belong to the document it replaced.
        esperar(e.obra->recargar());
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        QCOMPARE(e.obra->version(), 9);
        QCOMPARE(e.titulos(), (QStringList{"u", "de otro equipo"}));
        QVERIFY(e.obra->atras().isEmpty());
        QVERIFY(e.obra->adelante().isEmpty());
    }

    void falloYReintento()
    {
        enNube(objeto(cuatro), 7);
        estudio_->estadoGuardar = 500;
        Escena e(cuatro, idNube, 7);
        e.titulo(1, QStringLiteral("x"));
        e.reloj.avanzar(700ms);
        QTRY_COMPARE(e.obra->estado().caso, Caso::error);
        // With the forced status cleared, the fake takes saves again.
        estudio_->estadoGuardar.reset();
        e.titulo(1, QStringLiteral("y"));
        // A new edit leaves the error state behind and starts the wait again, unlike after a
        // conflict.
        QCOMPARE(e.obra->estado().caso, Caso::sinGuardar);
        e.reloj.avanzar(700ms);
        QTRY_COMPARE(e.obra->estado().caso, Caso::guardado);
        QCOMPARE(e.obra->version(), 8);
    }

    // The studio fails the first PUT and then recovers: the edit made while that PUT was out
    // reaches the cloud without another edit.
    void falloConEdicionEnCamino_data()
    {
        QTest::addColumn<bool>("esperaDuranteGuardado");
        QTest::newRow("los 0,7 s caen con el PUT fuera") << true;
        QTest::newRow("los 0,7 s caen después del fallo") << false;
    }
    // An edit made while a PUT is out must not be lost when that PUT fails. The rows place the end
    // of its 700 ms before and after the failure, and in both a save must be waiting afterwards.
    void falloConEdicionEnCamino()
    {
        QFETCH(bool, esperaDuranteGuardado);
        enNube(objeto(cuatro), 7);
        estudio_->estadoGuardar = 500;
        // Only the first PUT gets the 500; the next one is accepted.
        estudio_->vecesEstadoGuardar = 1;
        Escena e(cuatro, idNube, 7);
        e.titulo(1, QStringLiteral("primero"));
        e.reloj.avanzar(700ms); // the PUT is now on its way
        // No event loop has run since the clock moved, so the answer cannot have come in yet.
        QCOMPARE(e.obra->estado().caso, Caso::guardando);
        e.titulo(2, QStringLiteral("segundo"));
        if (esperaDuranteGuardado)
            e.reloj.avanzar(700ms);
        QTRY_COMPARE(e.obra->estado().caso, Caso::error);
        QVERIFY(e.obra->hayGuardadoPendiente());
        // The failure leaves a 700 ms step on the clock, so the retry comes by itself.
        QVERIFY(e.reloj.hayPasoEn(700));
        e.reloj.avanzar(700ms);
        QTRY_COMPARE(e.obra->estado().caso, Caso::guardado);
        QCOMPARE(servicio_->peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/12")).size(), 2);
        // The failed PUT made no version, so one accepted save takes 7 to 8, and it carries both
        // edits.
        QCOMPARE(e.obra->version(), 8);
        QCOMPARE(Valor::leerJSON(estudio_->item(idNube)->contenido).objeto(), e.obra->contenido());
        QCOMPARE(e.titulos(), (QStringList{"u", "primero", "segundo", "c"}));
    }

    // A reload drops the waiting save only once it has read show.json; when nothing could be read
    // the edit is still saved.
    void recargaYGuardadoEnEspera_data()
    {
        QTest::addColumn<bool>("bajadaFalla");
        QTest::addColumn<bool>("esperaDuranteRecarga");
        QTest::newRow("nada leído, los 0,7 s durante la recarga") << true << true;
        QTest::newRow("nada leído, los 0,7 s después") << true << false;
        QTest::newRow("leído, los 0,7 s durante la recarga") << false << true;
        QTest::newRow("leído, los 0,7 s después") << false << false;
    }
    // Crosses two questions: whether the reload could read anything, and whether the waiting save
    // fell due during it or later. Only a reload that read the tree may drop the edit.
    void recargaYGuardadoEnEspera()
    {
        QFETCH(bool, bajadaFalla);
        QFETCH(bool, esperaDuranteRecarga);
        enNube(objeto(cuatro), 7);
        Escena e(cuatro, idNube, 7);
        e.titulo(1, QStringLiteral("mío"));
        QCOMPARE(e.obra->estado().caso, Caso::sinGuardar);
        if (bajadaFalla) {
            // The download fails because its answer carries no version, and the file on disk is
            // not JSON, so the reload has no source left to read.
            estudio_->leerSinVersion = true;
            e.escribirShow("no es JSON");
        }
        // The coroutine runs up to its first wait and is kept, not awaited, so the clock can move
        // while the download is out.
        auto recarga = e.obra->recargar();
        if (esperaDuranteRecarga)
            e.reloj.avanzar(700ms); // the download is still out
        esperar(std::move(recarga));
        // A save that is still waiting after the reload falls due here. That gives weight to the
        // count of no PUTs below: the save was dropped and not merely late.
        e.reloj.avanzar(700ms);
        const QString put = QStringLiteral("/v1/estudio/12");
        if (bajadaFalla) {
            QTRY_COMPARE(e.obra->estado().caso, Caso::guardado);
            QCOMPARE(servicio_->peticiones(QStringLiteral("PUT"), put).size(), 1);
            QCOMPARE(e.titulos(), (QStringList{"u", "mío", "b", "c"}));
            QCOMPARE(Valor::leerJSON(estudio_->item(idNube)->contenido).objeto(), e.obra->contenido());
        } else {
            QCOMPARE(e.obra->estado().caso, Caso::guardado);
            QVERIFY(!e.obra->hayGuardadoPendiente());
            QCOMPARE(servicio_->peticiones(QStringLiteral("PUT"), put).size(), 0);
            QCOMPARE(e.titulos(), (QStringList{"u", "a", "b", "c"}));
        }
    }

    // The service may apply a PUT whatever the client does next, so it is never dropped: the edit
    // made meanwhile goes in a second PUT that carries the version the first one returned.
    void edicionDuranteGuardado_data()
    {
        QTest::addColumn<bool>("guardarYa");
        QTest::newRow("espera de 0,7 s") << false;
        QTest::newRow("guardar ya") << true;
    }
    // Whether the second save comes from the wait or from guardarYa(), the result is the same: two
    // PUTs in order, the second with both edits.
    void edicionDuranteGuardado()
    {
        QFETCH(bool, guardarYa);
        enNube(objeto(cuatro), 7);
        Escena e(cuatro, idNube, 7);
        e.titulo(1, QStringLiteral("primero"));
        e.reloj.avanzar(700ms); // the PUT is now on its way
        QCOMPARE(e.obra->estado().caso, Caso::guardando);
        e.titulo(2, QStringLiteral("segundo"));
        if (guardarYa) {
            esperar(e.obra->guardarYa());
        } else {
            e.reloj.avanzar(700ms); // falls while the first PUT is still out
            // The first PUT succeeded, but the tree has changed since it was sent, so the state
            // goes back to sinGuardar and not to guardado.
            QTRY_COMPARE(e.obra->estado().caso, Caso::sinGuardar);
            // The wait that ended during the PUT sent nothing, so a new one has to be on the clock
            // before the test advances it.
            QTRY_VERIFY(e.reloj.hayPasoEn(700));
            e.reloj.avanzar(700ms);
        }
        QTRY_COMPARE(e.obra->estado().caso, Caso::guardado);
        QCOMPARE(servicio_->peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/12")).size(), 2);
        // The versions go 7, 8, 9. Had the second PUT still carried 7, the studio would have
        // answered with a conflict.
        QCOMPARE(e.obra->version(), 9);
        QCOMPARE(Valor::leerJSON(estudio_->item(idNube)->contenido).objeto(), e.obra->contenido());
        QCOMPARE(e.titulos(), (QStringList{"u", "primero", "segundo", "c"}));
    }

    void guardarYa()
    {
        enNube(objeto(cuatro), 7);
        Escena e(cuatro, idNube, 7);
        // Without an edit there is nothing to send, so the order to save makes no request.
        esperar(e.obra->guardarYa()); // nothing to save
        QCOMPARE(servicio_->peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/12")).size(), 0);
        e.titulo(1, QStringLiteral("x"));
        esperar(e.obra->guardarYa());
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        // The direct save also takes the place of the waiting one: 2 s later, well past the 700
        // ms, the count is still one.
        e.reloj.avanzar(2s);
        QTest::qWait(20);
        QCOMPARE(servicio_->peticiones(QStringLiteral("PUT"), QStringLiteral("/v1/estudio/12")).size(), 1);
    }

    // Takes a version number from the store step by step and checks when the document adopts it:
    // equal or older does nothing, newer replaces a saved tree, and unsaved edits are kept.
    void recibirVersion()
    {
        enNube(objeto(cuatro), 7);
        Escena e(cuatro, idNube, 7);
        e.titulo(1, QStringLiteral("mío"));
        esperar(e.obra->guardarYa());
        QCOMPARE(e.obra->version(), 8);
        const Valor::Objeto guardado = e.obra->contenido();

        // The same version: nothing.
        e.escribirShow(R"({"diapositivas": [{"tipo": "unirse", "titulo": "u"}, {"tipo": "portada", "titulo": "de fuera"}]})");
        e.obra->recibirVersionNube(idNube, 8, false);
        // The file was changed before the call, so an unchanged tree proves that it was not read.
        QVERIFY(arbolesIguales(e.obra->contenido(), guardado));
        // One older than this document's own save was seen before the save landed: nothing either.
        e.obra->recibirVersionNube(idNube, 7, false);
        QVERIFY(arbolesIguales(e.obra->contenido(), guardado));
        QCOMPARE(e.obra->version(), 8);
        e.obra->recibirVersionNube(idNube, 7, true);
        QCOMPARE(e.obra->version(), 8);
        // A newer one while saved: the tree comes from show.json. It rewrote what the user's
        // step changed, so that step can no longer be taken back.
        e.obra->recibirVersionNube(idNube, 9, false);
        QCOMPARE(e.titulos(), (QStringList{"u", "de fuera"}));
        QCOMPARE(e.obra->version(), 9);
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        QCOMPARE(e.obra->atras().size(), 0);
        // Tells that the history was cut by a version from outside, so an empty undo list can be
        // explained to the user.
        QVERIFY(e.obra->sinDeshacer());
        QVERIFY(!e.obra->hayGuardadoPendiente());
        // With the history cut, undo does nothing; it must not bring back a tree from before the
        // newer version.
        e.obra->deshacer();
        QCOMPARE(e.titulos(), (QStringList{"u", "de fuera"}));
        // Unsaved edits win over a newer version.
        e.titulo(1, QStringLiteral("otra"));
        // The new edit can be undone, so the notice about the cut history goes away.
        QVERIFY(!e.obra->sinDeshacer());
        e.escribirShow(R"({"diapositivas": [{"tipo": "unirse", "titulo": "u"}]})");
        e.obra->recibirVersionNube(idNube, 10, false);
        QCOMPARE(e.titulos(), (QStringList{"u", "otra"}));
        // With false and unsaved edits the version stays at 9, so the next save is still based on
        // what this document last took in.
        QCOMPARE(e.obra->version(), 9);
        e.obra->recibirVersionNube(idNube, 10, true);
        // With true the number moves on to 10 but the tree is left alone, edits included.
        QCOMPARE(e.obra->version(), 10);
        QCOMPARE(e.titulos(), (QStringList{"u", "otra"}));
    }

    // The phone moves slide "a" after "b" while the user's last step was on "a" (notes put or
    // taken away): the undo takes the step back on "a", or the history says it was cut; "b" never
    // gets what was "a"'s.
    void deshacerTrasMoverElMovil_data()
    {
        QTest::addColumn<QString>("paso");
        QTest::newRow("notas borradas") << "borrar";
        QTest::newRow("notas puestas") << "poner";
    }
    // Undo has to find the slide itself and not its old position, because a version from outside
    // may have changed the order since the step.
    void deshacerTrasMoverElMovil()
    {
        QFETCH(QString, paso);
        const QByteArray conNotas = R"({"diapositivas": [{"tipo": "unirse", "titulo": "u"},
            {"tipo": "portada", "titulo": "a", "notas": "hablar de a"}, {"tipo": "lista", "titulo": "b"},
            {"tipo": "cierre", "titulo": "c"}]})";
        const QByteArray sinNotas = cuatro;
        const bool borrar = paso == u"borrar";
        enNube(objeto(borrar ? conNotas : sinNotas), 7);
        Escena e(borrar ? conNotas : sinNotas, idNube, 7);
        // An absent value takes the notes away; a text puts them.
        e.obra->cambiarCampoDiapositiva(1, QStringLiteral("notas"),
                                        borrar ? std::nullopt : std::optional(Valor::deTexto(QStringLiteral("mis notas"))));
        esperar(e.obra->guardarYa());
        QCOMPARE(e.obra->estado().caso, Caso::guardado);
        const auto notas = [&](int i) { return e.obra->listarDiapositivas().at(i).value(QStringLiteral("notas")); };
        // The phone moves "a" after "b"; slide "a" keeps what this console gave it.
        Valor::Objeto movido = e.obra->contenido();
        Valor::Lista l = movido.value(QStringLiteral("diapositivas")).lista();
        // "a" and "b" are neighbours, at 1 and 2, so swapping them is the same as moving "a" after
        // "b".
        l.swapItemsAt(1, 2);
        movido.insert(QStringLiteral("diapositivas"), Valor::deLista(l));
        e.escribirShow(QJsonDocument(Valor::deObjeto(movido).convertirEnJSON().toObject()).toJson());
        // The document's own save made version 8, so 9 is newer and its tree is taken from the
        // file.
        e.obra->recibirVersionNube(idNube, 9, false);
        QCOMPARE(e.titulos(), (QStringList{"u", "b", "a", "c"}));
        e.obra->deshacer();
        // Either the user's step is taken back on "a" (now third) and "b" is left alone, or the
        // history says it was cut.
        if (e.obra->sinDeshacer())
            return;
        QCOMPARE(e.titulos(), (QStringList{"u", "b", "a", "c"}));
        // "b" now stands at index 1, where "a" was when the step was made. An undo that went by
        // position would put the notes here.
        QVERIFY2(!notas(1).esTexto(), "slide b got notes it never had");
        if (borrar)
            QCOMPARE(notas(2).texto(), QStringLiteral("hablar de a"));
        else
            QVERIFY2(!notas(2).esTexto(), "the notes put on a are still there after undo");
    }

    // Destroying the document also ends its waiting save. The clock lives on and must not call
    // into it, and the edit is lost, so a caller that wants it kept awaits guardarYa() first.
    void obraLiberadaNoGuarda()
    {
        Escena e(cuatro);
        const QByteArray original = e.showEnDisco();
        e.titulo(1, QStringLiteral("x"));
        e.obra.reset();
        e.reloj.avanzar(1s);
        QCOMPARE(e.showEnDisco(), original);
    }

private:
    // The presentation as the studio holds it.
    void enNube(const QJsonObject& contenido, int version)
    {
        // Adding an item under the same id sets the studio's state for it, which may be ahead of
        // the version the scene starts with.
        EstudioFalso::Item item;
        item.id = idNube;
        item.contenido = contenido;
        item.version = version;
        estudio_->agregar(item);
    }

    // The studio refers to the service, so it is declared after it and destroyed before it.
    std::unique_ptr<ServicioFalso> servicio_;
    std::unique_ptr<EstudioFalso> estudio_;
};

// Runs on a QCoreApplication, which gives the event loop for the fake service without needing a
// display.
QTEST_GUILESS_MAIN(PruebaObraEditable)
#include "PruebaObraEditable.moc"
