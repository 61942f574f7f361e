#include "video/render/ComposicionVideo.h"

#include "video/model/Superpuesto.h"
#include "video/model/Transicion.h"
#include "video/model/Trazo.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace ComposicionVideo {

namespace {

using Pieza = EdicionVideoTipos::Pieza;

// Absorbs the rounding of cut times to the grid when matching a segment to a transition.
constexpr double tolerancia = 0.002;

bool cerca(double a, double b)
{
    return std::fabs(a - b) < tolerancia;
}

// The editor only offers positive speeds; anything else plays at normal speed rather than
// giving an infinite or negative length.
double velocidadValida(double velocidad)
{
    return std::isfinite(velocidad) && velocidad > 0 ? velocidad : 1;
}

double finDe(const Ubicacion& u)
{
    return u.inicio + u.largo;
}

} // namespace

double redondearTiempo(double segundos)
{
    return std::round(segundos * 600) / 600;
}

QList<Ubicacion> ubicarPiezas(const QList<Pieza>& piezas)
{
    QList<Ubicacion> ubicaciones;
    ubicaciones.reserve(piezas.size());
    double cursor = 0;
    for (qsizetype i = 0; i < piezas.size(); ++i) {
        const Pieza& p = piezas[i];
        const double largo = (p.fin - p.inicio) / velocidadValida(p.velocidad);
        double t = 0;
        if (i > 0 && p.transicion) {
            // The whole previous length counts, not what its own transition left of it.
            const double candidatos[] = {largo / 2, p.duracionTransicion, ubicaciones.back().largo / 2};
            t = *std::min_element(std::begin(candidatos), std::end(candidatos));
            if (!(t > 0) || std::any_of(std::begin(candidatos), std::end(candidatos), [](double c) { return std::isnan(c); }))
                t = 0;
            // A fade through black shares its time between the two pieces instead of overlapping them.
            if (*p.transicion != Transicion::negro)
                cursor -= t;
        }
        ubicaciones.append({cursor, largo, t});
        cursor += largo;
    }
    return ubicaciones;
}

double calcularDuracion(const QList<Ubicacion>& ubicaciones)
{
    return ubicaciones.isEmpty() ? 0 : finDe(ubicaciones.back());
}

QList<double> calcularCortes(const QList<Pieza>& piezas, const QList<Ubicacion>& ubicaciones)
{
    const qsizetype n = std::min(piezas.size(), ubicaciones.size());
    QList<double> cortes;
    for (qsizetype k = 0; k < n; ++k) {
        const Ubicacion& u = ubicaciones[k];
        cortes << u.inicio << finDe(u);
        // A fade through black changes at its middle too: the fade out ends, the fade in starts.
        if (k > 0 && piezas[k].transicion == Transicion::negro)
            cortes << u.inicio + u.transicion / 2 << finDe(ubicaciones[k - 1]) - u.transicion / 2;
    }
    for (double& t : cortes)
        t = redondearTiempo(t);
    std::sort(cortes.begin(), cortes.end());
    cortes.erase(std::unique(cortes.begin(), cortes.end()), cortes.end());
    return cortes;
}

QList<std::pair<double, double>> calcularSegmentos(const QList<double>& cortes)
{
    QList<std::pair<double, double>> segmentos;
    for (qsizetype i = 1; i < cortes.size(); ++i)
        if (cortes[i] - cortes[i - 1] > 0.0005)
            segmentos.append({cortes[i - 1], cortes[i]});
    return segmentos;
}

QList<RampaCapa> calcularRampas(double inicio, double fin, const QList<Pieza>& piezas,
                                const QList<Ubicacion>& ubicaciones, const QList<QTransform>& transformaciones,
                                double anchoSalida)
{
    const qsizetype n = std::min(piezas.size(), ubicaciones.size());
    QList<RampaCapa> rampas;
    // The later piece of a transition is the upper layer, so it comes first.
    for (qsizetype k = n - 1; k >= 0; --k) {
        const Ubicacion& u = ubicaciones[k];
        if (redondearTiempo(u.inicio) > inicio + 0.0001 || redondearTiempo(finDe(u)) < fin - 0.0001)
            continue;
        const Pieza& p = piezas[k];
        const float op = static_cast<float>(p.opacidad);
        const QTransform t = transformaciones.value(k);
        RampaCapa rampa{static_cast<int>(k), {op, op}, {t, t}};

        if (k > 0 && p.transicion && u.transicion > 0 && cerca(inicio, u.inicio)) {
            switch (*p.transicion) {
            case Transicion::disolver:
                if (cerca(fin, u.inicio + u.transicion))
                    rampa.opacidad = {0, op};
                break;
            case Transicion::negro:
                // Only the second half: the first half belongs to the previous piece's fade out.
                if (cerca(fin, u.inicio + u.transicion / 2))
                    rampa.opacidad = {0, op};
                break;
            case Transicion::deslizar:
                if (cerca(fin, u.inicio + u.transicion))
                    rampa.transformacion.first = t * QTransform::fromTranslate(anchoSalida, 0);
                break;
            }
        }

        if (k + 1 < n && piezas[k + 1].transicion && ubicaciones[k + 1].transicion > 0) {
            const double e = finDe(u);
            const double v = ubicaciones[k + 1].transicion;
            switch (*piezas[k + 1].transicion) {
            case Transicion::disolver:
                // The outgoing piece stays whole under the incoming one.
                break;
            case Transicion::deslizar:
                if (cerca(inicio, ubicaciones[k + 1].inicio) && cerca(fin, e))
                    rampa.transformacion.second = t * QTransform::fromTranslate(-anchoSalida, 0);
                break;
            case Transicion::negro:
                if (cerca(inicio, e - v / 2) && cerca(fin, e))
                    rampa.opacidad = {op, 0};
                break;
            }
        }
        rampas.append(rampa);
    }
    return rampas;
}

