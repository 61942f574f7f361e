#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <optional>

// The card pictures of the gallery, decoded on worker threads and kept in a bounded cache.
// A picture is asked for when its card is painted; the first ask starts the work and `lista`
// fires when it is done. Local thumbnail files come first; a record known only from the cloud
// falls back to its remote thumbnail. Failures are remembered until `olvidar`.
class Miniaturas : public QObject {
    Q_OBJECT
public:
    // Pictures are decoded to fill `tamano` (pixels), cropped about the centre.
    explicit Miniaturas(QSize tamano, QObject* padre = nullptr);
    ~Miniaturas() override;

    enum class Estado { cargando, lista, ninguna };

    // The picture for `clave` (the record's id and change time), starting its work if needed.
    // `imagen` is set only when the state is `lista`.
    Estado pedir(const QString& clave, const QString& rutaLocal, const std::optional<QUrl>& remota,
                 const QImage** imagen = nullptr);
    // Forgets every picture of the record (its thumbnail file changed).
    void olvidar(const QUuid& id);
    void olvidarTodo();

    static QString clave(const QUuid& id, qint64 cambiada);
    // Reads an image file scaled to fill `tamano`, cropped about the centre; a null image when the
    // file is missing or unreadable. Safe on any thread.
    static QImage leerAjustada(const QString& ruta, QSize tamano);
    static QImage ajustarDatos(const QByteArray& datos, QSize tamano);

signals:
    void lista(const QString& clave);

private:
    QCoro::Task<> cargar(QString clave, QString ruta, std::optional<QUrl> remota, quint64 generacion);

    QSize tamano_;
    QCache<QString, QImage> cache_;
    QHash<QString, Estado> estados_;  // cargando or ninguna; lista lives in the cache
    QThreadPool hilos_;
    quint64 generacion_ = 0;
};
