/*
 * Loads a week of usage time, shows it as two figures, a bar chart and section bars, and saves the
 * switch that turns measuring on or off. Loads and saves both answer with a full Tiempo, which
 * goes through ponerDatos() to mostrar(), where the contents are rebuilt. Because answers can
 * arrive out of order, three counters decide which may be shown: envios_ numbers the saves,
 * enVuelo_ counts those still waiting, and tomado_ is the number of the newest one accepted. The
 * static functions do the arithmetic for the texts and bars.
 */
#include "settings/AjusteTiempo.h"

#include "design/FilaBarra.h"
#include "design/Fuentes.h"
#include "design/Tokens.h"
#include "service/API.h"
#include "service/Cambio.h"
#include "service/WebTipada.h"
#include "settings/CamposJson.h"
#include "settings/FondoSuave.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/FilaInterruptor.h"
#include "settings/base/MensajeCambio.h"
#include "settings/base/TextoAjuste.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Loading and saving use the same address, so a save's answer covers the same seven days and can
// replace the loaded data.
const QString kRuta = QStringLiteral("/api/account/usage-time?days=7");

constexpr int kEspacioTiles = 12;
constexpr int kEspacioTile = 4;
constexpr qreal kRadioTile = 22;
constexpr int kRellenoTile = 18;
constexpr qreal kTrackingCifra = -1.76;

// The tallest bar (90) and the gap above the letter (6) leave 16 of the 112 for the letter;
// raising either one takes room from it.
constexpr qreal kAltoGrafica = 112;
constexpr qreal kEspacioColumnas = 10;
constexpr qreal kEspacioLetra = 6;
constexpr qreal kAltoMaximoBarra = 90;
constexpr qreal kAltoMinimoBarra = 4;
// In seconds. It keeps a week of almost no use from looking busy: with 30 s as the longest day the
// bar is 45 high, half of the maximum, instead of full.
constexpr qint64 kEscalaMinima = 60;
constexpr qreal kOpacidadDias = 0.45;

constexpr int kSeccionesMostradas = 4;
constexpr int kAltoFilaSeccion = 24;
constexpr qreal kLetraSeccion = 13;
constexpr qreal kAnchoNombreSeccion = 110;

struct Seccion {
    const char* clave;
    const char* nombre;
};

const Seccion kSecciones[] = {
    {"inicio", "Inicio"}, {"playground", "Playground"}, {"llaves", "API keys"}, {"cuentas", "Cuentas"},
    {"ajustes", "Ajustes"}, {"docs", "Documentación"},  {"otra", "Otras"},
};

// The seven bars, today's in full brand blue, each over its weekday letter.
class GraficaSemana final : public QWidget {
public:
    // The scale is worked out once, since the values never change after construction; new data
    // gets a new chart.
    GraficaSemana(const QList<qint64>& valores, const QStringList& letras, QWidget* padre)
        : QWidget(padre), valores_(valores), letras_(letras), escala_(AjusteTiempo::escala(valores))
    {
        setFixedHeight(static_cast<int>(kAltoGrafica));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qsizetype n = valores_.size();
        // An empty list would make the width below a division by zero.
        if (n == 0)
            return;
        // The gaps lie only between columns, one fewer than the bars: at a width of 410, seven
        // bars share 410 - 60 = 350 and get 50 each, starting at 0, 60, 120 and so on.
        const qreal ancho = (width() - kEspacioColumnas * (n - 1)) / n;
        const QFont fuente = lexend(11, QFont::Medium);
        const QFontMetricsF m(fuente);
        const qreal altoLetra = m.height();
        p.setFont(fuente);
        for (qsizetype i = 0; i < n; ++i) {
            const qreal x = i * (ancho + kEspacioColumnas);
            const QRectF letra(x, height() - altoLetra, ancho, altoLetra);
            p.setPen(tintaTerciaria().actual());
            // value() gives an empty string when there are fewer letters than bars, where at()
            // would be out of range.
            p.drawText(letra, Qt::AlignCenter, letras_.value(i));
            const qreal alto = AjusteTiempo::altoBarra(valores_.at(i), escala_);
            // Bars stand on a common line just above the letters and grow upwards, so the top edge
            // is found by subtracting the height.
            const QRectF barra(x, letra.top() - kEspacioLetra - alto, ancho, alto);
            // Half of the shorter side gives round ends without exceeding the bar: one at the
            // minimum height of 4 gets a radius of at most 2.
            const qreal radio = std::min(barra.width(), barra.height()) / 2;
            p.setPen(Qt::NoPen);
            // The values run from the oldest day to today, so the last bar is the one in full
            // colour.
            p.setBrush(i == n - 1 ? azulMarca().actual() : azulMarca().actual(kOpacidadDias));
            p.drawRoundedRect(barra, radio, radio);
        }
    }

private:
    QList<qint64> valores_;
    QStringList letras_;
    qint64 escala_;
};

