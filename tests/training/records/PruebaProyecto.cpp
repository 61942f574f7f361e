/*
 * Checks how a Proyecto takes its fields from a folder on disk, and how the list of remembered
 * folders is kept in the shared preferences. The loading tests build small folder trees in
 * temporary directories and compare the fields with the defaults and with what consola.json puts
 * in their place. The path tests check resolverRuta against HOME, the project folder and the
 * password database. The folder-list tests share one Preferencias object, emptied before each test
 * and each data row, so none depends on what ran before it. One of them also writes to its file
 * through QSettings, playing a second console.
 */
#include "platform/Preferencias.h"
#include "training/records/Proyecto.h"

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// QtTest carries the values of a data table in QVariant, so types without built-in support have to
// be declared here, at global scope, before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(Proyecto::Tipo)

namespace {

// Expected whenever tavro/entrenar.py is present and consola.json gives no usable list. The lists
// are compared in order, so moving a phase makes the rows fail.
const QStringList fasesTavro {QStringLiteral("cargando"), QStringLiteral("evaluando"), QStringLiteral("entrenando"),
                              QStringLiteral("calibrando"), QStringLiteral("listo")};
// Goes with the marker, not with the type: the row that turns a tavro project into "lenguaje"
// still expects this text.
const QString descripcionTavro =
    QStringLiteral("Modelo de decisión: un estado y preguntas tipadas entran; decisiones calibradas salen.");

// Creates the missing parent folders first, because QFile::open does not. The file is flushed and
// closed when f goes out of scope, so a Proyecto built after the call sees all of the data.
void escribir(const QString& ruta, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    // On failure QVERIFY returns from this helper only; the calling test is marked failed but goes
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// The shell's default project folder; the tests run with a private HOME.
QString carpetaPorDefecto()
{
    return QDir::homePath() + QStringLiteral("/dev/Proyectos/tavro/model");
}

} // namespace

class PruebaProyecto : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row as well as before each test function, so a folder remembered by
    // one never reaches the next.
    void init() { Preferencias::compartidas().borrarTodo(); }

