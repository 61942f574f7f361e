#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The state of one change a screen sends to the service: under way, its confirmation or its error.
class Cambio : public QObject {
    Q_OBJECT
public:
    explicit Cambio(QObject* padre = nullptr);

    bool ocupado() const { return ocupado_; }
    const std::optional<QString>& hecho() const { return hecho_; }
    const std::optional<QString>& falla() const { return falla_; }

    // Runs `trabajo`; on success keeps `frase` (when not empty) in `hecho`, on failure the error's
    // sentence in `falla`. Never throws; returns whether the work succeeded.
    QCoro::Task<bool> realizar(QString frase, std::function<QCoro::Task<>()> trabajo);
    // A screen's own report: a failed load or a local check that stopped a change.
    void ponerFalla(const std::optional<QString>& valor);

signals:
    void cambio();

private:
    void ponerOcupado(bool valor);
    void ponerHecho(const std::optional<QString>& valor);

    bool ocupado_ = false;
    std::optional<QString> hecho_;
    std::optional<QString> falla_;
};
