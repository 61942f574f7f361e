/*
 * Decodes show.json into a Show and explains in Spanish the first thing that stops it. The bytes
 * are parsed by Qt, then a Lector walks the tree from the root down to slides and their rows,
 * keeping the path it is on; a fault throws FallaShow with a copy of that path, which
 * describirErrorShow turns into a sentence. Decoding does not normalise: a caller that needs the
 * joining slide first and the audience section filled in calls normalizar afterwards. The table of
 * kinds and the aliases are shared by the decoder and the lookup functions, and chart lines in CSV
 * are parsed at the end, apart from the JSON path.
 */
#include "presentations/document/Show.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>
#include <limits>

// `m` has been moved from by the time utf8_ is built, so the bytes come from the member `mensaje`.
// This relies on `mensaje` being declared before utf8_ in the class, since members are initialised
// in declaration order.
ErrorShow::ErrorShow(QString m) : mensaje(std::move(m)), utf8_(mensaje.toUtf8()) {}

FallaShow::FallaShow(Clase c, QList<Paso> r, QString d, QString k)
    : clase(c), ruta(std::move(r)), descripcion(std::move(d)), claveQueFalta(std::move(k))
{
}

namespace {

struct DatosTipo {
    Tipo tipo;
    const char* raw;
    const char* nombre;
};

const DatosTipo tablaTipos[] = {
    {Tipo::portada, "portada", "Portada"},
    {Tipo::seccion, "seccion", "Sección"},
    {Tipo::frase, "frase", "Frase"},
    {Tipo::cifras, "cifras", "Cifras"},
    {Tipo::lista, "lista", "Lista"},
    {Tipo::comparacion, "comparacion", "Comparación"},
    {Tipo::linea, "linea", "Línea de tiempo"},
    {Tipo::grafica, "grafica", "Gráfica"},
    {Tipo::imagen, "imagen", "Imagen"},
    {Tipo::galeria, "galeria", "Galería"},
    {Tipo::codigo, "codigo", "Código"},
    {Tipo::chat, "chat", "Conversación"},
    {Tipo::pregunta, "pregunta", "Pregunta"},
    {Tipo::unirse, "unirse", "Únete"},
    {Tipo::cierre, "cierre", "Cierre"},
};

const QString& nombreJsonTipo(const QJsonValue& v)
{
    static const QString nombres[] = {QStringLiteral("null"),   QStringLiteral("Bool"),
                                      QStringLiteral("Number"), QStringLiteral("String"),
                                      QStringLiteral("Array"),  QStringLiteral("Dictionary")};
    switch (v.type()) {
    case QJsonValue::Bool: return nombres[1];
    case QJsonValue::Double: return nombres[2];
    case QJsonValue::String: return nombres[3];
    case QJsonValue::Array: return nombres[4];
    case QJsonValue::Object: return nombres[5];
    default: return nombres[0];
    }
}

using Clase = FallaShow::Clase;

// Walks the JSON tree keeping the path of keys and indices for the message of the first fault.
class Lector {
public:
    // Scope guard for one step of the path: a key carries index -1, an index carries an empty key.
    // Its destructor also runs while an exception unwinds, so the path is always restored. Guards
    // must end in the reverse order of their creation, because each one removes just the last
    // step.
    struct Entrar {
        Entrar(Lector& l, const QString& clave) : l_(l) { l_.ruta_.append({clave, -1}); }
        Entrar(Lector& l, qsizetype indice) : l_(l) { l_.ruta_.append({QString(), indice}); }
        ~Entrar() { l_.ruta_.removeLast(); }
        Lector& l_;
    };

    [[noreturn]] void fallar(Clase clase, const QString& descripcion, const QString& clave = {})
    {
        // The exception takes its own copy of the path here, before unwinding lets the Entrar
        // guards empty ruta_.
        throw FallaShow(clase, ruta_, descripcion, clave);
    }
    [[noreturn]] void tipoDistinto(const QString& esperado, const QJsonValue& v)
    {
        // Null gets its own class so that the user reads "está vacío" and not a complaint about
        // the type. The English texts are not shown: describirErrorShow recognises the word
        // "Expected" and puts a Spanish reason in its place.
        if (v.isNull() || v.isUndefined())
            fallar(Clase::nulo, QStringLiteral("Expected %1 value but found null instead.").arg(esperado));
        fallar(Clase::tipoDistinto,
               QStringLiteral("Expected to decode %1 but found %2 instead.").arg(esperado, nombreJsonTipo(v)));
    }