QWidget* tile(const QString& titulo, const QString& valor, QWidget* padre)
{
    auto* dentro = new QWidget;
    auto* col = new QVBoxLayout(dentro);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(kEspacioTile);
    col->addWidget(new TextoAjuste(titulo, lexend(13, QFont::DemiBold), tintaSecundaria(), dentro));
    auto* cifra = new TextoAjuste(valor, conTracking(lexendZetta(22, QFont::Bold), kTrackingCifra), tintaPrincipal(), dentro);
    // textosTiles() finds the figures by this name; changing it in one place only would leave that
    // list empty.
    cifra->setObjectName(QStringLiteral("cifra"));
    cifra->setLineas(1);
    col->addWidget(cifra);
    auto* fondo = new FondoSuave(dentro, kRadioTile, QMargins(kRellenoTile, kRellenoTile, kRellenoTile, kRellenoTile), padre);
    fondo->setAccessibleName(titulo);
    return fondo;
}

} // namespace

AjusteTiempo::Tiempo AjusteTiempo::Tiempo::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    Tiempo t;
    for (const QJsonValue& v : listaJson(o, "porDia")) {
        const QJsonObject d = objetoJson(v);
        t.porDia.append({textoJson(d, "dia"), enteroJson(d, "segundos")});
    }
    for (const QJsonValue& v : listaJson(o, "porSeccion")) {
        const QJsonObject s = objetoJson(v);
        t.porSeccion.append({textoJson(s, "seccion"), enteroJson(s, "segundos")});
    }
    t.hoy = enteroJson(o, "hoy");
    const QJsonValue promedio = o.value(QLatin1String("promedio"));
    if (!promedio.isDouble())
        throw API::ErrorLectura();
    t.promedio = promedio.toDouble();
    t.medir = logicoJson(o, "medir");
    return t;
}

QString AjusteTiempo::duracion(qint64 segundos)
{
    // Hours and minutes only; what is under a minute is dropped.
    const qint64 minutos = std::max<qint64>(0, segundos) / 60;
    const qint64 horas = minutos / 60;
    const qint64 resto = minutos % 60;
    QStringList partes;
    if (horas > 0)
        partes.append(QStringLiteral("%1 h").arg(horas));
    if (resto > 0)
        partes.append(QStringLiteral("%1 min").arg(resto));
    return partes.isEmpty() ? QStringLiteral("0 min") : partes.join(QLatin1Char(' '));
}

QDate AjusteTiempo::hoyLocal(const QDateTime& ahora)
{
    return ahora.toLocalTime().date();
}

// Seven dates from six days ago up to today. The letters and the bar values both follow this
// order, which is what keeps each letter under its own bar.
QList<QDate> AjusteTiempo::diasSemana(const QDate& hoy)
{
    QList<QDate> dias;
    for (int atras = 6; atras >= 0; --atras)
        dias.append(hoy.addDays(-atras));
    return dias;
}

// Always gives seven values, whatever the service sent: a day with no entry becomes 0, entries
// outside the week are ignored, and of two entries for one day the first counts. Days match by
// text, so they must be written as yyyy-MM-dd.
QList<qint64> AjusteTiempo::valoresSemana(const QList<Tiempo::Dia>& porDia, const QDate& hoy)
{
    QList<qint64> valores;
    for (const QDate& dia : diasSemana(hoy)) {
        const QString clave = dia.toString(QStringLiteral("yyyy-MM-dd"));
        const auto it = std::find_if(porDia.begin(), porDia.end(), [&](const Tiempo::Dia& d) { return d.dia == clave; });
        valores.append(it == porDia.end() ? 0 : it->segundos);
    }
    return valores;
}

qint64 AjusteTiempo::escala(const QList<qint64>& valores)
{
    qint64 mayor = kEscalaMinima;
    for (qint64 v : valores)
        mayor = std::max(mayor, v);
    return mayor;
}

// Proportional to the scale, with a floor so that an empty day still shows a stub: 1,800 s on a
// scale of 3,600 gives 45, and 0 s gives 4.
qreal AjusteTiempo::altoBarra(qint64 valor, qint64 escala)
{
    if (escala <= 0)
        return kAltoMinimoBarra;
    return std::max(kAltoMinimoBarra, static_cast<qreal>(valor) * kAltoMaximoBarra / static_cast<qreal>(escala));
}

