/*
 * Describes slides by their type: the sample values a new one starts with, and the fields it has
 * with their kinds, options and columns. It also brings a presentation's content into a shape
 * where a join slide comes first and `publico` is an object, taking a missing join slide from the
 * same templates. The type is compared as plain text in each function, so a type added to one must
 * be added to the others too, or it falls to their last case.
 */
#include "presentations/document/CatalogoDiapositivas.h"

namespace {

// Short builders that let the templates below read as nested data: text, number, object and list.
Valor t(const QString& s) { return Valor::deTexto(s); }
Valor n(double d) { return Valor::deNumero(d); }
Valor o(std::initializer_list<std::pair<const QString, Valor>> pares) { return Valor::deObjeto(Valor::Objeto(pares)); }
Valor l(std::initializer_list<Valor> elementos) { return Valor::deLista(Valor::Lista(elementos)); }

using C = ColumnaEsquema::Tipo;

// The inner braces follow the order of TipoCampo's members: the case, the options, then the
// columns. A plain field leaves the last two empty.
CampoEsquema campo(const QString& clave, TipoCampo::Caso caso) { return {clave, TipoCampo{caso, {}, {}}}; }
CampoEsquema opcion(const QString& clave, QStringList opciones)
{
    return {clave, TipoCampo{TipoCampo::Caso::opcion, std::move(opciones), {}}};
}
// A field made of repeated rows. Each column describes one key of a row's object, so the column
// keys must match the keys the templates write.
CampoEsquema filas(const QString& clave, QList<ColumnaEsquema> columnas)
{
    return {clave, TipoCampo{TipoCampo::Caso::filas, {}, std::move(columnas)}};
}

// Built during static initialisation. listarCamposDeTipo copies them, so it must not be called
// from another file's static initialiser, where they may not exist yet.
const CampoEsquema titulo = campo(QStringLiteral("titulo"), TipoCampo::Caso::texto);
const CampoEsquema subtitulo = campo(QStringLiteral("subtitulo"), TipoCampo::Caso::texto);

} // namespace

// Any of these names counts as a join slide when normalizarContenido looks for one; the slide it
// adds when there is none is `unirse`.
const QSet<QString>& tiposDeUnirse()
{
    static const QSet<QString> tipos{QStringLiteral("unirse"), QStringLiteral("qr"), QStringLiteral("sala")};
    return tipos;
}

