/*
 * Works out a training project's settings from its folder and keeps the list of known folders in
 * the shared preferences. The constructor first picks defaults by looking for one script in the
 * folder, then lets consola.json override them field by field. Relative paths from those settings
 * become file URLs through resolverRuta. The folder list is read, changed and written back whole
 * under a single key, and both editing methods start from leerCarpetas, so they work on the file's
 * current content.
 */
#include "training/records/Proyecto.h"

#include "app/base/CarpetaModelo.h"
#include "platform/ArchivoRegular.h"
#include "platform/Preferencias.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QCoreApplication>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

const QString claveProyectos = QStringLiteral("proyectos");
constexpr qint64 maximoConsola = 1024 * 1024;

// Paths are compared as texts, with canonically equivalent spellings (composed or decomposed accents) equal.
bool mismaRuta(const QString& a, const QString& b)
{
    // Nothing else is evened out: "/datos/a" and "/datos/a/" count as different folders, and so do
    // a link and its target.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool contiene(const QStringList& lista, const QString& ruta)
{
    for (const QString& r : lista)
        if (mismaRuta(r, ruta))
            return true;
    return false;
}

QString carpetaDeUsuario(const QString& usuario)
{
    // getpwnam_r puts the record's strings in this buffer and pw_dir points into it, so the path
    // must be copied into a QString before returning. An unknown user is reported as success with
    // a null result, hence both tests; a record that does not fit also gives an empty path.
    std::vector<char> memoria(16384);
    passwd registro {};
    passwd* hallado = nullptr;
    if (getpwnam_r(usuario.toLocal8Bit().constData(), &registro, memoria.data(), memoria.size(), &hallado) != 0
        || !hallado || !hallado->pw_dir)
        return {};
    return QFile::decodeName(hallado->pw_dir);
}

// "~" and "~/x" go to the home folder; "~nombre/x" to that user's; an unknown user leaves the path alone.
QString expandirTilde(const QString& ruta)
{
    // Expects a path that starts with "~". "~ana/x" splits into "ana" and "/x"; "~" and "~/x" give
    // an empty user, which means the current one.
    const qsizetype barra = ruta.indexOf(u'/');
    const QString usuario = ruta.mid(1, barra < 0 ? -1 : barra - 1);
    const QString resto = barra < 0 ? QString() : ruta.mid(barra);
    const QString casa = usuario.isEmpty() ? QDir::homePath() : carpetaDeUsuario(usuario);
    if (casa.isEmpty())
        return ruta;
    // Avoids a doubled slash when the home folder is the root: "/" and "/x" give "/x".
    if (casa.endsWith(u'/') && resto.startsWith(u'/'))
        return casa.chopped(1) + resto;
    return casa + resto;
}

} // namespace

QString Proyecto::texto(Tipo tipo)
{
    switch (tipo) {
    case Tipo::tavro:
        return QStringLiteral("tavro");
    case Tipo::generico:
        return QStringLiteral("generico");
    case Tipo::lenguaje:
        return QStringLiteral("lenguaje");
    }
    return {};
}

std::optional<Proyecto::Tipo> Proyecto::tipoDesdeTexto(const QString& texto)
{
    // Compares with the output of texto, so the two directions cannot drift apart. A new type must
    // be added to this list as well as to the switch; the match is case-sensitive.
    for (Tipo t : {Tipo::tavro, Tipo::generico, Tipo::lenguaje})
        if (texto == Proyecto::texto(t))
            return t;
    return std::nullopt;
}

