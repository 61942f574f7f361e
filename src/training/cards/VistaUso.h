#pragma once

#include "training/cards/UsoWeb.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

#include <QCoro/QCoroTask>

class Cargando;
class QScrollArea;
class TarjetaDudas;

// The usage screen: this month's tokens against the quota, the requests of the last 30 days, a
// bar per day, where the requests come from, and the doubts card. One column, or two when it is
// wider than 760 and wider than tall. Keeps its last good reading; F5 or Ctrl+R refreshes.
class VistaUso : public QWidget {
    Q_OBJECT
public:
    struct Columnas {
        bool dos = false;
        int derecha = 0; // the right column's width, in two columns
        bool operator==(const Columnas&) const = default;
    };
    static Columnas calcular(qreal ancho, qreal alto);

    // The requests of the 30 local calendar days ending on the day of `ahora`, oldest first.
    static QList<qint64> serieDeDias(const QList<UsoWeb::Dia>& dias, const QDateTime& ahora = QDateTime::currentDateTime());
    // Tokens, quota and requests: rounded, grouped in the user's locale.
    static QString formatoEntero(double valor);
    // The average answer time: rounded, ungrouped, with " ms"; "—" when absent.
    static QString formatoMs(std::optional<double> ms);
    // Each origin's share of all requests (the sum taken as at least 1).
    static QList<double> participaciones(const QList<UsoWeb::Origen>& origenes);
    static QString formatoParticipacion(double fraccion);

    VistaUso(QString clave, bool compacto, QWidget* padre = nullptr);

    QCoro::Task<> cargar();
    // Adds one to `recarga`, which has the doubts read again, then loads the usage.
    QCoro::Task<> refrescar();

    const std::optional<UsoWeb>& uso() const { return uso_; }
    const std::optional<QString>& falla() const { return falla_; }
    int recarga() const { return recarga_; }
    Columnas columnas() const { return columnas_; }
    TarjetaDudas* tarjetaDudas() const { return dudas_; }
    Cargando* cargando() const { return cargando_; }
    QWidget* tarjetaTokens() const { return tokens_; }
    QWidget* tarjetaGrafico() const { return grafico_; }
    QWidget* tarjetaOrigenes() const { return origenes_; }

signals:
    void cargado();

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void ponerUso(const UsoWeb& uso);
    void colocar(bool forzar);

    QString clave_;
    bool compacto_;
    std::optional<UsoWeb> uso_;
    std::optional<QString> falla_;
    int recarga_ = 0;
    Columnas columnas_;
    bool entradas_ = false;
    Cargando* cargando_;
    QScrollArea* area_;
    QWidget* pagina_;
    QWidget* interior_;
    TarjetaDudas* dudas_;
    QPointer<QWidget> tokens_;
    QPointer<QWidget> grafico_;
    QPointer<QWidget> origenes_;
};