// Fills in the sample values in the branch for the type and adds `tipo` at the end, so no branch
// but the last writes it. The comparison is exact, including upper and lower case.
Valor::Objeto crearPlantillaDiapositiva(const QString& tipo)
{
    Valor::Objeto s;
    if (tipo == QLatin1String("portada")) {
        s = {{QStringLiteral("titulo"), t(QStringLiteral("Título de la presentación"))},
             {QStringLiteral("subtitulo"), t(QStringLiteral("Un subtítulo corto"))}};
    } else if (tipo == QLatin1String("seccion")) {
        s = {{QStringLiteral("numero"), t(QStringLiteral("01"))}, {QStringLiteral("titulo"), t(QStringLiteral("Una sección"))}};
    } else if (tipo == QLatin1String("frase")) {
        s = {{QStringLiteral("texto"), t(QStringLiteral("Una idea que valga la pena recordar."))}};
    } else if (tipo == QLatin1String("cifras")) {
        // The values are stored as numbers and the percent sign apart in `sufijo`, so the second
        // entry is 100 plus its sign. The first entry leaves the key out.
        s = {{QStringLiteral("titulo"), t(QStringLiteral("En números"))},
             {QStringLiteral("cifras"),
              l({o({{QStringLiteral("valor"), n(3)}, {QStringLiteral("etiqueta"), t(QStringLiteral("ideas"))}}),
                 o({{QStringLiteral("valor"), n(100)},
                    {QStringLiteral("sufijo"), t(QStringLiteral("%"))},
                    {QStringLiteral("etiqueta"), t(QStringLiteral("claridad"))}})})}};
    } else if (tipo == QLatin1String("lista")) {
        s = {{QStringLiteral("titulo"), t(QStringLiteral("Tres puntos"))},
             {QStringLiteral("items"), l({o({{QStringLiteral("titulo"), t(QStringLiteral("Primero"))}}),
                                          o({{QStringLiteral("titulo"), t(QStringLiteral("Segundo"))}}),
                                          o({{QStringLiteral("titulo"), t(QStringLiteral("Tercero"))}})})}};
    } else if (tipo == QLatin1String("comparacion")) {
        s = {{QStringLiteral("titulo"), t(QStringLiteral("Antes y ahora"))},
             {QStringLiteral("columnas"),
              l({o({{QStringLiteral("titulo"), t(QStringLiteral("Antes"))},
                    {QStringLiteral("icono"), t(QStringLiteral("hourglass"))},
                    {QStringLiteral("items"), l({t(QStringLiteral("Una cosa"))})}}),
                 o({{QStringLiteral("titulo"), t(QStringLiteral("Ahora"))},
                    {QStringLiteral("icono"), t(QStringLiteral("flash"))},
                    {QStringLiteral("destacada"), Valor::deBooleano(true)},
                    {QStringLiteral("items"), l({t(QStringLiteral("Otra cosa"))})}})})}};
    } else if (tipo == QLatin1String("linea")) {
        s = {{QStringLiteral("titulo"), t(QStringLiteral("Cómo llegamos aquí"))},
             {QStringLiteral("hitos"),
              l({o({{QStringLiteral("fecha"), t(QStringLiteral("2020"))}, {QStringLiteral("titulo"), t(QStringLiteral("El comienzo"))}}),
                 o({{QStringLiteral("fecha"), t(QStringLiteral("Hoy"))},
                    {QStringLiteral("titulo"), t(QStringLiteral("Ahora"))},
                    {QStringLiteral("destacado"), Valor::deBooleano(true)}})})}};
    } else if (tipo == QLatin1String("grafica")) {
        // Only the last point, 60 for 2026, carries `destacado`; the other two leave the key out
        // and do not store false.
        s = {{QStringLiteral("titulo"), t(QStringLiteral("Cómo crece"))},
             {QStringLiteral("datos"),
              l({o({{QStringLiteral("etiqueta"), t(QStringLiteral("2024"))}, {QStringLiteral("valor"), n(10)}}),
                 o({{QStringLiteral("etiqueta"), t(QStringLiteral("2025"))}, {QStringLiteral("valor"), n(24)}}),
                 o({{QStringLiteral("etiqueta"), t(QStringLiteral("2026"))},
                    {QStringLiteral("valor"), n(60)},
                    {QStringLiteral("destacado"), Valor::deBooleano(true)}})})}};
    } else if (tipo == QLatin1String("imagen")) {
        // The layout must be one of the options listarCamposDeTipo gives for `disposicion`. The
        // `imagen` key is not written, so a reader of a new slide has to accept its absence.
        s = {{QStringLiteral("disposicion"), t(QStringLiteral("izquierda"))},
             {QStringLiteral("titulo"), t(QStringLiteral("Una imagen"))},
             {QStringLiteral("texto"), t(QStringLiteral("Lo que muestra."))}};
    } else if (tipo == QLatin1String("galeria")) {
        s = {{QStringLiteral("titulo"), t(QStringLiteral("Galería"))}, {QStringLiteral("imagenes"), l({})}};
    } else if (tipo == QLatin1String("codigo")) {
        s = {{QStringLiteral("titulo"), t(QStringLiteral("El código"))},
             {QStringLiteral("archivo"), t(QStringLiteral("index.html"))},
             {QStringLiteral("lenguaje"), t(QStringLiteral("html"))},
             {QStringLiteral("codigo"), t(QStringLiteral("<h1>") + QStringLiteral("Hola, mundo") + QStringLiteral("</h1>"))}};
    } else if (tipo == QLatin1String("chat")) {
        s = {{QStringLiteral("titulo"), t(QStringLiteral("Una conversación"))},
             {QStringLiteral("mensajes"),
              l({o({{QStringLiteral("de"), t(QStringLiteral("Yo"))}, {QStringLiteral("texto"), t(QStringLiteral("¿Qué hacemos hoy?"))}}),
                 o({{QStringLiteral("de"), t(QStringLiteral("Tavro"))}, {QStringLiteral("texto"), t(QStringLiteral("Algo que ayude."))}})})}};
    } else if (tipo == QLatin1String("pregunta")) {
        // The options are plain texts and not row objects, as the `lista` kind in the field list
        // says. `respuesta` is left out.
        s = {{QStringLiteral("pregunta"), t(QStringLiteral("¿Qué crees?"))},
             {QStringLiteral("opciones"), l({t(QStringLiteral("Una")), t(QStringLiteral("Otra"))})}};
    } else if (tipo == QLatin1String("unirse")) {
        s = {{QStringLiteral("titulo"), t(QStringLiteral("Síguela desde tu teléfono"))},
             {QStringLiteral("subtitulo"), t(QStringLiteral("Escanea el código. Te enviamos lo que te sirva de esta charla."))}};
    } else {
        // Reached by `cierre` and by every name without a branch above, `qr` and `sala` included.
        s = {{QStringLiteral("titulo"), t(QStringLiteral("Gracias"))}, {QStringLiteral("subtitulo"), t(QStringLiteral("¿Preguntas?"))}};
        // Writes the type that was really built and returns at once. The shared line below would
        // store the name asked for, and an unknown name would then end up in the slide.
        s.insert(QStringLiteral("tipo"), t(QStringLiteral("cierre")));
        return s;
    }
    s.insert(QStringLiteral("tipo"), t(tipo));
    return s;
}

