#pragma once

#include <QPlainTextEdit>

// The request box of the assistants: plain text, one to three lines as it wraps; Return sends,
// Shift+Return breaks the line. Its placeholder is "Dile a Tavro qué cambiar".
//   signal enviado()      Return pressed, whatever the box holds
//   signal foco(dentro)   the box took or lost the keyboard focus
class CajaPedido : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CajaPedido(QWidget* padre = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int maxLineas = 3;

signals:
    void enviado();
    void foco(bool dentro);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int contarLineas() const;
    void revisarLineas();

    int lineas_ = 1;
};