    QString texto(const QJsonValue& v)
    {
        if (!v.isString())
            tipoDistinto(QStringLiteral("String"), v);
        return v.toString();
    }
    double numero(const QJsonValue& v)
    {
        if (!v.isDouble())
            tipoDistinto(QStringLiteral("Double"), v);
        return v.toDouble();
    }
    qint64 entero(const QJsonValue& v)
    {
        if (!v.isDouble())
            tipoDistinto(QStringLiteral("Int"), v);
        // A whole number within 64 bits; a fraction is the wrong type.
        const double d = v.toDouble();
        // toInteger returns the given default when the number is not a whole 64-bit value. The
        // default chosen is itself a legal integer, so the double is compared as well: 3.5 yields
        // the sentinel but is not -2^63 and fails, 3.0 gives 3, and a real -2^63 is accepted.
        const qint64 sentinela = std::numeric_limits<qint64>::min();
        const qint64 i = v.toInteger(sentinela);
        if (i == sentinela && d != -9223372036854775808.0)
            fallar(Clase::tipoDistinto, QStringLiteral("Expected to decode Int but found a fraction instead."));
        return i;
    }
    bool logico(const QJsonValue& v)
    {
        if (!v.isBool())
            tipoDistinto(QStringLiteral("Bool"), v);
        return v.toBool();
    }
    QJsonObject objeto(const QJsonValue& v)
    {
        if (!v.isObject())
            tipoDistinto(QStringLiteral("Dictionary"), v);
        return v.toObject();
    }
    QJsonArray arreglo(const QJsonValue& v)
    {
        if (!v.isArray())
            tipoDistinto(QStringLiteral("Array"), v);
        return v.toArray();
    }

    // Applies `elemento` to each entry with its zero-based index on the path, and stops at the
    // first faulty one. The element type of the result is whatever `elemento` returns; an empty
    // array gives an empty list.
    template<class F>
    auto lista(const QJsonValue& v, F elemento)
    {
        const QJsonArray a = arreglo(v);
        QList<decltype(elemento(v))> salida;
        salida.reserve(a.size());
        for (qsizetype k = 0; k < a.size(); ++k) {
            Entrar e(*this, k);
            salida.append(elemento(a.at(k)));
        }
        return salida;
    }

    // Absent and null mean the same here, "not given". A value that is present with the wrong type
    // still throws: optional does not mean that mistakes are ignored.
    template<class F>
    auto opcional(const QJsonObject& o, const QString& clave, F leer) -> std::optional<decltype(leer(QJsonValue()))>
    {
        const QJsonValue v = o.value(clave);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        Entrar e(*this, clave);
        return leer(v);
    }

    // Only an absent key counts as missing. A null one is passed to `leer`, which reports it as
    // empty.
    template<class F>
    auto requerido(const QJsonObject& o, const QString& clave, F leer)
    {
        const auto it = o.constFind(clave);
        // The missing key is not on the path yet, as no Entrar has been opened for it. It travels
        // separately, and describirErrorShow appends it.
        if (it == o.constEnd())
            fallar(Clase::faltaClave, QStringLiteral("No value associated with key \"%1\".").arg(clave), clave);
        Entrar e(*this, clave);
        return leer(it.value());
    }

    std::optional<QString> textoOpc(const QJsonObject& o, const QString& clave)
    {
        return opcional(o, clave, [this](const QJsonValue& v) { return texto(v); });
    }
    QString textoReq(const QJsonObject& o, const QString& clave)
    {
        return requerido(o, clave, [this](const QJsonValue& v) { return texto(v); });
    }
    std::optional<bool> logicoOpc(const QJsonObject& o, const QString& clave)
    {
        return opcional(o, clave, [this](const QJsonValue& v) { return logico(v); });
    }
    std::optional<double> numeroOpc(const QJsonObject& o, const QString& clave)
    {
        return opcional(o, clave, [this](const QJsonValue& v) { return numero(v); });
    }
    std::optional<qint64> enteroOpc(const QJsonObject& o, const QString& clave)
    {
        return opcional(o, clave, [this](const QJsonValue& v) { return entero(v); });
    }
    std::optional<QStringList> textosOpc(const QJsonObject& o, const QString& clave)
    {
        return opcional(o, clave, [this](const QJsonValue& v) {
            return QStringList(lista(v, [this](const QJsonValue& e) { return texto(e); }));
        });
    }

