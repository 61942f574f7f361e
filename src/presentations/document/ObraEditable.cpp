/*
 * Holds one presentation as an editable JSON tree, with undo and redo, a delayed save to disk or
 * cloud, and merging of versions that come from elsewhere. An edit works on a copy of contenido_,
 * stacks the old tree, then confirmarCon swaps the new one in, decodes it into paquete_ and starts
 * the save timer. Saving and reloading are coroutines on one object: enCurso_, recargando_,
 * espera_ and estado_ tell each what the others are doing, and both wait for a running save before
 * they begin. version_ is the cloud version the tree is based on and goes out with each cloud
 * save.
 */
#include "presentations/document/ObraEditable.h"

#include "platform/ProximaSenal.h"
#include "presentations/document/CatalogoDiapositivas.h"
#include "presentations/document/MiCuenta.h"
#include "service/RelojServicio.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>


#include <algorithm>

namespace {

// 256 MiB, or 268,435,456 bytes; the constructor and leerDisco pass the same limit, so a file that
// opens can also be reloaded.
constexpr qint64 maximoShow = qint64(256) * 1024 * 1024;

// The removal rule of the field edits.
void ponerClave(Valor::Objeto& objeto, const QString& clave, const std::optional<Valor>& valor)
{
    // No value and an empty value are treated alike: the key goes away, so clearing a field leaves
    // no blank entry in the tree.
    if (!valor || valor->vacio())
        objeto.remove(clave);
    else
        objeto.insert(clave, *valor);
}

// Returns a copy, so whoever changes the list has to insert it back under "diapositivas", as the
// slide edits below do.
Valor::Lista diapositivasDe(const Valor::Objeto& arbol) { return arbol.value(QStringLiteral("diapositivas")).lista(); }

// Declared ahead because the two functions call each other, one level of the tree at a time.
bool llevarCambio(const Valor& antes, const Valor& despues, Valor& destino);

// Object keys and same-length lists are followed down; anything else is one value.
bool llevarCambioObjeto(const Valor::Objeto& antes, const Valor::Objeto& despues, Valor::Objeto& destino)
{
    // The union of both key sets, so that keys the change removed and keys it added are visited as
    // well as altered ones.
    QStringList claves = antes.keys();
    for (const QString& c : despues.keys())
        if (!antes.contains(c))
            claves << c;
    for (const QString& c : std::as_const(claves)) {
        const auto a = antes.constFind(c);
        const auto d = despues.constFind(c);
        const auto t = destino.find(c);
        const bool enA = a != antes.cend(), enD = d != despues.cend(), enT = t != destino.end();
        // A key the change did not touch keeps whatever destino has there, even if that differs
        // from both trees.
        if (enA && enD && *a == *d)
            continue;
        if (enA && enD) {
            // The key was altered: destino must still have it, and the recursion edits its value
            // in place through the iterator.
            if (!enT || !llevarCambio(*a, *d, *t))
                return false;
        } else if (enA) {
            // The key was removed: fine if destino already lacks it or still holds the old value,
            // but a different value there would be lost, so the changes meet.
            if (enT && *t != *a)
                return false;
            destino.remove(c);
        } else if (enT) {
            // Both sides added the same key; that is no clash as long as they gave it the same
            // value.
            if (*t != *d)
                return false;
        } else {
            destino.insert(c, *d);
        }
    }
    return true;
}

// Carries the change antes→despues into destino, a tree that agreed with antes wherever that
// change reaches; false when destino differs there (the two changes meet).
bool llevarCambio(const Valor& antes, const Valor& despues, Valor& destino)
{
    // Without a change there is nothing to carry, so destino may differ here freely.
    if (antes == despues)
        return true;
    // Objects of another kind (a slide replaced by one of another type) are other things.
    const auto mismoTipo = [&] {
        const QString tipo = QStringLiteral("tipo");
        return antes.objeto().value(tipo) == despues.objeto().value(tipo) && antes.objeto().value(tipo) == destino.objeto().value(tipo);
    };
    if (antes.esObjeto() && despues.esObjeto() && destino.esObjeto() && mismoTipo()) {
        // Works on a copy and assigns it back on success, so a clash deeper down leaves destino as
        // it was.
        Valor::Objeto o = destino.objeto();
        if (!llevarCambioObjeto(antes.objeto(), despues.objeto(), o))
            return false;
        destino = Valor::deObjeto(std::move(o));
        return true;
    }
    const qsizetype n = antes.lista().size();
    // A list is followed element by element only when one element changed in place: a move, or
    // changes to several, may have put another element where the user's step was.
    const auto enSuSitio = [&] {
        // All three lists need the same length; otherwise an index could mean different elements
        // in each of them.
        if (!antes.esLista() || !despues.esLista() || !destino.esLista() || despues.lista().size() != n ||
            destino.lista().size() != n)
            return false;
        qsizetype cambiados = 0;
        for (qsizetype i = 0; i < n; ++i)
            if (antes.lista().at(i) != despues.lista().at(i))
                ++cambiados;
        return cambiados == 1;
    };
    if (enSuSitio()) {
        Valor::Lista l = destino.lista();
        // With antes [A,B,C], despues [A,B2,C] and destino [A9,B,C], the result is [A9,B2,C]: A
        // and C return at once as unchanged, and B is followed down.
        for (qsizetype i = 0; i < n; ++i)
            if (!llevarCambio(antes.lista().at(i), despues.lista().at(i), l[i]))
                return false;
        destino = Valor::deLista(std::move(l));
        return true;
    }
    // The value is taken whole from here on. If destino already has the new one there is nothing
    // to do; if it has neither the old nor the new, replacing it would erase another edit.
    if (destino == despues)
        return true;
    if (destino != antes)
        return false;
    destino = despues;
    return true;
}

} // namespace

