#pragma once

class QWidget;

// A routed screen that comes in by fading from transparent when it is first shown (at once
// under reduced motion).
void entrarConFundido(QWidget* vista);
