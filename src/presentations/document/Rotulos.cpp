/*
 * Maps the raw words of show.json to Spanish labels and icon names through tables built on first
 * use and kept until the program ends. Field keys and option values have separate tables that
 * share one lookup, while icons sit in an ordered list that serves both the labels and the
 * catalogue. Names of slide kinds are not repeated here but come from the kind table and the
 * aliases behind Show.h. Unknown text is handed back as it came, except that an unknown kind gets
 * the star-burst icon.
 */
#include "presentations/document/Rotulos.h"

#include "presentations/document/Show.h"

#include <QHash>

namespace {

// Exact, case-sensitive lookup. A miss returns the key itself, so a field or value without a label
// still shows as something readable instead of an empty text.
QString buscar(const QHash<QString, QString>& tabla, const QString& clave)
{
    const auto it = tabla.constFind(clave);
    return it == tabla.constEnd() ? clave : *it;
}

} // namespace

// One table serves the slide, its nested rows and the brand, so a key has the same label wherever
// it appears: "titulo" reads "Título" for a slide, a column or a milestone. Changing an entry
// changes all those places. Different keys may share a label, as "texto" and "fuente" both read
// "Texto".
QString rotularCampo(const QString& clave)
{
    static const QHash<QString, QString> tabla{
        {QStringLiteral("titulo"), QStringLiteral("Título")},
        {QStringLiteral("subtitulo"), QStringLiteral("Subtítulo")},
        {QStringLiteral("autor"), QStringLiteral("Autor")},
        {QStringLiteral("fecha"), QStringLiteral("Fecha")},
        {QStringLiteral("numero"), QStringLiteral("Número")},
        {QStringLiteral("texto"), QStringLiteral("Texto")},
        {QStringLiteral("cifras"), QStringLiteral("Cifras")},
        {QStringLiteral("valor"), QStringLiteral("Valor")},
        {QStringLiteral("prefijo"), QStringLiteral("Antes")},
        {QStringLiteral("sufijo"), QStringLiteral("Después")},
        {QStringLiteral("etiqueta"), QStringLiteral("Etiqueta")},
        {QStringLiteral("detalle"), QStringLiteral("Detalle")},
        {QStringLiteral("items"), QStringLiteral("Puntos")},
        {QStringLiteral("icono"), QStringLiteral("Icono")},
        {QStringLiteral("numerada"), QStringLiteral("Numerada")},
        {QStringLiteral("columnas"), QStringLiteral("Columnas")},
        {QStringLiteral("destacada"), QStringLiteral("Destacada")},
        {QStringLiteral("hitos"), QStringLiteral("Momentos")},
        {QStringLiteral("destacado"), QStringLiteral("Destacado")},
        {QStringLiteral("forma"), QStringLiteral("Forma")},
        {QStringLiteral("datos"), QStringLiteral("Datos")},
        {QStringLiteral("unidad"), QStringLiteral("Unidad")},
        {QStringLiteral("decimales"), QStringLiteral("Decimales")},
        {QStringLiteral("nota"), QStringLiteral("Nota")},
        {QStringLiteral("imagen"), QStringLiteral("Imagen")},
        {QStringLiteral("disposicion"), QStringLiteral("Disposición")},
        {QStringLiteral("ajuste"), QStringLiteral("Ajuste")},
        {QStringLiteral("pie"), QStringLiteral("Pie")},
        {QStringLiteral("imagenes"), QStringLiteral("Imágenes")},
        {QStringLiteral("codigo"), QStringLiteral("Código")},
        {QStringLiteral("lenguaje"), QStringLiteral("Lenguaje")},
        {QStringLiteral("archivo"), QStringLiteral("Archivo")},
        {QStringLiteral("mensajes"), QStringLiteral("Mensajes")},
        {QStringLiteral("de"), QStringLiteral("Quién habla")},
        {QStringLiteral("pregunta"), QStringLiteral("Pregunta")},
        {QStringLiteral("opciones"), QStringLiteral("Opciones")},
        {QStringLiteral("respuesta"), QStringLiteral("Respuesta correcta (0 = la primera)")},
        {QStringLiteral("enlaces"), QStringLiteral("Enlaces")},
        {QStringLiteral("fondo"), QStringLiteral("Fondo")},
        {QStringLiteral("marca"), QStringLiteral("Marca en la diapositiva")},
        {QStringLiteral("resaltar"), QStringLiteral("Palabras resaltadas")},
        {QStringLiteral("revelar"), QStringLiteral("Un clic por pieza")},
        {QStringLiteral("tiempo"), QStringLiteral("Segundos")},
        {QStringLiteral("nombre"), QStringLiteral("Nombre")},
        {QStringLiteral("acento"), QStringLiteral("Acento")},
        {QStringLiteral("acentoSuave"), QStringLiteral("Acento suave")},
        {QStringLiteral("oscuro"), QStringLiteral("Oscuro")},
        {QStringLiteral("claro"), QStringLiteral("Claro")},
        {QStringLiteral("casco"), QStringLiteral("Base de los botones")},
        {QStringLiteral("tema"), QStringLiteral("Fondo de la presentación")},
        {QStringLiteral("fuente"), QStringLiteral("Texto")},
        {QStringLiteral("fuenteNumeros"), QStringLiteral("Números")},
        {QStringLiteral("isotipo"), QStringLiteral("Isotipo")},
        {QStringLiteral("logotipo"), QStringLiteral("Logotipo")},
        {QStringLiteral("imagotipo"), QStringLiteral("Imagotipo")},
    };
    return buscar(tabla, clave);
}