// Throws ErrorShow when show.json can't be read, doesn't parse or isn't an object. A tree that
// parses but can't be decoded as a show does not throw: revalidar keeps the given package and sets
// aviso_. Without a cuentaId the document saves to disk alone.
ObraEditable::ObraEditable(const Paquete& paquete, std::optional<qint64> cuentaId, qint64 version, MiCuenta* cuenta,
                           RelojServicio* reloj, QObject* parent)
    : QObject(parent),
      paquete_(paquete),
      carpeta_(paquete.carpeta),
      json_(paquete.json),
      cuentaId_(cuentaId),
      version_(version),
      cuenta_(cuenta ? cuenta : &MiCuenta::compartida()),
      reloj_(reloj ? reloj : &RelojServicio::sistema())
{
    const auto bytes = leerArchivoRegular(json_, maximoShow);
    if (!bytes)
        throw ErrorShow(QStringLiteral("No se pudo leer %1.").arg(json_));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw ErrorShow(describirFalloJSON(error));
    if (!doc.isObject())
        throw ErrorShow(QStringLiteral("show.json no es JSON válido."));
    // Normalised on the way in, as edits and reloads are, so that arbolesIguales compares trees of
    // the same form and doesn't take a mere difference in form for an edit.
    contenido_ = normalizarContenido(Valor::leerJSON(doc.object()).objeto());
    revalidar();
}

ObraEditable::~ObraEditable() = default;

void ObraEditable::ponerSeleccion(int seleccion)
{
    // Only the lower end is limited here. Code that uses the selection cuts it to the last slide
    // itself, so a selection of 7 with three slides reads index 2.
    seleccion = std::max(0, seleccion);
    if (seleccion == seleccion_)
        return;
    seleccion_ = seleccion;
    emit cambio();
}

void ObraEditable::ponerModo(Modo modo)
{
    if (modo == modo_)
        return;
    modo_ = modo;
    emit cambio();
}

void ObraEditable::ponerRepeticion(int repeticion)
{
    if (repeticion == repeticion_)
        return;
    repeticion_ = repeticion;
    emit cambio();
}

void ObraEditable::ponerEstado(Estado estado)
{
    if (estado == estado_)
        return;
    estado_ = std::move(estado);
    emit cambio();
}

// Swaps the tree without touching history, validation, state or the save timer; recargar, which
// calls it, sees to those itself.
void ObraEditable::ponerContenido(Valor::Objeto arbol)
{
    const Valor::Objeto antes = std::exchange(contenido_, std::move(arbol));
    seguirCambio(antes);
    emit cambio();
}

