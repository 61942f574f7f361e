#pragma once

class Red;

// The network on Qt's own library: what the module gives, and what the tests link in.
Red* crearRedQt();
