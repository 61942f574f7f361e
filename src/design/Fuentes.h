#pragma once

// The console's two typefaces. Public API:
//   empezarConfiguracionFuentes()        reads the desktop's font configuration and adds the bundled
//                                        faces to it on a worker thread; call first thing in main,
//                                        before the QApplication
//   registrarFuentes()                   registers the bundled Lexend and Lexend Zetta files once
//                                        (call after the QApplication exists; later calls do nothing)
//   empezarRegistroFuentes()             starts that registration on a worker thread and returns;
//                                        registrarFuentes() then waits for it. Started after
//                                        empezarConfiguracionFuentes(), the thread goes on to load the
//                                        fonts' fallbacks; terminarRegistroFuentes() waits for all of it
//                                        (call before the QApplication ends)
//   fuentesEnFontconfig()                whether the bundled faces went into fontconfig before the
//                                        QApplication existed: Qt's font database then finds them
//                                        whenever it is first filled, so text may be measured before
//                                        registrarFuentes() is waited for
//   esperarFuentesParaMedir()            returns once text may be measured with the bundled faces: at
//                                        once when they are in fontconfig, else after registrarFuentes()
//   lexend(tamano, peso)                 "Lexend" at `tamano` points (1 point = 1 logical pixel)
//   lexendZetta(tamano, peso)            "Lexend Zetta", the wide cut, for titles and the wordmark
//   conTracking(fuente, tracking)        the same font with letter spacing in points (negative tightens)
//   fuenteMonoSistema(tamano, peso)      the desktop's monospaced face (code blocks, log lines)
// Weights are QFont's: Normal, Medium, DemiBold (semibold), Bold, ExtraBold (heavy).

#include <QFont>

void empezarConfiguracionFuentes();
void empezarRegistroFuentes();
void registrarFuentes();
void terminarRegistroFuentes();
bool fuentesEnFontconfig();
void esperarFuentesParaMedir();

QFont lexend(qreal tamano, QFont::Weight peso = QFont::Normal);
QFont lexendZetta(qreal tamano, QFont::Weight peso = QFont::Normal);
QFont conTracking(QFont fuente, qreal tracking);
QFont fuenteMonoSistema(qreal tamano, QFont::Weight peso = QFont::Normal);