QString AjusteTiempo::letraDia(const QDate& dia)
{
    // The stand-alone form: a letter under a bar, not inside a sentence.
    return QLocale(QStringLiteral("es_PR")).standaloneDayName(dia.dayOfWeek(), QLocale::NarrowFormat);
}

QString AjusteTiempo::nombreSeccion(const QString& clave)
{
    for (const Seccion& s : kSecciones)
        if (clave == QLatin1String(s.clave))
            return QString::fromUtf8(s.nombre);
    // A section missing from the table shows its raw key, so new ones from the service still get a
    // row.
    return clave;
}

QList<AjusteTiempo::FilaSeccion> AjusteTiempo::filasSecciones(const QList<Tiempo::PorSeccion>& porSeccion)
{
    // Against the largest of all sections, not only of those shown.
    qint64 referencia = 0;
    for (const auto& s : porSeccion)
        referencia = std::max(referencia, s.segundos);
    QList<FilaSeccion> filas;
    // The first four are taken in the order received, with no sorting here. With 600, 300, 0, 0
    // and 1,200 s the rows get 0.5, 0.25, 0 and 0, since the unseen fifth is the reference.
    for (qsizetype i = 0; i < porSeccion.size() && i < kSeccionesMostradas; ++i) {
        const auto& s = porSeccion.at(i);
        // With nothing measured anywhere, every bar is empty rather than undefined.
        const double valor = referencia > 0 ? static_cast<double>(s.segundos) / static_cast<double>(referencia) : 0.0;
        filas.append({s.seccion, nombreSeccion(s.seccion), valor});
    }
    return filas;
}

AjusteTiempo::AjusteTiempo(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Tiempo de uso"), QStringLiteral("Cuánto tiempo pasas en Tavro, por día y por sección."),
                     std::move(volver), padre),
      cambio_(new Cambio(this))
{
    cargando_ = new Cargando(std::nullopt, this);
    agregar(cargando_);
    // Added after the loading widget; mostrar() later puts the contents between the two.
    agregar(new MensajeCambio(cambio_, this));
    setRefrescar([this] { QCoro::connect(cargar(), this, [] {}); });
}

void AjusteTiempo::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    if (!e->spontaneous())
        QCoro::connect(cargar(), this, [] {});
}

QStringList AjusteTiempo::textosTiles() const
{
    QStringList textos;
    // Looks only inside the current contents, so replaced tiles still awaiting deletion are not
    // read. The list is empty before the first load.
    if (contenido_)
        for (auto* t : contenido_->findChildren<TextoAjuste*>(QStringLiteral("cifra")))
            textos.append(t->texto());
    return textos;
}

QCoro::Task<> AjusteTiempo::cargar()
{
    QPointer<AjusteTiempo> yo(this);
    // Both values are taken before the request leaves, to tell afterwards whether a save
    // overlapped it.
    const quint64 envios = envios_;
    const bool conEnvio = enVuelo_ > 0;
    std::optional<Tiempo> leido;
    std::optional<QString> falla;
    try {
        leido = co_await API::pedirWebDecodificado<Tiempo>(kRuta, QStringLiteral("GET"));
    } catch (...) {
        falla = API::describir(std::current_exception());
    }
    if (!yo)
        co_return;
    // An answer that overlapped a save may still carry the old switch value and would undo what
    // the save showed, so it is dropped. If envios_ was 2 at the start and is 3 now, a save began
    // meanwhile. Without any data yet the answer is taken all the same, as there is nothing newer
    // on the screen to protect.
    if (leido && yo->datos_ && (conEnvio || yo->envios_ != envios))
        co_return;
    if (leido) {
        yo->ponerDatos(*leido);
    } else {
        yo->falla_ = falla;
        // Only shown until the first load succeeds.
        yo->cargando_->setFalla(falla);
    }
}

QCoro::Task<> AjusteTiempo::guardarMedir(bool medir)
{
    QPointer<AjusteTiempo> yo(this);
    // The number fixes the order in which saves were sent, whatever the order of their answers.
    const quint64 envio = ++envios_;
    ++enVuelo_;
    QJsonObject cuerpo;
    cuerpo.insert(QLatin1String("medir"), medir);
    std::optional<Tiempo> respuesta;
    try {
        respuesta = co_await API::pedirWebDecodificado<Tiempo>(kRuta, QStringLiteral("PATCH"), cuerpo);
    } catch (...) {
        // The count must go down on failure too, or later loads would be taken for overlapping
        // ones and dropped. The exception then goes on to whoever runs the task.
        if (yo)
            --yo->enVuelo_;
        throw;
    }
    if (!yo)
        co_return;
    --enVuelo_;
    // The newest save the service took speaks, even when a later one is still on its way: that
    // one may be refused, and an older one answering after it says nothing new.
    if (envio < tomado_)
        co_return;
    tomado_ = envio;
    ponerDatos(*respuesta);
}

