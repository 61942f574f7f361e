/*
 * Builds the inspector's text controls and the small Markdown converter behind the preview. Edits
 * travel from the Qt editor to the owner's callback, and the owner's text comes back through
 * ponerValor or ponerLineas without calling back; in the multi-line editors the poniendo_ flag
 * keeps the two directions apart. The preview splits the text into blocks, turns each into HTML
 * with analizar and shows it in labels. The line list keeps the raw typed text apart from the
 * cleaned list until the editor loses the focus.
 */
#include "presentations/editor/CamposTexto.h"

#include "design/Rotulo.h"
#include "design/BotonTavro.h"
#include "design/Dibujo.h"
#include "design/Fuentes.h"
#include "design/Interruptor.h"
#include "design/Tokens.h"
#include "platform/Apariencia.h"
#include "presentations/editor/ControlesShow.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kEspacio = 8;
// The multi-line editors' text starts where a one-line field's does.
constexpr int kMargenTexto = 2;

QPlainTextEdit* crearEditor()
{
    auto* area = new QPlainTextEdit;
    area->setFrameShape(QFrame::NoFrame);
    area->setTabChangesFocus(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->document()->setDocumentMargin(kMargenTexto);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return area;
}

// Follows the focus of `editor` on the box around it.
void seguirFoco(QWidget* editor, CajaCampo* caja)
{
    class Observador : public QObject {
    public:
        // The editor is the parent, so the filter is destroyed with it; no other object owns it.
        Observador(QWidget* editor, CajaCampo* caja) : QObject(editor), caja_(caja) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusIn)
                caja_->setEnfocado(true);
            else if (e->type() == QEvent::FocusOut)
                caja_->setEnfocado(false);
            // The event is watched, not consumed: returning true would keep the focus change from
            // the editor.
            return false;
        }

    private:
        CajaCampo* caja_;
    };
    editor->installEventFilter(new Observador(editor, caja));
}

QVBoxLayout* columnaDe(QWidget* w, int espacio = kEspacio)
{
    auto* columna = new QVBoxLayout(w);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(espacio);
    return columna;
}

bool esPuntuacionAscii(QChar c)
{
    return c.unicode() < 128 && c.isPunct();
}

