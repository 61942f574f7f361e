#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QFileInfo;
class QWidget;

// The modal open dialog every screen asks for files through, so tests can answer it.
//
//   PedidoArchivos{mensaje, tipos, varios}   what to ask: the dialog's title, the kinds of file
//                                            it offers (all when empty) and whether several
//   elegirArchivos(pedido, padre)            runs it modally; the chosen local paths, none when
//                                            the user closed it without choosing
//   ponerElector(elector)                    answers every later ask with `elector` instead of
//                                            the dialog; an empty one brings the dialog back
//   patronesDe(tipo)                         the name patterns ("*.png" …) of a kind of file
//   describirTipoArchivo(info)               the dialog's type column: "Carpeta", "Imagen PNG",
//                                            "Vídeo MP4", "Sonido MP3", "Texto TXT", "Archivo …"
enum class TipoArchivo { imagen, audio, video };

struct PedidoArchivos {
    QString mensaje;
    QList<TipoArchivo> tipos;
    bool varios = false;
};

using ElectorArchivos = std::function<QStringList(const PedidoArchivos&)>;

QStringList elegirArchivos(const PedidoArchivos& pedido, QWidget* padre = nullptr);
void ponerElector(ElectorArchivos elector);
QStringList patronesDe(TipoArchivo tipo);
QString describirTipoArchivo(const QFileInfo& info);
