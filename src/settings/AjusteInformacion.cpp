/*
 * Fetches the account's details, turns them into titled cards of name and value pairs, and lays
 * those out in one or two columns by width. A show or a refresh starts `cargarInformacion`; on
 * success it stores the result and `mostrar` builds a fresh `Disposicion` from `tarjetas`,
 * replacing the previous one whole. A failure is kept as text and reaches the screen only while no
 * details have been loaded.
 */
#include "settings/AjusteInformacion.h"

#include "service/API.h"
#include "service/WebTipada.h"
#include "settings/AjusteRegion.h"
#include "settings/CamposJson.h"
#include "settings/Dato.h"
#include "settings/GrupoAjustes.h"
#include "settings/base/Cargando.h"
#include "settings/base/Fechas.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kEspacio = 16;

// The four cards, "Identidad" on the left of the other three when wide, all in one column when not.
class Disposicion final : public QWidget {
public:
    // The cards are created once here and afterwards only moved between the two columns. The
    // accessible name doubles as the key that `tarjeta` searches by.
    Disposicion(const QList<AjusteInformacion::Tarjeta>& tarjetas, QWidget* padre) : QWidget(padre)
    {
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(0, 0, 0, 0);
        fila->setSpacing(kEspacio);
        izquierda_ = new QVBoxLayout;
        derecha_ = new QVBoxLayout;
        for (auto* l : {izquierda_, derecha_})
            l->setSpacing(kEspacio);
        fila->addLayout(izquierda_, 1);
        fila->addLayout(derecha_, 1);
        for (const AjusteInformacion::Tarjeta& t : tarjetas) {
            auto* tarjeta = new TarjetaAjuste(t.titulo, this);
            tarjeta->setAccessibleName(t.titulo);
            for (const auto& [nombre, valor] : t.filas)
                tarjeta->agregar(new Dato(nombre, valor, tarjeta));
            tarjetas_.append(tarjeta);
        }
        // Starts in one column; the first resize event brings the real width.
        colocar(false);
    }

    bool ancha() const { return ancha_.value_or(false); }
    QWidget* tarjeta(const QString& titulo) const
    {
        for (QWidget* t : tarjetas_)
            if (t->accessibleName() == titulo)
                return t;
        return nullptr;
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        colocar(AjusteInformacion::esAncha(e->size().width()));
    }

private:
    // Empties both columns and fills them again, but only when the mode changes, so resizing from
    // 700 to 900 moves nothing while 700 to 600 does.
    void colocar(bool ancha)
    {
        // An empty `ancha_` equals neither true nor false, so the first call always goes through.
        if (ancha_ == ancha)
            return;
        ancha_ = ancha;
        // Which column holds a card isn't recorded, so each card is taken out of both; removing it
        // from the one without it does nothing.
        for (QWidget* t : tarjetas_) {
            izquierda_->removeWidget(t);
            derecha_->removeWidget(t);
        }
        // Drop the stretches of the last arrangement.
        for (auto* l : {izquierda_, derecha_})
            while (QLayoutItem* item = l->takeAt(0))
                delete item;
        // With four cards, wide puts card 0 on the left and 1 to 3 on the right; narrow puts 0 to
        // 3 on the left in the same order.
        for (qsizetype i = 0; i < tarjetas_.size(); ++i)
            (ancha && i > 0 ? derecha_ : izquierda_)->addWidget(tarjetas_.at(i));
        // The stretch takes the spare height, so the cards stay at the top when one column is
        // shorter than the other.
        izquierda_->addStretch(1);
        if (ancha)
            derecha_->addStretch(1);
        // The empty right column must not take half the width in one column.
        static_cast<QHBoxLayout*>(layout())->setStretch(1, ancha ? 1 : 0);
        static_cast<QHBoxLayout*>(layout())->setSpacing(ancha ? kEspacio : 0);
    }

    QList<QWidget*> tarjetas_;
    QVBoxLayout* izquierda_;
    QVBoxLayout* derecha_;
    std::optional<bool> ancha_;
};

QString nombreRegion(const QString& id)
{
    return nombrarRegion(id).first;
}

} // namespace

AjusteInformacion::Info AjusteInformacion::Info::fromJson(const QJsonValue& valor)
{
    const QJsonObject o = objetoJson(valor);
    Info i;
    i.id = enteroJson(o, "id");
    i.usuario = textoJson(o, "usuario");
    i.nombre = textoJson(o, "nombre");
    i.correo = textoJson(o, "correo");
    i.organizacion = textoOpcionalJson(o, "organizacion");
    i.admin = logicoJson(o, "admin");
    i.creada = textoJson(o, "creada");
    i.region = textoJson(o, "region");
    i.soporte = logicoJson(o, "soporte");
    i.soporteDesde = textoOpcionalJson(o, "soporteDesde");
    i.terminosVersion = textoOpcionalJson(o, "terminosVersion");
    i.terminosAceptados = textoOpcionalJson(o, "terminosAceptados");
    i.sesiones = enteroJson(o, "sesiones");
    // A missing key and an explicit null both mean that nobody shares with this account; with an
    // object, both of its names are read as required texts.
    const QJsonValue por = o.value(QLatin1String("compartidoPor"));
    if (!por.isUndefined() && !por.isNull()) {
        const QJsonObject p = objetoJson(por);
        i.compartidoPor = Por{textoJson(p, "usuario"), textoJson(p, "nombre")};
    }
    i.miembros = enteroJson(o, "miembros");
    return i;
}

