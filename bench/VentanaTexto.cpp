// The console's first window made the plain way: its menu bar, the wordmark, the question and the
// field, in the bundled faces added on the main thread. The yardstick for what a window with text
// and menus costs over a bare one.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Fonts can only be added once the application object exists, and they are added before any
    // label asks for them by family name. A missing or empty folder gives an empty list, and Qt
    // then draws the text in a substitute face.
    const QDir caras(QStringLiteral(TAVRO_FUENTES));
    for (const QString& nombre : caras.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(caras.filePath(nombre));

    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("Tavro Console"));
    QMenuBar* barra = ventana.menuBar();
    // The actions are connected to nothing, so choosing one has no effect, "Salir" included; they
    // are here for the cost of building their labels and shortcuts. The menu bar owns the menus,
    // and the one pointer is reused for each in turn.
    QMenu* menu = barra->addMenu(QStringLiteral("Tavro Console"));
    menu->addAction(QStringLiteral("Buscar actualizaciones…"))->setEnabled(false);
    menu->addAction(QStringLiteral("Ajustes…"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    menu->addAction(QStringLiteral("Salir"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    menu = barra->addMenu(QStringLiteral("Archivo"));
    menu->addAction(QStringLiteral("Nueva pestaña"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    menu->addAction(QStringLiteral("Nueva ventana"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    menu->addAction(QStringLiteral("Cerrar pestaña"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    menu = barra->addMenu(QStringLiteral("Edición"));
    menu->addAction(QStringLiteral("Deshacer"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    menu->addAction(QStringLiteral("Rehacer"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    menu = barra->addMenu(QStringLiteral("Ir"));
    menu->addAction(QStringLiteral("Entra con tu TAVRO ID"))->setEnabled(false);
    menu = barra->addMenu(QStringLiteral("Ventana"));
    menu->addAction(QStringLiteral("Monitor de Vídeo"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+M")));

    // Made without a parent: the layout hands the labels and the field to this widget, and
    // setCentralWidget hands it to the window, which deletes them all.
    auto* centro = new QWidget;
    auto* capa = new QVBoxLayout(centro);
    auto* marca = new QLabel(QStringLiteral("TAVRO"));
    marca->setFont(QFont(QStringLiteral("Lexend Zetta"), 18, QFont::Bold));
    auto* pregunta = new QLabel(QStringLiteral("¿Cuál es tu correo o usuario?"));
    pregunta->setFont(QFont(QStringLiteral("Lexend"), 40, QFont::Bold));
    pregunta->setWordWrap(true);
    auto* campo = new QLineEdit;
    campo->setPlaceholderText(QStringLiteral("ana@correo.com"));
    campo->setFont(QFont(QStringLiteral("Lexend"), 28));
    capa->addWidget(marca);
    capa->addWidget(pregunta);
    capa->addWidget(campo);
    // The stretch takes the spare height and keeps the three widgets together at the top.
    capa->addStretch();
    ventana.setCentralWidget(centro);
    ventana.resize(1440, 900);
    ventana.show();
    return app.exec();
}
