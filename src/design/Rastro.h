#pragma once

// A view that goes away fading and sliding towards its bottom edge: a picture of it stays in its
// place over its siblings while the view itself can be deleted at once. Nothing is left under
// `quieto()` or when the view is not on screen.
//   dejarRastro(vista)

class QWidget;

void dejarRastro(QWidget* vista);
