#pragma once

#include "app/Pestanero.h"

#include <QString>
#include <optional>

// What one tab shows and how it is named, worked out from its place, the session and the
// local run. A pure function of its inputs, so the router's rules can be checked in a table.
struct RutaPestana {
    // The screens a tab can show, in the order the router tries them.
    enum class Pantalla { espera, entrar, bienvenida, tarjetas, galeria, editor, presentacion, chat, uso, modelos, entrenamiento };

    struct Entrada {
        bool restaurando = false;    // the stored credentials are still being read
        bool hayLlave = false;       // the session has an API key (empty text counts)
        bool haySesion = false;      // the session has a web session
        bool hayProgreso = false;    // the local run has progress
        bool compruebaEntrenamiento = false; // the account has training (answer of the session)
        QString vista;               // the tab's place
        bool hayPresentacion = false; // the tab has a presentation open
        bool entrando = false;       // the user asked to sign in from the top bar
        bool viendoLista = false;    // the run place shows the model library
        bool bienvenidaVista = false;
        bool pideBienvenida = false; // TAVRO_BIENVENIDA is present
        std::optional<QString> videoAbierto;
        QString nombreProyecto;
    };

    bool dentro = false;
    bool hayEntrenamiento = false;
    bool pideEntrar = false;
    bool muestraTarjetas = false;
    bool muestraUso = false;
    bool muestraEditor = false;
    bool muestraGaleria = false;
    bool muestraPresentacion = false;
    bool muestraChat = false;

    Pantalla pantalla = Pantalla::entrenamiento;
    QString titulo;
    std::optional<QString> icono;
    QString lugar;
    QList<Pestanero::Lugar> lugares; // also the "Ir" menu's options
    QList<Pestanero::Lugar> lugaresCuenta; // the account button's shortcuts
    bool conBarra = true;           // applied to the window only by the front tab
    bool barraSuperior = true;      // the wordmark row with the account or sign-in button
    int rellenoSuperior = 42;       // top padding of the routed content

    static RutaPestana calcular(const Entrada& e);

    static const QList<Pestanero::Lugar>& lugaresBase();
    static const Pestanero::Lugar& lugarProyectos();
    // Places that have a screen of their own.
    static const QStringList& lugaresPropios();
};