// Labels values, not keys, which is why words such as "claro" and "isotipo" appear here as well as
// in the field table. The two tables can then diverge without affecting each other.
QString rotularOpcion(const QString& valor)
{
    static const QHash<QString, QString> tabla{
        {QString(), QStringLiteral("Automático")},
        {QStringLiteral("claro"), QStringLiteral("Claro")},
        {QStringLiteral("oscuro"), QStringLiteral("Oscuro")},
        {QStringLiteral("acento"), QStringLiteral("Acento")},
        {QStringLiteral("isotipo"), QStringLiteral("Isotipo")},
        {QStringLiteral("logotipo"), QStringLiteral("Logotipo")},
        {QStringLiteral("imagotipo"), QStringLiteral("Imagotipo")},
        {QStringLiteral("ninguna"), QStringLiteral("Ninguna")},
        {QStringLiteral("barras"), QStringLiteral("Barras")},
        {QStringLiteral("linea"), QStringLiteral("Línea")},
        {QStringLiteral("completa"), QStringLiteral("Completa")},
        {QStringLiteral("izquierda"), QStringLiteral("Imagen a la izquierda")},
        {QStringLiteral("derecha"), QStringLiteral("Imagen a la derecha")},
        {QStringLiteral("centrada"), QStringLiteral("Centrada")},
        {QStringLiteral("llenar"), QStringLiteral("Llenar")},
        {QStringLiteral("encajar"), QStringLiteral("Encajar")},
        {QStringLiteral("tinta"), QStringLiteral("Del texto")},
        {QStringLiteral("original"), QStringLiteral("Original")},
    };
    // Qt compares a null and an empty QString as equal, so an unset value and an empty one both
    // reach the first entry and read "Automático".
    return buscar(tabla, valor.isNull() ? QString(QLatin1String("")) : valor);
}