std::pair<QTransform, QSizeF> aplicarGeometria(const QTransform& transformacion, QSizeF tamano, const Geometria& g)
{
    QTransform t = transformacion;
    double w = tamano.width();
    double h = tamano.height();

    // Each quarter turn is clockwise on screen; the low two bits count negative turns modulo 4 too.
    for (int i = 0; i < (g.giro & 3); ++i) {
        t *= QTransform(0, 1, -1, 0, h, 0);
        std::swap(w, h);
    }
    if (g.espejoH)
        t *= QTransform(-1, 0, 0, 1, w, 0);
    if (g.espejoV)
        t *= QTransform(1, 0, 0, -1, 0, h);

    if (g.enderezar != 0 || g.zoom != 1 || g.x != 0 || g.y != 0) {
        const double theta = g.enderezar * std::numbers::pi / 180;
        const double c = std::fabs(std::cos(theta));
        const double s = std::fabs(std::sin(theta));
        // The scale at which the turned picture still covers the frame without empty corners.
        const double cubrirW = (w * c + h * s) / std::max(1.0, w);
        const double cubrirH = (h * c + w * s) / std::max(1.0, h);
        const double k = std::max(1.0, g.zoom) * std::max(cubrirW, cubrirH);
        // A pan of ±1 uses the whole margin that the scale made on that axis.
        const double dx = -0.5 * g.x * w * (k - 1);
        const double dy = -0.5 * g.y * h * (k - 1);
        const QTransform giro(std::cos(theta), std::sin(theta), -std::sin(theta), std::cos(theta), 0, 0);
        t *= QTransform::fromTranslate(-w / 2, -h / 2) * giro * QTransform::fromScale(k, k)
             * QTransform::fromTranslate(w / 2 + dx, h / 2 + dy);
    }

    if (g.recorte) {
        const Geometria::Rect& r = *g.recorte;
        t *= QTransform::fromTranslate(-r.x * w, -r.y * h);
        // A sliver of a crop still leaves a frame the encoder can take.
        const double nuevoW = std::max(w * r.w, 2.0);
        const double nuevoH = std::max(h * r.h, 2.0);
        w = nuevoW;
        h = nuevoH;
    }
    return {t, QSizeF(w, h)};
}

QTransform calcularTransformacion(const QTransform& preferida, QSizeF tamanoMostrado, const Geometria& geometria,
                                  bool llenar, QSizeF tamanoSalida)
{
    const auto [t, tamano] = aplicarGeometria(preferida, tamanoMostrado, geometria);
    const double w = tamano.width();
    const double h = tamano.height();
    const double anchoSalida = tamanoSalida.width();
    const double altoSalida = tamanoSalida.height();
    const double sx = anchoSalida / std::max(1.0, w);
    const double sy = altoSalida / std::max(1.0, h);
    const double k = llenar ? std::max(sx, sy) : std::min(sx, sy);
    // A frame that fits or fills the output at its own size, or at it but for a pixel (an odd side
    // rounded to an even one), keeps that size on whole pixels: the odd line is padded or cropped,
    // the picture neither stretched by a pixel nor set half a pixel off, which would blur it whole.
    const double sobraW = w - anchoSalida, sobraH = h - altoSalida;
    const bool alBorde = std::abs(sobraW) <= 1 + 1e-9 || std::abs(sobraH) <= 1 + 1e-9;
    const bool cabe = llenar ? sobraW >= -1 - 1e-9 && sobraH >= -1 - 1e-9 : sobraW <= 1 + 1e-9 && sobraH <= 1 + 1e-9;
    if (k == 1 || (alBorde && cabe)) {
        // Half the margin, a half pixel to the right and below; a side summed a hair off a whole
        // number keeps it.
        const auto entero = [](double v) { return std::trunc(v + std::copysign(1e-6, v)); };
        return t * QTransform::fromTranslate(entero((anchoSalida - w) / 2), entero((altoSalida - h) / 2));
    }
    return t * QTransform::fromScale(k, k) * QTransform::fromTranslate((anchoSalida - w * k) / 2, (altoSalida - h * k) / 2);
}

QList<Geometria::Rect> elegirZonas(const QList<Zona>& zonas, double inicio, double fin)
{
    // A zone blurs the whole of every segment it touches at all.
    QList<Geometria::Rect> rects;
    for (const Zona& z : zonas)
        if (z.inicio < fin && z.fin > inicio)
            rects.append(z.rect);
    return rects;
}

QList<Zona> zonasDifuminadas(const QList<Superpuesto>& superpuestos)
{
    QList<Zona> zonas;
    for (const Superpuesto& s : superpuestos) {
        if (s.tipo.caso != Superpuesto::Tipo::Caso::trazo)
            continue;
        const Trazo& trazo = s.tipo.trazo;
        if (trazo.pincel != Trazo::Pincel::difuminar || trazo.puntos.isEmpty())
            continue;
        // Only the two corners count: the blur brush draws a rectangle from its start to its end.
        const Trazo::Punto& a = trazo.puntos.front();
        const Trazo::Punto& b = trazo.puntos.back();
        zonas.append({s.inicio, s.fin, {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)}});
    }
    return zonas;
}

} // namespace ComposicionVideo
