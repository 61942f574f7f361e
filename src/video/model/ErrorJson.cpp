/*
 * Builds the error, storing a UTF-8 copy so `what()` can return a lasting pointer.
 */
#include "video/model/ErrorJson.h"

ErrorJson::ErrorJson(Clase clase, QString mensaje, QString clave)
    : clase_(clase), mensaje_(std::move(mensaje)), clave_(std::move(clave)), utf8_(mensaje_.toUtf8())
{
}