    // Each row gives a marker and a consola.json, then the fields expected from the two. The
    // marker picks a set of defaults, and consola.json replaces them key by key: a value of the
    // wrong kind leaves its own default standing without spoiling the other keys.
    void cargarCarpeta_data()
    {
        QTest::addColumn<QString>("marca");  // "" none, "archivo", "carpeta"
        QTest::addColumn<QByteArray>("consola");  // empty: no consola.json
        QTest::addColumn<QString>("nombre");  // "@" is the folder's own name
        QTest::addColumn<std::optional<QString>>("descripcion");
        QTest::addColumn<Proyecto::Tipo>("tipo");
        QTest::addColumn<QString>("progreso");
        QTest::addColumn<QString>("log");
        QTest::addColumn<std::optional<QStringList>>("fases");

        // Named and typed because a value streamed into a row must have exactly its column's type;
        // a bare std::nullopt has a type of its own.
        const std::optional<QString> sinDescripcion;
        const std::optional<QStringList> sinFases;
        // Default paths, kept relative to the project folder: under artefactos/ with the marker,
        // directly in the folder without it.
        const QString pT = QStringLiteral("artefactos/progreso.json"), lT = QStringLiteral("artefactos/entrenamiento.log");
        const QString pG = QStringLiteral("progreso.json"), lG = QStringLiteral("entrenamiento.log");
        using T = Proyecto::Tipo;

        QTest::newRow("tavro por defecto") << "archivo" << QByteArray() << "Tavro"
                                           << std::optional(descripcionTavro) << T::tavro << pT << lT
                                           << std::optional(fasesTavro);
        // It is enough that something exists at tavro/entrenar.py: a folder of that name gives the
        // same result as a file.
        QTest::newRow("marca que es carpeta") << "carpeta" << QByteArray() << "Tavro"
                                              << std::optional(descripcionTavro) << T::tavro << pT << lT
                                              << std::optional(fasesTavro);
        // "tipo" changes the type alone. Paths, phases and description stay as the marker set
        // them, and the unknown key "extra" is ignored.
        QTest::newRow("tavro hecho lenguaje")
            << "archivo" << QByteArray(R"({"nombre": "Charla", "tipo": "lenguaje", "extra": 1})") << "Charla"
            << std::optional(descripcionTavro) << T::lenguaje << pT << lT << std::optional(fasesTavro);
        // No phases here means an optional without a value, which is different from the empty list
        // expected in the next row.
        QTest::newRow("generico por defecto") << "" << QByteArray() << "@" << sinDescripcion << T::generico << pG
                                              << lG << sinFases;
        // Four keys judged one by one: a number is no name, "Lenguaje" with a capital is no known
        // type and null is no description, but an empty list is a valid list, so fases holds one.
        QTest::newRow("claves de otra clase")
            << "" << QByteArray(R"({"nombre": 7, "tipo": "Lenguaje", "fases": [], "descripcion": null})") << "@"
            << sinDescripcion << T::generico << pG << lG << std::optional(QStringList());
        // One element that is not text rejects the whole list: "uno" is not kept, and the five
        // default phases stand.
        QTest::newRow("fases que no son todas texto")
            << "archivo" << QByteArray(R"({"fases": ["uno", 2]})") << "Tavro" << std::optional(descripcionTavro)
            << T::tavro << pT << lT << std::optional(fasesTavro);
        // There is no marker, so the type comes from consola.json alone. The paths are stored as
        // written, tilde included; expanding them is left to resolverRuta.
        QTest::newRow("todo reemplazado")
            << ""
            << QByteArray(R"({"nombre": "Mío", "descripcion": "Una línea", "tipo": "tavro",
                              "progreso": "~/corridas/p.json", "log": "/var/log/e.log", "fases": ["a", "b"]})")
            << "Mío" << std::optional(QStringLiteral("Una línea")) << T::tavro << "~/corridas/p.json"
            << "/var/log/e.log" << std::optional(QStringList {"a", "b"});
        // Only an object at the top level counts. The name "X" inside the list is not looked for,
        // so the outcome equals the first row.
        QTest::newRow("consola que es lista") << "archivo" << QByteArray(R"([{"nombre": "X"}])") << "Tavro"
                                              << std::optional(descripcionTavro) << T::tavro << pT << lT
                                              << std::optional(fasesTavro);
        // Text that does not parse has the same effect as having no consola.json.
        QTest::newRow("consola que no es JSON") << "" << QByteArray("{nombre: X") << "@" << sinDescripcion
                                                << T::generico << pG << lG << sinFases;
    }
    // Builds the folder a row describes, reads it as a Proyecto and compares field by field, then
    // reads it a second time to check equality and hash.
    void cargarCarpeta()
    {
        QFETCH(QString, marca);
        QFETCH(QByteArray, consola);
        QFETCH(QString, nombre);
        QFETCH(std::optional<QString>, descripcion);
        QFETCH(Proyecto::Tipo, tipo);
        QFETCH(QString, progreso);
        QFETCH(QString, log);
        QFETCH(std::optional<QStringList>, fases);

        QTemporaryDir raiz;
        // The temporary directory has a random name, so the project goes in a subfolder with a
        // fixed one; that is what the "@" rows expect as nombre.
        const QString carpeta = raiz.filePath(QStringLiteral("mi-proyecto"));
        QVERIFY(QDir().mkpath(carpeta));
        if (marca == u"archivo")
            escribir(carpeta + QStringLiteral("/tavro/entrenar.py"), "print('hola')\n");
        else if (marca == u"carpeta")
            QVERIFY(QDir().mkpath(carpeta + QStringLiteral("/tavro/entrenar.py")));
        if (!consola.isEmpty())
            escribir(carpeta + QStringLiteral("/consola.json"), consola);

        const Proyecto p(QUrl::fromLocalFile(carpeta));
        QCOMPARE(p.carpeta(), QUrl::fromLocalFile(carpeta));
        QCOMPARE(p.id(), carpeta);
        QCOMPARE(p.nombre, nombre == u"@" ? QStringLiteral("mi-proyecto") : nombre);
        QCOMPARE(p.descripcion, descripcion);
        QCOMPARE(p.tipo, tipo);
        QCOMPARE(p.progreso, progreso);
        QCOMPARE(p.log, log);
        QCOMPARE(p.fases, fases);
        // Two readings of an unchanged folder must be equal, and equal values must hash alike, or
        // a QHash or QSet would keep both.
        QVERIFY(p == Proyecto(QUrl::fromLocalFile(carpeta)));
        QCOMPARE(qHash(p), qHash(Proyecto(QUrl::fromLocalFile(carpeta))));
    }

    // A missing folder is not an error. It gives what a folder without marker or consola.json
    // would: the last part of the path as name, the generic type and no phases.
    void carpetaQueNoExiste()
    {
        const Proyecto p(QUrl::fromLocalFile(QStringLiteral("/no/existe/modelo-viejo")));
        QCOMPARE(p.nombre, QStringLiteral("modelo-viejo"));
        QCOMPARE(p.tipo, Proyecto::Tipo::generico);
        QVERIFY(!p.fases);
    }

    // Only a regular consola.json of at most 1 MiB is read: a pipe nobody writes to would hold
    // the window for good, and a huge file for seconds.
    void consolaQueNoEsUnArchivo_data()
    {
        QTest::addColumn<QString>("forma");
        QTest::newRow("tubería") << "tubería";
        QTest::newRow("carpeta") << "carpeta";
        QTest::newRow("más de 1 MiB") << "grande";
    }

    // Puts each form at consola.json and expects the defaults, as if there were none.
    void consolaQueNoEsUnArchivo()
    {
        QFETCH(QString, forma);
        QTemporaryDir raiz;
        const QString carpeta = raiz.filePath(QStringLiteral("mi-modelo"));
        const QString consola = carpeta + QStringLiteral("/consola.json");
        QVERIFY(QDir().mkpath(carpeta));
        // The filler alone is 1024 * 1024 = 1,048,576 bytes, exactly 1 MiB, so the JSON text
        // around it takes the "grande" file over the limit.
        if (forma == u"tubería")
            QCOMPARE(mkfifo(QFile::encodeName(consola).constData(), 0600), 0);
        else if (forma == u"carpeta")
            QVERIFY(QDir().mkpath(consola));
        else
            escribir(consola, R"({"nombre":"Grande","relleno":")" + QByteArray(1024 * 1024, 'x') + R"("})");
        // Opening a pipe for reading blocks until someone opens it for writing, which nobody does
        // here. If the constructor tried, the test would stop at this line instead of failing a
        // comparison.
        const Proyecto p(QUrl::fromLocalFile(carpeta));
        // The large file is valid JSON with the name "Grande", so seeing the folder's name shows
        // that it was not used.
        QCOMPARE(p.nombre, QStringLiteral("mi-modelo"));
        QCOMPARE(p.progreso, QStringLiteral("progreso.json"));
    }

    void igualdadMiraTodo()
    {
        QTemporaryDir raiz;
        const Proyecto a(QUrl::fromLocalFile(raiz.path()));
        Proyecto b = a;
        // a has no phases at all; b now has a list with nothing in it. The two must not count as
        // the same.
        b.fases = QStringList();
        QVERIFY(a != b);
        b = a;
        // Even a null QString gives the optional a value, so b has a description where a has none.
        b.descripcion = QString();
        QVERIFY(a != b);
        // Unequal values may in general share a hash; asking for different ones here shows that
        // descripcion takes part in it.
        QVERIFY(qHash(a) != qHash(b));
    }

    // Names match by exact case. An unknown one gives nullopt rather than generico, so the caller
    // can keep its own default, as cargarCarpeta expects for "Lenguaje".
    void tipoDesdeTexto()
    {
        QCOMPARE(Proyecto::tipoDesdeTexto(QStringLiteral("lenguaje")), std::optional(Proyecto::Tipo::lenguaje));
        QCOMPARE(Proyecto::tipoDesdeTexto(QStringLiteral("Tavro")), std::nullopt);
        QCOMPARE(Proyecto::texto(Proyecto::Tipo::generico), QStringLiteral("generico"));
    }

    void resolverRuta_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("esperada");  // "@" stands for the project folder, "~" for HOME
        QTest::newRow("tilde y nombre") << "~/progreso.json" << "~/progreso.json";
        QTest::newRow("solo tilde") << "~" << "~";
        QTest::newRow("absoluta") << "/var/tmp/log.txt" << "/var/tmp/log.txt";
        QTest::newRow("relativa de dos partes") << "artefactos/progreso.json" << "@/artefactos/progreso.json";
        // The final slash survives the joining with the project folder.
        QTest::newRow("carpeta relativa") << "corridas/" << "@/corridas/";
        // Without an entry in the password database there is no home to put in place of the name,
        // so the text comes back unchanged, not even joined to the project folder.
        QTest::newRow("usuario desconocido") << "~nadie-que-exista/x" << "~nadie-que-exista/x";
    }
    void resolverRuta()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, esperada);
        // Never created, as resolving needs no folder on disk. The space has to come back from the
        // URL as a space, not as %20.
        const QString carpeta = QStringLiteral("/tmp/proyecto sin crear");
        const Proyecto p(QUrl::fromLocalFile(carpeta));
        // Turns the symbolic expectation into a real path: "@/corridas/" becomes "/tmp/proyecto
        // sin crear/corridas/". "~nadie-que-exista/x" matches neither branch, since the second
        // wants a slash right after the tilde, and so stays literal.
        if (esperada.startsWith(u'@'))
            esperada = carpeta + esperada.mid(1);
        else if (esperada == u"~" || esperada.startsWith(u"~/"))
            esperada = QDir::homePath() + esperada.mid(1);
        const QUrl url = p.resolverRuta(ruta);
        QVERIFY(url.isLocalFile());
        QCOMPARE(url.toLocalFile(), esperada);
    }

    void resolverRutaDeOtroUsuario()
    {
        // The user's entry in the password database, not HOME (which the tests move).
        const passwd* yo = getpwuid(getuid());
        // getpwuid returns null for a user id with no entry; the test then fails here instead of
        // reading through the null pointer.
        QVERIFY(yo && yo->pw_name && yo->pw_dir);
        const Proyecto p(QUrl::fromLocalFile(QStringLiteral("/tmp")));
        // The returned record may be overwritten by a later lookup, so both its fields are copied
        // into strings before resolverRuta runs.
        QString casa = QFile::decodeName(yo->pw_dir);
        // Avoids a double slash in the expected path. A home of "/" becomes empty text, and the
        // expectation is "/a/b".
        if (casa.endsWith(u'/'))
            casa.chop(1);
        QCOMPARE(p.resolverRuta(QStringLiteral("~%1/a/b").arg(QFile::decodeName(yo->pw_name))).toLocalFile(),
                 casa + QStringLiteral("/a/b"));
    }

    void carpetasRecientes()
    {
        auto& pref = Preferencias::compartidas();
        const QString defecto = carpetaPorDefecto();
        const QString f = QStringLiteral("/datos/proyectos/clasificador");

        // With nothing stored the list reads as the default folder, and reading it stores nothing.
        QCOMPARE(Proyecto::leerCarpetas(), QStringList {defecto});
        QVERIFY(!pref.contiene(QStringLiteral("proyectos")));

        // The first folder remembered is stored together with the default; otherwise the default
        // would vanish as soon as a list existed.
        Proyecto::recordarCarpeta(f);
        QCOMPARE(pref.lista(QStringLiteral("proyectos")), (QStringList {defecto, f}));
        Proyecto::recordarCarpeta(f);
        QCOMPARE(Proyecto::leerCarpetas(), (QStringList {defecto, f}));

        // Once stored, the default is an entry like the others and can be forgotten.
        Proyecto::olvidarCarpeta(defecto);
        QCOMPARE(pref.lista(QStringLiteral("proyectos")), QStringList {f});

        // Forgetting the last one stores an empty list, which reads back as the default.
        Proyecto::olvidarCarpeta(f);
        QVERIFY(pref.contiene(QStringLiteral("proyectos")));
        QVERIFY(pref.lista(QStringLiteral("proyectos")).isEmpty());
        QCOMPARE(Proyecto::leerCarpetas(), QStringList {defecto});
    }

    // A second console remembers a folder after this one started: remembering or forgetting
    // another here keeps it.
    void otraConsolaRecuerdaUnaCarpeta()
    {
        auto& pref = Preferencias::compartidas();
        const QString aqui = QStringLiteral("/datos/aqui"), alli = QStringLiteral("/datos/alli");
        Proyecto::recordarCarpeta(aqui);
        {
            // Lives in a scope of its own because QSettings writes its pending changes out when it
            // is destroyed, which has to happen before the next recordarCarpeta.
            QSettings otra(pref.archivo(), QSettings::IniFormat);
            otra.setValue(QStringLiteral("proyectos"), QStringList{carpetaPorDefecto(), aqui, alli});
        }
        // Adding to the list as it stood after the first call would store three folders and lose
        // alli. The four expected below show that the current one is read again, with the new
        // folder put last.
        Proyecto::recordarCarpeta(QStringLiteral("/datos/nueva"));
        QSettings leido(pref.archivo(), QSettings::IniFormat);
        QCOMPARE(leido.value(QStringLiteral("proyectos")).toStringList(),
                 (QStringList{carpetaPorDefecto(), aqui, alli, QStringLiteral("/datos/nueva")}));
        Proyecto::olvidarCarpeta(aqui);
        QCOMPARE(Proyecto::leerCarpetas(), (QStringList{carpetaPorDefecto(), alli, QStringLiteral("/datos/nueva")}));
    }

    // The console remembers its folder at every start, before the first window: a folder already
    // remembered writes nothing (a write syncs the settings file to disk). A list of one folder
    // reads back from the file as plain text.
    void carpetaYaRecordadaNoEscribe()
    {
        auto& pref = Preferencias::compartidas();
        const QString f = QStringLiteral("/datos/proyectos/clasificador");
        pref.poner(QStringLiteral("proyectos"), f);
        // Attached after poner, so that write is not counted.
        QSignalSpy cambios(&pref, &Preferencias::cambio);
        Proyecto::recordarCarpeta(f);
        QCOMPARE(cambios.count(), 0);
        // The stored folder stands alone: the default is not added to a list that already has an
        // entry.
        QCOMPARE(Proyecto::leerCarpetas(), QStringList {f});
        Proyecto::recordarCarpeta(carpetaPorDefecto());
        // A folder that is really new is written once, and the single text becomes a list of two.
        QCOMPARE(cambios.count(), 1);
        QCOMPARE(Proyecto::leerCarpetas(), (QStringList {f, carpetaPorDefecto()}));
    }

    void carpetasSeComparanComoTexto()
    {
        // The same word in two encodings: é as one code point, and e followed by a combining
        // accent. Compared after normalisation they are one folder, and the first spelling is the
        // one kept.
        const QString compuesta = QStringLiteral("/datos/caf\u00e9");
        const QString descompuesta = QStringLiteral("/datos/cafe\u0301");
        // A tilde is not expanded for the comparison, so this and the full path under HOME stay
        // two entries although they lead to the same place.
        const QString conTilde = QStringLiteral("~/datos");
        Proyecto::recordarCarpeta(compuesta);
        Proyecto::recordarCarpeta(descompuesta);
        Proyecto::recordarCarpeta(conTilde);
        Proyecto::recordarCarpeta(QDir::homePath() + QStringLiteral("/datos"));
        QCOMPARE(Proyecto::leerCarpetas(),
                 (QStringList {carpetaPorDefecto(), compuesta, conTilde,
                               QDir::homePath() + QStringLiteral("/datos")}));
        // Every equal spelling goes, the rest keep their order.
        Proyecto::olvidarCarpeta(descompuesta);
        // The entry removed was stored in the composed spelling but named here in the decomposed
        // one.
        QCOMPARE(Proyecto::leerCarpetas(),
                 (QStringList {carpetaPorDefecto(), conTilde, QDir::homePath() + QStringLiteral("/datos")}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(PruebaProyecto)
#include "PruebaProyecto.moc"
