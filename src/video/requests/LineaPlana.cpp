/*
 * Builds a frameless line edit whose colours live in its palette. The constructor dresses the
 * field once and again on each change of the appearance or the contrast preference, so an open
 * field follows both without being rebuilt.
 */
#include "video/requests/LineaPlana.h"

#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "platform/Preferencias.h"

LineaPlana::LineaPlana(const QFont& fuente, const QString& aviso, QWidget* padre) : QLineEdit(padre)
{
    setFont(fuente);
    setFrame(false);
    setPlaceholderText(aviso);
    setAutoFillBackground(false);
    vestir();
    connect(&Apariencia::actual(), &Apariencia::cambio, this, &LineaPlana::vestir);
    connect(&Preferencias::compartidas(), &Preferencias::cambio, this, [this](const QString& clave) {
        if (clave == u"masContraste")
            vestir();
    });
}

void LineaPlana::ponerTexto(const QString& texto)
{
    if (texto != text())
        setText(texto);
}

void LineaPlana::vestir()
{
    // Starts from the palette in force, so the roles not set below keep their colours.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, tintaPrincipal().actual());
    pal.setColor(QPalette::PlaceholderText, tintaTerciaria().actual());
    pal.setColor(QPalette::Highlight, azulMarca().actual(0.3));
    pal.setColor(QPalette::HighlightedText, tintaPrincipal().actual());
    setPalette(pal);
}
