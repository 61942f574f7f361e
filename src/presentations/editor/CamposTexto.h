#pragma once

// The text-like fields of the presentation inspector. Each shows the value its owner gives it
// (ponerValor never calls back) and hands every edit the user makes to `alCambiar` at once.
//   CampoTexto(etiqueta, valor, marcador, alCambiar)      one line
//   CampoArea(etiqueta, valor, alto, mono, alCambiar)     several lines in a box `alto` high
//   CampoMarkdown(etiqueta, ayuda, valor, alCambiar)      a CampoArea or its rendered preview
//   CampoLineas(etiqueta, lineas, ayuda, alCambiar)       one item per line
//   FilaSwitch(etiqueta, activo, alCambiar)               a labelled switch
//   mostrarBloqueMarkdown(bloque)    one block of the preview: heading or not, and rich text
//                                    in which only http, https and mailto links are links
//   partirLineas(texto)              the items a list field's text holds
//   altoLineas(n)                    the list field's box height for n items

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CajaCampo;
class BotonTavro;
class Interruptor;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

struct BloqueMarkdown {
    bool titulo = false;
    QString html;
};
BloqueMarkdown mostrarBloqueMarkdown(const QString& bloque);
// Inline Markdown (bold, italic, code, links) as escaped rich text; never fails.
QString markdownEnLinea(const QString& texto);
// Whether a preview link may open: http, https and mailto only.
bool enlaceSeguro(const QString& url);

QStringList partirLineas(const QString& texto);
qreal altoLineas(qsizetype n);

class CampoTexto : public QWidget {
    Q_OBJECT
public:
    CampoTexto(const QString& etiqueta, const QString& valor, const QString& marcador,
               std::function<void(QString)> alCambiar, QWidget* padre = nullptr);
    void ponerValor(const QString& valor);
    QLineEdit* editor() const { return linea_; }
    CajaCampo* caja() const { return caja_; }

private:
    QLineEdit* linea_;
    CajaCampo* caja_;
};

class CampoArea : public QWidget {
    Q_OBJECT
public:
    CampoArea(const QString& etiqueta, const QString& valor, qreal alto, bool mono,
              std::function<void(QString)> alCambiar, QWidget* padre = nullptr);
    void ponerValor(const QString& valor);
    QPlainTextEdit* editor() const { return area_; }
    CajaCampo* caja() const { return caja_; }

private:
    QPlainTextEdit* area_;
    CajaCampo* caja_;
    bool poniendo_ = false;
};

class CampoMarkdown : public QWidget {
    Q_OBJECT
public:
    CampoMarkdown(const QString& etiqueta, std::optional<QString> ayuda, const QString& valor,
                  std::function<void(QString)> alCambiar, QWidget* padre = nullptr);
    void ponerValor(const QString& valor);
    bool viendo() const { return viendo_; }
    void ponerViendo(bool viendo);
    CampoArea* area() const { return area_; }
    QWidget* vista() const { return vista_; }

private:
    void rehacerVista();

    QString valor_;
    bool viendo_ = false;
    BotonTavro* alternar_;
    CampoArea* area_;
    QWidget* vista_;
    QVBoxLayout* bloques_;
};

class CampoLineas : public QWidget {
    Q_OBJECT
public:
    CampoLineas(const QString& etiqueta, const QStringList& lineas, std::optional<QString> ayuda,
                std::function<void(QStringList)> alCambiar, QWidget* padre = nullptr);
    void ponerLineas(const QStringList& lineas);
    QPlainTextEdit* editor() const { return area_; }
    CajaCampo* caja() const { return caja_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void mostrar();

    QStringList lineas_;
    std::optional<QString> escrito_;
    std::function<void(QStringList)> alCambiar_;
    QPlainTextEdit* area_;
    CajaCampo* caja_;
    bool poniendo_ = false;
};

class FilaSwitch : public QWidget {
    Q_OBJECT
public:
    FilaSwitch(const QString& etiqueta, bool activo, std::function<void(bool)> alCambiar, QWidget* padre = nullptr);
    void ponerActivo(bool activo);
    Interruptor* interruptor() const { return interruptor_; }

private:
    bool activo_;
    Interruptor* interruptor_;
};

// A field's label: Lexend 14 semibold in the secondary ink, wrapped.
QWidget* crearRotulo(const QString& texto);
// A help text under a field: Lexend 13 in the secondary ink, wrapped.
QWidget* crearAyuda(const QString& texto);
