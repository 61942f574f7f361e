#pragma once

// The "Probar" card of a library model: a state, a question kind, one question with its options
// or levels, "Decidir", and the model's answer with its confidence, time, abstention and top
// five probabilities. Sends the decision request to "/api/models/<name>/decide". Public API:
//   ProbarModelo(nombre, padre)
//   estado/pregunta/tipo/opciones/nueva and their setters; agregarOpcion(), quitarOpcion(i)
//   puedeDecidir(), pedido() (the request body now), decidir() (runs to its end even if the card goes;
//   its answer is dropped when the fields no longer ask what it answers)
//   respuesta(), cambio(); the controls: botonDecidir(), campoNueva(), pestanas(), chips()
//   ProbarModelo::textoMeta(lectura)   "87 % · 1235 ms"
//   ProbarModelo::recortarBlancos(t)   spaces and tabs trimmed at both ends (line breaks kept)

#include "models/Decision.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class BotonTavro;
class Cambio;
class PestanasGota;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

class ProbarModelo : public QWidget {
    Q_OBJECT
public:
    explicit ProbarModelo(QString nombre, QWidget* padre = nullptr);

    QString nombre() const { return nombre_; }
    QString estado() const { return estado_; }
    QString pregunta() const { return pregunta_; }
    QString tipo() const { return tipo_; }
    QStringList opciones() const { return opciones_; }
    QString nueva() const { return nueva_; }
    void setEstado(const QString& texto);
    void setPregunta(const QString& texto);
    void setTipo(const QString& tipo);
    void setNueva(const QString& texto);

    void agregarOpcion();
    void quitarOpcion(int indice);
    bool puedeDecidir() const;
    QJsonObject pedido() const;
    void decidir();

    const std::optional<LecturaDecision>& respuesta() const { return respuesta_; }
    Cambio* cambio() const { return cambio_; }
    BotonTavro* botonDecidir() const { return decidir_; }
    QLineEdit* campoNueva() const { return campoNueva_; }
    PestanasGota* pestanas() const { return pestanas_; }
    QWidget* editorOpciones() const { return editor_; }
    QWidget* areaRespuesta() const { return areaRespuesta_; }
    QList<QWidget*> chips() const { return chips_; }

    static QString textoMeta(const LecturaDecision& l);
    static QString recortarBlancos(const QString& texto);

signals:
    void respondido();

private:
    static QCoro::Task<> trabajo(QString ruta, QJsonObject cuerpo, QPointer<ProbarModelo> yo);
    void ponerRespuesta(const LecturaDecision& l);
    void reconstruirOpciones();
    void reconstruirRespuesta();
    void actualizarBoton();

    QString nombre_;
    QString estado_;
    QString pregunta_;
    QString tipo_ = QStringLiteral("choice");
    QStringList opciones_;
    QString nueva_;
    std::optional<LecturaDecision> respuesta_;
    Cambio* cambio_;

    QPlainTextEdit* campoEstado_ = nullptr;
    QPlainTextEdit* campoPregunta_ = nullptr;
    PestanasGota* pestanas_ = nullptr;
    QWidget* editor_ = nullptr;
    QLineEdit* campoNueva_ = nullptr;
    QList<QWidget*> chips_;
    BotonTavro* decidir_ = nullptr;
    QWidget* areaRespuesta_ = nullptr;
    QVBoxLayout* columnaRespuesta_ = nullptr;
};