    // Texts that may come as a list of lines or as a number.
    QString flexible(const QJsonValue& v)
    {
        if (v.isString())
            return v.toString();
        // Each entry becomes one line: ["a", "b"] gives "a\nb", and an empty array gives an empty
        // text. Numbers are not accepted inside the list, only as the whole value.
        if (v.isArray()) {
            QStringList lineas;
            const QJsonArray a = v.toArray();
            for (const QJsonValue& e : a) {
                if (!e.isString())
                    fallar(Clase::tipoDistinto, QStringLiteral("se esperaba un texto"));
                lineas.append(e.toString());
            }
            return lineas.join(QLatin1Char('\n'));
        }
        if (v.isDouble()) {
            const double d = v.toDouble();
            // Whole numbers below 1e15 fit exactly in a double and in a qlonglong, so 3.0 is shown
            // as "3". Others use the shortest decimals that identify the value. Both follow the
            // default locale, so the separators in the text depend on the computer.
            if (std::round(d) == d && std::fabs(d) < 1e15)
                return QLocale().toString(static_cast<qlonglong>(d));
            return QLocale().toString(d, 'f', QLocale::FloatingPointShortest);
        }
        // These messages do not begin with "Expected", so describirErrorShow passes them on word
        // for word.
        fallar(Clase::tipoDistinto, QStringLiteral("se esperaba un texto"));
    }
    std::optional<QString> flexibleOpc(const QJsonObject& o, const QString& clave)
    {
        return opcional(o, clave, [this](const QJsonValue& v) { return flexible(v); });
    }
    // The value under `clave`, or under `alterna` when `clave` is absent or null.
    template<class F>
    auto conAlterna(const QJsonObject& o, const QString& clave, const QString& alterna, F leer)
    {
        // The choice depends on presence alone: if `clave` holds a value of the wrong type,
        // decoding fails there and `alterna` is not tried. Reading through `opcional` in both
        // cases puts the key actually used on the error path.
        const QJsonValue v = o.value(clave);
        if (!v.isUndefined() && !v.isNull())
            return opcional(o, clave, leer);
        return opcional(o, alterna, leer);
    }

    // A plain string is shorthand for an item with only a title. In the object form the title must
    // be a string; the numbers and lists that `flexible` allows in a slide's own title fail here.
    Item item(const QJsonValue& v)
    {
        if (v.isString())
            return Item{v.toString(), std::nullopt, std::nullopt};
        const QJsonObject o = objeto(v);
        Item i;
        i.titulo = textoReq(o, QStringLiteral("titulo"));
        i.texto = textoOpc(o, QStringLiteral("texto"));
        i.icono = textoOpc(o, QStringLiteral("icono"));
        return i;
    }
    QList<Item> items(const QJsonValue& v)
    {
        return lista(v, [this](const QJsonValue& e) { return item(e); });
    }

    Cifra cifra(const QJsonValue& v)
    {
        const QJsonObject o = objeto(v);
        Cifra c;
        const QJsonValue valor = o.value(QStringLiteral("valor"));
        // A JSON number and a text are kept in separate fields, and at most one of them is filled:
        // 45 goes to `numero`, "45" to `textoValor`. An absent or null value leaves both
        // untouched, and any other type fails as a wrong text.
        if (valor.isDouble())
            c.numero = valor.toDouble();
        else
            c.textoValor = textoOpc(o, QStringLiteral("valor"));
        c.prefijo = textoOpc(o, QStringLiteral("prefijo"));
        c.sufijo = textoOpc(o, QStringLiteral("sufijo"));
        c.decimales = enteroOpc(o, QStringLiteral("decimales"));
        c.etiqueta = textoOpc(o, QStringLiteral("etiqueta"));
        c.detalle = textoOpc(o, QStringLiteral("detalle"));
        return c;
    }

    Columna columna(const QJsonValue& v)
    {
        const QJsonObject o = objeto(v);
        Columna c;
        c.titulo = textoReq(o, QStringLiteral("titulo"));
        // A column without items, or with null, gets an empty list, so users of a Columna need no
        // check for absence.
        c.items = opcional(o, QStringLiteral("items"), [this](const QJsonValue& e) { return items(e); }).value_or(QList<Item>{});
        c.destacada = logicoOpc(o, QStringLiteral("destacada"));
        c.icono = textoOpc(o, QStringLiteral("icono"));
        return c;
    }

    Hito hito(const QJsonValue& v)
    {
        const QJsonObject o = objeto(v);
        Hito h;
        h.fecha = textoReq(o, QStringLiteral("fecha"));
        h.titulo = textoReq(o, QStringLiteral("titulo"));
        h.texto = textoOpc(o, QStringLiteral("texto"));
        h.destacado = logicoOpc(o, QStringLiteral("destacado"));
        h.icono = textoOpc(o, QStringLiteral("icono"));
        return h;
    }

    // The value has to be a JSON number: "12" in quotes fails here, while Punto::leerLineaCSV
    // parses its numbers from text.
    Punto punto(const QJsonValue& v)
    {
        const QJsonObject o = objeto(v);
        Punto p;
        p.etiqueta = textoReq(o, QStringLiteral("etiqueta"));
        p.valor = requerido(o, QStringLiteral("valor"), [this](const QJsonValue& e) { return numero(e); });
        p.destacado = logicoOpc(o, QStringLiteral("destacado"));
        return p;
    }

    // A string is kept as a path and nothing is opened here, so a missing CSV file does not stop
    // the show from loading. Paquete::leerPuntos reads it when the points are asked for.
    Datos datos(const QJsonValue& v)
    {
        if (v.isString())
            return Datos(v.toString());
        return Datos(lista(v, [this](const QJsonValue& e) { return punto(e); }));
    }