// Decodes the tree into a Show. paquete_ is replaced only after decoding and normalising both
// succeed, so while an edit leaves the tree invalid the last valid package stays in use and aviso_
// says what is wrong.
void ObraEditable::revalidar()
{
    std::optional<QString> aviso;
    try {
        Show show = decodificarShow(Valor::deObjeto(contenido_).convertirEnJSON());
        show.normalizar();
        paquete_ = Paquete{carpeta_, json_, std::move(show)};
    } catch (const FallaShow& falla) {
        aviso = describirErrorShow(falla);
    } catch (const ErrorShow& e) {
        aviso = e.mensaje;
    } catch (const std::exception& e) {
        aviso = QString::fromUtf8(e.what());
    }
    // Sent after each successful decoding, whereas cambio below goes out only when the warning
    // appears, changes or clears.
    if (!aviso)
        emit paqueteCambio();
    if (aviso != aviso_) {
        aviso_ = aviso;
        emit cambio();
    }
}

QString ObraEditable::leerTitulo() const
{
    const Valor t = contenido_.value(QStringLiteral("titulo"));
    return t.esTexto() ? t.texto() : QString();
}

QList<Valor::Objeto> ObraEditable::listarDiapositivas() const
{
    QList<Valor::Objeto> salida;
    for (const Valor& d : diapositivasDe(contenido_))
        salida.append(d.objeto());
    return salida;
}

Valor::Objeto ObraEditable::leerDiapositivaElegida() const
{
    const Valor::Lista lista = diapositivasDe(contenido_);
    if (lista.isEmpty())
        return {};
    return lista.at(std::min<qsizetype>(seleccion_, lista.size() - 1)).objeto();
}

Valor::Objeto ObraEditable::leerMarca() const { return contenido_.value(QStringLiteral("marca")).objeto(); }
Valor::Objeto ObraEditable::leerPublico() const { return contenido_.value(QStringLiteral("publico")).objeto(); }

// Passes no map, which suits edits that don't insert, remove or reorder slides one by one.
void ObraEditable::editar(const std::function<void(Valor::Objeto&)>& cambioArbol) { editarCon(cambioArbol, std::nullopt); }

// The one way new edits enter the history. The map gives, for each old slide index, its new index,
// or -1 if the slide is gone; it is stacked with the tree so undo and redo can tell where slides
// went.
void ObraEditable::editarCon(const std::function<void(Valor::Objeto&)>& cambioArbol, std::optional<Mapa> mapa)
{
    Valor::Objeto copia = contenido_;
    cambioArbol(copia);
    copia = normalizarContenido(std::move(copia));
    // An edit that changes nothing after normalising leaves the history, the redo steps and the
    // saved state alone.
    if (arbolesIguales(copia, contenido_))
        return;
    atras_.append(contenido_);
    // The two lists run in step, index for index: whatever adds to or removes from one must do the
    // same to the other.
    mapasAtras_.append(mapa);
    if (atras_.size() > maximoDeshacer) {
        atras_.removeFirst();
        mapasAtras_.removeFirst();
    }
    // The redo trees followed from the state just left, so they no longer apply. The cut flag is
    // cleared too, because redo is now empty through the user's own edit and not through a change
    // elsewhere.
    adelante_.clear();
    mapasAdelante_.clear();
    adelanteCortada_ = false;
    confirmarCon(std::move(copia), mapa);
}

void ObraEditable::reemplazarContenido(Valor::Objeto nuevo)
{
    editar([&nuevo](Valor::Objeto& arbol) { arbol = std::move(nuevo); });
}

void ObraEditable::confirmar(Valor::Objeto arbol) { confirmarCon(std::move(arbol), std::nullopt); }

void ObraEditable::confirmarCon(Valor::Objeto arbol, const std::optional<Mapa>& mapa)
{
    const Valor::Objeto antes = std::exchange(contenido_, std::move(arbol));
    seguirCambio(antes, mapa);
    revalidar();
    // A conflict outlasts further edits: guardar returns at once in that state, so the timer
    // started below sends nothing until a reload has set the state to saved.
    if (estado_.caso != Estado::Caso::conflicto)
        ponerEstado(Estado{Estado::Caso::sinGuardar, {}});
    programarGuardado();
    emit cambio();
}