// Where the closing delimiter `d` of a span opened at `desde` lies, or -1.
qsizetype cierreDe(const QString& t, qsizetype desde, qsizetype hasta, const QString& d)
{
    // A backslash hides the character after it: in "a\*b*" searched from 0, position 2 is jumped
    // over and the result is 4. The delimiter must fit whole before `hasta`, so a match cannot
    // straddle the end of an enclosing span.
    for (qsizetype i = desde; i + d.size() <= hasta; ++i) {
        if (t[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (QStringView(t).mid(i, d.size()) == d)
            return i;
    }
    return -1;
}

// Converts the range from `desde` up to, but not including, `hasta`, and calls itself for what
// lies inside bold, italics and links. Positions refer to the whole text, so inner calls need no
// copy. A delimiter without a valid close falls through to the end of the loop and comes out as
// plain text. Text is escaped before it is appended, so the tags in the result are the ones
// written here.
QString analizar(const QString& t, qsizetype desde, qsizetype hasta)
{
    QString salida;
    qsizetype i = desde;
    while (i < hasta) {
        const QChar c = t[i];
        if (c == QLatin1Char('\\') && i + 1 < hasta && esPuntuacionAscii(t[i + 1])) {
            salida += QString(t[i + 1]).toHtmlEscaped();
            i += 2;
            continue;
        }
        if (c == QLatin1Char('\n')) {
            salida += QStringLiteral("<br/>");
            ++i;
            continue;
        }
        if (c == QLatin1Char('`')) {
            const qsizetype fin = t.indexOf(QLatin1Char('`'), i + 1);
            // The search runs through the whole text, so the close is checked against `hasta`.
            // Code is escaped but not converted further: "a*b" between backticks keeps its
            // asterisk.
            if (fin > i + 1 && fin < hasta) {
                salida += QStringLiteral("<code>") + t.mid(i + 1, fin - i - 1).toHtmlEscaped() + QStringLiteral("</code>");
                i = fin + 1;
                continue;
            }
        }
        // Tried before the single delimiter, which would otherwise take the first of the pair. In
        // "**a**", `fin` is 3, the inner range is just position 2, and reading goes on at 5.
        if ((c == QLatin1Char('*') || c == QLatin1Char('_')) && i + 1 < hasta && t[i + 1] == c) {
            const QString d(2, c);
            const qsizetype fin = cierreDe(t, i + 2, hasta, d);
            if (fin > i + 2) {
                salida += QStringLiteral("<b>") + analizar(t, i + 2, fin) + QStringLiteral("</b>");
                i = fin + 2;
                continue;
            }
        }
        if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
            // An underscore inside a word (snake_case) is a letter, not emphasis.
            const bool dentroPalabra = c == QLatin1Char('_') && i > 0 && t[i - 1].isLetterOrNumber();
            const qsizetype fin = dentroPalabra ? -1 : cierreDe(t, i + 1, hasta, QString(c));
            // A space after the opener rules out emphasis: "2 * 3 * 4" stays as typed, while
            // "a*b*c" puts the b in italics.
            if (fin > i + 1 && !t[i + 1].isSpace()) {
                salida += QStringLiteral("<i>") + analizar(t, i + 1, fin) + QStringLiteral("</i>");
                i = fin + 1;
                continue;
            }
        }
        if (c == QLatin1Char('[')) {
            // For "[a](b)", `corchete` is 2 and `parentesis` is 5, which leaves the address "b"
            // and the label "a". The address ends at the first closing parenthesis.
            const qsizetype corchete = cierreDe(t, i + 1, hasta, QStringLiteral("]("));
            const qsizetype parentesis = corchete < 0 ? -1 : t.indexOf(QLatin1Char(')'), corchete + 2);
            if (corchete > i && parentesis >= 0 && parentesis < hasta) {
                const QString url = t.mid(corchete + 2, parentesis - corchete - 2).trimmed();
                const QString texto = analizar(t, i + 1, corchete);
                // An address with a refused scheme, or with none as in "b", leaves just its label.
                // Both values go into one `arg` call, so a "%2" within the address is not taken
                // for a placeholder.
                if (enlaceSeguro(url))
                    salida += QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), texto);
                else
                    salida += texto;
                i = parentesis + 1;
                continue;
            }
        }
        salida += QString(c).toHtmlEscaped();
        ++i;
    }
    return salida;
}

} // namespace

// Goes by the scheme alone: relative addresses have none and are refused, like "file" or
// "javascript". It runs when the HTML is made and again when a link is clicked.
bool enlaceSeguro(const QString& url)
{
    const QString esquema = QUrl(url).scheme().toLower();
    return esquema == u"http" || esquema == u"https" || esquema == u"mailto";
}

QString markdownEnLinea(const QString& texto)
{
    return analizar(texto, 0, texto.size());
}

BloqueMarkdown mostrarBloqueMarkdown(const QString& bloque)
{
    BloqueMarkdown b;
    // Read before trimming, which removes the marks; the number of them is not kept. "## Hola ##"
    // keeps positions 3 to 6 and becomes the title "Hola".
    b.titulo = bloque.startsWith(QLatin1Char('#'));
    qsizetype inicio = 0;
    qsizetype fin = bloque.size();
    const auto recortable = [](QChar c) { return c == QLatin1Char('#') || c == QLatin1Char(' '); };
    while (inicio < fin && recortable(bloque[inicio]))
        ++inicio;
    while (fin > inicio && recortable(bloque[fin - 1]))
        --fin;
    b.html = markdownEnLinea(bloque.mid(inicio, fin - inicio));
    return b;
}