    Medio medio(const QJsonValue& v)
    {
        if (v.isString())
            return Medio{v.toString(), std::nullopt};
        const QJsonObject o = objeto(v);
        Medio m;
        // "imagen" wins when both keys are given. With neither, the required read reports "video"
        // as the missing field.
        if (auto imagen = textoOpc(o, QStringLiteral("imagen")))
            m.ruta = *imagen;
        else
            m.ruta = textoReq(o, QStringLiteral("video"));
        m.pie = textoOpc(o, QStringLiteral("pie"));
        return m;
    }

    Mensaje mensaje(const QJsonValue& v)
    {
        const QJsonObject o = objeto(v);
        Mensaje m;
        m.de = textoReq(o, QStringLiteral("de"));
        m.texto = textoReq(o, QStringLiteral("texto"));
        return m;
    }

    // Accepts the exact name, then an alias, then the name in lower case. Aliases are tried before
    // folding because some contain capitals, as "lineaDeTiempo" does. Folding covers only the real
    // names: "PORTADA" is accepted, but "Foto" is not, since the alias is "foto".
    Tipo tipo(const QJsonValue& v)
    {
        const QString t = texto(v);
        if (auto exacto = tipoDeTexto(t))
            return *exacto;
        const auto alias = aliasesDeTipo().constFind(t);
        if (alias != aliasesDeTipo().constEnd())
            return *alias;
        if (auto minusculas = tipoDeTexto(t.toLower()))
            return *minusculas;
        // The list of kinds is built from the table, so the message stays right when a kind is
        // added.
        QStringList raws;
        for (const DatosTipo& d : tablaTipos)
            raws.append(QString::fromUtf8(d.raw));
        fallar(Clase::corrupto,
               QStringLiteral("tipo «%1» no existe; los tipos son: %2").arg(t, raws.join(QStringLiteral(", "))));
    }

    // Only "tipo" is required. Every known field is read whatever the kind, so a malformed "hitos"
    // fails even on a cover slide, while unknown keys are ignored. Most texts go through
    // `flexible`, which also takes numbers and lists of lines.
    Diapositiva diapositiva(const QJsonValue& v)
    {
        const QJsonObject o = objeto(v);
        Diapositiva d;
        d.tipo = requerido(o, QStringLiteral("tipo"), [this](const QJsonValue& e) { return tipo(e); });
        d.notas = flexibleOpc(o, QStringLiteral("notas"));
        d.tiempo = numeroOpc(o, QStringLiteral("tiempo"));
        d.fondo = flexibleOpc(o, QStringLiteral("fondo"));
        d.revelar = logicoOpc(o, QStringLiteral("revelar"));
        // An unrecognised word leaves `marca` as it was instead of failing, unlike an unknown
        // "tipo", which stops the whole decoding.
        if (auto marca = flexibleOpc(o, QStringLiteral("marca"))) {
            if (*marca == QLatin1String("isotipo"))
                d.marca = FirmaMarca::isotipo;
            else if (*marca == QLatin1String("logotipo"))
                d.marca = FirmaMarca::logotipo;
            else if (*marca == QLatin1String("imagotipo"))
                d.marca = FirmaMarca::imagotipo;
            else if (*marca == QLatin1String("ninguna"))
                d.marca = FirmaMarca::ninguna;
        }
        d.titulo = flexibleOpc(o, QStringLiteral("titulo"));
        d.subtitulo = flexibleOpc(o, QStringLiteral("subtitulo"));
        d.autor = flexibleOpc(o, QStringLiteral("autor"));
        d.fecha = flexibleOpc(o, QStringLiteral("fecha"));
        d.numero = flexibleOpc(o, QStringLiteral("numero"));
        d.texto = flexibleOpc(o, QStringLiteral("texto"));
        d.resaltar = textosOpc(o, QStringLiteral("resaltar"));
        d.pie = flexibleOpc(o, QStringLiteral("pie"));
        d.nota = flexibleOpc(o, QStringLiteral("nota"));
        d.cifras = opcional(o, QStringLiteral("cifras"), [this](const QJsonValue& e) {
            return lista(e, [this](const QJsonValue& x) { return cifra(x); });
        });
        // Three fields have a second spelling: "puntos" for "items", "sufijo" for "unidad" and
        // "video" for "imagen". The result does not record which one was used, so an image and a
        // video arrive in the same field.
        d.items = conAlterna(o, QStringLiteral("items"), QStringLiteral("puntos"),
                             [this](const QJsonValue& e) { return items(e); });
        d.numerada = logicoOpc(o, QStringLiteral("numerada"));
        d.columnas = opcional(o, QStringLiteral("columnas"), [this](const QJsonValue& e) {
            return lista(e, [this](const QJsonValue& x) { return columna(x); });
        });
        d.hitos = opcional(o, QStringLiteral("hitos"), [this](const QJsonValue& e) {
            return lista(e, [this](const QJsonValue& x) { return hito(x); });
        });
        d.forma = flexibleOpc(o, QStringLiteral("forma"));
        d.datos = opcional(o, QStringLiteral("datos"), [this](const QJsonValue& e) { return datos(e); });
        d.unidad = conAlterna(o, QStringLiteral("unidad"), QStringLiteral("sufijo"),
                              [this](const QJsonValue& e) { return flexible(e); });
        d.prefijo = flexibleOpc(o, QStringLiteral("prefijo"));
        d.decimales = enteroOpc(o, QStringLiteral("decimales"));
        d.imagen = conAlterna(o, QStringLiteral("imagen"), QStringLiteral("video"),
                              [this](const QJsonValue& e) { return flexible(e); });
        d.imagenes = opcional(o, QStringLiteral("imagenes"), [this](const QJsonValue& e) {
            return lista(e, [this](const QJsonValue& x) { return medio(x); });
        });
        d.ajuste = flexibleOpc(o, QStringLiteral("ajuste"));
        d.disposicion = flexibleOpc(o, QStringLiteral("disposicion"));
        d.codigo = flexibleOpc(o, QStringLiteral("codigo"));
        d.lenguaje = flexibleOpc(o, QStringLiteral("lenguaje"));
        d.archivo = flexibleOpc(o, QStringLiteral("archivo"));
        d.mensajes = opcional(o, QStringLiteral("mensajes"), [this](const QJsonValue& e) {
            return lista(e, [this](const QJsonValue& x) { return mensaje(x); });
        });
        d.pregunta = flexibleOpc(o, QStringLiteral("pregunta"));
        d.opciones = textosOpc(o, QStringLiteral("opciones"));
        d.respuesta = enteroOpc(o, QStringLiteral("respuesta"));
        d.enlaces = textosOpc(o, QStringLiteral("enlaces"));
        d.extra = flexibleOpc(o, QStringLiteral("extra"));
        return d;
    }