// Works on its own copy and returns it; keys other than `diapositivas` and `publico` pass through
// untouched. Running it again on its result changes nothing, since the join slide is then at index
// 0 and `publico` is an object.
Valor::Objeto normalizarContenido(Valor::Objeto contenido)
{
    const Valor previa = contenido.value(QStringLiteral("diapositivas"));
    // A value that is not a list counts as an empty one, so the result holds just the new join
    // slide.
    Valor::Lista diapositivas = previa.esLista() ? previa.lista() : Valor::Lista{};
    // Stays -1 when no join slide is found; 0 means it is already in place.
    qsizetype unirse = -1;
    for (qsizetype k = 0; k < diapositivas.size(); ++k) {
        const Valor& d = diapositivas.at(k);
        // An element that is not an object has no type to read. The search passes over it, but it
        // stays in the list.
        if (!d.esObjeto())
            continue;
        const Valor tipo = d.objeto().value(QStringLiteral("tipo"));
        // The kind is checked before the text is read, so a `tipo` that holds a number is simply
        // no match.
        if (tipo.esTexto() && tiposDeUnirse().contains(tipo.texto())) {
            unirse = k;
            // The first match is the one that counts; later join slides keep their place among the
            // others.
            break;
        }
    }
    // A list that already starts with a join slide is not written back. For the types portada,
    // lista, qr the index is 2, and the move gives qr, portada, lista, with the rest in their old
    // order. For portada alone the index is -1 and a new `unirse` slide goes in front.
    if (unirse != 0 || !previa.esLista()) {
        if (unirse > 0)
            diapositivas.move(unirse, 0);
        else if (unirse < 0)
            diapositivas.prepend(Valor::deObjeto(crearPlantillaDiapositiva(QStringLiteral("unirse"))));
        contenido.insert(QStringLiteral("diapositivas"), Valor::deLista(std::move(diapositivas)));
    }
    // An existing object is kept as it is, even when it lacks one of the two lists. Anything else
    // is replaced by an object with both lists empty.
    if (!contenido.value(QStringLiteral("publico")).esObjeto()) {
        contenido.insert(QStringLiteral("publico"), Valor::deObjeto({{QStringLiteral("preguntas"), Valor::deLista({})},
                                                                     {QStringLiteral("enlaces"), Valor::deLista({})}}));
    }
    return contenido;
}

