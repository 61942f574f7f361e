#pragma once

// A muted video that loops without end on a slide. One decoder per file runs on its own thread,
// shared by every view showing the file, and rests while no view has drawn it lately. Drawing
// follows the path and the fill mode given at each paint. Public API:
//   Diapositivas::Video{url, llenar}.pintar(p, marco, entorno)
//   Diapositivas::BucleVideo::para(ruta), cuadro(), usar(lado); signal cuadroNuevo()
//   Diapositivas::BucleVideo::avisos()   one object whose `cuadroNuevo` fires for every loop

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <thread>

class QPainter;

namespace Diapositivas {

struct Entorno;

class BucleVideo : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<BucleVideo> para(const QString& ruta);
    static BucleVideo& avisos();
    ~BucleVideo() override;

    QString ruta() const { return ruta_; }
    // The latest decoded frame, upright; null until the first one.
    QImage cuadro() const;
    // A view draws the video now at `lado` device pixels: keeps (or gets) the decoder going.
    void usar(QSize lado);
    bool fallo() const { return fallo_; }

signals:
    void cuadroNuevo();

private:
    explicit BucleVideo(QString ruta);
    void correr();

    QString ruta_;
    mutable QMutex mutex_;
    QWaitCondition despertar_;
    QImage cuadro_;
    QSize lado_;
    qint64 ultimoUso_ = 0; // monotonic ms
    bool terminar_ = false;
    std::atomic<bool> fallo_{false};
    std::thread hilo_;
};

struct Video {
    QString url;
    bool llenar = true;

    void pintar(QPainter& p, const QRectF& marco, const Entorno& e) const;
};

} // namespace Diapositivas