    PreguntaPublico preguntaPublico(const QJsonValue& v)
    {
        if (v.isString())
            return PreguntaPublico{v.toString(), std::nullopt};
        const QJsonObject o = objeto(v);
        PreguntaPublico p;
        p.pregunta = textoReq(o, QStringLiteral("pregunta"));
        p.opciones = textosOpc(o, QStringLiteral("opciones"));
        return p;
    }

    EnlacePublico enlacePublico(const QJsonValue& v)
    {
        if (v.isString())
            return EnlacePublico{v.toString(), std::nullopt};
        const QJsonObject o = objeto(v);
        EnlacePublico e;
        e.url = textoReq(o, QStringLiteral("url"));
        e.texto = textoOpc(o, QStringLiteral("texto"));
        return e;
    }

    Publico publico(const QJsonValue& v)
    {
        const QJsonObject o = objeto(v);
        Publico p;
        p.preguntas = opcional(o, QStringLiteral("preguntas"), [this](const QJsonValue& e) {
                          return lista(e, [this](const QJsonValue& x) { return preguntaPublico(x); });
                      }).value_or(QList<PreguntaPublico>{});
        p.enlaces = opcional(o, QStringLiteral("enlaces"), [this](const QJsonValue& e) {
                        return lista(e, [this](const QJsonValue& x) { return enlacePublico(x); });
                    }).value_or(QList<EnlacePublico>{});
        // The cut comes after every entry has been decoded, so a malformed fifth question still
        // fails although it would have been dropped. With five valid ones the first three remain.
        if (p.preguntas.size() > 3)
            p.preguntas.resize(3);
        if (p.enlaces.size() > 8)
            p.enlaces.resize(8);
        return p;
    }

    MarcaShow marca(const QJsonValue& v)
    {
        const QJsonObject o = objeto(v);
        MarcaShow m;
        // Writes only when the key holds a text, so an absent or null key keeps the default that
        // MarcaShow was built with. The three logo paths are assigned directly, because for them
        // absence is a value of its own.
        const auto poner = [&](QString& campo, const char* clave) {
            if (auto t = textoOpc(o, QString::fromLatin1(clave)))
                campo = *t;
        };
        poner(m.nombre, "nombre");
        m.isotipo = textoOpc(o, QStringLiteral("isotipo"));
        m.logotipo = textoOpc(o, QStringLiteral("logotipo"));
        m.imagotipo = textoOpc(o, QStringLiteral("imagotipo"));
        poner(m.colorLogo, "colorLogo");
        poner(m.acento, "acento");
        poner(m.acentoSuave, "acentoSuave");
        poner(m.casco, "casco");
        poner(m.oscuro, "oscuro");
        poner(m.claro, "claro");
        poner(m.fuente, "fuente");
        poner(m.fuenteNumeros, "fuenteNumeros");
        poner(m.tema, "tema");
        return m;
    }

