#pragma once

#include "chat/ChatIxaNube.h"
#include "creations/HojaRenombrar.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class Aviso;
class BotonTavro;
class Burbuja;
class Panel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class Vigia;

// The "ixa" place: the sidebar ("Nueva conversación" and the conversations) and the pane (the
// greeting with its suggestions, the bubbles, Ixa thinking, the notice, the message field). It
// owns its `ChatIxaNube`, loads the list when first shown and whenever the session's key changes.
// In the field Return sends and Shift+Return types a line break; it grows from 1 to 5 lines.
class PantallaChatIxa : public QWidget {
    Q_OBJECT
public:
    static constexpr int anchoLateral = 270;
    static constexpr int anchoMaximo = 820;
    static constexpr int anchoSugerencias = 460;
    static constexpr int lineasMaximas = 5;

    explicit PantallaChatIxa(Vigia* vigia, QWidget* padre = nullptr);
    ~PantallaChatIxa() override;

    ChatIxaNube* chat() const { return chat_; }
    // The two columns, for the tab's entrance.
    Panel* lateral() const { return lateral_; }
    Panel* panel() const { return panel_; }

    BotonTavro* botonNueva() const { return nueva_; }
    BotonTavro* botonEnviar() const { return enviar_; }
    QPlainTextEdit* campo() const { return campo_; }
    QList<BotonTavro*> sugerencias() const { return sugerencias_; }
    QList<QWidget*> filas() const { return filas_; }
    QList<Burbuja*> burbujas() const { return burbujas_; }
    QScrollArea* area() const { return area_; }
    QWidget* saludo() const { return saludo_; }
    QWidget* pensando() const { return pensando_; }
    Aviso* aviso() const { return aviso_; }
    HojaRenombrar* hoja() const { return hoja_; }

    // Sends what the field holds, as the send button does.
    void enviarEscrito();
    // Opens the rename sheet of a listed conversation, as its row's menu does.
    void renombrarFila(qint64 id);

    // The field's height for `lineas` lines of text.
    int altoCampo(int lineas) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void sincronizar();
    void sincronizarFilas();
    void sincronizarBurbujas();
    void crecio(qsizetype indice);
    void ajustarCampo();
    void seguirFinal();
    void cargarSiCambio();

    Vigia* vigia_;
    ChatIxaNube* chat_;
    Panel* lateral_;
    Panel* panel_;
    BotonTavro* nueva_;
    QVBoxLayout* columnaFilas_;
    QList<QWidget*> filas_;
    QList<ChatIxaNube::Conversacion> filasVistas_;
    std::optional<qint64> abiertaVista_;
    QScrollArea* area_;
    QVBoxLayout* columnaMensajes_;
    QWidget* saludo_;
    QList<BotonTavro*> sugerencias_;
    QList<Burbuja*> burbujas_;
    QWidget* pensando_;
    Aviso* aviso_;
    QPlainTextEdit* campo_;
    QWidget* marcoCampo_;
    BotonTavro* enviar_;
    QPointer<HojaRenombrar> hoja_;
    bool cargada_ = false;
    std::optional<QString> llaveCargada_;
    bool seguir_ = false;
    QString ultimoTexto_;
    bool hayUltimo_ = false;
};
