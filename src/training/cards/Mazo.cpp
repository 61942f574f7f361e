#include "training/cards/Mazo.h"