    Show show(const QJsonValue& v)
    {
        const QJsonObject o = objeto(v);
        Show s;
        if (auto t = textoOpc(o, QStringLiteral("titulo")))
            s.titulo = *t;
        s.autor = textoOpc(o, QStringLiteral("autor"));
        s.duracion = numeroOpc(o, QStringLiteral("duracion"));
        if (auto m = opcional(o, QStringLiteral("marca"), [this](const QJsonValue& e) { return marca(e); }))
            s.marca = *m;
        s.publico = opcional(o, QStringLiteral("publico"), [this](const QJsonValue& e) { return publico(e); });
        // The only key a show must have. An empty array is accepted, and normalizar then supplies
        // the joining slide. A missing "publico" likewise stays unset until normalizar fills it.
        s.diapositivas = requerido(o, QStringLiteral("diapositivas"), [this](const QJsonValue& e) {
            return lista(e, [this](const QJsonValue& x) { return diapositiva(x); });
        });
        return s;
    }

private:
    // Steps from the root to the value being read. The Entrar guards alone change it, so it is
    // empty again once a read ends, even after a fault.
    QList<FallaShow::Paso> ruta_;
};

} // namespace

// Builds the path as text and puts the reason after it. For a wrong type at keys "diapositivas",
// index 2, "titulo", the text grows to ".diapositivas[3].titulo", becomes "diapositiva
// [3].titulo", and the result is "show.json · diapositiva [3].titulo: no es del tipo esperado".
QString describirErrorShow(const FallaShow& falla)
{
    QString razon;
    QList<FallaShow::Paso> ruta = falla.ruta;
    switch (falla.clase) {
    case FallaShow::Clase::tipoDistinto:
        razon = falla.descripcion.startsWith(QLatin1String("Expected")) ? QStringLiteral("no es del tipo esperado")
                                                                        : falla.descripcion;
        break;
    case FallaShow::Clase::nulo: razon = QStringLiteral("está vacío"); break;
    case FallaShow::Clase::faltaClave:
        razon = QStringLiteral("falta este campo");
        ruta.append({falla.claveQueFalta, -1});
        break;
    case FallaShow::Clase::corrupto: razon = falla.descripcion; break;
    }
    QString camino;
    for (const FallaShow::Paso& p : ruta) {
        // Indices are stored from zero and shown from one, to match how a person counts slides.
        if (p.indice >= 0)
            camino += QLatin1Char('[') + QString::number(p.indice + 1) + QLatin1Char(']');
        else
            camino += QLatin1Char('.') + p.clave;
    }
    camino.replace(QStringLiteral("diapositivas["), QStringLiteral("diapositiva ["));
    // Each key brings its own leading dot, so a path that starts with a key has one too many. Dots
    // at the end appear when the last key is empty.
    while (camino.startsWith(QLatin1Char('.')))
        camino.remove(0, 1);
    while (camino.endsWith(QLatin1Char('.')))
        camino.chop(1);
    // A fault at the root, such as broken syntax, has no path to show.
    if (camino.isEmpty())
        return QStringLiteral("show.json: ") + razon;
    return QStringLiteral("show.json · ") + camino + QStringLiteral(": ") + razon;
}

QString describirErrorShow(const std::exception& error)
{
    // Only a FallaShow carries a path; an ErrorShow already holds its sentence, and anything else
    // is reduced to its what(), read as UTF-8.
    if (const auto* f = dynamic_cast<const FallaShow*>(&error))
        return describirErrorShow(*f);
    if (const auto* e = dynamic_cast<const ErrorShow*>(&error))
        return QStringLiteral("show.json: ") + e->mensaje;
    return QStringLiteral("show.json: ") + QString::fromUtf8(error.what());
}

// Both functions index the table directly, so they rely on its rows being in enumerator order.
QString textoTipo(Tipo tipo) { return QString::fromUtf8(tablaTipos[static_cast<int>(tipo)].raw); }
QString nombre(Tipo tipo) { return QString::fromUtf8(tablaTipos[static_cast<int>(tipo)].nombre); }

// Exact and case-sensitive. Aliases and folding to lower case are left to the callers that want
// them.
std::optional<Tipo> tipoDeTexto(const QString& raw)
{
    static const QHash<QString, Tipo> tabla = [] {
        QHash<QString, Tipo> t;
        for (const DatosTipo& d : tablaTipos)
            t.insert(QString::fromUtf8(d.raw), d.tipo);
        return t;
    }();
    const auto it = tabla.constFind(raw);
    if (it == tabla.constEnd())
        return std::nullopt;
    return *it;
}

const QList<Tipo>& todosLosTipos()
{
    static const QList<Tipo> todos = [] {
        QList<Tipo> l;
        for (const DatosTipo& d : tablaTipos)
            l.append(d.tipo);
        return l;
    }();
    return todos;
}