void ObraEditable::deshacer()
{
    if (atras_.isEmpty())
        return;
    Valor::Objeto previo = atras_.takeLast();
    const std::optional<Mapa> mapa = mapasAtras_.takeLast();
    // Counted before the tree is swapped, since the inverse map starts from the tree being left.
    // After adding a slide to three, the stored map is {0,1,3} and this count is 4.
    const qsizetype ahora = diapositivasDe(contenido_).size();
    adelante_.append(contenido_);
    // The forward map is kept as it was, not inverted, because redo goes in the original
    // direction.
    mapasAdelante_.append(mapa);
    confirmarCon(std::move(previo), mapa ? std::optional(invertir(mapa, ahora)) : std::nullopt);
}

void ObraEditable::rehacer()
{
    if (adelante_.isEmpty())
        return;
    Valor::Objeto siguiente = adelante_.takeLast();
    const std::optional<Mapa> mapa = mapasAdelante_.takeLast();
    // No trimming is needed: undo and redo only move steps between the two stacks, so the limit
    // kept by editarCon still holds.
    atras_.append(contenido_);
    mapasAtras_.append(mapa);
    confirmarCon(std::move(siguiente), mapa);
}

void ObraEditable::cambiarCampoDiapositiva(int indice, const QString& clave, const std::optional<Valor>& valor)
{
    const Valor lista = contenido_.value(QStringLiteral("diapositivas"));
    // Checks index and type up front, so the callback can index the list without checks; a bad
    // index is silently ignored.
    if (!lista.esLista() || indice < 0 || indice >= lista.lista().size() || !lista.lista().at(indice).esObjeto())
        return;
    editar([&](Valor::Objeto& arbol) {
        Valor::Lista diapositivas = diapositivasDe(arbol);
        Valor::Objeto diapositiva = diapositivas.at(indice).objeto();
        ponerClave(diapositiva, clave, valor);
        diapositivas[indice] = Valor::deObjeto(std::move(diapositiva));
        arbol.insert(QStringLiteral("diapositivas"), Valor::deLista(std::move(diapositivas)));
    });
}

void ObraEditable::cambiarCampoDeGrupo(const QString& grupo, const QString& clave, const std::optional<Valor>& valor)
{
    editar([&](Valor::Objeto& arbol) {
        // The group is copied, changed and put back whole, so its other keys stay.
        Valor::Objeto objeto = arbol.value(grupo).objeto();
        ponerClave(objeto, clave, valor);
        arbol.insert(grupo, Valor::deObjeto(std::move(objeto)));
    });
}

void ObraEditable::cambiarCampoGeneral(const QString& clave, const std::optional<Valor>& valor)
{
    editar([&](Valor::Objeto& arbol) { ponerClave(arbol, clave, valor); });
}

