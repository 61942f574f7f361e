#pragma once

#include <QFont>
#include <QLineEdit>

// A text field without a frame, in the given font, with its text, prompt and selection
// colours taken from the tokens of the appearance in force.
class LineaPlana : public QLineEdit {
    Q_OBJECT
public:
    explicit LineaPlana(const QFont& fuente, const QString& aviso = {}, QWidget* padre = nullptr);

    // Replaces the text only when it differs, so the cursor stays where the user left it.
    void ponerTexto(const QString& texto);

private:
    void vestir();
};
