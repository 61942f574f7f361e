#pragma once

// The storage screen: how much the service keeps for the account (GET /api/account/storage),
// the total of the known categories with a stacked bar, one row per known category (its size and
// number of records), and how passwords are kept. Unknown categories are left out of the rows,
// the total and the bar. Until the first load succeeds it shows `Cargando`.
// Public API:
//   AjusteAlmacenamiento::Almacen{totalBytes, categorias}, Almacen::Categoria{id, filas, bytes}
//   AjusteAlmacenamiento::Nombre{ico, titulo, desc}, nombres()   the known categories
//   listadas(almacen), total(categorias), textoBytes(bytes) (decimal units), textoTotal(bytes)
//   lineaDescripcion(desc, filas), anchosSegmentos(ancho, categorias), opacidadSegmento(i)
//   AjusteAlmacenamiento(volver, padre), datos(), falla(), cargarAlmacen(), cargando(), barra()
//   BarraAlmacen(padre), setCategorias(lista), segmentos() (where each is drawn)

#include "settings/PantallaAjuste.h"

#include <QCoro/QCoroTask>

#include <QJsonValue>
#include <QList>

class Cargando;
class GrupoAjustes;
class TextoAjuste;

class AjusteAlmacenamiento : public PantallaAjuste {
    Q_OBJECT
public:
    struct Almacen {
        struct Categoria {
            QString id;
            qint64 filas = 0;
            qint64 bytes = 0;
            bool operator==(const Categoria&) const = default;
        };
        qint64 totalBytes = 0;
        QList<Categoria> categorias;

        bool operator==(const Almacen&) const = default;
        // Throws `API::ErrorLectura` on a missing key or a value of another kind.
        static Almacen fromJson(const QJsonValue& valor);
    };
    struct Nombre {
        QString ico;
        QString titulo;
        QString desc;
    };

    static const QHash<QString, Nombre>& nombres();
    static QList<Almacen::Categoria> listadas(const Almacen& almacen);
    static qint64 total(const QList<Almacen::Categoria>& categorias);
    static QString textoBytes(qint64 bytes);
    static QString textoTotal(qint64 bytes);
    static QString lineaDescripcion(const QString& desc, qint64 filas);
    static QList<qreal> anchosSegmentos(qreal ancho, const QList<Almacen::Categoria>& categorias);
    static qreal opacidadSegmento(int indice) { return 1 - 0.2 * indice; }

    explicit AjusteAlmacenamiento(std::function<void()> volver, QWidget* padre = nullptr);

    const std::optional<Almacen>& datos() const { return datos_; }
    const std::optional<QString>& falla() const { return falla_; }
    QCoro::Task<> cargarAlmacen();
    Cargando* cargando() const { return cargando_; }
    QWidget* contenido() const { return contenido_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostrar();

    std::optional<Almacen> datos_;
    std::optional<QString> falla_;
    Cargando* cargando_;
    QWidget* contenido_ = nullptr;
};

class BarraAlmacen : public QWidget {
    Q_OBJECT
public:
    explicit BarraAlmacen(QWidget* padre = nullptr);

    void setCategorias(const QList<AjusteAlmacenamiento::Almacen::Categoria>& categorias);
    // The segments' rectangles as they are drawn at the present width.
    QList<QRectF> segmentos() const;

    static constexpr qreal alto = 12;
    static constexpr qreal espacio = 2;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<AjusteAlmacenamiento::Almacen::Categoria> categorias_;
};