void ObraEditable::anadirDiapositiva(const QString& tipo)
{
    const qsizetype n = diapositivasDe(contenido_).size();
    // The new slide goes after the selected one: with three slides and selection 1, p and donde
    // are 2 and the map is {0,1,3}. In an empty list p is 1, so donde is cut to 0 to stay a valid
    // insert position.
    const int p = (n == 0 ? 0 : std::min<int>(seleccion_, int(n) - 1)) + 1;
    const int donde = int(std::min<qsizetype>(p, n));
    Mapa mapa(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        mapa[size_t(k)] = k < donde ? k : k + 1;
    editarCon([&](Valor::Objeto& arbol) {
        Valor::Lista diapositivas = diapositivasDe(arbol);
        diapositivas.insert(donde, Valor::deObjeto(crearPlantillaDiapositiva(tipo)));
        arbol.insert(QStringLiteral("diapositivas"), Valor::deLista(std::move(diapositivas)));
    }, std::move(mapa));
    ponerSeleccion(p);
    ponerModo(Modo::diapositiva);
}

void ObraEditable::duplicarDiapositivaElegida()
{
    const qsizetype n = diapositivasDe(contenido_).size();
    const int i = n == 0 ? 0 : std::min<int>(seleccion_, int(n) - 1);
    // The first slide can't be duplicated, and an empty list also ends here because i is 0.
    if (i <= 0)
        return;
    // The slide stays where it is; its copy is the new one after it.
    Mapa mapa(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        mapa[size_t(k)] = k <= i ? k : k + 1;
    editarCon([&](Valor::Objeto& arbol) {
        Valor::Lista diapositivas = diapositivasDe(arbol);
        diapositivas.insert(i + 1, diapositivas.at(i));
        arbol.insert(QStringLiteral("diapositivas"), Valor::deLista(std::move(diapositivas)));
    }, std::move(mapa));
    ponerSeleccion(i + 1);
}

void ObraEditable::borrarDiapositivaElegida()
{
    const qsizetype n = diapositivasDe(contenido_).size();
    const int i = n == 0 ? 0 : std::min<int>(seleccion_, int(n) - 1);
    // The first slide is never deleted, and at least two slides remain.
    if (i <= 0 || n < 3)
        return;
    Mapa mapa(static_cast<size_t>(n));
    // Deleting index 2 of four gives {0,1,-1,2}, and the selection moves to 1; i is at least 1
    // here, so i - 1 can't go negative.
    for (int k = 0; k < n; ++k)
        mapa[size_t(k)] = k < i ? k : k == i ? -1 : k - 1;
    editarCon([&](Valor::Objeto& arbol) {
        Valor::Lista diapositivas = diapositivasDe(arbol);
        diapositivas.removeAt(i);
        arbol.insert(QStringLiteral("diapositivas"), Valor::deLista(std::move(diapositivas)));
    }, std::move(mapa));
    ponerSeleccion(i - 1);
}

void ObraEditable::moverDiapositiva(int desde, int hasta)
{
    const qsizetype n = diapositivasDe(contenido_).size();
    // Slide 0 is fixed: it can't be moved and nothing can be put before it. With no slides or just
    // one, no pair of indices passes.
    if (desde < 1 || desde > n - 1 || hasta < 1 || hasta > n - 1 || desde == hasta)
        return;
    Mapa mapa(static_cast<size_t>(n));
    // The slides between the two positions shift one place towards the gap: moving 1 to 3 among
    // five slides gives {0,3,1,2,4}.
    for (int k = 0; k < n; ++k)
        mapa[size_t(k)] = k == desde                          ? hasta
                          : desde < hasta && k > desde && k <= hasta ? k - 1
                          : hasta < desde && k >= hasta && k < desde ? k + 1
                                                                     : k;
    editarCon([&](Valor::Objeto& arbol) {
        Valor::Lista diapositivas = diapositivasDe(arbol);
        diapositivas.move(desde, hasta);
        arbol.insert(QStringLiteral("diapositivas"), Valor::deLista(std::move(diapositivas)));
    }, std::move(mapa));
    ponerSeleccion(hasta);
}

// Returns the message to show, or nothing when the text was taken. A refused text leaves the tree
// untouched; an accepted one is a single undo step.
std::optional<QString> ObraEditable::aplicarTextoJSON(const QString& texto)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("El JSON no es válido. ") + describirFalloJSON(error);
    const Valor leido = doc.isObject() ? Valor::leerJSON(doc.object()) : Valor();
    const Valor diapositivas = leido.objeto().value(QStringLiteral("diapositivas"));
    // An empty slide list passes; otherwise each slide must be an object with a text "tipo".
    bool bien = leido.esObjeto() && diapositivas.esLista();
    for (const Valor& d : diapositivas.lista())
        bien = bien && d.esObjeto() && d.objeto().value(QStringLiteral("tipo")).esTexto();
    if (!bien)
        return QStringLiteral("Le falta la lista «diapositivas», y cada una necesita su «tipo».");
    reemplazarContenido(leido.objeto());
    ponerSeleccion(0);
    return std::nullopt;
}

QString ObraEditable::exportarTextoJSON() const
{
    try {
        return QString::fromUtf8(escribirArbol(contenido_));
    } catch (const std::exception&) {
        return QStringLiteral("{}");
    }
}

// Waits for a pause in editing. Each call takes a new turn number, and a timer whose turn is no
// longer current does nothing: with edits at 0 and 500 ms, the timer at 700 ms is stale and the
// save starts at 1200 ms.
void ObraEditable::programarGuardado()
{
    const quint64 turno = ++espera_;
    esperando_ = true;
    reloj_->programar(std::chrono::milliseconds(700), this, [this, turno] {
        if (turno != espera_)
            return;
        // A reload decides once show.json is read: it drops this save or lets it run.
        if (recargando_ > 0) {
            // esperando_ stays true, as the save is still owed until the reload's outcome is
            // known.
            guardarTrasRecarga_ = true;
            return;
        }
        esperando_ = false;
        // A save under way ends by looking at the tree again and scheduling what is left.
        if (!enCurso_)
            lanzarGuardado();
    });
}

// The task is dropped on purpose of its caller's being synchronous: a QCoro task starts at once
// and runs on without its handle.
void ObraEditable::lanzarGuardado() { guardar(); }

// Turns both kinds of failure, a false return and a thrown ErrorShow, into false plus a message;
// falla may be null when the caller doesn't need the text.
bool ObraEditable::escribirLocal(const Valor::Objeto& arbol, QString* falla) const
{
    try {
        if (escribirArchivoEntero(json_, escribirArbol(arbol), falla))
            return true;
    } catch (const ErrorShow& e) {
        if (falla)
            *falla = e.mensaje;
    }
    return false;
}

QCoro::Task<> ObraEditable::guardar()
{
    // The object can be destroyed during any co_await, so yo is tested before members are touched
    // again.
    QPointer<ObraEditable> yo(this);
    // A PUT under way always completes: the service may have applied it, and cancelling it would
    // leave the next save stale.
    while (enCurso_) {
        // A loop, not a single wait: several callers can wake on the same signal, and the first to
        // go on may have started another save.
        auto fin = proximaSenal(this, &ObraEditable::guardadoTerminado);
        co_await fin;
        if (!yo)
            co_return;
    }
    // Tested after the wait, because the save that just ended may have stored everything. The
    // error state isn't listed, so calling again retries.
    if (estado_.caso == Estado::Caso::guardado || estado_.caso == Estado::Caso::conflicto)
        co_return;
    // This save takes the whole current tree: a waiting one has nothing left to do.
    ++espera_;
    esperando_ = false;
    enCurso_ = true;
    ponerEstado(Estado{Estado::Caso::guardando, {}});
    // Edits go on while the cloud answers; comparing the tree with this snapshot afterwards shows
    // whether anything is left to save.
    const Valor::Objeto foto = contenido_;
    // Clears the flag before signalling, so waiters find it down. Each path sets estado_ before
    // calling this, so they also see the final outcome.
    const auto terminar = [this] {
        enCurso_ = false;
        emit guardadoTerminado();
    };

    if (!cuentaId_) {
        QString falla;
        if (!escribirLocal(foto, &falla)) {
            ponerEstado(Estado{Estado::Caso::error, falla});
            terminar();
            co_return;
        }
    } else {
        auto llamada = cuenta_->guardarEnNube(*cuentaId_, Valor::deObjeto(foto).convertirEnJSON().toObject(), version_);
        const MiCuenta::Guardado r = co_await llamada;
        if (!yo)
            co_return;
        switch (r.caso) {
        case MiCuenta::Guardado::Caso::guardado:
            // Remembered so that recibirVersionNube can drop late news of versions older than this
            // save.
            versionGuardada_ = r.version;
            if (r.version != version_) {
                version_ = r.version;
                emit cambio();
            }
            escribirLocal(foto, nullptr); // the cloud holds it; the local copy is a convenience
            break;
        case MiCuenta::Guardado::Caso::fallo:
            ponerEstado(Estado{Estado::Caso::error, r.mensaje});
            // An edit made while this save was out had its own save skipped: it follows now.
            if (!esperando_ && !arbolesIguales(contenido_, foto))
                programarGuardado();
            terminar();
            co_return;
        case MiCuenta::Guardado::Caso::conflicto:
            // No new save is scheduled: sending the same stale version again would only meet the
            // same conflict.
            ponerEstado(Estado{Estado::Caso::conflicto, {}});
            terminar();
            co_return;
        }
    }
    if (arbolesIguales(contenido_, foto)) {
        ponerEstado(Estado{Estado::Caso::guardado, {}});
    } else {
        ponerEstado(Estado{Estado::Caso::sinGuardar, {}});
        programarGuardado();
    }
    terminar();
}

QCoro::Task<> ObraEditable::guardarYa()
{
    // Cancels the pending timer; guardar then saves at once, or after the save under way.
    ++espera_;
    esperando_ = false;
    auto tarea = guardar();
    co_await tarea;
}

QCoro::Task<> ObraEditable::guardarTrasImportar()
{
    QPointer<ObraEditable> yo(this);
    // importando_ is a count, so one finished import isn't enough; yo comes first in the condition
    // because the wait may outlive the object.
    while (yo && importando_ > 0) {
        auto fin = proximaSenal(this, &ObraEditable::importacionesTerminadas);
        co_await fin;
    }
    if (!yo)
        co_return;
    auto guardado = guardarYa();
    co_await guardado;
}

// Gives nothing on any read or parse failure instead of throwing as the constructor does. The tree
// comes back unnormalised; callers do that.
std::optional<Valor::Objeto> ObraEditable::leerDisco() const
{
    const auto bytes = leerArchivoRegular(json_, maximoShow);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject())
        return std::nullopt;
    return Valor::leerJSON(doc.object()).objeto();
}

