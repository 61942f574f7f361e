#pragma once

// The frame of every settings screen but the root: a scrolling column (at most 720 wide,
// centred) of the header (back button, title in 30 bold shrinking to 70 % over two lines,
// optional description) and the screen's content, on the window background. The back button
// runs `volver` and answers Escape; F5 and Ctrl+R run the screen's refresh when it has one.
// Header and content enter one after the other under the key "ajuste:" + title.
// Public API:
//   PantallaAjuste(titulo, desc, volver, padre), titulo(), agregar(widget), cuerpo()
//   botonAtras(), setRefrescar(accion), atras() (what Escape does)
//   setEncabezado(titulo, desc)   a screen whose title comes from its data; descripcion()

#include <QWidget>

#include <functional>
#include <optional>

class BotonTavro;
class QScrollArea;
class QVBoxLayout;
class TextoAjuste;

class PantallaAjuste : public QWidget {
    Q_OBJECT
public:
    PantallaAjuste(const QString& titulo, const std::optional<QString>& desc, std::function<void()> volver,
                   QWidget* padre = nullptr);

    QString titulo() const { return titulo_; }
    std::optional<QString> descripcion() const;
    void setEncabezado(const QString& titulo, const std::optional<QString>& desc);
    void agregar(QWidget* contenido);
    QVBoxLayout* cuerpo() const { return cuerpo_; }
    BotonTavro* botonAtras() const { return atras_; }
    QScrollArea* desplazable() const { return scroll_; }
    void setRefrescar(std::function<void()> accion) { refrescar_ = std::move(accion); }
    void atras();

    static constexpr int anchoMaximo = 720;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString titulo_;
    std::function<void()> volver_;
    std::function<void()> refrescar_;
    QScrollArea* scroll_;
    BotonTavro* atras_;
    QVBoxLayout* cuerpo_;
    TextoAjuste* textoTitulo_ = nullptr;
    TextoAjuste* textoDesc_ = nullptr;
};
