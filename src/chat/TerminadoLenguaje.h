#pragma once

// The body of a finished language-model run: the measures, the before/after examples and, for a
// run made on this computer, the chat with the model just trained (`ChatIxa`), side by side in
// panels of the screen's height. Public API:
//   TerminadoLenguaje(entreno, servidor, fuente, resultados, marco, padre)
//   ponerDatos(fuente, resultados, marco), ponerMarco(marco)
//   TerminadoLenguaje::medir(marco)        {margen, hueco, ancho, alto, anchoMedidas, anchoChat}
//   chat()                                 null unless the run is local
// The panels are named "medidas", "ejemplos" and "chat".

#include "design/Marco.h"
#include "training/runs/Fuente.h"
#include "training/runs/ResultadosLenguaje.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ChatIxa;
class Ejemplos;
class Entreno;
class MedidasLenguaje;
class Panel;
class ServidorIxa;

class TerminadoLenguaje : public QWidget {
    Q_OBJECT
public:
    struct Medidas {
        double margen = 0;
        double hueco = 0;
        double ancho = 0;  // the usable width
        double alto = 0;   // every panel's height
        double anchoMedidas = 0;
        double anchoChat = 0;
    };
    static Medidas medir(const Marco& marco);

    TerminadoLenguaje(Entreno* entreno, ServidorIxa* servidor, const Fuente& fuente,
                      const std::optional<ResultadosLenguaje>& resultados, const Marco& marco, QWidget* padre = nullptr);

    void ponerDatos(const Fuente& fuente, const std::optional<ResultadosLenguaje>& resultados, const Marco& marco);
    void ponerMarco(const Marco& marco);
    ChatIxa* chat() const { return chat_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void colocar();

    QPointer<Entreno> entreno_;
    QPointer<ServidorIxa> servidor_;
    Marco marco_;
    std::optional<ResultadosLenguaje> resultados_;
    MedidasLenguaje* medidas_;
    Panel* panelMedidas_;
    Ejemplos* ejemplos_;
    Panel* panelEjemplos_;
    ChatIxa* chat_ = nullptr;
    Panel* panelChat_ = nullptr;
};