// Returns the message to show on failure and nothing on success, or when the object is gone.
// comoEdicion marks a reload after a rewrite made outside the editor, which should stay undoable.
QCoro::Task<std::optional<QString>> ObraEditable::recargar(bool comoEdicion)
{
    QPointer<ObraEditable> yo(this);
    const qint64 versionAntes = version_;
    // Raised before the first wait, so a save timer that fires meanwhile is held back and cloud
    // version news is left to this reload. Each exit with the object alive must go through
    // terminar to lower it.
    ++recargando_;
    const auto terminar = [this](bool leido) {
        --recargando_;
        // The tree is about to be replaced by what was read, so a pending save of the old one is
        // dropped.
        if (leido) {
            ++espera_;
            esperando_ = false;
            guardarTrasRecarga_ = false;
        } else if (recargando_ == 0 && guardarTrasRecarga_) {
            // Nothing was read: the save that fell due meanwhile runs now.
            guardarTrasRecarga_ = false;
            esperando_ = false;
            if (!enCurso_)
                lanzarGuardado();
        }
    };
    // Let a save under way land first, so its reply cannot overwrite what the reload brings.
    while (enCurso_) {
        auto fin = proximaSenal(this, &ObraEditable::guardadoTerminado);
        co_await fin;
        if (!yo)
            co_return std::nullopt;
    }
    if (cuentaId_) {
        auto bajada = cuenta_->volverADescargar(*cuentaId_);
        const MiCuenta::Bajada b = co_await bajada;
        if (!yo)
            co_return std::nullopt;
        // The old show.json with the cloud's newer version would let the next save write over it.
        if (b.sinSitio) {
            terminar(false);
            co_return b.sinSitio;
        }
        // Nothing came: the editor keeps what the user sees, a conflict included.
        if (!b.version) {
            terminar(false);
            co_return QStringLiteral("No pude traer la presentación de la nube de Tavro. Revisa tu conexión.");
        }
        // What the cloud holds now, older or not, is what the reload takes.
        versionGuardada_.reset();
        if (*b.version != version_) {
            version_ = *b.version;
            emit cambio();
        }
    }
    auto arbol = leerDisco();
    terminar(arbol.has_value());
    if (!arbol)
        co_return QStringLiteral("No se pudo leer la presentación en este equipo.");
    Valor::Objeto nuevo = normalizarContenido(std::move(*arbol));
    // From version 7, a result of 8 is the rewrite alone and stays undoable; a result of 9 means
    // another save came in between.
    if (comoEdicion && cuentaId_ && version_ > versionAntes + 1) {
        // Another place saved between the request and the rewrite: undoing the rewrite would take
        // back its change too, so the history stops here.
        atras_.clear();
        mapasAtras_.clear();
        atrasCortada_ = true;
    } else if (comoEdicion) {
        // The tree before the rewrite stays one undo away; undoing it saves it as any edit.
        if (!arbolesIguales(nuevo, contenido_)) {
            atras_.append(contenido_);
            mapasAtras_.append(std::nullopt);
            if (atras_.size() > maximoDeshacer) {
                atras_.removeFirst();
                mapasAtras_.removeFirst();
            }
        }
    } else {
        atras_.clear();
        mapasAtras_.clear();
        // A plain reload empties the history without marking it as cut, so sinDeshacer offers no
        // explanation.
        atrasCortada_ = false;
    }
    adelante_.clear();
    mapasAdelante_.clear();
    adelanteCortada_ = false;
    ponerContenido(std::move(nuevo));
    // The tree now matches what was read, so it counts as saved and no save is scheduled.
    ponerEstado(Estado{Estado::Caso::guardado, {}});
    revalidar();
    co_return std::nullopt;
}