Proyecto::Proyecto(const QUrl& carpeta) : carpeta_(carpeta)
{
    const QString ruta = carpeta.toLocalFile();
    const QDir dir(ruta);

    if (QFileInfo::exists(dir.filePath(QStringLiteral("tavro/entrenar.py")))) {
        nombre = QStringLiteral("Tavro");
        descripcion = QStringLiteral(
            "Modelo de decisión: un estado y preguntas tipadas entran; decisiones calibradas salen.");
        tipo = Tipo::tavro;
        progreso = QStringLiteral("artefactos/progreso.json");
        log = QStringLiteral("artefactos/entrenamiento.log");
        fases = QStringList {QStringLiteral("cargando"), QStringLiteral("evaluando"), QStringLiteral("entrenando"),
                             QStringLiteral("calibrando"), QStringLiteral("listo")};
    } else {
        // fileName is empty for a path that ends in a slash, so trailing ones go first:
        // "/datos/run//" gives "run". The size test keeps the root's own slash.
        QString sinBarra = ruta;
        while (sinBarra.size() > 1 && sinBarra.endsWith(u'/'))
            sinBarra.chop(1);
        nombre = QFileInfo(sinBarra).fileName();
        tipo = Tipo::generico;
        progreso = QStringLiteral("progreso.json");
        log = QStringLiteral("entrenamiento.log");
    }

    // A few names and paths: a pipe, a device or a file past the cap is not a project's settings.
    const auto bytes = leerArchivoRegular(dir.filePath(QStringLiteral("consola.json")), maximoConsola);
    // Without a readable settings file, or with one that holds no JSON object, the defaults set
    // above stand.
    if (!bytes)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject())
        return;
    const QJsonObject o = doc.object();

    // Each key counts only with a value of its own kind; anything else leaves that field alone.
    if (const QJsonValue v = o.value(QStringLiteral("nombre")); v.isString())
        nombre = v.toString();
    if (const QJsonValue v = o.value(QStringLiteral("descripcion")); v.isString())
        descripcion = v.toString();
    if (const QJsonValue v = o.value(QStringLiteral("progreso")); v.isString())
        progreso = v.toString();
    if (const QJsonValue v = o.value(QStringLiteral("log")); v.isString())
        log = v.toString();
    if (const QJsonValue v = o.value(QStringLiteral("fases")); v.isArray()) {
        // One entry that is not text discards the whole list and keeps the default phases. An
        // empty array is accepted and replaces them with no phases.
        QStringList lista;
        bool todosTexto = true;
        for (const QJsonValue& f : v.toArray()) {
            if (!f.isString()) {
                todosTexto = false;
                break;
            }
            lista.append(f.toString());
        }
        if (todosTexto)
            fases = lista;
    }
    // An unknown type name keeps the detected type. Changing the type here does not touch the
    // paths or phases chosen above.
    if (const QJsonValue v = o.value(QStringLiteral("tipo")); v.isString())
        if (const auto t = tipoDesdeTexto(v.toString()))
            tipo = *t;
}

QUrl Proyecto::resolverRuta(const QString& ruta) const
{
    if (ruta.startsWith(u'/'))
        return QUrl::fromLocalFile(ruta);
    if (ruta.startsWith(u'~'))
        return QUrl::fromLocalFile(expandirTilde(ruta));
    QString base = carpeta_.toLocalFile();
    // Without this slash "/datos/run" and "a.log" would join into "/datos/runa.log".
    if (!base.endsWith(u'/'))
        base += u'/';
    return QUrl::fromLocalFile(base + ruta);
}

QStringList Proyecto::leerCarpetas()
{
    // Another console may have added or forgotten a folder since: the list is worked out from the file.
    Preferencias::compartidas().alDia();
    const QStringList guardadas = Preferencias::compartidas().lista(claveProyectos);
    // Callers get at least one folder: with nothing stored, the default model folder stands in
    // without being written.
    if (guardadas.isEmpty())
        return {carpetaModeloPorDefecto()};
    return guardadas;
}

void Proyecto::recordarCarpeta(const QString& ruta)
{
    QStringList lista = leerCarpetas();
    // Known already: nothing to write. A list of one reads back as text, which would not compare
    // equal to the list and would sync the settings file on every start.
    if (contiene(lista, ruta) && Preferencias::compartidas().contiene(claveProyectos))
        return;
    // A known folder gets this far only when the list is not stored yet, as with the default
    // folder on a first start. It is then saved without being added twice.
    if (!contiene(lista, ruta))
        lista.append(ruta);
    Preferencias::compartidas().poner(claveProyectos, lista);
}

void Proyecto::olvidarCarpeta(const QString& ruta)
{
    // Once the application object exists, this belongs on its thread; the list is read, changed
    // and written in separate steps.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    QStringList lista = leerCarpetas();
    // Removes every equivalent spelling of the path, not just the first.
    lista.removeIf([&](const QString& r) { return mismaRuta(r, ruta); });
    Preferencias::compartidas().poner(claveProyectos, lista);
}

bool operator==(const Proyecto& a, const Proyecto& b)
{
    return a.carpeta_ == b.carpeta_ && a.nombre == b.nombre && a.descripcion == b.descripcion && a.tipo == b.tipo
        && a.progreso == b.progreso && a.log == b.log && a.fases == b.fases;
}

size_t qHash(const Proyecto& p, size_t semilla)
{
    // Covers the same fields as the equality above, and a new field has to be added to both. The
    // has_value flags are hashed too, so an absent description and an empty one, which compare
    // unequal, feed different input to the hash.
    return qHashMulti(semilla, p.carpeta(), p.nombre, p.descripcion.has_value(), p.descripcion.value_or(QString()),
                      Proyecto::texto(p.tipo), p.progreso, p.log, p.fases.has_value(),
                      p.fases.value_or(QStringList()));
}