namespace {

// A list of pairs instead of a hash because the order matters: catalogoIconos hands it out as it
// stands, with the empty "no icon" entry first. A new icon added here appears in both the
// catalogue and the labels.
const QList<std::pair<QString, QString>>& iconos()
{
    static const QList<std::pair<QString, QString>> tabla{
        {QString(), QStringLiteral("Ninguna")},
        {QStringLiteral("checkmark"), QStringLiteral("Visto bueno")},
        {QStringLiteral("flash"), QStringLiteral("Rayo")},
        {QStringLiteral("hourglass"), QStringLiteral("Reloj de arena")},
        {iconoDestellos, QStringLiteral("Destellos")},
        {QStringLiteral("people"), QStringLiteral("Personas")},
        {QStringLiteral("happy"), QStringLiteral("Sonrisa")},
        {QStringLiteral("school"), QStringLiteral("Escuela")},
        {QStringLiteral("eye"), QStringLiteral("Ojo")},
        {QStringLiteral("code-slash"), QStringLiteral("Código")},
        {QStringLiteral("stats-chart"), QStringLiteral("Gráfica")},
        {QStringLiteral("color-palette"), QStringLiteral("Paleta")},
        {QStringLiteral("chatbubble-ellipses"), QStringLiteral("Conversación")},
        {QStringLiteral("trophy"), QStringLiteral("Trofeo")},
        {QStringLiteral("time"), QStringLiteral("Reloj")},
        {QStringLiteral("flag"), QStringLiteral("Bandera")},
        {QStringLiteral("server"), QStringLiteral("Servidor")},
        {QStringLiteral("laptop"), QStringLiteral("Computadora")},
        {QStringLiteral("phone-portrait"), QStringLiteral("Teléfono")},
        {QStringLiteral("globe"), QStringLiteral("Mundo")},
        {QStringLiteral("heart"), QStringLiteral("Corazón")},
    };
    return tabla;
}

} // namespace

// Scans the list in order. A null or empty name gives "Ninguna"; a name outside the catalogue,
// such as the "list" that buscarIconoDeTipo can return, comes back unchanged.
QString rotularIcono(const QString& icono)
{
    for (const auto& [nombreIcono, rotulo] : iconos())
        if (nombreIcono == icono || (nombreIcono.isEmpty() && icono.isEmpty()))
            return rotulo;
    return icono;
}

// Derived once from the pairs, so the catalogue cannot drift from the labels. The reference stays
// valid until the program ends.
const QStringList& catalogoIconos()
{
    static const QStringList catalogo = [] {
        QStringList l;
        for (const auto& par : iconos())
            l.append(par.first.isNull() ? QString(QLatin1String("")) : par.first);
        return l;
    }();
    return catalogo;
}

// Expects the exact raw name of a kind. Aliases are not resolved, so "foto" gets the default star
// burst and not the "image" icon of "imagen". Several of these icons, "qr-code" and "help-circle"
// among them, are not in the catalogue offered for items.
QString buscarIconoDeTipo(const QString& tipo)
{
    static const QHash<QString, QString> tabla{
        {QStringLiteral("portada"), iconoDestellos},
        {QStringLiteral("seccion"), QStringLiteral("flag")},
        {QStringLiteral("frase"), QStringLiteral("chatbubble-ellipses")},
        {QStringLiteral("cifras"), QStringLiteral("trophy")},
        {QStringLiteral("lista"), QStringLiteral("list")},
        {QStringLiteral("comparacion"), QStringLiteral("swap-horizontal")},
        {QStringLiteral("linea"), QStringLiteral("time")},
        {QStringLiteral("grafica"), QStringLiteral("stats-chart")},
        {QStringLiteral("imagen"), QStringLiteral("image")},
        {QStringLiteral("galeria"), QStringLiteral("images")},
        {QStringLiteral("codigo"), QStringLiteral("code-slash")},
        {QStringLiteral("chat"), QStringLiteral("chatbubbles")},
        {QStringLiteral("pregunta"), QStringLiteral("help-circle")},
        {QStringLiteral("unirse"), QStringLiteral("qr-code")},
        {QStringLiteral("cierre"), QStringLiteral("happy")},
    };
    return tabla.value(tipo, iconoDestellos);
}

// Tries the exact kind first, then the aliases: "foto" is no kind, its alias leads to
// Tipo::imagen, and the result is "Imagen". Case is not folded here, so "PORTADA" comes back as it
// is although the decoder accepts it.
QString nombrarTipo(const QString& tipo)
{
    // Checked before the kind table, whose own name for this kind is the shorter "Únete".
    if (tipo == QLatin1String("unirse"))
        return QStringLiteral("Únete (QR)");
    if (auto t = tipoDeTexto(tipo))
        return nombre(*t);
    const auto alias = aliasesDeTipo().constFind(tipo);
    if (alias != aliasesDeTipo().constEnd())
        return nombre(*alias);
    return tipo;
}