// Counts nested rewrites, so each true needs its false. When the last one ends, the open version
// is looked at again, because recibirVersionNube ignores versions that arrive during a rewrite.
void ObraEditable::ponerReescribiendo(bool reescribiendo)
{
    reescribiendo_ += reescribiendo ? 1 : -1;
    if (reescribiendo_ > 0 || !cuentaId_ || !cuenta_)
        return;
    if (const auto& abierta = cuenta_->abierta(); abierta && abierta->id == *cuentaId_)
        recibirVersionNube(abierta->id, abierta->version, false);
}

// Takes news of a cloud version. With soloAdoptar just the number is taken; otherwise the tree is
// read from the package on disk and merged into the history.
void ObraEditable::recibirVersionNube(qint64 id, qint64 version, bool soloAdoptar)
{
    // Another presentation's version says nothing about this one; one older than this document's
    // own last save was seen before that save landed.
    if (!cuentaId_ || *cuentaId_ != id || version == version_ || (versionGuardada_ && version < *versionGuardada_))
        return;
    if (soloAdoptar) {
        version_ = version;
        emit cambio();
        return;
    }
    // A reload under way takes the version itself, and the tree with it as it was asked to.
    if (estado_.caso != Estado::Caso::guardado || enCurso_ || recargando_ > 0 || reescribiendo_ > 0)
        return;
    version_ = version;
    if (auto arbol = leerDisco()) {
        // contenido_ must hold the new tree before the next call, which works out the change from
        // antes to contenido_.
        const Valor::Objeto antes = std::exchange(contenido_, normalizarContenido(std::move(*arbol)));
        llevarAHistoria(antes);
        seguirCambio(antes);
        revalidar();
    }
    emit cambio();
}

