#pragma once

#include "chat/ChatIxaNube.h"
#include "chat/MarkdownIxa.h"
#include "design/Animacion.h"

#include <QTextDocument>
#include <QWidget>

class QTextCursor;

// One message of the cloud chat: Ixa's at the leading edge on a soft fill, read as inline
// Markdown; the user's at the trailing edge in brand blue, exactly as typed. Each leaves at least
// 80 points free on the other side. A click on a link of Ixa's opens it in the browser (http and
// https only).
class Burbuja : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal libre = 80;
    static constexpr qreal margenX = 16;
    static constexpr qreal margenY = 11;
    static constexpr qreal radio = 18;
    static constexpr qreal interlineado = 3;
    static constexpr qreal letra = 15;

    explicit Burbuja(const ChatIxaNube::Mensaje& m, QWidget* padre = nullptr);

    const ChatIxaNube::Mensaje& mensaje() const { return m_; }
    // Shows `m`'s text (the same message, grown or replaced).
    void ponerMensaje(const ChatIxaNube::Mensaje& m);
    // Comes in fading and rising from its bottom edge (at once under `quieto()`).
    void entrar();
    // How far the entrance has come, 0 to 1.
    double entrada() const { return entrada_.valor(); }
    // The bubble's rectangle in the widget.
    QRectF globo() const;
    const QTextDocument& documento() const { return doc_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void componer();
    // Reads the text again from its last paragraph and changes the document only from the first
    // character that reads differently.
    void crecer();
    // Inserts `tramos` at `cursor`.
    void insertar(QTextCursor& cursor, const QList<MarkdownIxa::Tramo>& tramos) const;
    void medir(qreal ancho) const;
    QString enlaceEn(const QPointF& punto) const;

    ChatIxaNube::Mensaje m_;
    QString texto_; // m_.texto with its line ends as "\n", as the document holds them
    mutable QTextDocument doc_;
    mutable qreal anchoMedido_ = -1;
    // Where the text's last paragraph begins, in the text and in the document, and its runs as the
    // document holds them: a reply that grows is read again from there, and laid out again only
    // from where its reading changed.
    qsizetype inicioUltimo_ = 0;
    int docUltimo_ = 0;
    QList<MarkdownIxa::Tramo> ultimos_;
    bool crudo_ = false; // shown as raw text
    Resorte entrada_{1};
};
