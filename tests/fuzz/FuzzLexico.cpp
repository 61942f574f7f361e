// The user's lexico.json as the video editor reads it, anew for every request: written where the
// console looks for it, then requests in the four languages go through the translation the request
// entry makes before any reader sees them, some of them built from the file's own phrases; and the
// speech lists go to the stumble finder, as a "quita donde me equivoqué" does. Whatever the file
// holds, a text taken as Spanish comes back unchanged and a translated one has no run of spaces.
#include "video/analysis/Equivocaciones.h"
#include "video/requests/Lexico.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>

namespace {

void traducir(const QString& texto)
{
    const Lexico::Traduccion t = Lexico::traducir(texto);
    if (t.codigo != u"es" && t.codigo != u"en" && t.codigo != u"pt" && t.codigo != u"fr")
        std::abort();
    if (t.codigo == u"es" && t.texto != texto)
        std::abort();
    if (t.codigo != u"es" && (t.texto.contains(QStringLiteral("  ")) || t.texto.startsWith(u' ') || t.texto.endsWith(u' ')))
        std::abort();
}

// Words as the speech recogniser gives them, with a stumble or two among them.
QList<EdicionVideoTipos::Palabra> habladas(const QStringList& textos)
{
    QList<EdicionVideoTipos::Palabra> palabras;
    double t = 0;
    for (const QString& texto : textos) {
        palabras.append({texto, t, t + 0.3});
        t += 0.4;
    }
    return palabras;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);  // lives to the end of the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo)
{
    {
        QFile archivo(Lexico::rutaUsuario());
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        archivo.write(reinterpret_cast<const char*>(datos), qint64(largo));
    }

    for (const QString& pedido : {QStringLiteral("quita el principio"), QStringLiteral("Remove the beginning"),
                                  QStringLiteral("add a text that says \u201CHello World\u201D at the top"),
                                  QStringLiteral("tire o final do vídeo"), QStringLiteral("enlève la fin où le chat ne sort pas")})
        traducir(pedido);

    // Requests made of the file's own phrases reach its patterns, its «que diga» and its end words.
    const Lexico::Datos leidos = Lexico::cargar();
    for (const Lexico::Datos::Idioma& idioma : leidos.idiomas) {
        QStringList partes;
        for (const QStringList& par : idioma.frases.mid(0, 6))
            partes += par.value(0) + QLatin1Char(' ') + par.value(1);
        partes += QStringLiteral("«hola»");
        partes += idioma.finTexto.value_or(QStringList{}).mid(0, 2);
        traducir(partes.join(QStringLiteral("  ")));
    }

    const Lexico::Datos::Habla& habla = leidos.habla;
    QStringList dichas = {QStringLiteral("hola"), QStringLiteral("hola"), QStringLiteral("a"), QStringLiteral("todos")};
    dichas += habla.muletillas.mid(0, 2);
    dichas += habla.correcciones.mid(0, 2);
    for (const QStringList& frase : habla.corregirDiciendo.mid(0, 2))
        dichas += frase;
    dichas += habla.enfasis.mid(0, 1) + habla.enfasis.mid(0, 1);
    for (const char* palabra : {"el", "gato", "el", "gato", "sale"})
        dichas << QString::fromLatin1(palabra);
    for (const Equivocacion& e : buscarEquivocaciones(habladas(dichas), habla.muletillas, habla.correcciones,
                                                      habla.corregirDiciendo, habla.enfasis))
        if (!(e.inicio <= e.fin))
            std::abort();
    return 0;
}