// The result holds only the fields particular to the type; those in camposComunes are not
// included, so a caller that wants both has to join the two lists.
QList<CampoEsquema> listarCamposDeTipo(const QString& tipo)
{
    using K = TipoCampo::Caso;
    // The keys come in as pointers, which QStringLiteral cannot take, so they are converted at run
    // time. K is the kind of a whole field and C the kind of a column within a row: `numerada` is
    // one switch for the slide, while `destacado` is a switch in each row.
    const auto c = [](const char* clave, K caso) { return campo(QString::fromUtf8(clave), caso); };
    const auto col = [](const char* clave, C tipo) { return ColumnaEsquema{QString::fromUtf8(clave), tipo}; };
    if (tipo == QLatin1String("portada"))
        return {titulo, subtitulo, c("autor", K::texto), c("fecha", K::texto)};
    if (tipo == QLatin1String("seccion"))
        return {c("numero", K::texto), titulo, subtitulo};
    if (tipo == QLatin1String("frase"))
        return {c("texto", K::parrafo), c("autor", K::texto)};
    if (tipo == QLatin1String("cifras"))
        return {titulo, subtitulo,
                filas(QStringLiteral("cifras"), {col("valor", C::texto), col("prefijo", C::texto), col("sufijo", C::texto),
                                                 col("etiqueta", C::texto), col("detalle", C::texto)})};
    if (tipo == QLatin1String("lista"))
        return {titulo, subtitulo,
                filas(QStringLiteral("items"), {col("titulo", C::texto), col("texto", C::texto), col("icono", C::icono)}),
                c("numerada", K::interruptor)};
    // Here a row holds a list of its own: `items` is a column of kind `lista`, and the template
    // fills it with plain texts.
    if (tipo == QLatin1String("comparacion"))
        return {titulo, subtitulo,
                filas(QStringLiteral("columnas"), {col("titulo", C::texto), col("icono", C::icono),
                                                   col("destacada", C::interruptor), col("items", C::lista)})};
    if (tipo == QLatin1String("linea"))
        return {titulo, subtitulo,
                filas(QStringLiteral("hitos"), {col("fecha", C::texto), col("titulo", C::texto), col("texto", C::texto),
                                                col("icono", C::icono), col("destacado", C::interruptor)})};
    // `valor` is a numeric column, matching the numbers 10, 24 and 60 in the template. The prefix,
    // unit and decimals are fields of the whole chart and not of each point.
    if (tipo == QLatin1String("grafica"))
        return {titulo,
                subtitulo,
                opcion(QStringLiteral("forma"), {QStringLiteral("barras"), QStringLiteral("linea")}),
                filas(QStringLiteral("datos"), {col("etiqueta", C::texto), col("valor", C::numero), col("destacado", C::interruptor)}),
                c("prefijo", K::texto),
                c("unidad", K::texto),
                c("decimales", K::numero),
                c("nota", K::parrafo)};
    if (tipo == QLatin1String("imagen"))
        return {titulo,
                subtitulo,
                c("imagen", K::imagen),
                opcion(QStringLiteral("disposicion"),
                       {QStringLiteral("completa"), QStringLiteral("izquierda"), QStringLiteral("derecha"), QStringLiteral("centrada")}),
                opcion(QStringLiteral("ajuste"), {QStringLiteral("llenar"), QStringLiteral("encajar")}),
                c("texto", K::parrafo),
                filas(QStringLiteral("items"), {col("titulo", C::texto)}),
                c("pie", K::texto)};
    if (tipo == QLatin1String("galeria"))
        return {titulo, subtitulo, filas(QStringLiteral("imagenes"), {col("imagen", C::imagen), col("pie", C::texto)})};
    if (tipo == QLatin1String("codigo"))
        return {titulo, subtitulo, c("codigo", K::codigo), c("lenguaje", K::texto), c("archivo", K::texto)};
    if (tipo == QLatin1String("chat"))
        return {titulo, subtitulo, filas(QStringLiteral("mensajes"), {col("de", C::texto), col("texto", C::parrafo)})};
    if (tipo == QLatin1String("pregunta"))
        return {c("pregunta", K::texto), c("opciones", K::lista), c("respuesta", K::numero)};
    if (tipo == QLatin1String("cierre"))
        return {titulo, subtitulo, c("enlaces", K::lista)};
    // Serves the join types, whose template fills these same two fields, and any unknown type, so
    // the result is never empty.
    return {titulo, subtitulo};
}

// Built on the first call and kept for the life of the process, so the reference stays valid and
// callers share one list.
const QList<CampoEsquema>& camposComunes()
{
    static const QList<CampoEsquema> campos{
        opcion(QStringLiteral("fondo"), {QString(), QStringLiteral("claro"), QStringLiteral("oscuro"), QStringLiteral("acento")}),
        opcion(QStringLiteral("marca"),
               {QString(), QStringLiteral("isotipo"), QStringLiteral("logotipo"), QStringLiteral("imagotipo"), QStringLiteral("ninguna")}),
        campo(QStringLiteral("resaltar"), TipoCampo::Caso::lista),
        campo(QStringLiteral("revelar"), TipoCampo::Caso::interruptor),
        campo(QStringLiteral("tiempo"), TipoCampo::Caso::numero),
    };
    return campos;
}

// Decided by the key alone, whatever the slide type. Four digits let `tiempo` reach 9999, and one
// lets `decimales` reach 9. The nine digits for other keys stop at 999999999, which still fits in
// a 32-bit int, while ten digits could pass its limit of 2147483647.
int obtenerCifrasMaximas(const QString& clave)
{
    if (clave == QLatin1String("tiempo"))
        return 4;
    if (clave == QLatin1String("decimales"))
        return 1;
    if (clave == QLatin1String("respuesta"))
        return 2;
    if (clave == QLatin1String("duracion"))
        return 3;
    return 9;
}
