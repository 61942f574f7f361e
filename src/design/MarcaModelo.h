#pragma once

#include <QString>

// The icon that marks the model's own answer, and its bursts: one glyph of the icon set.
inline QString iconoModelo()
{
    return QStringLiteral("sparkles");
}
