/*
 * Exercises the general settings screens against a fake account service, from decoding a reply to
 * the drawn pixels. The tables feed the pure helpers: reply decoding, texts, segment widths,
 * request paths. The screen tests give the service its replies, build a screen, wait for its load
 * or change, and compare what it shows with the requests the service recorded. The service, the
 * web session and the preference store outlive a single test, so init resets them before each test
 * or data row. The one test that drives the clock by hand clears its source at the end, and the
 * last test captures the screens.
 */
#include "design/Animacion.h"
#include "design/Aparecer.h"
#include "design/BotonTavro.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "design/Velo.h"
#include "design/PestanasGota.h"
#include "platform/AjustesEscritorio.h"
#include "platform/Preferencias.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/AjusteAccesibilidad.h"
#include "settings/AjusteAlmacenamiento.h"
#include "settings/AjusteAspecto.h"
#include "settings/AjusteBusqueda.h"
#include "settings/AjusteCompartir.h"
#include "settings/AjusteGeneral.h"
#include "settings/AjusteIdioma.h"
#include "settings/AjusteInformacion.h"
#include "settings/AjusteRegion.h"
#include "settings/AjusteSoporte.h"
#include "settings/DatosCuenta.h"
#include "settings/Dato.h"
#include "settings/EstiloFila.h"
#include "settings/VistaAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/TextoAjuste.h"
#include "support/Capturas.h"
#include "support/RevisarCaptura.h"
#include "support/Esperar.h"
#include "support/ServicioFalso.h"

#include <QJsonDocument>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

namespace {

using Info = AjusteInformacion::Info;
using Almacen = AjusteAlmacenamiento::Almacen;
using Categoria = AjusteAlmacenamiento::Almacen::Categoria;
using Persona = AjusteCompartir::Grupo::Persona;
using Region = AjusteRegion::Region;
using Filas = QList<QPair<QString, QString>>;

// A reply with every key the information screen reads. The tables take this object and remove or
// replace a key or two, so a different result can only come from that change. Several expectations
// quote its values, such as id 42 and the user "leo", so editing one here means editing those too.
QJsonObject infoCompleta()
{
    return QJsonObject{{QStringLiteral("id"), 42},
                       {QStringLiteral("usuario"), QStringLiteral("ana")},
                       {QStringLiteral("nombre"), QStringLiteral("Ana Ruiz")},
                       {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")},
                       {QStringLiteral("organizacion"), QStringLiteral("Tavro")},
                       {QStringLiteral("admin"), true},
                       {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
                       {QStringLiteral("region"), QStringLiteral("pr")},
                       {QStringLiteral("soporte"), true},
                       {QStringLiteral("soporteDesde"), QStringLiteral("2025-04-01T12:00:00Z")},
                       {QStringLiteral("terminosVersion"), QStringLiteral("2025-02")},
                       {QStringLiteral("terminosAceptados"), QStringLiteral("2025-03-05T10:20:30Z")},
                       {QStringLiteral("sesiones"), 3},
                       {QStringLiteral("compartidoPor"),
                        QJsonObject{{QStringLiteral("usuario"), QStringLiteral("leo")}, {QStringLiteral("nombre"), QStringLiteral("Leo")}}},
                       {QStringLiteral("miembros"), 2}};
}

// An account reply without soporteDesde, even when soporte is true. Tests that need the date add
// it themselves, which lets textosSoporte check the undated text first.
QJsonObject cuentaWeb(const QString& region, bool soporte = false)
{
    return QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("usuario"), QStringLiteral("ana")},
                       {QStringLiteral("correo"), QStringLiteral("ana@tavro.ai")}, {QStringLiteral("nombre"), QStringLiteral("Ana")},
                       {QStringLiteral("admin"), false}, {QStringLiteral("creada"), QStringLiteral("2025-03-05T10:20:30Z")},
                       {QStringLiteral("soporte"), soporte}, {QStringLiteral("region"), region}};
}

// One member or sharer as the service writes them. The avatar defaults to Undefined rather than
// Null because the two differ in JSON: Undefined leaves the key out, while Null would be written
// as null.
QJsonObject persona(const QString& usuario, const QString& nombre, const QJsonValue& avatar = QJsonValue::Undefined)
{
    QJsonObject o{{QStringLiteral("usuario"), usuario}, {QStringLiteral("nombre"), nombre},
                  {QStringLiteral("desde"), QStringLiteral("2025-03-05T10:20:30Z")}};
    if (!avatar.isUndefined())
        o.insert(QStringLiteral("avatar"), avatar);
    return o;
}

// The two flags are independent on purpose, so a test can build odd pairs such as a region that is
// current but not available.
QJsonObject regionJson(const QString& id, bool disponible, bool actual)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("disponible"), disponible}, {QStringLiteral("actual"), actual}};
}

// Decoding starts from raw bytes, as with a reply body, so the tests cover JSON parsing as well as
// the mapping to the type.
QByteArray bytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Finds the card by title, then the row by name, and returns the first match. When the card or the
// row is missing it returns the marker "<no está>" instead of an empty text, so a table row can
// expect absence and a misspelt name cannot pass as an empty value.
QString valorDe(const QList<AjusteInformacion::Tarjeta>& tarjetas, const QString& tarjeta, const QString& nombre)
{
    for (const auto& t : tarjetas)
        if (t.titulo == tarjeta)
            for (const auto& [n, v] : t.filas)
                if (n == nombre)
                    return v;
    return QStringLiteral("<no está>");
}

// Clicks the centre of the widget, worked out from its current size: 100 by 40 gives the point
// (49, 19). The widget must therefore be laid out already, which is why callers first wait until
// it is visible. A null widget records a failure and returns from this helper, not from the test
// that called it.
void pulsar(QWidget* w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center());
}

// The same store the screens read and write, so a test can prepare a screen through it and then
// check what a click saved.
Preferencias& prefs()
{
    return Preferencias::compartidas();
}

} // namespace

// Qt Test runs the private slots as tests. A slot with a partner ending in _data runs once for
// each row that the partner adds, and init runs before each of those runs.
class PruebaAjustesGeneral : public QObject {
    Q_OBJECT
    ServicioFalso* servicio = nullptr;

private slots:
    // Runs once, before the first test. The fonts are registered before a widget exists, since
    // text sizes and captures depend on them. The service has this object as its parent, so it
    // lives for the whole run and is deleted with it.
    void initTestCase()
    {
        registrarFuentes();
        servicio = new ServicioFalso(this);
    }
    // Clears what the previous run left. The tests compare absolute request counts, such as the
    // two GETs after leaving a group, so they need a service that starts from zero. The session is
    // opened after the service is cleared and handed to API for the screens' calls, and an empty
    // handler replaces one set for expiry.
    void init()
    {
        servicio->limpiar();
        API::ponerSesionWeb(servicio->abrirSesionWeb());
        API::ponerAlExpirar({});
        prefs().borrarTodo();
    }

