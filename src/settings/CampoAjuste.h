#pragma once

// A labelled settings field: the design system's field frame around a borderless line edit,
// masked when `seguro`, without autocorrection; the frame shows focus while the edit has it.
// Public API: CampoAjuste(etiqueta, texto, seguro, padre), texto(), setTexto(), linea(), campo()
//             signal textoCambio(QString)

#include <QWidget>

class Campo;
class QLineEdit;

class CampoAjuste : public QWidget {
    Q_OBJECT
public:
    CampoAjuste(const QString& etiqueta, const QString& texto = QString(), bool seguro = false, QWidget* padre = nullptr);

    QString texto() const;
    void setTexto(const QString& texto);
    QLineEdit* linea() const { return linea_; }
    Campo* campo() const { return campo_; }

signals:
    void textoCambio(const QString& texto);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Campo* campo_;
    QLineEdit* linea_;
};