// Drops lines with nothing but spaces and tabs and trims the others at both ends: "a", "" and "  b
// " become "a" and "b". An empty text gives an empty list.
QStringList partirLineas(const QString& texto)
{
    QStringList salida;
    for (const QString& pieza : texto.split(QLatin1Char('\n'))) {
        qsizetype a = 0;
        qsizetype b = pieza.size();
        const auto blanco = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (a < b && blanco(pieza[a]))
            ++a;
        while (b > a && blanco(pieza[b - 1]))
            --b;
        if (b > a)
            salida.append(pieza.mid(a, b - a));
    }
    return salida;
}

qreal altoLineas(qsizetype n)
{
    // One spare row to type in, within 2 to 8 rows: no lines give 2 × 22 + 24 = 68, three give
    // 112, and seven or more stay at 200.
    const qsizetype filas = std::clamp<qsizetype>(n + 1, 2, 8);
    return qreal(filas) * 22 + 24;
}

QWidget* crearRotulo(const QString& texto)
{
    return new Rotulo(texto, lexend(14, QFont::DemiBold), tintaSecundaria(), true);
}

QWidget* crearAyuda(const QString& texto)
{
    return new Rotulo(texto, lexend(13), tintaSecundaria(), true);
}

// ---------------------------------------------------------------------------------------------

CampoTexto::CampoTexto(const QString& etiqueta, const QString& valor, const QString& marcador,
                       std::function<void(QString)> alCambiar, QWidget* padre)
    : QWidget(padre)
{
    linea_ = new QLineEdit;
    if (!marcador.isEmpty())
        linea_->setPlaceholderText(marcador);
    caja_ = new CajaCampo(etiqueta, linea_);
    // The text goes in once the box has given the line its font: each font change lays the text
    // out again, and a text with emoji makes the font engine decode each emoji's picture anew.
    linea_->setText(valor);
    columnaDe(this, 0)->addWidget(caja_);
    seguirFoco(linea_, caja_);
    // textEdited fires for the user's edits only, never for ponerValor.
    connect(linea_, &QLineEdit::textEdited, this, [alCambiar = std::move(alCambiar)](const QString& t) {
        if (alCambiar)
            alCambiar(t);
    });
}

void CampoTexto::ponerValor(const QString& valor)
{
    // Setting the text moves the cursor to the end, so an owner that hands back what was just
    // typed must not get that far.
    if (linea_->text() != valor)
        linea_->setText(valor);
}

// ---------------------------------------------------------------------------------------------

CampoArea::CampoArea(const QString& etiqueta, const QString& valor, qreal alto, bool mono,
                     std::function<void(QString)> alCambiar, QWidget* padre)
    : QWidget(padre)
{
    area_ = crearEditor();
    area_->setPlainText(valor);
    caja_ = new CajaCampo(etiqueta, area_);
    caja_->setAlto(alto);
    caja_->setFuenteContenido(mono ? std::optional<QFont>(fuenteMonoSistema(13)) : std::optional<QFont>(lexend(15)));
    columnaDe(this, 0)->addWidget(caja_);
    seguirFoco(area_, caja_);
    connect(area_, &QPlainTextEdit::textChanged, this, [this, alCambiar = std::move(alCambiar)] {
        // This signal also fires for changes made by the program, unlike textEdited of the
        // one-line field, hence the flag.
        if (!poniendo_ && alCambiar)
            alCambiar(area_->toPlainText());
    });
}

