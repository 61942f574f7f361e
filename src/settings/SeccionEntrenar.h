#pragma once

// The "Entrenar" block of the settings root: today's answers, the total, the streak and the
// precision; the models the answers went into; and the cards' language. Everything comes from
// the card deck through `FuenteEntrenar`, so the block depends only on what it reads.
// Public API:
//   FuenteEntrenar                      what the block reads of the deck (hoy, aportes, idioma,
//                                       calcularRacha) and asks of it (setIdioma, usarLlave)
//   SeccionEntrenar(fuente, llave, padre)   `llave` gives the session's API key when shown
//   SeccionEntrenar::calcularTotal(hoy, aportes), textoPrecision(aportes)
//   valores()       the four figures' texts as shown now; chips() the models shown; pestanas()

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class PestanasGota;
class QVBoxLayout;

class FuenteEntrenar : public QObject {
    Q_OBJECT
public:
    struct Aportes {
        int answered = 0;
        int today = 0;
        int streakDays = 0;
        std::optional<double> accuracyOnGold;
        QStringList contributedTo;
    };
    enum class Idioma { es, en, ambos };

    using QObject::QObject;

    virtual int hoy() const = 0;
    virtual std::optional<Aportes> aportes() const = 0;
    virtual Idioma idioma() const = 0;
    virtual void setIdioma(Idioma idioma) = 0;
    virtual int calcularRacha() const = 0;
    virtual void usarLlave(const std::optional<QString>& llave) = 0;

signals:
    // Any reading may have changed.
    void cambio();
};

class SeccionEntrenar : public QWidget {
    Q_OBJECT
public:
    SeccionEntrenar(FuenteEntrenar* fuente, std::function<std::optional<QString>()> llave, QWidget* padre = nullptr);

    static int calcularTotal(int hoy, const std::optional<FuenteEntrenar::Aportes>& aportes);
    static QString textoPrecision(const std::optional<FuenteEntrenar::Aportes>& aportes);

    QStringList valores() const;
    QStringList chips() const { return chips_; }
    PestanasGota* pestanas() const { return pestanas_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void seguir();

    QPointer<FuenteEntrenar> fuente_;
    std::function<std::optional<QString>()> llave_;
    QList<QWidget*> cifras_;
    QWidget* modelos_ = nullptr;
    QVBoxLayout* panel_ = nullptr;
    QStringList chips_;
    PestanasGota* pestanas_ = nullptr;
};
