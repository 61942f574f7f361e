// Until the app shell lands: one window on the window background showing the design system.
#include "app/base/FondoVentana.h"
#include "design/Aviso.h"
#include "design/BloqueCodigo.h"
#include "design/BotonTavro.h"
#include "design/Campo.h"
#include "design/Chip.h"
#include "design/Fuentes.h"
#include "design/ProgresoLineal.h"
#include "design/Tokens.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tavro"));
    QApplication::setApplicationName(QStringLiteral("Tavro Console"));
    registrarFuentes();

    FondoVentana ventana;
    ventana.setWindowTitle(QStringLiteral("Tavro Console"));
    auto* col = new QVBoxLayout(&ventana);
    col->setContentsMargins(32, 58, 32, 32);
    col->setSpacing(18);
    auto* botones = new QHBoxLayout;
    botones->setSpacing(12);
    using B = BotonTavro;
    for (auto [tipo, texto] : {std::pair{B::Tipo::primario, "Primario"}, {B::Tipo::tonal, "Tonal"}, {B::Tipo::peligro, "Peligro"}})
        botones->addWidget(new B({tipo, B::Tamano::normal}, EtiquetaBoton{QStringLiteral("send"), QString::fromUtf8(texto), 22}));
    botones->addWidget(new B({B::Tipo::texto, B::Tamano::normal}, EtiquetaBoton{{}, QStringLiteral("Texto"), 22}));
    botones->addStretch();
    col->addLayout(botones);
    auto* linea = new QLineEdit;
    linea->setPlaceholderText(QStringLiteral("¿Qué quieres saber?"));
    auto* campo = new Campo(QStringLiteral("Pregunta"), linea);
    campo->setMaximumWidth(400);
    col->addWidget(campo);
    auto* aviso = new Aviso(QStringLiteral("El entrenamiento se detuvo sin terminar."), Aviso::Tipo::aviso, QStringLiteral("alert-circle"));
    aviso->setMaximumWidth(400);
    col->addWidget(aviso);
    auto* chips = new QHBoxLayout;
    chips->addWidget(new Chip(QStringLiteral("Abierto")));
    chips->addWidget(new Chip(QStringLiteral("Se abstiene"), true));
    chips->addStretch();
    col->addLayout(chips);
    auto* progreso = new ProgresoLineal(0.68, azulMarca(), 10);
    progreso->setMaximumWidth(400);
    col->addWidget(progreso);
    auto* codigo = new BloqueCodigo(QStringLiteral("época 2 · paso 5100/7464 · pérdida 0.9136"));
    codigo->setFixedSize(400, 80);
    col->addWidget(codigo);
    col->addStretch();
    ventana.resize(1200, 800);
    ventana.show();
    return app.exec();
}