// An ordinary function that returns the task of medirConCambio(). The work it passes on guards the
// screen with a pointer, as it may be started when the screen is already gone.
QCoro::Task<> AjusteTiempo::cambiarMedir(bool medir)
{
    QPointer<AjusteTiempo> yo(this);
    // The work is made outside any coroutine (GCC 12 and captured coroutine parameters).
    return medirConCambio([yo, medir]() -> QCoro::Task<> {
        // The caller expects a task in any case, so a vanished screen yields one that ends at
        // once.
        if (!yo)
            return []() -> QCoro::Task<> { co_return; }();
        return yo->guardarMedir(medir);
    });
}

QCoro::Task<> AjusteTiempo::medirConCambio(std::function<QCoro::Task<>()> trabajo)
{
    auto tarea = cambio_->realizar(QStringLiteral("Guardado."), std::move(trabajo));
    co_await std::move(tarea);
}

void AjusteTiempo::ponerDatos(const Tiempo& datos)
{
    // Must come before mostrar(), which reads datos_ without testing it.
    datos_ = datos;
    mostrar();
}

void AjusteTiempo::mostrar()
{
    cargando_->hide();
    const Tiempo& t = *datos_;
    auto* nuevo = new QWidget(this);
    auto* col = new QVBoxLayout(nuevo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(cuerpo()->spacing());

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(kEspacioTiles);
    tiles->addWidget(tile(QStringLiteral("Hoy"), duracion(t.hoy), nuevo), 1);
    // The average may have a fraction, while duracion() takes whole seconds: 119.9 becomes 119 and
    // shows as "1 min".
    tiles->addWidget(tile(QStringLiteral("Promedio diario"), duracion(static_cast<qint64>(std::trunc(t.promedio))), nuevo), 1);
    col->addLayout(tiles);

    auto* semana = new TarjetaAjuste(QStringLiteral("Últimos 7 días"), nuevo);
    // The day is read once, so letters and bars agree even if midnight passes while the contents
    // are built.
    const QDate hoy = hoyLocal(QDateTime::currentDateTime());
    QStringList letras;
    for (const QDate& d : diasSemana(hoy))
        letras.append(letraDia(d));
    grafica_ = new GraficaSemana(valoresSemana(t.porDia, hoy), letras, semana);
    semana->agregar(grafica_);
    col->addWidget(semana);

    // The previous card goes away with the old contents. With no sections none is made, and the
    // pointer stays null.
    secciones_ = nullptr;
    if (!t.porSeccion.isEmpty()) {
        auto* tarjeta = new TarjetaAjuste(QStringLiteral("Por sección"), nuevo);
        for (const FilaSeccion& f : filasSecciones(t.porSeccion)) {
            auto* fila = new FilaBarra(f.nombre, f.valor, kLetraSeccion, kAnchoNombreSeccion, std::nullopt, 0, tarjeta);
            fila->setObjectName(f.clave);
            fila->setFixedHeight(kAltoFilaSeccion);
            tarjeta->agregar(fila);
        }
        secciones_ = tarjeta;
        col->addWidget(tarjeta);
    }

    auto* medir = new TarjetaAjuste(std::nullopt, nuevo);
    interruptor_ = new FilaInterruptor(QStringLiteral("Medir mi tiempo de uso"),
                                       QStringLiteral("Si lo apagas, dejamos de guardar tu tiempo desde ahora."), t.medir, medir);
    // With measuring on, a click to turn it off first puts the switch back to on; it moves when
    // the accepted answer rebuilds the contents. A refused save therefore leaves nothing to undo.
    connect(interruptor_, &FilaInterruptor::cambiado, this, [this](bool v) {
        // The switch follows the reply, not the click.
        interruptor_->setActivo(datos_ && datos_->medir);
        QCoro::connect(cambiarMedir(v), this, [] {});
    });
    medir->agregar(interruptor_);
    col->addWidget(medir);

    // Before the change message, which stays where it is.
    if (contenido_) {
        // The layout item returned by replaceWidget() belongs to the caller, hence the delete. The
        // old contents are hidden now and destroyed later, from the event loop.
        delete cuerpo()->replaceWidget(contenido_, nuevo);
        contenido_->hide();
        contenido_->deleteLater();
    } else {
        // The loading widget is hidden but keeps its place in the layout, so it still marks where
        // the first contents go.
        cuerpo()->insertWidget(cuerpo()->indexOf(cargando_) + 1, nuevo);
    }
    contenido_ = nuevo;
}
