#pragma once

// The test of the decision model just trained on this computer: while shown it keeps the local
// decision server (`Servidor`) started for the run's checkpoint; a run puts a state and one typed
// question to it and shows the answer, a bar per option, the confidence, the abstention and the
// time. Four built-in examples fill the fields. Public API:
//   Probar(entreno, servidor, alto, padre), ponerAlto(alto)   `alto` sizes the state and options fields
//   Probar::Tipo (choice, scale, binary), valorTipo(t), nombreTipo(t)
//   Probar::Respuesta, Probar::Ejemplo, Probar::ejemplos()
//   Probar::lineas(opciones)        the option lines: trimmed of spaces and tabs, empty ones dropped
//   Probar::leerLinea(linea)        a choice line's name and description; none for a line of colons
//   Probar::pedido(estado, tipo, pregunta, opciones)            the request object
//   Probar::leerRespuesta(respuesta, tipo, opciones)            throws Servidor::Falla without a decision
//   estado(), tipo(), pregunta(), opciones() and their setters; respuesta(), falla(), pensando()
//   puedeProbar(), probar(), elegirEjemplo(e), verEjemplos(), ponerVerEjemplos(b)
//   signal cambio()
//   the controls, for tests: pestanas(), botonEjemplos(), globoEjemplos(), campoEstado(),
//   campoPregunta(), campoOpciones(), punto(), botonProbar(), areaRespuesta()
// Ctrl+Return runs it. The reply is read by the kind and the lines the request was built with, and is
// dropped when the fields or the model changed while it was asked.

#include "training/records/Servidor.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BotonEspera;
class BotonTavro;
class Campo;
class Entreno;
class PestanasGota;
class PuntoEstado;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

class Probar : public QWidget {
    Q_OBJECT
public:
    enum class Tipo { choice, scale, binary };
    static QString valorTipo(Tipo tipo);
    static QString nombreTipo(Tipo tipo);

    struct Respuesta {
        double ms = 0;
        QString respuesta;
        QList<QPair<QString, double>> probabilidades;
        double confianza = 0;
        bool seAbstiene = false;

        bool operator==(const Respuesta&) const = default;
    };

    struct Ejemplo {
        QString nombre;
        QString estado;
        Tipo tipo;
        QString pregunta;
        QString opciones;
    };
    static const QList<Ejemplo>& ejemplos();

    struct Linea {
        QString nombre;
        std::optional<QString> descripcion;

        bool operator==(const Linea&) const = default;
    };
    static QStringList lineas(const QString& opciones);
    static std::optional<Linea> leerLinea(const QString& linea);
    static QJsonObject pedido(const QString& estado, Tipo tipo, const QString& pregunta, const QString& opciones);
    static Respuesta leerRespuesta(const QJsonObject& respuesta, Tipo tipo, const QString& opciones);

    Probar(Entreno* entreno, Servidor* servidor, qreal alto, QWidget* padre = nullptr);
    ~Probar() override;

    void ponerAlto(qreal alto);

    QString estado() const { return estado_; }
    void ponerEstado(const QString& texto);
    Tipo tipo() const { return tipo_; }
    void ponerTipo(Tipo tipo);
    QString pregunta() const { return pregunta_; }
    void ponerPregunta(const QString& texto);
    QString opciones() const { return opciones_; }
    void ponerOpciones(const QString& texto);

    const std::optional<Respuesta>& respuesta() const { return respuesta_; }
    const std::optional<QString>& falla() const { return falla_; }
    bool pensando() const { return pensando_; }
    bool puedeProbar() const;
    void probar();
    void elegirEjemplo(const Ejemplo& ejemplo);
    bool verEjemplos() const { return verEjemplos_; }
    void ponerVerEjemplos(bool ver);

    PestanasGota* pestanas() const { return pestanas_; }
    BotonTavro* botonEjemplos() const { return botonEjemplos_; }
    QWidget* globoEjemplos() const;
    QPlainTextEdit* campoEstado() const { return campoEstado_; }
    QLineEdit* campoPregunta() const { return campoPregunta_; }
    QPlainTextEdit* campoOpciones() const { return campoOpciones_; }
    PuntoEstado* punto() const { return punto_; }
    BotonEspera* botonProbar() const { return probar_; }
    QWidget* areaRespuesta() const { return areaRespuesta_; }

signals:
    void cambio();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    class Globo;

    // The model the panel tests: the project folder and the run's checkpoint.
    struct Destino {
        QUrl carpeta;
        std::optional<QString> checkpoint;
        bool operator==(const Destino&) const = default;
    };

    static QCoro::Task<> correr(QPointer<Probar> yo, QJsonObject pedido, Tipo tipo, QString opciones);
    std::optional<Destino> destino() const;
    void arrancarServidor();
    void ponerRespuesta(std::optional<Respuesta> respuesta);
    void reconstruirRespuesta();
    void sincronizar();

    QPointer<Entreno> entreno_;
    QPointer<Servidor> servidor_;
    qreal alto_;
    QString estado_;
    Tipo tipo_ = Tipo::choice;
    QString pregunta_;
    QString opciones_;
    std::optional<Respuesta> respuesta_;
    std::optional<QString> falla_;
    bool pensando_ = false;
    bool verEjemplos_ = false;
    // Set while shown, with the model the server was last asked to start for.
    bool mostrado_ = false;
    std::optional<Destino> arrancado_;

    PestanasGota* pestanas_ = nullptr;
    BotonTavro* botonEjemplos_ = nullptr;
    Globo* globo_ = nullptr;
    Campo* marcoEstado_ = nullptr;
    QPlainTextEdit* campoEstado_ = nullptr;
    Campo* marcoPregunta_ = nullptr;
    QLineEdit* campoPregunta_ = nullptr;
    Campo* marcoOpciones_ = nullptr;
    QPlainTextEdit* campoOpciones_ = nullptr;
    PuntoEstado* punto_ = nullptr;
    BotonEspera* probar_ = nullptr;
    QWidget* areaRespuesta_ = nullptr;
    QVBoxLayout* columnaRespuesta_ = nullptr;
};