// Builds only text, no widgets. "Identidad" must stay first, because `Disposicion` gives the left
// column to the first card, whatever its title.
QList<AjusteInformacion::Tarjeta> AjusteInformacion::tarjetas(const Info& i)
{
    Tarjeta identidad{QStringLiteral("Identidad"),
                      {{QStringLiteral("Número de cuenta"), QString::number(i.id)},
                       {QStringLiteral("Usuario"), u'@' + i.usuario},
                       {QStringLiteral("Nombre"), i.nombre},
                       {QStringLiteral("Correo"), i.correo},
                       {QStringLiteral("Organización"), i.organizacion.value_or(QStringLiteral("Ninguna"))},
                       {QStringLiteral("Administración"), i.admin ? QStringLiteral("Sí") : QStringLiteral("No")},
                       {QStringLiteral("Creada el"), formatearFecha(i.creada)},
                       {QStringLiteral("Región"), nombreRegion(i.region)}}};
    QString estado;
    // The switch wins over the date: with support off, a date still present isn't shown. With
    // support on, a missing date shortens the text to "Activo".
    if (!i.soporte)
        estado = QStringLiteral("Apagado");
    else if (!i.soporteDesde)
        estado = QStringLiteral("Activo");
    else
        estado = QStringLiteral("Activo desde el ") + formatearFecha(i.soporteDesde);
    Tarjeta soporte{QStringLiteral("Tavro Support"), {{QStringLiteral("Estado"), estado}}};
    Tarjeta terminos{QStringLiteral("Términos"),
                     {{QStringLiteral("Versión aceptada"), i.terminosVersion.value_or(QStringLiteral("Sin aceptar"))},
                      {QStringLiteral("Aceptados el"), formatearFecha(i.terminosAceptados)}}};
    Tarjeta compartir{QStringLiteral("Compartir"), {{QStringLiteral("Sesiones abiertas"), QString::number(i.sesiones)}}};
    // The one row that can be absent; the count below it is there even at 0, as "Nadie".
    if (i.compartidoPor)
        compartir.filas.append({QStringLiteral("Compartes con"), u'@' + i.compartidoPor->usuario});
    compartir.filas.append({QStringLiteral("Personas con las que compartes"),
                            i.miembros == 0 ? QStringLiteral("Nadie") : QString::number(i.miembros)});
    return {identidad, soporte, terminos, compartir};
}

AjusteInformacion::AjusteInformacion(std::function<void()> volver, QWidget* padre)
    : PantallaAjuste(QStringLiteral("Información"), QStringLiteral("Todo lo que tu TAVRO ID guarda sobre ti, a la vista."),
                     std::move(volver), padre)
{
    cargando_ = new Cargando(std::nullopt, this);
    agregar(cargando_);
    setRefrescar([this] { QCoro::connect(cargarInformacion(), this, [] {}); });
}

void AjusteInformacion::showEvent(QShowEvent* e)
{
    PantallaAjuste::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; skipping them means only a show made by the app itself reloads.
    if (!e->spontaneous())
        QCoro::connect(cargarInformacion(), this, [] {});
}

QCoro::Task<> AjusteInformacion::cargarInformacion()
{
    // The screen can be destroyed while the request is pending. The outcome is therefore kept in
    // locals, and no member is touched after the wait until `yo` is checked.
    QPointer<AjusteInformacion> yo(this);
    std::optional<Info> leida;
    std::optional<QString> falla;
    try {
        leida = co_await API::pedirWebDecodificado<Info>(QStringLiteral("/api/account/info"), QStringLiteral("GET"));
    } catch (...) {
        falla = API::describir(std::current_exception());
    }
    if (!yo)
        co_return;
    if (leida) {
        info_ = leida;
        mostrar();
    } else {
        falla_ = falla;
        // Shown only until the first load succeeds; after it the cards stay as they were.
        if (!info_)
            cargando_->setFalla(falla_);
    }
}

bool AjusteInformacion::ancha() const
{
    // The cast holds because `mostrar` is where `tarjetas_` is set, to a `Disposicion`; before the
    // first load it is null and the answer is false.
    return tarjetas_ && static_cast<Disposicion*>(tarjetas_)->ancha();
}

QWidget* AjusteInformacion::tarjeta(const QString& titulo) const
{
    return tarjetas_ ? static_cast<Disposicion*>(tarjetas_)->tarjeta(titulo) : nullptr;
}

// Needs `info_` to be set, as it is read without a check. A pointer obtained from `tarjeta` lasts
// only until the next successful load, since the old cards are deleted with their container.
void AjusteInformacion::mostrar()
{
    cargando_->hide();
    auto* nuevas = new Disposicion(tarjetas(*info_), this);
    if (tarjetas_) {
        // Swaps in place so the cards keep their position in the body; the returned layout item
        // belongs to the caller.
        delete cuerpo()->replaceWidget(tarjetas_, nuevas);
        tarjetas_->deleteLater();
        tarjetas_->hide();
    } else {
        agregar(nuevas);
    }
    tarjetas_ = nuevas;
}