// The signal arrives while setPlainText runs, so the flag covers just that call. Equal text is
// left alone, as setting it again would lose the cursor position and the undo history.
void CampoArea::ponerValor(const QString& valor)
{
    if (area_->toPlainText() == valor)
        return;
    poniendo_ = true;
    area_->setPlainText(valor);
    poniendo_ = false;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The preview's tonal card, half transparent, radius 16.
class FondoVista : public QWidget {
public:
    FondoVista()
    {
        setMinimumHeight(120);
        repintarConTema(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(rectanguloRedondeado(QRectF(rect()), 16), carril().actual(0.5));
    }
};

EtiquetaBoton etiquetaAlternar(bool viendo)
{
    return viendo ? EtiquetaBoton{QStringLiteral("create"), QStringLiteral("Editar"), 16}
                  : EtiquetaBoton{QStringLiteral("eye"), QStringLiteral("Vista previa"), 16};
}

} // namespace

CampoMarkdown::CampoMarkdown(const QString& etiqueta, std::optional<QString> ayuda, const QString& valor,
                             std::function<void(QString)> alCambiar, QWidget* padre)
    : QWidget(padre), valor_(valor)
{
    BotonTavro::Estilo estilo;
    estilo.tipo = BotonTavro::Tipo::texto;
    estilo.tamano = BotonTavro::Tamano::chico;
    alternar_ = new BotonTavro(estilo, etiquetaAlternar(false));
    connect(alternar_, &BotonTavro::pulsado, this, [this] { ponerViendo(!viendo_); });

    auto* cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(0, 0, 0, 0);
    cabecera->addWidget(crearRotulo(etiqueta), 0, Qt::AlignVCenter);
    cabecera->addStretch(1);
    cabecera->addWidget(alternar_, 0, Qt::AlignVCenter);

    area_ = new CampoArea(QString(), valor, 220, false, [this, alCambiar = std::move(alCambiar)](QString t) {
        // The preview is built from valor_, so the text is copied there before it is moved on to
        // the owner.
        valor_ = t;
        if (alCambiar)
            alCambiar(std::move(t));
    });

    vista_ = new FondoVista;
    bloques_ = new QVBoxLayout(vista_);
    bloques_->setContentsMargins(16, 14, 16, 14);
    bloques_->setSpacing(8);
    vista_->hide();
    // Link and text colours are fixed in the labels when they are built, so a change of appearance
    // needs new ones. A hidden preview can wait, since ponerViendo rebuilds it on opening.
    connect(&Apariencia::actual(), &Apariencia::cambio, this, [this] {
        if (viendo_)
            rehacerVista();
    });

    auto* columna = columnaDe(this);
    columna->addLayout(cabecera);
    columna->addWidget(area_);
    columna->addWidget(vista_);
    if (ayuda)
        columna->addWidget(crearAyuda(*ayuda));
}

void CampoMarkdown::ponerValor(const QString& valor)
{
    valor_ = valor;
    area_->ponerValor(valor);
    if (viendo_)
        rehacerVista();
}

void CampoMarkdown::ponerViendo(bool viendo)
{
    if (viendo == viendo_)
        return;
    viendo_ = viendo;
    alternar_->setEtiqueta(etiquetaAlternar(viendo_));
    if (viendo_)
        rehacerVista();
    area_->setVisible(!viendo_);
    vista_->setVisible(viendo_);
}

void CampoMarkdown::rehacerVista()
{
    // takeAt passes ownership of the item to this loop, and the stretch at the end is an item
    // without a widget. The labels are hidden at once because deleteLater waits for the event
    // loop.
    while (QLayoutItem* item = bloques_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const QString& pieza : valor_.split(QStringLiteral("\n\n"))) {
        const BloqueMarkdown b = mostrarBloqueMarkdown(pieza);
        auto* texto = new QLabel;
        texto->setTextFormat(Qt::RichText);
        // Links take the brand blue of the appearance in force.
        QString html = b.html;
        // Typed text cannot match this, because its "<" was escaped; the link tags made by
        // analizar do.
        html.replace(QStringLiteral("<a href="), QStringLiteral("<a style=\"color: %1\" href=").arg(azulMarca().actual().name()));
        texto->setText(QStringLiteral("<span style=\"white-space: pre-wrap\">%1</span>").arg(html));
        texto->setWordWrap(true);
        texto->setFont(b.titulo ? lexend(18, QFont::DemiBold) : lexend(15));
        texto->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // Off, so that a click arrives as linkActivated and the scheme is checked before the
        // desktop opens the address.
        texto->setOpenExternalLinks(false);
        QPalette pal = texto->palette();
        pal.setColor(QPalette::WindowText, tintaPrincipal().actual());
        pal.setColor(QPalette::Link, azulMarca().actual());
        texto->setPalette(pal);
        connect(texto, &QLabel::linkActivated, this, [](const QString& url) {
            if (enlaceSeguro(url))
                QDesktopServices::openUrl(QUrl(url));
        });
        bloques_->addWidget(texto);
    }
    bloques_->addStretch(1);
}

// ---------------------------------------------------------------------------------------------

CampoLineas::CampoLineas(const QString& etiqueta, const QStringList& lineas, std::optional<QString> ayuda,
                         std::function<void(QStringList)> alCambiar, QWidget* padre)
    : QWidget(padre), lineas_(lineas), alCambiar_(std::move(alCambiar))
{
    area_ = crearEditor();
    caja_ = new CajaCampo(etiqueta, area_);
    caja_->setFuenteContenido(lexend(15));
    caja_->setAlto(altoLineas(lineas_.size()));
    seguirFoco(area_, caja_);
    area_->installEventFilter(this);
    auto* columna = columnaDe(this);
    columna->addWidget(caja_);
    if (ayuda)
        columna->addWidget(crearAyuda(*ayuda));
    mostrar();
    connect(area_, &QPlainTextEdit::textChanged, this, [this] {
        if (poniendo_)
            return;
        // Stored before the call: an owner that answers with ponerLineas goes through mostrar,
        // which then finds the raw text unchanged. After "a" and Return the list is just "a", and
        // showing that would remove the new empty line under the cursor.
        escrito_ = area_->toPlainText();
        if (alCambiar_)
            alCambiar_(partirLineas(*escrito_));
    });
}

// During typing this changes the height and the stored list, but the visible text waits for the
// focus to leave.
void CampoLineas::ponerLineas(const QStringList& lineas)
{
    lineas_ = lineas;
    caja_->setAlto(altoLineas(lineas_.size()));
    mostrar();
}

void CampoLineas::mostrar()
{
    // While the user types, the raw text stays (blank lines and all).
    const QString texto = escrito_.value_or(lineas_.join(QLatin1Char('\n')));
    if (area_->toPlainText() == texto)
        return;
    poniendo_ = true;
    area_->setPlainText(texto);
    poniendo_ = false;
}

bool CampoLineas::eventFilter(QObject* objeto, QEvent* e)
{
    // The raw text is dropped first so that mostrar falls back to lineas_, the last list the owner
    // gave. An edit the owner did not hand back disappears here.
    if (objeto == area_ && e->type() == QEvent::FocusOut) {
        escrito_.reset();
        mostrar();
    }
    return QWidget::eventFilter(objeto, e);
}

// ---------------------------------------------------------------------------------------------

FilaSwitch::FilaSwitch(const QString& etiqueta, bool activo, std::function<void(bool)> alCambiar, QWidget* padre)
    : QWidget(padre), activo_(activo)
{
    interruptor_ = new Interruptor(activo, QStringLiteral("Sí"), QStringLiteral("No"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(new Rotulo(etiqueta, lexend(15, QFont::Medium), tintaPrincipal(), true), 1, Qt::AlignVCenter);
    fila->addWidget(interruptor_, 0, Qt::AlignVCenter);
    connect(interruptor_, &Interruptor::cambiado, this, [this, alCambiar = std::move(alCambiar)](bool nuevo) {
        if (alCambiar)
            alCambiar(nuevo);
        // The switch shows the owner's value: one that ignored the call sees no change.
        interruptor_->setActivo(activo_);
    });
}

// After construction activo_ changes only here, so an owner accepts a press by calling this.
// Within the callback, the switch settles on the new value; called later, it first returns to the
// old one.
void FilaSwitch::ponerActivo(bool activo)
{
    activo_ = activo;
    interruptor_->setActivo(activo);
}
