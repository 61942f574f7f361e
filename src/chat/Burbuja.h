#pragma once

#include "chat/ChatIxaNube.h"
#include "chat/MarkdownIxa.h"
#include "design/Animacion.h"

#include <QTextDocument>
#include <QWidget>

#include <vector>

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
    // A line of text laid out longer than this is cut into blocks where its lines already wrap,
    // so that a piece lays out again only the block it lands in.
    static constexpr int bloqueLargo = 3'000;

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
    // Steps the reading of its Markdown has taken since the bubble was made.
    qint64 pasos() const { return pasos_ + lector_.pasos(); }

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
    // Reads what the text gained since it was last read, paragraph by paragraph, and changes the
    // document only from the first character that reads differently.
    void crecer();
    // Appends `pieza` to the last paragraph's reading and to the document.
    void seguir(QStringView pieza);
    // Cuts the last block where its lines wrap at the measured width, leaving its last two lines.
    void partir();
    // Takes the cuts out again (the width changed).
    void unir() const;
    // The width of the widest line, as one block per paragraph line would give it.
    qreal anchoIdeal() const;
    // Where character `salida` of the last paragraph's reading lies in the document.
    int enDocumento(qsizetype salida) const;
    // Inserts `tramos` at `cursor`.
    void insertar(QTextCursor& cursor, const QList<MarkdownIxa::Tramo>& tramos) const;
    void medir(qreal ancho) const;
    QString enlaceEn(const QPointF& punto) const;

    ChatIxaNube::Mensaje m_;
    QString texto_; // m_.texto with its line ends as "\n", as the document holds them
    mutable QTextDocument doc_;
    mutable qreal anchoMedido_ = -1;
    // Where the text's last paragraph begins, in the text and in the document, and its reading,
    // which grows with it: earlier paragraphs read the same whatever follows.
    qsizetype inicioUltimo_ = 0;
    mutable int docUltimo_ = 0;
    MarkdownIxa::Creciente lector_;
    qsizetype leido_ = 0; // how much of the text has been read
    // The block breaks added by `partir`: in the last paragraph, before which characters of its
    // reading; in earlier ones, where in the document.
    mutable std::vector<qsizetype> cortes_;
    mutable std::vector<int> cortesFijos_;
    qint64 pasos_ = 0;    // of the readers of finished paragraphs
    bool crudo_ = false; // shown as raw text
    Resorte entrada_{1};
};