// Other spellings accepted for a kind, matched exactly, accents and capitals included. Both
// Lector::tipo and nombrarTipo look for a real name first, so an alias equal to one would have no
// effect. The decoded slide keeps only the Tipo, not the word that was written.
const QHash<QString, Tipo>& aliasesDeTipo()
{
    static const QHash<QString, Tipo> tabla{
        {QStringLiteral("titulo"), Tipo::portada},        {QStringLiteral("inicio"), Tipo::portada},
        {QStringLiteral("sección"), Tipo::seccion},       {QStringLiteral("capitulo"), Tipo::seccion},
        {QStringLiteral("cita"), Tipo::frase},            {QStringLiteral("numeros"), Tipo::cifras},
        {QStringLiteral("números"), Tipo::cifras},        {QStringLiteral("datos"), Tipo::cifras},
        {QStringLiteral("puntos"), Tipo::lista},          {QStringLiteral("comparación"), Tipo::comparacion},
        {QStringLiteral("versus"), Tipo::comparacion},    {QStringLiteral("timeline"), Tipo::linea},
        {QStringLiteral("lineaDeTiempo"), Tipo::linea},   {QStringLiteral("historia"), Tipo::linea},
        {QStringLiteral("gráfica"), Tipo::grafica},       {QStringLiteral("grafico"), Tipo::grafica},
        {QStringLiteral("gráfico"), Tipo::grafica},       {QStringLiteral("foto"), Tipo::imagen},
        {QStringLiteral("video"), Tipo::imagen},          {QStringLiteral("fotos"), Tipo::galeria},
        {QStringLiteral("código"), Tipo::codigo},         {QStringLiteral("conversacion"), Tipo::chat},
        {QStringLiteral("conversación"), Tipo::chat},     {QStringLiteral("encuesta"), Tipo::pregunta},
        {QStringLiteral("qr"), Tipo::unirse},             {QStringLiteral("sala"), Tipo::unirse},
        {QStringLiteral("final"), Tipo::cierre},          {QStringLiteral("gracias"), Tipo::cierre},
    };
    return tabla;
}

// Counts the clicks a slide takes to reveal its pieces. A list takes one per item, so 3 items give
// 3. Columns, milestones and messages take one fewer than their number, so 3 give 2, and one or
// none gives 0.
qint64 Diapositiva::contarPasos() const
{
    // `revelar` is optional: only an explicit false turns the steps off, and leaving it unset
    // keeps them.
    if (revelar == false)
        return 0;
    const auto menosUno = [](qsizetype n) { return std::max<qint64>(0, n - 1); };
    switch (tipo) {
    case Tipo::lista: return items ? items->size() : 0;
    case Tipo::comparacion: return columnas ? menosUno(columnas->size()) : 0;
    case Tipo::linea: return hitos ? menosUno(hitos->size()) : 0;
    case Tipo::chat: return mensajes ? menosUno(mensajes->size()) : 0;
    // Tests that an answer was given, not its value, so 0, the first option, still counts as a
    // step.
    case Tipo::pregunta: return respuesta ? 1 : 0;
    default: return 0;
    }
}

// Brings a "unirse" slide to the front and makes sure there is an audience section. Running it
// again changes nothing, because the slide is then at 0 and `publico` is set.
void Show::normalizar()
{
    qsizetype unirse = -1;
    for (qsizetype k = 0; k < diapositivas.size(); ++k) {
        if (diapositivas.at(k).tipo == Tipo::unirse) {
            unirse = k;
            break;
        }
    }
    // Only the first such slide moves and the rest keep their order: portada, lista, unirse
    // becomes unirse, portada, lista. Any later "unirse" stays among the others. When none exists,
    // one is added and every slide shifts by one from its place in the file.
    if (unirse > 0) {
        diapositivas.move(unirse, 0);
    } else if (unirse < 0) {
        const QJsonObject porDefecto{
            {QStringLiteral("tipo"), QStringLiteral("unirse")},
            {QStringLiteral("titulo"), QStringLiteral("Síguela desde tu teléfono")},
            {QStringLiteral("subtitulo"), QStringLiteral("Escanea el código. Te enviamos lo que te sirva de esta charla.")},
        };
        try {
            // The default goes through the same decoder as slides from the file, so its unset
            // fields get the same treatment. Should that fail, the show simply stays without the
            // slide.
            diapositivas.prepend(decodificarDiapositiva(porDefecto));
        } catch (const FallaShow&) {
        }
    }
    if (!publico) {
        try {
            publico = decodificarPublico(QJsonObject{{QStringLiteral("preguntas"), QJsonArray()},
                                                     {QStringLiteral("enlaces"), QJsonArray()}});
        } catch (const FallaShow&) {
        }
    }
}

