/*
 * Carries the resume callback inside an ordinary close event.
 */
#include "platform/CierrePestana.h"

CierrePestana::CierrePestana(std::function<void()> seguir) : seguir_(std::move(seguir)) {}

CierrePestana::~CierrePestana() = default;

const CierrePestana* CierrePestana::de(const QEvent* e)
{
    // A window's close shares this type, so the cast decides.
    return e && e->type() == QEvent::Close ? dynamic_cast<const CierrePestana*>(e) : nullptr;
}