    // The information reply, as the service may write it.
    void leerInformacion_data()
    {
        // "lee" says whether decoding must succeed, and "conPor" whether compartidoPor must then
        // hold a value. In the rows that fail, conPor is not reached.
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<bool>("lee");
        QTest::addColumn<bool>("conPor");

        QTest::newRow("camello") << infoCompleta() << true << true;
        // The snake-case reply is derived from the camel-case one, so both rows carry the same
        // values and differ in their key spelling alone. Only top-level keys are converted; the
        // nested ones have no capitals.
        QJsonObject serpiente;
        const QJsonObject camello = infoCompleta();
        for (auto it = camello.begin(); it != camello.end(); ++it) {
            QString clave = it.key();
            // Goes from the end to the start so that inserting an underscore does not shift the
            // positions still to visit. In "terminosAceptados" the capital is at 8, giving
            // "terminos" + "_" + "a" + "ceptados". Position 0 is left out, so no key can begin
            // with an underscore.
            for (int i = clave.size() - 1; i > 0; --i)
                if (clave.at(i).isUpper())
                    clave = clave.left(i) + u'_' + clave.at(i).toLower() + clave.mid(i + 1);
            serpiente.insert(clave, it.value());
        }
        // Guards the conversion itself. If the loop changed nothing, the "serpiente" row would
        // decode camel-case keys again and pass without testing the other spelling.
        QVERIFY(serpiente.contains(QStringLiteral("terminos_aceptados")));
        QTest::newRow("serpiente") << serpiente << true << true;
        // A null sharer reads as nobody and the rest of the reply is kept.
        QJsonObject sinPor = infoCompleta();
        sinPor.insert(QStringLiteral("compartidoPor"), QJsonValue::Null);
        QTest::newRow("compartidoPor nulo") << sinPor << true << false;
        // sesiones is required, as is miembros below: a missing count fails the whole reply
        // instead of being taken as zero.
        QJsonObject sinSesiones = infoCompleta();
        sinSesiones.remove(QStringLiteral("sesiones"));
        QTest::newRow("sin sesiones") << sinSesiones << false << false;
        QJsonObject sinMiembros = infoCompleta();
        sinMiembros.remove(QStringLiteral("miembros"));
        QTest::newRow("sin miembros") << sinMiembros << false << false;
        // Unlike null, an object that is present has to be complete. Here nombre is missing, and
        // that fails the whole reply rather than just dropping the sharer.
        QJsonObject mediaPor = infoCompleta();
        mediaPor.insert(QStringLiteral("compartidoPor"), QJsonObject{{QStringLiteral("usuario"), QStringLiteral("leo")}});
        QTest::newRow("compartidoPor a medias") << mediaPor << false << false;
        // A text where a boolean belongs is rejected, not converted.
        QJsonObject adminTexto = infoCompleta();
        adminTexto.insert(QStringLiteral("admin"), QStringLiteral("sí"));
        QTest::newRow("admin de otro tipo") << adminTexto << false << false;
    }
    // Both outcomes are checked in place: reaching the line after the decoding requires lee to be
    // true, and landing in the catch requires it to be false. An exception of another type is not
    // caught here, so it cannot pass for a reading error.
    void leerInformacion()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(bool, lee);
        QFETCH(bool, conPor);
        try {
            const Info info = API::decodificarWeb<Info>(bytes(respuesta));
            QVERIFY(lee);
            QCOMPARE(info.id, 42);
            QCOMPARE(info.terminosAceptados, std::optional<QString>(QStringLiteral("2025-03-05T10:20:30Z")));
            QCOMPARE(info.compartidoPor.has_value(), conPor);
            if (conPor)
                QCOMPARE(*info.compartidoPor, (Info::Por{QStringLiteral("leo"), QStringLiteral("Leo")}));
        } catch (const API::ErrorLectura&) {
            QVERIFY(!lee);
        }
    }

    // What the four cards say.
    void tarjetasInformacion_data()
    {
        // Each row names one card and one of its rows, and gives the text expected there; valorDe
        // does the search.
        QTest::addColumn<QJsonObject>("respuesta");
        QTest::addColumn<QString>("tarjeta");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("valor");

        const QJsonObject base = infoCompleta();
        // Returns a changed copy of the full reply and leaves the base alone, so rows do not
        // affect each other. An Undefined value removes its key and another value replaces it:
        // {"miembros", 0} keeps the key with 0, {"organizacion", Undefined} drops it.
        auto con = [&](std::initializer_list<QPair<QString, QJsonValue>> cambios) {
            QJsonObject o = base;
            for (const auto& [k, v] : cambios) {
                if (v.isUndefined())
                    o.remove(k);
                else
                    o.insert(k, v);
            }
            return o;
        };
        // The reply holds "ana"; the @ is added by the card.
        QTest::newRow("usuario con @") << base << "Identidad" << "Usuario" << "@ana";
        QTest::newRow("administración") << base << "Identidad" << "Administración" << "Sí";
        // The date is spelt out in Spanish and the time is dropped: 2025-03-05T10:20:30Z becomes
        // "5 de marzo de 2025".
        QTest::newRow("creada") << base << "Identidad" << "Creada el" << "5 de marzo de 2025";
        QTest::newRow("región conocida") << base << "Identidad" << "Región" << "Puerto Rico";
        QTest::newRow("región desconocida, tal cual") << con({{"region", "ap-sur"}}) << "Identidad" << "Región" << "ap-sur";
        QTest::newRow("sin organización") << con({{"organizacion", QJsonValue::Undefined}}) << "Identidad" << "Organización"
                                          << "Ninguna";
        QTest::newRow("soporte con fecha") << base << "Tavro Support" << "Estado" << "Activo desde el 1 de abril de 2025";
        QTest::newRow("soporte sin fecha") << con({{"soporteDesde", QJsonValue::Undefined}}) << "Tavro Support" << "Estado"
                                           << "Activo";
        // The soporte flag decides, not the date: the reply still carries soporteDesde, yet the
        // card says "Apagado".
        QTest::newRow("apagado aunque haya fecha") << con({{"soporte", false}}) << "Tavro Support" << "Estado" << "Apagado";
        QTest::newRow("términos sin aceptar")
            << con({{"terminosVersion", QJsonValue::Undefined}, {"terminosAceptados", QJsonValue::Undefined}}) << "Términos"
            << "Versión aceptada" << "Sin aceptar";
        // The version is still there, so the terms count as accepted and just the missing date
        // turns into a dash. The row above removes both keys and gets "Sin aceptar".
        QTest::newRow("aceptados, raya") << con({{"terminosAceptados", QJsonValue::Undefined}}) << "Términos" << "Aceptados el"
                                         << "—";
        // Zero becomes a word, while from 1 up the number itself is shown.
        QTest::newRow("miembros 0: Nadie") << con({{"miembros", 0}}) << "Compartir" << "Personas con las que compartes" << "Nadie";
        QTest::newRow("miembros 1") << con({{"miembros", 1}}) << "Compartir" << "Personas con las que compartes" << "1";
        QTest::newRow("compartes con") << base << "Compartir" << "Compartes con" << "@leo";
        // The expected text is valorDe's marker for absence: without a sharer the row is left out
        // altogether, not shown empty.
        QTest::newRow("sin compartidoPor, sin fila") << con({{"compartidoPor", QJsonValue::Undefined}}) << "Compartir"
                                                     << "Compartes con" << "<no está>";
    }
    // Goes from the raw reply through decoding to the cards. The count of four is checked in each
    // row because missing optional data may change or remove a row, but not a whole card.
    void tarjetasInformacion()
    {
        QFETCH(QJsonObject, respuesta);
        QFETCH(QString, tarjeta);
        QFETCH(QString, nombre);
        QFETCH(QString, valor);
        const auto tarjetas = AjusteInformacion::tarjetas(API::decodificarWeb<Info>(bytes(respuesta)));
        QCOMPARE(tarjetas.size(), 4);
        QCOMPARE(valorDe(tarjetas, tarjeta, nombre), valor);
    }

    // An identifier that is not known becomes its own name and has an empty city, so a region
    // added by the service still shows something. The comparison is case-sensitive, which makes
    // "PR" unknown although "pr" is Puerto Rico.
    void nombrarRegion_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("ciudad");
        QTest::newRow("us-este") << "us-este" << "Estados Unidos (este)" << "Nueva York";
        QTest::newRow("pr") << "pr" << "Puerto Rico" << "San Juan";
        QTest::newRow("eu") << "eu" << "Europa" << "Fráncfort";
        QTest::newRow("desconocida") << "ap-sur" << "ap-sur" << "";
        QTest::newRow("mayúsculas no son la misma") << "PR" << "PR" << "";
    }
    void nombrarRegion()
    {
        QFETCH(QString, id);
        QFETCH(QString, nombre);
        QFETCH(QString, ciudad);
        // The leading :: is needed: inside this class the plain name would find the test slot
        // instead of the free function.
        QCOMPARE(::nombrarRegion(id), std::make_pair(nombre, ciudad));
    }

    // The storage reply: every key required, the snake-case total accepted.
    void leerAlmacen_data()
    {
        // The rows that fail show that a missing total or a category without bytes is not read as
        // zero, and that a count with a fraction, 1.5, is refused rather than rounded.
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<bool>("lee");
        QTest::newRow("camello") << QByteArray(R"({"totalBytes":9,"categorias":[{"id":"perfil","filas":1,"bytes":9}]})") << true;
        QTest::newRow("serpiente") << QByteArray(R"({"total_bytes":9,"categorias":[{"id":"perfil","filas":1,"bytes":9}]})") << true;
        QTest::newRow("sin totalBytes") << QByteArray(R"({"categorias":[]})") << false;
        QTest::newRow("categoría sin bytes") << QByteArray(R"({"totalBytes":9,"categorias":[{"id":"perfil","filas":1}]})") << false;
        QTest::newRow("filas con fracción") << QByteArray(R"({"totalBytes":9,"categorias":[{"id":"x","filas":1.5,"bytes":1}]})")
                                            << false;
    }
    // The outcome is kept in a flag and compared after the try block, so a reply that decodes when
    // it should not is caught as well. Both spellings have to give the same total, 9.
    void leerAlmacen()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, lee);
        bool leyo = true;
        try {
            const Almacen a = API::decodificarWeb<Almacen>(respuesta);
            QCOMPARE(a.totalBytes, 9);
        } catch (const API::ErrorLectura&) {
            leyo = false;
        }
        QCOMPARE(leyo, lee);
    }

    // Unknown categories leave the rows and the total; the total is not the service's totalBytes.
    void totalAlmacen_data()
    {
        // The amounts use decimal units. In the first row the 5000000 bytes of "fotos" are left
        // out, so the total is 2500, shown as 2.5 kB. In the second, 2000000 + 500000 gives 2.5
        // MB.
        QTest::addColumn<QList<Categoria>>("categorias");
        QTest::addColumn<QStringList>("listadas");
        QTest::addColumn<QString>("texto");
        QTest::newRow("una desconocida") << QList<Categoria>{{"fotos", 1, 5000000}, {"perfil", 1, 2500}} << QStringList{"perfil"}
                                         << "2.5 kB en total";
        // The categories keep the order of the reply; they are not sorted by name or size.
        QTest::newRow("varias, en su orden")
            << QList<Categoria>{{"uso", 10, 2000000}, {"perfil", 1, 500000}} << QStringList{"uso", "perfil"} << "2.5 MB en total";
        QTest::newRow("vacía") << QList<Categoria>{} << QStringList{} << "0 bytes en total";
    }
    void totalAlmacen()
    {
        QFETCH(QList<Categoria>, categorias);
        QFETCH(QStringList, listadas);
        QFETCH(QString, texto);
        // The service's own total is set to a number that none of the expected texts could come
        // from, so using it by mistake would show.
        const QList<Categoria> lista = AjusteAlmacenamiento::listadas(Almacen{999999999, categorias});
        QStringList ids;
        for (const Categoria& c : lista)
            ids << c.id;
        QCOMPARE(ids, listadas);
        QCOMPARE(AjusteAlmacenamiento::textoTotal(AjusteAlmacenamiento::total(lista)), texto);
    }

    // A segment is as wide as its share of the total, with a minimum of 3. With 400 to fill, 300
    // and 100 bytes give 300 and 100. With 200 to fill, 999 and 1 give 199.8 and 0.2, and the
    // second is raised to 3. The others do not shrink to make room, so the sum may exceed the
    // width: 400 + 3. A total of zero must not divide by zero, and those segments get the minimum
    // too.
    void segmentos_data()
    {
        QTest::addColumn<qreal>("ancho");
        QTest::addColumn<QList<qint64>>("bytes");
        QTest::addColumn<QList<qreal>>("anchos");
        QTest::newRow("proporcional") << 400.0 << QList<qint64>{300, 100} << QList<qreal>{300, 100};
        QTest::newRow("cero bytes, 3 puntos") << 400.0 << QList<qint64>{1000, 0} << QList<qreal>{400, 3};
        QTest::newRow("todo en cero") << 400.0 << QList<qint64>{0, 0, 0} << QList<qreal>{3, 3, 3};
        QTest::newRow("total 1: divide por 1") << 100.0 << QList<qint64>{1, 0} << QList<qreal>{100, 3};
        QTest::newRow("una muy chica") << 200.0 << QList<qint64>{999, 1} << QList<qreal>{199.8, 3};
    }
    void segmentos()
    {
        QFETCH(qreal, ancho);
        QFETCH(QList<qint64>, bytes);
        QFETCH(QList<qreal>, anchos);
        QList<Categoria> cats;
        for (qint64 b : bytes)
            cats.append({QStringLiteral("perfil"), 1, b});
        // The sizes are compared first so that the loop can index both lists. The widths come from
        // divisions, so they are compared within a tolerance instead of exactly.
        const QList<qreal> hechos = AjusteAlmacenamiento::anchosSegmentos(ancho, cats);
        QCOMPARE(hechos.size(), anchos.size());
        for (qsizetype i = 0; i < hechos.size(); ++i)
            QVERIFY2(qAbs(hechos.at(i) - anchos.at(i)) < 1e-9, qPrintable(QString::number(hechos.at(i))));
    }

    // The sixth segment and on are invisible, yet keep their place.
    void opacidades()
    {
        // The three samples fit a drop of 0.2 for each place: 1 at place 0, 0.6 at place 2 and
        // nothing left at place 5. The tolerances allow for floating-point remainders.
        QCOMPARE(AjusteAlmacenamiento::opacidadSegmento(0), 1.0);
        QVERIFY(qAbs(AjusteAlmacenamiento::opacidadSegmento(2) - 0.6) < 1e-9);
        QVERIFY(AjusteAlmacenamiento::opacidadSegmento(5) <= 1e-9);
        BarraAlmacen barra;
        barra.resize(300, 12);
        // Seven categories without bytes, so each segment has the minimum width of 3 and the
        // positions are easy to work out.
        barra.setCategorias(QList<Categoria>(7, Categoria{QStringLiteral("perfil"), 1, 0}));
        const QList<QRectF> s = barra.segmentos();
        QCOMPARE(s.size(), 7);
        // The seventh segment starts after six widths and six gaps. If the invisible sixth one
        // were skipped, it would start one step earlier.
        QCOMPARE(s.at(6).left(), 6 * (3 + BarraAlmacen::espacio));
    }

    // Only 1 takes the singular; zero is plural. Large counts are written without a thousands
    // separator, so 12345 stays as it is.
    void lineaDescripcion_data()
    {
        QTest::addColumn<qint64>("filas");
        QTest::addColumn<QString>("linea");
        QTest::newRow("uno") << qint64(1) << "Una fila por cada decisión. 1 registro.";
        QTest::newRow("cero") << qint64(0) << "Una fila por cada decisión. 0 registros.";
        QTest::newRow("muchos, sin agrupar") << qint64(12345) << "Una fila por cada decisión. 12345 registros.";
    }
    void lineaDescripcion()
    {
        QFETCH(qint64, filas);
        QFETCH(QString, linea);
        QCOMPARE(AjusteAlmacenamiento::lineaDescripcion(QStringLiteral("Una fila por cada decisión."), filas), linea);
    }

    void textosSoporte_data()
    {
        QTest::addColumn<std::optional<CuentaWeb>>("cuenta");
        QTest::addColumn<bool>("encendido");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("explicacion");
        // The same explanation serves an account that has not loaded and one with support switched
        // off.
        const QString apagado = QStringLiteral("Solo el equipo de Tavro puede habilitarlo. Si tu organización lo necesita, escríbenos.");
        // Each row stores a copy of this account, so the changes made to it further down do not
        // reach the rows already added.
        CuentaWeb c = CuentaWeb::fromJson(cuentaWeb(QStringLiteral("pr"), true));
        QTest::newRow("sin cargar") << std::optional<CuentaWeb>() << false << "Apagado" << apagado;
        QTest::newRow("encendido sin fecha") << std::optional(c) << true << "Encendido" << "Encendido desde el —.";
        c.soporteDesde = QStringLiteral("2025-04-01T12:00:00Z");
        QTest::newRow("encendido con fecha") << std::optional(c) << true << "Encendido" << "Encendido desde el 1 de abril de 2025.";
        // The date from the row above is still set, which shows that a past date alone does not
        // count as switched on.
        c.soporte = false;
        QTest::newRow("apagado con fecha") << std::optional(c) << false << "Apagado" << apagado;
    }
    // The three texts take an optional account, so the screen can ask for them before the account
    // arrives; no account reads as off.
    void textosSoporte()
    {
        QFETCH(std::optional<CuentaWeb>, cuenta);
        QFETCH(bool, encendido);
        QFETCH(QString, estado);
        QFETCH(QString, explicacion);
        QCOMPARE(AjusteSoporte::estaEncendido(cuenta), encendido);
        QCOMPARE(AjusteSoporte::estado(cuenta), estado);
        QCOMPARE(AjusteSoporte::explicacion(cuenta), explicacion);
    }

    // An unknown count gives no value at all, which differs from zero: zero is a real answer,
    // written "0 abiertas".
    void valoresGeneral_data()
    {
        QTest::addColumn<std::optional<int>>("sesiones");
        QTest::addColumn<std::optional<QString>>("valor");
        QTest::newRow("una") << std::optional(1) << std::optional<QString>(QStringLiteral("1 abierta"));
        QTest::newRow("cero, en plural") << std::optional(0) << std::optional<QString>(QStringLiteral("0 abiertas"));
        QTest::newRow("tres") << std::optional(3) << std::optional<QString>(QStringLiteral("3 abiertas"));
        QTest::newRow("sin saber") << std::optional<int>() << std::optional<QString>();
    }
    void valoresGeneral()
    {
        QFETCH(std::optional<int>, sesiones);
        QFETCH(std::optional<QString>, valor);
        QCOMPARE(AjusteGeneral::valorSesiones(sesiones), valor);
    }

    // The screen shows the three values once the sheet's data arrive, and none before.
    void general()
    {
        // The region is one that nombrarRegion does not know, so the row has to show its
        // identifier. The session is an empty object, since here just the number of sessions
        // matters.
        servicio->ponerCuentaWeb(cuentaWeb(QStringLiteral("ap-sur"), true));
        servicio->ponerSesionesWeb(QJsonArray{QJsonObject{}});
        // The data and the list of pushed screens are declared before the screen because it holds
        // a pointer to the first and its callback refers to the second. Locals are destroyed in
        // reverse order, so both outlive it.
        DatosCuenta datos;
        QList<Ajuste> empujados;
        AjusteGeneral pantalla(&datos, [&](const Ajuste& a) { empujados.append(a); }, {});
        pantalla.resize(700, 900);
        pantalla.show();
        for (const char* t : {"Información", "Almacenamiento", "Tavro Support", "Compartir", "Región", "Dispositivos"})
            QCOMPARE(pantalla.valor(QString::fromUtf8(t)), std::optional<QString>());
        // Only the shared data is loaded. The screen is not told to refresh, so the values below
        // show that it follows the data by itself.
        esperar(datos.cargar());
        QCOMPARE(pantalla.valor(QStringLiteral("Tavro Support")), std::optional<QString>(QStringLiteral("Encendido")));
        QCOMPARE(pantalla.valor(QStringLiteral("Región")), std::optional<QString>(QStringLiteral("ap-sur")));
        QCOMPARE(pantalla.valor(QStringLiteral("Dispositivos")), std::optional<QString>(QStringLiteral("1 abierta")));
        // This row carries no value, even with the account loaded.
        QCOMPARE(pantalla.valor(QStringLiteral("Información")), std::optional<QString>());

        // The click goes to the centre of the row, so the row must be on screen and have a width
        // first; both come from the event loop after show.
        QTRY_VERIFY(pantalla.fila(QStringLiteral("Región"))->isVisible());
        QTRY_VERIFY(pantalla.fila(QStringLiteral("Región"))->width() > 0);
        pulsar(pantalla.fila(QStringLiteral("Región")));
        pulsar(pantalla.fila(QStringLiteral("Información")));
        // Rows report the screen they lead to through the callback, in the order they were
        // clicked, and the callback alone does not change this screen.
        QCOMPARE(empujados, (QList<Ajuste>{Ajuste::de(Ajuste::Caso::region), Ajuste::de(Ajuste::Caso::informacion)}));
    }

    // The information screen: spinner, then cards; a failed reload keeps them; two layouts.
    void informacion()
    {
        // Starts with no information reply set on the service, so the first load fails. With
        // nothing to show yet, the message appears in the loading area.
        AjusteInformacion pantalla({});
        esperar(pantalla.cargarInformacion());
        QVERIFY(!pantalla.info());
        QCOMPARE(pantalla.cargando()->falla(), std::optional<QString>(QStringLiteral("No existe.")));

        servicio->ponerInfoWeb(infoCompleta());
        esperar(pantalla.cargarInformacion());
        QVERIFY(pantalla.info());
        QVERIFY(pantalla.tarjeta(QStringLiteral("Identidad")));

        // Just an id: the required keys are missing, so decoding fails although the request itself
        // succeeds.
        servicio->ponerInfoWeb(QJsonObject{{QStringLiteral("id"), 1}});
        esperar(pantalla.cargarInformacion());
        // The values of the earlier reply are still there; the bad one has not overwritten part of
        // them.
        QCOMPARE(pantalla.info()->usuario, QStringLiteral("ana"));
        // With cards on screen the failure is reported by the screen itself, and the loading area
        // stays hidden instead of covering them.
        QVERIFY(pantalla.falla());
        QVERIFY(pantalla.tarjeta(QStringLiteral("Identidad")));
        // The screen has not been shown, so isVisible would be false in either case. isVisibleTo
        // asks whether the widget would be visible if the screen were.
        QVERIFY(!pantalla.cargando()->isVisibleTo(&pantalla));
    }

    void disposicion_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("ancha");
        // The content is the screen less 40 points of side padding.
        QTest::newRow("la hoja, 940") << 940 << true;
        // The limit of 640 is inclusive: 680 - 40 = 640 gives two columns, while 679 - 40 = 639
        // gives one. These two rows fix the exact point where the layout changes.
        QTest::newRow("contenido de 640") << 680 << true;
        QTest::newRow("contenido de 639") << 679 << false;
        QTest::newRow("estrecha") << 500 << false;
    }
    // The size is set before the load, so the cards are built for that width. The layout settles
    // in the event loop, which is why these checks poll instead of comparing once.
    void disposicion()
    {
        QFETCH(int, ancho);
        QFETCH(bool, ancha);
        servicio->ponerInfoWeb(infoCompleta());
        AjusteInformacion pantalla({});
        pantalla.resize(ancho, 1200);
        pantalla.show();
        esperar(pantalla.cargarInformacion());
        QTRY_COMPARE(pantalla.ancha(), ancha);
        QWidget* identidad = pantalla.tarjeta(QStringLiteral("Identidad"));
        QWidget* soporte = pantalla.tarjeta(QStringLiteral("Tavro Support"));
        QTRY_VERIFY(identidad->width() > 0);
        // Both positions are mapped to the screen, since the cards may sit in different parents.
        // In the wide layout the support card must start to the right of the identity card's right
        // edge; in the narrow one, below its bottom edge.
        if (ancha)
            QTRY_VERIFY(soporte->mapTo(&pantalla, QPoint()).x() > identidad->mapTo(&pantalla, QPoint()).x() + identidad->width());
        else
            QTRY_VERIFY(soporte->mapTo(&pantalla, QPoint()).y() > identidad->mapTo(&pantalla, QPoint()).y() + identidad->height());
    }

    // Storage: the failure of a reply without totalBytes; the known rows once loaded.
    void almacenamiento()
    {
        servicio->ponerAlmacenWeb(QJsonObject{{QStringLiteral("categorias"), QJsonArray{}}});
        AjusteAlmacenamiento pantalla({});
        esperar(pantalla.cargarAlmacen());
        QVERIFY(!pantalla.datos());
        // The reply is valid JSON but cannot be decoded, so the text is that of the reading error
        // and not one sent by the service.
        QCOMPARE(pantalla.cargando()->falla(), std::optional<QString>(API::ErrorLectura().mensaje));

        // The total is spelt in snake case and does not match the categories, and neither stops
        // the load. "otra" is a category the screen does not know.
        servicio->ponerAlmacenWeb(QJsonObject{
            {QStringLiteral("total_bytes"), 1},
            {QStringLiteral("categorias"),
             QJsonArray{QJsonObject{{"id", "uso"}, {"filas", 3}, {"bytes", 1200}}, QJsonObject{{"id", "otra"}, {"filas", 1}, {"bytes", 5}}}}});
        esperar(pantalla.cargarAlmacen());
        QVERIFY(pantalla.datos());
        QStringList filas;
        // Rows carry their category's identifier as object name. Both names are searched for, so a
        // row for the unknown category would be found if it existed.
        for (QWidget* w : pantalla.contenido()->findChildren<QWidget*>())
            if (w->objectName() == u"uso" || w->objectName() == u"otra")
                filas << w->objectName();
        QCOMPARE(filas, QStringList{QStringLiteral("uso")});
    }

    // The removal's path keeps a user name to one segment of its own.
    void rutaQuitar_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<std::optional<QString>>("ruta");
        auto r = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
        QTest::newRow("simple") << "ana" << r("/api/account/sharing/ana");
        // A slash must become %2F; otherwise the name would add segments and the request would
        // point to another resource. Dots stay as they are, because encoding leaves them alone.
        QTest::newRow("barra") << "../../keys/1" << r("/api/account/sharing/..%2F..%2Fkeys%2F1");
        QTest::newRow("consulta y fragmento") << "a?b#c" << r("/api/account/sharing/a%3Fb%23c");
        // A percent sign is itself encoded, as %25. The name "a%2Fb" therefore arrives as those
        // same characters and is not turned into "a/b".
        QTest::newRow("por ciento") << "a%2Fb" << r("/api/account/sharing/a%252Fb");
        // Letters outside ASCII are encoded as their UTF-8 bytes, so ñ takes two, C3 and B1, and
        // the space becomes %20 rather than a plus sign.
        QTest::newRow("acentos y espacio") << "ñu x" << r("/api/account/sharing/%C3%B1u%20x");
        // Encoding cannot help with "." and "..": the dots would stay, and such a segment means
        // this level or the one above in a path. They get no path, and neither does the empty
        // name, which would address the whole collection. Three dots have no such meaning and
        // pass.
        QTest::newRow("punto") << "." << std::optional<QString>();
        QTest::newRow("dos puntos") << ".." << std::optional<QString>();
        QTest::newRow("vacío") << "" << std::optional<QString>();
        QTest::newRow("tres puntos sí") << "..." << r("/api/account/sharing/...");
    }
    void rutaQuitar()
    {
        QFETCH(QString, usuario);
        QFETCH(std::optional<QString>, ruta);
        QCOMPARE(AjusteCompartir::rutaQuitar(usuario), ruta);
    }

    // What the removal sends, and a name that cannot be sent is refused without a request.
    void quitarEnviado_data()
    {
        QTest::addColumn<QString>("usuario");
        // The path as the service must receive it; empty means that no request may arrive.
        QTest::addColumn<QByteArray>("enviada");
        QTest::newRow("barra") << "a/b" << QByteArray("/api/account/sharing/a%2Fb");
        // These characters are the name itself, not an encoded "..", so each percent sign is
        // encoded again and the request goes out.
        QTest::newRow("dos puntos codificados") << "%2E%2E" << QByteArray("/api/account/sharing/%252E%252E");
        QTest::newRow("dos puntos") << ".." << QByteArray();
    }
    // Loads a group whose one member has the name under test and removes that member through the
    // screen, so the check covers the path actually sent and not just the helper.
    void quitarEnviado()
    {
        QFETCH(QString, usuario);
        QFETCH(QByteArray, enviada);
        servicio->ponerCompartirWeb(QJsonObject{{QStringLiteral("miembros"), QJsonArray{persona(usuario, QStringLiteral("X"))}}});
        AjusteCompartir pantalla({});
        esperar(pantalla.cargarGrupo());
        esperar(pantalla.quitar(pantalla.grupo()->miembros.first()));
        const auto borrados = servicio->peticiones(QStringLiteral("DELETE"), QStringLiteral("/api/account/sharing/*"));
        if (enviada.isEmpty()) {
            // Refused before sending: no DELETE reaches the service, the screen shows a failure
            // and the member stays in the list.
            QVERIFY(borrados.isEmpty());
            QVERIFY(pantalla.cambio()->falla());
            QCOMPARE(pantalla.grupo()->miembros.size(), 1);
        } else {
            QCOMPARE(borrados.size(), 1);
            // Compared in encoded form, since decoding would make "a%2Fb" and "a/b" look alike.
            QCOMPARE(borrados.first().rutaCodificada, enviada);
            QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Quitado.")));
            // The fake service applies the removal, so the empty list comes from the group having
            // been loaded again.
            QVERIFY(pantalla.grupo()->miembros.isEmpty());
        }
    }

    // Leaving and removing: the message, then the reload; a failed change reloads nothing.
    void compartir()
    {
        // Uses the snake-case key for the sharer here, while the captures use the camel-case one;
        // the screen accepts both.
        servicio->ponerCompartirWeb(QJsonObject{
            {QStringLiteral("compartido_por"), persona(QStringLiteral("leo"), QStringLiteral("Leo"), QStringLiteral("forma-2"))},
            {QStringLiteral("miembros"), QJsonArray{persona(QStringLiteral("bea"), QStringLiteral("Bea"))}}});
        AjusteCompartir pantalla({});
        esperar(pantalla.cargarGrupo());
        QVERIFY(pantalla.grupo()->compartidoPor);
        QVERIFY(pantalla.botonSalir());
        // The text for an empty group is there only while nobody is listed, so it is absent now
        // and appears after the removal below.
        QVERIFY(!pantalla.textoNadie());
        QCOMPARE(pantalla.botonQuitar(QStringLiteral("bea"))->accessibleName(), QStringLiteral("Quitar a @bea"));

        esperar(pantalla.salir());
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Saliste del grupo.")));
        QVERIFY(!pantalla.grupo()->compartidoPor);
        QVERIFY(!pantalla.botonSalir());
        // One GET from the first load and one from the reload after leaving. The removal below
        // makes it three.
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/sharing")).size(), 2);

        esperar(pantalla.quitar(pantalla.grupo()->miembros.first()));
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Quitado.")));
        QVERIFY(pantalla.textoNadie());
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/sharing")).size(), 3);

        // Replaces the reply to leaving with an error. The text in "detail" is what the screen has
        // to show.
        servicio->responder(QStringLiteral("POST"), QStringLiteral("/api/account/sharing/leave"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("No se pudo.")}}, 500));
        esperar(pantalla.salir());
        QCOMPARE(pantalla.cambio()->falla(), std::optional<QString>(QStringLiteral("No se pudo.")));
        // Still three, as before the failed change: nothing was altered on the service, so there
        // is nothing to fetch again.
        QCOMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/account/sharing")).size(), 3);
    }

    // A tap changes the region only if it is available and not already the current one. Of the
    // four combinations, just true and false does so.
    void tocarRegion_data()
    {
        QTest::addColumn<bool>("disponible");
        QTest::addColumn<bool>("actual");
        QTest::addColumn<bool>("cambia");
        QTest::newRow("abierta, otra") << true << false << true;
        QTest::newRow("la actual") << true << true << false;
        QTest::newRow("pronto") << false << false << false;
        QTest::newRow("pronto y actual") << false << true << false;
    }
    // Checks the rule by itself and then through the screen: a tap that must not change anything
    // sends no PATCH and shows no message. The region is handed straight to the screen, so its
    // list does not have to be loaded first.
    void tocarRegion()
    {
        QFETCH(bool, disponible);
        QFETCH(bool, actual);
        QFETCH(bool, cambia);
        const Region r{QStringLiteral("eu"), disponible, actual};
        QCOMPARE(AjusteRegion::cambiaAlTocar(r), cambia);
        servicio->ponerCuentaWeb(cuentaWeb(QStringLiteral("pr")));
        servicio->ponerRegionesWeb(QJsonArray{regionJson(QStringLiteral("pr"), true, true), regionJson(QStringLiteral("eu"), disponible, actual)});
        DatosCuenta datos;
        AjusteRegion pantalla(&datos, {});
        esperar(pantalla.tocar(r));
        QCOMPARE(servicio->peticiones(QStringLiteral("PATCH"), QStringLiteral("/api/account")).size(), cambia ? 1 : 0);
        QCOMPARE(pantalla.cambio()->hecho().has_value(), cambia);
    }

    // A change moves the mark and the sheet's region; the unavailable one is dimmed; a failed load is silent.
    void region()
    {
        servicio->ponerCuentaWeb(cuentaWeb(QStringLiteral("pr")));
        DatosCuenta datos;
        esperar(datos.cargar());
        // Shares the same data object as the region screen, so it can show whether a change made
        // there reaches the rest of the sheet.
        AjusteGeneral general(&datos, {}, {});
        AjusteRegion pantalla(&datos, {});
        // No regions reply has been set yet, so this load fails and the list stays empty.
        esperar(pantalla.cargarRegiones());
        QVERIFY(pantalla.regiones().isEmpty());

        // None of these says it is current. The mark on "pr" can therefore come only from the
        // region of the loaded account.
        servicio->ponerRegionesWeb(QJsonArray{regionJson(QStringLiteral("pr"), true, false), regionJson(QStringLiteral("us-este"), true, false),
                                              regionJson(QStringLiteral("eu"), false, false)});
        esperar(pantalla.cargarRegiones());
        QCOMPARE(pantalla.regiones().size(), 3);
        QVERIFY(pantalla.fila(QStringLiteral("pr"))->marcada());
        QVERIFY(!pantalla.fila(QStringLiteral("eu"))->marcada());
        auto* velo = pantalla.fila(QStringLiteral("eu"))->findChild<Velo*>();
        QVERIFY(velo);
        // The dimming is a veil over the row. An available row must not have one at all, rather
        // than one that is merely transparent.
        QCOMPARE(velo->opacidad(), 0.6);
        QVERIFY(!pantalla.fila(QStringLiteral("pr"))->findChild<Velo*>());

        // Position 1 is "us-este": available and not current, so the tap is sent.
        esperar(pantalla.tocar(pantalla.regiones().at(1)));
        // The body has just the changed field, so the rest of the account is not sent back with
        // it.
        QCOMPARE(servicio->ultima(QStringLiteral("PATCH"), QStringLiteral("/api/account"))->json(),
                 (QJsonObject{{QStringLiteral("region"), QStringLiteral("us-este")}}));
        QCOMPARE(pantalla.cambio()->hecho(), std::optional<QString>(QStringLiteral("Región cambiada.")));
        QVERIFY(pantalla.fila(QStringLiteral("us-este"))->marcada());
        QVERIFY(!pantalla.fila(QStringLiteral("pr"))->marcada());
        // The general screen follows although the test does not reload the account, because both
        // screens read the shared data.
        QCOMPARE(general.valor(QStringLiteral("Región")), std::optional<QString>(QStringLiteral("Estados Unidos (este)")));

        // Makes the next load fail. The three regions must survive it, and no message appears
        // because the user did not ask for a change.
        servicio->responder(QStringLiteral("GET"), QStringLiteral("/api/regions"),
                            ServicioFalso::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Caído.")}}, 503));
        esperar(pantalla.cargarRegiones());
        QCOMPARE(pantalla.regiones().size(), 3);
        QCOMPARE(pantalla.cambio()->falla(), std::optional<QString>());
    }

    // A load asked before a change that answers after it does not put the old mark back.
    void regionCargaTardia()
    {
        // The order of the steps is the test: load, ask again with the reply held, change the
        // region, then let the old reply through.
        servicio->ponerCuentaWeb(cuentaWeb(QStringLiteral("pr")));
        servicio->ponerRegionesWeb(QJsonArray{regionJson(QStringLiteral("pr"), true, false), regionJson(QStringLiteral("us-este"), true, false)});
        DatosCuenta datos;
        esperar(datos.cargar());
        AjusteRegion pantalla(&datos, {});
        esperar(pantalla.cargarRegiones());
        // From here on replies are held back, so the second load is asked but cannot finish.
        servicio->retenerCuerpos(0);
        auto tardia = pantalla.cargarRegiones();
        // Waits until the service has received that load. Otherwise the change could overtake it,
        // and the late reply would not be older than the change.
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/regions")).size(), 2);
        // New replies pass again, so the change can complete, while the one already held waits for
        // soltarCuerpos.
        servicio->retenerCuerpos(std::nullopt);
        esperar(pantalla.tocar(pantalla.regiones().at(1)));
        QVERIFY(pantalla.fila(QStringLiteral("us-este"))->marcada());
        // The older reply arrives now, after the change. The mark has to stay on "us-este".
        servicio->soltarCuerpos();
        esperar(std::move(tardia));
        QVERIFY(pantalla.fila(QStringLiteral("us-este"))->marcada());
        QVERIFY(!pantalla.fila(QStringLiteral("pr"))->marcada());
    }

    // The first time Región opens, regions not open yet come while its entrance plays: once at
    // rest their dimmed rows are drawn, with no pointer over them, as the open rows are.
    void regionProntoTrasLaEntrada()
    {
        // The shared clock reads this variable, so animations advance only when the test moves it.
        // Real waiting in the QTRY checks does not make them progress.
        double t = 1000;
        Reloj::compartido().fijarFuente([&t] { return t; });
        // Plays frames by hand at 60 per second: move the time, tick the clock, let the events
        // run. For 0.15 seconds that is about 9 frames, for 3 seconds about 180.
        const auto cuadros = [&t](double segundos) {
            for (double hecho = 0; hecho < segundos; hecho += 1.0 / 60) {
                t += 1.0 / 60;
                Reloj::compartido().latir();
                QCoreApplication::processEvents();
            }
        };
        servicio->ponerCuentaWeb(cuentaWeb(QStringLiteral("pr")));
        servicio->ponerRegionesWeb(QJsonArray{regionJson(QStringLiteral("pr"), true, true), regionJson(QStringLiteral("eu"), false, false),
                                              regionJson(QStringLiteral("us-este"), false, false)});
        DatosCuenta datos;
        esperar(datos.cargar());
        // Held before the screen is built, because it asks for its regions without being told to.
        servicio->retenerCuerpos(0);
        AjusteRegion pantalla(&datos, {});
        pantalla.resize(640, 640);
        pantalla.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pantalla));
        QTRY_COMPARE(servicio->peticiones(QStringLiteral("GET"), QStringLiteral("/api/regions")).size(), 1);
        // Moves into the entrance without finishing it, so the regions can arrive in the middle.
        cuadros(0.15);
        // True while at least one entrance effect below the screen is still active.
        const auto entrando = [&pantalla] {
            for (Aparecer* a : pantalla.findChildren<Aparecer*>())
                if (a->activo())
                    return true;
            return false;
        };
        QVERIFY(entrando());
        servicio->retenerCuerpos(std::nullopt);
        servicio->soltarCuerpos();
        QTRY_COMPARE(pantalla.regiones().size(), 3);
        // Checked again after the regions arrive. If the entrance had already ended, the rest
        // would not test rows added while it plays.
        QVERIFY(entrando());
        // Long enough for the entrance to end, including that of the rows that came late.
        cuadros(3);
        QVERIFY(!entrando());

        // Ink: the pixels of a row that differ from its most common colour (its backdrop).
        const QImage foto = pantalla.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Counts the pixels of a row that stand out from its background. The row's position and
        // size are multiplied by the pixel ratio because the image is in device pixels: at a ratio
        // of 2, a row of 600 by 50 covers 1200 by 100.
        const auto tinta = [&](const QString& id) {
            QWidget* fila = pantalla.fila(id);
            const QRect r(fila->mapTo(&pantalla, QPoint()) * foto.devicePixelRatio(), fila->size() * foto.devicePixelRatio());
            QHash<QRgb, int> cuantos;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ++cuantos[foto.pixel(x, y)];
            // Zero works as a starting point because pixels read from an RGB32 image are opaque,
            // so it is not among the keys. Its count reads as 0, and the first colour visited
            // replaces it.
            QRgb fondo = 0;
            for (auto it = cuantos.cbegin(); it != cuantos.cend(); ++it)
                if (it.value() > cuantos.value(fondo))
                    fondo = it.key();
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    // The differences in red, green and blue are added up, and more than 40 counts
                    // as ink. Against a background of 250 in each channel, a pixel of 240 gives 30
                    // and is ignored, while one of 230 gives 60 and counts. The sum is computed
                    // before the comparison, so each pixel adds 0 or 1.
                    const QRgb p = foto.pixel(x, y);
                    n += std::abs(qRed(p) - qRed(fondo)) + std::abs(qGreen(p) - qGreen(fondo)) + std::abs(qBlue(p) - qBlue(fondo)) > 40;
                }
            return n;
        };
        // The available row is the measure for the others, so it must first be shown to have been
        // drawn itself.
        const int abierta = tinta(QStringLiteral("pr"));
        QVERIFY(abierta > 200);
        // A dimmed row has weaker colours and fewer pixels over the threshold, so it needs only
        // more than a third: with 900 in the open row, more than 300. A row left undrawn would be
        // close to zero.
        for (const QString& id : {QStringLiteral("eu"), QStringLiteral("us-este")})
            QVERIFY2(tinta(id) > abierta / 3, qPrintable(id + QStringLiteral(": ") + QString::number(tinta(id)) + QStringLiteral(" / ")
                                                         + QString::number(abierta)));
        capturarAmbos(&pantalla, QStringLiteral("region-pronto"));
        // The clock's source refers to a local variable, so it must be cleared before this test
        // returns.
        Reloj::compartido().fijarFuente({});
    }

    // Nothing stored: the defaults of every device screen.
    void prefsPorDefecto()
    {
        // init has emptied the store, so what these screens show comes from their own defaults.
        // The erase button is disabled because there are no stored searches to erase.
        AjusteAccesibilidad acc({});
        QCOMPARE(acc.tamanos()->seleccion().toString(), QStringLiteral("normal"));
        QVERIFY(!acc.contraste()->activo());
        QVERIFY(!acc.movimiento()->activo());
        AjusteAspecto aspecto({});
        QVERIFY(aspecto.marcada(QStringLiteral("auto")));
        QVERIFY(!aspecto.marcada(QStringLiteral("claro")));
        AjusteBusqueda busqueda({});
        QVERIFY(busqueda.secciones()->activo());
        QVERIFY(busqueda.docs()->activo());
        QVERIFY(busqueda.historial()->activo());
        QVERIFY(!busqueda.botonBorrar()->isEnabled());
    }

    // A switch stores its key, and a second screen open at the same time follows at once.
    void prefsSeSiguen_data()
    {
        // "fila" is the position in the list that filaDe builds, and "antes" the value the switch
        // has when nothing is stored.
        QTest::addColumn<int>("fila");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("antes");
        QTest::newRow("contraste") << 0 << "masContraste" << false;
        QTest::newRow("movimiento") << 1 << "menosMovimiento" << false;
    }
    void prefsSeSiguen()
    {
        QFETCH(int, fila);
        QFETCH(QString, clave);
        QFETCH(bool, antes);
        // Two screens over the same store. Only the first is shown and clicked, so a change in the
        // second must have come through the store.
        AjusteAccesibilidad una({});
        AjusteAccesibilidad otra({});
        auto filaDe = [fila](AjusteAccesibilidad& a) {
            return QList<FilaInterruptor*>{a.contraste(), a.movimiento()}.at(fila);
        };
        una.resize(700, 900);
        una.show();
        QTRY_VERIFY(filaDe(una)->interruptor()->isVisible());
        pulsar(filaDe(una)->interruptor());
        // The second argument is the value returned when the key is missing. Passing the old value
        // means the opposite can be read only if the click really stored it.
        QCOMPARE(prefs().booleano(clave, antes), !antes);
        QCOMPARE(filaDe(otra)->activo(), !antes);
        // The reverse path: a value written straight to the store moves the switch without a
        // click.
        prefs().poner(clave, antes);
        QCOMPARE(filaDe(una)->activo(), antes);
    }

    // This computer cannot vibrate: no switch for it, and the account's stored choice stays.
    void sinVibracion_data()
    {
        // An invalid QVariant stands for a key that is not stored, which must be told apart from a
        // stored false.
        QTest::addColumn<QVariant>("guardada");
        QTest::newRow("nada guardado") << QVariant();
        QTest::newRow("apagada en otro dispositivo") << QVariant(false);
    }
    void sinVibracion()
    {
        QFETCH(QVariant, guardada);
        // The store is set before the screen is built, so the screen finds it as it would on
        // opening.
        if (guardada.isValid())
            prefs().poner(QStringLiteral("vibracion"), guardada.toBool());
        else
            prefs().quitar(QStringLiteral("vibracion"));
        AjusteAccesibilidad acc({});
        acc.resize(700, 900);
        acc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&acc));
        QVERIFY(!acc.vibracion());
        const auto filas = acc.findChildren<FilaInterruptor*>();
        QCOMPARE(filas.size(), 2);
        // The search leaves out the first letter so that it matches the word with a capital or a
        // small v.
        for (const TextoAjuste* t : acc.findChildren<TextoAjuste*>())
            QVERIFY2(!t->texto().contains(u"ibraci"), qPrintable(t->texto()));
        // Uses each switch that is present, to show that changing the others does not write the
        // vibration key.
        for (FilaInterruptor* f : filas)
            pulsar(f->interruptor());
        QCOMPARE(prefs().contiene(QStringLiteral("vibracion")), guardada.isValid());
        // Read with true as the fallback, so a lost key would give true and fail against the
        // stored false.
        if (guardada.isValid())
            QCOMPARE(prefs().booleano(QStringLiteral("vibracion"), true), guardada.toBool());
        prefs().quitar(QStringLiteral("masContraste"));
        prefs().quitar(QStringLiteral("menosMovimiento"));
        prefs().quitar(QStringLiteral("vibracion"));
    }

    // Sends the selector's signal directly in place of a click. The choice must reach the store,
    // and the second screen must take it from there.
    void tamano()
    {
        AjusteAccesibilidad una({});
        AjusteAccesibilidad otra({});
        emit una.tamanos()->elegida(QStringLiteral("mas"));
        QCOMPARE(prefs().texto(QStringLiteral("tamanoTexto")), QStringLiteral("mas"));
        QCOMPARE(otra.tamanos()->seleccion().toString(), QStringLiteral("mas"));
    }

    // The stored appearance marks its row; a value outside the three marks none.
    void aspecto_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("marcada");
        QTest::newRow("claro") << "claro" << "claro";
        QTest::newRow("oscuro") << "oscuro" << "oscuro";
        QTest::newRow("otro valor") << "sepia" << "";
    }
    void aspecto()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, marcada);
        // Stored before the screen is built; the value "sepia" tests a text that matches none of
        // the rows.
        prefs().poner(QStringLiteral("aspecto"), guardado);
        AjusteAspecto pantalla({});
        pantalla.resize(700, 900);
        pantalla.show();
        QTRY_VERIFY(pantalla.fila(QStringLiteral("auto"))->isVisible());
        // The screen's own answer and the mark on the row are compared separately, so they cannot
        // drift apart. For "sepia" the expected mark is empty, so it equals none of the three and
        // each must be unmarked.
        for (const QString& v : {QStringLiteral("auto"), QStringLiteral("claro"), QStringLiteral("oscuro")}) {
            QCOMPARE(pantalla.marcada(v), v == marcada);
            QCOMPARE(pantalla.fila(v)->marcada(), v == marcada);
        }
        // Choosing a row replaces whatever was stored, including a value outside the three, and
        // the previous mark goes.
        pulsar(pantalla.fila(QStringLiteral("auto")));
        QCOMPARE(prefs().texto(QStringLiteral("aspecto")), QStringLiteral("auto"));
        QVERIFY(pantalla.marcada(QStringLiteral("auto")));
        QVERIFY(!pantalla.marcada(marcada));
    }

    // "Borrar historial" empties the stored searches and turns disabled; the switch keeps them.
    void borrarHistorial()
    {
        // One stored search, written before the screen is built, so the erase button starts
        // enabled.
        prefs().poner(QStringLiteral("busquedasRecientes"), QStringLiteral("[\"tarjetas\"]"));
        AjusteBusqueda pantalla({});
        pantalla.resize(700, 900);
        pantalla.show();
        QVERIFY(pantalla.botonBorrar()->isEnabled());
        QTRY_VERIFY(pantalla.historial()->interruptor()->isVisible());
        pulsar(pantalla.historial()->interruptor());
        // Turning the history off stores the switch as false but leaves the searches already
        // saved, so erasing them remains a separate action.
        QVERIFY(!prefs().booleano(QStringLiteral("buscarHistorial"), true));
        QCOMPARE(prefs().texto(QStringLiteral("busquedasRecientes")), QStringLiteral("[\"tarjetas\"]"));
        pulsar(pantalla.botonBorrar());
        // The fallback "x" would come back if the key were missing. An empty result shows that the
        // key remains, with an empty text.
        QCOMPARE(prefs().texto(QStringLiteral("busquedasRecientes"), QStringLiteral("x")), QString());
        QVERIFY(!pantalla.botonBorrar()->isEnabled());
    }

    // The desktop's settings program: the running desktop's first, none when neither is installed.
    void programaIdioma_data()
    {
        QTest::addColumn<QStringList>("instalados");
        QTest::addColumn<QString>("escritorio");
        QTest::addColumn<std::optional<ProgramaAjustes>>("programa");
        // Each program comes with the argument that opens its language and region page, so the
        // comparison covers both the path and the page.
        const ProgramaAjustes gnome{QStringLiteral("/usr/bin/gnome-control-center"), {QStringLiteral("region")}};
        const ProgramaAjustes kde{QStringLiteral("/usr/bin/systemsettings"), {QStringLiteral("kcm_regionandlang")}};
        const QStringList ambos{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")};
        QTest::newRow("GNOME") << ambos << "ubuntu:GNOME" << std::optional(gnome);
        // Both programs are installed and the desktop alone decides. In the row below the
        // preferred program is missing, so the installed one is used even on the other desktop.
        QTest::newRow("KDE primero") << ambos << "KDE" << std::optional(kde);
        QTest::newRow("solo KDE en GNOME") << QStringList{QStringLiteral("systemsettings")} << "GNOME" << std::optional(kde);
        QTest::newRow("Plasma 5") << QStringList{QStringLiteral("systemsettings5")} << ""
                                  << std::optional(ProgramaAjustes{QStringLiteral("/usr/bin/systemsettings5"),
                                                                   {QStringLiteral("kcm_regionandlang")}});
        QTest::newRow("ninguno") << QStringList{} << "XFCE" << std::optional<ProgramaAjustes>();
    }
    void programaIdioma()
    {
        QFETCH(QStringList, instalados);
        QFETCH(QString, escritorio);
        QFETCH(std::optional<ProgramaAjustes>, programa);
        // Stands in for the search of installed programs, so the result does not depend on the
        // computer that runs the test. A program not in the list gives an empty path.
        auto buscar = [&](const QString& nombre) {
            return instalados.contains(nombre) ? QStringLiteral("/usr/bin/") + nombre : QString();
        };
        QCOMPARE(programaIdiomaEscritorio(buscar, escritorio), programa);
    }

    // Without an action to open the system settings the button is disabled instead of doing
    // nothing when clicked. With one, a single click must run it exactly once.
    void idioma()
    {
        AjusteIdioma sin({}, {});
        QVERIFY(!sin.botonSistema()->isEnabled());
        int abiertas = 0;
        AjusteIdioma con({}, [&] { ++abiertas; });
        con.resize(700, 600);
        con.show();
        QVERIFY(con.botonSistema()->isEnabled());
        QTRY_VERIFY(con.botonSistema()->isVisible());
        pulsar(con.botonSistema());
        QCOMPARE(abiertas, 1);
    }

    // Every screen shows every text in view whole, with ink, in light and in dark.
    void capturas()
    {
        servicio->ponerCuentaWeb(cuentaWeb(QStringLiteral("pr"), true));
        QJsonObject cuenta = cuentaWeb(QStringLiteral("pr"), true);
        // Adds the date that cuentaWeb leaves out, so the support screen shows its full sentence
        // with a day.
        cuenta.insert(QStringLiteral("soporteDesde"), QStringLiteral("2025-04-01T12:00:00Z"));
        servicio->ponerCuentaWeb(cuenta);
        servicio->ponerSesionesWeb(QJsonArray{QJsonObject{}, QJsonObject{}});
        servicio->ponerInfoWeb(infoCompleta());
        // Categories of very different sizes, so the bar shows both a dominant segment and minimum
        // ones. They add up to 2643100 bytes, and in a bar 600 wide the 900 bytes of "compartir"
        // would take about 0.2, raised to 3.
        servicio->ponerAlmacenWeb(QJsonObject{
            {QStringLiteral("totalBytes"), 4000000},
            {QStringLiteral("categorias"),
             QJsonArray{QJsonObject{{"id", "perfil"}, {"filas", 1}, {"bytes", 4200}},
                        QJsonObject{{"id", "sesiones"}, {"filas", 4}, {"bytes", 38000}},
                        QJsonObject{{"id", "uso"}, {"filas", 1834}, {"bytes", 2600000}},
                        QJsonObject{{"id", "compartir"}, {"filas", 2}, {"bytes", 900}}}}});
        // One member has an avatar and the other does not, so both ways of drawing a person are
        // captured.
        servicio->ponerCompartirWeb(QJsonObject{
            {QStringLiteral("compartidoPor"), persona(QStringLiteral("leo"), QStringLiteral("Leo Marín"), QStringLiteral("forma-2"))},
            {QStringLiteral("miembros"), QJsonArray{persona(QStringLiteral("bea"), QStringLiteral("Bea Soto"), QStringLiteral("forma-5")),
                                                    persona(QStringLiteral("tomas"), QStringLiteral("Tomás"))}}});
        // One region for each state of a row: current, available and not yet available.
        servicio->ponerRegionesWeb(QJsonArray{regionJson(QStringLiteral("pr"), true, true), regionJson(QStringLiteral("us-este"), true, false),
                                              regionJson(QStringLiteral("eu"), false, false)});
        prefs().poner(QStringLiteral("busquedasRecientes"), QStringLiteral("[\"x\"]"));

        VistaAjustes hoja(nullptr, nullptr, {}, [] {});
        hoja.show();
        // The account is loaded before the screens are pushed, so they open with their values in
        // place.
        esperar(hoja.datos()->cargar());
        const QList<QPair<Ajuste::Caso, QString>> pantallas{
            {Ajuste::Caso::general, QStringLiteral("general")},
            {Ajuste::Caso::informacion, QStringLiteral("informacion")},
            {Ajuste::Caso::almacenamiento, QStringLiteral("almacenamiento")},
            {Ajuste::Caso::soporte, QStringLiteral("soporte")},
            {Ajuste::Caso::compartir, QStringLiteral("compartir")},
            {Ajuste::Caso::region, QStringLiteral("region")},
            {Ajuste::Caso::accesibilidad, QStringLiteral("accesibilidad")},
            {Ajuste::Caso::aspecto, QStringLiteral("aspecto")},
            {Ajuste::Caso::idioma, QStringLiteral("idioma")},
            {Ajuste::Caso::busqueda, QStringLiteral("busqueda")},
        };
        for (const auto& [caso, nombre] : pantallas) {
            // Each screen is pushed, captured and taken back, so the next one starts from the same
            // place in the sheet. The wait gives the entrance and the screen's own load time to
            // finish; captured sooner, the texts could still be fading in.
            hoja.empujar(Ajuste::de(caso));
            QTest::qWait(1400);
            verificarCaptura(&hoja, QStringLiteral("ajuste-") + nombre, textosEnVista<TextoAjuste>(&hoja));
            // The first capture shows what fits in the sheet; this one takes the whole scrolled
            // content, including what lies below the edge. A current screen that is not a
            // PantallaAjuste gives a null pointer here and gets the sheet capture alone.
            if (auto* p = qobject_cast<PantallaAjuste*>(hoja.pantallaActual()))
                verificarCaptura(p->desplazable()->widget(), QStringLiteral("ajuste-") + nombre + QStringLiteral("-todo"), textosEnVista<TextoAjuste>(p->desplazable()->widget()));
            hoja.atrasAjustes();
        }

        // The single-column layout, captured separately: 520 - 40 = 480 of content is under the
        // limit of 640.
        AjusteInformacion estrecha({});
        estrecha.resize(520, 1400);
        estrecha.show();
        esperar(estrecha.cargarInformacion());
        QTest::qWait(1400);
        verificarCaptura(&estrecha, QStringLiteral("ajuste-informacion-estrecha"), textosEnVista<TextoAjuste>(&estrecha));
    }
};

// Supplies main with the application object that widgets need. The class with Q_OBJECT is defined
// in this .cpp, so the file moc generates from it has to be included below; otherwise its
// meta-object code would be missing.
QTEST_MAIN(PruebaAjustesGeneral)
#include "PruebaAjustesGeneral.moc"