// Gives a sentence with the position where the parser stopped, such as "Falta cerrar una lista
// (carácter 40).", or an empty text when there was no error.
QString describirFalloJSON(const QJsonParseError& error)
{
    QString que;
    switch (error.error) {
    case QJsonParseError::UnterminatedObject: que = QStringLiteral("Falta cerrar un objeto"); break;
    case QJsonParseError::MissingNameSeparator: que = QStringLiteral("Falta «:» después de un nombre"); break;
    case QJsonParseError::UnterminatedArray: que = QStringLiteral("Falta cerrar una lista"); break;
    case QJsonParseError::MissingValueSeparator: que = QStringLiteral("Falta una coma entre dos valores"); break;
    case QJsonParseError::IllegalValue: que = QStringLiteral("Hay un valor que no es válido"); break;
    case QJsonParseError::TerminationByNumber: que = QStringLiteral("El texto se acaba en mitad de un número"); break;
    case QJsonParseError::IllegalNumber: que = QStringLiteral("Hay un número que no es válido"); break;
    case QJsonParseError::IllegalEscapeSequence: que = QStringLiteral("Hay un carácter escapado que no es válido"); break;
    case QJsonParseError::IllegalUTF8String: que = QStringLiteral("Hay texto que no es UTF-8 válido"); break;
    case QJsonParseError::UnterminatedString: que = QStringLiteral("Falta cerrar unas comillas"); break;
    case QJsonParseError::MissingObject: que = QStringLiteral("Se esperaba un objeto"); break;
    case QJsonParseError::DeepNesting: que = QStringLiteral("Hay demasiados niveles anidados"); break;
    case QJsonParseError::DocumentTooLarge: que = QStringLiteral("El documento es demasiado grande"); break;
    case QJsonParseError::GarbageAtEnd: que = QStringLiteral("Sobra texto al final"); break;
    case QJsonParseError::NoError: return {};
    }
    return QStringLiteral("%1 (carácter %2).").arg(que).arg(error.offset);
}

Show decodificarShow(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Syntax faults use the class `corrupto` with an empty path, so describirErrorShow shows this
    // sentence unchanged after "show.json: ".
    if (error.error != QJsonParseError::NoError)
        throw FallaShow(FallaShow::Clase::corrupto, {}, describirFalloJSON(error));
    // An array is valid JSON but not a show. Passing it on as an array lets the reader refuse it
    // as the wrong type; doc.object() would turn it into an empty object and the message would
    // speak of a missing key.
    if (doc.isArray())
        return decodificarShow(QJsonValue(doc.array()));
    return decodificarShow(QJsonValue(doc.object()));
}

Show decodificarShow(const QJsonValue& raiz)
{
    Lector lector;
    return lector.show(raiz);
}

// Decodes a slide on its own, so error paths start at the slide: "titulo" instead of "diapositiva
// [3].titulo". normalizar uses it for its default slide.
Diapositiva decodificarDiapositiva(const QJsonValue& valor)
{
    Lector lector;
    return lector.diapositiva(valor);
}

Publico decodificarPublico(const QJsonValue& valor)
{
    Lector lector;
    return lector.publico(valor);
}

// Reads "label, value, highlight" from one line. "Enero;1,200;1" gives the label "Enero", the
// value 1200 and a highlighted point; a line with fewer than two fields or without a number gives
// nothing.
std::optional<Punto> Punto::leerLineaCSV(const QString& linea)
{
    // One semicolon anywhere makes it the separator of the whole line, which leaves commas free
    // for use inside numbers. Quotes do not protect a separator: the line is split first and
    // quotes are trimmed afterwards.
    const QChar separador = linea.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    QStringList campos = linea.split(separador);
    for (QString& campo : campos) {
        qsizetype a = 0;
        qsizetype b = campo.size();
        // Trims spaces and double quotes from both ends in any mixture, so a field written as
        // "Norte" in quotes becomes Norte. Quotes in the middle of a field are kept.
        const auto recortable = [](QChar c) {
            return c == QLatin1Char('"') || (c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                   || c.category() == QChar::Separator_Space;
        };
        while (a < b && recortable(campo.at(a)))
            ++a;
        while (b > a && recortable(campo.at(b - 1)))
            --b;
        campo = campo.mid(a, b - a);
    }
    if (campos.size() < 2)
        return std::nullopt;
    QString numero = campos.at(1);
    // Commas in the value count as thousands separators, so the decimal mark must be a point:
    // "1,200.5" is 1200.5. The C locale makes the result the same on every computer.
    numero.remove(QLatin1Char(','));
    bool bien = false;
    const double valor = QLocale::c().toDouble(numero, &bien);
    if (!bien || numero.isEmpty())
        return std::nullopt;
    Punto p;
    p.etiqueta = campos.at(0);
    p.valor = valor;
    // Any third field other than an empty one or "0" highlights the point, whatever the word.
    // Without a third field this is an explicit false, whereas a JSON point that omits the key
    // leaves it unset.
    p.destacado = campos.size() >= 3 && !campos.at(2).isEmpty() && campos.at(2) != QLatin1String("0");
    return p;
}