void ObraEditable::llevarAHistoria(const Valor::Objeto& antes)
{
    // Every stacked tree takes the other place's change, so an undo or redo takes back only
    // this user's own edits. A step that touched the same spot stops the history there.
    const Valor a = Valor::deObjeto(antes), d = Valor::deObjeto(contenido_);
    const auto llevar = [&](QList<Valor::Objeto>& pila, QList<std::optional<Mapa>>& mapas, bool& cortada) {
        // Goes from the newest step to the oldest. If the tree at index 2 of five clashes, 0 to 2
        // are dropped with their maps and 3 and 4 stay usable, since reaching an older step means
        // passing through the clash.
        for (qsizetype i = pila.size() - 1; i >= 0; --i) {
            Valor t = Valor::deObjeto(pila.at(i));
            if (!llevarCambio(a, d, t)) {
                pila.remove(0, i + 1);
                mapas.remove(0, i + 1);
                cortada = true;
                return;
            }
            pila[i] = normalizarContenido(t.objeto());
        }
    };
    llevar(atras_, mapasAtras_, atrasCortada_);
    llevar(adelante_, mapasAdelante_, adelanteCortada_);
}

std::optional<QString> ObraEditable::sinDeshacer() const
{
    // The flag alone isn't enough: steps newer than the cut may remain, and the reason is given
    // only once they are used up.
    if (!atras_.isEmpty() || !atrasCortada_)
        return std::nullopt;
    return QStringLiteral("No puedo deshacer más: la presentación cambió en otro lugar.");
}

std::optional<QString> ObraEditable::sinRehacer() const
{
    if (!adelante_.isEmpty() || !adelanteCortada_)
        return std::nullopt;
    return QStringLiteral("No puedo rehacer: la presentación cambió en otro lugar.");
}
